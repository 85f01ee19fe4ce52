#pragma once
// The definitions refresh of the Internet menu: the support window over a connection to the
// configuration database, or a local definition table (forms, views, reports) merged from its
// central twin: new keys inserted, the kind's own columns of existing keys overwritten, local
// rows the centre lacks kept.
#include <QString>

#include "Recordset.h"
#include "TsrADO.h"

namespace telvar::sync {

class RefrescoDefiniciones {
public:
    QString Servidor;                                 // the configuration server
    QString BaseDatos = QStringLiteral("telvarcfg35");
    QString Usuario = QStringLiteral("Invitado");
    QString Clave;

    static RefrescoDefiniciones DeSesion();

    void mnuAct_Click(int Index);
    // Merges the local table from its twin on `ED` through a temporary copy.
    void ActualizarObj(const QString& Tabla, dbaccess::TsrADO& ED, const QString& CmpLlave);
    // Copies the central rows into the temporary table, fields by position; Cancel when the
    // caller must stop. Rows that could not be copied are counted in `Fallidas`.
    void Sincronizar(const QString& NombreTabla, ado::Recordset& RsOri, const QString& TablaTmp, int idLlave,
                     QString& Resumen, bool& Cancel);
    int Fallidas = 0;
};

// The handler of "mnuAct(0)".."mnuAct(3)" goes in place of the main window's.
void InstalarRefrescoDefiniciones();

}  // namespace telvar::sync
