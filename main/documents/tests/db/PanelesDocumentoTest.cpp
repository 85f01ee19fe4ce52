// The panel tools on the starter document forms: each button sits enabled on the panel its form
// shows, and a click reaches its tool through the window's handlers.
#include <QAbstractButton>
#include <QDir>
#include <gtest/gtest.h>

#include "DialogoItemsSuite.h"
#include "FormsList.h"
#include "GeneralPRG.h"
#include "ManejadoresVentana.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "VentanasDatos.h"
#include "Workbook.h"
#include "imports/ManejadoresImportacion.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;

class PanelesDocumentoTest : public DialogoItemsSuite<PanelesDocumentoTest> {
protected:
    void SetUp() override {
        DialogoItemsSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        // The handler registry is shared by the whole process, so it is emptied first and filled
        // with the import handlers only. TearDown empties it again to keep them from reaching
        // other suites.
        forms::ManejadoresVentana::Limpiar();
        imports::RegistrarManejadoresImportacion();
    }
    void TearDown() override {
        forms::ManejadoresVentana::Limpiar();
        DialogoItemsSuite::TearDown();
    }
    QString q(const QString& sql) { return db().raw().scalar(sql); }
    // A workbook whose sheet `hoja` holds `filas` (cells split at "|") from cell B2 down.
    QString Libro(const QString& hoja, const QStringList& filas) {
        const QString ruta = QDir(ajustes_.path()).filePath(QStringLiteral("compra.xlsx"));
        // Each call writes the same path, so a second workbook replaces the first within a test.
        QFile::remove(ruta);
        xl::Application a;
        xl::Workbook b = a.workbooks().add();
        xl::Worksheet h = b.worksheets().item(1);
        h.setName(hoja);
        for (int f = 0; f < filas.size(); ++f) {
            // Splitting keeps empty parts, so "X-2|78|NOEXISTE|1|||1" still puts its last 1 in the
            // seventh column, under ValorUnit.
            const QStringList c = filas[f].split(u'|');
            for (int k = 0; k < c.size(); ++k)
                if (!c[k].isEmpty()) {
                    bool numero = false;
                    // Text that reads as a number is stored as a numeric cell, so 1500.5 reaches
                    // the import without passing through a regional decimal separator.
                    const double d = c[k].toDouble(&numero);
                    // Both indexes are shifted by two because cells count from 1 and the data
                    // starts at B2: the header lands on row 2 and filas[2] on row 4.
                    h.cells(f + 2, k + 2).setValue(numero ? Variant(d) : Variant(c[k]));
                }
        }
        b.saveAs(ruta);
        return ruta;
    }
    // The purchase's lines: key, order, product, quantity, unit value.
    QString Lineas(const QString& id) {
        // Multiplying by 1e0 turns the decimals into doubles, which drops trailing zeros: a
        // quantity of 3.00 reads as 3.
        return q(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS(' ', IdEntrada, Orden, CodProducto, Cant * 1e0, "
                                "ValorUnit * 1e0) ORDER BY Orden SEPARATOR '; '), '') FROM itemsentradas WHERE DocRelacionado = '") +
                 id + QStringLiteral("'"));
    }
    // The click runs the whole import before it returns, so each dialog's answer must be queued
    // beforehand.
    void Importar(frmDocumentosES* w) { w->BotonOpcion(QStringLiteral("cmdImpFC"))->click(); }
};

TEST_F(PanelesDocumentoTest, EachToolIsOnItsStarterFormsPanel) {
    struct Caso {
        const char* form;
        const char* item;
        const char* boton;
        const char* texto;
    } casos[] = {
        {"C0203", "02.1.05", "cmdImpFC", "Importar..."},
        {"C0202", "02.1.02", "Bt5_1", "Exportar"},
        {"C0309", "03.1.21", "CmdActualizarExist", "Actualizar existencias..."},
        {"C0115", "02.1.04", "CmdGenerarEntrada", "Generar Entrada..."},
        {"C0114", "02.1.03", "GenerarEM", "Generar Entrada..."},
        {"P0113", "01.1.07", "CmdEM(0)", "AutoLlenar..."},
        {"P0114", "01.1.08", "CmdEM(1)", "PACK"},
        {"C0307", "03.1.07", "cmdAutollenar", "Autollenar"},
        {"C0202", "02.1.02", "cmdNomF", "Descripciones Mínimas"},
        {"C0305", "03.1.05", "cmdSinccro", "Sincronizar..."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.form);
        frmDocumentosES* w = Documento(c.form, c.item);
        QAbstractButton* b = w->BotonOpcion(QString::fromLatin1(c.boton));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        // isVisibleTo asks whether the button would show if the window did, so the check holds
        // even for a window that is not on screen.
        EXPECT_TRUE(b->isVisibleTo(w));
        // The captions are read as UTF-8 because one of them, "Descripciones Mínimas", carries an
        // accent.
        EXPECT_EQ(b->text(), QString::fromUtf8(c.texto));
    }
    // "Autollenar *" is there and nothing enables it.
    QAbstractButton* t = Documento("C0307", "03.1.07")->BotonOpcion(QStringLiteral("cmdAutollenarT"));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isEnabled());
}

TEST_F(PanelesDocumentoTest, TheOrdersStockButtonRefreshesTheProducts) {
    frmDocumentosES* w = Documento("C0309", "03.1.21");
    answers().answerMessage(vbOK).text(QStringLiteral("Se han actualizado Existencias correctamente"));
    w->BotonOpcion(QStringLiteral("CmdActualizarExist"))->click();
    EXPECT_ALL_ANSWERED();
    // The refresh must leave a column ExistTmp on the products table; DATABASE() limits the search
    // to the test's own schema.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                "TABLE_NAME = 'productos' AND COLUMN_NAME = 'ExistTmp'"),
              "1");
}

TEST_F(PanelesDocumentoTest, APurchaseTakesItsLinesFromTheSheetNamedAfterIt) {
    frmDocumentosES* w = Documento("C0203", "02.1.05");
    const QString id = w->Botones()->IdRS.toText();
    // The sheet's name is "fc" plus the purchase's number. The test writes it in lower case while
    // the message further down shows it in upper case, so the import finds it whatever the case.
    const QString hoja = QStringLiteral("fc") + w->Botones()->Field(QStringLiteral("NumeroDoc"), Variant(QString())).toText();
    // The counter is read before the import, so the expected keys are relative to it: with the
    // counter at 10, clave(1) is the purchase's key followed by "-11 11".
    const int n = q("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemsentradas'").toInt();
    auto clave = [&](int k) { return id + "-" + QString::number(n + k) + " " + QString::number(n + k); };
    // Its own line keys and order whatever the sheet says; unknown headers and empty ones are not read.
    const QString libro = Libro(hoja, {"IdEntrada|orden|CODPRODUCTO|Cant|Otra||ValorUnit",
                                       "X-1|77|GEN001|3|z|z|1500.5",
                                       "X-2|78|NOEXISTE|1|||1",
                                       "X-3|79|GEN002|2|||10"});
    answers().answerOpenFile(libro).title("Importar Documento");
    // NOEXISTE is in filas[2], which is sheet row 4, so the message counts rows of the sheet and
    // not data lines. Yes goes on to the next row.
    answers().answerMessage(vbYes).text("Ocurrio un error insertando la fila [4]\r\n¿Desea continuar con el resto del archivo?");
    Importar(w);
    EXPECT_ALL_ANSWERED();
    // The failed row still used up its number: the lines carry the first and third after n, and
    // the second is skipped.
    EXPECT_EQ(Lineas(id), clave(1) + " GEN001 3 1500.5; " + clave(3) + " GEN002 2 10");
    // The window shows the purchase's new totals, cents included.
    ASSERT_GE(w->TxtST()->Count(), 2);
    // 3 x 1500.5 = 4501.5 plus 2 x 10 = 20 gives 4521.5, shown with a decimal comma.
    EXPECT_EQ(w->TxtST()->Item(0)->Texto().toText(), "4521,5");
    EXPECT_EQ(w->TxtST()->Item(1)->Texto().toText(), "4521,5");

    // With lines: "Borrar/Importar", then No on the failing row, keeps the lines there were.
    answers().answerButton(0).title("Importar datos XLS").textContains("3. Comparar");
    answers().answerOpenFile(libro);
    // Row 4 fails again and No takes everything back, the deletion included. The old keys checked
    // below prove it, since imported lines would carry later numbers.
    answers().answerMessage(vbNo).textContains("[4]");
    Importar(w);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(id), clave(1) + " GEN001 3 1500.5; " + clave(3) + " GEN002 2 10");
    // "Borrar/Importar" with the dialog cancelled, or a workbook without the sheet: nothing goes.
    answers().answerButton(0);
    // An empty path stands for a cancelled file dialog.
    answers().answerOpenFile(QString());
    Importar(w);
    answers().answerButton(0);
    answers().answerOpenFile(Libro(QStringLiteral("OTRA"), {"Cant", "1"}));
    answers().answerMessage(vbOK).text("No existe una hoja llamada [" + hoja.toUpper() + "]");
    Importar(w);
    EXPECT_ALL_ANSWERED();
    // One separator means two lines, so neither attempt removed any.
    EXPECT_EQ(Lineas(id).count(';'), 1);

    // "Comparar" imports nothing and turns the button to the invoicing.
    answers().answerButton(2);
    // Buttons are numbered from 0, so 2 is the third choice, "3. Comparar".
    Importar(w);
    EXPECT_EQ(w->BotonOpcion(QStringLiteral("cmdImpFC"))->text(), "Facturar...");
    // The same button now asks about invoicing instead of opening a file, and No leaves the
    // purchase's lines alone.
    answers().answerMessage(vbNo).text("Está seguro que desea generar las Facturas de Venta");
    Importar(w);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(id).count(';'), 1);
}

TEST_F(PanelesDocumentoTest, TheMinimumDescriptionsOpenTheCatalogueOnTheEntrysProducts) {
    frmDocumentosES* w = Documento("C0202", "02.1.02");
    const QString id = w->Botones()->IdRS.toText();
    // Orden runs against the keys on purpose: line -2 comes first with PAP001, then -1 and -3,
    // both with GEN001. This tells sorting by Orden from sorting by key, and shows whether
    // repeated products are kept.
    db().raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto) VALUES ('" + id + "-1', '" + id +
                    "', 2, 'GEN001'), ('" + id + "-2', '" + id + "', 1, 'PAP001'), ('" + id + "-3', '" + id + "', 3, 'GEN001')");
    QList<QWidget*> abiertas;
    // The hook collects windows instead of showing them. It refers to a local list, so it must be
    // removed before the test returns.
    GeneralPRG::InstalarMostrarVentana([&](QWidget* v) { abiertas << v; });
    // Without the right to the catalogue form: its own message, then ours.
    answers().answerMessage(vbOK).textContains("No tiene permisos");
    answers().answerMessage(vbOK).text("No se cargo el Formulario");
    w->BotonOpcion(QStringLiteral("cmdNomF"))->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(abiertas.isEmpty());

    test::FormRow propio = test::formRow("C0202", "02.1.02", "C0202"), catalogo = test::formRow("C0705", "07.1.05", "C0705");
    // The flags use -1, the VB value of True. The catalogue is given the right to edit only, which
    // is enough for it to open.
    propio.addS = propio.editS = propio.delS = catalogo.editS = -1;
    appdef::Sesion().FormsRS = test::formsList({propio, catalogo});
    appdef::Sesion().CN = ed->CN();
    forms::VentanaDatos::Registrar();
    // The program finds a definition among its resources; here it is copied out the same way.
    QFile recurso(QStringLiteral(":/recursos/FORMS07/C0705.txt"));
    ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
    const QString ruta = ajustes_.filePath(QStringLiteral("C0705.txt"));
    {
        // The inner block closes the copy, so its contents are flushed to disk before the click
        // that reads the definition.
        QFile copia(ruta);
        ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
        copia.write(recurso.readAll());
    }
    // The slot answers through the signal's reference argument, so the connection has to be
    // direct: the sender reads the path as soon as the signal returns.
    QObject::connect(&app, &appdef::cAplicacion::BuscarConf, &app,
                     [ruta](QString&, QString& archivo, bool&, QString&, bool&) { archivo = ruta; }, Qt::DirectConnection);
    w->BotonOpcion(QStringLiteral("cmdNomF"))->click();
    // The hook is removed before the first ASSERT, which could leave the test early and keep a
    // reference to a dead list.
    GeneralPRG::InstalarMostrarVentana({});
    ASSERT_EQ(abiertas.size(), 1);
    // The hook received a window that nobody else here deletes, so the test takes ownership of it.
    std::unique_ptr<QWidget> catalogoVentana(abiertas[0]);
    auto* v = qobject_cast<forms::VentanaDatos*>(abiertas[0]);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->windowTitle().contains(QStringLiteral("Detalles de Preinspección")));
    const auto rs = v->RsPrimary();
    ASSERT_TRUE(rs);
    QStringList productos;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) productos << (*rs)["IdProd"].Value().toText();
    // The rows follow the entry's Orden, and GEN001 appears once for each of its two lines.
    EXPECT_EQ(productos, (QStringList{"PAP001", "GEN001", "GEN001"}));
}
