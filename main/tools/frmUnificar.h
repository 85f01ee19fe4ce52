#pragma once
// Merges two codes of products or of third parties: the correct code stays, the wrong one
// disappears and its movements pass to the correct one. Nothing opens it from the menus; it is
// created by its name.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class frmUnificar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EsFormDatos MEMBER EsFormDatos)
public:
    explicit frmUnificar(QWidget* parent = nullptr);
    ~frmUnificar() override;
    static void Registrar();

    bool EsFormDatos = false;

    QComboBox* List1 = nullptr;
    QGroupBox* FrameIzq = nullptr;
    QGroupBox* FrameDer = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Cmd1 = nullptr;
    QPushButton* Cmd2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdUnificar = nullptr;
    QPushButton* cmdSalir = nullptr;

    void List1_Click();
    // Look-up of the correct (1) or the wrong (2) code.
    void Buscar(int cual);
    void cmdUnificar_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* notaIzq_ = nullptr;
    QLabel* notaDer_ = nullptr;
    // Brings productos_combinados to the columns the product merge writes; false without the table.
    bool RepararCombinados(dbaccess::TsrADO& ed);
    void UnificarProductos(dbaccess::TsrADO& ed, const QString& correcto, const QString& errado);
    void UnificarTerceros(dbaccess::TsrADO& ed, const QString& correcto, const QString& errado);
    // The codes' rows of the kind's table: checks shared by both kinds; false after its message.
    bool CodigosValidos(dbaccess::TsrADO& ed, const QString& tabla, const QString& campo, const QString& correcto,
                        const QString& errado);
};

}  // namespace telvar::tools
