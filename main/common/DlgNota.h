#pragma once
// Edits a multi-line note as a list of lines ("Configurar Nota..."). The host writes Nota,
// shows the dialog modally and, when Ok, reads Nota back.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace telvar {

class DlgNota : public QDialog {
    Q_OBJECT
public:
    explicit DlgNota(QWidget* parent = nullptr);

    // Writing: apostrophes removed, upper-cased, one list line per non-blank line (trimmed).
    void setNota(const QString& nota);
    // Reading: the non-blank lines joined with CR LF.
    QString Nota() const;
    bool Ok = false;

    QLineEdit* txtCampo() const { return txtCampo_; }
    QListWidget* ListaF() const { return lista_; }
    QPushButton* CmdMas() const { return cmdMas_; }
    QPushButton* CmdMenos() const { return cmdMenos_; }

    void Mas();
    void Menos();
    // F11 in the line box: a bank account from the pick list into the line box.
    void BuscarCuenta();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QLineEdit* txtCampo_ = nullptr;
    QListWidget* lista_ = nullptr;
    QPushButton* cmdMas_ = nullptr;
    QPushButton* cmdMenos_ = nullptr;
};

} // namespace telvar
