#pragma once
// The letter editor: a text loaded from a file, edited, with find, find next and replace.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace telvar::comms {

class frmCartas : public QWidget {
    Q_OBJECT
public:
    explicit frmCartas(QWidget* parent = nullptr);
    static void Registrar();

    QTextEdit* RichTextBox1 = nullptr;
    QLineEdit* txt_buscar = nullptr;
    QLineEdit* txt_reemplazar = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* cmd_buscar = nullptr;
    QPushButton* cmd_buscar_siguiente = nullptr;
    QPushButton* cmd_remplazar = nullptr;
    QPushButton* cmd_Abrir = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Finds txt_buscar in the box's text after PosIni characters and selects it.
    bool BuscarTexto(QTextEdit* RichTextBox, int PosIni);

    void cmd_buscar_Click();
    void cmd_buscar_siguiente_Click();
    void cmd_remplazar_Click();
    void cmd_Abrir_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool ReemplazarTexto(QTextEdit* RichTextBox, int PosIni);
    int Buscar(QTextEdit* RichTextBox, int PosIni);
};

}  // namespace telvar::comms
