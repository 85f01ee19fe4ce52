// Vouchers carried in a workbook: the export of a type and range, the check pass and the import
// under this company's keys and numbers, written back into the saved workbook.
#include "HerramientasSuite.h"

#include <QFile>

#include "DocumentosContables.h"
#include "MantenimientoInventario.h"
#include "ListaPrecios.h"
#include "VbDate.h"
#include "Workbook.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Runs the voucher workbook tool end to end on test databases: export, check pass, import and the
// consolidated order of the inventory tool. SetUp seeds four vouchers around March and replaces
// the program that opens workbooks with one that copies the shown file into the test folder and
// notes its path. Exportar fills in the parameter dialog, clicks the export and hands the newest
// copy to the test, which reads its cells or feeds it to Importar and then compares rows by SQL.
// Answers to message boxes have to be queued before the click that raises them.
class DocumentosContablesTest : public fixtures::HerramientasSuite<DocumentosContablesTest> {
protected:
    void SetUp() override {
        HerramientasSuite::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // tested here before the database is touched.
        if (IsSkipped() || HasFailure()) return;
        // The tests count whole tables, for example 4 vouchers left in the source and 6 after an
        // import into it, so both must start empty.
        Vaciar({"diario", "transacciones"});
        SesionComprobantes(QStringLiteral("B1"));
        xl::Application::setOpener([this](const QString& ruta) {
            // QFile::copy does not overwrite, so every shown workbook needs a name of its own:
            // abierto1.xlsx, abierto2.xlsx and so on.
            const QString copia = carpeta.filePath(QStringLiteral("abierto%1.xlsx").arg(++mostrados));
            QFile::copy(ruta, copia);
            abiertos << copia;
            return true;
        });
        // One voucher per limit of March, one annulled and one outside.
        Comprobante("T1", "GC", "7", "2026-03-01", 0,
                    {{"110505", "100", "0", "900000002"}, {"413595", "0", "100", "PROPIO"}});
        // Account 999999 is not in the chart and the second line has no third party, so this
        // voucher supplies both kinds of blank name the export has to handle.
        Comprobante("T2", "GC", "8", "2026-03-31", 0, {{"999999", "50", "0", "900000003"}, {"110505", "0", "50", ""}});
        // Its date lies inside the range, so being annulled (-1) is what keeps it out of the
        // export.
        Comprobante("T3", "GC", "9", "2026-03-10", -1, {{"110505", "1", "0", ""}});
        Comprobante("T4", "GC", "10", "2026-04-01", 0, {{"110505", "1", "0", ""}});
        // SetUp does not empty terceros, hence the IGNORE for a row left by an earlier test. The
        // NULL surname matters: the full name must still come out as SOLO NOMBRE, though a plain
        // SQL CONCAT with NULL gives NULL.
        raw().exec("INSERT IGNORE INTO terceros (IdTercero, TipoDocumento, Nombre, Apellido, TipoTercero, CodMunicipio) "
                   "VALUES ('PROPIO', 'CC', 'SOLO NOMBRE', NULL, 'PN', '05001')");
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        xl::Application::setOpener({});
        HerramientasSuite::TearDown();
    }
    void Comprobante(const char* id, const char* tipo, const char* numero, const char* fecha, int anulado,
                     std::initializer_list<std::array<const char*, 4>> lineas) {
        // Mes is 2603 for every voucher, also for T4 of April 1, so the date alone can leave T4
        // out.
        raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Concepto, "
                                  "ANULADO) VALUES ('%1', '%2', '%3', '%4', '2603', 'CABECERA %1', %5)")
                       .arg(QLatin1String(id), QLatin1String(tipo), QLatin1String(numero), QLatin1String(fecha))
                       .arg(anulado));
        int n = 0;
        for (const auto& l : lineas) {
            ++n;
            // Each arg() fills the lowest marker left: the id, then the line number, then the four
            // values. The second line of T1 becomes Asiento T1-2 with Orden 2. NULLIF stores an
            // empty third party as NULL.
            raw().exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, "
                                      "Orden) VALUES ('%1-%2', '%1', '%3', 'LINEA %2', %4, %5, NULLIF('%6', ''), %2)")
                           .arg(QLatin1String(id))
                           .arg(n)
                           .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), QLatin1String(l[3])));
        }
    }
    // Runs the export of March's "GC" vouchers; the workbook the user is shown.
    QString Exportar(const QString& tipo = QStringLiteral("gc")) {
        permisos = {"12_800"};
        Sesion().dialogoParametros = [tipo](TsrParametros& p) {
            EXPECT_EQ(p.Item(QStringLiteral("TIPO")).Origen(), QStringLiteral("comprobantes"));
            p.Item(QStringLiteral("TIPO")).setValor(Variant(tipo.toUpper()));
            // Both limits are inclusive: T1 of March 1 and T2 of March 31 are exported.
            p.Item(QStringLiteral("FechaINI")).setValor(Variant::fromDate(VbDate::fromQDate(QDate(2026, 3, 1))));
            p.Item(QStringLiteral("FechaFIN")).setValor(Variant::fromDate(VbDate::fromQDate(QDate(2026, 3, 31))));
            return true;
        };
        DocumentosContables(*ed).mnuExpContabDocum_Click();
        // Removed so that a later dialog is not filled in with the values of this export.
        Sesion().dialogoParametros = nullptr;
        // Taking the path out leaves the list empty again, which the later checks for exactly one
        // shown workbook, or none, depend on. An empty string means that no workbook was shown.
        return abiertos.isEmpty() ? QString() : abiertos.takeLast();
    }
    // Joins the cells of a row from column 1 to hasta, so one comparison covers the row: Fila(h,
    // 3, 5) gives T1|B1-41|GC|7|0000101 after the import.
    static QString Fila(const xl::Worksheet& h, int fila, int hasta) {
        QStringList r;
        for (int c = 1; c <= hasta; ++c) r << h.cells(fila, c).value().toText();
        return r.join(u'|');
    }
    QStringList abiertos;
    int mostrados = 0;
};

TEST_F(DocumentosContablesTest, TheExportWritesTheVouchersOfTheRangeWithTheirRecords) {
    const QString archivo = Exportar();
    ASSERT_FALSE(archivo.isEmpty());
    xl::Application app;
    auto libro = app.workbooks().open(archivo);
    QStringList hojas;
    for (const auto& h : libro.worksheets().list()) hojas << h.name();
    // No third party of the lines has a taxpayer record: that sheet is left out.
    EXPECT_EQ(hojas.mid(0, 3), (QStringList{"Datos", "terceros", "PUC"}));
    const auto datos = libro.worksheets().item(QStringLiteral("Datos"));
    // The other tests read cells by these positions: 5 is NUMEROCOMP, 13 CODTRANSACCION, 15
    // ASIENTO, 18 NOMBRECUENTA_DES and 26 NOMBRE_DES. A column added or moved before them breaks
    // those checks too.
    EXPECT_EQ(Fila(datos, 1, 26),
              "IDTRANSACCION_ORI|IDTRANSACCION|TIPOCOMPROBANTE|NUMEROCOMP_ORI|NUMEROCOMP|FECHA|NUMEROREF|CONCEPTO|CONTE|"
              "SUCURSAL|PREAPROBADO|APROBADO|CODTRANSACCION|ASIENTO_ORI|ASIENTO|CUENTA|NOMBRECUENTA_ORI|NOMBRECUENTA_DES|"
              "CONCEPTO|BASE|DEBITO|CREDITO|CAMBIO|TERCERO|NOMBRE_ORI|NOMBRE_DES");
    EXPECT_EQ(datos.cells(1, 36).value().toText(), "CONCEPTOGRL");
    QStringList filas;
    // Four voucher lines fill rows 2 to 5. Row 6 is read as well, and its bare commas prove that
    // neither T3 nor T4 follows.
    for (int f = 2; f <= 6; ++f)
        filas << QStringList{datos.cells(f, 1).value().toText(), datos.cells(f, 2).value().toText(),
                             datos.cells(f, 14).value().toText(), datos.cells(f, 15).value().toText(),
                             datos.cells(f, 17).value().toText(), datos.cells(f, 25).value().toText()}
                     .join(u',');
    // @IDTRAN and @ASIENTO hold the place of the keys until an import writes the destination's own
    // into columns 2 and 15.
    EXPECT_EQ(filas, (QStringList{"T1,@IDTRAN,T1-1,@ASIENTO,CAJA GENERAL,DISTRIBUIDORA EL CLIENTE S.A.S.",
                                  "T1,@IDTRAN,T1-2,@ASIENTO,VENTA DE OTROS PRODUCTOS,SOLO NOMBRE",
                                  "T2,@IDTRAN,T2-1,@ASIENTO,,PROVEEDORA NACIONAL LTDA", "T2,@IDTRAN,T2-2,@ASIENTO,CAJA GENERAL,",
                                  ",,,,,"}));
    // The accounts: the one missing from the chart is one empty row, first.
    const auto puc = libro.worksheets().item(QStringLiteral("PUC"));
    EXPECT_EQ(puc.cells(2, 1).value().toText(), "");
    // Both vouchers use 110505, yet it has a single row.
    EXPECT_EQ(puc.cells(3, 1).value().toText(), "110505");
    EXPECT_EQ(puc.cells(4, 1).value().toText(), "413595");
    EXPECT_EQ(puc.cells(5, 1).value().toText(), "");

    // A type no voucher has: "Datos" still comes, empty, after its message.
    answers().answerMessage(vbOK).text(QStringLiteral("No Hay Registros para la hoja [Datos]"));
    // An apostrophe would end a SQL string early if it went in unescaped; the run must still reach
    // its message and its workbook.
    EXPECT_FALSE(Exportar(QStringLiteral("X'Y")).isEmpty());
    // Without the permission nothing is asked or written.
    permisos.clear();
    // Clicked directly, because Exportar would grant the permission again.
    DocumentosContables(*ed).mnuExpContabDocum_Click();
    EXPECT_TRUE(abiertos.isEmpty());
}

// Importar runs three times on one workbook file: answering Yes only checks it, No imports it, and
// a last No meets the keys that the import saved in it.
TEST_F(DocumentosContablesTest, AnotherCompanyImportsUnderItsOwnKeysAndNumbersAndTheSavedWorkbookNoTwice) {
    QString archivo = Exportar();
    ASSERT_FALSE(archivo.isEmpty());
    const QString libroImportar = carpeta.filePath(QStringLiteral("importar.xlsx"));
    ASSERT_TRUE(QFile::copy(archivo, libroImportar));
    // Into another company, with counters of its own.
    test::CompanyDb otra(QStringLiteral("contab_destino"));
    auto destino = test::openTsrADO(otra.name());
    ASSERT_TRUE(destino);
    // Session and tool both work on the destination from here on, while q() keeps asking the
    // source company.
    Sesion().fmED = destino.get();
    auto q2 = [&otra](const char* sql) { return otra.raw().scalar(QString::fromUtf8(sql)); };
    // With the counter at 40 the two vouchers get keys B1-41 and B1-42, B1 being the prefix set in
    // SetUp.
    otra.raw().exec("UPDATE consecutivos SET Consecutivo = 40 WHERE Tabla = 'transacciones'");
    // From 100 the next numbers are 0000101 and 0000102, whatever numbers the vouchers had in the
    // source (7 and 8).
    otra.raw().exec("UPDATE comprobantes_consec SET ValorActual = 100 WHERE Comprobante = 'GC' AND Sucursal = 1");
    otra.raw().exec("INSERT INTO terceros (IdTercero, TipoDocumento, Nombre, Apellido, TipoTercero, CodMunicipio) "
                    "VALUES ('PROPIO', 'CC', 'SOLO NOMBRE', NULL, 'PN', '05001')");

    // The check pass fills the destination's names and writes nothing.
    answers().answerMessage(vbYes).text(QStringLiteral("¿Desea validar los datos antes de Importar?"));
    DocumentosContables(*destino).Importar(libroImportar);
    ASSERT_EQ(abiertos.size(), 1);
    {
        xl::Application app;
        const auto h = app.workbooks().open(abiertos.takeLast()).worksheets().item(QStringLiteral("datos"));
        EXPECT_EQ(h.cells(2, 18).value().toText(), "CAJA GENERAL");
        // Row 4 is the line on account 999999. Row 5, checked below, has no third party at all,
        // and that is reported as NO EXISTE too.
        EXPECT_EQ(h.cells(4, 18).value().toText(), "NO EXISTE");
        EXPECT_EQ(h.cells(3, 26).value().toText(), "SOLO NOMBRE");
        EXPECT_EQ(h.cells(5, 26).value().toText(), "NO EXISTE");
    }
    EXPECT_EQ(q2("SELECT COUNT(*) FROM transacciones"), "0");

    // The import: T2 does not balance (its account 999999 line is refused by no one, so it does).
    answers().answerMessage(vbNo).text(QStringLiteral("¿Desea validar los datos antes de Importar?"));
    // T2 carries 50 against 50, so no message about its balance is queued. An account the check
    // pass reported as missing does not stop the import.
    DocumentosContables(*destino).Importar(libroImportar);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q2("SELECT GROUP_CONCAT(CONCAT_WS('|', IdTransaccion, NumeroComp, Orden, Mes, Auto, Fecha, Concepto) "
                "ORDER BY IdTransaccion) FROM transacciones WHERE IdTransaccion LIKE 'B1-%'"),
              "B1-41|0000101|41|2603|-1|2026-03-01|CABECERA T1,B1-42|0000102|42|2603|-1|2026-03-31|CABECERA T2");
    // Line numbers run on through the whole import: T2 starts at 3, not at 1. IFNULL is needed
    // because CONCAT_WS drops NULL values, and the cast removes the decimals.
    EXPECT_EQ(q2("SELECT GROUP_CONCAT(CONCAT_WS('|', Asiento, Cuenta, CAST(Debito AS SIGNED), CAST(Credito AS SIGNED), IFNULL(Tercero, '-'), Concepto) "
                "ORDER BY Orden) FROM diario WHERE CodTransaccion LIKE 'B1-%'"),
              "B1-41-1|110505|100|0|900000002|LINEA 1,B1-41-2|413595|0|100|PROPIO|LINEA 2,"
              "B1-42-3|999999|50|0|900000003|LINEA 1,B1-42-4|110505|0|50|-|LINEA 2");
    ASSERT_EQ(abiertos.size(), 1);
    {
        // The workbook was saved over its own file with the new keys.
        xl::Application app;
        const auto h = app.workbooks().open(libroImportar).worksheets().item(QStringLiteral("datos"));
        // The source key T1 and number 7 stay beside the new ones, so a saved workbook still shows
        // where each line came from.
        EXPECT_EQ(Fila(h, 3, 5), "T1|B1-41|GC|7|0000101");
        EXPECT_EQ(h.cells(5, 15).value().toText(), "B1-42-4");
        EXPECT_EQ(h.cells(5, 13).value().toText(), "B1-42");
    }

    // The saved workbook again: its keys are taken, every voucher is refused, nothing is added.
    answers().answerMessage(vbNo).text(QStringLiteral("¿Desea validar los datos antes de Importar?"));
    // A single question is queued, naming the taken key B1-41; none is prepared for B1-42.
    answers().answerMessage(vbNo).title(QStringLiteral("Importando datos")).textContains(QStringLiteral("B1-41"));
    DocumentosContables(*destino).Importar(libroImportar);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q2("SELECT COUNT(*) FROM transacciones"), "2");
    EXPECT_EQ(q2("SELECT COUNT(*) FROM diario"), "4");
    // The source company still has just its four seeded vouchers.
    EXPECT_EQ(q("SELECT COUNT(*) FROM transacciones"), "4");
}

TEST_F(DocumentosContablesTest, AnUnbalancedVoucherIsMarkedAndANumberingFailureUndoesEverything) {
    // T2 now carries 50 against 40.
    raw().exec("UPDATE diario SET Credito = 40 WHERE Asiento = 'T2-2'");
    QString archivo = Exportar();
    ASSERT_FALSE(archivo.isEmpty());
    const QString otraVez = carpeta.filePath(QStringLiteral("otra.xlsx"));
    // Copied before the import, which writes keys into the file it reads; the second import needs
    // a workbook without them.
    ASSERT_TRUE(QFile::copy(archivo, otraVez));
    // Worked out before the import moves the counter. T1 takes the next number and T2 the one
    // after, hence + 2, padded to seven digits: 100 would give 0000102.
    const QString numero = QStringLiteral("%1").arg(q("SELECT ValorActual + 2 FROM comprobantes_consec WHERE Comprobante = 'GC' "
                                                      "AND Sucursal = 1").toInt(), 7, 10, QLatin1Char('0'));
    answers().answerMessage(vbNo).text(QStringLiteral("¿Desea validar los datos antes de Importar?"));
    answers().answerMessage(vbOK).text(QStringLiteral("El comprobante GC: ") + numero +
                                       QString::fromUtf8(". Está descuadrado\r\nSe guardó como TRANSACCION TEMPORAL"));
    DocumentosContables(*ed).Importar(archivo);
    EXPECT_ALL_ANSWERED();
    // The unbalanced voucher is stored under its number, with Ok at 0 as its mark.
    EXPECT_EQ(q("SELECT Ok FROM transacciones WHERE NumeroComp = '" + numero + "'"), "0");

    // A type this branch cannot number (no resolution): nothing of the pass stays, the counters included.
    raw().exec("UPDATE comprobantes SET ManejaResoluciones = -1 WHERE IdComprobante = 'GC'");
    const QString antes = q("SELECT GROUP_CONCAT(Consecutivo ORDER BY Tabla) FROM consecutivos");
    answers().answerMessage(vbNo).text(QStringLiteral("¿Desea validar los datos antes de Importar?"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("No fué posible numerar el comprobante [GC]"));
    DocumentosContables(*ed).Importar(otraVez);
    EXPECT_ALL_ANSWERED();
    // Four seeded vouchers and two from the first import; the failed one leaves none behind.
    EXPECT_EQ(q("SELECT COUNT(*) FROM transacciones"), "6");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Consecutivo ORDER BY Tabla) FROM consecutivos"), antes);
    EXPECT_FALSE(ed->TransaccionIniciada());
    // SetUp does not reset comprobantes, so the next tests would inherit the change.
    raw().exec("UPDATE comprobantes SET ManejaResoluciones = 0 WHERE IdComprobante = 'GC'");
}

TEST_F(DocumentosContablesTest, TheConsolidatedOrderSumsPerProductAndPackingUnit) {
    Vaciar({"itemsentradas", "documentosentrada"});
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Estado) VALUES "
               "('P1', 'PP', '1', '2026-03-02', '2603', 1, 'PEDIDO'), ('P2', 'PP', '2', '2026-03-03', '2603', 1, 'PEDIDO'), "
               "('P3', 'PP', '3', '2026-03-03', '2603', 1, 'RECIBIDO')");
    // Lines are grouped by product and UndEmp: in packs of 12, P1 and P2 give 2 + 3 = 5, and the
    // single unit stays apart as 1. The 9 of P3 do not count, since that order is already
    // RECIBIDO.
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, CantCajas, UndEmp) VALUES "
               "('P1-1', 'P1', 'GEN001', 2, 12), ('P2-1', 'P2', 'GEN001', 3, 12), ('P2-2', 'P2', 'GEN001', 1, 1), "
               "('P3-1', 'P3', 'GEN001', 9, 12)");
    QStringList filas;
    // The handler receives the record set in place of a real export. It refers to locals of this
    // test, so it is removed right after the click.
    ListaPrecios::InstalarExportarHTML([&](ado::RecordsetPtr rs, const QString&, const QString& sufijo, const QString& d) {
        EXPECT_TRUE(sufijo.isEmpty());
        EXPECT_TRUE(d.isEmpty());
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            filas << QStringLiteral("%1|%2|%3|%4").arg((*rs)[0].Value().toText(), (*rs)[1].Value().toText(),
                                                       QString::number((*rs)[2].Value().cDbl()), (*rs)[3].Value().toText());
    });
    PedidoConsolidado(*ed).MnuExportarPedidoConso_Click();
    ListaPrecios::InstalarExportarHTML({});
    // Sorted so that the check does not depend on the order of the records.
    filas.sort();
    EXPECT_EQ(filas, (QStringList{"300G|JABON EN BARRA|1|1", "300G|JABON EN BARRA|5|12"}));
}
