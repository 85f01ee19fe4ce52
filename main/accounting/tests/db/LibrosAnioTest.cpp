// The books road to the new year: two months of the starter company worked and closed, each
// month's result calculated and closed from the statement window's own code, then next year's
// company created by the year close and its opening compared with the accountant's figures.
// Also: an invoice made from a quotation at the counter holds the month close until it is posted.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "BarraEstado.h"
#include "CalculoPyG.h"
#include "CargaSesion.h"
#include "CierreAnio.h"
#include "CierreResultados.h"
#include "CompanyDbSuite.h"
#include "CuentasBaseNueva.h"
#include "items/DialogoItems.h"
#include "DropDatabase.h"
#include "GeneralPRG.h"
#include "MantenimientoDatos.h"
#include "MesContable.h"
#include "OpenTsrADO.h"
#include "QuestionSeam.h"
#include "SesionMarzo.h"
#include "SesionPrg.h"
#include "TsrParametros.h"
#include "TsrBackUP.h"
#include "TsrFechaSesion.h"
#include "TsrRestore.h"
#include "cAplicacion.h"
#include "cCrearBD.h"

using namespace telvar;
using namespace telvar::accounting;
using Filas = QList<QStringList>;

class LibrosAnioTest : public test::CompanyDbSuite<LibrosAnioTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ed = accounting::testing::SesionMarzo(db().raw(), db().name(),
                                              {"diario", "transacciones", "documentossal_fp", "itemsentradas", "itemssalidas",
                                               "documentosentrada", "documentossalida", "traslados", "documentos", "saldos",
                                               "existencias", "estresper"});
        ASSERT_TRUE(ed);
        mes = std::make_unique<accounting::testing::MesContable>(db().raw(), *ed);
        mes->Preparar();
        test::dropDatabase(db().raw(), nueva());
    }
    void TearDown() override {
        shell::RegistrarFechaSesion(nullptr);
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion().objAplicacion = nullptr;
        accounting::testing::MesContable::Terminar();
        if (!db_) return;
        // A year closed closes its months: the next test works in them again.
        db().raw().exec("UPDATE meses SET Estado = 'A'");
        test::dropDatabase(db().raw(), nueva());
    }
    static QString nueva() { return db().name() + QStringLiteral("_2027"); }

    // The statement's lines as "Estado de Resultados" shows them: its own detail statement, for
    // the starter period.
    ado::RecordsetPtr LineasPyG() {
        QFile forma(QStringLiteral(":/recursos/FORMS06/C0630.txt"));
        if (!forma.open(QIODevice::ReadOnly)) return {};
        QString def = QString::fromUtf8(forma.readAll());
        def = def.mid(def.indexOf(QStringLiteral("[SECCION2]")));
        const QString sql = QRegularExpression(QStringLiteral("\\nSQL\\s*=\\s*(.*)\\n")).match(def).captured(1).trimmed();
        return ed->OpenRS(sql + QStringLiteral(" WHERE p.IdPer = '") + Periodo() + QStringLiteral("' ORDER BY p.Item"));
    }
    QString Periodo() { return db().raw().scalar(QStringLiteral("SELECT MIN(IdPeriodo) FROM periodos")); }
    // "Calcular P y G." on the starter template: each item's value.
    Filas Resultados() {
        test::answers().answerMessage(vbOK).text(QStringLiteral("Proceso Terminado"));
        CalculoPyG::Calcular(*ed, Periodo(), QString(), [this] { return LineasPyG(); });
        EXPECT_ALL_ANSWERED();
        return db().raw().rows(QStringLiteral("SELECT Item, CAST(Valor1 + Valor2 + Valor3 + Valor4 AS DECIMAL(14,2)) FROM estresper "
                                              "WHERE IdPer = '%1' ORDER BY Item")
                                   .arg(Periodo()));
    }
    // "Cierre de Resultados" of the session's month: its voucher, valid and in that month, by line.
    Filas Cierre() {
        test::answers().answerMessage(vbOK).textContains(QStringLiteral("Busque la transaccion < CR >"));
        const QString id = CierreResultados::Ejecutar(*ed, LineasPyG());
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Mes, ' ', Ok) FROM transacciones WHERE IdTransaccion = '" + id + "'"),
                  Sesion().mesACT + " -1");
        return db().raw().rows("SELECT Cuenta, CAST(Debito AS DECIMAL(14,2)), CAST(Credito AS DECIMAL(14,2)) FROM diario "
                               "WHERE CodTransaccion = '" + id + "' ORDER BY Cuenta");
    }
    // The year close's builder from this company into `nueva()`.
    std::unique_ptr<schema::cCrearBD> Constructor() {
        auto& s = Sesion();
        s.anioFiscal = QStringLiteral("2026");
        s.prefijo.clear();
        auto b = std::make_unique<schema::cCrearBD>();
        const auto srv = test::serverInfo();
        b->ED_Origen = ed.get();
        b->IPmaster = b->IPdestino = ed->DireccionIP();
        b->Usuario = srv.user;
        b->PassWord = srv.password;
        b->NombreBdMaster = db().name();
        b->setNombreNuevaBD(nueva());
        return b;
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<accounting::testing::MesContable> mes;
};

// Stock is counted by periods: purchases go to 620505 and the closing of each month brings 1435
// to the stock valued at the average base cost (the purchase VAT is deductible, 240810). Money
// in cents: 3,333.33 a unit on the invoice and its return.
TEST_F(LibrosAnioTest, TwoMonthsClosedGiveTheResultsAndTheNewYearTheAccountantComputes) {
    auto& m = *mes;
    auto& raw = db().raw();

    // --- March. ---
    // Day 2: 10 units on credit at 2,000 from the supplier who withholds 2.5 %.
    m.Dia(2);
    m.Compra("FC-1", "1", "900000006", 0, {{"GEN001", "10", "2000"}});
    ASSERT_TRUE(m.Costear("FC-1"));
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 3: 4 on credit at 3,333.33, 2 for cash at 3,500; 1 to the second warehouse.
    m.Dia(3);
    m.Venta("FV-1", "1", "900000002", 2, {{"GEN001", "4", "3333.33"}});
    m.Venta("FV-2", "2", "222222222222", 1, {{"GEN001", "2", "3500"}});
    ASSERT_FALSE(m.Traslado("TS-1", "1", "BODEGA CENTRAL", {{"GEN001", "1", "2000", "0"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 4: the credit customer returns 1.
    m.Dia(4);
    m.DevolucionCliente("DC-1", "1", "900000002", "FV-1-1", "1");
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 6: the customer pays the rest of the invoice.
    m.Dia(6);
    const QByteArray fv1 = raw.scalar("SELECT x.Asiento FROM diario x JOIN documentossalida s ON s.Transaccion = x.CodTransaccion "
                                      "WHERE s.IdDocSal = 'FV-1' AND x.Cuenta = '13050505'").toUtf8();
    ASSERT_TRUE(m.Comprobante("RC-1", "RC", "1",
                              {{"110505", "11899.99", "0", "900000002", ""}, {"13050505", "0", "11899.99", "900000002", fv1.constData()}}));
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();

    // March's statement, by the accountant:
    //   FC-1   620505 20,000.00   240810 3,800.00   236540 -500.00 (2.5 %)   220505 -23,300.00
    //   FV-1   4 x 3,333.33 = 13,333.32; VAT 2,533.3308 -> 2,533.33; receivable 15,866.65
    //   FV-2   2 x 3,500 = 7,000.00; VAT 1,330.00; cash 8,330.00
    //   DC-1   3,333.33; VAT 633.3327 -> 633.33; receivable -3,966.66
    //   RC-1   15,866.65 - 3,966.66 = 11,899.99 received
    // Income 20,333.32 - returns 3,333.33 = 16,999.99. Stock left: 10 - 4 - 2 + 1 = 5 units (4 in
    // the main workstation, 1 in the second warehouse) x 2,000 = 10,000. Cost of sales:
    // 0 held + 20,000 purchases - 10,000 = 10,000 (5 units sold net x 2,000). Result 6,999.99.
    m.Dia(6);
    EXPECT_EQ(Resultados(), (Filas{{"1", "16999.99"}, {"11", "-3333.33"}, {"21", "0.00"},     {"22", "20000.00"}, {"23", "0.00"},
                                   {"24", "10000.00"}, {"25", "10000.00"}, {"3", "6999.99"},  {"41", "0.00"},     {"42", "0.00"},
                                   {"43", "0.00"},     {"5", "6999.99"},   {"61", "0.00"},    {"62", "0.00"},     {"7", "6999.99"},
                                   {"8", "0.00"},      {"9", "6999.99"}}));
    // The closing: income and returns and purchases to zero, 1435 from 0 to 10,000, the profit.
    EXPECT_EQ(Cierre(), (Filas{{"143505", "10000.00", "0.00"},
                               {"360505", "0.00", "6999.99"},
                               {"413595", "20333.32", "0.00"},
                               {"417535", "0.00", "3333.33"},
                               {"620505", "0.00", "20000.00"}}));

    // --- April. ---
    // Day 3: 5 on credit at 2,600 from the supplier who does not withhold; the average becomes
    // (5 x 2,000 + 5 x 2,600) / 10 = 2,300, its VAT (5 x 380 + 5 x 494) / 10 = 437. 3 sold on
    // credit at 3,500.
    m.Mes(4);
    m.Dia(3);
    m.Compra("FC-2", "2", "900000003", 0, {{"GEN001", "5", "2600"}});
    ASSERT_TRUE(m.Costear("FC-2"));
    m.Venta("FV-3", "3", "900000002", 2, {{"GEN001", "3", "3500"}});
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CostoBase, Impuesto) FROM costos WHERE CodProducto = 'GEN001'"), "2300.0000|437.0000");
    // Day 4: 1 unit to the other branch at cost, which takes it in; a salary of 1,000 paid.
    m.Dia(4);
    const QString te = m.Traslado("TS-2", "2", "NORTE", {{"GEN001", "1", "2300", "0"}});
    ASSERT_FALSE(te.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(4, 6, 2);
    m.Contabilizar();
    m.Dia(4);
    ASSERT_TRUE(m.Comprobante("CE-1", "CE", "1", {{"510506", "1000", "0", "CV", ""}, {"110505", "0", "1000", "CV", ""}}));
    m.CerrarMes();
    m.Dia(4, 6, 2);
    m.CerrarMes();
    m.Dia(4);
    EXPECT_ALL_ANSWERED();

    // The year cannot be closed while April's results are open.
    auto b = Constructor();
    test::answers().answerMessage(vbOK).title(QString::fromUtf8("Cerrar Año")).textContains("Sucursal 1: 413595");
    EXPECT_FALSE(schema::CierreAnio::EjecutarPasos(*b, true, true, true, true, true));
    EXPECT_ALL_ANSWERED();

    // April's statement: income 3 x 3,500 = 10,500. 1435 held 10,000 - 2,300 sent to the other
    // branch = 7,700; purchases 13,000; stock left in this branch 4 + 5 - 3 - 1 = 5 in the main
    // workstation and 1 in the second warehouse, 6 x 2,300 = 13,800. Cost of sales 7,700 +
    // 13,000 - 13,800 = 6,900 (3 x 2,300); salary 1,000; result 10,500 - 6,900 - 1,000 = 2,600.
    EXPECT_EQ(Resultados(), (Filas{{"1", "10500.00"}, {"11", "0.00"},    {"21", "7700.00"}, {"22", "13000.00"}, {"23", "0.00"},
                                   {"24", "13800.00"}, {"25", "6900.00"}, {"3", "3600.00"},  {"41", "1000.00"},  {"42", "0.00"},
                                   {"43", "1000.00"},  {"5", "2600.00"},  {"61", "0.00"},    {"62", "0.00"},     {"7", "2600.00"},
                                   {"8", "0.00"},      {"9", "2600.00"}}));
    EXPECT_EQ(Cierre(), (Filas{{"143505", "6100.00", "0.00"},
                               {"360505", "0.00", "2600.00"},
                               {"413595", "10500.00", "0.00"},
                               {"510506", "0.00", "1000.00"},
                               {"620505", "0.00", "13000.00"}}));

    // --- Next year's company. ---
    test::answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    ASSERT_TRUE(schema::CierreAnio::EjecutarPasos(*b, true, true, true, true, true));
    EXPECT_ALL_ANSWERED();
    const QString n = "`" + nueva() + "`.";
    // Branch 1 at the year's end, by the accountant:
    //   110505   8,330.00 + 11,899.99 - 1,000.00 = 19,229.99 debit
    //   13050505 FV-3 3 x 3,500 + 1,995 VAT = 12,495.00 owed by 900000002 (FV-1 settled)
    //   143505   6 x 2,300 = 13,800.00;  146505 the unit sent north, 2,300.00
    //   220505   23,300.00 to 900000006 + 13,000 + 2,470 VAT = 15,470.00 to 900000003
    //   236540   500.00 withheld
    //   240805   2,533.33 + 1,330.00 - 633.33 + 1,995.00 = 5,225.00 credit
    //   240810   3,800.00 + 2,470.00 = 6,270.00 debit
    //   360505   6,999.99 + 2,600.00 = 9,599.99 profit of the year
    // Debits 19,229.99 + 12,495 + 13,800 + 2,300 + 6,270 = 54,094.99 = credits 38,770 + 500 +
    // 5,225 + 9,599.99. Branch 2 holds the unit (143505 2,300.00) and owes it (146505, a credit).
    // Nothing in classes 4 to 7. One balanced opening voucher a branch.
    EXPECT_EQ(raw.rows("SELECT t.Sucursal, t.Ok, CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS DECIMAL(14,2)) FROM " + n +
                       "transacciones t JOIN " + n + "diario d ON d.CodTransaccion = t.IdTransaccion GROUP BY t.IdTransaccion "
                       "ORDER BY t.Sucursal"),
              (Filas{{"1", "-1", "54094.99", "54094.99"}, {"2", "-1", "2300.00", "2300.00"}}));
    EXPECT_EQ(raw.rows("SELECT t.Sucursal, d.Cuenta, IFNULL(d.Tercero, ''), CAST(SUM(d.Debito) AS DECIMAL(14,2)), "
                       "CAST(SUM(d.Credito) AS DECIMAL(14,2)) FROM " + n + "diario d JOIN " + n +
                       "transacciones t ON t.IdTransaccion = d.CodTransaccion GROUP BY t.Sucursal, d.Cuenta, d.Tercero "
                       "ORDER BY t.Sucursal, d.Cuenta, d.Tercero"),
              (Filas{{"1", "110505", "CV", "19229.99", "0.00"},
                     {"1", "13050505", "900000002", "12495.00", "0.00"},
                     {"1", "143505", "CV", "13800.00", "0.00"},
                     {"1", "146505", "CV", "2300.00", "0.00"},
                     {"1", "220505", "900000003", "0.00", "15470.00"},
                     {"1", "220505", "900000006", "0.00", "23300.00"},
                     {"1", "236540", "CV", "0.00", "500.00"},
                     {"1", "240805", "CV", "0.00", "5225.00"},
                     {"1", "240810", "CV", "6270.00", "0.00"},
                     {"1", "360505", "CV", "0.00", "9599.99"},
                     {"2", "143505", "CV", "2300.00", "0.00"},
                     {"2", "146505", "CV", "0.00", "2300.00"}}));
    // The open receivable and payables, per third party, as the new year's portfolio reads them.
    EXPECT_EQ(raw.rows("SELECT Cuenta, Tercero, CAST(SUM(Valor + Debito - Credito) AS DECIMAL(14,2)) FROM " + n +
                       "cartera_doc GROUP BY Cuenta, Tercero ORDER BY Cuenta, Tercero"),
              (Filas{{"13050505", "900000002", "12495.00"}, {"220505", "900000003", "15470.00"}, {"220505", "900000006", "23300.00"}}));
    // Stock per warehouse at the average base cost: 5 and 1 in branch 1, 1 in the north.
    EXPECT_EQ(raw.rows("SELECT d.Puesto, i.CodProducto, CAST(i.Cant AS DECIMAL(12,2)), CAST(i.ValorUnit AS DECIMAL(14,2)) FROM " + n +
                       "documentosentrada d JOIN " + n + "itemsentradas i ON i.DocRelacionado = d.IdDocEnt "
                       "WHERE d.TipoDocumento = 'II' ORDER BY d.Puesto"),
              (Filas{{"1", "GEN001", "5.00", "2300.00"}, {"5", "GEN001", "1.00", "2300.00"}, {"6", "GEN001", "1.00", "2300.00"}}));
    // The new year works in its own months (00 the opening, 13 the closing), all open, from its
    // opening month.
    EXPECT_EQ(raw.rows("SELECT MIN(IdMes), MAX(IdMes), GROUP_CONCAT(DISTINCT Estado), (SELECT Valor FROM " + n +
                       "parametros WHERE Variable = 'MesInicial'), (SELECT MIN(MesIni) FROM " + n + "empresas) FROM " + n + "meses"),
              (Filas{{"2700", "2713", "A", "2700", "2700"}}));

    // The first sign-in to the new year, as the sign-in runs its steps: the year of the date typed
    // at the login, the session loaded from the new database, then that date set as the
    // session's. January is an open month of the new period, the year's opening month the
    // company's.
    auto edNueva = test::openTsrADO(nueva());
    ASSERT_TRUE(edNueva);
    appdef::cAplicacion app;
    app.ParametrosAPP()->Add(QStringLiteral("NombreUsuario"), QStringLiteral("TEXTO"));
    for (const char* p : {"Puesto", "SUCURSAL"}) app.AddParametro(QString::fromLatin1(p), QStringLiteral("NUMERO"), QString(), 0);
    app.AddParametro(QStringLiteral("NombrePuesto"), QStringLiteral("TEXTO"), QString(), QString());
    auto& s = Sesion();
    s.objAplicacion = &app;
    s.fmED = edNueva.get();
    s.usuario = QStringLiteral("root");
    s.fechaProg = VbDate::dateSerial(2027, 1, 15);
    s.anioFiscal = QStringLiteral("2027");
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    shell::TsrFechaSesion fecha;
    fecha.setED(edNueva.get());
    shell::RegistrarFechaSesion(&fecha);
    ASSERT_TRUE(shell::CargarParametros());
    fecha.FechaSesion(QString(), s.fechaProg);
    EXPECT_TRUE(fecha.UltimoCambioAceptado());
    EXPECT_EQ((QStringList{s.mesINI, s.mesInicial, fecha.MesACT(), fecha.Estado(), fecha.PMA(), fecha.PERIODO()}),
              (QStringList{"2700", "2700", "2701", "A", "2700", "2701"}));


    // Until then a sale refused for stock says that the opening month holds the year's stock.
    EXPECT_EQ(documents::items::MesAperturaPendiente(edNueva.get()), "2700");

    // The opening month closed in each branch, the session on it as "Ir a Mes Inicial" leaves it
    // (month 2700, 1 January): the opening vouchers and stock documents become the new year's
    // balances and stock, the figures above.
    s.mesACT = QStringLiteral("2700");
    s.fechaProg = VbDate::dateSerial(2027, 1, 1);
    for (const auto& [sucursal, puesto] : {std::pair{1, 1}, std::pair{2, 6}}) {
        s.sucursal = sucursal;
        s.puesto = puesto;
        mes->CerrarMes();
    }
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT Puesto, Mes, CodProducto, CAST(EntPAP - SalPAP AS DECIMAL(12,2)) FROM " + n +
                       "existencias ORDER BY Puesto"),
              (Filas{{"1", "2700", "GEN001", "5.00"}, {"5", "2700", "GEN001", "1.00"}, {"6", "2700", "GEN001", "1.00"}}));
    EXPECT_EQ(raw.rows("SELECT Sucursal, Mes, Cuenta, CAST(DebitoPAP AS DECIMAL(14,2)), CAST(CreditoPAP AS DECIMAL(14,2)) FROM " + n +
                       "saldos ORDER BY Sucursal, Cuenta"),
              (Filas{{"1", "2700", "110505", "19229.99", "0.00"},
                     {"1", "2700", "13050505", "12495.00", "0.00"},
                     {"1", "2700", "143505", "13800.00", "0.00"},
                     {"1", "2700", "146505", "2300.00", "0.00"},
                     {"1", "2700", "220505", "0.00", "38770.00"},
                     {"1", "2700", "236540", "0.00", "500.00"},
                     {"1", "2700", "240805", "0.00", "5225.00"},
                     {"1", "2700", "240810", "6270.00", "0.00"},
                     {"1", "2700", "360505", "0.00", "9599.99"},
                     {"2", "2700", "143505", "2300.00", "0.00"},
                     {"2", "2700", "146505", "0.00", "2300.00"}}));
    EXPECT_EQ(documents::items::MesAperturaPendiente(edNueva.get()), "");
}

// A ticket sold and not yet delivered when the year closes: its goods wait in the warehouse but
// are the customer's, so the books' closing stock leaves them out and the year's result counts
// their cost. The ticket goes on into the new year with what is left to deliver, and its delivery
// there takes that out of the stock carried. Another workstation's sale while "Cerrar Año" runs
// is refused naming the closing; the closing run again, after the months were closed, carries the
// same year and the old year's container.
TEST_F(LibrosAnioTest, AYearClosedWithATicketNotYetDeliveredCountsItsCostAndHoldsTheYearWhileItRuns) {
    auto& m = *mes;
    auto& raw = db().raw();
    // Day 2: 10 GEN001 at 2,000 and 6 GEN002 at 1,500 on credit. Day 3: an invoice of 3 GEN001
    // at 3,500, delivered as sold, and a cash ticket of 1 GEN001 at 3,500 and 2 GEN002 at 2,500,
    // not delivered.
    m.Dia(2);
    m.Compra("FC-1", "1", "900000003", 0, {{"GEN001", "10", "2000"}, {"GEN002", "6", "1500"}});
    ASSERT_TRUE(m.Costear("FC-1"));
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(3);
    m.Venta("FV-1", "1", "900000002", 2, {{"GEN001", "3", "3500"}});
    m.Tiquete("TV-1", "1", "222222222222", {{"GEN001", "1", "3500"}, {"GEN002", "2", "2500"}});
    m.Contabilizar();
    m.PreAprobarDia();
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    // An import container of the year.
    raw.exec("INSERT INTO contenedores (Salida, Fecha, NumContenedor) VALUES ('K-1', '2026-03-05', 'K1')");

    // By the accountant: income 10,500 + 8,500 = 19,000; purchases 20,000 + 9,000 = 29,000. In
    // the warehouse GEN001 10 - 3 = 7 and GEN002 6, but 1 and 2 of them are the ticket's: the
    // company's stock is 6 x 2,000 + 4 x 1,500 = 18,000. Cost of sales 29,000 - 18,000 = 11,000
    // (4 x 2,000 + 2 x 1,500); result 8,000.
    EXPECT_EQ(Resultados(), (Filas{{"1", "19000.00"}, {"11", "0.00"},     {"21", "0.00"},    {"22", "29000.00"}, {"23", "0.00"},
                                   {"24", "18000.00"}, {"25", "11000.00"}, {"3", "8000.00"}, {"41", "0.00"},     {"42", "0.00"},
                                   {"43", "0.00"},     {"5", "8000.00"},   {"61", "0.00"},   {"62", "0.00"},     {"7", "8000.00"},
                                   {"8", "0.00"},      {"9", "8000.00"}}));
    EXPECT_EQ(Cierre(), (Filas{{"143505", "18000.00", "0.00"},
                               {"360505", "0.00", "8000.00"},
                               {"413595", "19000.00", "0.00"},
                               {"620505", "0.00", "29000.00"}}));

    // "Cerrar Año": while it asks its crossing question, the cashier of another workstation saves
    // a cash sale of March. The window's check and the server both refuse it naming the closing.
    auto caja = test::openTsrADO(db().name());
    ASSERT_TRUE(caja);
    QString bloqueo, codigo, servidor;
    auto guardarVenta = [&] {
        caja->DependenciaMes(QStringLiteral("documentossalida"), QStringLiteral("2603"), codigo, &bloqueo);
        if (!caja->ExecuteSQL("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) "
                              "VALUES ('TV-2', 'TV', '2', '2026-03-31', '2603', 1)"))
            servidor = caja->LastErrorDesc();
    };
    struct Mientras : QuestionSeam {
        std::shared_ptr<QuestionSeam> base;
        std::function<void()> accion;
        Answer ask(const Question& q) override {
            if (accion && q.text.contains(QStringLiteral("Cruzar"))) std::exchange(accion, nullptr)();
            return base->ask(q);
        }
    };
    auto mientras = std::make_shared<Mientras>();
    mientras->base = QuestionSeam::current();
    mientras->accion = guardarVenta;
    QuestionSeam::install(mientras);
    auto b = Constructor();
    test::answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    const bool cerrado = schema::CierreAnio::EjecutarPasos(*b, true, true, true, true, true);
    QuestionSeam::install(mientras->base);
    ASSERT_TRUE(cerrado);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(bloqueo, QString::fromUtf8("Cerrar Año está cerrando el Mes Marzo: espere a que termine e ingrese al año siguiente"));
    EXPECT_TRUE(servidor.contains(QString::fromUtf8("Cerrar Año está cerrando el Mes Marzo"))) << servidor.toStdString();
    const QString n = "`" + nueva() + "`.";
    // The sale is in neither year; the closed year's months are closed.
    EXPECT_EQ(raw.scalar("SELECT (SELECT COUNT(*) FROM documentossalida WHERE IdDocSal = 'TV-2') + (SELECT COUNT(*) FROM " + n +
                         "documentossalida WHERE IdDocSal = 'TV-2')"),
              "0");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT Estado) FROM meses WHERE IdMes LIKE '26%'"), "C");

    // The new year, by the accountant: the warehouse holds 7 x 2,000 + 6 x 1,500 = 23,000, of
    // which the ticket's 1 x 2,000 + 2 x 1,500 = 5,000 go on with the ticket; the books open
    // 143505 with the company's 18,000. Closed again into the new year it made (its data copied
    // again, each step reprocessed) after it closed the old year's months: the same, its
    // container included, and the new year's counters go on from where they were.
    const QString stock = "SELECT i.CodProducto, CAST(i.Cant AS DECIMAL(12,2)), CAST(i.ValorUnit AS DECIMAL(14,2)) FROM " + n +
                          "documentosentrada d JOIN " + n + "itemsentradas i ON i.DocRelacionado = d.IdDocEnt "
                          "WHERE d.TipoDocumento = 'II' ORDER BY i.CodProducto";
    const QString valores = "SELECT CAST(SUM(i.Cant * i.ValorUnit) AS DECIMAL(14,2)), (SELECT CAST(SUM(x.Debito - x.Credito) AS "
                            "DECIMAL(14,2)) FROM " + n + "diario x WHERE x.Cuenta = '143505'), (SELECT CAST(SUM(x.Debito - x.Credito) AS "
                            "DECIMAL(14,2)) FROM " + n + "diario x WHERE x.Cuenta = '360505'), (SELECT COUNT(*) FROM " + n +
                            "contenedores WHERE Salida = 'K-1') FROM " + n + "documentosentrada d JOIN " + n +
                            "itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE d.TipoDocumento = 'II'";
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        if (vuelta) {
            auto otra = Constructor();
            test::answers().answerMessage(vbYes).textContains("Parece que ya hay un Cierre Previo ¿desea reprocesarlo?");
            test::answers().answerMessage(vbYes).textContains("Parece que ya hay un Cierre Previo para la Sucursal");
            test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
            ASSERT_TRUE(schema::CierreAnio::EjecutarPasos(*otra, false, true, true, true, true));
            EXPECT_ALL_ANSWERED();
        }
        EXPECT_EQ(raw.rows(stock), (Filas{{"GEN001", "7.00", "2000.00"}, {"GEN002", "6.00", "1500.00"}}));
        EXPECT_EQ(raw.rows(valores), (Filas{{"23000.00", "18000.00", "-8000.00", "1"}}));
        EXPECT_EQ(raw.rows("SELECT CodProducto, CAST(CostoBase AS DECIMAL(14,2)) FROM " + n +
                           "costos WHERE CodProducto IN ('GEN001', 'GEN002') ORDER BY CodProducto"),
                  (Filas{{"GEN001", "2000.00"}, {"GEN002", "1500.00"}}));
        // The ticket goes on with what is left to deliver, approved in the new year's opening
        // month and posted by its opening voucher: the new year neither posts it nor counts it again.
        EXPECT_EQ(raw.rows("SELECT d.TipoDocumento, d.Mes, d.Aprobado, d.PreAprobado, i.CodProducto, CAST(i.Cant AS DECIMAL(12,2)) FROM " +
                           n + "documentossalida d JOIN " + n + "itemssalidas i ON i.DocRelacionado = d.IdDocSal "
                           "WHERE d.IdDocSal = 'TV-1' ORDER BY i.CodProducto"),
                  (Filas{{"TV", "2700", "-1", "-1", "GEN001", "1.00"}, {"TV", "2700", "-1", "-1", "GEN002", "2.00"}}));
    }
    EXPECT_EQ(raw.rows("SELECT m.IdMes, t.TipoComprobante, t.Concepto FROM " + n + "documentossalida d JOIN " + n +
                       "meses m ON m.IdMes = d.Mes JOIN " + n + "transacciones t ON t.IdTransaccion = d.Transaccion "
                       "WHERE d.IdDocSal = 'TV-1'"),
              (Filas{{"2700", "IN", "BALANCE INICIAL"}}));
    // The new year: its opening month closed, then in January the ticket delivered from its
    // window; January's close takes what was left out of the stock carried.
    auto edNueva = test::openTsrADO(nueva());
    ASSERT_TRUE(edNueva);
    appdef::cAplicacion app;
    app.ParametrosAPP()->Add(QStringLiteral("NombreUsuario"), QStringLiteral("TEXTO"));
    for (const char* p : {"Puesto", "SUCURSAL"}) app.AddParametro(QString::fromLatin1(p), QStringLiteral("NUMERO"), QString(), 0);
    app.AddParametro(QStringLiteral("NombrePuesto"), QStringLiteral("TEXTO"), QString(), QString());
    auto& s = Sesion();
    s.objAplicacion = &app;
    s.fmED = edNueva.get();
    s.fechaProg = VbDate::dateSerial(2027, 1, 15);
    s.anioFiscal = QStringLiteral("2027");
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    shell::TsrFechaSesion fecha;
    fecha.setED(edNueva.get());
    shell::RegistrarFechaSesion(&fecha);
    ASSERT_TRUE(shell::CargarParametros());
    fecha.FechaSesion(QString(), s.fechaProg);
    // Herramientas > Mantenimiento > "Documentos Sin Contabilizar" in the new year: nothing posted
    // last year is listed, the carried ticket neither.
    s.nivelUsuario = 5;
    test::answers().answerMessage(vbOK).text(QStringLiteral("No hay documentos sin contabilizar antes de la fecha de la sesión"));
    tools::DocumentosSinContabilizar(*edNueva).mnuContabDSC_Click();
    EXPECT_ALL_ANSWERED();
    s.sucursal = 1;
    s.puesto = 1;
    s.mesACT = QStringLiteral("2700");
    s.fechaProg = VbDate::dateSerial(2027, 1, 1);
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    {
        accounting::testing::MesContable enero(raw, *edNueva);
        enero.Dia(15);
        s.fechaProg = VbDate::dateSerial(2027, 1, 15);
        appdef::Sesion().FechaProg = s.fechaProg;
        s.mesACT = QStringLiteral("2701");
        const QString sm = enero.EntregaVentana(QStringLiteral("TV-1"));
        ASSERT_FALSE(sm.isEmpty());
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.rows("SELECT CodProducto, CAST(Entregado AS DECIMAL(12,2)) FROM " + n + "itemssalidas WHERE DocRelacionado = '" +
                           sm + "' ORDER BY CodProducto"),
                  (Filas{{"GEN001", "1.00"}, {"GEN002", "2.00"}}));
    }
    s.objAplicacion = &app;
    s.fmED = edNueva.get();
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT CodProducto, CAST(SUM(EntPAP - SalPAP) AS DECIMAL(12,2)) FROM " + n +
                       "existencias GROUP BY CodProducto ORDER BY CodProducto"),
              (Filas{{"GEN001", "6.00"}, {"GEN002", "4.00"}}));
}

// A company that only buys (a purchase-only branch): costs and no income. Its results close from
// its first result account, the loss to 361005, and its year closes.
TEST_F(LibrosAnioTest, ACompanyWithCostsAndNoIncomeClosesItsResultsAndItsYear) {
    auto& m = *mes;
    auto& raw = db().raw();
    // Day 2: 10 at 2,000 on credit from the supplier who does not withhold. Day 4: a salary of 1,000.
    m.Dia(2);
    m.Compra("FC-1", "1", "900000003", 0, {{"GEN001", "10", "2000"}});
    ASSERT_TRUE(m.Costear("FC-1"));
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(4);
    ASSERT_TRUE(m.Comprobante("CE-1", "CE", "1", {{"510506", "1000", "0", "CV", ""}, {"110505", "0", "1000", "CV", ""}}));
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    // By the accountant: no income; purchases 20,000 all in stock (10 x 2,000), no cost of sales;
    // the salary is the loss, 1,000.
    EXPECT_EQ(Resultados(), (Filas{{"1", "0.00"},      {"11", "0.00"},   {"21", "0.00"},     {"22", "20000.00"}, {"23", "0.00"},
                                   {"24", "20000.00"}, {"25", "0.00"},   {"3", "0.00"},      {"41", "1000.00"},  {"42", "0.00"},
                                   {"43", "1000.00"},  {"5", "-1000.00"}, {"61", "0.00"},    {"62", "0.00"},     {"7", "-1000.00"},
                                   {"8", "0.00"},      {"9", "-1000.00"}}));
    EXPECT_EQ(Cierre(), (Filas{{"143505", "20000.00", "0.00"},
                               {"361005", "1000.00", "0.00"},
                               {"510506", "0.00", "1000.00"},
                               {"620505", "0.00", "20000.00"}}));

    auto b = Constructor();
    test::answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    ASSERT_TRUE(schema::CierreAnio::EjecutarPasos(*b, true, true, true, true, true));
    EXPECT_ALL_ANSWERED();
    // Debits 20,000 + 3,800 VAT + 1,000 loss = the supplier's 23,800 + the cash paid out 1,000.
    const QString n = "`" + nueva() + "`.";
    EXPECT_EQ(raw.rows("SELECT d.Cuenta, CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS DECIMAL(14,2)) FROM " + n +
                       "diario d GROUP BY d.Cuenta ORDER BY d.Cuenta"),
              (Filas{{"110505", "0.00", "1000.00"},
                     {"143505", "20000.00", "0.00"},
                     {"220505", "0.00", "23800.00"},
                     {"240810", "3800.00", "0.00"},
                     {"361005", "1000.00", "0.00"}}));
}

// An invoice the cashier makes from a quotation with F11 is not posted by its making: the month
// close names it and approves nothing until the day's interface posts it; then the month's result
// counts its income against the cost of the goods it took.
TEST_F(LibrosAnioTest, AnInvoiceMadeFromAQuotationKeepsTheMonthOpenUntilItIsPosted) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto preAprobado = [&](const QString& id) {
        return raw.scalar("SELECT PreAprobado FROM documentossalida WHERE IdDocSal = '" + id + "'");
    };
    // Day 2: 10 bought on credit at 2,000.
    m.Dia(2);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-500", {{"GEN001", "10", "2000"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 3: a quotation of 4 at 3,250 for cash, made an invoice at the counter.
    m.Dia(3);
    const QString fv = m.FacturaF11Ventana("900000002", 1, {{"GEN001", "4", "3250"}});
    ASSERT_FALSE(fv.isEmpty());
    EXPECT_ALL_ANSWERED();
    const QString numero = raw.scalar("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + fv + "'");
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', TipoDocumento, IFNULL(Transaccion, '')) FROM documentossalida WHERE IdDocSal = '" + fv +
                         "'"),
              "FV|");

    // The close names the invoice, its number carrying its type once ("FV-0000001"), and leaves
    // the month as it was.
    ASSERT_TRUE(numero.startsWith(QStringLiteral("FV"))) << numero.toStdString();
    CierreMes c;
    test::answers().answerMessage(vbYes).title(QStringLiteral("Advertencia"));
    test::answers().answerMessage(vbOK).title(QStringLiteral("Documentos sin Contabilizar")).textContains(numero + "  ");
    c.AprobarMes();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(preAprobado(fv), "0");

    // Posted, the month closes.
    m.Contabilizar();
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(preAprobado(fv), "-1");

    // By the accountant: the invoice 4 x 3,250 = 13,000.00, VAT 2,470.00, cash 15,470.00.
    // Purchases 20,000; 6 left x 2,000 = 12,000; cost of sales 8,000 (4 x 2,000); result 5,000.
    EXPECT_EQ(raw.rows("SELECT x.Cuenta, CAST(x.Debito AS DECIMAL(14,2)), CAST(x.Credito AS DECIMAL(14,2)) FROM diario x "
                       "JOIN documentossalida d ON d.Transaccion = x.CodTransaccion WHERE d.IdDocSal = '" + fv + "' ORDER BY x.Cuenta"),
              (Filas{{"110505", "15470.00", "0.00"}, {"240805", "0.00", "2470.00"}, {"413595", "0.00", "13000.00"}}));
    EXPECT_EQ(Resultados(), (Filas{{"1", "13000.00"}, {"11", "0.00"},    {"21", "0.00"}, {"22", "20000.00"}, {"23", "0.00"},
                                   {"24", "12000.00"}, {"25", "8000.00"}, {"3", "5000.00"}, {"41", "0.00"},    {"42", "0.00"},
                                   {"43", "0.00"},     {"5", "5000.00"},  {"61", "0.00"}, {"62", "0.00"},     {"7", "5000.00"},
                                   {"8", "0.00"},      {"9", "5000.00"}}));
}

// November and December typed through the windows as the staff type them, the month closes, the
// results closed and "Cerrar Año" run from its menu: while it asks its crossing question another
// workstation tries a sale; then the close run again (No, then Yes to redoing it) and on a restored
// copy of the company. Every run gives the new year the accountant computes.
TEST_F(LibrosAnioTest, NovemberAndDecemberTypedThroughTheWindowsCloseIntoTheYearTheAccountantComputes) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto& s = Sesion();
    raw.exec("DELETE FROM contenedores");

    // --- November. ---
    // Day 3: from the supplier who withholds 2.5 %, 10 GEN001 at 2,000 and 6 GEN002 at 1,500.
    m.Mes(11);
    m.Dia(3);
    const QString fc1 = m.CompraVentana("900000006", "N-77", {{"GEN001", "10", "2000"}, {"GEN002", "6", "1500"}});
    ASSERT_FALSE(fc1.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    raw.exec("INSERT INTO contenedores (Salida, Fecha, NumContenedor) VALUES ('K-11', '2026-11-03', 'MSCU1100')");
    // Day 5: 5 GEN001 at 3,500 on credit through the Items dialog; a cash ticket of 2 GEN002 at
    // 2,500, paid and left for delivery.
    m.Dia(5);
    const QString fv1 = m.VentaVentana("900000002", 2, {{"GEN001", "5", "3500"}});
    ASSERT_FALSE(fv1.isEmpty());
    const QString tv = m.TiqueteVentana("222222222222", {{"GEN002", "2", "2500"}});
    ASSERT_FALSE(tv.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();

    // --- December. ---
    // Day 2: 5 GEN001 at 2,600 from the supplier who does not withhold: the average becomes
    // (5 x 2,000 + 5 x 2,600) / 10 = 2,300. Day 4: 3 GEN001 at 3,500 for cash, typed in the grid.
    m.Mes(12);
    m.Dia(2);
    const QString fc2 = m.CompraVentana("900000003", "D-12", {{"GEN001", "5", "2600"}});
    ASSERT_FALSE(fc2.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(4);
    const QString fv2 = m.VentaRejillaVentana("222222222222", 1, {{"GEN001", "3", "3500"}});
    ASSERT_FALSE(fv2.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT CodProducto, CAST(CostoBase AS DECIMAL(14,2)) FROM costos WHERE CodProducto IN ('GEN001', 'GEN002') "
                       "ORDER BY CodProducto"),
              (Filas{{"GEN001", "2300.00"}, {"GEN002", "1500.00"}}));

    // 2026, by the accountant:
    //   FC N-77  620505 29,000.00  240810 5,510.00  236540 725.00 (2.5 %)  220505 900000006 33,785.00
    //   FV       5 x 3,500 = 17,500.00; VAT 3,325.00; 13050505 900000002 20,825.00
    //   TV       2 x 2,500 = 5,000.00; VAT 950.00; cash 5,950.00
    //   FC D-12  620505 13,000.00  240810 2,470.00  220505 900000003 15,470.00
    //   FV       3 x 3,500 = 10,500.00; VAT 1,995.00; cash 12,495.00
    // Income 33,000; purchases 42,000. In the warehouse GEN001 10 - 5 + 5 - 3 = 7 at 2,300 and
    // GEN002 6 at 1,500, but 2 GEN002 are the ticket's: the company's stock 7 x 2,300 + 4 x 1,500
    // = 22,100. Cost of sales 42,000 - 22,100 = 19,900 (5 x 2,000 + 3 x 2,300 + 2 x 1,500);
    // result 13,100.
    EXPECT_EQ(Resultados(), (Filas{{"1", "33000.00"}, {"11", "0.00"},     {"21", "0.00"},     {"22", "42000.00"}, {"23", "0.00"},
                                   {"24", "22100.00"}, {"25", "19900.00"}, {"3", "13100.00"}, {"41", "0.00"},     {"42", "0.00"},
                                   {"43", "0.00"},     {"5", "13100.00"},  {"61", "0.00"},    {"62", "0.00"},     {"7", "13100.00"},
                                   {"8", "0.00"},      {"9", "13100.00"}}));
    EXPECT_EQ(Cierre(), (Filas{{"143505", "22100.00", "0.00"},
                               {"360505", "0.00", "13100.00"},
                               {"413595", "33000.00", "0.00"},
                               {"620505", "0.00", "42000.00"}}));

    // "Cerrar Año" from its menu, the supervisor choosing every step. While it asks its crossing
    // question two cashiers on a connection of their own work in "Facturas de venta" on 28
    // December: workstation 3's, who had begun a sale before the close, types its line and saves;
    // workstation 2's begins one. The server refuses the first's header and the window the
    // second, each naming the close.
    const auto srv = test::serverInfo();
    s.cuentaServidor = srv.user;
    s.claveServidor = srv.password;
    s.anioFiscal = QStringLiteral("2026");
    s.prefijo.clear();
    // The supervisor authorises as the month close's, and gives the year close its steps.
    QString origen;
    bool estructura = true;
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString&, int, const QString&, QString&, QString&, const QString&,
                                      QString& usuario, TsrParametros* p, ado::RecordsetPtr*) {
        if (!p) return true;
        if (codigo != QLatin1String("12_900")) {
            if (auto* m = p->Buscar(QStringLiteral("Motivo"))) m->setValor(Variant(QStringLiteral("error de digitacion")));
            return true;
        }
        p->Item("BD_Destino").setValor(Variant(origen + "_2027"));
        p->Item("Crear_Estructura").setValor(Variant(estructura));
        for (const char* paso : {"Exportar_Datos", "SaldosInventario", "SaldosContabilidad", "SaldosCartera"})
            p->Item(QString::fromLatin1(paso)).setValor(Variant(true));
        usuario = "Admin";
        return true;
    });
    auto cerrarAnio = [&](const QString& base, bool conEstructura, const std::function<void()>& respuestas) {
        origen = base;
        estructura = conEstructura;
        respuestas();
        schema::CierreAnio::mnuEstructura_Click();
    };
    // Day 30, after the month's close and its results: 1 GEN001 at 3,500 for cash. "Cerrar Año"
    // refuses the year naming it, and creates nothing; posted, its day pre-approved and the
    // month and its results closed again, the close goes on. Its result by the accountant:
    // income 3,500; stock from 22,100 to 22,100 - 2,300 = 19,800, its cost 2,300; 1,200.
    m.Dia(30);
    const QString fv3 = m.VentaRejillaVentana("222222222222", 1, {{"GEN001", "1", "3500"}});
    ASSERT_FALSE(fv3.isEmpty());
    const QString numero3 = raw.scalar("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + fv3 + "'");
    cerrarAnio(db().name(), true, [&] {
        test::answers().answerMessage(vbOK).title(QString::fromUtf8("Cerrar Año")).textContains(
            "Sucursal 1, Diciembre: FV " + numero3 + "  " + fv3 + "\r\n");
    });
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(raw.rows("SHOW DATABASES LIKE '" + nueva() + "'").isEmpty());
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT Estado) FROM meses WHERE IdMes LIKE '26%'"), "A");
    m.Contabilizar();
    m.PreAprobarDia();
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Resultados(), (Filas{{"1", "3500.00"},   {"11", "0.00"},    {"21", "22100.00"}, {"22", "0.00"},  {"23", "0.00"},
                                   {"24", "19800.00"}, {"25", "2300.00"}, {"3", "1200.00"},   {"41", "0.00"},  {"42", "0.00"},
                                   {"43", "0.00"},     {"5", "1200.00"},  {"61", "0.00"},     {"62", "0.00"},  {"7", "1200.00"},
                                   {"8", "0.00"},      {"9", "1200.00"}}));
    test::answers().answerMessage(vbYes).textContains(QString::fromUtf8("Ya hay un Cierre de Resultados en este Mes."));
    EXPECT_EQ(Cierre(), (Filas{{"143505", "0.00", "2300.00"}, {"360505", "0.00", "1200.00"}, {"413595", "3500.00", "0.00"}}));

    auto caja = test::openTsrADO(db().name());
    ASSERT_TRUE(caja);
    accounting::testing::MesContable otra(raw, *caja);
    otra.MesesDelServidor();
    otra.Mes(12);
    otra.Dia(28, 3);
    auto comenzada = otra.VentaComenzada("222222222222", 1);
    ASSERT_TRUE(comenzada);
    m.Dia(28);
    QString guardada = QStringLiteral("(no guardada)");
    bool intento = false;
    // The cashiers' boxes, each accepted as it comes, while the close's question waits.
    struct Mientras : QuestionSeam {
        std::shared_ptr<QuestionSeam> base;
        std::function<void()> accion;
        bool enAccion = false;
        QStringList cajero;
        Answer ask(const Question& q) override {
            if (enAccion) {
                cajero << q.title + ": " + q.text.left(q.text.indexOf(u'\n'));
                return Answer{q.kind == Question::Kind::Message ? int(vbOK) : 0};
            }
            if (accion && q.text.contains(QStringLiteral("Cruzar"))) {
                enAccion = true;
                std::exchange(accion, nullptr)();
                enAccion = false;
            }
            return base->ask(q);
        }
    };
    auto mientras = std::make_shared<Mientras>();
    mientras->base = QuestionSeam::current();
    mientras->accion = [&] {
        const SesionPrg antes = s;
        otra.Dia(28, 3);
        guardada = otra.TerminarVenta(*comenzada, {{"GEN002", "1", "2500"}});
        otra.Dia(28, 2);
        intento = otra.VentaRejillaVentana("900000002", 1, {{"GEN001", "1", "3500"}}).isEmpty();
        s = antes;
    };
    QuestionSeam::install(mientras);
    cerrarAnio(db().name(), true, [] {
        test::answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
        test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
        test::answers().answerMessage(vbOK).textContains("Proceso Terminado");
    });
    QuestionSeam::install(mientras->base);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(intento);
    EXPECT_EQ(guardada, "");
    // Each box the cashiers saw names the close of their month; the line typed under the refused
    // header was not kept under another sale.
    ASSERT_FALSE(mientras->cajero.isEmpty());
    for (const QString& c : mientras->cajero)
        EXPECT_TRUE(c.contains(QString::fromUtf8("Cerrar Año está cerrando el Mes Diciembre")) ||
                    c.startsWith(QString::fromUtf8("Línea sin guardar: ")))
            << c.toStdString();
    EXPECT_EQ(mientras->cajero.filter(QRegularExpression(QString::fromUtf8("^Línea sin guardar: "))).size(), 1);
    EXPECT_TRUE(mientras->cajero.last().startsWith(QStringLiteral("Control de Dependencias: "))) << mientras->cajero.last().toStdString();
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT Estado) FROM meses WHERE IdMes LIKE '26%'"), "C");
    // Every sale in one year's books: 2026's journal holds each once, the cashiers' none; the new
    // year's documents are only the ticket, carried for its delivery and posted by the opening
    // voucher.
    Filas vendidas{{fv1, "1"}, {fv2, "1"}, {fv3, "1"}, {tv, "1"}};
    std::sort(vendidas.begin(), vendidas.end());
    EXPECT_EQ(raw.rows("SELECT d.IdDocSal, COUNT(DISTINCT x.CodTransaccion) FROM documentossalida d LEFT JOIN diario x "
                       "ON x.CodTransaccion = d.Transaccion AND x.Cuenta LIKE '4135%' GROUP BY d.IdDocSal ORDER BY d.IdDocSal"),
              vendidas);

    // The new year, by the accountant, for each close:
    //   110505   5,950 + 12,495 + 4,165 = 22,610.00 debit
    //   13050505 900000002 20,825.00 debit
    //   143505   19,800.00 debit (the company's stock)
    //   220505   900000003 15,470.00 and 900000006 33,785.00 credit
    //   236540   725.00 credit;  240805 3,325 + 950 + 1,995 + 665 = 6,935.00 credit
    //   240810   5,510 + 2,470 = 7,980.00 debit;  360505 13,100 + 1,200 = 14,300.00 credit
    // Debits 71,215.00 = credits. The warehouse carries GEN001 6 at 2,300 and GEN002 6 at 1,500
    // (2 of them for the ticket, which goes on with them), the averages, the container.
    auto nuevoAnio = [&](const QString& base) {
        SCOPED_TRACE(base.toStdString());
        const QString n = "`" + base + "`.";
        EXPECT_EQ(raw.rows("SELECT d.Cuenta, IFNULL(d.Tercero, ''), CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS "
                           "DECIMAL(14,2)) FROM " + n + "diario d GROUP BY d.Cuenta, d.Tercero ORDER BY d.Cuenta, d.Tercero"),
                  (Filas{{"110505", "CV", "22610.00", "0.00"},
                         {"13050505", "900000002", "20825.00", "0.00"},
                         {"143505", "CV", "19800.00", "0.00"},
                         {"220505", "900000003", "0.00", "15470.00"},
                         {"220505", "900000006", "0.00", "33785.00"},
                         {"236540", "CV", "0.00", "725.00"},
                         {"240805", "CV", "0.00", "6935.00"},
                         {"240810", "CV", "7980.00", "0.00"},
                         {"360505", "CV", "0.00", "14300.00"}}));
        EXPECT_EQ(raw.rows("SELECT t.TipoComprobante, t.Ok, CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS DECIMAL(14,2)) "
                           "FROM " + n + "transacciones t JOIN " + n + "diario d ON d.CodTransaccion = t.IdTransaccion "
                           "GROUP BY t.IdTransaccion"),
                  (Filas{{"IN", "-1", "71215.00", "71215.00"}}));
        EXPECT_EQ(raw.rows("SELECT Cuenta, Tercero, CAST(SUM(Valor + Debito - Credito) AS DECIMAL(14,2)) FROM " + n +
                           "cartera_doc GROUP BY Cuenta, Tercero ORDER BY Cuenta, Tercero"),
                  (Filas{{"13050505", "900000002", "20825.00"}, {"220505", "900000003", "15470.00"}, {"220505", "900000006", "33785.00"}}));
        EXPECT_EQ(raw.rows("SELECT i.CodProducto, CAST(i.Cant AS DECIMAL(12,2)), CAST(i.ValorUnit AS DECIMAL(14,2)), "
                           "(SELECT CAST(c.CostoBase AS DECIMAL(14,2)) FROM " + n + "costos c WHERE c.CodProducto = i.CodProducto) FROM " +
                           n + "documentosentrada d JOIN " + n + "itemsentradas i ON i.DocRelacionado = d.IdDocEnt "
                           "WHERE d.TipoDocumento = 'II' ORDER BY i.CodProducto"),
                  (Filas{{"GEN001", "6.00", "2300.00", "2300.00"}, {"GEN002", "6.00", "1500.00", "1500.00"}}));
        EXPECT_EQ(raw.rows("SELECT d.IdDocSal, d.Mes, i.CodProducto, CAST(i.Cant AS DECIMAL(12,2)) FROM " + n + "documentossalida d "
                           "JOIN " + n + "itemssalidas i ON i.DocRelacionado = d.IdDocSal ORDER BY d.IdDocSal"),
                  (Filas{{tv, "2700", "GEN002", "2.00"}}));
        EXPECT_EQ(raw.rows("SELECT Salida, NumContenedor FROM " + n + "contenedores"), (Filas{{"K-11", "MSCU1100"}}));
        EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT Estado) FROM " + n + "meses"), "A");
    };
    nuevoAnio(nueva());

    // Closed again: No to redoing it stops there, says so and leaves the new year as it was; Yes carries
    // the same.
    cerrarAnio(db().name(), false, [] {
        test::answers().answerMessage(vbNo).textContains("Parece que ya hay un Cierre Previo ¿desea reprocesarlo?");
        test::answers().answerMessage(vbOK).textContains("El Cierre de Año se detuvo: no se reprocesó el Inventario Inicial");
    });
    EXPECT_ALL_ANSWERED();
    nuevoAnio(nueva());
    cerrarAnio(db().name(), false, [] {
        test::answers().answerMessage(vbYes).textContains("Parece que ya hay un Cierre Previo ¿desea reprocesarlo?");
        test::answers().answerMessage(vbYes).textContains("Parece que ya hay un Cierre Previo para la Sucursal");
        test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
        test::answers().answerMessage(vbOK).textContains("Proceso Terminado");
    });
    EXPECT_ALL_ANSWERED();
    nuevoAnio(nueva());

    // The closed company backed up and restored under another name by the program's own backup
    // and restore: the copy closes its year into the same new year.
    const QString copia = db().name() + "_r", siguiente = copia + "_2027";
    const auto borrar = qScopeGuard([&] {
        for (const QString& b : {copia, siguiente}) {
            test::dropDatabase(raw, b);
            raw.exec("DROP USER IF EXISTS '" + schema::CuentaObjetos(b) + "'@'localhost'");
        }
    });
    QTemporaryDir carpeta;
    dbaccess::TsrBackUP bk;
    bk.setRutaBackUPs(carpeta.path() + "/");
    bk.setNombreBK("copia");
    bk.ED = ed.get();
    bk.dbBackup();
    schema::TsrRestore rst;
    rst.ED = ed.get();
    QString nombre = copia;
    test::answers().answerButton(0).textContains("restaurada");
    rst.Restore(bk.Carpeta() + "/script.sql", false, nombre, true, true);
    ASSERT_TRUE(rst.Restaurado) << rst.Reporte.toStdString();
    auto edCopia = test::openTsrADO(copia);
    ASSERT_TRUE(edCopia);
    s.fmED = edCopia.get();
    cerrarAnio(copia, true, [] {
        test::answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
        test::answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
        test::answers().answerMessage(vbOK).textContains("Proceso Terminado");
    });
    s.fmED = ed.get();
    EXPECT_ALL_ANSWERED();
    nuevoAnio(siguiente);
}
