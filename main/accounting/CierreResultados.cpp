/*
 * Closes the results of a month by writing one voucher of type CR whose lines empty the result
 * accounts. Ejecutar first makes the checks that need no writing, then opens a transaction, stores
 * the voucher header, adds a journal line per non-zero balance and keeps running debit and credit
 * totals. The inventory change, read from the statement lines through ValorLinea, joins those
 * totals, and their difference becomes the last line, which makes both sides equal. Once the
 * transaction is open, each exit commits it or rolls it back.
 */
#include "CierreResultados.h"

#include "Ask.h"
#include "cContabilidad.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrVista.h"
#include "TsrVistas.h"

namespace telvar::accounting {

namespace {
const QString kConcepto = QStringLiteral("Cierre de Resultados");
QString L(const QString& t) { return ado::sqlLiteral(t); }
}  // namespace

Currency CierreResultados::ValorLinea(ado::Recordset& rs) {
    Currency v;
    // Fields count from 0, so 3 to 6 are columns 4 to 7, and a narrower recordset ends the loop
    // early. With 100, null, blank and 50 the line is worth 150.
    for (int i = 3; i <= 6 && i < rs.Fields().Count(); ++i) {
        const Variant x = rs[i].Value();
        if (x.isNull() || x.isEmpty() || x.toText().trimmed().isEmpty()) continue;
        v += x.cCur();
    }
    return v;
}

QString CierreResultados::Ejecutar(dbaccess::TsrADO& ed, const ado::RecordsetPtr& lineasPyG) {
    const auto& ses = Sesion();
    // An earlier close does not forbid another one: on Yes a second CR voucher is added for the
    // same month and branch.
    auto previos = ed.OpenRS(QStringLiteral("SELECT * FROM transacciones WHERE TipoComprobante = 'CR' AND Mes = ") + L(ses.mesACT) +
                             QStringLiteral(" AND Sucursal = ") + QString::number(ses.sucursal));
    if (!previos) {
        Ask::msgBox(QStringLiteral("Ocurrió un error consultando cierres previos"));
        return QString();
    }
    if (previos->RecordCount() > 0 &&
        Ask::msgBox(QStringLiteral("Ya hay un Cierre de Resultados en este Mes. ¿Desea continuar de todas maneras?"), vbYesNo,
                    kConcepto) != vbYes)
        return QString();
    if (!lineasPyG || !TsrAdoBL::ExisteCampoRS(lineasPyG, QStringLiteral("Campo"))) {
        Ask::msgBox(QStringLiteral("No existe el campo << Campo >>"));
        return QString();
    }
    // Everything below is one transaction: any refusal leaves nothing. The result line balances
    // the voucher, so it is stored valid (Ok), as the year close reads it.
    auto falla = [&](const QString& texto) {
        // TransaccionIniciada is tested because BEGIN itself may be what failed. The text is
        // complete before falla is entered, so an error description in it belongs to the failed
        // statement and not to the rollback.
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        Ask::msgBox(texto);
        return QString();
    };
    if (!ed.BEGIN()) return falla(QStringLiteral("No se pudo iniciar una Transacción. No se guardo nada"));
    const QString numero = TomarNumero(ed, QStringLiteral("CR"));
    if (numero.isEmpty())
        return falla(QStringLiteral("No fué posible obtener un número para el Cierre de Resultados. No se guardo nada"));
    const int orden = ed.TablaConsec(QStringLiteral("transacciones"));
    if (orden == 0) return falla(QStringLiteral("No fué posible generar un nuevo consecutivo para la tabla [transacciones]"));
    // With prefix A and orden 57 the voucher is A-57, and a journal line that draws 1203 gets the
    // Asiento A-57-1203; with no prefix they are 57 and 57-1203.
    const QString id = ses.prefijo.isEmpty() ? QString::number(orden) : ses.prefijo + u'-' + QString::number(orden);
    const QString fecha = L(GeneralPRG::FechaSQL(FechaSesion()));
    if (!ed.ExecuteSQL(QStringLiteral("INSERT INTO transacciones (Auto, TipoComprobante, NumeroComp, Fecha, Concepto, Documento, "
                                      "Modulo, Mes, Orden, IdTransaccion, Sucursal, Ok) VALUES (0, 'CR', ") +
                       L(numero) + QStringLiteral(", ") + fecha + QStringLiteral(", ") + L(kConcepto) + QStringLiteral(", '0', 4, ") +
                       L(ses.mesACT) + QStringLiteral(", ") + QString::number(orden) + QStringLiteral(", ") + L(id) +
                       QStringLiteral(", ") + QString::number(ses.sucursal) + QStringLiteral(", -1);")))
        return falla(QStringLiteral("No se pudo guardar el comprobante del Cierre de Resultados: ") + ed.LastErrorDesc());

    bool lineaOk = true;
    // lineaOk latches the first failure: later calls return at once, so callers need not test each
    // line, and terminar turns the flag into a rollback with the error's description.
    auto linea = [&](const QString& cuenta, Currency debito, Currency credito) {
        if (!lineaOk) return;
        const int o = ed.TablaConsec(QStringLiteral("diario"));
        if (o == 0) {
            lineaOk = false;
            return;
        }
        lineaOk = ed.ExecuteSQL(QStringLiteral("INSERT INTO diario (CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, Puesto, "
                                               "Fecha, Orden, Asiento) VALUES (") +
                                L(id) + QStringLiteral(", ") + L(cuenta) + QStringLiteral(", ") + L(kConcepto) +
                                QStringLiteral(", ") + debito.toString() + QStringLiteral(", ") + credito.toString() +
                                QStringLiteral(", 'CV', 0, ") + fecha + QStringLiteral(", ") + QString::number(o) +
                                QStringLiteral(", ") + L(id + u'-' + QString::number(o)) + QStringLiteral(");"));
    };
    auto terminar = [&] {
        if (!lineaOk) return falla(QStringLiteral("Ocurrio un error escribiendo los asientos del Cierre de Resultados: ") +
                                   ed.LastErrorDesc());
        if (!ed.COMMIT()) return falla(QStringLiteral("No se pudo confirmar el Cierre de Resultados: ") + ed.LastErrorDesc());
        Ask::msgBox(QStringLiteral("Proceso terminado, Busque la transaccion < CR > en Transacciones"), vbInformation,
                    QStringLiteral("Proceso terminado"));
        return id;
    };

    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto v = vistas.IdSql(QStringLiteral("06SaldosCuentas"), QStringLiteral("VISTA"));
    ado::RecordsetPtr saldos;
    if (v && vistas.GenerarSQL(v) && !v->StrSQL.isEmpty()) saldos = ed.OpenRS(v->StrSQL);
    if (!saldos) return falla(QStringLiteral("Ocurrio un error abriendo la vista [06SaldosCuentas]"));
    if (saldos->RecordCount() == 0) return terminar();

    Currency totalDeb, totalCre;
    bool hay = false;
    for (saldos->MoveFirst(); !saldos->isEOF() && lineaOk; saldos->MoveNext()) {
        const QString codigo = (*saldos)["CODIGO"].Value().toText().trimmed();
        // From the first result account: a company with costs and no income (a branch that only
        // buys) has no class 4 and still closes its results.
        if (!hay && (codigo.isEmpty() || codigo.at(0) < u'4' || codigo.at(0) > u'7')) continue;
        // From here on the class test no longer applies and each later row of the view is closed
        // too, so the row order of the view decides what is included.
        hay = true;
        auto monto = [&](const char* c) {
            const Variant x = (*saldos)[c].Value();
            return x.isNull() ? Currency() : x.cCur();
        };
        // An account is emptied from its opposite side: a debit account with 600 in SaldoDeb gets
        // a credit of 600, and one of the other nature with 1000 in SaldoCre gets a debit of 1000.
        if ((*saldos)["NaturalezaCta"].Value().toText().trimmed().compare(u"DEBITO", Qt::CaseInsensitive) == 0) {
            const Currency m = monto("SaldoDeb");
            totalCre += m;
            if (!m.isZero()) linea(codigo, Currency(), m);
        } else {
            const Currency m = monto("SaldoCre");
            totalDeb += m;
            if (!m.isZero()) linea(codigo, m, Currency());
        }
    }
    // The header is already inserted by now, so it has to be rolled back here.
    if (!hay) {
        ed.ROLLBACK();
        Ask::msgBox(QStringLiteral("No hay saldos en las cuentas de resultados (clases 4 a 7) del Mes ") + ses.mesACT +
                        QStringLiteral(" en la Sucursal ") + QString::number(ses.sucursal) +
                        QStringLiteral(": no hay nada que cerrar. No se guardó ningún Cierre de Resultados."),
                    vbInformation, kConcepto);
        return QString();
    }

    Currency inicial, final_;
    for (lineasPyG->MoveFirst(); !lineasPyG->isEOF(); lineasPyG->MoveNext()) {
        const QString campo = (*lineasPyG)["Campo"].Value().toText();
        // A line that is missing counts as 0, and if a name comes twice the last one counts, not
        // the sum.
        if (campo.compare(u"InvInicial", Qt::CaseInsensitive) == 0) inicial = ValorLinea(*lineasPyG);
        else if (campo.compare(u"InvFinal", Qt::CaseInsensitive) == 0) final_ = ValorLinea(*lineasPyG);
    }
    // Stock values stored before they were kept in cents are posted in cents.
    const Currency variacion = final_.round(2) - inicial.round(2);
    // Each value was rounded before subtracting: 10.004 less 5.996 gives 10.00 - 6.00 = 4.00,
    // where rounding the difference would give 4.01. Stock that grew is debited, stock that shrank
    // is credited with the sign turned, and no change writes no line.
    if (variacion > Currency()) {
        linea(QStringLiteral("143505"), variacion, Currency());
        totalDeb += variacion;
    } else if (variacion < Currency()) {
        linea(QStringLiteral("143505"), Currency(), -variacion);
        totalCre -= variacion;
    }
    // Debits of 1050 (income 1000, stock growth 50) against credits of 600 leave r at 450,
    // credited to 360505, and both sides stand at 1050. With credits ahead, -r is debited to
    // 361005; an r of zero also goes there, as a line with 0 on both sides.
    const Currency r = totalDeb - totalCre;
    if (r > Currency()) linea(QStringLiteral("360505"), Currency(), r);
    else linea(QStringLiteral("361005"), -r, Currency());
    return terminar();
}

}  // namespace telvar::accounting
