// A quotation turned into a sale on a company database: the sale, its lines and the
// quotation's marks written together; each state of the marks and its repair; the stock
// questions; the warehouse choice; and runs that fail or race leaving nothing behind.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScopeGuard>
#include <memory>

#include "CompanyDbSuite.h"
#include "Credito.h"
#include "DocumentoMostrador.h"
#include "GenerarVenta.h"
#include "GeneralPRGPermisos.h"
#include "HostPrueba.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "StatementObserver.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using telvar::sales::Credito;
using telvar::sales::DocumentoMostrador;
using telvar::sales::GenerarVenta;
using telvar::test::HostPrueba;

class GenerarVentaTest : public test::CompanyDbSuite<GenerarVentaTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DROP TRIGGER IF EXISTS t_falla");
        for (const char* t : {"documentossal_aut", "itemssalidas", "documentossalida", "documentos", "existencias"})
            raw.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        raw.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        raw.exec("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('Q1', 'documentossalida')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
                 "Aprobado, Vendedor, Contenedor) VALUES ('Q1', 'CT', '5', '2026-03-10', '2603', 1, '900000002', 1, -1, "
                 "'1000000005', 'CONT-7')");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
                 "('Q1-1', 'Q1', 'GEN001', 10, 1000, 0, 0, 1), ('Q1-2', 'Q1', 'PAP001', 2, 500, 0.1, 0, 2)");
        Sesion() = SesionPrg{};
        auto& s = Sesion();
        s.caja = 1;
        s.sucursal = 1;
        s.puesto = 1;
        s.generar = QStringLiteral("LOCAL");
        s.tdtq = QStringLiteral("OS");
        s.mesACT = QStringLiteral("2603");
        s.fechaProg = VbDate::dateSerial(2026, 3, 15);
        s.usuario = QStringLiteral("Admin");
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        s.fmED = ed.get();
        host.ed = ed.get();
        host.id = QStringLiteral("Q1");
        host.Tipo("CT");
        host.campos = {{"codtercero", Variant(QStringLiteral("900000002"))},
                       {"numerodoc", Variant(QStringLiteral("5"))},
                       {"formapago", Variant(1)}};
        host.existencias = {{"GEN001", {100, 100}}, {"PAP001", {100, 100}}};
        permisos.clear();
        conceder = false;
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int nivel, const QString&, QString&,
                                             QString&, const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
            permisos << codigo + "/" + QString::number(nivel);
            return conceder;
        });
    }
    void TearDown() override {
        if (!IsSkipped()) db().raw().exec("DROP TRIGGER IF EXISTS t_falla");
        GeneralPRG::InstalarAutorizar({});
        Sesion().fmED = nullptr;
        CompanyDbSuite::TearDown();
    }
    bool Generar(QString tipo = QString()) { return generar.GenerarDesdeCotizacion(tipo); }
    QString Marcas() {
        return db().raw().scalar("SELECT CONCAT(Sincronizado, '|', IFNULL(IdDocOS, 'NULL')) FROM documentossalida WHERE IdDocSal = 'Q1'");
    }
    QString Ventas() { return db().raw().scalar("SELECT COUNT(*) FROM documentossalida WHERE TipoDocumento <> 'CT'"); }
    QString Lineas(const QString& id) {
        return db().raw().scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(CodProducto, '|', CAST(Cant AS DOUBLE), '|', DesSinExis, '|', CAST(Faltante AS DOUBLE)) "
                                 "ORDER BY Orden SEPARATOR ';'), '') FROM itemssalidas WHERE DocRelacionado = '" + id + "'");
    }

    // The session's hold on the totals triggers, as the next writer on it finds it.
    QString Diferidos() {
        auto rs = ed->OpenRS("SELECT IFNULL(@totales_diferidos, 'NULL') AS d");
        return rs && !rs->isEOF() ? rs->Fields()["d"].Value().toText() : QStringLiteral("?");
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
    HostPrueba host;
    Credito credito{host};
    GenerarVenta generar{host, credito};
    QStringList permisos;
    bool conceder = false;
};

TEST_F(GenerarVentaTest, TheSaleItsLinesAndTheMarksAreWrittenTogether) {
    const QString tomados = "SELECT (SELECT SUM(ValorActual) FROM comprobantes_consec) + (SELECT SUM(Consecutivo) FROM resoluciones)";
    const int antes = db().raw().scalar(tomados).toInt();
    ASSERT_TRUE(ed->OpenRS("SELECT LAST_INSERT_ID(77)"));
    QStringList enviadas;
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) { enviadas << sql.left(24); });
    const bool hecha = Generar("FV");
    ado::setStatementObserver({});
    ASSERT_TRUE(hecha);
    // The save goes as one statement: registry row, number, header, marks and lines.
    EXPECT_EQ(enviadas.filter(QRegularExpression("^(BEGIN NOT ATOMIC|INSERT|UPDATE documentossalida)")),
              QStringList{"BEGIN NOT ATOMIC\nDECLARE"})
        << enviadas.join("\n").toStdString();
    const QString id = generar.IdNuevo;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Marcas(), "-1|" + id);
    auto& raw = db().raw();
    EXPECT_EQ(raw.scalar("SELECT CONCAT(TipoDocumento, '|', DocumentoOrigen, '|', Sincronizado, '|', CodTercero, '|', Puesto, '|', "
                         "Mes, '|', Fecha, '|', Vendedor, '|', Contenedor, '|', FormaPago) FROM documentossalida WHERE IdDocSal = '" +
                         id + "'"),
              "FV|Q1|0|900000002|1|2603|2026-03-15|1000000005|CONT-7|1");
    const QString numero = raw.scalar("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'");
    EXPECT_FALSE(numero.isEmpty());
    EXPECT_FALSE(numero.contains("NUMDOC")) << numero.toStdString();  // written with its number, no placeholder
    // One number of the type's counter, and the session's last id as it was.
    EXPECT_EQ(raw.scalar(tomados).toInt(), antes + 1);
    const auto lid = ed->OpenRS("SELECT LAST_INSERT_ID()");
    ASSERT_TRUE(lid && !lid->isEOF());
    EXPECT_EQ(lid->Fields()[0].Value().toText(), "77");
    EXPECT_EQ(raw.scalar("SELECT Tabla FROM documentos WHERE IdDocumento = '" + id + "'"), "documentossalida");
    EXPECT_EQ(Lineas(id), "GEN001|10|0|0;PAP001|2|0|0");
    // Each line: the product's current rate as a fraction, and its key made of the sale's key
    // and its own order.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + id +
                         "' AND IdSalida <> CONCAT(DocRelacionado, '-', Orden)"),
              "0");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(FORMAT(Iva, 2) ORDER BY Orden) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
              "0.19,0.00");
    EXPECT_EQ(raw.scalar("SELECT FORMAT(DtoDir, 2) FROM itemssalidas WHERE DocRelacionado = '" + id + "' AND CodProducto = 'PAP001'"),
              "0.10");
    // The key, the header's order and the lines' orders are their counters' last numbers.
    const auto contador = [&](const char* tabla) {
        return raw.scalar(QStringLiteral("SELECT Consecutivo FROM consecutivos WHERE Tabla = '%1'").arg(QLatin1String(tabla))).toInt();
    };
    EXPECT_EQ(raw.scalar("SELECT Orden FROM documentos WHERE IdDocumento = '" + id + "'").toInt(), contador("documentos"));
    EXPECT_EQ(raw.scalar("SELECT Orden FROM documentossalida WHERE IdDocSal = '" + id + "'").toInt(), contador("documentossalida"));
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(Orden ORDER BY Orden) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
              QStringLiteral("%1,%2").arg(contador("itemssalidas") - 1).arg(contador("itemssalidas")));

    // A second run finds it generated.
    test::answers().answerMessage(vbOK).text("Este Documento ya fué Generado");
    EXPECT_FALSE(Generar("FV"));
    EXPECT_EQ(Ventas(), "1");

    // The next sale of the window carries nothing of this one: no container, its own line.
    raw.exec("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('Q2', 'documentossalida')");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
             "Aprobado, Vendedor) VALUES ('Q2', 'CT', '6', '2026-03-10', '2603', 1, '900000002', 1, -1, '1000000005')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
             "('Q2-1', 'Q2', 'PAP001', 3, 500, 0, 0, 1)");
    host.id = QStringLiteral("Q2");
    host.campos["numerodoc"] = Variant(QStringLiteral("6"));
    ASSERT_TRUE(Generar("FV"));
    const QString otra = generar.IdNuevo;
    ASSERT_NE(otra, id);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(DocumentoOrigen, '|', IFNULL(Contenedor, 'NULL')) FROM documentossalida WHERE IdDocSal = '" +
                         otra + "'"),
              "Q2|NULL");
    EXPECT_EQ(Lineas(otra), "PAP001|3|0|0");
    EXPECT_EQ(Lineas(id), "GEN001|10|0|0;PAP001|2|0|0");
}

// A quotation whose lines the counter wrote carries the totals of the invoice made from it, VAT
// included: 10 x 1,000 of GEN001 at 19 % and 2 x 500 less 10 % of PAP001, excluded.
TEST_F(GenerarVentaTest, TheCounterQuotationAndItsInvoiceCarryEqualTotals) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM itemssalidas");
    DocumentoMostrador d(*ed);
    d.TipoDoc = QStringLiteral("CT");
    d.Tablas = {QStringLiteral("documentossalida"), QStringLiteral("itemssalidas"), QStringLiteral("IdDocSal"), QStringLiteral("IdSalida")};
    d.IdDocumento = QStringLiteral("Q1");
    ASSERT_TRUE(d.AgregarLinea({QStringLiteral("GEN001"), Decimal::fromInt(10), Decimal::fromInt(1000), Decimal::fromInt(0)}));
    ASSERT_TRUE(d.AgregarLinea({QStringLiteral("PAP001"), Decimal::fromInt(2), Decimal::fromInt(500), *Decimal::parse("0.1")}));
    const DocumentoMostrador::Totales t = d.TotalesDoc();
    EXPECT_EQ(t.total, Currency::fromInt(12800));
    QStringList bloques;
    ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
        if (sql.startsWith("BEGIN NOT ATOMIC")) bloques << sql;
    });
    const auto dejar = qScopeGuard([] { ado::setStatementObserver({}); });
    ASSERT_TRUE(Generar("FV"));
    const auto totales = [&](const QString& id) {
        return raw.scalar("SELECT CONCAT_WS('|', SubTotal + 0e0, IVA + 0e0, TotalDoc + 0e0) FROM documentossalida WHERE IdDocSal = '" +
                          id + "'");
    };
    EXPECT_EQ(totales("Q1"), "10900|1900|12800");
    EXPECT_EQ(totales(generar.IdNuevo), totales("Q1"));
    EXPECT_EQ(QStringList({t.subTotal.toString(), t.iva.toString(), t.total.toString()}).join('|'), totales("Q1"));
    // The lines' triggers are held off while the sale's lines go in, and let go after.
    EXPECT_EQ(Diferidos(), "NULL");

    // A writer that holds them off already keeps its hold: the sale is written as its own lines
    // would be, left for that writer to sum.
    raw.exec("UPDATE documentossalida SET Sincronizado = 0, IdDocOS = NULL WHERE IdDocSal = 'Q1'");
    ASSERT_TRUE(ed->ExecuteSQL("SET @totales_diferidos = 1"));
    ASSERT_TRUE(Generar("FV"));
    EXPECT_EQ(Diferidos(), "1");
    EXPECT_EQ(totales(generar.IdNuevo), "0|0|0");
    ASSERT_TRUE(ed->ExecuteSQL("SET @totales_diferidos = NULL"));
    // Both sales went as one text, their values bound: the server kept the first's statement.
    ASSERT_EQ(bloques.size(), 2);
    EXPECT_EQ(bloques[0], bloques[1]);
    EXPECT_FALSE(bloques[0].contains("'Q1'")) << bloques[0].toStdString();
}

TEST_F(GenerarVentaTest, EachStateOfTheMarks) {
    auto& raw = db().raw();
    // Not approved, approval required.
    raw.exec("UPDATE documentossalida SET Aprobado = 0 WHERE IdDocSal = 'Q1'");
    Sesion().requerirApCt = true;
    test::answers().answerMessage(vbOK).text("Esta Cotización no ha sido Aprobada");
    EXPECT_FALSE(Generar());
    Sesion().requerirApCt = false;

    // Marked generated without a sale: permission 12_500 at level 5 clears the marks.
    raw.exec("UPDATE documentossalida SET Sincronizado = -1, IdDocOS = '' WHERE IdDocSal = 'Q1'");
    EXPECT_FALSE(Generar());
    EXPECT_EQ(permisos, QStringList({"12_500/5"}));
    EXPECT_EQ(Marcas(), "-1|");
    conceder = true;
    test::answers().answerMessage(vbOK).text("Ahora puede Generarla nuevamente");
    EXPECT_FALSE(Generar());
    EXPECT_EQ(Marcas(), "0|");

    // A sale key but no mark: level 4 marks it for printing.
    raw.exec("UPDATE documentossalida SET IdDocOS = 'OTRA' WHERE IdDocSal = 'Q1'");
    permisos.clear();
    test::answers().answerMessage(vbOK).text("Intente Imprimirla, si no puede consulte a Soporte Tecnico");
    EXPECT_FALSE(Generar());
    EXPECT_EQ(permisos, QStringList({"12_500/4"}));
    EXPECT_EQ(Marcas(), "-1|OTRA");

    // Marked, and the sale it names is gone: unmarked on Yes, and the same run generates.
    test::answers().answerMessage(vbYes).title("Generar Cotizaciones");
    EXPECT_TRUE(Generar("OS"));
    EXPECT_GE(host.refrescos, 2);
    EXPECT_EQ(Marcas(), "-1|" + generar.IdNuevo);
    EXPECT_EQ(Ventas(), "1");
}

// The sale's registry number, header order and lines' block come with the quotation's read: a
// quotation the run stops on takes none of them.
TEST_F(GenerarVentaTest, AQuotationTheRunStopsOnTakesNoNumber) {
    auto& raw = db().raw();
    const QString contadores = "SELECT GROUP_CONCAT(Consecutivo ORDER BY Tabla) FROM consecutivos WHERE Tabla IN ('documentos', "
                               "'documentossalida', 'itemssalidas')";
    const auto abrir = qScopeGuard([&] { raw.exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'"); });
    struct Caso {
        const char* antes;
        const char* id;
        bool aprobacion;
        const char* mensaje;
    };
    for (const Caso& c : {Caso{"UPDATE documentossalida SET Aprobado = 0 WHERE IdDocSal = 'Q1'", "Q1", true,
                               "Esta Cotización no ha sido Aprobada"},
                          Caso{"UPDATE documentossalida SET Sincronizado = -1, IdDocOS = 'Q1' WHERE IdDocSal = 'Q1'", "Q1", false,
                               "Este Documento ya fué Generado"},
                          Caso{"UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'", "Q1", false, "El Mes Marzo ya esta cerrado"},
                          Caso{"", "Q9", false, "No se encontro el Registro buscado"}}) {
        SCOPED_TRACE(c.mensaje);
        if (*c.antes) raw.exec(c.antes);
        Sesion().requerirApCt = c.aprobacion;
        host.id = QString::fromLatin1(c.id);
        const QString antes = raw.scalar(contadores);
        test::answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(Generar("FV"));
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.scalar(contadores), antes);
        EXPECT_EQ(Ventas(), "0");
        raw.exec("UPDATE documentossalida SET Aprobado = -1, Sincronizado = 0, IdDocOS = NULL WHERE IdDocSal = 'Q1'");
        raw.exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
    }
    Sesion().requerirApCt = false;
}

TEST_F(GenerarVentaTest, ShortStockIsAskedBeforeAnythingIsWritten) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
             "('Q1-3', 'Q1', 'GEN002', 3, 100, 0, 0, 3), ('Q1-4', 'Q1', 'GEN003', 9, 100, 0, 0, 4)");
    // 10 asked: 4 here, 6 in all; 2 asked: 0 here, 12 in all; 3 asked with none anywhere;
    // 9 asked with none here and 5 elsewhere, answered 0.
    host.existencias = {{"GEN001", {4, 6}}, {"PAP001", {0, 12}}, {"GEN002", {0, 0}}, {"GEN003", {0, 5}}};
    test::answers().answerInput("8").title("Digite la cantidad que desea vender");
    test::answers().answerInput("5 unidades").textContains("La existencia Global es: 6");
    test::answers().answerMessage(vbOK).text("La existencia global es 0");
    test::answers().answerInput("0");
    const auto lineas = [&] { return raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemssalidas'").toInt(); };
    const int antes = lineas();
    ASSERT_TRUE(Generar("OS"));
    EXPECT_EQ(Lineas(generar.IdNuevo), "GEN001|5|-1|1;PAP001|2|-1|2");
    // The lines' order numbers were taken with the quotation's read, as many as its lines: the
    // two left out are a gap before the two written.
    EXPECT_EQ(lineas() - antes, 4);
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(Orden - " + QString::number(antes) + " ORDER BY Orden) FROM itemssalidas WHERE "
                         "DocRelacionado = '" + generar.IdNuevo + "'"),
              "3,4");

    // Every line may sell without stock here: full quantities, shortages still marked.
    raw.exec("UPDATE documentossalida SET Sincronizado = 0, IdDocOS = '' WHERE IdDocSal = 'Q1'");
    raw.exec("UPDATE puestos SET PerExNe = -1 WHERE IdPuesto = 1");
    ASSERT_TRUE(Generar("OS"));
    EXPECT_EQ(Lineas(generar.IdNuevo), "GEN001|10|-1|6;PAP001|2|-1|2;GEN002|3|-1|3;GEN003|9|-1|9");
    raw.exec("UPDATE puestos SET PerExNe = 0 WHERE IdPuesto = 1");
}

// A workstation without its row is told so, and sells as one that may not sell without stock.
TEST_F(GenerarVentaTest, AWorkstationWithoutItsRowSellsOnlyWhatItHas) {
    Sesion().puesto = 77;
    host.existencias = {{"GEN001", {4, 100}}, {"PAP001", {100, 100}}};
    test::answers().answerMessage(vbOK).text("No se puede establecer la Variable PerExNe");
    ASSERT_TRUE(Generar("OS"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(generar.IdNuevo), "GEN001|10|-1|6;PAP001|2|0|0");
}

// No line has stock anywhere: each is told, and then that nothing was made. No sale, no number
// taken, and the quotation stays open to be generated later.
TEST_F(GenerarVentaTest, AQuotationWhoseEveryLineIsOutOfStockMakesNoSale) {
    host.existencias = {{"GEN001", {0, 0}}, {"PAP001", {0, -2}}};
    const QString contadores = "SELECT CONCAT((SELECT GROUP_CONCAT(ValorActual ORDER BY Comprobante, Sucursal) FROM "
                               "comprobantes_consec), '|', (SELECT GROUP_CONCAT(Consecutivo ORDER BY ID) FROM resoluciones))";
    const QString antes = db().raw().scalar(contadores);
    for (int i = 0; i < 2; ++i) test::answers().answerMessage(vbOK).text("La existencia global es 0");
    test::answers()
        .answerMessage(vbOK)
        .title("Cotización sin existencia")
        .text("Ningún producto de la cotización tiene existencia global, así que no se generó ningún documento ni se tomó "
              "un número. La cotización sigue abierta: genérela cuando haya existencia.");
    EXPECT_FALSE(Generar("FV"));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(generar.IdNuevo.isEmpty());
    EXPECT_EQ(Ventas(), "0");
    EXPECT_EQ(Marcas(), "0|NULL");
    EXPECT_EQ(db().raw().scalar(contadores), antes);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento <> 'Q1'"), "0");
}

TEST_F(GenerarVentaTest, ALineWithoutARateIsNamedAndNothingIsWritten) {
    db().raw().exec("UPDATE productos SET IVA = 99 WHERE IdProd = 'PAP001'");
    test::answers().answerMessage(vbOK).textContains("PAP001");
    EXPECT_FALSE(Generar("OS"));
    db().raw().exec("UPDATE productos SET IVA = 0 WHERE IdProd = 'PAP001'");
    EXPECT_EQ(Ventas(), "0");
    EXPECT_EQ(Marcas(), "0|NULL");
    // A quotation without lines is told so, after its marks, and nothing is written or taken either.
    db().raw().exec("DELETE FROM itemssalidas WHERE DocRelacionado = 'Q1'");
    const QString contadores = "SELECT GROUP_CONCAT(Consecutivo ORDER BY Tabla) FROM consecutivos WHERE Tabla IN ('documentos', "
                               "'documentossalida', 'itemssalidas')";
    const QString antes = db().raw().scalar(contadores);
    test::answers().answerMessage(vbOK).text("Este documento no tiene Items");
    EXPECT_FALSE(Generar("OS"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Ventas(), "0");
    EXPECT_EQ(Marcas(), "0|NULL");
    EXPECT_EQ(db().raw().scalar(contadores), antes);
}

TEST_F(GenerarVentaTest, AFailureMidwayOrARivalRunLeavesNothing) {
    auto& raw = db().raw();
    // The sale's own number is taken inside its save: a refused save leaves it untaken.
    const QString numeros = "SELECT CONCAT((SELECT GROUP_CONCAT(ValorActual ORDER BY Comprobante, Sucursal) FROM "
                            "comprobantes_consec), '|', (SELECT GROUP_CONCAT(Consecutivo ORDER BY ID) FROM resoluciones))";
    const QString antes = raw.scalar(numeros);
    // The second line cannot be written (a lost connection looks the same to the save).
    raw.exec("CREATE TRIGGER t_falla BEFORE INSERT ON itemssalidas FOR EACH ROW BEGIN IF NEW.CodProducto = 'PAP001' AND "
             "NEW.DocRelacionado <> 'Q1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'caida'; END IF; END");
    test::answers().answerButton(0).title("Error Guardando Regsitro");
    test::answers().answerMessage(vbOK).textContains("No se puedo generar la Orden de Salida");
    EXPECT_FALSE(Generar("OS"));
    EXPECT_EQ(Ventas(), "0");
    EXPECT_EQ(Marcas(), "0|NULL");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado <> 'Q1'"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento <> 'Q1'"), "0");
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(Diferidos(), "NULL");
    raw.exec("DROP TRIGGER t_falla");

    // Another workstation marks the quotation after this run's checks, before its save: the
    // marks change no row, and the whole save is undone.
    bool marcado = false;
    host.antesDeGuardar = [&] {
        marcado = true;
        raw.exec("UPDATE documentossalida SET Sincronizado = -1, IdDocOS = 'RIVAL' WHERE IdDocSal = 'Q1'");
    };
    test::answers().answerMessage(vbOK).text("Esta Orden ya fue generada");
    test::answers().answerMessage(vbOK).textContains("No se puedo generar la Orden de Salida");
    EXPECT_FALSE(Generar("OS"));
    EXPECT_TRUE(marcado);
    EXPECT_EQ(Ventas(), "0");
    EXPECT_EQ(Marcas(), "-1|RIVAL");
    EXPECT_EQ(raw.scalar(numeros), antes);

    // Approval required, and withdrawn by another workstation after the checks: nothing is made.
    raw.exec("UPDATE documentossalida SET Sincronizado = 0, IdDocOS = NULL WHERE IdDocSal = 'Q1'");
    Sesion().requerirApCt = true;
    host.antesDeGuardar = [&] { raw.exec("UPDATE documentossalida SET Aprobado = 0 WHERE IdDocSal = 'Q1'"); };
    test::answers().answerMessage(vbOK).text("Esta Cotización no ha sido Aprobada");
    test::answers().answerMessage(vbOK).textContains("No se puedo generar la Orden de Salida");
    EXPECT_FALSE(Generar("OS"));
    Sesion().requerirApCt = false;
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Ventas(), "0");
    EXPECT_EQ(Marcas(), "0|NULL");
    EXPECT_EQ(raw.scalar(numeros), antes);
}

TEST_F(GenerarVentaTest, TheWarehouseThatCanServeTheWholeQuotation) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (3, 'Bodega Norte', 1)");
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN001', 20, 0), "
             "(1, '2603', 'PAP001', 5, 0), (3, '2603', 'GEN001', 20, 0)");
    host.enBodegaActiva = false;
    host.bodegas = {"3", "p"};
    int bodega = -1;
    // Warehouse 3 lacks the second product; the active one (entry "P") has both.
    EXPECT_TRUE(generar.HayDisponibilidad("Q1", bodega));
    EXPECT_EQ(bodega, 1);
    // Warehouse 3 alone: none qualifies.
    host.bodegas = {"3"};
    EXPECT_FALSE(generar.HayDisponibilidad("Q1", bodega));
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (3, '2602', 'PAP001', 2, 0)");
    EXPECT_TRUE(generar.HayDisponibilidad("Q1", bodega));
    EXPECT_EQ(bodega, 3);
    // The active warehouse setting answers at once.
    host.enBodegaActiva = true;
    EXPECT_TRUE(generar.HayDisponibilidad("Q1", bodega));
    EXPECT_EQ(bodega, 1);

    // Generating there asks whether to leave the active warehouse.
    host.enBodegaActiva = false;
    test::answers().answerMessage(vbYes).textContains("Bodega << 3 >>");
    ASSERT_TRUE(Generar("OS"));
    EXPECT_EQ(raw.scalar("SELECT Puesto FROM documentossalida WHERE IdDocSal = '" + generar.IdNuevo + "'"), "3");
}
