// New document identifiers: the program-wide counter and a row of `documentos`, in one
// transaction on the caller's connection object.
#include "Cifrar.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbError.h"

namespace telvar::Cifrar {

using dbaccess::TsrADO;

// On false `idDocumento` keeps the caller's value, since it is written only after the commit. A
// null `ed` returns before any transaction starts.
bool NuevoDocumento(const QString& tercero, QString& idDocumento, TsrADO* ed, const QString& tabla) {
    if (!ed) return false;
    bool abierta = false;
    try {
        if (!ed->BEGIN()) {
            ed->ROLLBACK();
            return false;
        }
        abierta = true;
        if (!ed->ExecuteSQL(QStringLiteral("UPDATE consecutivos SET Consecutivo = Consecutivo + 1 WHERE tabla = 'Documentos'"))) {
            ed->ROLLBACK();
            return false;
        }
        // Read after the UPDATE and inside the same transaction, so that it sees the raised
        // number; read before it, the identifier would repeat the last one taken.
        const long long n = ed->ObtenerDato(QStringLiteral("consecutivos"), QStringLiteral("tabla"), QStringLiteral("documentos"),
                                            QStringLiteral("consecutivo"), QStringLiteral("'"), QStringLiteral("0"))
                                .toLongLong();
        // Padded with zeros on the left: prefix "AB" and n = 57 give "AB-0000000057".
        const QString id = Sesion().prefijo + u'-' + QStringLiteral("%1").arg(n, 10, 10, QChar(u'0'));
        const QString sql = QStringLiteral("INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, HechoElDia) "
                                           "values (") +
                            TsrADO::Literal(id) + QStringLiteral(", ") + TsrADO::Literal(tabla) + QStringLiteral(", ") +
                            QString::number(n) + QStringLiteral(", ") + TsrADO::Literal(tercero) + QStringLiteral(", ") +
                            TsrADO::Literal(Sesion().usuario) + QStringLiteral(", NOW());");
        // Stored before it runs, so the session holds this statement even when the INSERT fails.
        Sesion().ultimoSQL = sql;
        if (!ed->ExecuteSQL(sql)) {
            ed->ROLLBACK();
            return false;
        }
        if (!ed->COMMIT()) {
            ed->ROLLBACK();
            return false;
        }
        idDocumento = id;
        return true;
    } catch (const VbError&) {
        if (Sesion().modoDepuracion) throw;
        // `abierta` is set only once BEGIN has succeeded, so an exception thrown by BEGIN itself
        // asks for no rollback.
        if (abierta) ed->ROLLBACK();
        return false;
    }
}

} // namespace telvar::Cifrar
