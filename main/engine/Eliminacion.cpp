#include "Eliminacion.h"

#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "cCampo.h"

namespace telvar::engine {

std::optional<QStringList> SentenciasEliminacion(const DatosEliminacion& d, QString* error) {
    QString llave;
    if (!d.sepLlave.isEmpty()) {
        llave = ado::sqlLiteral(d.llave);
    } else if (ado::isSqlNumber(d.llave.trimmed())) {
        llave = d.llave.trimmed();
    } else {
        if (error) *error = QStringLiteral("La llave << ") + d.llave + QStringLiteral(" >> del registro no es un numero");
        return std::nullopt;
    }
    QStringList s;
    if (d.conDetalle)
        s << QStringLiteral("DELETE FROM ") + d.tablaDetalle.toLower() + QStringLiteral(" WHERE ") + d.campoSec
                 + QStringLiteral(" = ") + llave + u';';
    s << QStringLiteral("DELETE FROM ") + d.tablaPri.toLower() + QStringLiteral(" WHERE ") + d.llaveUnica
             + QStringLiteral(" = ") + llave + u';';
    if (d.marcarDocumento)
        s << QStringLiteral("UPDATE documentos SET TipoComp = IF(ISNULL(TipoComp), ") + ado::sqlLiteral(d.td)
                 + QStringLiteral(", TipoComp), Numero = IF(ISNULL(Numero), ") + ado::sqlLiteral(d.numero)
                 + QStringLiteral(", Numero), EliminadoElDia = NOW(), EliminadoPor = ") + ado::sqlLiteral(d.usuario)
                 + QStringLiteral(" WHERE IdDocumento = ") + ado::sqlLiteral(d.id);
    return s;
}

QString CampoDocumento(const QString& tablaPri) {
    const QString t = tablaPri.toLower();
    if (t == u"documentosentrada") return QStringLiteral("IdDocEnt");
    if (t == u"documentossalida") return QStringLiteral("IdDocSal");
    if (t == u"transacciones") return QStringLiteral("Documento");
    return QString();
}

bool EjecutarEnTransaccion(dbaccess::TsrADO& ed, scripts::cScriptSQL& script) {
    const bool propia = !ed.TransaccionIniciada();
    if (propia && !ed.BEGIN()) return false;
    for (int i = 1; i <= script.Count(); ++i) {
        if (!ed.ExecuteSQL(script.Item(i)->Sentencia)) {
            if (propia) ed.ROLLBACK();
            return false;
        }
    }
    return propia ? ed.COMMIT() : true;
}

bool EstadoRegistro(dbaccess::TsrADO& ed, const QString& tipo, const QString& tabla, const QString& campoLlave,
                    const QString& valorLlave, QString& codigo) {
    const QString t = tipo.toUpper();
    const QString columna = t == u"SINCRO" ? QStringLiteral("Sinc") : t == u"APROBADO" ? QStringLiteral("Aprobado") : QString();
    if (columna.isEmpty() || tabla.isEmpty() || campoLlave.isEmpty()) return false;
    const ado::RecordsetPtr rs = ed.OpenRS(QStringLiteral("SELECT * FROM ") + ado::sqlIdentifier(tabla.toLower())
                                           + QStringLiteral(" WHERE ") + ado::sqlIdentifier(campoLlave)
                                           + QStringLiteral(" = ") + ado::sqlLiteral(valorLlave) + QStringLiteral(" LIMIT 1;"));
    if (!rs || rs->RecordCount() <= 0 || !TsrAdoBL::ExisteCampoRS(rs, columna)) return false;
    rs->MoveFirst();
    const Variant v = (*rs)[columna].Value();
    if (v.isNull() || v.isEmpty()) return false;
    if (t == u"SINCRO") {
        const QString s = v.toText().trimmed();
        if (s.isEmpty() || s.toUpper() == u"N") return false;
        codigo = QStringLiteral("0001");
        return true;
    }
    const QString a = v.toText().trimmed().toUpper();
    if (a.isEmpty() || a == u"0" || a == u"FALSE" || a == u"N" || a == u"NO") return false;
    codigo = QStringLiteral("0002");
    return true;
}

}  // namespace telvar::engine
