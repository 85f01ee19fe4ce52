#pragma once
// The SQL viewer "Cadena SQL": one statement in a text box and an "Aceptar" button. Sizes in
// twips (15 per pixel). While it is loaded the pointer is the normal arrow; the pointer the
// program showed before comes back when it unloads.
#include <QCursor>
#include <QDialog>
#include <QString>
#include <optional>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace telvar::appdef {

class OutSQL : public QDialog {
    Q_OBJECT
public:
    explicit OutSQL(QWidget* parent = nullptr);
    ~OutSQL() override;

    QString Sentencia;  // set before Form_Load()
    bool Descargado = false;
    std::optional<QCursor> PunteroMouse;  // the program's pointer while the window is loaded

    // The window's load and unload.
    void Form_Load();
    void Form_Unload();

    QPlainTextEdit* TxtSQL() const { return txtSQL_; }
    QFrame* FraBotones() const { return fraBotones_; }
    QFrame* ShapeBt() const { return shapeBt_; }
    QPushButton* OKButton() const { return okButton_; }

    // Shows one statement modally (the library's VerSQL).
    static void Ver(const QString& sentencia);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void OKButton_Click();

    QPlainTextEdit* txtSQL_;
    QFrame* fraBotones_;
    QFrame* shapeBt_;
    QPushButton* okButton_;
    bool cargado_ = false;
};

}  // namespace telvar::appdef
