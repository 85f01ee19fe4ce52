#pragma once
// What the master-detail window hands the approval and annulment dialog of one row. The dialog
// is a QDialog registered with the class factory as "DLGAP" that keeps these members; the window
// sets them through Qt properties of the same names, runs it modally and deletes it.
#include <QString>
#include <QVariantMap>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

class DialogoAprobacion {
public:
    virtual ~DialogoAprobacion() = default;
    dbaccess::TsrADO* ED = nullptr;  // the window's own connection
    QString TablaPrincipal;
    QString CampoLlave;
    QString VrCampoLlave;
    // A document's row as its opener holds it fresh ("TipoDoc", "Aprobado" as a bool, and
    // "MesAbierto" true when its month took changes then): shown without reading it. Empty: read.
    QVariantMap FilaConocida;
};

}  // namespace telvar::forms
