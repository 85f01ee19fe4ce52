#pragma once
// What the engine asks of an editable grid placed as RejillaEspecial01 (the master data set as a
// list) or RejillaEspecial02 (the detail rows). The detail-grid widget implements it; tests use
// the recording fake of main/engine/testing.
#include <QList>
#include <QString>
#include <QVariant>

#include "Connection.h"
#include "Currency.h"
#include "Recordset.h"
#include "cCampos.h"
#include "cFormulario.h"
#include "cSeccion.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::engine {

class RejillaEspecial {
public:
    virtual ~RejillaEspecial();

    // Settings the engine writes by name before loading; the grid reads them when it loads.
    appdef::cFormularioPtr FrmCfg;
    appdef::cSeccion* SecCfg = nullptr;   // owned by FrmCfg
    appdef::cCamposPtr cmps;
    QString NombreTabla;
    QString NombreLlave;
    ado::ConnectionPtr CN;
    dbaccess::TsrADO* EntornoDatos = nullptr;
    QString ClavePadre;
    QString ClaveHija;
    QString Formulario;
    QString Sep;
    bool SePuedeInsertar = false;
    bool SePuedeActualizar = false;
    bool SePuedeEliminar = false;
    bool EsPrincipal = false;
    bool PrincipalModEdit = false;
    QString TD;
    QString Concepto;
    QString Tercero;

    // Captions of the grid's top and bottom labels.
    virtual void setTituloSup(const QString& titulo) = 0;
    virtual void setTituloInf(const QString& titulo) = 0;

    virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;

    // Loads the rows of rsSecun (none when it is null) and keeps Relacion, the master key that
    // new rows belong to. Matriz and AnchoCols are passed empty by the engine.
    virtual void Cargar(ado::RecordsetPtr& rsSecun, const QVariant& Matriz, const QList<int>& AnchoCols,
                        const QVariant& Relacion = QVariant()) = 0;
    // The recordset loaded last took rows read again (Recordset::MergeRows): shown and totalled
    // again.
    virtual void FilasCambiadas() = 0;
    // The grid's own buttons to editing (true) or navigation (false).
    virtual void ModoBt(bool ModEdicion) = 0;
    // Makes data row Posicion (from 1) current and scrolls it into view.
    virtual void MoverA(long Posicion) = 0;
    // From the totals of the last totalling: 1 sum, 2 count, 3 average of the numeric cells of
    // column Columna (0..60); 0 for a column without numeric cells or another operation.
    virtual Currency SubTotal(long Operacion, int Columna) = 0;
    // Saves the rows of a grid placed as RejillaEspecial01.
    virtual bool Guardar() = 0;
};

}  // namespace telvar::engine
