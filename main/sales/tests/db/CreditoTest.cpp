// The credit of a credit sale on a company database: the customer's state (plan, balance,
// stored authorisation), the plan's rules in their order with the permissions they ask, the
// stored authorisation and term, and what the item dialogs are told.
#include <gtest/gtest.h>

#include <QMap>
#include <memory>

#include "CompanyDbSuite.h"
#include "Credito.h"
#include "HostPrueba.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "VbFormat.h"

using namespace telvar;
using telvar::sales::Credito;
using telvar::test::HostPrueba;

namespace {
// The parse result is dereferenced unchecked, so the literal must be a valid amount.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// What a supervisor grants: the amount, term and comment typed in the request.
struct Concesion {
    // An empty text leaves the parameter as the request offered it, so a default Concesion grants
    // the request unchanged.
    QString autorizar;
    QString plazo;
    QString comentario;
};
}  // namespace

// Each test works on customer 900000002 and document D1. The fixture stands in for the user: the
// installed authoriser answers from `concesiones` and records what it was asked in `pedidos` and
// `valoresVistos`, and the parameter dialog is counted in `dialogos`. A test sets the host's
// fields and total, calls the credit check, then compares the answer, these records and the stored
// authorisation row.
class CreditoTest : public test::CompanyDbSuite<CreditoTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or failure in the base set-up does not stop this method by itself, and the steps
        // below need the database.
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        // Rows are deleted before the rows whose ids they carry: diario before transacciones, the
        // document's details before documentossalida, and documentos after that.
        for (const char* t : {"documentossal_aut", "itemssalidas", "documentossalida", "diario", "transacciones"})
            raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        raw.exec("DELETE FROM documentos");
        raw.exec("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('D1', 'documentossalida')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Plazo) VALUES "
                 "('D1', 'FV', '77', '2026-03-10', '2603', 1, 0)");
        // The starting customer that tests rely on when they do not call Cliente themselves: plan
        // P04, quota 1000 and a term of 60 days.
        Cliente("P04", true, "1000", 60);
        Sesion() = SesionPrg{};
        Sesion().usuario = QStringLiteral("Admin");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        host.ed = ed.get();
        host.Tipo("FV");
        // Payment form 2 is the credit one. The number 77 matches the FV row above, which is how a
        // voucher can be recognised as this document's own. The empty term lets the customer's
        // term apply.
        host.campos = {{"codtercero", Variant(QStringLiteral("900000002"))},
                       {"numerodoc", Variant(QStringLiteral("77"))},
                       {"formapago", Variant(2)},
                       {"plazo", Variant(QString())}};
        pedidos.clear();
        concesiones.clear();
        dialogos = 0;
        // The authoriser grants a code when `concesiones` holds it and refuses it otherwise. On a
        // grant it writes the typed values back into the parameters and names root as the user,
        // which is why a row stored after a grant carries root and one stored without a request
        // carries Admin.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int nivel, const QString&, QString&,
                                             QString&, const QString& origen, QString& usuario, TsrParametros* p,
                                             ado::RecordsetPtr*) {
            // Recorded before the decision, so refused requests are listed too.
            pedidos << codigo;
            EXPECT_EQ(nivel, 5);
            EXPECT_EQ(origen, "BD");
            if (!p) return false;
            // Read before the grant overwrites it, so tests see the amount that was proposed, not
            // the one typed.
            valoresVistos = p->Item(QStringLiteral("Autorizar")).Valor();
            if (!concesiones.contains(codigo)) return false;
            const Concesion& c = concesiones[codigo];
            if (!c.autorizar.isEmpty()) p->Item(QStringLiteral("Autorizar")).setValor(Variant(c.autorizar));
            if (!c.plazo.isEmpty()) p->Item(QStringLiteral("Plazo")).setValor(Variant(c.plazo));
            if (!c.comentario.isEmpty()) p->Item(QStringLiteral("Comentario")).setValor(Variant(c.comentario));
            usuario = QStringLiteral("root");
            return true;
        });
        // Accepts at once, so a check that opens the information dialog goes on without a user.
        Sesion().dialogoParametros = [this](TsrParametros&) {
            ++dialogos;
            return true;
        };
    }
    // The two handlers capture this fixture and the session holds a bare pointer to `ed`. They are
    // reset here, while the fixture is still alive, because the session and the installed
    // authoriser outlive it.
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
        Sesion().dialogoParametros = nullptr;
        CompanyDbSuite::TearDown();
    }
    // The quota goes into the SQL as it is written, so it must be a numeric literal. True is
    // stored as -1.
    void Cliente(const char* plan, bool cartera, const char* cupo, int plazo) {
        db().raw().exec(QStringLiteral("UPDATE clientes SET CodPlan = '%1', Cartera = %2, Cupo = %3, Plazo = %4 WHERE IdCliente = "
                                       "'900000002'")
                            .arg(QLatin1String(plan), cartera ? "-1" : "0", QLatin1String(cupo), QString::number(plazo)));
    }
    // A voucher of the customer: a debit (sale on credit) or a credit (payment) on receivables,
    // due `plazo` days after `fecha`.
    void Cartera(const char* id, const char* fecha, const char* debito, const char* credito, int plazo = 0,
                 const char* tipo = "RC", const char* numero = nullptr) {
        // The number defaults to the id, which keeps a voucher apart from the document. Passing
        // type FV and number 77 makes it the document's own posting. Debits raise the customer's
        // balance on account 130505 and credits lower it.
        auto& raw = db().raw();
        raw.exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Ok) VALUES "
                                "('%1', '%2', '%3', '%4', '2603', -1)")
                     .arg(QLatin1String(id), QLatin1String(tipo), QLatin1String(numero ? numero : id), QLatin1String(fecha)));
        raw.exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Tercero, Debito, Credito, Plazo) VALUES "
                                "('%1-1', '%1', '130505', '900000002', %2, %3, %4)")
                     .arg(QLatin1String(id), QLatin1String(debito), QLatin1String(credito), QString::number(plazo)));
    }
    // Without a list for the writes, the check runs them itself, so Fila can be read right after
    // the call.
    bool Validar(QString& mensaje, int& plazo, bool forzar = false, const QString& cotizacion = QString()) {
        return credito.ValidarCredito(cotizacion, mensaje, plazo, forzar, nullptr);
    }
    // Puts the stored authorisations into one text, empty when there are none. Several rows would
    // be joined with commas, so an exact match also shows that there is a single row.
    QString Fila() {
        return db().raw().scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(IdDoc, '|', FormaPago, '|', ValorAut, '|', Usuario, '|', "
                                 "Comentario)), '') FROM documentossal_aut");
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    HostPrueba host;
    // Built on `host`, which must therefore stay declared above it.
    Credito credito{host};
    QStringList pedidos;
    QMap<QString, Concesion> concesiones;
    Variant valoresVistos;
    int dialogos = 0;
};

// The vouchers that count add up to 400 + 300 - 100 = 600. Without the document's own 300 the
// balance is 300, which leaves 700 of the quota of 1000.
TEST_F(CreditoTest, TheStateTakesTheBalanceLessTheDocumentsOwnVoucherAndTheStoredAuthorisation) {
    Cartera("T1", "2026-03-01", "400", "0");
    Cartera("T2", "2026-03-02", "300", "0", 0, "FV", "77");   // this document's own posting
    Cartera("T3", "2026-03-03", "0", "100");
    // An annulled voucher counts for nothing.
    Cartera("T4", "2026-03-04", "900", "0");
    db().raw().exec("UPDATE transacciones SET ANULADO = -1 WHERE IdTransaccion = 'T4'");
    // The document's total is reported in totalDoc but does not reduce the available credit, which
    // stays at 700.
    host.total = M("50");
    ASSERT_TRUE(credito.CargarPlanCartera());
    EXPECT_EQ(credito.Estado.CodPlan, "P04");
    EXPECT_EQ(credito.Estado.Saldo, M("300"));
    EXPECT_EQ(credito.Estado.CupoDisponible, M("700"));
    EXPECT_EQ(credito.Estado.ValorAutorizado, M("700"));
    EXPECT_EQ(host.totalDoc, M("50"));
    EXPECT_EQ(credito.Estado.TipoDocumento, "FV");

    // The same voucher T2 now counts, because a document not yet saved cannot have a posting of
    // its own: the balance goes from 300 to 600.
    host.nuevo = true;   // a new document counts every voucher
    ASSERT_TRUE(credito.CargarPlanCartera());
    EXPECT_EQ(credito.Estado.Saldo, M("600"));

    // A stored authorisation above the available credit raises it; none leaves it.
    host.nuevo = false;
    // The available credit is again 700, and the stored 900 is the larger of the two, so both
    // amounts take it.
    db().raw().exec("INSERT INTO documentossal_aut (IdDoc, FormaPago, ValorAut, Usuario) VALUES ('D1', 2, 900, 'root')");
    ASSERT_TRUE(credito.CargarPlanCartera());
    EXPECT_TRUE(credito.Estado.ExisteAutorizacion);
    EXPECT_EQ(credito.Estado.ValorAutorizado, M("900"));
    EXPECT_EQ(credito.Estado.CupoDisponible, M("900"));
}

TEST_F(CreditoTest, AnUnreadableStateRefusesTheSaleAndForgetsThePreviousCustomer) {
    // Loads a good state first, so that there is a plan P04 which the failed reads below could
    // wrongly leave behind.
    ASSERT_TRUE(credito.CargarPlanCartera());
    EXPECT_EQ(credito.Estado.CodPlan, "P04");
    // The total box holds no number and the lines cannot be summed: refused.
    host.totalLeible = false;
    // The total has two sources, the box and the sum of the lines. Both must fail here, since
    // either one alone would give a total.
    db().raw().exec("RENAME TABLE itemssalidas TO itemssalidas_x");
    test::answers().answerMessage(vbOK).textContains("No se pudo totalizar este documento");
    QString mensaje;
    int plazo = 0;
    EXPECT_FALSE(Validar(mensaje, plazo));
    // The table gets its name back right after the call, because the steps that follow need it
    // again.
    db().raw().exec("RENAME TABLE itemssalidas_x TO itemssalidas");
    EXPECT_EQ(mensaje, QStringLiteral("No fué posible consultar parámatros de cartera"));

    // The balance cannot be read, under a plan that does not ask a zero balance: refused too.
    host.totalLeible = true;
    db().raw().exec("RENAME TABLE diario TO diario_x");
    mensaje.clear();
    EXPECT_FALSE(Validar(mensaje, plazo));
    db().raw().exec("RENAME TABLE diario_x TO diario");
    EXPECT_EQ(mensaje, QStringLiteral("No fué posible consultar parámatros de cartera"));

    // Another customer without a plan row does not inherit this one's plan.
    host.campos["codtercero"] = Variant(QStringLiteral("NADIE"));
    mensaje.clear();
    EXPECT_FALSE(Validar(mensaje, plazo));
    // An empty plan shows that the state was cleared before the read; otherwise P04 would still be
    // there and the sale would be judged by another customer's rules.
    EXPECT_EQ(credito.Estado.CodPlan, "");
    EXPECT_EQ(mensaje, QStringLiteral("Este cliente no ha sido dado de alta en cartera"));
    // None of the three refusals may reach a permission request or leave a row.
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(Fila(), "");
}

// Each rule, in its order, at its boundary.
TEST_F(CreditoTest, ThePlansRulesInTheirOrder) {
    // One row of the table: the customer and document to set up, the codes the supervisor grants,
    // and the outcome. `conceder` holds what would be granted and `pedidos` what must be asked, in
    // order, so a code in the second but not in the first is a request that was refused.
    struct Caso {
        const char* nombre;
        const char* plan;
        bool cartera;
        const char* cupo;
        const char* total;
        std::vector<std::array<const char*, 4>> cartera_;   // voucher: fecha, debito, credito, plazo
        bool contadoPrevio;
        QStringList conceder;
        bool resultado;
        QStringList pedidos;
        QString mensaje;   // the start of the refusal
    };
    // The plans separate the rules: P05 wants an earlier cash purchase, P02 checks arrears
    // (03_110), P01 a zero balance (03_105), P03 the quota (03_115) and P04 the authorisation
    // (03_100). Vouchers dated 2026-01-01 with term 0 are overdue, while those of 2099 are debt
    // but not arrears. Arrears of 1 pass on to the missing quota, and 1.0001 already asks. A quota
    // of 500 with a debt of 500 leaves 0, so the quota permission is asked.
    const QList<Caso> casos = {
        {"not admitted", "P04", false, "1000", "10", {}, false, {}, false, {}, "Este cliente no ha sido dado de alta en cartera"},
        {"cash purchase first, none", "P05", true, "0", "10", {}, false, {}, false, {},
         "El plan de cartera de este cliente, exige que haga por lo menos una compra de contado"},
        {"cash purchase first, one made", "P05", true, "1000", "10", {}, true, {}, true, {}, ""},
        {"arrears of exactly 1 are none", "P02", true, "0", "10", {{"2026-01-01", "1", "0", "0"}}, false, {}, false, {},
         "Este cliente no tiene cupo de crédito asignado"},
        {"arrears above 1, no authorised amount", "P02", true, "0", "10", {{"2026-01-01", "1.0001", "0", "0"}}, false, {},
         false, {"03_110"}, "No se permite este crédito en este momento porque el Cliente tiene un saldo en mora de"},
        {"arrears granted skip the other rules", "P02", true, "0", "10", {{"2026-01-01", "50", "0", "0"}}, false,
         {"03_110"}, true, {"03_110"}, ""},
        {"debt not yet due is no arrears", "P01", true, "0", "10", {{"2099-01-01", "50", "0", "0"}}, true, {},
         false, {"03_105"}, "No se permite esta venta a crédito porque el cliente tiene un saldo de"},
        {"zero balance granted, then authorisation", "P01", true, "0", "10", {{"2099-01-01", "50", "0", "0"}}, true,
         {"03_105", "03_100"}, true, {"03_105", "03_100"}, ""},
        {"no quota assigned", "P03", true, "0", "10", {}, false, {}, false, {}, "Este cliente no tiene cupo de crédito asignado"},
        {"quota used up", "P03", true, "500", "800", {{"2099-01-01", "500", "0", "0"}}, false, {}, false, {"03_115"},
         "El cupo de Crédito de este cliente es"},
        {"authorisation refused", "P04", true, "1000", "1200", {}, false, {}, false, {"03_100"}, "Falló Autorización"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto& raw = db().raw();
        // An authorisation stored by a granted case would raise the authorised amount of the next
        // one, and old vouchers would change its balance.
        raw.exec("DELETE FROM documentossal_aut");
        raw.exec("DELETE FROM diario");
        raw.exec("DELETE FROM transacciones");
        Cliente(c.plan, c.cartera, c.cupo, 30);
        int n = 0;
        for (const auto& v : c.cartera_) {
            // The bytes are held in a local because Cartera receives a bare pointer into them.
            const QByteArray id = "M" + QByteArray::number(++n);
            Cartera(id.constData(), v[0], v[1], v[2], QByteArray(v[3]).toInt());
        }
        // A cash sale of 10, posted to 110505 and 413595. It does not touch the receivables
        // account 130505, so it proves a purchase without adding to the customer's balance.
        if (c.contadoPrevio) {
            raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Ok) VALUES "
                     "('K1', 'TV', 'K1', '2026-02-01', '2602', -1)");
            raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Tercero, Debito, Credito) VALUES "
                     "('K1-1', 'K1', '110505', '900000002', 10, 0), ('K1-2', 'K1', '413595', '900000002', 0, 10)");
        }
        host.total = M(c.total);
        pedidos.clear();
        concesiones.clear();
        // Granted as offered, with no amount, term or comment typed.
        for (const QString& k : c.conceder) concesiones[k] = Concesion{};
        QString mensaje;
        int plazo = 0;
        EXPECT_EQ(Validar(mensaje, plazo), c.resultado) << mensaje.toStdString();
        // Order matters: the zero balance case granted twice must ask 03_105 first and 03_100
        // after it.
        EXPECT_EQ(pedidos, c.pedidos);
        if (!c.resultado) {
            EXPECT_TRUE(mensaje.startsWith(c.mensaje)) << mensaje.toStdString();
            EXPECT_EQ(Fila(), "");   // a refusal writes nothing
        }
    }
}

// The debt of 500 uses up the quota of 500, so 0 is available and the payment to ask for is the
// whole total: 800 - 0 = 800.
TEST_F(CreditoTest, TheQuotaRefusalTellsThePaymentThatWouldMakeRoom) {
    Cliente("P03", true, "500", 30);
    Cartera("M1", "2099-01-01", "500", "0");
    host.total = M("800");
    QString mensaje;
    int plazo = 0;
    EXPECT_FALSE(Validar(mensaje, plazo));
    const QStringList lineas = mensaje.split(QStringLiteral("\r\n"));
    // Stops the test here on a shorter message, since the lines are indexed below.
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_TRUE(lineas[1].startsWith("El cupo disponible es: ")) << lineas[1].toStdString();
    EXPECT_TRUE(lineas[2].startsWith("Puede aumentarle el cupo de cartera a este cliente o pedirle al cliente que abone "));
    EXPECT_TRUE(lineas[2].endsWith(VbFormat::format(Variant(M("800")), QStringLiteral("Currency"))))
        << lineas[2].toStdString();
}

TEST_F(CreditoTest, AReturnUnderAQuotaPlanIsAskedForTheWholeTotal) {
    // Available 500, total 800, no stored authorisation: the authorised amount (500) is
    // positive, so the quota is not asked; the authorisation is, for 800 and locked.
    Cliente("P03", true, "1000", 30);
    Cartera("M1", "2099-01-01", "500", "0");
    db().raw().exec("UPDATE comprobantes SET FormEspecifico = -1 WHERE IdComprobante = 'DP'");
    db().raw().exec("UPDATE documentossalida SET TipoDocumento = 'DP' WHERE IdDocSal = 'D1'");
    // The host must agree with the stored row: both now say DP.
    host.Tipo("DP");
    host.total = M("800");
    concesiones["03_100"] = Concesion{};
    QString mensaje;
    int plazo = 0;
    EXPECT_TRUE(Validar(mensaje, plazo)) << mensaje.toStdString();
    EXPECT_EQ(pedidos, QStringList({"03_100"}));
    // The request proposes the whole 800, not the 300 that exceeds the available 500.
    EXPECT_EQ(valoresVistos.cCur(), M("800"));
    // The grant typed no amount, so the proposed 800 is what gets stored, under the supervisor's
    // name and with an empty comment.
    EXPECT_EQ(Fila(), "D1|2|800.0000|root|");
}

TEST_F(CreditoTest, TheAuthorisationRowAndTheTerm) {
    // Within the available credit, nothing asked: the information dialog, and a row of the
    // available amount stored for the signed-in user.
    host.total = M("800");
    QString mensaje;
    int plazo = 0;
    EXPECT_TRUE(Validar(mensaje, plazo)) << mensaje.toStdString();
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(dialogos, 1);
    // The row keeps the 1000 available, not the 800 of the total, so the document may still grow
    // by 200 without a new request.
    EXPECT_EQ(Fila(), "D1|2|1000.0000|Admin|");
    EXPECT_EQ(plazo, 60);
    EXPECT_EQ(db().raw().scalar("SELECT Plazo FROM documentossalida WHERE IdDocSal = 'D1'"), "60");

    // The next save within the stored amount passes without a dialog.
    EXPECT_TRUE(Validar(mensaje, plazo));
    EXPECT_EQ(dialogos, 1);

    // Above it: the authorisation, granted for 1200 with a term and a comment.
    host.total = M("1200");
    concesiones["03_100"] = Concesion{"1200", "15", "Cliente al dia"};
    EXPECT_TRUE(Validar(mensaje, plazo));
    EXPECT_EQ(pedidos, QStringList({"03_100"}));
    // The single row shows that the new authorisation replaced the one stored by Admin.
    EXPECT_EQ(Fila(), "D1|2|1200.0000|root|Cliente al dia");
    // The term granted by the supervisor wins over the customer's 60 days, both in the returned
    // value and in the document's row.
    EXPECT_EQ(plazo, 15);
    EXPECT_EQ(db().raw().scalar("SELECT Plazo FROM documentossalida WHERE IdDocSal = 'D1'"), "15");
}

TEST_F(CreditoTest, TheDocumentMayShortenTheCustomersTermNeverLengthenIt) {
    // Pairs of the document's term and the term expected for a customer with 60 days: the smaller
    // of the two applies, and an empty or zero term counts as not given, so "0" yields 60 and not
    // 0.
    const QList<std::pair<QString, int>> casos = {{"30", 30}, {"90", 60}, {"", 60}, {"0", 60}, {"60", 60}};
    for (const auto& [documento, esperado] : casos) {
        SCOPED_TRACE(documento.toStdString());
        // Each term starts without a stored authorisation, so that all of them take the same path
        // through the check.
        db().raw().exec("DELETE FROM documentossal_aut");
        host.campos["plazo"] = Variant(documento);
        host.total = M("10");
        QString mensaje;
        // A value that no case expects, so a check that leaves the term unset is noticed.
        int plazo = -1;
        EXPECT_TRUE(Validar(mensaje, plazo));
        EXPECT_EQ(plazo, esperado);
    }
}

TEST_F(CreditoTest, AQuotationWaitsForItsSaleAndTheSaleIsCheckedOnTheWholeTotal) {
    db().raw().exec("UPDATE documentossalida SET TipoDocumento = 'CT' WHERE IdDocSal = 'D1'");
    host.Tipo("CT");
    host.total = M("5000");
    QString mensaje;
    int plazo = 0;
    // 5000 is far above the available 1000, yet a quotation passes with no request, dialog or row;
    // the customer's term is still returned.
    EXPECT_TRUE(Validar(mensaje, plazo));
    EXPECT_EQ(plazo, 60);
    EXPECT_TRUE(pedidos.isEmpty());
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(Fila(), "");
    // Turned into a sale: the amount is the total, above the available credit.
    EXPECT_FALSE(Validar(mensaje, plazo, false, QStringLiteral("D1")));
    EXPECT_EQ(pedidos, QStringList({"03_100"}));
    // The whole total is proposed, not the 4000 above the available credit.
    EXPECT_EQ(valoresVistos.cCur(), M("5000"));
}

TEST_F(CreditoTest, ForcedValidationAsksEvenWithAnAuthorisedAmount) {
    Cliente("P02", true, "5000", 30);
    // Overdue debt of 100 against a quota of 5000 leaves 4900 authorised. The table of rules uses
    // a quota of 0 for its arrears cases, so there 03_110 is asked without forcing.
    Cartera("M1", "2026-01-01", "100", "0");
    host.total = M("10");
    QString mensaje;
    int plazo = 0;
    // Not forced: a positive authorised amount lets the arrears pass to the authorisation.
    concesiones["03_100"] = Concesion{};
    EXPECT_TRUE(Validar(mensaje, plazo));
    EXPECT_EQ(pedidos, QStringList({"03_100"}));
    // The button forces it: the arrears permission is asked; granted, nothing further and no row.
    db().raw().exec("DELETE FROM documentossal_aut");
    pedidos.clear();
    concesiones["03_110"] = Concesion{};
    credito.CmdAutorizar_Click();
    // 03_100 is still among the concessions, so its absence here shows that it was not asked, not
    // that it was refused.
    EXPECT_EQ(pedidos, QStringList({"03_110"}));
    EXPECT_EQ(Fila(), "");
}

TEST_F(CreditoTest, SaveWritesAreHandedToTheSavesTransaction) {
    host.total = M("1200");
    // With no term typed, the customer's 60 days go into the UPDATE expected below.
    concesiones["03_100"] = Concesion{"1200", "", ""};
    QString mensaje;
    int plazo = 0;
    QStringList escrituras;
    EXPECT_TRUE(credito.ValidarCredito(QString(), mensaje, plazo, false, &escrituras));
    EXPECT_EQ(Fila(), "");   // nothing written by the check itself
    // The term comes first and the authorisation second, in the order the save must run them.
    ASSERT_EQ(escrituras.size(), 2);
    EXPECT_TRUE(escrituras[0].startsWith("UPDATE documentossalida SET Plazo = 60 WHERE IdDocSal = 'D1'"));
    EXPECT_TRUE(escrituras[1].startsWith("INSERT INTO documentossal_aut"));
    // Running the statements as they are gives the same row that a direct check would have stored,
    // so the list is complete.
    for (const QString& s : escrituras) db().raw().exec(s);
    EXPECT_EQ(Fila(), "D1|2|1200.0000|root|");
}

TEST_F(CreditoTest, WhatTheItemDialogsAreTold) {
    host.total = M("700");
    ASSERT_TRUE(credito.CargarPlanCartera());   // P04: available 1000, nothing stored
    QString plan;
    // Starts at a value other than the expected one, so that the assignment itself is tested.
    Currency disponible = M("1");
    credito.ActualizarPlan(plan, disponible);
    EXPECT_EQ(plan, "P04");
    EXPECT_EQ(disponible, M("1000"));
    // Exactly the remaining amount may be added; a hundredth more may not.
    EXPECT_TRUE(credito.PuedeAdicionar(M("300")));
    test::answers().answerMessage(vbOK).textContains("No se permite esta modificación porque el documento ascendería a");
    EXPECT_FALSE(credito.PuedeAdicionar(M("300.01")));
    // A quotation may exceed it.
    host.Tipo("CT");
    EXPECT_TRUE(credito.PuedeAdicionar(M("300.01")));
    // A cash document is never stopped.
    host.campos["formapago"] = Variant(1);
    // The kind of payment is kept in the state, so changing the form on the host has no effect
    // until the state is loaded again.
    ASSERT_TRUE(credito.CargarPlanCartera());
    EXPECT_TRUE(credito.PuedeAdicionar(M("999999")));

    // A plan without quota and without authorisation, nothing authorised: 0 available.
    credito.Estado = sales::EstadoCredito{};
    credito.Estado.CodPlan = "P04";
    credito.ActualizarPlan(plan, disponible);
    EXPECT_EQ(disponible, Currency());
}

TEST_F(CreditoTest, ThePaymentFormsKindIsReadInAnyCase) {
    // The table holds the word in lower case and the state must give it in upper case, so a
    // comparison with CREDITO works however the company typed it.
    db().raw().exec("UPDATE formaspago SET VariableFP = 'credito' WHERE IDFormaPago = 2");
    ASSERT_TRUE(credito.CargarPlanCartera());
    EXPECT_EQ(credito.Estado.TipoFormaPago, "CREDITO");
}
