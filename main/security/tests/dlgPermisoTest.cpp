// The privilege editor offscreen: the filter text round trip, "+" and "-", the value box and
// the update statement, byte for byte.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dlgPermiso.h"

using telvar::security::dlgPermiso;

namespace {

// Keeps the order of the list, so comparisons also check the position of each value.
QStringList entradas(const dlgPermiso& d) {
    QStringList l;
    for (int i = 0; i < d.ListaF()->count(); ++i) l << d.ListaF()->item(i)->text();
    return l;
}

TEST(dlgPermisoTest, TheFilterTextRoundTrips) {
    dlgPermiso d;
    struct Caso {
        const char* guardado;
        QStringList lista;
        const char* devuelto;
    };
    // Reading normalises the text: values become upper case, blank pieces vanish and quotes are
    // optional. A comma separates even inside quotes, so 'A,B' gives two values.
    const Caso casos[] = {
        {"'FV', 'TV'", {"FV", "TV"}, "'FV', 'TV'"},
        {"fv, TV", {"FV", "TV"}, "'FV', 'TV'"},
        {"*", {"*"}, "'*'"},
        {"'A,B'", {"A", "B"}, "'A', 'B'"},
        {"", {}, ""},
        {" , ,x", {"X"}, "'X'"},
    };
    for (const Caso& c : casos) {
        // One dialog serves all the cases, so setFiltro must replace the list; if it appended, the
        // second case would already fail.
        d.setFiltro(QString::fromUtf8(c.guardado));
        EXPECT_EQ(entradas(d), c.lista) << c.guardado;
        EXPECT_EQ(d.Filtro(), QString::fromUtf8(c.devuelto)) << c.guardado;
    }
    // A quote inside a value is doubled in the text and dropped when the text is read back.
    d.ListaF()->clear();
    // Added directly to the list, because reading a filter text would drop the quote.
    d.ListaF()->addItem(QStringLiteral("O'B"));
    EXPECT_EQ(d.Filtro(), QStringLiteral("'O''B'"));
    d.setFiltro(d.Filtro());
    EXPECT_EQ(entradas(d), QStringList{"OB"});
}

TEST(dlgPermisoTest, PlusAndMinusEditTheListThroughTheValueBox) {
    dlgPermiso d;
    QTest::keyClicks(d.txtCampo(2), QStringLiteral("fv"));
    EXPECT_EQ(d.txtCampo(2)->text(), QStringLiteral("FV"));
    EXPECT_TRUE(d.CmdMas()->isEnabled());
    // A successful "+" moves the value to the list, then empties the box, which disables the
    // button again.
    d.CmdMas_Click();
    EXPECT_EQ(entradas(d), QStringList{"FV"});
    EXPECT_TRUE(d.txtCampo(2)->text().isEmpty());
    EXPECT_FALSE(d.CmdMas()->isEnabled());
    // A value already in the list is not added twice, and its text stays in the box.
    d.txtCampo(2)->setText(QStringLiteral("FV"));
    d.CmdMas_Click();
    EXPECT_EQ(entradas(d), QStringList{"FV"});
    EXPECT_EQ(d.txtCampo(2)->text(), QStringLiteral("FV"));

    // With nothing selected, "-" removes no value but still empties the box.
    d.ListaF()->clearSelection();
    d.CmdMenos_Click();
    EXPECT_EQ(entradas(d), QStringList{"FV"});
    EXPECT_TRUE(d.txtCampo(2)->text().isEmpty());
    d.ListaF()->setCurrentRow(0);
    d.ListaF_Click();
    EXPECT_TRUE(d.CmdMenos()->isEnabled());
    // The removed value returns to the box, so it can be corrected and added again.
    d.CmdMenos_Click();
    EXPECT_TRUE(entradas(d).isEmpty());
    EXPECT_EQ(d.txtCampo(2)->text(), QStringLiteral("FV"));

    // F11 with a kind the lists do not name empties the box.
    d.txtCampo(2)->setProperty("tag", QStringLiteral("OTRA"));
    QTest::keyClick(d.txtCampo(2), Qt::Key_F11);
    EXPECT_TRUE(d.txtCampo(2)->text().isEmpty());
}

TEST(dlgPermisoTest, TheUpdateWritesDisabledRightsAsZeroAndTheMenuMarkAsShown) {
    dlgPermiso d;
    d.txtCampo(0)->setText(QStringLiteral(" F1 "));
    // Box 0 is written to Ver by its mark alone, so it gives -1 though disabled. Box 2 is also
    // marked and disabled, but its right, PriEditar, must be written as 0.
    d.ChkP(0)->setEnabled(false);
    d.ChkP(0)->setChecked(true);
    d.ChkP(1)->setEnabled(true);
    d.ChkP(1)->setChecked(true);
    d.ChkP(2)->setChecked(true);  // the form does not allow it: stays disabled
    // Quotes are doubled twice: the filter text is 'FV', 'O''B', and as an SQL literal each of its
    // quotes doubles again, so O'B ends as O''''B.
    d.setFiltro(QStringLiteral("FV"));
    d.ListaF()->addItem(QStringLiteral("O'B"));
    // The form code is trimmed in both places, and the quote in the user name is doubled.
    EXPECT_EQ(d.GenerarSQL(QStringLiteral("an'a")).toStdString(),
              "UPDATE privilegios SET CodForm = 'F1',\r\n"
              "Ver = -1,\r\n"
              "PriInsertar = -1,\r\n"
              "PriEditar = 0,\r\n"
              "PriEliminar = 0,\r\n"
              "Filtro = '''FV'', ''O''''B''',\r\n"
              "SecInsertar = 0,\r\n"
              "SecEditar = 0,\r\n"
              "SecEliminar = 0\r\n"
              "WHERE CodUser = 'an''a' AND CodForm = 'F1';");
}

}  // namespace
