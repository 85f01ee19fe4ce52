/*
 * Decides whether a sale on credit may go ahead and records who approved it. ValidarCredito is the
 * main way in: CargarPlanCartera fills Estado with the customer's plan, balance and stored
 * authorisation, then the rules on earlier cash purchase, arrears, balance and limit are checked
 * in that order, each refusing or asking for approval through Pedir. What is approved gathers in
 * pendiente_, which SentenciasPendientes turns into SQL, handed to the caller or run by
 * EscribirPropio. PuedeAdicionar and ActualizarPlan work on the Estado left by the last load, so a
 * load has to come first.
 */
#include "Credito.h"

#include <QScopeGuard>
#include <algorithm>
#include <utility>

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InstallationSettings.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TransactionGuard.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "VbFormat.h"

namespace telvar::sales {

namespace {
const QString kCredito = QStringLiteral("CREDITO");
const QString kVistaMora = QStringLiteral("04SaldoMora");

QString Moneda(Currency v) { return VbFormat::format(Variant(v), QStringLiteral("Currency")); }

// A plan flag or admission read as a truth value; a NULL counts as `siNulo`.
bool Verdad(const Variant& v, bool siNulo) { return v.isNull() || v.isEmpty() ? siNulo : v.cBool(); }
// NULL and empty count as zero, which a SUM over no rows needs, since it returns NULL.
Currency Dinero(const Variant& v) { return v.isNull() || v.isEmpty() ? Currency() : v.cCur(); }

QString Soporte() {
    const QString correo = InstallationSettings::read(QStringLiteral("Soporte"), QStringLiteral("Email"));
    return correo.isEmpty() ? QStringLiteral("soporte técnico") : correo;
}

// A typed amount or term read back from the parameter set; what is no number keeps `previo`.
Currency MontoParametro(const TsrParametro& p, Currency previo) {
    try {
        return GeneralPRG::TextoAMoneda(p.Valor());
    } catch (const VbError&) {
        return previo;
    }
}
}  // namespace

// --- state ---

bool Credito::CargarPlanCartera() {
    // The plan's values are reset before anything is read. A credit customer with no plan row
    // therefore keeps Cartera false, which ValidarCredito refuses.
    EstadoCredito& e = Estado;
    e.Cartera = false;
    e.Cupo = Currency();
    e.PrimeroContado = e.ExigirSaldoCero = e.ExigirMoraCero = e.RequiereAut = true;
    e.ControlCupo = false;
    if (host_.ExisteCampo(QStringLiteral("CodTercero")))
        e.CodTercero = host_.ValorCampo(QStringLiteral("CodTercero")).toText().trimmed();
    if (host_.ExisteCampo(QStringLiteral("NumeroDoc"))) e.NumeroDoc = host_.ValorCampo(QStringLiteral("NumeroDoc")).toText().trimmed();
    dbaccess::TsrADO* ed = host_.ED();
    const QString tipo = host_.Fuente() ? host_.Fuente()->ID().trimmed().toUpper() : QString();
    // Taken and cleared in one step, so a kind supplied from outside serves one load at most and
    // cannot be applied to a later document.
    const std::optional<std::pair<int, QString>> conocida = std::exchange(formaConocida_, std::nullopt);
    // Other tables, and documents without a payment form field, skip all the reading and return
    // true with the plan's defaults.
    if (ed && host_.TablaPri().trimmed().toLower() == QStringLiteral("documentossalida") &&
        host_.ExisteCampo(QStringLiteral("formapago"))) {
        const Variant fp = host_.ValorCampo(QStringLiteral("formapago"));
        e.IdFormaPago = fp.isNull() || fp.toText().trimmed().isEmpty() ? 0 : fp.cLng();
        QString kind;
        // The supplied kind counts only for the form the document has now; if the form has
        // changed, the kind is read from the table.
        if (conocida && conocida->first == e.IdFormaPago) {
            kind = conocida->second;
        } else {
            // Kept prepared on the session: one round trip.
            const ado::RecordsetPtr formas = ed->AbrirPreparada(QStringLiteral("SELECT VariableFP FROM formaspago WHERE IDFormaPago = ?"),
                                                                {ado::ParamValue::of(Variant(e.IdFormaPago))});
            // A payment form whose kind cannot be read is not taken for cash.
            if (!formas) return false;
            // A form that is not in the table gives an empty kind and so is not credit, while a
            // query that failed has already returned false above.
            const Variant leido = formas->isEOF() ? Variant() : formas->Fields()[0].Value();
            kind = leido.isNull() || leido.isEmpty() ? QString() : leido.toText();
        }
        e.TipoFormaPago = kind.trimmed().toUpper();
        // Tells TipoFormaPagoLeido that the kind in Estado belongs to this check.
        formaPagoLeida_ = true;
        if (e.TipoFormaPago == kCredito) {
            // The inner join yields no row for a customer whose CodPlan matches no plan, the same
            // outcome as an unknown customer.
            auto rs = ed->OpenRS(QStringLiteral("SELECT c.IdCliente, c.Cartera, c.Cupo, c.Plazo, p.* FROM clientes c JOIN "
                                                "planescartera p ON p.IdPlan = c.CodPlan WHERE c.IdCliente = ") +
                                 ado::sqlLiteral(e.CodTercero) + QStringLiteral(";"));
            // Never another customer's plan: what cannot be read leaves no plan.
            e.CodPlan.clear();
            e.PlazoCliente = 0;
            if (!rs) return false;
            if (!rs->isEOF()) {
                auto campo = [&](const char* n) { return rs->Fields()[QString::fromLatin1(n)].Value(); };
                e.CodPlan = campo("IdPlan").toText();
                GeneralPRG::AvisoEstado(QStringLiteral("Codigo de plan: ") + e.CodPlan);
                e.Cartera = Verdad(campo("Cartera"), false);
                e.Cupo = Dinero(campo("Cupo"));
                e.PlazoCliente = campo("Plazo").isNull() ? 0 : campo("Plazo").cLng();
                // From here on a NULL flag counts as true, the stricter reading, whereas a NULL
                // Cartera above counts as not admitted.
                e.ControlCupo = Verdad(campo("ControlCupo"), true);
                e.PrimeroContado = Verdad(campo("PrimeroContado"), true);
                e.ExigirSaldoCero = Verdad(campo("ExigirSaldoCero"), true);
                e.ExigirMoraCero = Verdad(campo("ExigirMoraCero"), true);
                e.RequiereAut = Verdad(campo("RequiereAut"), true);
            }
            rs->Close();

            Currency total;
            // The window's own total comes first, since its lines may not be stored yet. Otherwise
            // the stored lines are added up, with DtoDir as a fraction: 2 units at 1000 with 0.1
            // give 1800.
            if (!host_.SubTotal(QStringLiteral("TOTAL"), total)) {
                auto t = ed->OpenRS(QStringLiteral("SELECT SUM(i.Cant * i.ValorUnit * (1 - i.DtoDir)) AS Total FROM itemssalidas i "
                                                   "JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado WHERE "
                                                   "i.DocRelacionado = ") +
                                    ado::sqlLiteral(host_.IdRS()) + QStringLiteral(";"));
                if (!t) {
                    Ask::msgBox(QStringLiteral("No se pudo totalizar este documento, se asumirá cero (0).\r\nConsulte a ") +
                                Soporte());
                    host_.TotalDocumento() = Currency();
                    return false;
                }
                total = t->isEOF() ? Currency() : Dinero(t->Fields()[QStringLiteral("Total")].Value());
            }
            host_.TotalDocumento() = total;

            // Has to come before the authorisation, because LeerSaldo sets CupoDisponible and the
            // stored amount may then raise it. With 300 available, an authorised 500 makes it 500,
            // while an authorised 200 leaves it at 300.
            if (!LeerSaldo()) return false;
            bool existe = false;
            const Currency autorizado = fValorAutorizado(host_.IdRS(), existe);
            e.ExisteAutorizacion = existe;
            if (existe) {
                e.ValorAutorizado = autorizado;
                if (autorizado > e.CupoDisponible) e.CupoDisponible = autorizado;
            } else {
                // With no stored row the available credit stands in for the authorised amount, and
                // it can be negative: a limit of 1000 with a balance of 1200 gives -200. Later
                // tests for a value above zero depend on this.
                e.ValorAutorizado = e.CupoDisponible;
            }
        }
    }
    e.TipoDocumento = tipo;
    return true;
}

// The customer's receivable balance over the journal; an existing document's own voucher is
// left out. A balance that cannot be read is never taken for zero.
bool Credito::LeerSaldo() {
    EstadoCredito& e = Estado;
    const QString tipo = host_.Fuente() ? host_.Fuente()->ID().trimmed().toUpper() : QString();
    // For a stored document, its own debit is taken off so that it does not count against itself:
    // debits of 900, credits of 300 and an own debit of 200 leave 400.
    QString suma = QStringLiteral("SUM(d.Debito - d.Credito)");
    if (!host_.EsNuevo())
        suma += QStringLiteral(" - SUM(IF(t.TipoComprobante = ") + ado::sqlLiteral(tipo) + QStringLiteral(" AND t.NumeroComp = ") +
                ado::sqlLiteral(e.NumeroDoc) + QStringLiteral(", d.Debito, 0))");
    // Counts transactions marked Ok and not annulled, on accounts whose subaccount has
    // ManejaSaldosIniciales set. Thanks to GROUP BY, a customer with no matching entries returns
    // no row instead of a NULL sum, which is how the code below recognises one without history.
    auto rs = host_.ED()->OpenRS(QStringLiteral("SELECT d.Tercero, ") + suma +
                                 QStringLiteral(" AS Saldo FROM diario d JOIN transacciones t ON t.IdTransaccion = "
                                                "d.CodTransaccion JOIN puc p ON p.Codigo = d.Cuenta JOIN subcuentas s ON "
                                                "s.IdSubCuenta = p.SubCta WHERE d.Tercero = ") +
                                 ado::sqlLiteral(e.CodTercero) +
                                 QStringLiteral(" AND t.Ok <> 0 AND t.ANULADO = 0 AND s.ManejaSaldosIniciales <> 0 GROUP BY "
                                                "d.Tercero;"));
    if (!rs) return false;
    if (rs->isEOF()) {
        e.Saldo = Currency();
        e.CupoDisponible = e.Cupo;
        GeneralPRG::AvisoEstado(QStringLiteral("Este cliente no tiene historial en Cartera"));
    } else {
        e.Saldo = Dinero(rs->Fields()[QStringLiteral("Saldo")].Value());
        e.CupoDisponible = e.Cupo - e.Saldo;
    }
    return true;
}

// `Existe` separates a stored amount of zero from no row at all. A query that fails is reported as
// no row.
Currency Credito::fValorAutorizado(const QString& IdDoc, bool& Existe) {
    Existe = false;
    dbaccess::TsrADO* ed = host_.ED();
    auto rs = ed ? ed->OpenRS(QStringLiteral("SELECT ValorAut FROM documentossal_aut WHERE IdDoc = ") + ado::sqlLiteral(IdDoc) +
                              QStringLiteral(";"))
                 : nullptr;
    if (!rs || rs->isEOF()) return Currency();
    Existe = true;
    return Dinero(rs->Fields()[QStringLiteral("ValorAut")].Value());
}

// A positive authorised amount wins over the available credit: 500 authorised and 300 available
// give 500. Zero is returned when nothing is authorised and the plan neither controls the limit
// nor requires authorisation.
void Credito::ActualizarPlan(QString& CODIGO, Currency& Disponible) const {
    const EstadoCredito& e = Estado;
    CODIGO = e.CodPlan;
    if (e.ValorAutorizado.isZero() && !e.ControlCupo && !e.RequiereAut) Disponible = Currency();
    else Disponible = e.ValorAutorizado > Currency() ? e.ValorAutorizado : e.CupoDisponible;
}

// `NuevoValor` is what would be added to the current total. With 300 available and a total of 250,
// adding 50 passes; adding 60 is refused, and the message names 310.
bool Credito::PuedeAdicionar(Currency NuevoValor) {
    EstadoCredito& e = Estado;
    Currency total;
    host_.SubTotal(QStringLiteral("TOTAL"), total);
    host_.TotalDocumento() = total;
    if (e.TipoFormaPago != kCredito) return true;
    // A plan with neither limit control nor required authorisation restricts nothing, unless an
    // amount was authorised; that amount then becomes the ceiling.
    if (!e.ControlCupo && !e.RequiereAut) {
        if (e.ValorAutorizado <= Currency()) return true;
        e.CupoDisponible = e.ValorAutorizado;
    }
    if (e.CupoDisponible - total >= NuevoValor) return true;
    const QString tipo = host_.Fuente() ? host_.Fuente()->ID().trimmed().toUpper() : e.TipoDocumento;
    // A CT document is warned but never stopped here.
    if (tipo == QStringLiteral("CT")) {
        GeneralPRG::AvisoEstado(QStringLiteral("Ha excedido el límite de cupo"));
        return true;
    }
    Ask::msgBox((e.ControlCupo ? QStringLiteral("Su cupo disponible es: ") : QStringLiteral("El valor Autorizado es: ")) +
                Moneda(e.CupoDisponible) +
                QStringLiteral(" No se permite esta modificación porque el documento ascendería a : ") + Moneda(total + NuevoValor));
    return false;
}

// --- validation ---

bool Credito::Pedir(const QString& codigo, TsrParametros& prms, QString& usuario) {
    // The approver sees the figures in `prms` and may change the unlocked ones, which
    // TomarAprobacion reads back afterwards. `usuario` receives who approved; the other two
    // outputs are not used.
    QString accion, mensaje;
    return GeneralPRG::Autorizar(codigo, host_.Titulo(), 5, QString(), accion, mensaje, QStringLiteral("BD"), usuario, &prms);
}

// Call it only after Pedir has succeeded. An amount or term that is not a number keeps its earlier
// value, and the term is held between 0 and 32767, so -5 becomes 0 and 40000 becomes 32767.
void Credito::TomarAprobacion(TsrParametros& prms, int& Plazo) {
    Estado.ValorAutorizado = MontoParametro(prms.Item(QStringLiteral("Autorizar")), Estado.ValorAutorizado);
    bool ok = false;
    const int d = prms.Item(QStringLiteral("Plazo")).Valor().toText().trimmed().toInt(&ok);
    if (ok) Plazo = std::clamp(d, 0, 32767);
    pendiente_.Comentario = prms.Item(QStringLiteral("Comentario")).Valor().toText();
}

// Answers only if the last check read a kind and the form is still the same one; otherwise the
// caller gets no value rather than one belonging to another form.
std::optional<QString> Credito::TipoFormaPagoLeido(int forma) const {
    if (!formaPagoLeida_ || Estado.IdFormaPago != forma) return std::nullopt;
    return Estado.TipoFormaPago;
}

// Returns whether the sale may go on, with the reason in `Mensaje` and the agreed term in `Plazo`.
// `Forzar` asks for approval even where a standing amount would do. With `Escrituras`, the
// statements are added to that list for the caller to run; without it they are written here.
bool Credito::ValidarCredito(const QString& IdCotizacion, QString& Mensaje, int& Plazo, bool Forzar, QStringList* Escrituras) {
    // A kind given for this check serves it alone.
    const auto olvidar = qScopeGuard([this] { formaConocida_.reset(); });
    // An approval left from an earlier check must not be written for this document.
    pendiente_ = Pendiente{};
    formaPagoLeida_ = false;
    EstadoCredito& e = Estado;
    dbaccess::TsrFuente* fuente = host_.Fuente();
    if (host_.TablaPri().trimmed().toLower() != QStringLiteral("documentossalida") || !fuente || !fuente->FormEspecifico())
        return true;
    // A state that could not be read is never checked: the sale waits.
    if (!CargarPlanCartera()) {
        Mensaje = QStringLiteral("No fué posible consultar parámatros de cartera");
        return false;
    }
    const QString td = e.TipoDocumento;
    // For these documents the approval has to cover the whole total, so the amount is preset to it
    // and locked. For the others the approver may type an amount.
    const bool autorizarTotal =
        td == QStringLiteral("DP") || td == QStringLiteral("DS") || (td == QStringLiteral("CT") && !IdCotizacion.isEmpty());
    if (e.TipoFormaPago != kCredito) return true;

    int d = 0;
    if (host_.ExisteCampo(QStringLiteral("Plazo"))) {
        const QString t = host_.ValorCampo(QStringLiteral("Plazo")).toText().trimmed();
        if (!t.isEmpty()) d = t.toInt();
    }
    // The customer's term is both default and maximum: with 30 days, a typed 15 stays 15, while
    // 45, 0 or a blank field give 30.
    Plazo = d > 0 && d <= e.PlazoCliente ? d : e.PlazoCliente;

    const Currency total = host_.TotalDocumento();
    TsrParametros prms;
    const QString num = QStringLiteral("Numero"), cur = QStringLiteral("Currency");
    // The last argument locks an entry. The figures are there to inform the approver; the term,
    // the comment and, unless the whole total is due, the amount stay open.
    prms.Add(QStringLiteral("Plan"), QStringLiteral("Texto"), QStringLiteral("UCASE"), Variant(), QString(), Variant(e.CodPlan), true);
    prms.Add(QStringLiteral("CupoAsignado"), num, cur, Variant(), QString(), Variant(e.Cupo), true);
    prms.Add(QStringLiteral("SaldoActual"), num, cur, Variant(), QString(), Variant(e.Saldo), true);
    prms.Add(QStringLiteral("SaldoMora"), num, cur, Variant(), QString(), Variant(Currency()), true);
    prms.Add(QStringLiteral("CupoDisponible"), num, cur, Variant(), QString(), Variant(e.CupoDisponible), true);
    prms.Add(QStringLiteral("TotalDoc"), num, cur, Variant(), QString(), Variant(total), true);
    prms.Add(QStringLiteral("Autorizar"), num, cur, Variant(), QString(), Variant(autorizarTotal ? total : e.ValorAutorizado),
             autorizarTotal);
    prms.Add(QStringLiteral("Plazo"), num, QString(), Variant(), QString(), Variant(Plazo), false);
    prms.Add(QStringLiteral("Comentario"), QStringLiteral("Texto"), QString(), Variant(), QString(), Variant(), false);
    for (const auto& [nombre, titulo] : {std::pair{"CupoAsignado", "Cupo asignado"}, std::pair{"SaldoActual", "Saldo actual"},
                                         std::pair{"SaldoMora", "Saldo en mora"}, std::pair{"CupoDisponible", "Cupo disponible"},
                                         std::pair{"TotalDoc", "Total documento"}})
        prms.Item(QString::fromLatin1(nombre)).setTitulo(QString::fromUtf8(titulo));
    TsrParametro& pAut = prms.Item(QStringLiteral("Autorizar"));
    auto ponerAutorizar = [&](Currency valor, bool bloqueado) {
        pAut.setValor(Variant(valor));
        pAut.setLocked(bloqueado);
    };

    // A CT not yet being turned into a sale passes before any rule is applied, though Estado and
    // `Plazo` have already been filled.
    if (IdCotizacion.isEmpty() && td == QStringLiteral("CT")) {
        GeneralPRG::AvisoEstado(QStringLiteral("SE VALIDARA AL MOMENTO DE GENERAR LA VENTA..."));
        return true;
    }
    if (!e.Cartera) {
        Mensaje = QStringLiteral("Este cliente no ha sido dado de alta en cartera");
        return false;
    }
    // Looks for one transaction with both a debit and a credit within accounts 11 and 41. A debit
    // of 100 in 1105 against a credit in 4135 counts; with the debit in 1305 only the credit is
    // seen, and the transaction does not count.
    if (e.PrimeroContado) {
        auto rs = host_.ED()->OpenRS(QStringLiteral("SELECT d.CodTransaccion FROM diario d WHERE d.Tercero = ") +
                                     ado::sqlLiteral(e.CodTercero) +
                                     QStringLiteral(" AND (d.Cuenta LIKE '11%' OR d.Cuenta LIKE '41%') GROUP BY "
                                                    "d.CodTransaccion HAVING SUM(d.Debito) > 0 AND SUM(d.Credito) > 0 LIMIT 1;"));
        if (!rs) {
            Mensaje = QStringLiteral("No fué posible validar si el cliente tiene una venta de contado previa");
            return false;
        }
        if (rs->isEOF()) {
            Mensaje = QStringLiteral("El plan de cartera de este cliente, exige que haga por lo menos una compra de contado "
                                     "antes de hacer el primer crédito");
            return false;
        }
    }

    QString usuarioAut;
    bool moraAprobada = false;
    Currency mora;
    QString moraMax;
    // Arrears are read whatever the plan says, but a failed read refuses the sale only when the
    // plan demands zero arrears.
    const bool moraLeida = LeerMora(mora, moraMax, Mensaje);
    if (e.ExigirMoraCero) {
        if (!moraLeida) return false;
        // Up to one unit is tolerated as rounding: 1.00 passes and 1.01 does not.
        if (mora > Currency::fromInt(1)) {
            prms.Item(QStringLiteral("SaldoMora")).setValor(Variant(mora));
            if (autorizarTotal) ponerAutorizar(total, true);
            else pAut.setLocked(false);
            // An authorised amount above zero avoids this request unless `Forzar` is set;
            // moraAprobada then stays false and the checks below still run.
            if (!(e.ValorAutorizado > Currency() && !Forzar)) {
                ponerAutorizar(autorizarTotal ? total : e.CupoDisponible, autorizarTotal);
                prms.Item(QStringLiteral("Comentario"))
                    .setValor(Variant(QStringLiteral("Tiene ") + Moneda(mora) +
                                      QStringLiteral(" de saldo en mora. Y su Plan de Cartera exige Mora Cero (0)")));
                if (!Pedir(QStringLiteral("03_110"), prms, usuarioAut)) {
                    Mensaje = QStringLiteral("No se permite este crédito en este momento porque el Cliente tiene un saldo en "
                                             "mora de ") +
                              Moneda(mora) + QStringLiteral(" con ") + moraMax + QStringLiteral(" dias de mora.");
                    return false;
                }
                TomarAprobacion(prms, Plazo);
                moraAprobada = true;
            }
        }
    }

    // Approved arrears settle the matter: neither the balance, the limit nor the final
    // authorisation is asked about again.
    if (!moraAprobada) {
        // An authorised amount above the total avoids the request: 500 against a total of 400
        // passes, 500 against 500 asks.
        if (e.ExigirSaldoCero && e.Saldo > Currency::fromInt(1) && (Forzar || e.ValorAutorizado <= total)) {
            pAut.setLocked(false);
            prms.Item(QStringLiteral("Comentario"))
                .setValor(Variant(QStringLiteral("Tiene ") + Moneda(e.Saldo) +
                                  QStringLiteral(" de saldo y su Plan de cartera exige Saldo Cero (0)")));
            if (!Pedir(QStringLiteral("03_105"), prms, usuarioAut)) {
                Mensaje = QStringLiteral("No se permite esta venta a crédito porque el cliente tiene un saldo de ") +
                          Moneda(e.Saldo) + QStringLiteral(" actualmente");
                return false;
            }
            TomarAprobacion(prms, Plazo);
        }
        if (e.ControlCupo) {
            // No limit assigned is refused outright, with no approval offered.
            if (e.Cupo <= Currency()) {
                Mensaje = QStringLiteral("Este cliente no tiene cupo de crédito asignado");
                return false;
            }
            // Asks here only when no positive amount stands. With 300 available, no stored row and
            // a total of 500, ValorAutorizado is 300, so this step is passed over and the request
            // below, for an amount under the total, is made instead.
            if ((e.CupoDisponible < Currency::fromInt(1) || (autorizarTotal && e.CupoDisponible < total)) &&
                e.ValorAutorizado <= Currency()) {
                if (!Pedir(QStringLiteral("03_115"), prms, usuarioAut)) {
                    Mensaje = QStringLiteral("El cupo de Crédito de este cliente es ") + Moneda(e.Cupo) +
                              QStringLiteral(" y su Saldo actual es de ") + Moneda(e.Saldo) + QStringLiteral("\r\n") +
                              QStringLiteral("El cupo disponible es: ") + Moneda(e.CupoDisponible) +
                              QStringLiteral(" Pero el valor de esta factura es ") + Moneda(total) + QStringLiteral("\r\n") +
                              QStringLiteral("Puede aumentarle el cupo de cartera a este cliente o pedirle al cliente que "
                                             "abone ") +
                              Moneda(total - e.CupoDisponible);
                    return false;
                }
                TomarAprobacion(prms, Plazo);
                // An approval may still fall short: 400 typed for a total of 500 is refused.
                if (autorizarTotal && e.ValorAutorizado < total) {
                    Mensaje = QStringLiteral("El Valor Autorizado es inferior al Total de Documento");
                    return false;
                }
            }
        }
        // Also reached after an approval above, so one sale can ask more than once;
        // TomarAprobacion has by then updated the amount compared here.
        if (Forzar || e.RequiereAut || e.ValorAutorizado < total) {
            if (!Pedir(QStringLiteral("03_100"), prms, usuarioAut)) {
                Mensaje = QStringLiteral("Falló Autorización");
                return false;
            }
            TomarAprobacion(prms, Plazo);
            pendiente_.fila = true;
        } else {
            pAut.setLocked(true);
            bool existe = false;
            fValorAutorizado(host_.IdRS(), existe);
            e.ExisteAutorizacion = existe;
            // A stored authorisation that covers the total ends the check, with neither the term
            // nor the row written again.
            if (existe) return true;
            DialogoParametros(prms);
            pendiente_.fila = true;
        }
    }

    // Closing: the term, and the authorisation row when one is due.
    e.ExisteAutorizacion = false;
    pendiente_.plazo = true;
    pendiente_.Plazo = Plazo;
    // A quotation being turned into a sale keeps its own fields.
    if (IdCotizacion.isEmpty() && host_.ExisteCampo(QStringLiteral("Plazo")))
        host_.PonerCampo(QStringLiteral("Plazo"), Variant(Plazo));
    // Without limit control, the approved amount becomes the room that PuedeAdicionar measures new
    // lines against.
    if (!e.ControlCupo && e.ValorAutorizado > e.CupoDisponible) e.CupoDisponible = e.ValorAutorizado;
    pendiente_.Valor = e.ValorAutorizado;
    // Nobody asked: the row is the signed-in user's.
    pendiente_.Usuario = usuarioAut.trimmed().isEmpty() ? Sesion().usuario : usuarioAut;
    if (Escrituras) {
        *Escrituras << SentenciasPendientes(host_.IdRS());
    } else if (!EscribirPropio(host_.IdRS(), Mensaje)) {
        // The checks have passed, so the answer stays true; the failed write is reported through
        // `Mensaje`.
        return true;
    }
    if (pendiente_.fila)
        GeneralPRG::AvisoEstado(QStringLiteral("Credito Aprobado por: ") + pendiente_.Usuario +
                                  QStringLiteral("    ----  Monto Aprobado: ") + Moneda(e.ValorAutorizado));
    return true;
}

// No row in the view means no arrears: `saldoMora` stays zero and `moraMax` is left untouched.
bool Credito::LeerMora(Currency& saldoMora, QString& moraMax, QString& Mensaje) {
    saldoMora = Currency();
    auto& vistas = dataforms::VistasAPP();
    // The list of views is shared, so it is pointed at this window's connection before the view is
    // looked up and opened.
    vistas.setEntornoDatos(host_.ED());
    auto v = vistas.IdSql(kVistaMora, QStringLiteral("VISTA"));
    bool abierta = false;
    // A missing view, or one without the CodigoClt parameter, leaves `abierta` false and ends in
    // the same message as a failed opening.
    if (v)
        if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("CodigoClt"))) {
            p->setValor(Variant(Estado.CodTercero));
            p->setOk(true);
            abierta = vistas.ABRIR(v);
        }
    if (!abierta) {
        Mensaje = QStringLiteral("No se pudo abrir la vista ") + kVistaMora;
        GeneralPRG::AvisoEstado(Mensaje);
        return false;
    }
    // Opened but without data: this matters only to a plan that demands zero arrears; for the
    // others it passes as no arrears.
    if (!v->Rs1) {
        if (!Estado.ExigirMoraCero) return true;
        Mensaje = QStringLiteral("No se pudo obtener el DataSet de la vista ") + kVistaMora;
        GeneralPRG::AvisoEstado(Mensaje);
        return false;
    }
    if (!v->Rs1->isEOF()) {
        saldoMora = Dinero(v->Rs1->Fields()[QStringLiteral("SaldoMora")].Value());
        moraMax = v->Rs1->Fields()[QStringLiteral("MoraMax")].Value().toText();
    }
    return true;
}

// Gives none, one or two statements, the term always first; EscribirPropio relies on that order to
// know which one failed. The row is keyed so that a new approval replaces the earlier one, and the
// comment is cut to 200 characters.
QStringList Credito::SentenciasPendientes(const QString& IdDoc) const {
    QStringList s;
    if (pendiente_.plazo)
        s << QStringLiteral("UPDATE documentossalida SET Plazo = ") + QString::number(std::max(0, pendiente_.Plazo)) +
                 QStringLiteral(" WHERE IdDocSal = ") + ado::sqlLiteral(IdDoc) + QStringLiteral(";");
    if (pendiente_.fila)
        s << QStringLiteral("INSERT INTO documentossal_aut (IdDoc, FormaPago, ValorAut, Usuario, Comentario) VALUES (") +
                 ado::sqlLiteral(IdDoc) + QStringLiteral(", ") + QString::number(Estado.IdFormaPago) + QStringLiteral(", ") +
                 pendiente_.Valor.toString(4) + QStringLiteral(", ") + ado::sqlLiteral(pendiente_.Usuario) +
                 QStringLiteral(", ") + ado::sqlLiteral(pendiente_.Comentario.left(200)) +
                 QStringLiteral(") ON DUPLICATE KEY UPDATE FormaPago = VALUES(FormaPago), ValorAut = VALUES(ValorAut), "
                                "Usuario = VALUES(Usuario), Comentario = VALUES(Comentario);");
    return s;
}

// The button's writes, in a transaction of their own. A document being entered gets its term
// in the window's field only; its row waits for the document's save.
bool Credito::EscribirPropio(const QString& IdDoc, QString& Mensaje) {
    const bool enPantalla = host_.EsNuevo() || host_.EsEditado();
    Pendiente p = pendiente_;
    if (enPantalla) p.plazo = false;
    // SentenciasPendientes reads pendiente_, so the trimmed copy takes its place for that one
    // call. After the second swap pendiente_ is whole again and `p` holds the trimmed copy, whose
    // `plazo` tells whether the first statement is the term.
    std::swap(p, pendiente_);
    const QStringList sentencias = SentenciasPendientes(IdDoc);
    std::swap(p, pendiente_);
    if (sentencias.isEmpty()) return true;
    dbaccess::TsrADO* ed = host_.ED();
    bool plazoFallo = false;
    try {
        auto cn = ed->CN();
        // Term and authorisation belong together: commit is reached only once each statement has
        // run, and a failure leaves through the exception.
        ado::TransactionGuard tx(cn);
        for (int i = 0; i < sentencias.size(); ++i) {
            int ra = 0;
            QString sentencia = sentencias[i];
            if (!ed->ExecuteSQL(sentencia, ra)) {
                plazoFallo = i == 0 && p.plazo;
                throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
            }
        }
        tx.commit();
    } catch (const std::exception&) {
        if (plazoFallo) Ask::msgBox(QStringLiteral("No fué posible actualziar el campo Plazo en el Documento"));
        Mensaje = QStringLiteral("No fué posible registrar la Autorización");
        return false;
    }
    return true;
}

// Passes `Forzar`, so a standing amount does not avoid the request, and no list, so the result is
// written at once. The returned value is ignored because refusals and failed writes both arrive in
// `mensaje`.
void Credito::CmdAutorizar_Click() {
    QString mensaje;
    int plazo = 0;
    ValidarCredito(QString(), mensaje, plazo, true, nullptr);
    if (!mensaje.trimmed().isEmpty()) Ask::msgBox(mensaje);
}

}  // namespace telvar::sales
