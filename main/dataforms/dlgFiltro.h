#pragma once
// "Opciones": narrows a data form's records by one of its master fields, an operator and a
// value; conditions applied while the dialog stays open are combined with AND. The host gives
// its definition and takes the filtered data set through `HostFiltro`.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "Recordset.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace telvar::appdef {
class cFormulario;
}

namespace telvar::dataforms {

// What the dialog needs of the window that opens it (the engine's `Botones` included).
class HostFiltro {
public:
    virtual ~HostFiltro() = default;
    virtual appdef::cFormulario* FrmCfg() = 0;
    // Botones.ConjuntoDatos and Botones.Mostrar.
    virtual void setConjuntoDatos(const ado::RecordsetPtr& rs) = 0;
    virtual void Mostrar() = 0;
};

struct OperadorFiltroForm {
    QString nombre, operador, antes, despues;
};

class dlgFiltro : public QDialog {
    Q_OBJECT
public:
    explicit dlgFiltro(QWidget* parent = nullptr);

    HostFiltro* frmOrigen = nullptr;

    static const QList<OperadorFiltroForm>& Operadores();
    // One condition: the field, the operator and the value, written so that the typed value
    // is always a literal. Nothing for a date field whose value is no date.
    static std::optional<QString> Condicion(const QString& campo, const QString& tipo, const OperadorFiltroForm& op,
                                            const QString& valor);

    // The view of a "VISTA" section regenerated with "Llave = %": its final SQL, or nothing when
    // it cannot be generated. The view loader installs it.
    using GeneradorVista = std::function<std::optional<QString>(const QString& idVista)>;
    static void setGeneradorVista(GeneradorVista g);

    void Cargar();
    void CmdFiltrarEsp_Click();
    void Boton_Click();

    QString FiltroActual() const { return filtro_; }
    QString UltimaSentencia() const { return sentencia_; }
    QListWidget* ListaCampos() const { return listaCampos_; }
    QComboBox* ListaOperadores() const { return listaOperadores_; }
    QLineEdit* Valor() const { return valor_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QFrame* fraFiltroEsp_;
    QListWidget* listaCampos_;
    QComboBox* listaOperadores_;
    QLineEdit* valor_;
    QPushButton* cmdFiltrarEsp_;
    QPushButton* cmdQuitarFil_;
    QPushButton* command1_;
    QPushButton* boton0_;
    QString filtro_;
    QString sentencia_;
    bool cargado_ = false;
};

}  // namespace telvar::dataforms
