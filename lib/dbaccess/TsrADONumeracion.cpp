// Numbering members of TsrADO: named counters, the document registry and document numbers.
// Every number comes from one UPDATE that raises a counter row and stores the new value as the
// connection's LAST_INSERT_ID; the row lock of that UPDATE keeps workstations apart.
#include "Ask.h"
#include "FormatoNumeracion.h"
#include "TraductorErrores.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrGeneral.h"

namespace telvar::dbaccess {

namespace {
const QString kLeerValor = QStringLiteral("SELECT LAST_INSERT_ID() NuevoConsecutivo;");
}

// The raise and the reading of the new value are one transaction: a number is handed out only
// once committed, a connection lost before the COMMIT leaves no gap, and nothing that happens
// after the COMMIT can turn a taken number into a failure.
int TsrADO::TablaConsec(const QString& NombreTabla) {
    const QString sql = QStringLiteral("UPDATE consecutivos SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1), "
                                       "UsuarioPC = CONNECTION_ID() WHERE Tabla = ") +
                        Literal(NombreTabla) + QStringLiteral(";");
    const bool propia = !transaccion_;
    if (propia && !BEGIN()) return 0;
    auto fallo = [&] {
        if (propia) ROLLBACK();
        return 0;
    };
    QString s = sql;
    int ra = 0;
    if (!ExecuteSQL(s, ra)) return fallo();
    // No counter row: nothing was raised, and LAST_INSERT_ID would be a stale value.
    if (ra < 1) {
        FijarError(CodigoError::NoTraducido,
                   QStringLiteral("No existe el consecutivo [") + NombreTabla + QStringLiteral("] en la tabla consecutivos"),
                   sql);
        return fallo();
    }
    const QString v = ObtenerDato(kLeerValor, QString(), QString(), QStringLiteral("NuevoConsecutivo"),
                                  QStringLiteral("'"), QStringLiteral("0"), QString());
    if (v.toUpper() == QStringLiteral("ERROR")) return fallo();
    bool ok = false;
    const qint64 n = v.trimmed().toLongLong(&ok);
    if (!ok || n < 1) return fallo();
    if (!propia) return int(n);
    if (!COMMIT()) {
        FijarError(lastErrorNumber_ ? lastErrorNumber_ : CodigoError::NoTraducido,
                   QStringLiteral("No se pudo confirmar el consecutivo [") + NombreTabla +
                       QStringLiteral("]; el numero no se entrego: ") + lastErrorDesc_,
                   QStringLiteral("COMMIT;"));
        return 0;
    }
    emit ConsecutivoConfirmado(NombreTabla, int(n));
    return int(n);
}

// The document number and its registry row are one unit: a failed INSERT leaves no gap.
bool TsrADO::NuevoDoc(const QString& Tercero, QString& IdDoc, const QString& Tabla, const QString& Prefijo) {
    const bool propia = !transaccion_;
    IdDoc = QStringLiteral("Error");
    if (propia && !BEGIN()) return false;
    auto fallo = [&] {
        if (propia) ROLLBACK();
        return false;
    };
    const int n = TablaConsec(QStringLiteral("documentos"));
    if (n == 0) return fallo();
    const QString id = FormatoNumeracion::IdRegistro(Prefijo, n);
    if (!ExecuteSQL(SentenciaNuevoDoc(id, Tabla, n, Tercero))) return fallo();
    if (propia && !COMMIT()) return false;
    IdDoc = id;
    return true;
}

QString TsrADO::SentenciaNuevoDoc(const QString& IdDoc, const QString& Tabla, qint64 Orden,
                                  const QString& Tercero) const {
    return QStringLiteral("INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, "
                          "HechoElDia) values (") +
           Literal(IdDoc) + QStringLiteral(", ") + Literal(Tabla) + QStringLiteral(", ") + QString::number(Orden) +
           QStringLiteral(", ") + Literal(Tercero) + QStringLiteral(", ") + Literal(tsrUsuario_) +
           QStringLiteral(", NOW());");
}

QString TsrADO::NuevoComprobante(TsrFuente& CMPBT, int IdSuc, int, QString* MsgError) {
    const bool propia = !transaccion_;
    const QString error = QStringLiteral("Error");
    auto fallo = [&](const QString* mensaje) {
        if (propia) ROLLBACK();
        if (mensaje && MsgError) *MsgError = *mensaje;
        return error;
    };
    const QString incrementando = QStringLiteral("Ocurrio un Error incrementando el Consecutivo");
    if (propia && !BEGIN()) return error;

    QString sql;
    if (CMPBT.ManejaResoluciones()) {
        const int r = CMPBT.Resolucion();
        // 0 means ConfigConsec never ran for this object: no resolution was chosen either.
        if (r == -1 || r == 0) {
            const QString m = QStringLiteral("No se ha establecido una Resolucion de Facturación");
            return fallo(&m);
        }
        sql = QStringLiteral("UPDATE resoluciones SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1) WHERE ID = ") +
              QString::number(r) + QStringLiteral(";");
    } else {
        sql = QStringLiteral("UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) WHERE "
                             "Comprobante = ") +
              Literal(CMPBT.ID()) + QStringLiteral(" AND Sucursal = ") + QString::number(IdSuc) + QStringLiteral(";");
    }
    int ra = 0;
    if (!ExecuteSQL(sql, ra)) return fallo(&incrementando);
    if (ra < 1) {
        // No counter row for this type and branch (or resolution): never a stale number.
        lastNativeError_ = 0;
        FijarError(CodigoError::NoTraducido,
                   QStringLiteral("No existe el contador del comprobante [") + CMPBT.ID() + QStringLiteral("]"), sql);
        return fallo(&incrementando);
    }
    if (TsrGeneral::ModoDepuracion())
        telvar::Ask::msgBox(QStringLiteral("ObtenerDato('SELECT LAST_INSERT_ID() NuevoConsecutivo;', '', '', "
                                           "'NuevoConsecutivo', ''', 0, '')"));
    const QString v = ObtenerDato(kLeerValor, QString(), QString(), QStringLiteral("NuevoConsecutivo"),
                                  QStringLiteral("'"), QStringLiteral("0"), QString());
    if (v.toUpper() == QStringLiteral("ERROR")) return fallo(nullptr);
    bool ok = false;
    const qint64 valor = v.trimmed().toLongLong(&ok);
    if (!ok || valor < 1) return fallo(&incrementando);
    const QString numero = FormatoNumeracion::NumeroDocumento(CMPBT.Prefijo(), valor, CMPBT.Formato());
    // A number whose increment was not committed would be handed out again: not a number.
    if (propia && !COMMIT()) return fallo(&incrementando);
    return numero;
}

}  // namespace telvar::dbaccess
