// The container explorer offscreen: search, node clicks, group lists, the list filler, the
// module bar and the container sheet printed through the report generator.
#include "ContenedorSuite.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "cModulo.h"
#include "frmContenedor.h"

using namespace telvar;
using namespace telvar::containers;

// SetUp adds three containers and one guide, SB1, with two lines on ABC1, and only then builds the
// form. The form is sized but not shown, so the tests drive it through its own methods and key
// events sent to its widgets.
class frmContenedorTest : public fixtures::ContenedorSuite<frmContenedorTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be checked here before rows are inserted.
        if (IsSkipped() || HasFailure()) return;
        Contenedor(QStringLiteral("ABC1"), QStringLiteral("'COMPLETO'"));
        Contenedor(QStringLiteral("ABD2"), QStringLiteral("'COMPLETO'"));
        Contenedor(QStringLiteral("X9"), QStringLiteral("'COMPLETO'"));
        Guia(QStringLiteral("SB1"), QStringLiteral("ABC1"));
        LineaSB(QStringLiteral("SB1"), 1, QStringLiteral("GEN001"), "2", "1", "1");
        LineaSB(QStringLiteral("SB1"), 2, QStringLiteral("GEN002"), "3", "1", "1");
        w = std::make_unique<frmContenedor>();
        w->resize(900, 600);
    }
    void TearDown() override {
        // The form must go before the base tears down. Left to the member's destructor, it would
        // outlive TearDown.
        w.reset();
        ContenedorSuite::TearDown();
    }
    // Reads the container names from the children of the root, in tree order. Without a root the
    // list is empty.
    QStringList Contenedores() const {
        QStringList l;
        QTreeWidgetItem* raiz = w->tv()->topLevelItem(0);
        for (int i = 0; raiz && i < raiz->childCount(); ++i) l << raiz->child(i)->text(0);
        return l;
    }
    // Finds a container node by its text or, when a group is given, the child of that container
    // with that text. It gives nullptr when either is absent, and it needs the root to exist, so
    // search for the container before asking for its node.
    QTreeWidgetItem* Nodo(const QString& conte, const QString& grupo = QString()) const {
        QTreeWidgetItem* raiz = w->tv()->topLevelItem(0);
        for (int i = 0; i < raiz->childCount(); ++i) {
            QTreeWidgetItem* c = raiz->child(i);
            if (c->text(0) != conte) continue;
            if (grupo.isEmpty()) return c;
            for (int j = 0; j < c->childCount(); ++j)
                if (c->child(j)->text(0) == grupo) return c->child(j);
        }
        return nullptr;
    }
    std::unique_ptr<frmContenedor> w;
};

TEST_F(frmContenedorTest, SearchBuildsTheTreeFromThePattern) {
    EXPECT_EQ(w->tv()->topLevelItem(0)->text(0), "Contenedores");
    w->Buscar();
    EXPECT_EQ(Contenedores(), (QStringList{"ABC1", "ABD2", "X9"}));
    EXPECT_TRUE(w->tv()->topLevelItem(0)->isExpanded());
    QTreeWidgetItem* c = Nodo(QStringLiteral("ABC1"));
    // A container has four groups. A group's key is the container's key plus its position counted
    // from 1, so the child at index 3 ends in "-4".
    ASSERT_EQ(c->childCount(), 4);
    EXPECT_EQ(c->data(0, Qt::UserRole).toString(), "K1-ABC1");
    EXPECT_EQ(c->child(3)->data(0, Qt::UserRole).toString(), "K1-ABC1-4");
    EXPECT_EQ(c->child(0)->text(0) + "," + c->child(1)->text(0) + "," + c->child(2)->text(0) + "," + c->child(3)->text(0),
              "GiuasRec,GuiasEnv,Traslados,Cuentas de Cobro");

    // Typed letters go in upper case, and Enter searches.
    w->txtConte()->setFocus();
    QTest::keyClicks(w->txtConte(), "ab");
    EXPECT_EQ(w->txtConte()->text(), "AB");
    QTest::keyClick(w->txtConte(), Qt::Key_Return);
    EXPECT_EQ(Contenedores(), (QStringList{"ABC1", "ABD2"}));

    // The pattern is a value: a quote finds nothing and breaks nothing.
    w->txtConte()->setText(QStringLiteral("' OR 1=1 -- "));
    w->Buscar();
    EXPECT_TRUE(Contenedores().isEmpty());
    // A search that finds nothing leaves the root closed, while one with results opens it.
    EXPECT_FALSE(w->tv()->topLevelItem(0)->isExpanded());
}

TEST_F(frmContenedorTest, ClicksLoadTheContainerAndListItsGroups) {
    w->Buscar();
    // A click on the container itself also rewrites the search box and the bar title. The list
    // stays empty because no group was chosen.
    w->NodoClick(Nodo(QStringLiteral("ABD2")));
    EXPECT_EQ(w->Contenedor().IdConte(), "ABD2");
    EXPECT_EQ(w->txtConte()->text(), "ABD2");
    EXPECT_EQ(w->BarraM()->Titulo(), "SALIDA: ABD2");
    EXPECT_EQ(w->Lista()->topLevelItemCount(), 0);

    // A group of another container loads that one first, then lists its guides.
    w->NodoClick(Nodo(QStringLiteral("ABC1"), QStringLiteral("GuiasEnv")));
    EXPECT_EQ(w->Contenedor().IdConte(), "ABC1");
    ASSERT_EQ(w->Lista()->topLevelItemCount(), 1);
    EXPECT_EQ(w->Lista()->headerItem()->text(0), "TipoDocumento");
    // The 5,00 agrees with the 2 and the 3 that SetUp gave the two lines of SB1.
    EXPECT_EQ(w->Lista()->topLevelItem(0)->text(6), "5,00");   // a decimal column, shown as amounts are
    // Kept to tell two cases apart below: "GiuasRec" empties the rows but leaves these columns,
    // while a group that is queried and has no rows removes them too.
    const int columnas = w->Lista()->columnCount();

    // "GiuasRec" only loads; a group without rows leaves no columns.
    w->NodoClick(Nodo(QStringLiteral("X9"), QStringLiteral("GiuasRec")));
    EXPECT_EQ(w->Contenedor().IdConte(), "X9");
    EXPECT_EQ(w->Lista()->topLevelItemCount(), 0);
    EXPECT_EQ(w->Lista()->columnCount(), columnas);
    w->NodoClick(Nodo(QStringLiteral("X9"), QStringLiteral("Traslados")));
    EXPECT_EQ(w->Lista()->columnCount(), 0);
    w->NodoClick(Nodo(QStringLiteral("ABC1"), QStringLiteral("Cuentas de Cobro")));
    EXPECT_EQ(w->Lista()->topLevelItemCount(), 0);
}

TEST_F(frmContenedorTest, TheListFillerSharesWidthsAndShowsTruthAndColour) {
    // A width of 4 counts as 10, so the total is 10 + 30 = 40 and the shares are 0.25 and 0.75.
    const QList<double> p = ProporcionesColumnas({4, 30});
    EXPECT_DOUBLE_EQ(p[0], 10.0 / 40);
    EXPECT_DOUBLE_EQ(p[1], 30.0 / 40);

    // The marked text is the first column of one row and, with other case and outer spaces, the
    // second column of row "b". Sorted, the rows are "a", "b", "Representante de ventas", so only
    // index 1 may turn blue. The NULL of row "a" must show as empty text.
    auto rs = ed->OpenRS("SELECT 'Representante de ventas' A, 'x' B, 'y' C UNION ALL "
                         "SELECT 'b', ' representante DE VENTAS ', 'z' UNION ALL SELECT 'a', 'q', NULL");
    QTreeWidget lista;
    lista.resize(400, 200);
    Recordset_a_ListView(rs, &lista, QStringLiteral("Representante de ventas"), QColor(0, 0, 255));
    // The filler leaves the caller's recordset pointer empty, so the rows can't be read through it
    // afterwards.
    EXPECT_FALSE(rs);
    ASSERT_EQ(lista.topLevelItemCount(), 3);
    // Sorted by the first column; only a later column colours its row.
    EXPECT_EQ(lista.topLevelItem(0)->text(0), "a");
    EXPECT_EQ(lista.topLevelItem(0)->text(2), "");
    EXPECT_EQ(lista.topLevelItem(1)->foreground(0).color(), QColor(0, 0, 255));
    EXPECT_NE(lista.topLevelItem(2)->foreground(0).color(), QColor(0, 0, 255));

    // This recordset is built in memory without a connection, so its fields are appended before
    // Open.
    auto b = ado::Recordset::create();
    b->Fields().Append(QStringLiteral("Id"), ado::adInteger);
    b->Fields().Append(QStringLiteral("Marca"), ado::adBoolean);
    b->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
    // The ids go in as 5, 6 and 4, with false, true and true. Sorted by id they read YES, NO, YES.
    // The list is the one used above, so a count of 3 also shows that its earlier rows were
    // removed.
    for (int i : {0, 1, -1}) b->AddNew({QStringLiteral("Id"), QStringLiteral("Marca")}, {Variant(i + 5), Variant(i != 0)});
    Recordset_a_ListView(b, &lista, QString(), Qt::blue);
    ASSERT_EQ(lista.topLevelItemCount(), 3);
    EXPECT_EQ(lista.topLevelItem(0)->text(1), "YES");   // 4
    EXPECT_EQ(lista.topLevelItem(1)->text(1), "NO");    // 5
    EXPECT_EQ(lista.topLevelItem(2)->text(1), "YES");   // 6
}

TEST_F(frmContenedorTest, TheModuleBarPrintsTheSheetAndRunsTheTransfer) {
    ASSERT_EQ(w->BarraM()->Count(), 5);
    // Before a container is loaded the title has this form with "#". After a click it becomes
    // "SALIDA: " and the container's name.
    EXPECT_EQ(w->BarraM()->Titulo(), "SALIDA #: ");
    w->Buscar();
    w->NodoClick(Nodo(QStringLiteral("ABC1")));
    const QStringList pdfs = Imprimir(QStringLiteral("Hoja de Contenedor|Impresora A"), [this] { w->BarraClick(QStringLiteral("Imprimir")); });
    ASSERT_EQ(pdfs.size(), 1);
    test::LectorPdf pdf(pdfs.last());
    EXPECT_TRUE(pdf.texto(1).contains("ABC1")) << pdf.texto(1).toStdString();
    EXPECT_TRUE(pdf.texto(1).contains("COMPLETO"));

    // "Exportar" and "Revisar" do nothing; "Trasladar" runs with the log around it.
    w->BarraClick(QStringLiteral("Exportar"));
    w->BarraClick(QStringLiteral("Revisar"));
    // The answer is set before the click because the message comes up while BarraClick is still
    // running.
    test::answers().answerMessage(vbOK).text("Proceso terminado");
    w->BarraClick(QStringLiteral("Trasladar"));
    EXPECT_EQ(pedidos, QStringList{"07_040"});
    // The transfer must leave exactly one TR entry document that refers to the guide SB1.
    EXPECT_EQ(q("SELECT COUNT(*) FROM documentosentrada WHERE TipoDocumento = 'TR' AND DocumentoSal = 'SB1'"), "1");
    EXPECT_TRUE(QFile::exists(w->Contenedor().RutaLog()));
    // The log must exist on disk and be the one file that was opened.
    EXPECT_EQ(abridor.abiertos, QStringList{w->Contenedor().RutaLog()});
}
