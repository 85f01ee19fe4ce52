// The price lookup on a starter company: the view's rows for a keyword and a list, and the
// whole command with scripted answers.
#include <QDate>
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "ConsultaPrecios.h"
#include "Principal.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::shell;
using telvar::test::answers;

namespace {

// The fixture seeds four products with their prices and stock, then opens a connection of the
// program's own type and hands it to the session. The tests reach the lookup either directly or
// through the menu command, and read its rows as text or as the rows recorded by the scripted
// picker.
class ConsultaPreciosDb : public telvar::test::CompanyDbSuite<ConsultaPreciosDb> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        auto& raw = db().raw();
        // The same codes are inserted for each test, so earlier ones go first. The pattern removes
        // any product starting with T, not just these four.
        raw.exec("DELETE FROM existencias WHERE CodProducto LIKE 'T%'");
        raw.exec("DELETE FROM preciob WHERE CodProducto LIKE 'T%'");
        raw.exec("DELETE FROM productos WHERE IdProd LIKE 'T%'");
        // T1 matches the keyword, T2 carries an apostrophe, T3 shares only ACERO, and T4 matches
        // but has Activo at 0.
        raw.exec("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Activo) VALUES "
                 "('T1', 'TORNILLO ACERO 1/4', 'GENERICA', 'A', 'GEN', 'UND', -1), "
                 "('T2', 'TORNILLO D''LUXE', 'GENERICA', 'B', 'GEN', 'UND', -1), "
                 "('T3', 'TUERCA ACERO', 'GENERICA', 'C', 'GEN', 'UND', -1), "
                 "('T4', 'TORNILLO ACERO VIEJO', 'GENERICA', 'D', 'GEN', 'UND', 0)");
        // T1 to T3 have a different price in each list, so the price shown tells which list was
        // read: 80 can only be T1 in list 3.
        raw.exec("INSERT INTO preciob (CodProducto, PrecioVenta01, PrecioVenta02, PrecioVenta03) VALUES "
                 "('T1', 100, 90, 80), ('T2', 200, 190, 180), ('T3', 300, 290, 280), ('T4', 1, 1, 1)");
        // T1 adds up to 10 - 3 + 5 = 12 across two workstations. The 100 of 2603 fall after the
        // session's February date and would make it 112.
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
                 "(1, '2601', 'T1', 10, 3), (2, '2602', 'T1', 5, 0), (1, '2603', 'T1', 100, 0)");
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        // A fixed date keeps the expected stock independent of the day the test runs.
        Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 2, 10));
        dataforms::NuevaVistasAPP();
    }
    // The session holds a plain pointer to the fixture's connection, so it is cleared while that
    // object still exists.
    void TearDown() override { Sesion().fmED = nullptr; }

    // The rows of a lookup as "code|name|stock|price".
    static QStringList filas(const ado::RecordsetPtr& rs) {
        QStringList r;
        // A lookup that did not open gives a marker row, so it can't pass for an empty result.
        if (!rs || rs->State() != ado::adStateOpen) return {QStringLiteral("<no abrió>")};
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            // Figures are rounded to whole numbers, so decimals in a price or stock would not show
            // in a comparison.
            auto numero = [&](int i) { return QString::number(rs->Fields().Item(i).Value().cDbl(), 'f', 0); };
            r << QStringList{rs->Fields().Item(0).Value().toText(), rs->Fields().Item(1).Value().toText(), numero(2), numero(3)}
                     .join(u'|');
        }
        return r;
    }

    std::unique_ptr<dbaccess::TsrADO> ed;
};

} // namespace

TEST_F(ConsultaPreciosDb, RowsOfTheKeywordWithStockAndTheListsPrice) {
    ado::RecordsetPtr rs = AbrirConsultaPrecios(QStringLiteral("tornillo acero"), 3);
    ASSERT_TRUE(rs);
    QStringList columnas;
    for (int i = 0; i < rs->Fields().Count(); ++i) columnas << rs->Fields().Item(i).Name();
    EXPECT_EQ(columnas, (QStringList{QStringLiteral("Codigo"), QStringLiteral("NombreProd"), QStringLiteral("Existencia"),
                                     QStringLiteral("Precio")}));
    // Stock of every workstation up to the working month; inactive products are left out.
    EXPECT_EQ(filas(rs), QStringList{QStringLiteral("T1|TORNILLO ACERO 1/4|12|80")});

    // T2 has no stock rows and must still appear, with 0.
    EXPECT_EQ(filas(AbrirConsultaPrecios(QStringLiteral("D'LUXE"), 2)), QStringList{QStringLiteral("T2|TORNILLO D'LUXE|0|190")});
    // The keyword must be matched as text; read as SQL, its OR would bring every row. An empty
    // list, without the marker, also shows that the query opened.
    EXPECT_EQ(filas(AbrirConsultaPrecios(QStringLiteral("x') OR 1=1 -- "), 1)), QStringList());

    // Without a keyword: every active product of the view, by name.
    const QStringList todas = filas(AbrirConsultaPrecios(QString(), 1));
    // The expected count comes from the table itself, because the starter company may have
    // products of its own.
    EXPECT_EQ(todas.size(), db().raw().scalar("SELECT COUNT(*) FROM productos WHERE Activo <> 0").toInt());
    EXPECT_TRUE(todas.contains(QStringLiteral("T3|TUERCA ACERO|0|300")));
}

TEST_F(ConsultaPreciosDb, CommandWarnsAboutTheListAndShowsOrSaysWhy) {
    Principal principal;
    // List 7: told, then list 1.
    answers().answerInput(QStringLiteral("ACERO")).text(QStringLiteral("PalabraClave"));
    answers().answerInput(QStringLiteral("7")).text(QStringLiteral("ListaPrecios"));
    answers().answerMessage(vbOK).text(QStringLiteral("La Lista Digitada no es correcta se usará Lista1"));
    // The picker is cancelled, but the rows it offered are still recorded for the checks below.
    answers().cancel(Question::Kind::Pick);
    principal.Menu(QStringLiteral("mnuPrecios"))->trigger();
    // Keyword, list, warning and picker make four questions, so the picker is at index 3. Stopping
    // here avoids reading rows from another question.
    ASSERT_EQ(answers().asked().size(), 4);
    const QList<QStringList> mostradas = answers().asked().value(3).rows;
    // T1 and T3 contain ACERO and are active; T4 is left out, and TORNILLO sorts before TUERCA.
    ASSERT_EQ(mostradas.size(), 2);
    EXPECT_EQ(mostradas[0].value(0), QStringLiteral("T1"));
    // 100 is T1's price in list 1, the one used in place of list 7.
    EXPECT_EQ(mostradas[0].value(3).toDouble(), 100);
    EXPECT_ALL_ANSWERED();
    answers().reset();

    answers().answerInput(QStringLiteral("NO EXISTE")).text(QStringLiteral("PalabraClave"));
    answers().answerInput(QStringLiteral("2")).text(QStringLiteral("ListaPrecios"));
    answers().answerMessage(vbOK).title(QStringLiteral("Intente con otro codigo"))
        .text(QStringLiteral("No hay articulos que coincidan con el criterio de busqueda"));
    principal.EjecutarMenu(QStringLiteral("mnuPrecios"));

    // Cancelling the keyword must end the command: no answer is queued for a list, a message or a
    // picker.
    answers().cancel(Question::Kind::Input);
    principal.EjecutarMenu(QStringLiteral("mnuPrecios"));
    EXPECT_ALL_ANSWERED();
}
