#pragma once
// "Escoja un Valor": one value chosen from a short list written as one text, values separated
// by ",". The opener sets ListaValores and ParteIni, shows it modally and reads ValorRetornado
// (empty after Cancel or with nothing selected).
#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

namespace telvar::dataforms {

class FrmListaValores : public QDialog {
    Q_OBJECT
public:
    explicit FrmListaValores(QWidget* parent = nullptr);

    QString ListaValores;
    QString ParteIni;
    QString ValorRetornado;

    // Fills the list and preselects (also run when the window is shown).
    void Cargar();
    void OKButton_Click();
    void CancelButton_Click();

    QListWidget* Lista() const { return lista_; }
    QPushButton* OKButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    QListWidget* lista_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool cargado_ = false;
};

}  // namespace telvar::dataforms
