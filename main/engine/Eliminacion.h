#pragma once
// Statements of a delete and their run in one transaction: the detail rows, the master row and
// the deletion mark of a document, after what the dependency rules put in the script first.
#include <QString>
#include <QStringList>
#include <optional>

#include "cScriptSQL.h"

namespace telvar::dbaccess {
class TsrADO;
}
namespace telvar::ado {
class Connection;
}

namespace telvar::engine {

struct DatosEliminacion {
    bool conDetalle = false;   // the form has a detail section and the record has detail rows
    QString tablaDetalle;
    QString campoSec;
    QString tablaPri;
    QString llaveUnica;
    QString sepLlave;          // "'" for text keys, empty for numeric ones
    QString llave;
    bool marcarDocumento = false;  // a document table whose master section has the id field
    QString td;
    QString numero;
    QString id;
    QString usuario;
};

// The statements to add, in order; nullopt when a bare key is no number (`error` says why).
std::optional<QStringList> SentenciasEliminacion(const DatosEliminacion& d, QString* error = nullptr);

// The field holding the document id for a document table ("documentosentrada" "IdDocEnt",
// "documentossalida" "IdDocSal", "transacciones" "Documento"); empty for any other table.
QString CampoDocumento(const QString& tablaPri);

// Runs every statement of the script in order. Inside the caller's open transaction it neither
// begins nor ends one; otherwise it begins its own (a refused BEGIN runs nothing), rolls back at
// the first failure and commits at the end. True when every statement ran (and was committed).
bool EjecutarEnTransaccion(dbaccess::TsrADO& ed, scripts::cScriptSQL& script);

// "SINCRO": the row's column `Sinc` holds a value other than "N" (code "0001"); "APROBADO": its
// column `Aprobado` is true (code "0002"). False when the table lacks the column or the row.
bool EstadoRegistro(dbaccess::TsrADO& ed, const QString& tipo, const QString& tabla, const QString& campoLlave,
                    const QString& valorLlave, QString& codigo);

}  // namespace telvar::engine
