// The container window's workbook buttons over a host of the test's own: the costing
// workbook's link, the purchase-data import at fixed columns and the container export, each
// with workbooks the tests write and read back.
#include "ContenedorSuite.h"

#include "ExportarContenedor.h"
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
    xl::Application app;
    xl::Workbook libro = app.workbooks().add();
    while (libro.worksheets().count() > 1) libro.worksheets().item(2).del();
    bool primera = true;
    for (const auto& [nombre, celdas] : hojas) {
        xl::Worksheet h = primera ? libro.worksheets().item(1)
                                  : libro.worksheets().add(xl::Worksheet(), libro.worksheets().item(libro.worksheets().count()));
        primera = false;
        h.setName(nombre);
        for (const auto& [dir, v] : celdas) h.range(dir).setValue(v);
    }
    libro.saveAs(ruta);
    libro.close(false);
}

QString T(const xl::Worksheet& h, const QString& dir) { return h.range(dir).value().toText(); }

}  // namespace

class LibrosTest : public fixtures::ContenedorSuite<LibrosTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM productos_facturacion");
        host.ed = ed.get();
        host.salida = QStringLiteral("C1");
        Contenedor(QStringLiteral("C1"), QStringLiteral("'CONSOLIDADO'"));
        raw().exec("UPDATE contenedores SET Estado = 'TERMINADO' WHERE Salida = 'C1'");
    }
    QString Ruta(const QString& nombre) { return carpeta.filePath(nombre); }

    HostPrueba host;
};

TEST_F(LibrosTest, LinkRefusesAContainerInProcessBeforeAskingTheFile) {
    for (const char* estado : {"'proceso'", "''"}) {
        SCOPED_TRACE(estado);
        raw().exec(QStringLiteral("UPDATE contenedores SET Estado = %1 WHERE Salida = 'C1'").arg(QLatin1String(estado)));
        answers().answerMessage(vbOK).text(
            QStringLiteral("Este proceso no se puede realizar en este momento, Porque este Contenedor esta en << PROCESO >>"));
        VincularLibro(host).cmdVincular_Click();
        EXPECT_ALL_ANSWERED();
    }
    raw().exec("UPDATE contenedores SET Estado = 'TERMINADO' WHERE Salida = 'C1'");
    answers().cancel(Question::Kind::OpenFile);
    VincularLibro(host).cmdVincular_Click();
    EXPECT_TRUE(abridor.abiertos.isEmpty());
}

TEST_F(LibrosTest, LinkWritesTheColumnsFromGuideLinesProductsOrDefaultsAndLeavesALinkedSheetAlone) {
    raw().exec("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial) VALUES "
               "('APO1', 'GALLETA D''ONOFRIO', 'GENERICA', 'X1', 'GEN', 'PAQ')");
    raw().exec("UPDATE terceros SET Codigo = 'MK1' WHERE IdTercero = '900000002'");
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "1", "1", "1");
    LineaSB(QStringLiteral("SB1"), 2, QStringLiteral("APO1"), "1", "1", "1");
    // Another container's line of the same goods is never taken.
    Contenedor(QStringLiteral("C2"), QStringLiteral("'CONSOLIDADO'"));
    Guia(QStringLiteral("SB2"), QStringLiteral("C2"));
    LineaSB(QStringLiteral("SB2"), 1, QStringLiteral("GEN001"), "1", "1", "1");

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
    const QString ruta = Ruta(QStringLiteral("costeo.xlsx"));
    Libro(ruta, {{QStringLiteral("COSTEO"), costeo}});

    answers().answerOpenFile(ruta);
    VincularLibro(host).cmdVincular_Click();
    EXPECT_ALL_ANSWERED();
    ASSERT_EQ(abridor.abiertos, QStringList{ruta});

    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    const xl::Worksheet h = libro.worksheets().item(QStringLiteral("COSTEO"));
    auto fil = [&](int r) {
        QStringList v;
        for (const char* c : {"S", "T", "U", "V", "W"}) v << T(h, QString::fromLatin1(c) + QString::number(r));
        return v.join(u'|');
    };
    EXPECT_EQ(fil(1), "IDITEM|CODIGO|CATEGORIA|UNDCOMER|IDSB");
    EXPECT_EQ(fil(2), "||||");
    EXPECT_EQ(fil(3), "C1-0003|APO1|GEN|PAQ|SB1-2");
    EXPECT_EQ(fil(4), "C1-0004|GEN001|ASE|UND|");
    EXPECT_EQ(fil(5), "C1-0005|C1-0005|1000|1|");
    EXPECT_EQ(fil(6), "||||");
    EXPECT_EQ(fil(7), "C1-0007|APO1|GEN|PAQ|SB1-2");
    const xl::Worksheet resumen = libro.worksheets().item(QStringLiteral("Resumen"));
    EXPECT_EQ(T(resumen, "A1") + T(resumen, "B1") + u'|' + T(resumen, "B2") + u'|' + T(resumen, "B3"), "SALIDA: C1|0|IdSalida");
    const xl::Worksheet categorias = libro.worksheets().item(QStringLiteral("Categorias"));
    EXPECT_EQ(categorias.visible(), xl::xlSheetHidden);
    EXPECT_EQ(T(categorias, "A1") + u'|' + T(categorias, "A2") + u'|' + T(categorias, "B5"), "IdCategoria|ASE|SERVICIOS");
    EXPECT_EQ(libro.worksheets().item(QStringLiteral("UnidadesCom")).visible(), xl::xlSheetHidden);
    libro.close(false);

    // Linked already: nothing is written, the workbook is still saved and shown.
    raw().exec("UPDATE productos SET Categoria = 'PAP' WHERE IdProd = 'APO1'");
    answers().answerOpenFile(ruta);
    VincularLibro(host).cmdVincular_Click();
    EXPECT_EQ(abridor.abiertos.size(), 2);
    xl::Workbook otra = app.workbooks().open(ruta);
    EXPECT_EQ(T(otra.worksheets().item(QStringLiteral("COSTEO")), "U3"), "GEN");
}

TEST_F(LibrosTest, LinkWithoutAGoodsSheetSavesTheSheetsItAdded) {
    const QString ruta = Ruta(QStringLiteral("sin.xlsx"));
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
    EXPECT_EQ(libro.worksheets().count(), 3);
}

TEST_F(LibrosTest, PurchaseImportWritesStagingRowsAtFixedColumnsAndTellsTheRefusedOnes) {
    const Celdas resumen{{"B1", Variant(QStringLiteral("'C1"))}, {"B2", Variant(3500.25)}};
    Celdas costeo{{"F1", Variant(QStringLiteral("DESCRIPCION"))}};
    auto fila = [&](int r, const Celdas& c) {
        for (const auto& [col, v] : c) costeo << qMakePair(col + QString::number(r), v);
    };
    fila(2, {{"A", Variant(QStringLiteral("P1"))}, {"B", Variant(QStringLiteral("UND"))}, {"C", Variant(QStringLiteral("MK1"))},
             {"D", Variant(QStringLiteral("300G"))}, {"F", Variant(QStringLiteral("JABON EN BARRA"))},
             {"G", Variant(QStringLiteral("GENERICA"))}, {"H", Variant(24)}, {"I", Variant(1.25)}, {"O", Variant(5000)},
             {"Q", Variant(19)}, {"S", Variant(QStringLiteral("C1-0002"))}, {"T", Variant(QStringLiteral("GEN001"))},
             {"U", Variant(QStringLiteral("ASE"))}, {"V", Variant(QStringLiteral("UND"))}});
    fila(3, {{"C", Variant(QStringLiteral("MK1"))}, {"D", Variant(QStringLiteral("X"))}, {"S", Variant(QStringLiteral("C1-0003"))}});
    fila(4, {{"F", Variant(QStringLiteral("SOLO NOMBRE"))}, {"S", Variant(QStringLiteral("C1-0004"))}});
    fila(5, {{"F", Variant(QStringLiteral("SOLO NOMBRE, OTRA VEZ"))}, {"H", Variant(30)}, {"S", Variant(QStringLiteral("C1-0004"))}});
    fila(6, {{"F", Variant(QStringLiteral("X"))}, {"S", Variant(QStringLiteral("C1-0006"))}, {"T", Variant(QStringLiteral("NOEXISTE"))}});
    fila(7, {{"F", Variant(QStringLiteral("Y"))}, {"S", Variant(QStringLiteral("C1-0007"))}, {"H", Variant(QStringLiteral("muchos"))}});
    const QString ruta = Ruta(QStringLiteral("compra.xlsx"));
    Libro(ruta, {{QStringLiteral("Resumen"), resumen}, {QStringLiteral("Costeo"), costeo}});

    answers().answerOpenFile(ruta);
    answers().answerMessage(vbOK).textContains(QStringLiteral("Proceso terminado\n\nNo se importaron estas filas:\nFila 6: "));
    ImportarDatosCompra(host).CmdImportarDatos_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(answers().asked().last().text.contains(QStringLiteral("Fila 7: la columna Cant no es un numero")));
    const auto filas = [&] {
        return raw().rows("SELECT IDITEM, Salida, TasaCambio, IFNULL(CodProducto, '-'), Cant, CostoUS, PrecioVenta, IVA, IdSB, "
                          "POSICION, UnidadCom FROM productos_facturacion ORDER BY IDITEM");
    };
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
        const QString ruta = Ruta(QString::fromLatin1(c.nombre) + QStringLiteral(".xlsx"));
        Libro(ruta, c.hojas);
        answers().answerOpenFile(ruta);
        answers().answerMessage(vbOK).text(QString::fromUtf8(c.mensaje));
        ImportarDatosCompra(host).CmdImportarDatos_Click();
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_EQ(q("SELECT COUNT(*) FROM productos_facturacion"), "0");
}

TEST_F(LibrosTest, ExportWritesGeneralDataGoodsAndInvoiceBlocksPerClientAndSupplier) {
    Guia(QStringLiteral("SB1"), QStringLiteral("C1"));
    LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "1", "1");
    host.textos = {{1, "10/03/2026"}, {2, "800000004"}, {4, "MSCU123"}, {5, "S-9"}, {7, "NAVIERA"}, {8, "CALI"}, {9, "VAPOR 1"}};
    host.descripciones = {{2, "IMPORTADORA DEL EXTERIOR"}};
    const QString linea = QStringLiteral(
        "SELECT '%1' IdCliente, '%2' IdProveedor, 'CLIENTE %1' NomCliente, 'PROV %2' Proveedor, 'C1' Contenedor, "
        "DATE('2026-03-04') FechaSal, 'MK' MarcaCliente, 'R1' Referencia, %3 CantCajas, 12 UndEmp, 'UND' UnidadComercial, "
        "' jabon fino ' NombreFiscal, 'GEN' Marca, 1.5 CostoUS, 0.5 M1, 0.5 M2, 0.5 M3, ' jabon ' NomProd, 'gen001' codproducto, "
        "NULL Piezas, %4 IdSalida");
    host.sqlDetalle = linea.arg("A", "X", "0", "7") + QStringLiteral(" UNION ALL ") + linea.arg("B", "X", "2", "8") +
                      QStringLiteral(" UNION ALL ") + linea.arg("A", "X", "1", "9");
    const QString ocupado = Ruta(QStringLiteral("ocupado.xls"));
    QFile(ocupado + u'x').open(QIODevice::WriteOnly);
    const QString ruta = Ruta(QStringLiteral("salida.xlsx"));

    answers().answerMessage(vbOK).text(
        QStringLiteral("Este contenedor esta Listo, pero aun no se ha Cerrado\rPuede descargar los Datos solo para Revisar"))
        .title(QStringLiteral("Advertencia..."));
    answers().answerSaveFile(ocupado);
    answers().answerMessage(vbOK).title(QStringLiteral("Ya existe el archivo"));
    answers().answerSaveFile(ruta);
    ExportarContenedor(host).Bt5_1_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(pedidos, QStringList{"07_050"});
    EXPECT_EQ(acciones, QStringList{"FORZARAUT"});
    ASSERT_EQ(abridor.abiertos, QStringList{ruta});

    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    ASSERT_GE(libro.worksheets().count(), 3);
    EXPECT_EQ(libro.worksheets().item(1).name() + u'|' + libro.worksheets().item(2).name() + u'|' + libro.worksheets().item(3).name(),
              "FACTURA|Relacion de Mcia|Informacion Gral");
    const xl::Worksheet gral = libro.worksheets().item(3);
    EXPECT_EQ(T(gral, "B1") + u'|' + T(gral, "B3") + u'|' + T(gral, "C3"), "C1|800000004|IMPORTADORA DEL EXTERIOR");
    const xl::Worksheet rel = libro.worksheets().item(2);
    EXPECT_EQ(T(rel, "A1"), "RELACIÓN DE MERCANCÍA FACTURA No. C1");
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
    EXPECT_EQ(l20.join(u'|'), "12|JABON FINO|0|0|JABON|GEN001|0||7|12");
    EXPECT_EQ(T(f, "C25") + u'|' + T(f, "C36"), "CLIENTE B|CLIENTE A");
    EXPECT_DOUBLE_EQ(f.range("L42").value().cDbl(), 0.125);
}

TEST_F(LibrosTest, ExportStopsWithoutStateRightOrLines) {
    raw().exec("UPDATE contenedores SET Estado = '' WHERE Salida = 'C1'");
    answers().answerMessage(vbOK).text(
        QStringLiteral("Este proceso no se puede realizar en este momento, Porque este Contenedor esta en << PROCESO >>"));
    ExportarContenedor(host).Bt5_1_Click();
    EXPECT_ALL_ANSWERED();
    raw().exec("UPDATE contenedores SET Estado = 'CERRADO' WHERE Salida = 'C1'");
    negados = {QStringLiteral("07_050")};
    ExportarContenedor(host).Bt5_1_Click();
    negados.clear();
    host.lineasVisibles = false;
    answers().answerMessage(vbOK).text(QStringLiteral("No Hay Registros"));
    ExportarContenedor(host).Bt5_1_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(abridor.abiertos.isEmpty());
}
