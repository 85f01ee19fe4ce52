// The container windows' workbook buttons: the costing workbook's link, the purchase-data
// import at fixed columns and the container export over a host of the test's own, and the
// invoicing window's goods import, each with workbooks the tests write and read back.
#include "ContenedorSuite.h"

#include "BarraEstado.h"
#include "ExportarContenedor.h"
#include "GeneralPRG.h"
#include "RejillaEsp.h"
#include "frmFacturacionEsp.h"
#include "ImportarDatosCompra.h"
#include "VincularLibro.h"
#include "Workbook.h"

#include <QFile>

using namespace telvar;
using namespace telvar::containers;
using fixtures::HostPrueba;
using telvar::test::answers;

namespace {

using Celdas = QList<QPair<QString, Variant>>;   // address, value

// A workbook of the given sheets (name, cells), saved under `ruta`.
void Libro(const QString& ruta, const QList<QPair<QString, Celdas>>& hojas) {
    // A scratch spreadsheet application serves this one call, so nothing of it is shared with the
    // application that the window under test opens later.
    xl::Application app;
    // A new workbook may come with several sheets and has to keep at least one. It is cut down to
    // one sheet, which the first entry of `hojas` takes over, so the saved file holds just the
    // sheets asked for.
    xl::Workbook libro = app.workbooks().add();
    while (libro.worksheets().count() > 1) libro.worksheets().item(2).del();
    bool primera = true;
    for (const auto& [nombre, celdas] : hojas) {
        // Each further sheet goes after the last one: the empty Worksheet fills the "before" place
        // and the last sheet the "after" place. The file's sheet order is therefore the order of
        // `hojas`.
        xl::Worksheet h = primera ? libro.worksheets().item(1)
                                  : libro.worksheets().add(xl::Worksheet(), libro.worksheets().item(libro.worksheets().count()));
        primera = false;
        h.setName(nombre);
        // Cells are written in list order, so an address given twice keeps its last value.
        for (const auto& [dir, v] : celdas) h.range(dir).setValue(v);
    }
    // Saving comes first because close(false) drops whatever is not yet saved.
    libro.saveAs(ruta);
    libro.close(false);
}

// Cells are compared as text. An empty cell reads as "", so five empty cells joined by bars give
// "||||", and a numeric zero reads as "0".
QString T(const xl::Worksheet& h, const QString& dir) { return h.range(dir).value().toText(); }

}  // namespace

// Runs the container windows' workbook buttons against a finished container C1. Each test queues
// its answers first, since the click asks its questions while it runs. It then clicks on a window
// built over `host`, and checks what `abridor` was told to open, what the saved workbook holds and
// what the tables hold.
class LibrosTest : public fixtures::ContenedorSuite<LibrosTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be looked for here before the connection and the container are used.
        if (IsSkipped() || HasFailure()) return;
        // The staging table starts empty, because the tests compare its whole contents and its row
        // count.
        raw().exec("DELETE FROM productos_facturacion");
        // The host gets a plain pointer and `ed` stays with the fixture.
        host.ed = ed.get();
        host.salida = QStringLiteral("C1");
        Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"));
        // TERMINADO is the state that lets the link and the export go on. Tests of the state check
        // overwrite it themselves.
        raw().exec("UPDATE contenedores SET Estado = 'TERMINADO' WHERE Salida = 'C1'");
    }
    QString Ruta(const QString& nombre) { return carpeta.filePath(nombre); }

    // Held by the fixture because the windows are temporaries built over it. Values set on it
    // before a click are what that window sees.
    HostPrueba host;
};

// The state is checked before the file question: the refusal rounds queue one message and no file
// answer, so a file question there would find nothing prepared.
TEST_F(LibrosTest, LinkRefusesAContainerInProcessBeforeAskingTheFile) {
    // The values carry their SQL quotes because they are pasted into the UPDATE. An empty state is
    // refused with the same PROCESO text as 'proceso'.
    for (const char* estado : {"'proceso'", "''"}) {
        SCOPED_TRACE(estado);
        raw().exec(QStringLiteral("UPDATE contenedores SET Estado = %1 WHERE Salida = 'C1'").arg(QLatin1String(estado)));
        answers().answerMessage(vbOK).text(
            QStringLiteral("Este proceso no se puede realizar en este momento, Porque este Contenedor esta en << PROCESO >>"));
        VincularLibro(host).cmdVincular_Click();
        EXPECT_ALL_ANSWERED();
    }
    // With the state allowed, the same click gets as far as the file question. Cancelling it ends
    // the run with no workbook shown.
    raw().exec("UPDATE contenedores SET Estado = 'TERMINADO' WHERE Salida = 'C1'");
    answers().cancel(Question::Kind::OpenFile);
    VincularLibro(host).cmdVincular_Click();
    EXPECT_TRUE(abridor.abiertos.isEmpty());
}

// Rows 2 to 7 of the goods sheet each stand for one way a row can be matched, and the five added
// columns are then read back row by row.
TEST_F(LibrosTest, LinkWritesTheColumnsFromGuideLinesProductsOrDefaultsAndLeavesALinkedSheetAlone) {
    // The apostrophe in the product name also has to survive the lookup by name, which row 3
    // relies on.
    raw().exec("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial) VALUES "
               "('APO1', 'GALLETA D''ONOFRIO', 'GENERICA', 'X1', 'GEN', 'PAQ')");
    // MK1 is what the sheet's column C holds for this third party. Row 4 carries OTRO there
    // instead, and so finds its product but no guide line.
    raw().exec("UPDATE terceros SET Codigo = 'MK1' WHERE IdTercero = '900000002'");
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "1", "1", "1");
    LineaSB(QStringLiteral("SB1"), 2, QStringLiteral("APO1"), "1", "1", "1");
    // Another container's line of the same goods is never taken.
    Contenedor(QStringLiteral("C2"), QStringLiteral("'CONSOLIDADO'"));
    Guia(QStringLiteral("SB2"), QStringLiteral("C2"));
    LineaSB(QStringLiteral("SB2"), 1, QStringLiteral("GEN001"), "1", "1", "1");

    // R1 is the last heading in row 1, which puts the five added columns at S to W. A fixture with
    // a heading further right would move them, and the reads below with them.
    Celdas costeo{{"A1", Variant(QStringLiteral("POS"))}, {"R1", Variant(QStringLiteral("ULTIMA"))}};
    auto fila = [&](int r, const char* marcaClt, const char* ref, const char* nombre, const char* marca) {
        costeo << qMakePair(QStringLiteral("C%1").arg(r), Variant(QString::fromUtf8(marcaClt)))
               << qMakePair(QStringLiteral("D%1").arg(r), Variant(QString::fromUtf8(ref)))
               << qMakePair(QStringLiteral("F%1").arg(r), Variant(QString::fromUtf8(nombre)))
               << qMakePair(QStringLiteral("G%1").arg(r), Variant(QString::fromUtf8(marca)));
    };
    fila(2, "MK1", "300G", "JABON EN BARRA", "GENERICA");      // right below the headers: never linked
    fila(3, "MK1", "X1", "GALLETA D'ONOFRIO", "GENERICA");     // a guide line of the container
    fila(4, "OTRO", "300G", "JABON EN BARRA", "GENERICA");     // a product only
    fila(5, "MK1", "Z", "NO EXISTE", "GENERICA");              // nowhere
    fila(6, "MK1", "X1", "  ", "GENERICA");                    // no goods row
    fila(7, "mk1", "x1", "galleta d'onofrio", "GENERICA");     // the same line again, as the filter compares
    // The workbook is built and closed before the click, since the window opens the file by its
    // path.
    const QString ruta = Ruta(QStringLiteral("costeo.xlsx"));
    Libro(ruta, {{QStringLiteral("COSTEO"), costeo}});

    answers().answerOpenFile(ruta);
    VincularLibro(host).cmdVincular_Click();
    EXPECT_ALL_ANSWERED();
    // Fatal on purpose: if the window did not finish with this file, reading it back would tell
    // nothing.
    ASSERT_EQ(abridor.abiertos, QStringList{ruta});

    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    const xl::Worksheet h = libro.worksheets().item(QStringLiteral("COSTEO"));
    // Joins the added columns S to W of one row, so that a single comparison covers which column
    // each value landed in.
    auto fil = [&](int r) {
        QStringList v;
        for (const char* c : {"S", "T", "U", "V", "W"}) v << T(h, QString::fromLatin1(c) + QString::number(r));
        return v.join(u'|');
    };
    EXPECT_EQ(fil(1), "IDITEM|CODIGO|CATEGORIA|UNDCOMER|IDSB");
    EXPECT_EQ(fil(2), "||||");
    EXPECT_EQ(fil(3), "C1-0003|APO1|GEN|PAQ|SB1-2");
    // Found through the products alone: the code, category and unit come from the catalogue and
    // the guide column stays empty.
    EXPECT_EQ(fil(4), "C1-0004|GEN001|ASE|UND|");
    // With no match the row's own key serves as its product code, and category 1000 and unit 1 are
    // the defaults.
    EXPECT_EQ(fil(5), "C1-0005|C1-0005|1000|1|");
    EXPECT_EQ(fil(6), "||||");
    // Lower case makes no difference to the match, but the key still follows the row, so one guide
    // line can be given to two rows.
    EXPECT_EQ(fil(7), "C1-0007|APO1|GEN|PAQ|SB1-2");
    const xl::Worksheet resumen = libro.worksheets().item(QStringLiteral("Resumen"));
    // A1 and B1 are joined without a bar, so label and code read as one text. B2 is written as 0,
    // a rate the purchase import refuses, so it has to be filled in before that import.
    EXPECT_EQ(T(resumen, "A1") + T(resumen, "B1") + u'|' + T(resumen, "B2") + u'|' + T(resumen, "B3"), "SALIDA: C1|0|IdSalida");
    const xl::Worksheet categorias = libro.worksheets().item(QStringLiteral("Categorias"));
    // The catalogue sheets are added but hidden, so they are reached by name here.
    EXPECT_EQ(categorias.visible(), xl::xlSheetHidden);
    EXPECT_EQ(T(categorias, "A1") + u'|' + T(categorias, "A2") + u'|' + T(categorias, "B5"), "IdCategoria|ASE|SERVICIOS");
    EXPECT_EQ(libro.worksheets().item(QStringLiteral("UnidadesCom")).visible(), xl::xlSheetHidden);
    // Released before the second click, which opens and saves the same file.
    libro.close(false);

    // Linked already: nothing is written, the workbook is still saved and shown.
    raw().exec("UPDATE productos SET Categoria = 'PAP' WHERE IdProd = 'APO1'");
    // The product now has category PAP. If the second link wrote the columns again, U3 would turn
    // from GEN to PAP, so the old value shows that the sheet was left alone.
    answers().answerOpenFile(ruta);
    VincularLibro(host).cmdVincular_Click();
    // Two openings in all: the second click shows the workbook even though it added nothing.
    EXPECT_EQ(abridor.abiertos.size(), 2);
    xl::Workbook otra = app.workbooks().open(ruta);
    EXPECT_EQ(T(otra.worksheets().item(QStringLiteral("COSTEO")), "U3"), "GEN");
}

// The missing goods sheet is noticed only after the other sheets have been added. The message
// therefore does not undo them, and the workbook is saved and shown all the same.
TEST_F(LibrosTest, LinkWithoutAGoodsSheetSavesTheSheetsItAdded) {
    const QString ruta = Ruta(QStringLiteral("sin.xlsx"));
    // The lower-case name is deliberate: this sheet is taken as the summary, and no other one is
    // made beside it.
    Libro(ruta, {{QStringLiteral("resumen"), {{"B1", Variant(QStringLiteral("OTRO"))}}}});
    answers().answerOpenFile(ruta);
    answers().answerMessage(vbOK).text(QStringLiteral("No existe una Hoja  llamada << COSTEO >>"));
    VincularLibro(host).cmdVincular_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(abridor.abiertos, QStringList{ruta});
    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    // A summary of another container is left as it is.
    EXPECT_EQ(T(libro.worksheets().item(QStringLiteral("Resumen")), "B1"), "OTRO");
    // One sheet was there and two were added. The existing summary accounts for the difference
    // from a workbook that starts without one.
    EXPECT_EQ(libro.worksheets().count(), 3);
}

// One import run meets a complete row, a row without description, a repeated key and two refused
// rows. The bad rows do not stop the good ones, and the closing message names them by sheet row.
TEST_F(LibrosTest, PurchaseImportWritesStagingRowsAtFixedColumnsAndTellsTheRefusedOnes) {
    // The apostrophe before C1 must not reach the table: the stored Salida is plain C1. B2 is the
    // rate that is repeated on each staged row.
    const Celdas resumen{{"B1", Variant(QStringLiteral("'C1"))}, {"B2", Variant(3500.25)}};
    // F1 is the only heading, which is enough because the values are found by column letter and
    // not by title.
    Celdas costeo{{"F1", Variant(QStringLiteral("DESCRIPCION"))}};
    auto fila = [&](int r, const Celdas& c) {
        for (const auto& [col, v] : c) costeo << qMakePair(col + QString::number(r), v);
    };
    fila(2, {{"A", Variant(QStringLiteral("P1"))}, {"B", Variant(QStringLiteral("UND"))}, {"C", Variant(QStringLiteral("MK1"))},
             {"D", Variant(QStringLiteral("300G"))}, {"F", Variant(QStringLiteral("JABON EN BARRA"))},
             {"G", Variant(QStringLiteral("GENERICA"))}, {"H", Variant(24)}, {"I", Variant(1.25)}, {"O", Variant(5000)},
             {"Q", Variant(19)}, {"S", Variant(QStringLiteral("C1-0002"))}, {"T", Variant(QStringLiteral("GEN001"))},
             {"U", Variant(QStringLiteral("ASE"))}, {"V", Variant(QStringLiteral("UND"))}});
    // Column F is empty, so this is no goods line: it is passed over and is not among the refused
    // rows, whose list starts at row 6.
    fila(3, {{"C", Variant(QStringLiteral("MK1"))}, {"D", Variant(QStringLiteral("X"))}, {"S", Variant(QStringLiteral("C1-0003"))}});
    // Rows 4 and 5 share the key C1-0004. They end as one staged row with the later quantity, 30,
    // instead of two rows or a refusal.
    fila(4, {{"F", Variant(QStringLiteral("SOLO NOMBRE"))}, {"S", Variant(QStringLiteral("C1-0004"))}});
    fila(5, {{"F", Variant(QStringLiteral("SOLO NOMBRE, OTRA VEZ"))}, {"H", Variant(30)}, {"S", Variant(QStringLiteral("C1-0004"))}});
    // A product code that is not in the catalogue refuses the row, while the blank code of row 4
    // is accepted and stored as NULL.
    fila(6, {{"F", Variant(QStringLiteral("X"))}, {"S", Variant(QStringLiteral("C1-0006"))}, {"T", Variant(QStringLiteral("NOEXISTE"))}});
    // Text in a number column is refused with a message that names the column, not read as zero.
    fila(7, {{"F", Variant(QStringLiteral("Y"))}, {"S", Variant(QStringLiteral("C1-0007"))}, {"H", Variant(QStringLiteral("muchos"))}});
    const QString ruta = Ruta(QStringLiteral("compra.xlsx"));
    Libro(ruta, {{QStringLiteral("Resumen"), resumen}, {QStringLiteral("Costeo"), costeo}});

    answers().answerOpenFile(ruta);
    answers().answerMessage(vbOK).textContains(QStringLiteral("Proceso terminado\n\nNo se importaron estas filas:\nFila 6: "));
    ImportarDatosCompra(host).CmdImportarDatos_Click();
    EXPECT_ALL_ANSWERED();
    // The closing message was the last question asked, so its full text is still there to be
    // searched for the second refused row.
    EXPECT_TRUE(answers().asked().last().text.contains(QStringLiteral("Fila 7: la columna Cant no es un numero")));
    const auto filas = [&] {
        // IFNULL turns a missing product code into "-", which keeps it apart from an empty text
        // such as the one in IdSB.
        return raw().rows("SELECT IDITEM, Salida, TasaCambio, IFNULL(CodProducto, '-'), Cant, CostoUS, PrecioVenta, IVA, IdSB, "
                          "POSICION, UnidadCom FROM productos_facturacion ORDER BY IDITEM");
    };
    // The values come back with the decimals of their columns: 1.25 reads 1.250000 in CostoUS and
    // 24 reads 24.00 in Cant. Empty number cells are stored as zeros.
    const QList<QStringList> esperadas{
        {"C1-0002", "C1", "3500.2500", "GEN001", "24.00", "1.250000", "5000.0000", "19.00000", "", "P1", "UND"},
        {"C1-0004", "C1", "3500.2500", "-", "30.00", "0.000000", "0.0000", "0.00000", "", "", ""}};
    EXPECT_EQ(filas(), esperadas);

    // Imported already: "No" leaves the rows as they are.
    raw().exec("UPDATE productos_facturacion SET Cant = 1");
    answers().answerOpenFile(ruta);
    answers().answerMessage(vbNo).text(QStringLiteral("Parece que ya importo los datos de esta Salida. \n¿Desea reprocesarla?"));
    ImportarDatosCompra(host).CmdImportarDatos_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Cant) FROM productos_facturacion"), "1.00,1.00");
}

// The checks run in a fixed order: the summary sheet, its two values, then the goods sheet. The
// cases with a bad summary also lack a goods sheet and still get the summary's message.
TEST_F(LibrosTest, PurchaseImportStopsOnAWrongSummaryOrNoGoodsSheet) {
    struct Caso {
        const char* nombre;
        QList<QPair<QString, Celdas>> hojas;
        const char* mensaje;
    } casos[] = {
        {"sin resumen", {{QStringLiteral("Costeo"), {}}},
         "No se encontro la Hoja Resumen, Es necesario validar este Archivo con la SIA"},
        {"tasa cero", {{QStringLiteral("RESUMEN"), {{"B1", Variant(QStringLiteral("C1"))}, {"B2", Variant(0)}}}},
         "Los datos de la Hoja Resumen estan incorrectos"},
        {"sin salida", {{QStringLiteral("Resumen"), {{"B2", Variant(3000)}}}}, "Los datos de la Hoja Resumen estan incorrectos"},
        {"sin costeo", {{QStringLiteral("Resumen"), {{"B1", Variant(QStringLiteral("C1"))}, {"B2", Variant(3000)}}}},
         "No existe una Hoja llamada << Costeo >>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The case name is also the file name, so each case reads a workbook of its own.
        const QString ruta = Ruta(QString::fromLatin1(c.nombre) + QStringLiteral(".xlsx"));
        Libro(ruta, c.hojas);
        answers().answerOpenFile(ruta);
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        ImportarDatosCompra(host).CmdImportarDatos_Click();
        EXPECT_ALL_ANSWERED();
    }
    // Counted once after all the cases, so a row left by one of them would show here.
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos_facturacion"), "0");
}

// Follows one export from the state warning through the right and the file name to the three
// sheets. The goods come from the guide and the host's own query, so no billing data is needed.
TEST_F(LibrosTest, ExportWritesGeneralDataGoodsAndInvoiceBlocksPerClientAndSupplier) {
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "1", "1");
    // The host's numbered texts stand for the window's fields. Number 2 goes to B3 of the general
    // sheet with its description beside it in C3; 4, 9 and 7 go to B4, B6 and B8 of the invoice.
    host.textos = {{1, "10/03/2026"}, {2, "800000004"}, {4, "MSCU123"}, {5, "S-9"}, {7, "NAVIERA"}, {8, "CALI"}, {9, "VAPOR 1"}};
    host.descripciones = {{2, "IMPORTADORA DEL EXTERIOR"}};
    // One SELECT serves as a template: %1 is the client, %2 the supplier, %3 the boxes and %4 the
    // line's id. The padded and lower-case texts are there to be trimmed and put in capitals.
    const QString linea = QStringLiteral(
        "SELECT '%1' IdCliente, '%2' IdProveedor, 'CLIENTE %1' NomCliente, 'PROV %2' Proveedor, 'C1' Contenedor, "
        "DATE('2026-03-04') FechaSal, 'MK' MarcaCliente, 'R1' Referencia, %3 CantCajas, 12 UndEmp, 'UND' UnidadComercial, "
        "' jabon fino ' NombreFiscal, 'GEN' Marca, 1.5 CostoUS, 0.5 M1, 0.5 M2, 0.5 M3, ' jabon ' NomProd, 'gen001' codproducto, "
        "NULL Piezas, %4 IdSalida");
    // Client A comes, then B, then A again. A new block starts whenever the client changes from
    // one line to the next, so the second A is not joined to the first.
    host.sqlDetalle = linea.arg("A", "X", "0", "7") + QStringLiteral(" UNION ALL ") + linea.arg("B", "X", "2", "8") +
                      QStringLiteral(" UNION ALL ") + linea.arg("A", "X", "1", "9");
    // The answer ends in .xls, while the file that exists ends in .xlsx. The clash is found only
    // if the name is completed before looking for it on the disk.
    const QString ocupado = Ruta(QStringLiteral("ocupado.xls"));
    // Opening the temporary for writing creates the empty file, and its destructor closes it at
    // the end of the statement.
    QFile(ocupado + u'x').open(QIODevice::WriteOnly);
    const QString ruta = Ruta(QStringLiteral("salida.xlsx"));

    // TERMINADO is not yet CERRADO, so the export warns and then goes on.
    answers().answerMessage(vbOK).text(
        QStringLiteral("Este contenedor esta Listo, pero aun no se ha Cerrado\rPuede descargar los Datos solo para Revisar"))
        .title(QStringLiteral("Advertencia..."));
    answers().answerSaveFile(ocupado);
    answers().answerMessage(vbOK).title(QStringLiteral("Ya existe el archivo"));
    // After the taken name the file question is asked again, and the second name is the one used.
    answers().answerSaveFile(ruta);
    ExportarContenedor(host).Bt5_1_Click();
    EXPECT_ALL_ANSWERED();
    // The right was asked for once, although the file name was asked for twice.
    EXPECT_EQ(pedidos, QStringList{"07_050"});
    EXPECT_EQ(acciones, QStringList{"FORZARAUT"});
    ASSERT_EQ(abridor.abiertos, QStringList{ruta});

    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    // Fatal, because the lines below take the sheets by position up to the third.
    ASSERT_GE(libro.worksheets().count(), 3);
    EXPECT_EQ(libro.worksheets().item(1).name() + u'|' + libro.worksheets().item(2).name() + u'|' + libro.worksheets().item(3).name(),
              "FACTURA|Relacion de Mcia|Informacion Gral");
    const xl::Worksheet gral = libro.worksheets().item(3);
    EXPECT_EQ(T(gral, "B1") + u'|' + T(gral, "B3") + u'|' + T(gral, "C3"), "C1|800000004|IMPORTADORA DEL EXTERIOR");
    const xl::Worksheet rel = libro.worksheets().item(2);
    EXPECT_EQ(T(rel, "A1"), "RELACIÓN DE MERCANCÍA FACTURA No. C1");
    // The goods relation has its titles in row 11 and its first line, the one from guide SB1, in
    // row 12.
    EXPECT_EQ(T(rel, "A11") + u'|' + T(rel, "A12") + u'|' + T(rel, "C12"), "Contenedor|C1|GEN001");
    const xl::Worksheet f = libro.worksheets().item(1);
    EXPECT_EQ(T(f, "A1") + u'|' + T(f, "B4") + u'|' + T(f, "B6") + u'|' + T(f, "B8"), "FACTURA COMERCIAL No. C1|MSCU123|VAPOR 1|NAVIERA");
    EXPECT_EQ(f.range("A1").font().size(), 20);
    // Three blocks: A, B, then A again; each heading five rows, its column titles, its lines.
    EXPECT_EQ(T(f, "B14") + u'|' + T(f, "C14") + u'|' + T(f, "C18"), "CLIENTE:|CLIENTE A|04/03/2026");
    EXPECT_EQ(T(f, "A19") + u'|' + T(f, "P19") + u'|' + T(f, "S19"), "MARCA|PaìsOrigen|CantNac");
    EXPECT_TRUE(f.range("B14").font().bold());
    QStringList l20;
    for (const char* c : {"C", "E", "H", "L", "M", "N", "O", "P", "Q", "S"}) l20 << T(f, QString::fromLatin1(c) + "20");
    // With 0 boxes the volume in L is 0.5 x 0.5 x 0.5 x 0 = 0, yet C and S still show 12. Q
    // carries the line's id, 7.
    EXPECT_EQ(l20.join(u'|'), "12|JABON FINO|0|0|JABON|GEN001|0||7|12");
    EXPECT_EQ(T(f, "C25") + u'|' + T(f, "C36"), "CLIENTE B|CLIENTE A");
    // Row 42 is the line of the third block, six rows below its start at 36. It has one box, so
    // the volume is 0.5 x 0.5 x 0.5 x 1 = 0.125.
    EXPECT_DOUBLE_EQ(f.range("L42").value().cDbl(), 0.125);
}

// Three stops in the order the export meets them: state, right, lines. Each step clears the
// obstacle before it, and none of them gets to the file question.
TEST_F(LibrosTest, ExportStopsWithoutStateRightOrLines) {
    raw().exec("UPDATE contenedores SET Estado = '' WHERE Salida = 'C1'");
    answers().answerMessage(vbOK).text(
        QStringLiteral("Este proceso no se puede realizar en este momento, Porque este Contenedor esta en << PROCESO >>"));
    ExportarContenedor(host).Bt5_1_Click();
    EXPECT_ALL_ANSWERED();
    // CERRADO passes the state check without the warning that TERMINADO gives. With the right
    // denied, the click then ends without a message prepared here.
    raw().exec("UPDATE contenedores SET Estado = 'CERRADO' WHERE Salida = 'C1'");
    negados = {QStringLiteral("07_050")};
    ExportarContenedor(host).Bt5_1_Click();
    // The right has to be given back, or the next click would stop there again and never look at
    // the lines.
    negados.clear();
    host.lineasVisibles = false;
    answers().answerMessage(vbOK).text(QStringLiteral("No Hay Registros"));
    ExportarContenedor(host).Bt5_1_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(abridor.abiertos.isEmpty());
}

namespace {

// The position in this list is the column of the sheet: IDITEM is A, CODIGO is B and CODIGO_IVA is
// Q. The line values in the tests follow this order, and the read-backs of column B rely on it.
const QStringList kCabeceraCosteo = {"IDITEM",  "CODIGO",      "CATEGORIA",  "UNDCOMERCIAL", "POSICION", "UNIDAD",
                                     "CLIENTE", "REFERENCIA",  "MARCAPROD",  "DESCRIPCION",  "COSTOBASE", "GASTO",
                                     "COSTOUS", "PRECIOVENTA", "CANT",       "IVA",          "CODIGO_IVA"};

// A "Costeo" sheet: the header row, then one row per line (values in header order).
Celdas Costeo(const QList<QVariantList>& lineas, QStringList cabecera = kCabeceraCosteo) {
    Celdas c;
    // One letter per column, so it serves up to 26 columns; the 17 headings end at Q.
    const auto dir = [](int col, int fila) { return QString(QChar(u'A' + col)) + QString::number(fila); };
    for (int k = 0; k < cabecera.size(); ++k) c << qMakePair(dir(k, 1), Variant(cabecera[k]));
    for (int f = 0; f < lineas.size(); ++f)
        for (int k = 0; k < lineas[f].size(); ++k) {
            const QVariant& v = lineas[f][k];
            // QVariant() leaves the cell unwritten, whereas a QString() is still a string and goes
            // on to be written as empty text.
            if (v.isNull()) continue;
            // Strings stay text, so codes such as 900555001 are not turned into numbers;
            // everything else is written as a double.
            c << qMakePair(dir(k, f + 2), v.typeId() == QMetaType::QString ? Variant(v.toString()) : Variant(v.toDouble()));
        }
    return c;
}

Celdas Resumen(const QString& salida, double tasa) {
    Celdas c{{"A1", Variant(QStringLiteral("SALIDA"))}, {"A2", Variant(QStringLiteral("TASA"))}, {"B2", Variant(tasa)}};
    // An empty code leaves B1 unwritten, which gives the summary without a container. The rate is
    // written even when it is 0.
    if (!salida.isEmpty()) c << qMakePair(QStringLiteral("B1"), Variant(salida));
    return c;
}

}  // namespace

// Runs the invoicing window's import and preparation. Each test writes a workbook, queues the
// answers, clicks, and reads the staging table, the catalogues and the saved file.
class ImportarFacturacionTest : public fixtures::ContenedorSuite<ImportarFacturacionTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM productos_facturacion");
        // The status bar is registered before the window is built and stays registered until the
        // window is gone.
        GeneralPRG::RegistrarBarraEstado(&principal);
        w = std::make_unique<frmFacturacionEsp>();
    }
    void TearDown() override {
        // The reverse of SetUp: the window goes first, while bar and database are still there,
        // then the bar's pointer is withdrawn before the bar itself is destroyed. Resetting an
        // empty `w` does no harm when SetUp returned early.
        w.reset();
        GeneralPRG::RegistrarBarraEstado(nullptr);
        ContenedorSuite::TearDown();
    }
    // The import of the workbook at `ruta`, the questions after the file answered by `luego`.
    void Importar(const QString& ruta, const std::function<void()>& luego = {}) {
        // The file answer is queued ahead of those of `luego`, the order in which the window asks.
        answers().answerOpenFile(ruta);
        if (luego) luego();
        w->cmdImportarDatos_Click();
    }
    QString Ruta(const QString& nombre) { return carpeta.filePath(nombre); }
    // The staging rows as one text, in key order. Multiplying by 1e0 turns a decimal into a
    // double, so 4100.0000 reads 4100. An empty table makes GROUP_CONCAT return NULL, which
    // becomes "". CONCAT_WS leaves NULLs out, so a missing value shortens its row.
    QString Staging() {
        return q("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', IDITEM, Salida, TasaCambio * 1e0, MarcaClt, CodProducto, Cant * 1e0, "
                 "CostoUS * 1e0, PrecioVenta * 1e0) ORDER BY IDITEM SEPARATOR ';'), '') FROM productos_facturacion");
    }

    BarraEstado principal{4};  // the main window's status bar
    // Declared after the bar, so it would also be destroyed before it.
    std::unique_ptr<frmFacturacionEsp> w;
};

// One workbook brings tariff headings, a third party and five goods lines, each line with a
// different outcome. The database is then checked table by table, and the file last.
TEST_F(ImportarFacturacionTest, GoodsBecomeProductsStagedRowsAndPricesWithTheirCodesWrittenBack) {
    const QString ruta = Ruta("costeo.xlsx");
    // Costeo is the last sheet, and its lines name the heading 9608 and the client 900555001 that
    // the two sheets before it bring. Zona has a title but no value, and the apostrophe in the
    // client's name has to reach the table whole.
    Libro(ruta, {{"Resumen", Resumen("C9", 4100)},
                 {"SubPartidas",
                  {{"A1", Variant(QStringLiteral("CODIGO"))}, {"B1", Variant(QStringLiteral("GRUPO"))}, {"C1", Variant(QStringLiteral("ARANCEL"))},
                   {"D1", Variant(QStringLiteral("IVA"))}, {"A2", Variant(QStringLiteral("9608"))}, {"B2", Variant(QStringLiteral("BOLIGRAFOS"))},
                   {"C2", Variant(10.0)}, {"D2", Variant(0.19)}}},
                 {"terceros",
                  {{"A1", Variant(QStringLiteral("IDTERCERO"))}, {"B1", Variant(QStringLiteral("Nombre"))}, {"C1", Variant(QStringLiteral("IdCliente"))},
                   {"D1", Variant(QStringLiteral("ListaPrecios"))}, {"E1", Variant(QStringLiteral("Zona"))}, {"F1", Variant(QStringLiteral("Otra"))},
                   {"A2", Variant(QStringLiteral("900555001"))}, {"B2", Variant(QStringLiteral("CLIENTE D'ORO"))},
                   {"C2", Variant(QStringLiteral("900555001"))}, {"D2", Variant(2.0)}, {"F2", Variant(QStringLiteral("x"))}}},
                 {"Costeo",
                  Costeo({// a new product under the line's key
                          {"C9-1", QString(), "PAP", "UND", "9608", "UNIDAD", "900555001", "AZUL", "GENERICA", "BOLIGRAFO", 300, 20, 0.08, 1200, 50,
                           0.19, "2"},
                          // an existing product by its code, updated
                          {"C9-2", "PAP002", "PAP", "CJ", "9608", "CAJA", "900555001", "CAJA X 12", "GENERICA", "LAPICERO NEGRO", 200, 10, 0.05,
                           950, 30, 0.19, "2"},
                          // a new code whose description another product has: that product
                          {"C9-3", "NEW9", "ASE", "UND", QVariant(), "UNIDAD", "900000002", "1KG", "GENERICA", "DETERGENTE EN POLVO", 800, 50,
                           0.2, 2500, 100, 0.19, "2"},
                          // no description: no goods line
                          {"C9-4", QVariant(), "ASE"},
                          // an unknown category: refused, named at the end, nothing of it kept
                          {"C9-5", QString(), "ZZZ", "UND", QVariant(), "UNIDAD", "900000002", "R", "M", "ROTO", 1, 1, 1, 1, 1, 0, "2"}})}});
    // Line C9-5 raises two questions, and Yes to both lets the import go on to its end, where row
    // 6 is named again in the closing message.
    Importar(ruta, [] {
        answers().answerMessage(vbYes).title("Error en Fila 85 << C9-5 >>");
        answers().answerMessage(vbYes).title("Error inesperado").textContains("Ocurrio un error mientras intentaba crear un Articulo");
        answers().answerMessage(vbOK).textContains("Proceso terminado\r\n\r\nNo se importaron estas filas:\r\nFila 6: ");
    });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(w->SalidaActual, "C9");
    EXPECT_EQ(w->TasaActual, Decimal::fromInt(4100));
    // C9-1 had no code and takes its own key as product. NEW9 gives way to GEN002, which already
    // has that description. C9-4 and C9-5 leave no row.
    EXPECT_EQ(Staging(), "C9-1|C9|4100|900555001|C9-1|50|0.08|1200;C9-2|C9|4100|900555001|PAP002|30|0.05|950;"
                         "C9-3|C9|4100|900000002|GEN002|100|0.2|2500");
    // -1 stands for a grid without a recordset, so that case fails the comparison instead of
    // crashing the test.
    EXPECT_EQ(w->RsRejilla ? w->RsRejilla->RecordCount() : -1, 3);
    // The new product takes its import cost from COSTOUS, 0.08, not from COSTOBASE.
    EXPECT_EQ(q("SELECT CONCAT_WS('|', NomProd, Marca, Origen, CodigoSP, CostoIMP * 1e0, Categoria) FROM productos WHERE IdProd = 'C9-1'"),
              "BOLIGRAFO|GENERICA|IMP|9608|0.08|PAP");
    EXPECT_EQ(q("SELECT CostoIMP * 1e0 FROM productos WHERE IdProd = 'PAP002'"), "0.05");
    // NEW9 was replaced by an existing product, and the refused C9-5 left no half-made one behind.
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd IN ('NEW9', 'C9-5')"), "0");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(CodProducto, '=', PrecioVenta01 * 1e0) ORDER BY CodProducto) FROM preciob "
                "WHERE CodProducto IN ('C9-1', 'PAP002', 'GEN002')"),
              "C9-1=1200,GEN002=2500,PAP002=950");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', Grupo, Arancel * 1e0) FROM subpartidas WHERE Codigo = '9608'"), "BOLIGRAFOS|10");
    // The one row of the sheet fills two tables: the name goes to terceros and the price list, 2,
    // to clientes as TipoCliente. The blank Zona is stored as NULL, not as an empty text.
    EXPECT_EQ(q("SELECT CONCAT_WS('|', t.Nombre, c.TipoCliente, IFNULL(c.Zona, 'NULL')) FROM terceros t JOIN clientes c ON c.IdCliente = t.IdTercero "
                "WHERE t.IdTercero = '900555001'"),
              "CLIENTE D'ORO|2|NULL");
    // The codes stand in the saved workbook.
    xl::Application app;
    const xl::Worksheet c = app.workbooks().open(ruta).worksheets().item(QStringLiteral("Costeo"));
    // Column B is CODIGO. B2 was empty and B4 held NEW9, so both show the code that was really
    // used.
    EXPECT_EQ(T(c, "B2") + u'|' + T(c, "B3") + u'|' + T(c, "B4"), "C9-1|PAP002|GEN002");
}

// A third party whose date cell reads as no date is refused by its row, nothing of it kept.
TEST_F(ImportarFacturacionTest, AThirdPartyWithAnUnreadableDateIsRefusedByItsRow) {
    // The text has the form of a date, but February has no day 30, so a check of the form alone
    // would let it through.
    const QString ruta = Ruta("fecha.xlsx");
    Libro(ruta, {{"Resumen", Resumen("C8", 4000)},
                 {"terceros",
                  {{"A1", Variant(QStringLiteral("IDTERCERO"))}, {"B1", Variant(QStringLiteral("Nombre"))},
                   {"C1", Variant(QStringLiteral("FechaIngreso"))}, {"A2", Variant(QStringLiteral("900555777"))},
                   {"B2", Variant(QStringLiteral("MAL FECHADO"))}, {"C2", Variant(QStringLiteral("2026-02-30"))}}},
                 {"Costeo", Costeo({})}});
    Importar(ruta, [] {
        // The row in brackets is the sheet row. The answer here is No, and no closing message is
        // queued after it.
        answers().answerMessage(vbNo).textContains("Ocurrio un error insertando la fila [2]\r\n<< FechaIngreso >> no es una fecha");
    });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT COUNT(*) FROM terceros WHERE IdTercero = '900555777'"), "0");
}

// The third line needs the product that the first one creates in the same run, so lines written in
// blocks still have to see what earlier lines brought.
TEST_F(ImportarFacturacionTest, AcceptedLinesGoInBlocksWithTheSameRowsAsOneByOne) {
    const QString ruta = Ruta("bloque.xlsx");
    Libro(ruta, {{"Resumen", Resumen("C7", 4000)},
                 {"Costeo", Costeo({{"C7-1", QString(), "PAP", "UND", QVariant(), "UNIDAD", "900000002", "ROJO", "GENERICA", "MARCADOR", 300, 20,
                                     0.1, 1500, 12, 0.19, "2"},
                                    {"C7-2", QString(), "ASE", "UND", QVariant(), "UNIDAD", "900000002", "1KG", "GENERICA", "DETERGENTE EN POLVO",
                                     800, 50, 0.2, 2600, 40, 0.19, "2"},
                                    // the same product again: its price is the last line's
                                    {"C7-3", QString(), "PAP", "UND", QVariant(), "UNIDAD", "222222222222", "ROJO", "GENERICA", "MARCADOR", 300, 20,
                                     0.1, 1400, 8, 0.19, "2"}})}});
    // The exact text leaves no room for a list of refused rows: all three lines were accepted.
    Importar(ruta, [] { answers().answerMessage(vbOK).text("Proceso terminado"); });
    EXPECT_ALL_ANSWERED();
    // C7-2 finds GEN002 by its description. C7-3 has another client but the same goods as C7-1, so
    // it stages its own row under product C7-1.
    EXPECT_EQ(Staging(), "C7-1|C7|4000|900000002|C7-1|12|0.1|1500;C7-2|C7|4000|900000002|GEN002|40|0.2|2600;"
                         "C7-3|C7|4000|222222222222|C7-1|8|0.1|1400");
    // The price is 1400 from the third line, not 1500 from the first, and the repeated product
    // still has a single cost row.
    EXPECT_EQ(q("SELECT CONCAT_WS('|', (SELECT PrecioVenta01 * 1e0 FROM preciob WHERE CodProducto = 'C7-1'), (SELECT COUNT(*) FROM costos "
                "WHERE CodProducto = 'C7-1'), (SELECT COUNT(*) > 0 FROM existencias WHERE CodProducto = 'C7-1'))"),
              "1400|1|1");
    xl::Application app;
    const xl::Worksheet c = app.workbooks().open(ruta).worksheets().item(QStringLiteral("Costeo"));
    EXPECT_EQ(T(c, "B2") + u'|' + T(c, "B3") + u'|' + T(c, "B4"), "C7-1|GEN002|C7-1");
}

// Each workbook fails one check, and after each one both the staging table and the products are
// looked at, so a check made too late would show.
TEST_F(ImportarFacturacionTest, ChecksStopBeforeAnythingIsWritten) {
    // Only the title is taken out and the values keep their places. The titles after it no longer
    // match their values, which does not matter because the import stops at the titles.
    const QStringList sinGasto = [] {
        QStringList c = kCabeceraCosteo;
        c.removeAll(QStringLiteral("GASTO"));
        return c;
    }();
    // The key's title is looked for in exact capitals: "IdItem" counts as a workbook that was
    // never prepared.
    const QStringList minusculas = [] {
        QStringList c = kCabeceraCosteo;
        c[0] = QStringLiteral("IdItem");
        return c;
    }();
    // A line with a new product code, so that product C8-1 would appear if a failed check let the
    // import go on.
    const QList<QVariantList> linea = {{"C8-1", QString(), "PAP", "UND", QVariant(), "U", "900000002", "R", "M", "D", 1, 1, 1, 1, 1, 0, "2"}};
    struct Caso {
        const char* nombre;
        QList<QPair<QString, Celdas>> hojas;
        QStringList mensajes;
    };
    // A summary without container and rate gives both messages in one run, the container's first,
    // while the other cases give one message each.
    const Caso casos[] = {
        {"no summary", {{"Costeo", Costeo(linea)}}, {"No se encontro la Hoja Resumen, Es necesario << Preparar datos >> antes de Importar"}},
        {"no container and no rate",
         {{"Resumen", Resumen(QString(), 0)}, {"Costeo", Costeo(linea)}},
         {"Debe especificar la << SALIDA  >> En la Hoja Resumen", "Debe especificar la << TasaDeCambio  >> En la Hoja Resumen"}},
        {"no rate", {{"Resumen", Resumen("C9", 0)}, {"Costeo", Costeo(linea)}}, {"Debe especificar la << TasaDeCambio  >> En la Hoja Resumen"}},
        {"no goods sheet", {{"Resumen", Resumen("C9", 4000)}}, {"No existe una Hoja llamada << Costeo >>"}},
        {"a column missing", {{"Resumen", Resumen("C9", 4000)}, {"Costeo", Costeo(linea, sinGasto)}}, {"No existe una columna << GASTO >>"}},
        {"the key not in capitals",
         {{"Resumen", Resumen("C9", 4000)}, {"Costeo", Costeo(linea, minusculas)}},
         {"Parece que este archivo no ha sido vinculado, falta la columna << IdItem >> "}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = Ruta(QString::fromLatin1(c.nombre) + ".xlsx");
        Libro(ruta, c.hojas);
        Importar(ruta, [&] {
            for (const QString& m : c.mensajes) answers().answerMessage(vbOK).text(m);
        });
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Staging(), "");
        EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd = 'C8-1'"), "0");
    }
}

// The same workbook is imported again and again over rows already staged, each time with another
// answer, and each step starts from the rows the one before it left.
TEST_F(ImportarFacturacionTest, AContainerImportedBeforeIsKeptDeletedOrReprocessed) {
    // C9-1 is also in the workbook and C9-7 is not, which is what tells reprocessing from deleting
    // first.
    raw().exec("INSERT INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Cant, CostoUS) VALUES "
               "('C9-1', 'C9', 4000, '900000002', 'PAP002', 'LAPICERO NEGRO', 5, 0.04), "
               "('C9-7', 'C9', 4000, '900000002', 'PAP002', 'LAPICERO NEGRO', 5, 0.04)");
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, Contenedor) VALUES "
               "('FV9', 'FV', '9', '2026-03-02', '2603', '900000002', 'C9')");
    // IdEnt ties this sale line to the staged row C9-1, so a new cost for the row has to reach it.
    raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, IdEnt) VALUES "
               "('FV9-1', 'FV9', 1, 'PAP002', 2, 1, 'C9-1')");
    const QString ruta = Ruta("otra.xlsx");
    Libro(ruta, {{"Resumen", Resumen("C9", 4000)},
                 {"Costeo", Costeo({{"C9-1", "PAP002", "PAP", "CJ", QVariant(), "CAJA", "900000002", "CAJA X 12", "GENERICA", "LAPICERO NEGRO",
                                     200, 10, 0.5, 950, 30, 0.19, "2"}})}});
    // Taken before the first import, as the measure for the two answers that must change nothing.
    const QString antes = Staging();
    // The buttons count from 0: 0 reprocesses, 1 deletes first and 2 cancels.
    const auto yaHay = [](int boton) {
        answers().answerButton(boton).title("Ya hay datos").text("Parece que ya importó los datos de esta Salida.\r\n¿Qué desea hacer?");
    };
    // Cancel, or No to the deletion: the rows as they were, shown.
    Importar(ruta, [&] { yaHay(2); });
    Importar(ruta, [&] {
        yaHay(1);
        answers().answerMessage(vbNo).title("ADVERTENCIA...").text("Está seguro que desea eliminar los datos de la SALIDA <<C9>> ");
    });
    EXPECT_ALL_ANSWERED();
    // Compared once after both refusals; the grid still shows the two old rows.
    EXPECT_EQ(Staging(), antes);
    EXPECT_EQ(w->RsRejilla ? w->RsRejilla->RecordCount() : -1, 2);

    // Reprocess: the lines again, and the sale made from the row takes its new cost.
    Importar(ruta, [&] {
        yaHay(0);
        answers().answerMessage(vbOK).text("Proceso terminado!!!");
    });
    EXPECT_ALL_ANSWERED();
    // The sale line's value is the new cost times the rate: 0.5 x 4000 = 2000, in place of the 1
    // it was entered with.
    EXPECT_EQ(q("SELECT ValorUnit * 1e0 FROM itemssalidas WHERE IdSalida = 'FV9-1'"), "2000");
    // C9-7 is not in the workbook and stays: reprocessing writes over rows but removes none.
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos_facturacion"), "2");

    // Delete first: only the workbook's rows remain.
    Importar(ruta, [&] {
        yaHay(1);
        answers().answerMessage(vbYes).title("ADVERTENCIA...");
        answers().answerMessage(vbOK).text("Proceso terminado!!!");
    });
    EXPECT_ALL_ANSWERED();
    // Here C9-7 is gone, since the container's rows were deleted before the workbook's single line
    // went in.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(IDITEM) FROM productos_facturacion"), "C9-1");

    // Without a workbook: the rows of a container typed in.
    answers().cancel(Question::Kind::OpenFile);
    answers().answerInput("C9");
    // Cleared so that the C9 checked below can only come from the code typed in, not from the
    // import before.
    w->SalidaActual.clear();
    w->cmdImportarDatos_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(w->SalidaActual, "C9");
    EXPECT_EQ(w->TasaActual, Decimal::fromInt(4000));
}

// Preparation writes into the workbook what the import will need: keys, codes, units and the lists
// of third parties, headings and categories. Codes it does not find are listed as NO EXISTE
// instead of stopping the run.
TEST_F(ImportarFacturacionTest, PreparationMatchesTheRowsWritesTheirCodesAndListsTheCatalogues) {
    const QString ruta = Ruta("preparar.xlsx");
    // Nine titles fill A to I, so the added columns start at J. CATEGORIA is H and UNIDAD is B,
    // the two old columns read back below.
    const QStringList cab = {"POSICION", "UNIDAD", "CLIENTE", "REFERENCIA", "MARCAPROD", "DESCRIPCION", "IVA", "CATEGORIA", "CANT"};
    Celdas c;
    const QList<QVariantList> filas = {
        // an existing product whose unit the sheet writes otherwise: No keeps the catalogue's
        {"'0001", "UND", "900000002", "CAJA X 12", "GENERICA", "LAPICERO NEGRO", 0.19, "PAP", 5},
        // a new product twice: the second row takes the first one's code
        {"9699", "(2U)", "CLX", "R1", "MARCA", "NUEVO ARTICULO", 0.05, "ZZZ", 3},
        {"9699", "(2U)", "CLX", "R1", "MARCA", "NUEVO ARTICULO", 0.05, "ZZZ", 4},
        {"9699", "U", "CLX", "R2", "MARCA", "   ", 0.05, "ZZZ", 4}};
    for (int k = 0; k < cab.size(); ++k) c << qMakePair(QString(QChar(u'A' + k)) + "1", Variant(cab[k]));
    for (int f = 0; f < filas.size(); ++f)
        for (int k = 0; k < filas[f].size(); ++k)
            c << qMakePair(QString(QChar(u'A' + k)) + QString::number(f + 2),
                           filas[f][k].typeId() == QMetaType::QString ? Variant(filas[f][k].toString()) : Variant(filas[f][k].toDouble()));
    Libro(ruta, {{"COSTEO", c}});
    // The summary's container comes from the window, and the row keys are built from it.
    w->SalidaActual = QStringLiteral("C5");
    answers().answerOpenFile(ruta);
    answers().answerMessage(vbNo).textContains("La Unidad Comercial especificada en el Archivo (UND) No concuerda con la definida en la Base de Datos (CJ)");
    w->CmdVincular_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(abridor.abiertos, QStringList{ruta});
    // Read from the catalogue, with 1 when it has no PAR, so the expected text holds with either
    // catalogue.
    const QString par = q("SELECT IFNULL((SELECT IdUnidad FROM unidadescom WHERE Abreviatura = 'PAR'), '1')");
    {
        // This application lives only inside the block, so it is gone before the window opens the
        // same file again.
        xl::Application app;
        const xl::Workbook libro = app.workbooks().open(ruta);
        const xl::Worksheet r = libro.worksheets().item(QStringLiteral("Resumen"));
        EXPECT_EQ(T(r, "A1") + u'|' + T(r, "B1") + u'|' + T(r, "B2") + u'|' + T(r, "A12"), "SALIDA: |C5|0|FACTOR");
        const xl::Worksheet h = libro.worksheets().item(QStringLiteral("COSTEO"));
        QStringList fila;
        for (const char* col : {"J", "K", "L", "M", "N"}) fila << T(h, QString::fromLatin1(col) + "1");
        EXPECT_EQ(fila.join(u'|'), "NOMBRE_CATEGORIA|CODIGO_IVA|UNDCOMERCIAL|CODIGO|IDITEM");
        const auto linea = [&](int n) {
            QStringList t;
            for (const char* col : {"B", "H", "J", "K", "L", "M", "N"}) t << T(h, QString::fromLatin1(col) + QString::number(n));
            return t.join(u'|');
        };
        const QString pap = q("SELECT Descripcion FROM categorias WHERE IdCategoria = 'PAP'");
        const QString cj = q("SELECT Abreviatura FROM unidadescom WHERE IdUnidad = 'CJ'");
        // The unit cell, written as UND, now shows the catalogue's abbreviation because the answer
        // was No. A rate of 0.19 gives IVA code 2, and 0.05 in the next rows gives 1.
        EXPECT_EQ(linea(2), cj + "|PAP|" + pap + "|2|CJ||C5-0002");
        // "(2U)" becomes PAR. Category ZZZ is unknown, so its name reads Error. The new product
        // takes its row's key, C5-0003, as code, and row 4 repeats that code under a key of its
        // own.
        EXPECT_EQ(linea(3), "PAR|ZZZ|Error|1|" + par + "|C5-0003|C5-0003");
        EXPECT_EQ(linea(4), "PAR|ZZZ|Error|1|" + par + "|C5-0003|C5-0004");
        EXPECT_EQ(linea(5), "U|ZZZ|||||");  // blank description: untouched
        const xl::Worksheet t = libro.worksheets().item(QStringLiteral("Terceros"));
        // CLX appears in several rows but is listed as a client without a record.
        EXPECT_EQ(T(t, "A3") + u'|' + T(t, "B3") + u'|' + T(t, "I3"), "CLX|NO EXISTE|CLX");
        const xl::Worksheet sp = libro.worksheets().item(QStringLiteral("SubPartidas"));
        // The apostrophe of '0001 is gone and its zeros are kept. 9699 is listed with NO EXISTE
        // and a zero in D.
        EXPECT_EQ(T(sp, "A2") + u'|' + T(sp, "A3") + u'|' + T(sp, "B3") + u'|' + T(sp, "D3"), "0001|9699|NO EXISTE|0");
        const xl::Worksheet cat = libro.worksheets().item(QStringLiteral("Categorias"));
        // The category list gives ZZZ as NO EXISTE, while the goods row shows Error for the same
        // code.
        EXPECT_EQ(T(cat, "A1") + u'|' + T(cat, "A2") + u'|' + T(cat, "B3"), "IDCATEGORIA|PAP|NO EXISTE");
    }
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos WHERE IdProd = 'C5-0003'"), "0");  // only the workbook is written

    // Another container's workbook is refused, and still saved and shown.
    w->SalidaActual = QStringLiteral("C6");
    // The file was prepared for C5, and its summary is compared with the window's container before
    // anything is matched again.
    answers().answerOpenFile(ruta);
    answers().answerMessage(vbOK).text("El codigo de SALIDA seleccionado (C6) no coincide con el del Archivo (C5)");
    w->CmdVincular_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(abridor.abiertos.size(), 2);
}
