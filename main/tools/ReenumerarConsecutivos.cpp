#include "ReenumerarConsecutivos.h"

#include <QDateTime>

#include "AnfitrionHerramienta.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "FormatoNumeracion.h"
#include "SesionPrg.h"
#include "SqlHerramientas.h"
#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::tools {

namespace {

// Rows of new numbers sent in one statement.
constexpr int kFilasPorLote = 1000;

const QString kCancelado = QStringLiteral("Proceso Cancelado por ROLLBACK");

}  // namespace

void ReenumerarConsecutivos::mnuReenumerarConsec_Click() {
    if (Sesion().usuario.toLower() != QLatin1String("root")) {
        GeneralPRG::AvisarSinPrivilegios();
        return;
    }
    const QString tipo = Ask::inputBox(QStringLiteral("Digite el Tipo de comprobante"), QStringLiteral("Reenumerar comprobante"));
    if (tipo.trimmed().isEmpty()) return;
    const QString valorTipo = LiteralSql(tipo);

    auto rsTipo = ed_.OpenRS(QStringLiteral("SELECT IdComprobante, Descripcion FROM comprobantes WHERE IdComprobante = ") + valorTipo);
    if (!rsTipo) {
        Ask::msgBox(QStringLiteral("Ocurrió un error consultando el Maesro de Comprobantes"));
        return;
    }
    if (rsTipo->RecordCount() != 1) return;
    rsTipo->MoveFirst();
    if (Ask::msgBox(QStringLiteral("Esta seguro(a) que desea reenumerar el comprobante << ") +
                        (*rsTipo)[QStringLiteral("Descripcion")].Value().toText() + QStringLiteral(" >>"),
                    vbYesNo) != vbYes)
        return;
    rsTipo.reset();

    // A prefix or format that cannot be read would end up inside every new number.
    const int sucursal = Sesion().sucursal;
    auto rsSuc = ed_.OpenRS(QStringLiteral("SELECT prefijo, Formato FROM sucursales WHERE idSucursal = ") + QString::number(sucursal));
    if (!rsSuc || rsSuc->RecordCount() != 1) {
        Ask::msgBox(QStringLiteral("No se pudo leer el prefijo y el formato de la sucursal [") + QString::number(sucursal) +
                    QStringLiteral("]; no se hizo ningún cambio"));
        return;
    }
    rsSuc->MoveFirst();
    const QString prefijo = (*rsSuc)[QStringLiteral("prefijo")].Value().toText().trimmed();
    const QString formato = prefijo.isEmpty() ? QString() : (*rsSuc)[QStringLiteral("Formato")].Value().toText();

    const QString donde = QStringLiteral(" WHERE Sucursal = ") + QString::number(sucursal) +
                          QStringLiteral(" AND TipoComprobante = ") + valorTipo;
    const QString orden = prefijo.isEmpty() ? QStringLiteral(" ORDER BY Fecha, NumeroComp + 0")
                                            : QStringLiteral(" ORDER BY Fecha, NumeroComp");
    const QString hay = ed_.ObtenerDato(QStringLiteral("SELECT COUNT(*) AS n FROM transacciones") + donde, QString(),
                                        QString(), QStringLiteral("n"), QString(), QStringLiteral("0"));
    if (hay.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) {
        Ask::msgBox(QStringLiteral("Ocurrio un error consultando transacciones"));
        return;
    }
    if (hay.toLongLong() == 0) return;
    // A closed month's vouchers keep their numbers (the server refuses the change): refused
    // before anything, naming the first such month.
    if (ed_.DetieneMesCerrado(
                          QStringLiteral("SELECT MIN(c.Mes) FROM transacciones c") + donde +
                              QStringLiteral(" AND c.Mes IN (SELECT IdMes FROM meses WHERE Estado IS NULL OR Estado <> 'A')"),
                          QStringLiteral("reenumerar el comprobante"), QStringLiteral("y sus comprobantes conservan su número"),
                          QStringLiteral("Reenumere en un año con todos sus meses abiertos; no se hizo ningún cambio")))
        return;

    // The copy stays whatever happens next. Its table is made before the transaction, since a
    // CREATE would commit it; its rows are the ones renumbered, written inside it.
    const QString bd = QStringLiteral("bk_") + ed_.BaseDatosActiva();
    const QDateTime t = QDateTime::currentDateTime();
    const QString copia = QStringLiteral("transacciones_%1_%2_%3_%4_%5_%6")
                              .arg(t.date().year())
                              .arg(t.date().month())
                              .arg(t.date().day())
                              .arg(t.time().hour())
                              .arg(t.time().minute())
                              .arg(t.time().second());
    const QString tablaCopia = ado::sqlIdentifier(bd) + u'.' + ado::sqlIdentifier(copia);
    ed_.ExecuteSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + ado::sqlIdentifier(bd));
    if (!ed_.ExecuteSQL(QStringLiteral("CREATE TABLE ") + tablaCopia + QStringLiteral(" LIKE transacciones"))) return;

    if (!ed_.BEGIN()) return;
    auto cancelar = [&](const QString& texto) {
        ed_.ROLLBACK();
        ed_.ExecuteSQL(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_reenumerar"));
        if (!texto.isEmpty()) Ask::msgBox(texto);
    };
    // The type's counter and its vouchers stay locked until the end: a workstation numbering or
    // saving one waits, and only the vouchers read here are marked and numbered again.
    // The counter is locked by the very statement that sets it at the end, so both take its
    // locks in the same order as a workstation raising it.
    const QString contador = QStringLiteral(" WHERE Comprobante = ") + valorTipo + QStringLiteral(" AND Sucursal = ") +
                             QString::number(sucursal);
    const QString sinContador = kCancelado + kCrLf + QStringLiteral("No fue posible Actualizar la tabla [comprobantes_consec]");
    if (!ed_.ExecuteSQL(QStringLiteral("UPDATE comprobantes_consec SET ValorActual = ValorActual") + contador)) {
        cancelar(sinContador);
        return;
    }
    auto rs = ed_.OpenRS(QStringLiteral("SELECT IdTransaccion FROM transacciones") + donde + orden + QStringLiteral(" FOR UPDATE"));
    if (!rs) {
        cancelar(QStringLiteral("Ocurrio un error consultando transacciones"));
        return;
    }

    // The new numbers go to a work table in blocks and into the vouchers in one statement; the
    // old ones are marked first so that no new number meets an old one in the unique key.
    QStringList filas;
    filas.reserve(rs->RecordCount());
    int secuencia = 0;
    for (; !rs->isEOF(); rs->MoveNext()) {
        ++secuencia;
        const QString numero = dbaccess::FormatoNumeracion::AplicarFormato(secuencia, formato);
        filas << QStringLiteral("(") + ado::sqlLiteral((*rs)[QStringLiteral("IdTransaccion")].Value().toText()) +
                     QStringLiteral(", ") +
                     ado::sqlLiteral(prefijo.isEmpty() ? numero : prefijo + QLatin1Char('-') + numero) +
                     QStringLiteral(", ") + QString::number(secuencia) + u')';
    }
    rs.reset();

    if (!ed_.ExecuteSQL(QStringLiteral("CREATE TEMPORARY TABLE tmp_reenumerar (IdTransaccion varchar(15) NOT NULL PRIMARY KEY, "
                                       "NumeroComp varchar(20) NOT NULL, Orden int NOT NULL)"))) {
        cancelar(kCancelado);
        return;
    }
    for (int i = 0; i < filas.size(); i += kFilasPorLote) {
        if (!ed_.ExecuteSQL(QStringLiteral("INSERT INTO tmp_reenumerar (IdTransaccion, NumeroComp, Orden) VALUES ") +
                            filas.mid(i, kFilasPorLote).join(QStringLiteral(", ")))) {
            cancelar(kCancelado);
            return;
        }
    }
    if (!ed_.ExecuteSQL(QStringLiteral("INSERT INTO ") + tablaCopia +
                        QStringLiteral(" SELECT t.* FROM transacciones t JOIN tmp_reenumerar n ON n.IdTransaccion = t.IdTransaccion")) ||
        !ed_.ExecuteSQL(QStringLiteral("UPDATE transacciones t JOIN tmp_reenumerar n ON n.IdTransaccion = t.IdTransaccion "
                                       "SET t.NumeroComp = CONCAT('¬', t.NumeroComp)"))) {
        cancelar(kCancelado);
        return;
    }
    if (!ed_.ExecuteSQL(QStringLiteral("UPDATE transacciones t JOIN tmp_reenumerar n ON n.IdTransaccion = t.IdTransaccion "
                                       "SET t.NumeroComp = n.NumeroComp, t.Orden = n.Orden"))) {
        cancelar(kCancelado);
        return;
    }
    if (!ed_.ExecuteSQL(QStringLiteral("UPDATE comprobantes_consec SET ValorActual = ") + QString::number(secuencia) + contador)) {
        cancelar(sinContador);
        return;
    }
    if (!ed_.COMMIT()) {
        const QString por = ed_.LastErrorDesc();
        cancelar(kCancelado + kCrLf + por);
        return;
    }
    ed_.ExecuteSQL(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS tmp_reenumerar"));
    Ask::msgBox(QStringLiteral("Procso Terminado"));
}

}  // namespace telvar::tools
