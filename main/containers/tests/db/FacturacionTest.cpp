// The container invoicing window: its query templates and column map, the numbering of a run,
// the marks and documents lists, "Preparar VENTAS", "Nueva FV" and the invoices' print.
#include "ContenedorSuite.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "FacturacionIMP.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "ImportarFV.h"
#include "ConexionPrg.h"
#include <QScopeGuard>
#include "Workbook.h"
#include "GenerarCompra.h"
#include "RejillaEsp.h"
#include "TsrTwips.h"
#include "button/TsrButton.h"
#include "frmFacturacionEsp.h"

using namespace telvar;
using namespace telvar::containers;
using telvar::test::answers;

namespace {

// Name of the template most of the checks below use. The first test asks for it in lower case, so
// template names match in any case, while placeholder names inside the text do not.
const QString kDisp = QStringLiteral("STRDISPMARCA");

TEST(SentenciaDefTest, PlaceholdersAreFilledByExactNameAndAsValuesOnly) {
    const QString plantilla = SentenciaDef(QStringLiteral("strdispmarca"), QString());
    ASSERT_FALSE(plantilla.isEmpty());
    EXPECT_TRUE(plantilla.startsWith(
        "SELECT CodProducto, NombreProd, Entradas, Salidas, Disponible, MaxFact, IF(Disponible > MaxFact, MaxFact, Disponible)Cant, \r\n"));
    EXPECT_TRUE(plantilla.endsWith("\r\nWHERE (Disponible > 0 AND MaxFact > 0) OR [TODO]"));
    // Start, end and number of line breaks are pinned together, so a line added to or dropped from
    // the template shows here even when both ends stay the same.
    EXPECT_EQ(plantilla.count("\r\n"), 23);
    // "STRDISP" is only the beginning of a known name. It must give an empty text, not the nearest
    // template.
    EXPECT_TRUE(SentenciaDef(QStringLiteral("STRDISP"), QStringLiteral("SALIDA = 1")).isEmpty());
    // Adding 0 to NumeroDoc makes the database sort by number, so 9 comes before 10 although the
    // column holds text.
    EXPECT_TRUE(SentenciaDef(QStringLiteral("STRFACVEN"), QString())
                    .endsWith("WHERE d.Contenedor = '[SALIDA]' AND f.MarcaClt = '[MARCA]' GROUP BY IdDocSal ORDER BY NumeroDoc + 0"));

    const struct {
        // Each case gives a parameter string, the fragments that must appear in the result (tiene)
        // and those that must not (falta). Traced: "salida = C1" fills nothing because case
        // counts; "SALIDA = C1 = C2" keeps C1 and drops the rest; "MARCA" without "=" leaves its
        // placeholder; of two SALIDA entries the first wins; the quote in O'X is doubled so it
        // stays inside its literal.
        const char* parametros;
        QStringList tiene, falta;
    } casos[] = {
        {"SALIDA = C1; MARCA = M1", {"f.Salida = 'C1'", "MarcaClt = 'M1'", "[TODO]", "[PorcentajeCant]"}, {"[SALIDA]"}},
        {"salida = C1", {"'[SALIDA]'"}, {"'C1'"}},
        {"SALIDA = C1 = C2; MARCA", {"'C1'", "'[MARCA]'"}, {"C2"}},
        {"", {"'[SALIDA]'", "[TODO]"}, {}},
        {"MARCA = O'X; TODO = -1; PorcentajeCant = 0.5", {"MarcaClt = 'O''X'", "OR -1", "SUM(Ent * 0.5)"}, {"[TODO]"}},
        {"SALIDA = A; SALIDA = B", {"'A'"}, {"'B'"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametros);
        const QString s = SentenciaDef(kDisp, QString::fromUtf8(c.parametros));
        for (const QString& t : c.tiene) EXPECT_TRUE(s.contains(t)) << t.toStdString();
        for (const QString& t : c.falta) EXPECT_FALSE(s.contains(t)) << t.toStdString();
    }
    // A bare placeholder takes a number only.
    EXPECT_TRUE(SentenciaDef(kDisp, QStringLiteral("TODO = 1 OR 1=1")).isEmpty());
    // The closing parenthesis would end the SUM( ... ) around the placeholder. A value that is not
    // a plain number makes the whole statement empty, so a caller has to check for an empty text
    // before running it.
    EXPECT_TRUE(SentenciaDef(kDisp, QStringLiteral("PorcentajeCant = 1) x")).isEmpty());

    // Bound: quoted placeholders become markers with their values in text order.
    using Valores = QList<QPair<QString, QString>>;
    const SentenciaEnlazada e = SentenciaDef(kDisp, Valores{{"SALIDA", "C1"}, {"MARCA", "A=B; TODO = -1"}, {"TODO", "0"}, {"PorcentajeCant", "1"}});
    EXPECT_TRUE(e.sql.contains("f.MarcaClt = ? GROUP BY")) << e.sql.toStdString();
    EXPECT_TRUE(e.sql.endsWith("OR 0"));
    QStringList enlazados;
    for (const auto& v : e.valores) enlazados << v.value.toText();
    // C1 is there twice because the template uses SALIDA on both sides of MARCA: each marker needs
    // its own value, in the order of the markers and not in the order of the list passed in.
    EXPECT_EQ(enlazados, (QStringList{"C1", "A=B; TODO = -1", "C1"}));
    // Bare placeholders are still written into the text in the bound form, so the number check has
    // to hold there too.
    EXPECT_TRUE(SentenciaDef(kDisp, Valores{{"TODO", "1 OR 1=1"}}).sql.isEmpty());
}

TEST(ColumnMapTest, KeysInAnyCaseAndTheirDefaults) {
    ColeccionClaves col;
    EXPECT_TRUE(AdicionarClave(col, Variant(4), QStringLiteral("CODIGO"), false));
    EXPECT_TRUE(AdicionarClave(col, Variant(QStringLiteral("x")), QStringLiteral("Nombre"), false));
    // A key already there leaves the map alone and answers the caller's choice.
    EXPECT_FALSE(AdicionarClave(col, Variant(9), QStringLiteral("codigo"), false));
    // The last argument is just the answer for a key already present. Neither this call nor the
    // one before stores the 9, which is why the count stays at 2 and the lookup below still gives
    // 4.
    EXPECT_TRUE(AdicionarClave(col, Variant(9), QStringLiteral("Codigo"), true));
    EXPECT_EQ(col.count(), 2);
    short i = 0;
    // ExisteClave answers whether the key is there and hands its value back through the last
    // argument.
    EXPECT_TRUE(ExisteClave(col, QStringLiteral("codigo"), i));
    EXPECT_EQ(i, 4);
    EXPECT_FALSE(ExisteClave(col, QStringLiteral("CANT"), i));
    EXPECT_EQ(IndexCol(col, QStringLiteral("Codigo")), 4);
    // A missing key gives column 1, the same as a key really mapped to 1. Code that must tell the
    // two apart has to ask ExisteClave first.
    EXPECT_EQ(IndexCol(col, QStringLiteral("CANT")), 1);
    EXPECT_EQ(StrItem(col, QStringLiteral("NOMBRE")), "x");
    EXPECT_EQ(StrItem(col, QStringLiteral("CANT")), "");
}

// The digits at the end are counted up and padded with zeros to the typed width: A0099 gives
// A0100, and X9 grows to X10 once the width is used up. The first call returns the typed number
// itself. Without digits at the end the last character gives way to the counter, so ABC starts at
// AB0.
TEST(NumeracionManualTest, TheTailCountsUpAndKeepsTheTypedLength) {
    const struct {
        const char* tecleado;
        QStringList numeros;
    } casos[] = {
        {"A0099", {"A0099", "A0100", "A0101"}},
        {"F0999", {"F0999", "F1000"}},
        {"X9", {"X9", "X10", "X11"}},
        {"99", {"99", "100"}},
        {"ABC", {"AB0", "AB1"}},
        {"A00", {"A00", "A01"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        NumeracionManual n(QString::fromLatin1(c.tecleado));
        QStringList l;
        for (int k = 0; k < c.numeros.size(); ++k) l << n.Siguiente();
        EXPECT_EQ(l, c.numeros);
    }
}

// Fractions are cut, never rounded. The 3.5 case matters: rounding halves to the even number gives
// 2 for 2.5, as cutting does, but 4 for 3.5, which would invoice more than is allowed. A negative
// balance counts as 0.
TEST(UnidadesFacturablesTest, NeverAboveWhatMayBeInvoiced) {
    EXPECT_EQ(UnidadesFacturables(7), 7);
    EXPECT_EQ(UnidadesFacturables(2.5), 2);
    EXPECT_EQ(UnidadesFacturables(3.5), 3);
    EXPECT_EQ(UnidadesFacturables(2.6), 2);
    EXPECT_EQ(UnidadesFacturables(0.4), 0);
    EXPECT_EQ(UnidadesFacturables(-1), 0);
}

// ReglaCajas keeps boxes and units per box only when their product is the quantity: 10 x 12 = 120
// stays, while 121, or a zero in either factor, becomes that many boxes of one unit. ReglaCosto
// passes on both costs for IM, CO and EM in any case, and zeros for FC.
TEST(GenerarCompraTest, BoxAndCostRules) {
    const struct {
        double cajas, und, cant, cajasOut, undOut;
    } cajas[] = {{10, 12, 120, 10, 12}, {10, 12, 121, 121, 1}, {0, 12, 120, 120, 1}, {10, 0, 120, 120, 1}};
    for (const auto& c : cajas) {
        // Starting at -1, a value no case expects, shows an output argument that the rule failed
        // to set.
        double a = -1, b = -1;
        GenerarCompra::ReglaCajas(c.cajas, c.und, c.cant, a, b);
        EXPECT_EQ(a, c.cajasOut) << c.cajas << "x" << c.und << "=" << c.cant;
        EXPECT_EQ(b, c.undOut) << c.cajas << "x" << c.und << "=" << c.cant;
    }
    const struct {
        const char* tipo;
        double us, valor;
    } costos[] = {{"IM", 2.5, 7500}, {"im", 2.5, 7500}, {"CO", 2.5, 7500}, {"EM", 2.5, 7500}, {"FC", 0, 0}};
    for (const auto& c : costos) {
        double us = -1, valor = -1;
        GenerarCompra::ReglaCosto(QString::fromLatin1(c.tipo), 2.5, 7500, 3000, us, valor);
        EXPECT_DOUBLE_EQ(us, c.us) << c.tipo;
        EXPECT_DOUBLE_EQ(valor, c.valor) << c.tipo;
    }
}

}  // namespace

// Base of the window tests: each starts with an empty staging table, container C45 and a fresh
// window. Rows go in by raw SQL, the window's own methods are then called, and the result is read
// back from the database. Expected message boxes are queued with answers() before the call that
// raises them.
class FacturacionTest : public fixtures::ContenedorSuite<FacturacionTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        // The base set-up can skip or fail, and returning from it does not stop this function;
        // without the check the statements below would run regardless.
        if (IsSkipped() || HasFailure()) return;
        raw().exec("DELETE FROM productos_facturacion");
        // Switches off typed numbers for all document types, so invoices are numbered
        // automatically unless a test turns them on again for FV.
        raw().exec("UPDATE comprobantes SET ConsecutivoManual = 0");
        Contenedor(QStringLiteral("C45"), QStringLiteral("'COMPLETO'"));
        // Answers the container dialog. An empty salidaDialogo acts as Cancel; otherwise its value
        // goes into SALIDA and the dialog is accepted. The counter lets a test check how often the
        // dialog came up.
        Sesion().dialogoParametros = [this](TsrParametros& p) {
            ++dialogos;
            if (salidaDialogo.isEmpty()) return false;
            p.Item(QStringLiteral("SALIDA")).setValor(Variant(salidaDialogo));
            return true;
        };
        w = std::make_unique<frmFacturacionEsp>();
        w->resize(1200, 700);
    }
    void TearDown() override {
        // The window goes first, while the session and the database it works with are still up.
        w.reset();
        // The function stored in the session captured this fixture and must not outlive it.
        Sesion().dialogoParametros = nullptr;
        // Dropped here and not at the end of the tests that create it, so a test that stops
        // halfway does not leave the trigger to refuse lines in the next one.
        if (!IsSkipped()) raw().exec("DROP TRIGGER IF EXISTS falla_linea");
        ContenedorSuite::TearDown();
    }
    // A staged row of container C45 with its entered quantity on an EM entry.
    void Fila(int n, const QString& marca, const QString& prod, const QString& cant, const QString& precio = QStringLiteral("1000")) {
        // The same id goes into the staging row and the entry line. That link is what makes the
        // goods count as received and so available to invoice. The number must be unused within
        // the test.
        const QString id = QStringLiteral("C45-%1").arg(n);
        // The mark goes through sqlLiteral because tests pass quotes in it, or no mark at all;
        // quantity and price are spliced in unquoted and must be plain numbers.
        raw().exec(QStringLiteral("INSERT INTO productos_facturacion (IDITEM, Salida, MarcaClt, CodProducto, NomProd, Cant, PrecioVenta) "
                                  "VALUES ('%1', 'C45', %2, '%3', 'X', %4, %5)")
                       .arg(id, ado::sqlLiteral(marca), prod, cant, precio));
        // All rows share one EM entry document, so its header is inserted by the first row alone.
        // The flag starts afresh with each test because GoogleTest builds a new fixture object for
        // each.
        if (!entrada_) {
            raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Contenedor) VALUES "
                       "('EM-C45', 'EM', '1', '2026-03-02', '2603', 1, 'C45')");
            entrada_ = true;
        }
        raw().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, IdItem) VALUES "
                                  "('EM-C45-%1', 'EM-C45', %1, '%2', %3, '%4')")
                       .arg(QString::number(n), prod, cant, id));
    }
    void Marcas(const QString& marca, int filas, const QString& cant = QStringLiteral("4")) {
        // Products repeat after the fifth row: seven rows use GEN001 and GEN002 twice, so tests
        // have to tell rows apart by item id, not by product. Ids continue from filas_ over
        // several calls, and tests that add rows by hand pick numbers outside that range.
        const QStringList prods = {"GEN001", "GEN002", "PAP001", "PAP002", "GEN003"};
        for (int i = 0; i < filas; ++i) Fila(++filas_, marca, prods[i % prods.size()], cant);
    }
    // The invoice rows of the container, "type number:lines" in number order.
    QString Facturas() {
        // Numbers are shown only when they begin with A, that is, the typed ones; automatic
        // numbers are left out so the expected text does not depend on the counter. Seven lines
        // split by three read "FV:3, FV:3, FV:1". With no invoices the tests expect an empty text.
        return q("SELECT GROUP_CONCAT(CONCAT(d.TipoDocumento, IF(d.NumeroDoc LIKE 'A%', CONCAT(' ', d.NumeroDoc), ''), ':', (SELECT COUNT(*) FROM itemssalidas i WHERE "
                 "i.DocRelacionado = d.IdDocSal)) ORDER BY d.Orden SEPARATOR ', ') FROM documentossalida d WHERE d.Contenedor = 'C45'");
    }
    QTreeWidgetItem* Marca(const QString& m) {
        for (int i = 0; i < w->LstMarcas()->topLevelItemCount(); ++i)
            if (w->LstMarcas()->topLevelItem(i)->text(0) == m) return w->LstMarcas()->topLevelItem(i);
        return nullptr;
    }
    QStringList Textos(QTreeWidget* l, int col = 0) {
        QStringList t;
        for (int i = 0; i < l->topLevelItemCount(); ++i) t << l->topLevelItem(i)->text(col);
        return t;
    }
    // "Nueva FV" on the mark with these parameter values typed.
    void NuevaFV(const QString& marca, const QMap<QString, Variant>& valores = {}) {
        // Setting the container directly spares the tests the container dialog and the listing of
        // marks.
        w->SalidaActual = QStringLiteral("C45");
        // The mark need not have been listed first: an item made for this call stands in the list
        // as the current one, is read by the click, and is deleted afterwards so that repeated
        // runs do not pile up entries.
        QTreeWidgetItem* it = new QTreeWidgetItem(w->LstMarcas(), QStringList{marca});
        w->LstMarcas()->setCurrentItem(it);
        // The values are captured by copy because enDialogo stays set after this function returns.
        // Parameters not named in the map keep the defaults the window offers.
        enDialogo = [valores](TsrParametros& p) {
            for (auto i = valores.cbegin(); i != valores.cend(); ++i) p.Item(i.key()).setValor(i.value());
        };
        w->cmdNuevo_Click();
        delete it;
    }

    std::unique_ptr<frmFacturacionEsp> w;
    QString salidaDialogo;
    int dialogos = 0;
    int filas_ = 0;
    bool entrada_ = false;
};

TEST_F(FacturacionTest, TheWindowOpensOnItsInvoicingTabAndLaysOutOnResize) {
    EXPECT_EQ(w->windowTitle(), "Facturacion IMP");
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    EXPECT_EQ(w->tabs()->tabText(0), "Salida: ");
    EXPECT_EQ(w->LstMarcas()->topLevelItemCount(), 0);
    EXPECT_EQ(w->LstFV()->headerItem()->text(2), "Cliente");
    EXPECT_FALSE(w->property("EsFormDatos").toBool());
    for (const char* b : {"cmdVenta", "cmdNuevo", "cmdInformes"}) EXPECT_TRUE(w->Boton(QString::fromLatin1(b))->isEnabled()) << b;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(w->findChild<TsrButton*>(QStringLiteral("cmdPasar(%1)").arg(i))->isEnabled());
    w->resize(TsrTwips::toPixels(11000), TsrTwips::toPixels(8000));
    // Qt holds back the resize event of a window that is not shown, so it is sent by hand to make
    // the layout run.
    QResizeEvent cambio(w->size(), QSize());
    QApplication::sendEvent(w.get(), &cambio);
    // The expected sizes start from the real width and height read back in twips. Turning 11000
    // twips into pixels rounds, so using the figures asked for could be off by a pixel.
    const int ancho = TsrTwips::toTwips(w->width()), alto = TsrTwips::toTwips(w->height());
    EXPECT_EQ(w->tabs()->geometry(), TsrTwips::toPixels(60, 60, ancho - 120, alto - 1800));
    EXPECT_EQ(w->cmdSalir()->x(), TsrTwips::toPixels(ancho - 800));
    EXPECT_EQ(w->FraDoc()->width(), TsrTwips::toPixels(ancho - 400));
    EXPECT_EQ(w->RejillaDoc()->width(), w->FraDoc()->width() - TsrTwips::toPixels(400));

    // Closing asks; No keeps the window.
    answers().answerMessage(vbNo).text("Esta seguro(a) que desea cerrar esta ventana?").title("Advertencia...");
    // close() returns false when the window refuses the close event, so this also proves that the
    // No reached the event and was not just asked for.
    EXPECT_FALSE(w->close());
    answers().answerMessage(vbYes).text("Esta seguro(a) que desea cerrar esta ventana?");
    EXPECT_TRUE(w->close());
}

TEST_F(FacturacionTest, PreparingSalesListsTheMarksAndWarnsOfUnknownOnes) {
    Fila(1, QStringLiteral("900000002"), QStringLiteral("GEN001"), QStringLiteral("5"));
    Fila(2, QStringLiteral("900000002"), QStringLiteral("GEN002"), QStringLiteral("5"));
    Fila(3, QStringLiteral("ZZ9"), QStringLiteral("GEN002"), QStringLiteral("5"));
    Fila(4, QString(), QStringLiteral("GEN002"), QStringLiteral("5"));

    // Cancelled with no container chosen: nothing to show and nothing said.
    w->cmdVenta_Click();
    EXPECT_EQ(w->LstMarcas()->topLevelItemCount(), 0);
    EXPECT_FALSE(w->RsRejilla);

    // From here the dialog is accepted with C45. The two messages come in this order: first that
    // rows lack a mark, then the list of marks with no third party, in which the row without a
    // mark appears as NO EXISTE.
    salidaDialogo = QStringLiteral("C45");
    answers().answerMessage(vbOK).text("Hay Items sin Marca de Cliente");
    answers().answerMessage(vbOK).text("Las Siguientes Marcas no Existen: \r\nNO EXISTE\r\nZZ9");
    w->cmdVenta_Click();
    EXPECT_EQ(w->SalidaActual, "C45");
    EXPECT_EQ(Textos(w->LstMarcas()), (QStringList{"900000002", "NO EXISTE", "ZZ9"}));
    // The key kept with the item is the mark behind a fixed prefix; the visible text is the bare
    // mark.
    EXPECT_EQ(w->LstMarcas()->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("K¬900000002"));
    ASSERT_TRUE(w->RsRejilla);
    // All four staged rows are in the grid, those with a missing or unknown mark included: the
    // warnings inform but do not filter.
    EXPECT_EQ(w->RsRejilla->RecordCount(), 4);
    EXPECT_FALSE(w->RejillaDoc()->SePuedeActualizar);

    // Without the staging table the first use creates it and asks for the container again.
    raw().exec("DROP TABLE productos_facturacion");
    // The table was dropped by raw SQL, outside the window's own connection, so the list of tables
    // is loaded again before the click.
    ed->CargarListaTablas();
    dialogos = 0;
    w->cmdVenta_Click();
    EXPECT_EQ(dialogos, 2);
    EXPECT_EQ(q("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                "'productos_facturacion'"),
              "1");
    // The table just created has no rows, so accepting C45 the second time lists no marks and
    // raises no warnings.
    EXPECT_EQ(w->LstMarcas()->topLevelItemCount(), 0);
}

TEST_F(FacturacionTest, AMarkClickListsItsGoodsAndItsInvoicesInNumberOrder) {
    Marcas(QStringLiteral("900000002"), 2);
    Fila(9, QStringLiteral("O'X"), QStringLiteral("GEN001"), QStringLiteral("2"));
    // Inserted as 10 and then 9. Both insertion order and text order would put 10 first, so the
    // list can only come out as 9, 10 if it is sorted by number. Each invoice takes 1 unit of
    // C45-1, which leaves 2 of its 4, and the row therefore still shows among the goods.
    for (const char* n : {"10", "9"}) {
        raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                  "Contenedor) VALUES ('FV%1', 'FV', '%1', '2026-03-05', '2603', 1, '900000002', 'C45')")
                       .arg(QLatin1String(n)));
        raw().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, IdEnt) VALUES "
                                  "('FV%1-1', 'FV%1', 1, 'GEN001', 1, 'C45-1')")
                       .arg(QLatin1String(n)));
    }
    w->SalidaActual = QStringLiteral("C45");
    auto* marca = new QTreeWidgetItem(w->LstMarcas(), QStringList{"900000002"});
    w->LstMarcas_ItemClick(marca);
    EXPECT_EQ(Textos(w->LstPrivAsig()), (QStringList{"C45-1", "C45-2"}));
    EXPECT_EQ(Textos(w->LstFV()), (QStringList{"FV: 9", "FV: 10"}));
    EXPECT_TRUE(w->LstFV()->topLevelItem(0)->text(2).startsWith("DISTRIBUIDORA"));
    ASSERT_TRUE(w->RsFacturas);
    // Clicking an invoice moves RsFacturas to its record and leaves the goods list as it was.
    w->LstFV_ItemClick(w->LstFV()->topLevelItem(1));
    EXPECT_EQ((*w->RsFacturas)["IdDocSal"].Value().toText(), "FV10");
    EXPECT_EQ(Textos(w->LstPrivAsig()).size(), 2);

    // A mark with a quote, "=" or ";" is a value; "NO EXISTE" has neither goods nor invoices.
    Fila(10, QStringLiteral("A"), QStringLiteral("GEN002"), QStringLiteral("2"));
    Fila(11, QStringLiteral("A=B"), QStringLiteral("GEN002"), QStringLiteral("2"));
    Fila(12, QStringLiteral("A; TODO = -1"), QStringLiteral("GEN002"), QStringLiteral("2"));
    for (const auto& [m, item] : {std::pair{"O'X", "C45-9"}, {"A=B", "C45-11"}, {"A; TODO = -1", "C45-12"}, {"A", "C45-10"}}) {
        w->LstMarcas_ItemClick(new QTreeWidgetItem(w->LstMarcas(), QStringList{QString::fromUtf8(m)}));
        EXPECT_EQ(Textos(w->LstPrivAsig()), QStringList{QString::fromUtf8(item)}) << m;
    }
    EXPECT_EQ(w->LstFV()->topLevelItemCount(), 0);
    w->LstMarcas_ItemClick(new QTreeWidgetItem(w->LstMarcas(), QStringList{"NO EXISTE"}));
    EXPECT_EQ(w->LstPrivAsig()->topLevelItemCount(), 0);
    EXPECT_EQ(w->LstFV()->topLevelItemCount(), 0);
}

TEST_F(FacturacionTest, NewInvoicesSplitByMaxItemsAndASecondRunFindsNothingLeft) {
    Marcas(QStringLiteral("900000002"), 7);
    answers().answerMessage(vbOK).textContains("Se crearon los siguientes documentos: \r\nFV: ");
    // Seven lines with at most three to an invoice give 3 + 3 + 1.
    NuevaFV(QStringLiteral("900000002"), {{QStringLiteral("MaxItems"), Variant(3)}});
    // Just one permission code is asked for in the whole run, however many invoices come out of
    // it.
    EXPECT_EQ(pedidos, QStringList{"07_100"});
    EXPECT_EQ(Facturas(), "FV:3, FV:3, FV:1");
    EXPECT_EQ(q("SELECT COUNT(DISTINCT NumeroDoc) FROM documentossalida WHERE Contenedor = 'C45'"), "3");
    // Counts the lines that are right in every respect: tied to a staged row, with its full
    // quantity of 4 and its price of 1000, and an id made of the invoice id and the line's order.
    // Anything short of 7 means that some line is wrong.
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemssalidas i JOIN productos_facturacion f ON i.IdEnt = f.IdItem "
                "WHERE i.Cant = 4 AND i.ValorUnit = 1000 AND i.IdSalida = CONCAT(i.DocRelacionado, '-', i.Orden)"),
              "7");
    // The invoices of one run must agree on client, container, month and form of payment, which
    // leaves one distinct combination.
    EXPECT_EQ(q("SELECT COUNT(DISTINCT CONCAT(CodTercero, Contenedor, Mes, FormaPago)) FROM documentossalida WHERE Contenedor = 'C45'"),
              "1");
    EXPECT_EQ(q("SELECT CodTercero FROM documentossalida WHERE Contenedor = 'C45' LIMIT 1"), "900000002");

    // This is the sole message queued, so a mark with nothing left is turned away before the
    // question about earlier documents comes up.
    answers().answerMessage(vbOK).text("No hay Mcia pendiente por Facturar");
    NuevaFV(QStringLiteral("900000002"));
    EXPECT_EQ(Facturas(), "FV:3, FV:3, FV:1");
}

TEST_F(FacturacionTest, APercentageInvoicesWholeUnitsOfWhatIsLeft) {
    Marcas(QStringLiteral("ZZ9"), 2, QStringLiteral("5"));
    // The mark is no third party: the client offered is "CV"; the earlier run is asked about.
    answers().answerMessage(vbOK).textContains("Se crearon");
    // Half of 5 is 2.5, cut to 2 units per row, which leaves 3 of each. The client has to be typed
    // here because the mark itself is not one.
    NuevaFV(QStringLiteral("ZZ9"), {{QStringLiteral("PorcentajeCant"), Variant(0.5)}, {QStringLiteral("Cliente"), Variant(QStringLiteral("900000002"))}});
    EXPECT_EQ(q("SELECT GROUP_CONCAT(ROUND(Cant) ORDER BY Orden) FROM itemssalidas WHERE IdEnt LIKE 'C45-%'"), "2,2");
    // Moves the same rows to the mark that was the client of the first run, so the second run
    // meets both an earlier invoice and a partly used balance.
    raw().exec("UPDATE productos_facturacion SET MarcaClt = '900000002'");
    answers().answerMessage(vbYes).textContains("Ya se generaron los siguientes documentos para este Contenedor del Cliente << 900000002 >>");
    answers().answerMessage(vbOK).textContains("Se crearon");
    NuevaFV(QStringLiteral("900000002"), {{QStringLiteral("PorcentajeCant"), Variant(0.5)}});
    // The percentage applies to the quantity received, not to the balance: 5 x 0.5 = 2.5 is below
    // the 3 units left, so 2 are invoiced again. Half of the balance would have given 1.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(ROUND(Cant) ORDER BY Orden) FROM itemssalidas WHERE IdEnt LIKE 'C45-%'"), "2,2,2,2");
    // Answering No to the earlier documents writes nothing.
    answers().answerMessage(vbNo).textContains("Ya se generaron");
    NuevaFV(QStringLiteral("900000002"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentossalida WHERE Contenedor = 'C45'"), "2");
}

TEST_F(FacturacionTest, TypedNumbersCountUpAndAreCheckedFirst) {
    Marcas(QStringLiteral("900000002"), 2);
    // Turns typed numbers on for FV alone; the fixture set them off for all types.
    raw().exec("UPDATE comprobantes SET ConsecutivoManual = -1 WHERE IdComprobante = 'FV'");
    // The taken number belongs to another container: a number must be unique among all FV
    // documents, not just those of C45.
    raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Contenedor) VALUES "
               "('OTRA', 'FV', 'A0100', '2026-03-01', '2603', 1, 'X')");
    answers().answerMessage(vbOK).textContains("Ya existe el documento FV: A0100");
    // Two lines with one per invoice need A0099 and A0100. The second is taken, so the run stops
    // before even the free A0099 is written. The number typed in lower case is reported in upper
    // case.
    NuevaFV(QStringLiteral("900000002"), {{QStringLiteral("NumeroDoc"), Variant(QStringLiteral("a0099"))}, {QStringLiteral("MaxItems"), Variant(1)}});
    EXPECT_EQ(Facturas(), "");
    raw().exec("DELETE FROM documentossalida WHERE IdDocSal = 'OTRA'");
    answers().answerMessage(vbOK).textContains("FV: A0099\r\nFV: A0100");
    // The same first number works now, which shows that the refused run left nothing behind.
    NuevaFV(QStringLiteral("900000002"), {{QStringLiteral("NumeroDoc"), Variant(QStringLiteral("A0099"))}, {QStringLiteral("MaxItems"), Variant(1)}});
    EXPECT_EQ(Facturas(), "FV A0099:1, FV A0100:1");
}

TEST_F(FacturacionTest, RefusedValuesWriteNothingAndAFailedInvoiceKeepsTheEarlierOnes) {
    Marcas(QStringLiteral("900000002"), 7);
    // One parameter is wrong at a time and the others keep their defaults, so each message can be
    // put down to its own value. The row ranges are tried on both sides: 300 is above 255 and -1
    // below 0.
    const struct {
        const char* nombre;
        Variant valor;
        const char* mensaje;
    } casos[] = {
        {"TipoDocumento", Variant(QStringLiteral("XX")), "El tipo de documento digitado no es válido"},
        {"FormaPago", Variant(300), "deben estar entre 0 y 255"},
        {"MaxItems", Variant(-1), "deben estar entre 0 y 255"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.mensaje));
        NuevaFV(QStringLiteral("900000002"), {{QString::fromLatin1(c.nombre), c.valor}});
        EXPECT_EQ(Facturas(), "");
    }
    // With the permission denied the click must end without writing; no message is queued here, so
    // none is expected from the window.
    negados << QStringLiteral("07_100");
    NuevaFV(QStringLiteral("900000002"));
    negados.clear();
    EXPECT_EQ(Facturas(), "");

    // The seventh line written is refused: its invoice goes back whole, the first two stay.
    raw().exec("CREATE TRIGGER falla_linea BEFORE INSERT ON itemssalidas FOR EACH ROW "
               "BEGIN IF NEW.Orden = 7 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'linea rechazada'; END IF; END");
    // The error of the third invoice comes first, and the summary of those that were kept follows
    // it.
    answers().answerMessage(vbOK).textContains("Creando los Items de la Factura FV: ");
    answers().answerMessage(vbOK).textContains("Se crearon los siguientes documentos: \r\nFV: ");
    NuevaFV(QStringLiteral("900000002"), {{QStringLiteral("MaxItems"), Variant(3)}});
    // Orden runs on through the whole run and does not restart with each invoice: the third begins
    // at 7, the value the trigger refuses. With a restart no line would pass 3 and the trigger
    // would never fire.
    EXPECT_EQ(Facturas(), "FV:3, FV:3");
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemssalidas WHERE IdEnt LIKE 'C45-%'"), "6");
}

// The staged rows of C45 without entries: the purchase makes them.
void Escenificar(test::RawOdbc& r) {
    // The two rows take different ways through the box rule. In C45-1, 10 x 12 matches its 120
    // units and is kept; in C45-2, 5 boxes of 0 do not make 7, so it is stored as 7 boxes of 1.
    r.exec("INSERT INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Marca, Referencia, IVA, "
           "CantCajas, UndEmp, Cant, CostoUS, CostoBase, Gasto, PrecioVenta) VALUES "
           "('C45-1', 'C45', 3000, '900000002', 'GEN001', 'JABON', 'G', '300G', 0.19, 10, 12, 120, 2.5, 7500, 0.25, 9000), "
           "('C45-2', 'C45', 3000, '900000002', 'PAP001', 'CUADERNO', 'G', '100H', 0.19, 5, 0, 7, 1, 3000, 0, 4000)");
}

TEST_F(FacturacionTest, ThePurchaseWritesOneLinePerStagedRowAndTheMarkCanThenBeInvoiced) {
    Escenificar(raw());
    salidaDialogo = QStringLiteral("C45");
    // The supplier has no default: without one nothing is written.
    answers().answerMessage(vbOK).text("Debe especificar el << Proveedor >> de la compra");
    w->cmdCompra_Click();
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada"), "0");
    enDialogo = [](TsrParametros& p) { p.Item(QStringLiteral("Proveedor")).setValor(Variant(QStringLiteral("800000004"))); };
    // The attempt without a supplier has already asked for permission, so the record is cleared to
    // count the second click alone.
    pedidos.clear();
    answers().answerMessage(vbOK).textContains("Se ha creado el documento [IM: ");
    w->cmdCompra_Click();
    EXPECT_EQ(pedidos, QStringList{"07_110"});
    EXPECT_EQ(w->SalidaActual, "C45");
    EXPECT_EQ(w->RsRejilla->RecordCount(), 2);
    // The exchange rate comes from the staged rows and the supplier from the dialog.
    EXPECT_EQ(q("SELECT CONCAT(TipoDocumento, '|', CodTercero, '|', OrigenCompra, '|', TasaCambio, '|', Mes) FROM documentosentrada "
                "WHERE Contenedor = 'C45'"),
              "IM|800000004|IMP|3000.0000|2603");
    // Each line reads item, boxes, units per box, quantity, dollar cost, unit value and freight;
    // the closing 1 is the comparison that the line id is the document id plus its order.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS('|', IdItem, CantCajas, UndEmp, Cant, CostoUS, ValorUnit, CostoFL, "
                "IdEntrada = CONCAT(DocRelacionado, '-', Orden)) ORDER BY Orden) FROM itemsentradas"),
              "C45-1|10.00|12|120.00|2.5000|7500.0000|0.2500|1,C45-2|7.00|1|7.00|1.0000|3000.0000|0.0000|1");

    // The mark's goods are there to invoice now; a second purchase is asked about.
    w->LstMarcas_ItemClick(new QTreeWidgetItem(w->LstMarcas(), QStringList{"900000002"}));
    // Both rows show now because the purchase wrote the entry lines that make them available;
    // before it they were staged but had none.
    EXPECT_EQ(Textos(w->LstPrivAsig()), (QStringList{"C45-1", "C45-2"}));
    answers().answerMessage(vbNo).textContains("Ya se generaron los siguientes documentos para este Contenedor: \r\nIM: ");
    w->cmdCompra_Click();
    // Answering No to the earlier purchase leaves the first document as the only one.
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada"), "1");
}

TEST_F(FacturacionTest, APurchaseChecksItsRowsFirstAndALineRefusedTakesTheWholeDocumentBack) {
    Escenificar(raw());
    salidaDialogo = QStringLiteral("C45");
    enDialogo = [](TsrParametros& p) { p.Item(QStringLiteral("Proveedor")).setValor(Variant(QStringLiteral("800000004"))); };
    // Only the second row is broken, so the checks must go over all rows before the document is
    // begun; the message names the product by name, mark and reference.
    raw().exec("UPDATE productos_facturacion SET Cant = 0 WHERE IDITEM = 'C45-2'");
    answers().answerMessage(vbOK).text("El producto CUADERNO G 100H\r\nNo tiene un valor válido para la campo [cant]. Este proceso se cancelará");
    w->cmdCompra_Click();
    raw().exec("UPDATE productos_facturacion SET Cant = 7, TasaCambio = 0 WHERE IDITEM = 'C45-2'");
    answers().answerMessage(vbOK).textContains("No tiene una tasa de cambio válida");
    // Changes the document type to CO for the exchange rate check. The function stays set, so the
    // click with the failing trigger below is a CO purchase too.
    enDialogo = [](TsrParametros& p) {
        p.Item(QStringLiteral("TipoDocumento")).setValor(Variant(QStringLiteral("CO")));
        p.Item(QStringLiteral("Proveedor")).setValor(Variant(QStringLiteral("800000004")));
    };
    w->cmdCompra_Click();
    raw().exec("UPDATE productos_facturacion SET TasaCambio = 3000");
    // The trigger refuses C45-2 alone. By then the header and the line of C45-1 have been written,
    // which makes this a test of undoing work and not of checking beforehand.
    raw().exec("CREATE TRIGGER falla_linea BEFORE INSERT ON itemsentradas FOR EACH ROW "
               "BEGIN IF NEW.IdItem = 'C45-2' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'linea rechazada'; END IF; END");
    // The failed line raises a question, and No gives up the purchase. Both tables being empty
    // afterwards shows that header and first line were undone together.
    answers().answerMessage(vbNo).textContains("Ocurrió un error insertando un el item No. 2 ID C45-2");
    w->cmdCompra_Click();
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada"), "0");
    EXPECT_EQ(q("SELECT COUNT(*) FROM itemsentradas"), "0");

    // Unknown marks stop the purchase before anything is asked.
    raw().exec("UPDATE productos_facturacion SET MarcaClt = 'ZZ9' WHERE IDITEM = 'C45-2'");
    answers().answerMessage(vbOK).text("Las Siguientes Marcas no Existen: \r\nZZ9");
    // Earlier clicks left codes in the record. Empty after this one, it proves that the marks are
    // checked before permission is asked for.
    pedidos.clear();
    w->cmdCompra_Click();
    EXPECT_TRUE(pedidos.isEmpty());
}

TEST_F(FacturacionTest, InvoicesOfTheMarkPrintThroughTheReportDialog) {
    Marcas(QStringLiteral("900000002"), 1);
    answers().answerMessage(vbOK).textContains("Se crearon");
    NuevaFV(QStringLiteral("900000002"));
    // NuevaFV does not go through a click on the mark, so the mark is clicked here to load the
    // invoices that the print works on.
    w->LstMarcas_ItemClick(new QTreeWidgetItem(w->LstMarcas(), QStringList{"900000002"}));
    ASSERT_TRUE(w->RsFacturas);

    // The answer names the report and the printer joined by "|"; the call returns the PDF files
    // present after the action.
    const QStringList pdfs = Imprimir(QStringLiteral("Factura de Venta|Impresora A"), [this] { w->cmdInformes_Click(); });
    // The window must be back in its resting state after printing: flag off, and Esc once more the
    // shortcut of the exit button.
    EXPECT_FALSE(w->Imprimiendo);
    EXPECT_EQ(w->cmdSalir()->shortcut(), QKeySequence(Qt::Key_Escape));
    ASSERT_EQ(pdfs.size(), 1);
    test::LectorPdf pdf(pdfs.last());
    EXPECT_TRUE(pdf.texto(1).contains("DISTRIBUIDORA")) << pdf.texto(1).toStdString();

    // A consolidator's invoice names the container too.
    Sesion().numTipoEmpresa = 1;
    const QStringList tipo1 = Imprimir(QStringLiteral("Factura de Venta - Contenedor|Impresora A"), [this] { w->cmdInformes_Click(); });
    // The session is shared with later tests, so the company type is put back before any check can
    // end this one.
    Sesion().numTipoEmpresa = 0;
    // The second list holds the PDF of the first print too; taking the earlier files away leaves
    // the new one.
    QStringList nuevos = tipo1;
    for (const QString& f : pdfs) nuevos.removeAll(f);
    ASSERT_EQ(nuevos.size(), 1);
    EXPECT_TRUE(test::LectorPdf(nuevos.last()).texto(1).contains("C45"));
}

TEST_F(FacturacionTest, EscAsksBeforeABatchOfTheInvoicesIsCancelled) {
    Marcas(QStringLiteral("900000002"), 1);
    answers().answerMessage(vbOK).textContains("Se crearon");
    NuevaFV(QStringLiteral("900000002"));
    // A batch definition among the invoice reports: the ticket once per sales document of the day.
    QDir().mkpath(carpeta.filePath(QStringLiteral("Reportes")));
    QFile lote(carpeta.filePath(QStringLiteral("Reportes/03FacturaVenta01.ini")));
    ASSERT_TRUE(lote.open(QIODevice::WriteOnly));
    // The definition is written before the print dialog opens so that the batch is there to be
    // chosen by its title.
    lote.write("[General]\r\nVersion=3.5\r\nTitulo=Tirilla de Facturas\r\nTituloMenu=Tirilla de Facturas\r\nTipoInforme=9\r\n"
               "Reporte=03TiqueteVenta0\r\nTipoOrigen=VISTA\r\nNumeroDeSecciones=0\r\n");
    lote.close();
    const QString pregunta = QString::fromUtf8("¿Está seguro(a) que desea Cancelar la Impresion?");
    // Esc reaches the window as soon as the batch prints.
    const auto escAlImprimir = [this] {
        // The print runs inside the click, so Esc cannot be sent after it. A timer of 0 ms fires
        // whenever events are processed, waits until Imprimiendo is set and then sends the key;
        // the window owns it in case printing never starts.
        auto* t = new QTimer(w.get());
        t->setInterval(0);
        QObject::connect(t, &QTimer::timeout, w.get(), [this, t] {
            if (!w->Imprimiendo) return;
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent delivers the key at once, so the question about cancelling is asked and
            // answered before this line returns.
            QApplication::sendEvent(w.get(), &esc);
            t->deleteLater();
            t->stop();
        });
        t->start();
    };
    const QStringList siguen = Imprimir(QStringLiteral("Tirilla de Facturas|Impresora A"), [&] {
        escAlImprimir();
        answers().answerMessage(vbNo).text(pregunta);
        w->cmdInformes_Click();
    });
    // Checks that the question really came up; had Esc missed the print, its answer would still be
    // waiting and the file count alone would not show it.
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(siguen.size(), 1);
    const QStringList cancelada = Imprimir(QStringLiteral("Tirilla de Facturas|Impresora A"), [&] {
        escAlImprimir();
        answers().answerMessage(vbYes).text(pregunta);
        w->cmdInformes_Click();
    });
    EXPECT_ALL_ANSWERED();
    // Imprimir also returns files from earlier prints, so an unchanged list means that the
    // cancelled batch added none.
    EXPECT_EQ(cancelada, siguen);  // nothing more printed
    EXPECT_FALSE(w->Imprimiendo);
    EXPECT_EQ(w->cmdSalir()->shortcut(), QKeySequence(Qt::Key_Escape));
}

namespace {

// An invoice sheet as the built-in map places it: the "Id" cell, the date and item rows from 18
// (quantity in A, reference in D), closed by a total row.
void HojaFactura(xl::Workbook& libro, const QString& nombre, const QString& id, const QList<QPair<double, QString>>& items) {
    // The first argument is the sheet to insert before, the second the one to insert after. An
    // empty first argument puts the new sheet at the end, so sheets keep the order in which they
    // are made, and the summary follows it.
    xl::Worksheet h = libro.worksheets().add(xl::Worksheet(), libro.worksheets().item(libro.worksheets().count()));
    h.setName(nombre);
    // The leading apostrophe marks the cell as text, so the id is not taken for a number or a
    // formula. An empty id leaves the cell blank.
    if (!id.isEmpty()) h.range(QStringLiteral("J11")).setValue(Variant(u'\'' + id));
    h.range(QStringLiteral("D15")).setValue(Variant::fromDate(VbDate::dateSerial(2026, 3, 5)));
    int fila = 18;
    for (const auto& [cant, ref] : items) {
        h.cells(fila, 1).setValue(Variant(cant));
        h.cells(fila, 4).setValue(Variant(ref));
        ++fila;
    }
    h.cells(fila, 1).setValue(Variant(QStringLiteral("TOTAL")));
}

}  // namespace

TEST_F(FacturacionTest, InvoiceSheetsAreSummarisedThenTheReadyOnesInvoiced) {
    Fila(1, QStringLiteral("900000002"), QStringLiteral("GEN001"), QStringLiteral("10"));
    Fila(2, QStringLiteral("900000002"), QStringLiteral("GEN002"), QStringLiteral("5"));
    Fila(3, QStringLiteral("900000002"), QStringLiteral("GEN002"), QStringLiteral("8"));
    // R1 has one row with 10 units; R2 has two, C45-2 with 5 and C45-3 with 8, so its lines have
    // to choose between them.
    raw().exec("UPDATE productos_facturacion SET Referencia = IF(IDITEM = 'C45-1', 'R1', 'R2')");
    const QString ruta = carpeta.filePath(QStringLiteral("facturas.xlsx"));
    {
        xl::Application app;
        xl::Workbook libro = app.workbooks().add();
        while (libro.worksheets().count() > 1) libro.worksheets().item(2).del();
        // Excel needs at least one sheet in a book. The one that is left holds no invoice and
        // serves as the case the summary must report as such.
        libro.worksheets().item(1).setName(QStringLiteral("Notas"));
        // The two lines of R2 take the row whose balance is their quantity, then the other one.
        HojaFactura(libro, QStringLiteral("F1"), QStringLiteral("c45 - 900000002"), {{3, "R1"}, {8, "R2"}, {1, "R2"}, {2, "R9"}});
        // A well-formed id with a mark that does not exist: its row must say so and never become
        // ready.
        HojaFactura(libro, QStringLiteral("F2"), QStringLiteral("C45-999"), {{1, "R1"}});
        libro.saveAs(ruta);
        libro.close(false);
    }
    w->SalidaActual = QStringLiteral("C45");
    // One press of the import button. The file and the basic settings are answered the same way
    // each time, preguntas adds what this pass should ask after them, and the final check fails if
    // something expected was not asked.
    const auto correr = [&](const std::function<void()>& preguntas) {
        answers().answerOpenFile(ruta);
        answers().answerMessage(vbYes).title("Advertencia").text("¿Desea usar una configuracion basica?");
        preguntas();
        w->ChameleonBtn1_Click();
        EXPECT_ALL_ANSWERED();
    };
    const auto resumen = [&] {
        xl::Application app;
        // Opened again from disk each time, so what is compared is what the import saved. Column
        // 4, the date, is left out; an empty column 7 accounts for the "|" at the end of each row.
        const xl::Worksheet r = app.workbooks().open(ruta).worksheets().item(QStringLiteral("Resumen"));
        QStringList filas;
        for (int i = 1; i <= 4; ++i) {
            QStringList c;
            for (int k : {1, 2, 3, 5, 6, 7}) c << r.cells(i, k).value().toText();
            filas << c.join(u'|');
        }
        return filas;
    };

    // First pass: the summary, opened for the numbers to be typed.
    correr([] {
        answers().answerMessage(vbYes).title("Preparar Facturación").text("No se encontro la Hoja Resumen, ¿Desea crearla ahora?");
    });
    const QString cliente = q("SELECT IF(ISNULL(Apellido), Nombre, CONCAT(Nombre, ' ', Apellido)) FROM terceros WHERE IdTercero = '900000002'");
    // Row 2 is the sheet without an invoice, and its name and mark stay empty. Just F1 is ready;
    // it lacks the number, which the user types before the next pass.
    EXPECT_EQ(resumen(), (QStringList{"HOJA|MARCA|NUMERO|ESTADO|CLIENTE|", "|||ERROR|PARECE QUE ESTA HOJA NO ES UNA FACTURA|",
                                      "F1|900000002||PREPARADO|" + cliente + "|", "F2|999||ERROR|NO EXISTE|"}));
    EXPECT_EQ(abridor.abiertos, QStringList{ruta});
    Variant fecha, nota;
    const auto escribir = [&](const Variant& numero, const Variant& dia) {
        xl::Application app;
        xl::Workbook libro = app.workbooks().open(ruta);
        xl::Worksheet r = libro.worksheets().item(QStringLiteral("Resumen"));
        // The first call keeps the date and note that the import wrote, before they are
        // overwritten. The later call can then put back a good date and clear the error text left
        // in the note column.
        if (fecha.isEmpty()) {
            fecha = r.cells(3, 4).value();
            nota = r.cells(3, 6).value();
        }
        r.cells(3, 3).setValue(numero);
        r.cells(3, 4).setValue(dia);
        r.cells(3, 6).setValue(nota);
        libro.save();
    };

    // A date that reads as no date is told on its row; nothing is invoiced.
    escribir(Variant(QStringLiteral("1001")), Variant(QStringLiteral("2026-02-30")));
    correr([] {});
    // The row stays PREPARADO and gets the reason as its note, so correcting the date is enough to
    // try it again.
    EXPECT_EQ(resumen()[2], "F1|900000002|1001|PREPARADO|FECHA NO VALIDA|");
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentossalida WHERE TipoDocumento = 'FV'"), "0");
    escribir(Variant(QStringLiteral("1001")), fecha);

    // Second pass: the ready row becomes invoice 1001, its unknown reference told.
    correr([] { answers().answerMessage(vbOK).text("La siguiente Referencia no se encontró: \r\nR9"); });
    // The unknown reference R9 does not hold the invoice back: its line is left out, the user is
    // told, and the row is marked as imported.
    EXPECT_EQ(resumen()[2], "F1|900000002|1001|IMPORTADA|" + cliente + "|");
    EXPECT_EQ(q("SELECT CONCAT_WS('|', NumeroDoc, Fecha, CodTercero, Contenedor, Mes) FROM documentossalida WHERE TipoDocumento = 'FV'"),
              "1001|2026-03-05|900000002|C45|2603");
    // The line of 8 takes C45-3, whose balance is exactly 8, although C45-2 comes first with 5.
    // That uses C45-3 up, so the next R2 line takes its unit from C45-2. Multiplying by 1e0 drops
    // the trailing zeros of the decimal column.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(IdEnt, '=', Cant * 1e0) ORDER BY Orden) FROM itemssalidas"), "C45-1=3,C45-3=8,C45-2=1");

    // A later run finds nothing ready.
    correr([] {});
    // F1 is now IMPORTADA and F2 is in error, so a repeated run cannot invoice the same sheet
    // twice.
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentossalida WHERE TipoDocumento = 'FV'"), "1");
}

// A ready row dated in another year: noted where each year has a database of its own, else asked
// about; No leaves the row ready, Yes goes on to its sheet (here one that is missing).
TEST_F(FacturacionTest, AnInvoiceOfAnotherYearIsAskedAboutUnlessEachYearHasItsDatabase) {
    xl::Application app;
    xl::Workbook libro = app.workbooks().add();
    xl::Worksheet r = libro.worksheets().item(1);
    r.setName(QStringLiteral("Resumen"));
    const QStringList fila = {"F9", "900000002", "1001", "", "PREPARADO"};
    for (int c = 0; c < fila.size(); ++c) r.cells(2, c + 1).setValue(Variant(fila[c]));
    // Written after the loop, which left this cell empty, because the column needs a real date and
    // not text.
    r.cells(2, 4).setValue(Variant::fromDate(VbDate::dateSerial(2025, 12, 30)));
    libro.saveAs(carpeta.filePath(QStringLiteral("anios.xlsx")));
    const TsrDividirSeccion mapa(TsrCadenas::MidSeccion(MapaFacturasBasico(), QStringLiteral("VARIABLES")));
    ImportarFV imp(*ed, QStringLiteral("C45"), mapa);
    const bool antes = shell::ConexionPrg().AnioEnNombre;
    // The setting belongs to the shared connection, so the guard puts it back however the test
    // ends.
    const auto restaurar = qScopeGuard([antes] { shell::ConexionPrg().AnioEnNombre = antes; });
    const auto estado = [&] { return r.cells(2, 5).value().toText() + u'|' + r.cells(2, 6).value().toText(); };
    // The book has no sheet F9. This message therefore serves as the sign that a row got past the
    // year check and went on to its sheet.
    const QString hoja = QStringLiteral("No existe una hoja llamada << F9 >>");

    shell::ConexionPrg().AnioEnNombre = true;
    imp.Importar(libro, r);
    // With one database per year the row gets a note and no question, and stays ready.
    EXPECT_EQ(estado(), "PREPARADO|ESTA FACTURA PERTENECE A UN AÑO DIFERENTE");
    // Clears the note so that the next check sees only what the following call writes.
    r.cells(2, 6).setValue(Variant(QString()));

    shell::ConexionPrg().AnioEnNombre = false;
    answers().answerMessage(vbNo).title("ADVERTENCIA").text("ESTA FACTURA PERTENECE A UN AÑO DIFERENTE\r\n¿Desea importarla de todas maneras?");
    imp.Importar(libro, r);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(estado(), "PREPARADO|");
    answers().answerMessage(vbYes).title("ADVERTENCIA");
    answers().answerMessage(vbOK).text(hoja);
    imp.Importar(libro, r);
    EXPECT_ALL_ANSWERED();
    // Dated in the working year: nothing asked.
    r.cells(2, 4).setValue(Variant::fromDate(VbDate::dateSerial(2026, 3, 5)));
    answers().answerMessage(vbOK).text(hoja);
    imp.Importar(libro, r);
}

TEST_F(FacturacionTest, AnInvoiceSheetWithARefusedLineWritesNothing) {
    Fila(1, QStringLiteral("900000002"), QStringLiteral("GEN001"), QStringLiteral("10"));
    raw().exec("UPDATE productos_facturacion SET Referencia = 'R1'");
    xl::Application app;
    xl::Workbook libro = app.workbooks().add();
    // Both lines fit in the 10 units of C45-1, 3 and then 4, so the only thing that can stop the
    // invoice is the trigger on the quantity 4, after the header and the first line.
    HojaFactura(libro, QStringLiteral("F1"), QStringLiteral("C45-900000002"), {{3, "R1"}, {4, "R1"}});
    const TsrDividirSeccion mapa(TsrCadenas::MidSeccion(MapaFacturasBasico(), QStringLiteral("VARIABLES")));
    ImportarFV imp(*ed, QStringLiteral("C45"), mapa);
    raw().exec("CREATE TRIGGER falla_linea BEFORE INSERT ON itemssalidas FOR EACH ROW "
               "BEGIN IF NEW.Cant = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'linea rechazada'; END IF; END");
    QString motivo;
    answers().answerMessage(vbOK).textContains("linea rechazada");
    // The failure is told twice: to the user in a message and to the caller through motivo, beside
    // the false result.
    EXPECT_FALSE(imp.Factura(libro.worksheets().item(QStringLiteral("F1")), QStringLiteral("900000002"), QStringLiteral("7"),
                             VbDate::dateSerial(2026, 3, 5), motivo));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(motivo.contains("linea rechazada")) << motivo.toStdString();
    // Header and lines are added into one count, so 0 means that the header and the accepted line
    // of 3 were undone as well.
    EXPECT_EQ(q("SELECT (SELECT COUNT(*) FROM documentossalida WHERE TipoDocumento = 'FV') + (SELECT COUNT(*) FROM itemssalidas)"), "0");
    // A sheet of another mark or container is refused before anything is read.
    answers().answerMessage(vbOK).text("La hoja [F1] no Corresponde a la Marca << 222222222222 >>");
    EXPECT_FALSE(imp.Factura(libro.worksheets().item(QStringLiteral("F1")), QStringLiteral("222222222222"), QStringLiteral("7"),
                             VbDate::dateSerial(2026, 3, 5), motivo));
    // The id is cut at its first hyphen and both parts are trimmed, so a mark may hold hyphens of
    // its own: " C45 - A-B " gives C45 and A-B.
    EXPECT_EQ(ImportarFV::PartesId(QStringLiteral(" C45 - A-B ")), std::make_pair(QStringLiteral("C45"), QStringLiteral("A-B")));
}
