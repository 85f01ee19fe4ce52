// The document window's panel tools over a host of the test's own: entries generated from
// supplier orders and import purchases (the entry and its lines, the numbering, the questions
// and the rollbacks), the export of an entry's lines to a workbook, the global stock refresh,
// the fills from an origin or a container guide and the invoicing per customer mark.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "Cifrar.h"
#include "CompanyDbSuite.h"
#include "LoopbackServer.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StatementObserver.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "Workbook.h"
#include "cFormulario.h"
#include "imports/ActualizarExistencias.h"
#include "imports/AutoLlenado.h"
#include "imports/AutoLlenadoGuia.h"
#include "imports/AnfitrionDocumento.h"
#include "imports/ExportarEntrada.h"
#include "imports/GenerarEntrada.h"
#include "imports/ImportarItems.h"
#include "imports/Sincronizacion.h"
#include "GeneralPRGPermisos.h"

using namespace telvar;
using namespace telvar::documents::imports;
using telvar::test::answers;

namespace {

// The window on the document `id` of `tabla` (entries unless told).
class HostPrueba : public AnfitrionDocumento {
public:
    // Borrowed: the fixture owns the connection and sets this pointer in SetUp before any tool
    // runs.
    dbaccess::TsrADO* ed = nullptr;
    QString id;
    // Table, key column and line table the queries below are built from. A test points the window
    // at exits by changing all three together with id.
    QString tabla = QStringLiteral("documentosentrada"), llave = QStringLiteral("IdDocEnt"), items = QStringLiteral("itemsentradas");
    // Queries again on each call, so a tool that reads after writing sees its own changes. An id
    // without a document gives an empty recordset.
    ado::RecordsetPtr ConjuntoDatos() override {
        return ed->OpenRS(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ") + llave + QStringLiteral(" = ") +
                          ado::sqlLiteral(id));
    }
    ado::RecordsetPtr cr2() override {
        return ed->OpenRS(QStringLiteral("SELECT * FROM ") + items + QStringLiteral(" WHERE DocRelacionado = ") + ado::sqlLiteral(id));
    }
    Variant IdRS() override { return Variant(id); }
    dbaccess::TsrADO* EntornoDatos() override { return ed; }
    // Returns the default both when there is no document and when the column is null, so a tool
    // cannot tell the two cases apart through this method.
    Variant Field(const QString& campo, const Variant& defecto) override {
        const auto rs = ConjuntoDatos();
        if (!rs || rs->isEOF()) return defecto;
        const Variant v = (*rs)[campo].Value();
        return v.isNull() ? defecto : v;
    }
    void Refrescar() override { ++refrescos; }
    void Enlazar() override { ++enlaces; }
    // Counts the calls to Enlazar(). The fill tests use it to see that the window is bound again
    // after a fill that worked and left alone after one that failed.
    int enlaces = 0;
    appdef::cFormulario* FrmCfg() override { return cfg.get(); }
    QString TextoBoton(const QString& boton) override { return textos.value(boton); }
    void setTextoBoton(const QString& boton, const QString& texto) override { textos[boton] = texto; }
    // Null until a test sets it. The receipt fills are run with one whose CodForm is P0113.
    appdef::cFormularioPtr cfg;
    QHash<QString, QString> textos;
    int refrescos = 0;
    bool EnEdicion() override { return editando; }
    dbaccess::TsrADO* ConnOS() override { return connOS; }
    bool editando = false;
    // The second connection, also borrowed. Null stands for none opened, and a test that sets it
    // must keep the connection alive while the tool runs.
    dbaccess::TsrADO* connOS = nullptr;
};

}  // namespace

// Runs the tools against a real company database, with the parameter dialog, the message boxes and
// the opening of files replaced by recorders. SetUp empties the entries and zeroes both kinds of
// counter, so the first entry generated has the id 0000000001 and the first number of its type.
class HerramientasDocumentoTest : public test::CompanyDbSuite<HerramientasDocumentoTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& r = raw();
        // With the checks off the tables can be emptied in any order. The setting belongs to this
        // connection, so it is turned on again before the tests use it.
        r.exec("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"itemsentradas", "documentosentrada", "documentos", "contenedores"})
            r.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        r.exec("SET FOREIGN_KEY_CHECKS = 1");
        // Two separate counters: this one gives the keys of rows, per table, and
        // comprobantes_consec below gives the document numbers, per type and branch.
        r.exec("UPDATE consecutivos SET Consecutivo = 0");
        r.exec("UPDATE comprobantes_consec SET ValorActual = 0");
        // Fixed measures for one product, so the expected lines can be written out as 0.50 0.25
        // 2.00.
        r.exec("UPDATE productos SET Med1 = 0.5, Med2 = 0.25, Med3 = 2 WHERE IdProd = 'GEN001'");
        // Workstation 7 in branch 2 differs from the session's workstation 1 in branch 1, which
        // lets a test see whose branch a number was taken from.
        r.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre) VALUES (2, 'NORTE')");
        r.exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (7, 'BODEGA NORTE', 2)");
        r.exec("INSERT INTO contenedores (Salida, Estado) VALUES ('C-9', 'PROCESO')");
        Sesion() = SesionPrg{};
        ed = test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        ed->setTsrUsuario(QStringLiteral("Admin"));
        auto& s = Sesion();
        s.fmED = ed.get();
        s.usuario = QStringLiteral("Admin");
        s.puesto = 1;
        s.sucursal = 1;
        s.caja = 1;
        // Year and month as four digits, matching the program date of 10 March 2026 set next.
        // Entries generated in these tests carry both.
        s.mesACT = QStringLiteral("2603");
        s.fechaProg = VbDate::dateSerial(2026, 3, 10);
        // Stands in for the parameter dialog. It notes each parameter as name=value/origin before
        // applying the test's answer, so nombres holds the defaults the tool proposed. Parameters
        // without an answer keep their default, and the return value plays the part of accept or
        // cancel.
        s.dialogoParametros = [this](TsrParametros& p) {
            ++dialogos;
            // The parameters are numbered from 1, so the loop includes Count().
            for (int i = 1; i <= p.Count(); ++i) {
                TsrParametro& x = p.Item(i);
                nombres << x.Nombre() + QStringLiteral("=") + x.Valor().toText() + QStringLiteral("/") + x.Origen();
                if (respuestas.contains(x.Nombre())) x.setValor(Variant(respuestas.value(x.Nombre())));
            }
            return aceptar;
        };
        dataforms::NuevaVistasAPP();
        host.ed = ed.get();
        // Exports go to an Excel folder under the program folder, so a temporary directory keeps
        // them away from real data and is removed with the fixture.
        ProgramFolder::setPath(carpeta.path());
        // Records the path instead of starting a program on the saved workbook.
        Cifrar::InstalarAbridorArchivos([this](const QString& ruta) { abiertos << ruta; });
    }
    // Takes down the hooks that outlive a test before the fixture goes, because two of them hold a
    // pointer to it.
    void TearDown() override {
        Cifrar::InstalarAbridorArchivos({});
        ProgramFolder::setPath(QString());
        Sesion().dialogoParametros = nullptr;
        CompanyDbSuite::TearDown();
    }
    test::RawOdbc& raw() { return db().raw(); }
    QString q(const QString& sql) { return raw().scalar(sql); }
    // A document of type `tipo` with its lines: product, boxes, units per box, unit cost.
    void Documento(const QString& id, const QString& tipo, const QStringList& lineas) {
        raw().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, "
                                  "Proveedor) VALUES ('%1', '%2', '1', '2026-03-01', '2603', '900000003', '800000004')")
                       .arg(id, tipo));
        int n = 0;
        for (const QString& l : lineas) {
            const QStringList c = l.split(u'|');
            ++n;
            raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, CantCajas, UndEmp, "
                                      "CostoUS, M1, M2, M3, PesoKg) VALUES ('%1-%2', '%1', %2, '%3', %4, %5, %6, 1, 2, 3, 4.5)")
                           .arg(id)
                           .arg(n)
                           .arg(c[0], c[1], c[2], c[3]));
        }
        // The window moves to the document just made, so after several calls it shows the last
        // one.
        host.id = id;
    }
    // The entry made, with each line: product, boxes, units, cost, measures, source line, key, order.
    QString Lineas(const QString& idDoc) {
        return q(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(' ', CodProducto, CantCajas, UndEmp, CostoUS * 1e0, M1, M2, M3, "
                                "PesoKg, Cant, IdSal, IdEntrada, Orden) ORDER BY Orden SEPARATOR '; ') FROM itemsentradas "
                                "WHERE DocRelacionado = ") +
                 ado::sqlLiteral(idDoc));
    }
    // Finds the generated entry by its state, which Documento() does not set. With none generated
    // the answer is an empty text, which is how the tests check that nothing was written.
    QString Nueva() { return q("SELECT IdDocEnt FROM documentosentrada WHERE Estado = 'PROCESO'"); }

    std::unique_ptr<dbaccess::TsrADO> ed;
    HostPrueba host;
    int dialogos = 0;
    QStringList nombres;
    QHash<QString, QString> respuestas;
    bool aceptar = true;
    QTemporaryDir carpeta;
    QStringList abiertos;
};

TEST_F(HerramientasDocumentoTest, AnOrderBecomesAnEntryInTheChosenWorkstationsBranch) {
    Documento("PI1", "PI", {"GEN001|3|12|12.5", "GEN002|1.5|6|2", "GEN001|2|1|0"});
    respuestas = {{"Bodega", "7"}};
    answers().answerMessage(vbOK).text(QStringLiteral("El pedido se Generó Correctamente"));
    GenerarEntrada(host).CmdGenerarEntrada_Click();
    // The proposals are type IM and the session's own workstation 1. The answer 7 is applied after
    // this was noted.
    EXPECT_EQ(nombres, (QStringList{"TipoDocumento=IM/", "Bodega=1/puestos"}));
    const QString id = Nueva();
    ASSERT_EQ(id, "0000000001");
    EXPECT_EQ(q("SELECT CONCAT_WS(' ', TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, Orden, Estado, "
                "IF(IFNULL(DocumentoOrigen, '') = '', '-', DocumentoOrigen), IFNULL(Contenedor, '-')) FROM documentosentrada WHERE IdDocEnt = '" + id + "'"),
              "IM 1 2026-03-10 2603 7 900000003 1 PROCESO - -");
    // Numbered in branch 2, the chosen workstation's, not the session's.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Sucursal, ':', ValorActual) FROM comprobantes_consec WHERE Comprobante = 'IM' "
                "AND ValorActual > 0"),
              "2:1");
    // Read from the table because SetUp fixes the measures of GEN001 only.
    const QString med = q("SELECT CONCAT_WS(' ', Med1, Med2, Med3) FROM productos WHERE IdProd = 'GEN002'");
    // The measures are the product's, not the 1, 2, 3 of the order's lines, and weight and units
    // come as 0. IdSal keeps the order line each one came from, and a product that appears twice
    // stays as two lines.
    EXPECT_EQ(Lineas(id), "GEN001 3.00 12 12.5 0.50 0.25 2.00 0.000 0.00 PI1-1 0000000001-1 1; "
                          "GEN002 1.50 6 2 " + med + " 0.000 0.00 PI1-2 0000000001-2 2; "
                          "GEN001 2.00 1 0 0.50 0.25 2.00 0.000 0.00 PI1-3 0000000001-3 3");
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = 'PI1'"), "3");
    EXPECT_EQ(q("SELECT Tabla FROM documentos WHERE IdDocumento = '" + id + "'"), "documentosentrada");
}

TEST_F(HerramientasDocumentoTest, AnOrderStopsBeforeWritingWhenRefusedOrWithoutAWorkstation) {
    // Nothing shown, or no lines: nothing asked.
    host.id = "NADA";
    GenerarEntrada(host).CmdGenerarEntrada_Click();
    Documento("PI2", "PI", {});
    GenerarEntrada(host).CmdGenerarEntrada_Click();
    EXPECT_EQ(dialogos, 0);
    raw().exec("DELETE FROM documentosentrada");
    Documento("PI1", "PI", {"GEN001|3|12|12.5"});
    // A dialog that is not accepted ends the tool without a message, so no answer is queued for
    // this run.
    aceptar = false;
    GenerarEntrada(host).CmdGenerarEntrada_Click();
    aceptar = true;
    respuestas = {{"Bodega", "99"}};
    answers().answerMessage(vbOK).text(QStringLiteral("El puesto [99] no existe o no tiene una sucursal valida"));
    GenerarEntrada(host).CmdGenerarEntrada_Click();
    // One dialog for the cancelled run and one for workstation 99. The two runs without lines
    // added none.
    EXPECT_EQ(dialogos, 2);
    EXPECT_EQ(Nueva(), "");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentos"), "0");
}

TEST_F(HerramientasDocumentoTest, APurchaseEntryTakesWhatIsStillToReceiveTiedToItsContainer) {
    Documento("IM1", "IM", {"GEN001|10|12|12.5", "GEN002|4|6|2"});
    // An earlier entry of the purchase received 4 boxes of the first line and all of the second.
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, DocumentoOrigen) VALUES ('EM0', 'EM', 'IM1')");
    // IdSal ties an earlier receipt to the purchase line it belongs to, and what is pending is
    // worked out per line: 10 - 4 = 6 boxes of the first and 4 - 4 = 0 of the second.
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, CantCajas, IdSal) VALUES "
               "('EM0-1', 'EM0', 'GEN001', 4, 'IM1-1'), ('EM0-2', 'EM0', 'GEN002', 4, 'IM1-2')");
    respuestas = {{"Contenedor", "C-9"}, {"Bodega", "7"}};
    answers().answerMessage(vbOK).text(QStringLiteral("Se Generó correctamente el documento: EM # 0000001"));
    GenerarEntrada(host).GenerarEM_Click();
    EXPECT_EQ(nombres, (QStringList{"TipoDocumento=EM/", "Bodega=1/puestos", "Contenedor=/v_contenedores_proceso"}));
    const QString id = Nueva();
    // The third party of the entry is the purchase's Proveedor, 800000004, whereas an entry made
    // from an order keeps the CodTercero.
    EXPECT_EQ(q("SELECT CONCAT_WS(' ', TipoDocumento, Puesto, CodTercero, DocumentoOrigen, OrigenCompra, MetodoGasto, "
                "Contenedor, Mes) FROM documentosentrada WHERE IdDocEnt = '" + id + "'"),
              "EM 7 800000004 IM1 IMP CUBICAJE C-9 2603");
    // Numbered in the session's branch whatever workstation was chosen.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Sucursal) FROM comprobantes_consec WHERE Comprobante = 'EM' AND ValorActual > 0"), "1");
    // One line of 6 boxes, since the second has nothing pending. Measures and weight are taken
    // from the purchase line here, not from the product.
    EXPECT_EQ(Lineas(id), "GEN001 6.00 12 12.5 1.00 2.00 3.00 4.500 0.00 IM1-1 " + id + "-1 1");
    // Everything received: nothing is asked.
    answers().answerMessage(vbOK).text(QStringLiteral("No hay Mercancia pendiente de esta Compra"));
    GenerarEntrada(host).GenerarEM_Click();
    // Still the single dialog of the first run.
    EXPECT_EQ(dialogos, 1);
}

TEST_F(HerramientasDocumentoTest, ASiaCompanysPurchaseLinesCarryTheirUnits) {
    Documento("IM1", "IM", {"GEN001|10|12|12.5"});
    Sesion().numTipoEmpresa = 2;
    respuestas = {{"Contenedor", "C-9"}};
    answers().answerMessage(vbOK).textContains(QStringLiteral("Se Generó correctamente"));
    GenerarEntrada(host).GenerarEM_Click();
    // Here the units are boxes times units per box, 10 x 12 = 120. Without this company type the
    // same kind of line is written with 0.00.
    EXPECT_EQ(q("SELECT Cant FROM itemsentradas WHERE IdSal = 'IM1-1'"), "120.00");
}

TEST_F(HerramientasDocumentoTest, APurchaseEntryRollsBackWholeOnAnEmptyContainerOrAFailingLine) {
    Documento("IM1", "IM", {"GEN001|10|12|12.5", "GEN002|4|6|2"});
    // No answer is set for the container, so it stays at its empty default and the entry is
    // refused.
    answers().answerMessage(vbOK).text(QStringLiteral("Debe especificar contenedor"));
    GenerarEntrada(host).GenerarEM_Click();
    EXPECT_EQ(Nueva(), "");
    // The second line's key is taken already: its insert fails.
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto) VALUES ('0000000001-2', 'X', 'GEN001')");
    respuestas = {{"Contenedor", "C-9"}};
    answers().answerMessage(vbOK).text(
        QStringLiteral("No se pudo insertar el Item No. 2 (GEN002) en el pedido, el proceso ha sido cancelado"));
    GenerarEntrada(host).GenerarEM_Click();
    EXPECT_EQ(Nueva(), "");
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = '0000000001'"), "0");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentos"), "0");
    EXPECT_FALSE(ed->TransaccionIniciada());
    // The voucher number went back with the rest: the next run takes the same one.
    raw().exec("DELETE FROM itemsentradas WHERE DocRelacionado = 'X'");
    answers().answerMessage(vbOK).text(QStringLiteral("Se Generó correctamente el documento: EM # 0000001"));
    GenerarEntrada(host).GenerarEM_Click();
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = '0000000001'"), "2");
}

TEST_F(HerramientasDocumentoTest, AVoucherTypeWithoutNumberingRollsBack) {
    Documento("PI1", "PI", {"GEN001|3|12|12.5"});
    // Typed in lower case, while the message expected below names the type as ZZ.
    respuestas = {{"TipoDocumento", "zz"}};
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se pudo obtener el numero del documento ZZ"));
    GenerarEntrada(host).CmdGenerarEntrada_Click();
    EXPECT_EQ(Nueva(), "");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentos"), "0");
}

// Missing parts come out empty and anything after the third is dropped, so "JABON|ACME|X1|SOBRA"
// gives X1 as the reference and loses SOBRA.
TEST(PartesNombre, MinimumDescriptionsSplitIntoTheirFirstThreeTrimmedParts) {
    struct Caso {
        const char* texto;
        const char* nombre;
        const char* marca;
        const char* referencia;
    } casos[] = {
        {"", "", "", ""},
        {"JABON", "JABON", "", ""},
        {" JABON | ACME ", "JABON", "ACME", ""},
        {"JABON|ACME|X1|SOBRA", "JABON", "ACME", "X1"},
        {"|ACME|", "", "ACME", ""},
    };
    for (const auto& c : casos) {
        const auto p = ExportarEntrada::Partes(QString::fromUtf8(c.texto));
        EXPECT_EQ(p.nombre, c.nombre) << c.texto;
        EXPECT_EQ(p.marca, c.marca) << c.texto;
        EXPECT_EQ(p.referencia, c.referencia) << c.texto;
    }
}

TEST_F(HerramientasDocumentoTest, AnEntrysSavedLinesGoToTheFacturaSheetAndOpen) {
    Documento("EB1", "EB", {"GEN001|3|12|12.5", "PAP002|2|6|0", "GEN002|1|1|1"});
    raw().exec("UPDATE documentosentrada SET NumeroDoc = '77' WHERE IdDocEnt = 'EB1'");
    // The first text has blanks around its parts and a fourth part, the second has no reference.
    // They fill the three PI columns of the sheet, while the other descriptions come from the
    // product's own fields.
    raw().exec("UPDATE productos SET NombreEspMin = CASE IdProd WHEN 'GEN001' THEN ' Jabon | Acme | J-1 | x' "
               "WHEN 'PAP002' THEN 'Lapicero|Bic' ELSE '' END");
    // A product without its commercial unit drops out of the sheet.
    raw().exec("UPDATE productos SET UndComercial = 'NO' WHERE IdProd = 'GEN002'");
    // The name proposed has the old .xls ending, but the file is expected as .xlsx, and the second
    // message has to say so.
    const QString propuesto = QDir(carpeta.path()).filePath("Excel/EB No 77.xls");
    const QString existente = QDir(carpeta.path()).filePath("Excel/otro.xlsx");
    QDir().mkpath(QDir(carpeta.path()).filePath("Excel"));
    {
        // The block closes this workbook application before the export runs, leaving just the file
        // on disk to be found.
        xl::Application a;
        a.workbooks().add().saveAs(existente);
    }
    // The first choice is a file that exists, so the tool warns and asks for a name again; the
    // second choice is free.
    answers().answerSaveFile(existente).title("Exportando datos de 77 a MS Excel");
    answers().answerMessage(vbOK).title("Ya existe el archivo");
    answers().answerSaveFile(propuesto);
    answers().answerMessage(vbOK).textContains(".xlsx");
    ExportarEntrada(host).Bt5_1_Click();
    const QString guardado = QDir(carpeta.path()).filePath("Excel/EB No 77.xlsx");
    ASSERT_EQ(abiertos, QStringList{guardado});
    xl::Application a;
    xl::Worksheet h = a.workbooks().open(guardado).worksheets().item(1);
    EXPECT_EQ(h.name(), "FACTURA");
    // Headings in row 10 and two lines below them, over eleven columns. The third line of the
    // entry is missing because its product has no commercial unit.
    EXPECT_EQ(h.usedRange().address(false), "A10:K12");
    QStringList filas;
    for (int f = 10; f <= 12; ++f) {
        QStringList c;
        for (int k = 1; k <= 11; ++k) {
            const Variant v = h.cells(f, k).value();
            // Numbers are written in one form whatever the cell's format, so 450 compares as
            // "450".
            c << (v.isNumber() ? QString::number(v.cDbl()) : v.toText());
        }
        filas << c.join('|');
    }
    // CANT is boxes times units and the total is CANT times the cost: 3 x 12 = 36 and 36 x 12.5 =
    // 450, then 2 x 6 = 12 at cost 0. A line without cost is still exported.
    EXPECT_EQ(filas, (QStringList{"CANT|UNDCOM|MARCA|REFERENCIA|DESCRIPCION|Vr.UNIT|Vr. TOTAL|MarcaPI|ReferenciaPI|NombrePI|IDENTRADA",
                                  "36|UNIDAD|GENERICA|300G|JABON EN BARRA|12.5|450|Acme|J-1|Jabon|EB1-1",
                                  "12|CAJA|GENERICA|CAJA X 12|LAPICERO NEGRO|0|0|Bic||Lapicero|EB1-2"}));
}

TEST_F(HerramientasDocumentoTest, AnExportEndsQuietlyWhenCancelledAndTellsAnEmptyEntry) {
    Documento("EB1", "EB", {"GEN001|3|12|12.5"});
    // An empty file name is the answer of a cancelled save dialog, which ends the export without
    // any message.
    answers().answerSaveFile(QString());
    ExportarEntrada(host).Bt5_1_Click();
    host.id = "NADA";
    answers().answerMessage(vbOK).text("No Hay Registros");
    ExportarEntrada(host).Bt5_1_Click();
    EXPECT_TRUE(abiertos.isEmpty());
    // Also holds when the folder was not made at all, as listing a directory that does not exist
    // gives an empty list.
    EXPECT_TRUE(QDir(QDir(carpeta.path()).filePath("Excel")).entryList(QDir::Files).isEmpty());
}

TEST_F(HerramientasDocumentoTest, TheStockRefreshAddsItsColumnOnceAndKeepsProductsTheViewLacks) {
    // The stock is what came in less what went out, over all workstations up to the session's
    // month: 10 - 3 = 7 from 2602 and 5 from 2603 make 12. The 100 of 2604 lie after that month
    // and are left out.
    raw().exec("DELETE FROM existencias");
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2602', 'GEN001', 10, 3), "
               "(5, '2603', 'GEN001', 5, 0), (1, '2604', 'GEN001', 100, 0)");
    Sesion().mesACT = QStringLiteral("2603");
    // Makes sure that the first run has to add the column. The second run then finds it there and
    // must not fail on it.
    raw().exec("ALTER TABLE productos DROP COLUMN IF EXISTS ExistTmp");
    answers().answerMessage(vbOK).text("Se han actualizado Existencias correctamente");
    ActualizarExistencias(host).CmdActualizarExist_Click();
    EXPECT_EQ(q("SELECT CONCAT(ExistTmp * 1e0, '|', (SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                "DATABASE() AND TABLE_NAME = 'productos' AND COLUMN_NAME = 'ExistTmp')) FROM productos WHERE IdProd = 'GEN001'"),
              "12|double(19,7)");
    // GEN002 has no stock rows, so the refresh must leave this value standing instead of setting
    // it to 0 or null.
    raw().exec("UPDATE productos SET ExistTmp = 4 WHERE IdProd = 'GEN002'");
    answers().answerMessage(vbOK).text("Se han actualizado Existencias correctamente");
    ActualizarExistencias(host).CmdActualizarExist_Click();
    EXPECT_EQ(q("SELECT ExistTmp * 1e0 FROM productos WHERE IdProd = 'GEN002'"), "4");
}

TEST_F(HerramientasDocumentoTest, AReceiptFillsWithWhatItsPurchaseStillOwesAskingShortagesAndExcess) {
    host.cfg = std::make_shared<appdef::cFormulario>();
    host.cfg->CodForm = QStringLiteral("P0113");
    raw().exec("DELETE FROM existencias");
    // Stock decides how much can be handed over: plenty of GEN001, 1 of the 4 units of GEN002, and
    // none of PAP001.
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN001', 100, 0), "
               "(1, '2603', 'GEN002', 1, 0), (1, '2603', 'PAP001', 0, 0)");
    Documento("FC1", "FC", {});
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant) VALUES ('FC1-1', 'FC1', 1, 'GEN001', 10), "
               "('FC1-2', 'FC1', 2, 'GEN002', 4), ('FC1-3', 'FC1', 3, 'PAP001', 2)");
    // An earlier receipt took 3 of the 2 notebooks.
    raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, DocumentoOrigen) VALUES ('R0', 'EM', 'FC1')");
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Recibido) VALUES ('R0-1', 'R0', 'PAP001', 3)");
    Documento("R1", "EM", {});
    raw().exec("UPDATE documentosentrada SET DocumentoOrigen = 'FC1' WHERE IdDocEnt = 'R1'");
    // Line keys continue from this counter, so it is read before the fill and the three new lines
    // are expected at n+1 to n+3.
    const int n = q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemsentradas'").toInt();
    answers().answerMessage(vbYes).text("Del articulo [DETERGENTE EN POLVO] se necesitan 4 pero Solo hay disponible 1\r\n"
                                        "¿Desea entregar estas 1 Unidades?");
    answers().answerMessage(vbYes).text("Del articulo [CUADERNO COSIDO] se ha entregado 1 Unidades mas de lo Facturado\r\n"
                                        "¿Desea Ajustarlo con un valor Negativo?");
    AutoLlenado(host).CmdEM_Click(0);
    // GEN001 is received whole as 10. GEN002 takes the 1 unit in stock, accepted by the first Yes.
    // PAP001 has 2 - 3 = -1 pending, written as a negative line by the second Yes. Cant stays 0
    // because a receipt fills Recibido.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS(' ', IdEntrada, Orden, CodProducto, Cant * 1e0, Recibido * 1e0) ORDER BY Orden "
                "SEPARATOR '; ') FROM itemsentradas WHERE DocRelacionado = 'R1'"),
              QString("R1-%1 %1 GEN001 0 10; R1-%2 %2 GEN002 0 1; R1-%3 %3 PAP001 0 -1").arg(n + 1).arg(n + 2).arg(n + 3));
    // Accepting the shortage marks the purchase as received, although 3 units of GEN002 were not
    // handed over.
    EXPECT_EQ(q("SELECT Estado FROM documentosentrada WHERE IdDocEnt = 'FC1'"), "RECIBIDO");
    EXPECT_EQ(host.enlaces, 1);

    // "PACK" takes away the lines with nothing received.
    raw().exec("UPDATE itemsentradas SET Recibido = 0 WHERE IdEntrada = 'R1-" + QString::number(n + 2) + "'");
    AutoLlenado(host).CmdEM_Click(1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = 'R1'"), "2");

    // Nothing pending any more: the purchase is marked, nothing written.
    raw().exec("UPDATE documentosentrada SET Estado = '' WHERE IdDocEnt = 'FC1'");
    raw().exec("DELETE FROM itemsentradas WHERE DocRelacionado IN ('R0', 'R1')");
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Recibido) VALUES ('R0-1', 'R0', 'GEN001', 10), "
               "('R0-2', 'R0', 'GEN002', 4), ('R0-3', 'R0', 'PAP001', 2)");
    answers().answerMessage(vbOK).text("Este documento se ha recibido en su Totalidad");
    AutoLlenado(host).CmdEM_Click(0);
    // Marked in lower case on this path and in capitals after a fill. The comparison here
    // distinguishes the two.
    EXPECT_EQ(q("SELECT Estado FROM documentosentrada WHERE IdDocEnt = 'FC1'"), "recibido");
}

TEST_F(HerramientasDocumentoTest, AReceiptRefusedOrFailingLeavesNoLineAndTheOriginUnmarked) {
    host.cfg = std::make_shared<appdef::cFormulario>();
    host.cfg->CodForm = QStringLiteral("P0113");
    raw().exec("DELETE FROM existencias");
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN001', 100, 0)");
    Documento("FC1", "FC", {});
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant) VALUES ('FC1-1', 'FC1', 1, 'GEN001', 10), "
               "('FC1-2', 'FC1', 2, 'GEN002', 4), ('FC1-3', 'FC1', 3, 'PAP001', 2)");
    Documento("R1", "EM", {});
    // R1 has no origin yet, so the fill stops at this message.
    answers().answerMessage(vbOK).text("Debe escoger el DocumentoOrigen Primero");
    AutoLlenado(host).CmdEM_Click(0);
    raw().exec("UPDATE documentosentrada SET DocumentoOrigen = 'FC1' WHERE IdDocEnt = 'R1'");
    // A shortage answered No: that product gets no line and the purchase stays open.
    answers().answerMessage(vbNo).textContains("DETERGENTE EN POLVO");
    answers().answerMessage(vbNo).textContains("CUADERNO COSIDO");
    AutoLlenado(host).CmdEM_Click(0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = 'R1'"), "1");
    EXPECT_EQ(q("SELECT Estado FROM documentosentrada WHERE IdDocEnt = 'FC1'"), "");
    // The second line's key is taken: the first does not stay either.
    raw().exec("DELETE FROM itemsentradas WHERE DocRelacionado = 'R1'");
    // Read again because the fill before has moved the counter.
    const int n = q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemsentradas'").toInt();
    raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto) VALUES ('R1-" + QString::number(n + 2) +
               "', 'X', 'GEN001')");
    // Gives the two products enough stock that no question comes up, so that the taken key is what
    // stops this run.
    raw().exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN002', 10, 0), "
               "(1, '2603', 'PAP001', 10, 0)");
    answers().answerMessage(vbOK).textContains("Ocurrio un error durante el proceso de AutoLlenado");
    AutoLlenado(host).CmdEM_Click(0);
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = 'R1'"), "0");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST(AgruparFacturas, MarksRatesLimitsAndMissingCustomersSplitTheInvoices) {
    using L = ImportarItems::LineaMarca;
    // cant and porIva stay at 1 so that the price alone makes a line's amount. Blanks and case in
    // the mark are kept as given.
    auto linea = [](const char* marca, int iva, double precio = 1) {
        L l;
        l.marca = Variant(QString::fromLatin1(marca));
        l.iva = iva;
        l.cant = 1;
        l.precio = precio;
        l.porIva = 1;
        return l;
    };
    auto repetir = [](int n, const L& l) { return QList<L>(n, l); };
    // Five lines of 5000000 add up to 25000000 and a sixth still joins them. At 6000000 each, the
    // fifth takes the sum from 24000000 to 30000000, stays, and closes the invoice, leaving 2 of
    // the 7 lines for the next. By count, 70 lines split as 32, 32 and 6.
    struct Caso {
        const char* nombre;
        QList<L> lineas;
        const char* esperado;  // number:customer:lines per invoice
    } casos[] = {
        {"two marks with two rates each",
         {linea("A", 0), linea("A", 0), linea("A", 19), linea("B", 0), linea("B", 19)},
         "10:C-A:2 11:C-A:1 12:C-B:1 13:C-B:1"},
        {"32 lines at most", repetir(70, linea("A", 0)), "10:C-A:32 11:C-A:32 12:C-A:6"},
        {"the line crossing the amount stays", repetir(7, linea("A", 0, 6000000)), "10:C-A:5 11:C-A:2"},
        {"exactly the amount does not split", repetir(6, linea("A", 0, 5000000)), "10:C-A:6"},
        {"blanks around the mark do not split, case does",
         {linea("A", 0), linea(" A ", 0), linea("a", 0)},
         "10:C-A:2 11:C-a:1"},
        {"a mark without customer skips its number", {linea("X", 0), linea("X", 0), linea("A", 0)}, "10::0 11:C-A:1"},
    };
    // Gives mark X no customer. Its group comes back with an empty customer and no lines but keeps
    // number 10, so the next invoice is 11.
    const auto cliente = [](const QString& marca) { return marca == QStringLiteral("X") ? QString() : QStringLiteral("C-") + marca; };
    for (const auto& c : casos) {
        QStringList r;
        // 10 is the first number to hand out.
        for (const auto& f : ImportarItems::Agrupar(c.lineas, cliente, 10))
            r << QStringLiteral("%1:%2:%3").arg(f.numero).arg(f.cliente).arg(f.lineas.size());
        EXPECT_EQ(r.join(u' '), QString::fromLatin1(c.esperado)) << c.nombre;
    }
}

TEST_F(HerramientasDocumentoTest, APurchaseIsInvoicedPerCustomerMarkFromTheTypedNumberInItsTypedMonth) {
    auto& r = raw();
    r.exec("SET FOREIGN_KEY_CHECKS = 0");
    r.exec("DELETE FROM itemssalidas");
    r.exec("DELETE FROM documentossalida");
    r.exec("SET FOREIGN_KEY_CHECKS = 1");
    // Both marks have a third party, but only the first is also a customer, so MK2 must be
    // reported and left out.
    r.exec("INSERT IGNORE INTO terceros (IdTercero, Nombre, Codigo) VALUES ('910000001', 'CLIENTE MARCA', 'MK1'), "
           "('910000002', 'SIN ROL', 'MK2')");
    r.exec("INSERT IGNORE INTO clientes (IdCliente) VALUES ('910000001')");
    r.exec("INSERT INTO preciob (CodProducto, PrecioVenta01) VALUES ('GEN001', 1500), ('GEN002', 800) "
           "ON DUPLICATE KEY UPDATE PrecioVenta01 = VALUES(PrecioVenta01)");
    Documento("FC1", "FC", {"GEN001|1|1|1", "GEN002|1|1|1", "GEN001|1|1|1"});
    r.exec("UPDATE itemsentradas SET Cant = 2, MarcaClt = CASE Orden WHEN 2 THEN 'MK2' ELSE ' MK1' END WHERE DocRelacionado = 'FC1'");
    answers().answerMessage(vbYes).text("Está seguro que desea generar las Facturas de Venta").title("Advertencia...");
    // The date typed decides the month of the invoice, 2604, although the session works in 2603.
    answers().answerInput("2026/04/15").title("Tenga cuidado...");
    answers().answerInput("70").title("Advertencia...");
    answers().answerMessage(vbYes).title("Advertencia esto no se puede deshacer").textContains("Mes << 04 >>");
    answers().answerMessage(vbOK).text("No se genero la factura para MK2Porque el Cliente no Existe o no tiene Marca");
    answers().answerMessage(vbOK).text("Se han generado 1 Facturas desde 70 Hasta: 70");
    ImportarItems(host).FacturarPorMarcaCliente();
    EXPECT_ALL_ANSWERED();
    const QString id = q("SELECT IdDocSal FROM documentossalida WHERE TipoDocumento = 'FV'");
    EXPECT_EQ(q("SELECT CONCAT_WS(' ', NumeroDoc, FormaPago, Fecha, Mes, CodTercero, Puesto) FROM documentossalida WHERE IdDocSal = '" +
                id + "'"),
              "70 1 2026-04-15 2604 910000001 1");
    // The quantity is the line's Cant and the price comes from preciob. The two blanks before MK1
    // are the separator and the mark's own leading blank, which is copied unchanged.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS(' ', CodProducto, Cant * 1e0, ValorUnit * 1e0, MarcaClt) ORDER BY Orden SEPARATOR '; ') "
                "FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
              "GEN001 2 1500  MK1; GEN001 2 1500  MK1");

    // A number an invoice holds already: nothing written.
    answers().answerMessage(vbYes);
    answers().answerInput("2026/04/15");
    answers().answerInput("70");
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).text("La factura FV # 70 ya existe. No se genero ninguna factura");
    ImportarItems(host).FacturarPorMarcaCliente();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentossalida"), "1");
}

// Uses the same host pointed at exits: S1 is the document on screen, guide G1 is where the goods
// come from, and S0 and S2 are other exits of the same guide. Every exit starts without a second
// party, so the copy of it can be seen on all three.
class AutoLlenadoGuiaTest : public HerramientasDocumentoTest {
protected:
    void SetUp() override {
        HerramientasDocumentoTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& r = raw();
        r.exec("SET FOREIGN_KEY_CHECKS = 0");
        r.exec("DELETE FROM itemssalidas");
        r.exec("DELETE FROM documentossalida");
        r.exec("SET FOREIGN_KEY_CHECKS = 1");
        // The guide: boxes without units, units and boxes, a line taken whole, an empty line.
        r.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, Tercero2) VALUES ('G1', 'EM', '800000004')");
        r.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, CantCajas, UndEmp, M1, M2, M3, "
               "PesoKg, CostoUS) VALUES ('G1-1', 'G1', 1, 'GEN001', 0, 5, 12, 1, 2, 3, 4.5, 12.5), "
               "('G1-2', 'G1', 2, 'GEN002', 10, 2, 6, 0.5, 0.25, 2, 0, 2.25), "
               "('G1-3', 'G1', 3, 'PAP001', 3, 0, 1, 1, 1, 1, 0, 1), ('G1-4', 'G1', 4, 'PAP002', 0, 0, 1, 1, 1, 1, 0, 1)");
        r.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, DocumentoOrigen) VALUES ('S0', 'SB', 'G1'), "
               "('S1', 'SB', 'G1'), ('S2', 'SB', 'G1')");
        // S0 takes the 3 units of G1-3, which leaves nothing of that line for the other exits.
        r.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, IdEnt) VALUES ('S0-1', 'S0', 'PAP001', 3, 'G1-3')");
        // The three names change together because the host builds its queries from them.
        host.tabla = "documentossalida";
        host.llave = "IdDocSal";
        host.items = "itemssalidas";
        host.id = "S1";
    }
    // The last line key given for exits. Read before a fill, it tells the keys the new lines will
    // get.
    int Contador() { return q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemssalidas'").toInt(); }
    // Hides the base method of the same name and reads exit lines instead. A document without
    // lines gives an empty text.
    QString Lineas(const QString& doc) {
        return q("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS(' ', IdSalida, Orden, CodProducto, CantCajas, Disp, UndEmp, M1, M2, M3, "
                 "PesoKg, CostoUS * 1e0, DesSinExis, IdEnt) ORDER BY Orden SEPARATOR '; '), '') FROM itemssalidas "
                 "WHERE DocRelacionado = '" + doc + "'");
    }
};

TEST_F(AutoLlenadoGuiaTest, AnEmptyExitTakesTheGuidesAvailableLinesAndEveryExitItsSecondParty) {
    const int n = Contador();
    answers().answerMessage(vbYes).text("Esta seguro que desea Autollenar el documento? ");
    AutoLlenadoGuia(host).cmdAutoLlenar_Click();
    EXPECT_ALL_ANSWERED();
    // Units none but boxes left: the line comes with 0, as the guide's available units say.
    EXPECT_EQ(Lineas("S1"), QString("S1-%1 %1 GEN001 0.00 0.00 12 1.00 2.00 3.00 4.500 12.5 0 G1-1; "
                                     "S1-%2 %2 GEN002 10.00 10.00 6 0.50 0.25 2.00 0.000 2.25 0 G1-2")
                                 .arg(n + 1)
                                 .arg(n + 2));
    EXPECT_EQ(host.enlaces, 1);
    // A missing second party would show as "-", so three equal values mean that every exit
    // received the guide's.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(IFNULL(Tercero2, '-') ORDER BY IdDocSal) FROM documentossalida"),
              "800000004,800000004,800000004");
}

TEST_F(AutoLlenadoGuiaTest, ANoStillCopiesTheSecondPartyAndAnApprovedExitIsNeverFilled) {
    // The second party is copied before the answer counts, so even a No has written to S2, which
    // is not the document on screen.
    answers().answerMessage(vbNo);
    AutoLlenadoGuia(host).cmdAutoLlenar_Click();
    EXPECT_EQ(q("SELECT Tercero2 FROM documentossalida WHERE IdDocSal = 'S2'"), "800000004");
    raw().exec("UPDATE documentossalida SET Aprobado = 1 WHERE IdDocSal = 'S1'");
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).text("Este documento ya fue Aprobado. No se puede Autollenar").title("Soporte Tecnico - TelvarSQL");
    AutoLlenadoGuia(host).cmdAutoLlenar_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas("S1"), "");
    // Nothing left on the guide.
    raw().exec("UPDATE itemsentradas SET Cant = 0, CantCajas = 0 WHERE DocRelacionado = 'G1'");
    host.id = "S2";
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).text("No hay Mcia Disponible...");
    AutoLlenadoGuia(host).cmdAutoLlenar_Click();
    EXPECT_ALL_ANSWERED();
}

TEST_F(AutoLlenadoGuiaTest, AFailingLineLeavesNoneOfTheFill) {
    const int n = Contador();
    // Takes the key that the second line, GEN002, will ask for. The first line goes in before it
    // and must be undone.
    raw().exec(QString("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto) VALUES ('S1-%1', 'X', 'GEN001')").arg(n + 2));
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).textContains("Ocurrio un error Autollenando el producto [GEN002]");
    AutoLlenadoGuia(host).cmdAutoLlenar_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas("S1"), "");
    // A failed fill does not bind the window again.
    EXPECT_EQ(host.enlaces, 0);
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(AutoLlenadoGuiaTest, AnExitWithLinesIsBroughtInLineWithItsGuideAndGetsTheLinesItLacks) {
    const int n = Contador();
    // An existing line tied to G1-1 with units per box 1 and without measures or cost. Together
    // with the 24 set on the guide next, it shows which values are brought over.
    raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, UndEmp, IdEnt) VALUES "
               "('S1-A', 'S1', 1, 'GEN001', 1, 'G1-1')");
    raw().exec("UPDATE itemsentradas SET UndEmp = 24 WHERE IdEntrada = 'G1-1'");
    answers().answerMessage(vbYes);
    answers().answerMessage(vbYes).text("El Documento Actual tiene Items. \r¿Desea Actualizar Datos?").title("Reprocesar Autollenado");
    // Every exit of the guide is brought in line: S1's line and the one S0 took.
    answers().answerMessage(vbOK).text("Se Actualizaron 2 Registros");
    AutoLlenadoGuia(host).cmdAutoLlenar_Click();
    EXPECT_ALL_ANSWERED();
    // G1-2 is in no exit yet and has goods; G1-4 is in none but has nothing; G1-3 went with S0.
    EXPECT_EQ(Lineas("S1"), QString("S1-A 1 GEN001 0.00 0.00 24 1.00 2.00 3.00 4.500 12.5 0 G1-1; "
                                     "S1-%1 %1 GEN002 10.00 10.00 6 0.50 0.25 2.00 0.000 2.25 0 G1-2")
                                 .arg(n + 1));
}

TEST(ImportarItemsTrap, AnExpressionErrorIsToldWithItsOwnTextAndTheAnswerKept) {
    // One answer is queued for three errors, so the other two must return their reaction without
    // raising a box here.
    answers().answerMessage(vbRetry).title("Error inesperado").text(
        "Ocurrio el error 3077:  Probablemente esta usando caracteres no validos en la expresion \r<<  >>");
    EXPECT_EQ(ImportarItems::ReaccionError({QStringLiteral("Fila"), 3077, QStringLiteral("Syntax error")}), StepRunner::Reaction::Retry);
    EXPECT_EQ(ImportarItems::ReaccionError({QStringLiteral("Archivo"), 32755, QString()}), StepRunner::Reaction::Abort);
    EXPECT_EQ(ImportarItems::ReaccionError({QStringLiteral("Fila"), 5, QString()}), StepRunner::Reaction::Ask);
    EXPECT_ALL_ANSWERED();
}

// The copy from a second database: the origin is a database of a second private server, started
// for this suite alone and opened through the replaceable opener the way an Access file would be.
class SincronizacionTest : public HerramientasDocumentoTest {
protected:
    // Starts the second server once for the whole suite, after the base has its database. If it
    // cannot start, the reason is kept in problem_ and db_ is dropped, which leaves the same state
    // as a base that found no database.
    static void SetUpTestSuite() {
        HerramientasDocumentoTest::SetUpTestSuite();
        if (!db_) return;
        try {
            servidor_ = std::make_unique<test::LoopbackServer>(QStringLiteral("127.0.0.4"));
            servidor_->start();
        } catch (const std::exception& e) {
            problem_ = QString::fromUtf8(e.what());
            servidor_.reset();
            db_.reset();
        }
    }
    // Stops the second server first and then lets the base release its own.
    static void TearDownTestSuite() {
        servidor_.reset();
        HerramientasDocumentoTest::TearDownTestSuite();
    }
    void SetUp() override {
        HerramientasDocumentoTest::SetUp();
        if (IsSkipped() || HasFailure()) return;
        // Named after the company database, so two runs with different databases do not share an
        // origin.
        origenBD = db().name() + QStringLiteral("_ori");
        {
            // Connects without naming a database, since the origin does not exist yet. The block
            // closes this connection before the tables are made.
            test::RawOdbc admin(test::connectionString(Origen(), QString()));
            admin.exec("DROP DATABASE IF EXISTS `" + origenBD + "`");
            admin.exec("CREATE DATABASE `" + origenBD + "` CHARACTER SET utf8mb4");
        }
        // The columns are made to differ from the copy's in accent, case and type, and the rows
        // hold a number as text, nulls and quotes, so one run goes through each of those
        // conversions.
        o().exec("CREATE TABLE clientes_ori (Codigo varchar(10) NOT NULL, `Nómbre` varchar(40), Valor varchar(20), "
                 "Orden int, Nota varchar(20), PRIMARY KEY (Codigo))");
        o().exec("INSERT INTO clientes_ori VALUES ('A1', 'Ana', '1.234,5', 7, 'n1'), ('B2', 'Beto', NULL, 8, NULL), "
                 "('C3', 'Ca''rlos', '2', 9, 'n''3')");
        auto& r = raw();
        r.exec("DROP TABLE IF EXISTS copia_clientes");
        r.exec("CREATE TABLE copia_clientes (codigo varchar(10) NOT NULL, Nombre varchar(40) NOT NULL DEFAULT 'SIN', "
               "Valor decimal(12,2) DEFAULT NULL, Orden int DEFAULT NULL, Nota varchar(20) DEFAULT 'nada', PRIMARY KEY (codigo))");
        // B2 is there already and has to be updated, while A1 and C3 have to be inserted. Its
        // values are chosen so that a null from the origin can be told from an overwrite.
        r.exec("INSERT INTO copia_clientes VALUES ('B2', 'Viejo', 5, 1, 'queda')");
        r.exec("DELETE FROM sincronizar");
        r.exec("INSERT INTO sincronizar (Orden, Incluir, OrigenAcces, TablaMySQL, NomLlave, IdxLlave) VALUES "
               "(1, -1, 'clientes_ori', 'copia_clientes', 'Codigo', 0)");
        // Notes the file asked for and hands back a connection to the second server, so no Access
        // file is needed.
        Sincronizacion::InstalarAbridorOrigen([this](const QString& archivo) {
            abiertos << archivo;
            return AbrirOrigen();
        });
        // Notes each permission code asked for and answers with permitir, which a test can turn
        // off.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, auto&&...) {
            permisos << codigo;
            return permitir;
        });
        // Has no extension, so the opener is expected to receive this path with .mdb added.
        Sesion().bdOrigen = QStringLiteral("C:\\QUILLON\\datos");
    }
    // The hooks go first, since the lambdas hold a pointer to this fixture. Then the origin
    // database is dropped while its server runs, and the base comes last.
    void TearDown() override {
        Sincronizacion::InstalarAbridorOrigen({});
        GeneralPRG::InstalarAutorizar({});
        ado::setStatementObserver({});
        origen_.reset();
        if (servidor_ && !origenBD.isEmpty()) {
            servidor_->start();  // after a test that killed it
            test::RawOdbc(test::connectionString(Origen(), QString())).exec("DROP DATABASE IF EXISTS `" + origenBD + "`");
        }
        HerramientasDocumentoTest::TearDown();
    }
    static test::ServerInfo Origen() { return servidor_->info(); }
    std::unique_ptr<dbaccess::TsrADO> AbrirOrigen() { return test::openTsrADO(origenBD, Origen()); }
    // The origin database, for setting up and checking its rows.
    test::RawOdbc& o() {
        // Opened on first use, and again after a reset. A test that has killed the server relies
        // on this to get a working connection.
        if (!origen_) origen_ = std::make_unique<test::RawOdbc>(test::connectionString(Origen(), origenBD));
        return *origen_;
    }
    // Nulls are shown as "-", because CONCAT_WS would otherwise leave them out and shift the
    // remaining values.
    QString Copia() {
        return q("SELECT GROUP_CONCAT(CONCAT_WS(' ', codigo, Nombre, IFNULL(Valor, '-'), IFNULL(Orden, '-'), IFNULL(Nota, '-')) "
                 "ORDER BY codigo SEPARATOR '; ') FROM copia_clientes");
    }
    int Diario() { return q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'diario'").toInt(); }
    inline static std::unique_ptr<test::LoopbackServer> servidor_;
    std::unique_ptr<test::RawOdbc> origen_;
    QString origenBD;
    QStringList abiertos, permisos;
    bool permitir = true;
};

TEST_F(SincronizacionTest, TheListCopiesEachTableByItsKeyInsertingAndUpdating) {
    // The three origin rows take d+1 to d+3 in key order, the updated one included.
    const int d = Diario();
    answers().answerMessage(vbOK).title("Proceso Terminado").text(
        "\r\n--------------------------------------------------\r\nTabla o Vista: copia_clientes\r\nSe insertaron 2 Registos \r\n"
        "Se Actualizaron 1 Registros\r\n--------------------------------------------------\r\n");
    Sincronizacion(host).cmdSinccro_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(abiertos, QStringList{"C:\\QUILLON\\datos.mdb"});
    EXPECT_EQ(permisos, QStringList{"12_300"});
    // Accent and case make no field question, but only a column of the same name is written (the
    // accented one is not); the thousands and comma come as a number; a null leaves the column as
    // it was (or at its default); the integer Orden takes the journal counter.
    EXPECT_EQ(Copia(), QString("A1 SIN 1234.50 %1 n1; B2 Viejo 5.00 %2 queda; C3 SIN 2.00 %3 n'3").arg(d + 1).arg(d + 2).arg(d + 3));
}

TEST_F(SincronizacionTest, ARefusedRowAmongManyIsCountedAndTheRestSaved) {
    auto& r = raw();
    o().exec("DELETE FROM clientes_ori");
    o().exec("ALTER TABLE clientes_ori MODIFY Nota varchar(60)");
    // The note of D6 is longer than the 20 characters the copy allows, so the server refuses that
    // row alone. The key with a quote, E'3, checks that keys are escaped when the rows are
    // updated.
    o().exec("INSERT INTO clientes_ori VALUES ('D4', 'd', '1', 0, 'x'), ('D5', 'd', '2', 0, 'x'), "
             "('D6', 'd', '3', 0, 'demasiado larga para la columna'), ('D7', 'd', '4', 0, 'x'), ('E''3', 'e', '10,5', 0, 'y'), "
             "('E1', 'e', '11', 0, 'y'), ('E2', 'e', '12', 0, 'y')");
    r.exec("INSERT INTO copia_clientes (codigo, Nombre) VALUES ('E''3', 'Viejo'), ('E1', 'Viejo'), ('E2', 'Viejo')");
    const int d = Diario();
    answers().answerMessage(vbOK).title("Proceso Terminado").textContains(
        "Se insertaron 3 Registos \r\nSe Actualizaron 3 Registros\r\nNo se pudieron guardar 1 Registros\r\n");
    Sincronizacion(host).cmdSinccro_Click();
    EXPECT_ALL_ANSWERED();
    // D6 is missing and so is %3: the refused row had used up counter value d+3, and D7 carries
    // d+4. The arg() calls fill the lowest marker left, so the gap in the numbering does no harm.
    // B2 is not at the origin and stays untouched.
    EXPECT_EQ(Copia(), QString("B2 Viejo 5.00 1 queda; D4 SIN 1.00 %1 x; D5 SIN 2.00 %2 x; D7 SIN 4.00 %4 x; E'3 Viejo 10.50 %5 y; "
                               "E1 Viejo 11.00 %6 y; E2 Viejo 12.00 %7 y")
                           .arg(d + 1)
                           .arg(d + 2)
                           .arg(d + 4)
                           .arg(d + 5)
                           .arg(d + 6)
                           .arg(d + 7));
}

TEST_F(SincronizacionTest, TheFileButtonStopsWithoutOriginRightOrWhileEditing) {
    // While the window is being edited the button does nothing and says nothing, so no answer is
    // queued. The run without permission below is just as silent.
    host.editando = true;
    Sincronizacion(host).cmdSinccro_Click();
    host.editando = false;
    permitir = false;
    Sincronizacion(host).cmdSinccro_Click();
    permitir = true;
    Sesion().bdOrigen.clear();
    answers().answerMessage(vbOK).text("No se ha establecido una Base de Datos para sincronizar");
    Sincronizacion(host).cmdSinccro_Click();
    // The ending is recognised in any case, so the path reaches the opener unchanged. The opener
    // then gives no connection, which brings the other message.
    Sesion().bdOrigen = QStringLiteral("x.MDB");
    Sincronizacion::InstalarAbridorOrigen([this](const QString& a) {
        abiertos << a;
        return std::unique_ptr<dbaccess::TsrADO>();
    });
    answers().answerMessage(vbOK).text("No se ha abierto una Base de Datos para sincronizar");
    Sincronizacion(host).cmdSinccro_Click();
    EXPECT_ALL_ANSWERED();
    // One path, from the last run: the runs before it stopped without trying to open anything.
    EXPECT_EQ(abiertos, QStringList{"x.MDB"});
    EXPECT_EQ(Copia(), "B2 Viejo 5.00 1 queda");
}

TEST_F(SincronizacionTest, ADuplicatedKeyOrARefusedFieldStopsTheRunKeepingWhatWasSaved) {
    // Without the key the copy can hold C3 twice, which makes it impossible to tell which row to
    // update.
    raw().exec("ALTER TABLE copia_clientes DROP PRIMARY KEY");
    raw().exec("INSERT INTO copia_clientes (codigo, Nombre) VALUES ('C3', 'Uno'), ('C3', 'Dos')");
    raw().exec("INSERT INTO sincronizar (Orden, Incluir, OrigenAcces, TablaMySQL, NomLlave, IdxLlave) VALUES "
               "(2, -1, 'clientes_ori', 'copia_clientes', 'Codigo', 0)");
    answers().answerMessage(vbOK).textContains("Genera valores duplicados");
    // A1 was inserted and B2 updated before C3 stopped the run. Those two stay, as the count below
    // confirms for A1.
    answers().answerMessage(vbOK).title("Proceso Cancelado").textContains("Se insertaron 1 Registos \r\nSe Actualizaron 1 Registros");
    Sincronizacion(host).cmdSinccro_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT COUNT(*) FROM copia_clientes WHERE codigo = 'A1'"), "1");

    // Names that differ: No stops before any row.
    raw().exec("DELETE FROM sincronizar WHERE Orden = 2");
    // Renamed so that the second column no longer matches the origin's. A difference in accent
    // alone is not asked about, a different name is.
    raw().exec("ALTER TABLE copia_clientes CHANGE Nombre Apellido varchar(40)");
    answers().answerMessage(vbNo).title("Advertencia").text(
        "<< copia_clientes >> Los Campos Origen y Destino no concuerdan Nómbre Vs Apellido\r\n¿Desea Continuar?");
    answers().answerMessage(vbOK).title("Proceso Cancelado");
    Sincronizacion(host).cmdSinccro_Click();
    EXPECT_ALL_ANSWERED();
}

TEST_F(SincronizacionTest, TheSecondConnectionButtonAsksAndTellsOnlyACancel) {
    // Without a second connection the button tells so and stops, but the permission has been asked
    // for by then, which is why it appears twice below.
    Sesion().sincroAbierta = false;
    answers().answerMessage(vbOK).text("No se ha abierto una Base de Datos para sincronizar");
    Sincronizacion(host).cmdSincro_Click();
    auto origen = AbrirOrigen();
    ASSERT_TRUE(origen);
    host.connOS = origen.get();
    Sesion().sincroAbierta = true;
    // The confirmation is the only box of a run that ends well, so one that goes through shows no
    // closing message.
    answers().answerMessage(vbYes).textContains("migrar datos de QUILLON");
    Sincronizacion(host).cmdSincro_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(permisos, (QStringList{"ST_101", "ST_101"}));
    // B2, which was there before, and the inserted A1 and C3.
    EXPECT_EQ(q("SELECT COUNT(*) FROM copia_clientes"), "3");
    // A whole query in the list is the file button's: this one puts SELECT * FROM before it.
    raw().exec("UPDATE sincronizar SET OrigenAcces = 'select * from clientes_ori'");
    answers().answerMessage(vbYes);
    answers().answerMessage(vbOK).textContains("Ocurrio un error importando el Grupo << copia_clientes >>");
    answers().answerMessage(vbOK).text("Este proceso ha sido Cancelado");
    Sincronizacion(host).cmdSincro_Click();
    EXPECT_ALL_ANSWERED();
}

// The origin server dies as a crash would while the first table's rows go in; restarted on its
// data, the run repeated leaves each origin row once in this database, by either button (the
// window's connection reconnects, the file's opens anew).
TEST_F(SincronizacionTest, TheOriginServerKilledMidCopyThenRestartedAndTheRunRepeated) {
    auto& r = raw();
    o().exec("CREATE TABLE uno (Codigo varchar(10) NOT NULL PRIMARY KEY, Nombre varchar(40), Cantidad int)");
    // seq_1_to_1200 is a table of MariaDB's sequence engine. So many rows do not fit in one batch,
    // and the kill below needs a second one.
    o().exec("INSERT INTO uno SELECT CONCAT('U', LPAD(seq, 5, '0')), CONCAT('uno ', seq), seq FROM seq_1_to_1200");
    o().exec("CREATE TABLE dos (Codigo varchar(10) NOT NULL PRIMARY KEY, Nombre varchar(40), Cantidad int)");
    o().exec("INSERT INTO dos SELECT CONCAT('D', seq), CONCAT('dos ', seq), seq FROM seq_1_to_50");
    r.exec("DELETE FROM sincronizar");
    r.exec("INSERT INTO sincronizar (Orden, Incluir, OrigenAcces, TablaMySQL, NomLlave, IdxLlave) VALUES "
           "(1, -1, 'uno', 'copia_uno', 'Codigo', 0), (2, -1, 'dos', 'copia_dos', 'Codigo', 0)");
    // Without a key of their own: a row copied twice would stay twice.
    const auto Filas = [](test::RawOdbc& c, const QString& tabla) {
        return c.rows("SELECT Codigo, Nombre, Cantidad FROM " + tabla + " ORDER BY Codigo, Nombre, Cantidad");
    };
    // Runs the whole sequence once for each button, starting again from fresh copies.
    for (const bool ventana : {true, false}) {
        SCOPED_TRACE(ventana ? "window's connection" : "file");
        for (const char* t : {"copia_uno", "copia_dos"}) {
            r.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
            r.exec(QStringLiteral("CREATE TABLE %1 (Codigo varchar(10) NOT NULL, Nombre varchar(40), Cantidad int)").arg(QLatin1String(t)));
        }
        // Half of the first table there already, out of date.
        r.exec("INSERT INTO copia_uno SELECT CONCAT('U', LPAD(seq, 5, '0')), 'viejo', 0 FROM seq_1_to_600");
        auto origen = AbrirOrigen();
        ASSERT_TRUE(origen);
        host.connOS = origen.get();
        Sesion().sincroAbierta = true;
        // The window's button asks first.
        const auto Correr = [&](const std::function<void()>& respuestas) {
            if (ventana) answers().answerMessage(vbYes).textContains("migrar datos de QUILLON");
            respuestas();
            if (ventana)
                Sincronizacion(host).cmdSincro_Click();
            else
                Sincronizacion(host).cmdSinccro_Click();
            EXPECT_ALL_ANSWERED();
        };

        // Killed before the first table's second batch.
        int lotes = 0;
        // Counts the writes that name the copy and leaves its SELECTs out. The observer is called
        // before a statement goes, so the kill comes with one batch written and the second about
        // to go.
        ado::setStatementObserver([&](const ado::Connection&, const QString& sql) {
            if (sql.contains(QStringLiteral("copia_uno")) && !sql.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) &&
                ++lotes == 2)
                servidor_->kill();
        });
        Correr([&] {
            answers().answerMessage(vbNo).textContains("Ha perdido conexion con el servidor");
            answers().answerMessage(vbOK).textContains("Ocurrio un error importando el Grupo << copia_dos >>");
            if (ventana)
                answers().answerMessage(vbOK).text("Este proceso ha sido Cancelado");
            else
                answers().answerMessage(vbOK).title("Proceso Cancelado");
        });
        ado::setStatementObserver({});
        EXPECT_FALSE(servidor_->running());
        // The error is told for the second table, and none of its rows arrived.
        EXPECT_EQ(q("SELECT COUNT(*) FROM copia_dos"), "0");

        servidor_->start();  // on the same data
        // The checking connection was lost with the server. Dropping it makes o() open a new one.
        origen_.reset();
        // The window's connection is asked to reconnect; the file opens a new one.
        Correr([&] {
            if (ventana)
                answers().answerMessage(vbYes).textContains("Ha perdido conexion con el servidor");
            else
                answers().answerMessage(vbOK).title("Proceso Terminado");
        });
        for (const char* t : {"uno", "dos"}) {
            SCOPED_TRACE(t);
            // Compares whole rows, not counts, so a row left out, repeated or still holding its
            // old values would show.
            EXPECT_EQ(Filas(r, QStringLiteral("copia_") + QLatin1String(t)), Filas(o(), QLatin1String(t)));
        }
        // The connection is destroyed at the end of this pass, so the host must not keep pointing
        // at it.
        host.connOS = nullptr;
    }
}

TEST(ArchivoOrigen, TheAccessExtensionIsAddedOnlyWhenMissing) {
    // Blanks around the name are trimmed before the ending is added. An ending that is there
    // already is accepted in any case and kept as typed.
    EXPECT_EQ(Sincronizacion::ArchivoOrigen(" datos "), "datos.mdb");
    EXPECT_EQ(Sincronizacion::ArchivoOrigen("datos.MdB"), "datos.MdB");
    // The file opener: a file that is not there opens nothing.
    QTemporaryDir carpeta;
    EXPECT_FALSE(Sincronizacion::AbrirOrigen(carpeta.filePath(QStringLiteral("falta.mdb"))));
}

TEST_F(SincronizacionTest, TheStockCopyWritesTheMonthsCountPerProductAndWorkstation) {
    auto& r = raw();
    r.exec("DELETE FROM existencias");
    o().exec("CREATE TABLE qsexistencias (sqid varchar(20), CodProduct varchar(15), Puesto int, Exist double, "
             "Mes varchar(4))");
    // In sqid order: two counts of GEN001 for workstations 1 and 7, one of month 2602, one of a
    // product this database lacks, and GEN003 behind it, which is reached only if the copy gets
    // past the refused row.
    o().exec("INSERT INTO qsexistencias VALUES ('GEN0011', 'GEN001', 1, 12.5, '2603'), "
             "('GEN0017', 'GEN001', 7, 3, '2603'), ('GEN0021', 'GEN002', 1, 99, '2602'), ('GEN0025', 'NADA', 1, 1, '2603'), "
             "('GEN0031', 'GEN003', 1, 4, '2603')");
    r.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, Llave) VALUES (1, '2603', 'GEN001', 10, '1-2603-GEN001'), "
           "(1, '2602', 'GEN001', 6, '1-2602-GEN001')");
    auto origen = AbrirOrigen();
    ASSERT_TRUE(origen);
    host.connOS = origen.get();
    Sesion().sincroAbierta = true;
    // With this value the second connection counts as a foreign database and is copied from. The
    // value LOCAL further down turns the copy off.
    Sesion().generar = QStringLiteral("ACCES");
    const QList<Sincronizacion::Plantilla> plantillas = Sincronizacion(host).PlantillasSincro();
    ASSERT_EQ(plantillas.size(), 3);
    // The second of the three templates is the stock one. Its destination query is reused below
    // with origin queries that filter by month and fix the order.
    const Sincronizacion::Plantilla& stock = plantillas[1];
    EXPECT_EQ(stock.origen, "select sqid, codproduct, puesto, exist from qsexistencias;");
    const auto Stock = [this] {
        return q("SELECT GROUP_CONCAT(CONCAT_WS(' ', Puesto, Mes, CodProducto, EntPAP * 1e0, IFNULL(ConteoFisico * 1e0, '-'), Llave) "
                 "ORDER BY Mes, Puesto, CodProducto SEPARATOR '; ') FROM existencias");
    };
    // The month parameter picks the origin's rows; a product this database lacks is refused and
    // ends the copy with what was saved before it kept.
    EXPECT_FALSE(Sincronizacion(host).SincronizarCT(
        "select sqid, codproduct, puesto, exist from qsexistencias where mes = [CodMes] order by sqid", stock.destino, 0,
        "Existencias"));
    // Workstation 1 keeps its 10 units in and gains the count 12.5. Workstation 7 gets a new row
    // with key 7-2603-GEN001. The row of 2602 is unchanged, and GEN003 is absent because the copy
    // ended before it.
    EXPECT_EQ(Stock(), "1 2602 GEN001 6 - 1-2602-GEN001; 1 2603 GEN001 10 12.5 1-2603-GEN001; 7 2603 GEN001 0 3 7-2603-GEN001");

    // Run again without the refused row: the same rows, updated in place, and the rest added.
    o().exec("DELETE FROM qsexistencias WHERE sqid = 'GEN0025'");
    o().exec("UPDATE qsexistencias SET Exist = 2 WHERE sqid = 'GEN0017'");
    // The month parameter is written in small letters this time and must still be filled in.
    EXPECT_TRUE(Sincronizacion(host).SincronizarCT(
        "select sqid, codproduct, puesto, exist from qsexistencias where mes = [codmes] order by sqid", stock.destino, 0,
        "existencias"));
    EXPECT_EQ(Stock(), "1 2602 GEN001 6 - 1-2602-GEN001; 1 2603 GEN001 10 12.5 1-2603-GEN001; 1 2603 GEN003 0 4 1-2603-GEN003; "
                       "7 2603 GEN001 0 2 7-2603-GEN001");

    // The program's own database as the second one: nothing to copy.
    Sesion().generar = QStringLiteral("LOCAL");
    o().exec("UPDATE qsexistencias SET Exist = 50");
    // Returns true because copying nothing is no failure. The 50 written at the origin must not
    // appear in any count.
    EXPECT_TRUE(Sincronizacion(host).SincronizarCT(stock.origen, stock.destino, 0, "existencias"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM existencias WHERE ConteoFisico = 50"), "0");

    Sesion().sincroAbierta = false;
    answers().answerMessage(vbOK).text("No se ha abierto una Base de Datos para sincronizar");
    EXPECT_TRUE(Sincronizacion(host).PlantillasSincro().isEmpty());
    EXPECT_ALL_ANSWERED();
}

TEST_F(SincronizacionTest, ThePurgeDeletesUnlistedProductsWithTheirStockKeepingThoseDocumentsUse) {
    auto& r = raw();
    r.exec("SET FOREIGN_KEY_CHECKS = 0");
    for (const char* t : {"existencias", "itemssalidas", "documentossalida"}) r.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    r.exec("SET FOREIGN_KEY_CHECKS = 1");
    o().exec("CREATE TABLE productos (IdProd varchar(15), Activo tinyint)");
    // SER001 is listed with Activo at 0 and is deleted like a product that is not listed. GEN003
    // is missing from the list, and so is A'B, which comes next.
    o().exec("INSERT INTO productos VALUES ('GEN001', -1), ('GEN002', -1), ('PAP001', -1), "
             "('PAP002', -1), ('A', -1), ('SER001', 0)");
    // A is the beginning of A'B, and the second key has a quote in it. Deleting A'B must escape
    // the quote and leave A and its stock alone.
    r.exec("INSERT INTO productos (IdProd, NomProd) VALUES ('A', 'UNO'), ('A''B', 'DOS')");
    r.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, Llave) VALUES (1, '2603', 'A', 'a'), (1, '2603', 'A''B', 'ab'), "
           "(1, '2603', 'GEN003', 'g3'), (1, '2603', 'SER001', 's1')");
    // A line of an entry uses GEN003, which is what makes its deletion fail.
    Documento("E1", "EM", {"GEN003|1|1|1"});
    auto origen = AbrirOrigen();
    ASSERT_TRUE(origen);
    host.connOS = origen.get();
    const auto Productos = [this] { return q("SELECT GROUP_CONCAT(IdProd ORDER BY IdProd) FROM productos"); };
    const auto Stock = [this] { return q("SELECT GROUP_CONCAT(CodProducto ORDER BY CodProducto) FROM existencias"); };

    // A product documents still use is refused; Abort keeps what was deleted before it.
    answers().answerMessage(vbAbort).title("Error inesperado << Describir >>").textContains("itemsentradas");
    Sincronizacion(host).SincronizarDO("PRODUCTOS");
    EXPECT_ALL_ANSWERED();
    // A'B came before GEN003 and is gone together with its stock. SER001 comes after it and was
    // not reached.
    EXPECT_EQ(Productos(), "A,GEN001,GEN002,GEN003,PAP001,PAP002,SER001");
    EXPECT_EQ(Stock(), "A,GEN003,SER001");

    // Ignore goes on with the rest: each leaves with its stock, the refused one keeps its own.
    answers().answerMessage(vbIgnore).title("Error inesperado << Describir >>");
    // The name is given in small letters here and in capitals before; both choose the same purge.
    Sincronizacion(host).SincronizarDO("productos");
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Productos(), "A,GEN001,GEN002,GEN003,PAP001,PAP002");
    EXPECT_EQ(Stock(), "A,GEN003");
    // The product's cost rows go with it as well.
    EXPECT_EQ(q("SELECT COUNT(*) FROM costos WHERE CodProducto = 'SER001'"), "0");

    answers().answerMessage(vbAbort).title("Error inesperado << Describir >>");
    // No table of this name was made at the origin. The error is asked about in the same box as a
    // refused deletion.
    Sincronizacion(host).SincronizarDO("proveedores");
    EXPECT_ALL_ANSWERED();
}
