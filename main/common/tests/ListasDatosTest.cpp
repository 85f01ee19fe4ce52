// Filling a list from a recordset and reading one value of a query, on a company database.
#include "CompanyDbSuite.h"
#include "GeneralBDDatos.h"
#include "GeneralPRGDatos.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbError.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace telvar;
using telvar::test::answers;

namespace {

// Each test gets its own connection and the same two sellers, and shares the session with the code
// under test. With modoDepuracion off, the functions deal with errors themselves; with it on,
// errors reach the caller.
class ListasDatos : public telvar::test::CompanyDbSuite<ListasDatos> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or failure in the base SetUp does not end this one, and without its database
        // nothing below can run.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        // Deleted first so that the insert meets no row left by an earlier test. The two rows
        // differ on purpose: Ana is active (-1) with an empty Clave, Luis inactive (0) with one.
        db().raw().exec("DELETE FROM vendedores WHERE IdVendedor IN ('1', '2')");
        db().raw().exec("INSERT INTO vendedores (IdVendedor, Nombre, Activo, Clave) VALUES ('1', 'Ana', -1, ''), "
                        "('2', 'Luis', 0, 'k')");
    }
    void TearDown() override {
        // The session holds a plain pointer, so it is cleared here, before the fixture is
        // destroyed and `ed` with it. The debug flag is reset because some tests leave it on.
        Sesion().fmED = nullptr;
        Sesion().modoDepuracion = false;
    }
    ado::RecordsetPtr abrir(const QString& sql) { return ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true); }

    // A list with the given column headers; "LOGICO" marks a truth-value column.
    static void columnas(QTreeWidget& lista, const QStringList& etiquetas) {
        lista.setColumnCount(int(etiquetas.size()));
        for (int i = 0; i < etiquetas.size(); ++i) lista.headerItem()->setData(i, Qt::UserRole, etiquetas[i]);
    }
    // Each item as "key|text|sub-item|...".
    static QStringList items(QTreeWidget& lista) {
        // Goes by the list's columns, not by the texts an item has, so an empty last column shows
        // as a closing bar. The key is read from the user data of column 0, apart from the text
        // shown there.
        QStringList r;
        for (int i = 0; i < lista.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = lista.topLevelItem(i);
            QStringList partes{it->data(0, Qt::UserRole).toString()};
            for (int c = 0; c < lista.columnCount(); ++c) partes << it->text(c);
            r << partes.join(u'|');
        }
        return r;
    }

    // Owns the connection; the session only borrows it.
    std::unique_ptr<dbaccess::TsrADO> ed;
};

}  // namespace

TEST_F(ListasDatos, LlenarListaPorPosicionConColumnaLogica) {
    QTreeWidget lista;
    columnas(lista, {QString(), QString(), QStringLiteral("logico"), QString()});
    // An item from before, which the filling must remove.
    new QTreeWidgetItem(&lista, QStringList{QStringLiteral("viejo")});
    GeneralPRG::LlenarLista(&lista,
                            abrir("SELECT IdVendedor, Nombre, Activo, NULLIF(Clave, '') FROM vendedores "
                                  "WHERE IdVendedor IN ('1', '2') ORDER BY IdVendedor"),
                            QStringLiteral("IdVendedor"), QStringLiteral("Nombre"), QString(), QString(), QStringLiteral("U"));
    // The key is the prefix plus IdVendedor, "U1". Fields go to columns by position: Activo -1
    // reads "Si" and 0 reads "No" in the marked column, and Ana's empty Clave, made null by
    // NULLIF, shows as empty text.
    EXPECT_EQ(items(lista), (QStringList{"U1|1|Ana|Si|", "U2|2|Luis|No|k"}));

    // A repeated key adds no item; without prefix the key is the value.
    GeneralPRG::LlenarLista(&lista,
                            abrir("SELECT IdVendedor, Nombre, Activo, Clave FROM vendedores WHERE IdVendedor = '1' "
                                  "UNION ALL SELECT '1', 'Otra', 0, ''"),
                            QStringLiteral("IdVendedor"));
    // Both rows have key "1" and the first one wins: Ana stays and "Otra" is dropped.
    EXPECT_EQ(items(lista), (QStringList{"1|1|Ana|Si|"}));

    // Amounts show grouped with their decimals; whole numbers (keys, counts) as they are.
    columnas(lista, {QString(), QString(), QString()});
    GeneralPRG::LlenarLista(&lista, abrir("SELECT '1', CAST(77234.5 AS DECIMAL(19,4)), 1234"), QStringLiteral("1"));
    // 77234.5 comes with four decimals and shows with two, a point for thousands and a comma for
    // decimals; the integer 1234 gets no grouping.
    EXPECT_EQ(items(lista), (QStringList{"1|1|77.234,50|1234"}));

    // No rows, or no recordset: the list is only emptied.
    GeneralPRG::LlenarLista(&lista, abrir("SELECT IdVendedor, Nombre FROM vendedores WHERE IdVendedor = 'nadie'"),
                            QStringLiteral("IdVendedor"));
    EXPECT_TRUE(items(lista).isEmpty());
    // The call above left the list empty, so it needs an item again to prove that a null recordset
    // clears it too.
    new QTreeWidgetItem(&lista, QStringList{QStringLiteral("viejo")});
    GeneralPRG::LlenarLista(&lista, nullptr, QStringLiteral("IdVendedor"));
    EXPECT_TRUE(items(lista).isEmpty());
}

TEST_F(ListasDatos, LlenarListaSaltaLosPasosQueFallanFueraDeDepuracion) {
    QTreeWidget lista;
    columnas(lista, {QString(), QString(), QString()});  // one column more than the recordset has
    const QString sql = QStringLiteral("SELECT IdVendedor, Nombre FROM vendedores WHERE IdVendedor IN ('1', '2') ORDER BY 1");
    GeneralPRG::LlenarLista(&lista, abrir(sql), QStringLiteral("IdVendedor"));
    // Filling the third column fails on both rows because there is no third field. Just that step
    // is skipped: the items stay, with the column empty.
    EXPECT_EQ(items(lista), (QStringList{"1|1|Ana|", "2|2|Luis|"}));
    // A key column the recordset lacks: no item at all.
    GeneralPRG::LlenarLista(&lista, abrir(sql), QStringLiteral("NoExiste"));
    EXPECT_TRUE(items(lista).isEmpty());

    // The same mismatch of three columns and two fields that was skipped above must now throw.
    Sesion().modoDepuracion = true;
    EXPECT_THROW(GeneralPRG::LlenarLista(&lista, abrir(sql), QStringLiteral("IdVendedor")), VbError);
}

// The value comes from the first row: ordered downwards, seller '2' comes first and gives "Luis".
// No row, or a statement that returns none, gives an empty string, unlike the "0" of a failed
// query.
TEST_F(ListasDatos, EjecutarSQLDevuelveLaSegundaColumna) {
    struct Caso {
        const char* sql;
        const char* resultado;
    };
    const Caso casos[] = {
        {"SELECT IdTercero, Nombre FROM terceros WHERE IdTercero = '900000002'", "DISTRIBUIDORA"},
        {"SELECT IdVendedor, Nombre FROM vendedores WHERE IdVendedor IN ('2', '1') ORDER BY IdVendedor DESC", "Luis"},
        {"SELECT IdVendedor, NULL FROM vendedores WHERE IdVendedor = '1'", "1"},  // null reads as "1"
        {"SELECT IdVendedor, Puesto FROM vendedores WHERE IdVendedor = 'nadie'", ""},
        {"UPDATE vendedores SET Comision = 1 WHERE IdVendedor = '2'", ""},  // no recordset
    };
    for (const Caso& c : casos)
        EXPECT_EQ(GeneralBD::EjecutarSQL(QString::fromUtf8(c.sql), ed->CN()), QString::fromUtf8(c.resultado)) << c.sql;
    // The empty result of the UPDATE does not show that it ran; the stored value does.
    EXPECT_EQ(db().raw().scalar("SELECT Comision FROM vendedores WHERE IdVendedor = '2'"), "1.0000");
}

// Answers are queued before the call that asks and are used in order, one for each question. Abort
// ends the call with "0".
TEST_F(ListasDatos, EjecutarSQLPreguntaAnteUnFallo) {
    const QString malo = QStringLiteral("SELECT Nombre, x FROM noexiste");
    answers().answerMessage(vbAbort).title("Error inesperado").textContains("Ocurrió el Error No. ");
    EXPECT_EQ(GeneralBD::EjecutarSQL(malo, ed->CN()), "0");
    // Retry runs the query again; Ignore gives "0" as well.
    answers().answerMessage(vbRetry).textContains("noexiste");
    // Two answers for one call: the retry fails on the same missing table and asks again, and the
    // second answer ends it.
    answers().answerMessage(vbIgnore).textContains("noexiste");
    EXPECT_EQ(GeneralBD::EjecutarSQL(malo, ed->CN()), "0");
    // A row of one column has no second column.
    answers().answerMessage(vbIgnore).textContains("Ocurrió el Error No. ");
    EXPECT_EQ(GeneralBD::EjecutarSQL(QStringLiteral("SELECT 5"), ed->CN()), "0");
    // A null connection is reported as Visual Basic's error 91 through the same question, not as a
    // crash.
    answers().answerMessage(vbAbort).text("Ocurrió el Error No. 91: Object variable or With block variable not set");
    EXPECT_EQ(GeneralBD::EjecutarSQL(QStringLiteral("SELECT 1, 2"), nullptr), "0");

    Sesion().modoDepuracion = true;  // errors reach the caller, no question
    // No answer is queued, because the error must leave the function before any question is asked.
    EXPECT_THROW(GeneralBD::EjecutarSQL(malo, ed->CN()), VbError);
}
