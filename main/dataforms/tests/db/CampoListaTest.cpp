// The field control's lookup on a company database: the description as the user types, the
// validation against the list, the search button's pick and a generated value.
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "Campo.h"
#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"

using namespace telvar;
using namespace telvar::dataforms;
using telvar::test::answers;

namespace {

// Checks how a field turns the text in its box into a row of its list, with the lookup window's
// answers scripted instead of shown. Lista loads a query whose first column is the key compared
// with the text and whose second is the description; the tests then set or type text and read
// EstaEnLista and Descripcion. The rows are inserted once and shared by the whole suite, so a test
// that changes them has to put them back. Answers are queued before the call that asks the
// question.
class CampoLista : public telvar::test::CompanyDbSuite<CampoLista> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        // Without a database there is nothing to fill, and SetUp stops on the skip or failure of
        // the base.
        if (!db_) return;
        db_->raw().exec("DELETE FROM puestos WHERE IdPuesto > 1");
        db_->raw().exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES "
                        "(2, 'Bodega Norte', 1), (3, 'Bodega Sur', 1), (4, 'Almacen O''Neil', 1), (12, 'Caja', 1)");
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().modoDepuracion = false;
        // Stands for {@PUESTO} in the list SQL: it leaves "Bodega Sur" out of one list and is
        // added to the highest number in the generated value.
        Sesion().puesto = 3;
        c = std::make_unique<Campo>();
        c->FormaGenerar = QStringLiteral("ESCOGER");
    }
    void TearDown() override {
        // The field goes first, while the session still points at a live connection.
        c.reset();
        Sesion().fmED = nullptr;
    }
    void Lista(const QString& sql, bool forzar = true) {
        c->CargarBus(0, QStringLiteral("SQL"), sql, 0, QStringLiteral("800;4000"), 2, 1, forzar, true);
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<Campo> c;
};

TEST_F(CampoLista, DescripcionSegunLaLlave) {
    // Numeric key: the typed number, whatever the operator.
    Lista(QStringLiteral("SELECT IdPuesto, Nombre FROM puestos ORDER BY IdPuesto"));
    c->txtCampoW()->setText(QStringLiteral("12"));
    EXPECT_TRUE(c->EstaEnLista());
    EXPECT_EQ(c->Descripcion(), "Caja");
    // The number is compared whole, so "1" finds row 1 and not 12, which also begins with 1.
    c->txtCampoW()->setText(QStringLiteral("1"));
    EXPECT_EQ(c->Descripcion(), "Puesto Principal");
    c->txtCampoW()->setText(QStringLiteral("abc"));  // no number: nothing matches
    EXPECT_FALSE(c->EstaEnLista());
    EXPECT_EQ(c->Descripcion(), "");
    // Typed, even in debug mode: an apostrophe or letters form no criterion and raise nothing.
    Sesion().modoDepuracion = true;
    c->txtCampoW()->clear();
    // Each key changes the text, so the lookup meets "1", "1'" and "1'x" in turn; the match that
    // "1" had must not remain at the end.
    EXPECT_NO_THROW(QTest::keyClicks(c->txtCampoW(), QStringLiteral("1'x")));
    EXPECT_FALSE(c->EstaEnLista());
    Sesion().modoDepuracion = false;

    // Text key: "LIKE" finds the first row that begins with the text, "=" the whole value.
    Lista(QStringLiteral("SELECT Nombre, IdPuesto FROM puestos WHERE IdPuesto <> {@PUESTO} ORDER BY IdPuesto"));
    // Rows 2 and 3 both begin with "Bo", but 3 is the session's workstation and is filtered out,
    // so the description is the number 2. Case does not count.
    c->txtCampoW()->setText(QStringLiteral("bo"));
    EXPECT_TRUE(c->EstaEnLista());
    EXPECT_EQ(c->Descripcion(), "2");
    c->txtCampoW()->setText(QStringLiteral("Bodega Sur"));  // the own workstation is left out
    EXPECT_FALSE(c->EstaEnLista());
    c->txtCampoW()->setText(QStringLiteral("almacen o'neil "));
    // Setting the text has already looked it up; this repeats the lookup for the whole value.
    // Lower case and the trailing blank do not prevent the match.
    c->Describir(QStringLiteral("="));
    EXPECT_TRUE(c->EstaEnLista());
    EXPECT_EQ(c->Descripcion(), "4");
    // Taken as a plain character: as a wildcard it would match every row.
    c->txtCampoW()->setText(QStringLiteral("*"));
    EXPECT_FALSE(c->EstaEnLista());
    // The apostrophes stay part of the value; if one closed the literal, the condition would be
    // true for every row.
    c->txtCampoW()->setText(QStringLiteral("x' OR '1'='1"));
    EXPECT_FALSE(c->EstaEnLista());
}

TEST_F(CampoLista, MarkerValuesReachTheServerAsTyped) {
    // The host's value stands in the list SQL wherever its marker is: the row found is the one
    // whose name is the value typed, quotes, backslashes and multibyte text included.
    const QStringList valores = {QStringLiteral("O'Neil \"el\" Grande"), QStringLiteral("C:\\ruta\\"),
                                 QString::fromUtf8("Ñandú 日本 €"), QStringLiteral("'\"\\")};
    for (int i = 0; i < valores.size(); ++i)
        ASSERT_TRUE(ed->ExecuteSQL(QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (") +
                                 QString::number(20 + i) + u',' + dbaccess::TsrADO::Literal(valores[i]) + QStringLiteral(", 1)")));
    QString valor;
    QObject::connect(c.get(), &Campo::BuscarDato, [&](QString& variable, QString& v, bool& ok) {
        // The marker is written {Nombre} but its name arrives in upper case. The value and the
        // flag go back through the reference parameters.
        if (variable != QLatin1String("NOMBRE")) return;
        v = valor;
        ok = true;
    });
    // The marker inside single quotes, inside double quotes, bare, and after a comment whose lone
    // apostrophe must not be read as the start of a literal.
    const QString sqls[] = {
        QStringLiteral("SELECT IdPuesto, Nombre FROM puestos WHERE Nombre = '{Nombre}'"),
        QStringLiteral("SELECT IdPuesto, Nombre FROM puestos WHERE Nombre = \"{Nombre}\""),
        QStringLiteral("SELECT IdPuesto, Nombre FROM puestos WHERE Nombre = {Nombre}"),
        QStringLiteral("SELECT IdPuesto, Nombre FROM puestos -- it's\nWHERE Nombre = {Nombre}"),
    };
    for (const QString& sql : sqls) {
        for (int i = 0; i < valores.size(); ++i) {
            SCOPED_TRACE((sql + QStringLiteral(" / ") + valores[i]).toStdString());
            // The handler reads this variable by reference, so it has to be set before the list is
            // loaded.
            valor = valores[i];
            Lista(sql);
            c->txtCampoW()->setText(QString());
            c->txtCampoW()->setText(QString::number(20 + i));
            EXPECT_TRUE(c->EstaEnLista());
            // With i = 1 the key is 21 and the name ends in a backslash. Had the value changed on
            // its way, the WHERE would leave row 21 out and the lookup would fail.
            EXPECT_EQ(c->Descripcion(), valores[i]);
        }
    }
    // The generated value in another test counts on 12 being the highest IdPuesto.
    ed->ExecuteSQL(QStringLiteral("DELETE FROM puestos WHERE IdPuesto >= 20"));
}

// A record shown after another takes the list's rows read for the first; a value not among them,
// and anything typed, read the list again.
TEST_F(CampoLista, ShownRecordsTakeTheRowsReadForThePreviousOne) {
    Lista(QStringLiteral("SELECT IdPuesto, Nombre FROM puestos ORDER BY IdPuesto"));
    // The path of a record being shown, as opposed to text typed in the box.
    const auto mostrar = [&](const char* valor) {
        c->setTexto(Variant(QString::fromLatin1(valor)));
        c->DescribirMostrado();
    };
    mostrar("2");
    EXPECT_EQ(c->Descripcion(), "Bodega Norte");
    // Runs on leaving the test, also when an ASSERT returns early, so the shared rows are
    // restored.
    const auto volver = qScopeGuard([&] {
        ed->ExecuteSQL(QStringLiteral("DELETE FROM puestos WHERE IdPuesto = 13"));
        ed->ExecuteSQL(QStringLiteral("UPDATE puestos SET Nombre = 'Bodega Norte' WHERE IdPuesto = 2"));
    });
    // Changed in the table after the list's rows were read for "2": the old name showing later
    // proves that those rows were reused, the new one that they were read again.
    ASSERT_TRUE(ed->ExecuteSQL(QStringLiteral("UPDATE puestos SET Nombre = 'Bodega Nueva' WHERE IdPuesto = 2")));
    ASSERT_TRUE(ed->ExecuteSQL(QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (13, 'Caja 2', 1)")));
    mostrar("3");
    EXPECT_EQ(c->Descripcion(), "Bodega Sur");
    mostrar("2");
    EXPECT_EQ(c->Descripcion(), "Bodega Norte");  // not read again
    // Not among the rows kept from the first read, which forces a new one.
    mostrar("13");
    EXPECT_TRUE(c->EstaEnLista());
    EXPECT_EQ(c->Descripcion(), "Caja 2");
    mostrar("2");
    EXPECT_EQ(c->Descripcion(), "Bodega Nueva");  // the rows read for 13
    // Now the table has the old name and the kept rows the new one, so the last check can pass
    // only with a fresh read.
    ASSERT_TRUE(ed->ExecuteSQL(QStringLiteral("UPDATE puestos SET Nombre = 'Bodega Norte' WHERE IdPuesto = 2")));
    // The box already holds "2", and setting the same text again would signal no change.
    c->txtCampoW()->clear();
    c->txtCampoW()->setText(QStringLiteral("2"));
    EXPECT_EQ(c->Descripcion(), "Bodega Norte");
}

TEST_F(CampoLista, ValidarContraLaLista) {
    Lista(QStringLiteral("SELECT IdPuesto, Nombre FROM puestos"));
    c->NuevoEditado = true;
    c->txtCampoW()->setText(QStringLiteral("3"));
    bool cancelar = false;
    // No answer is queued, since a value found in the list raises no question.
    c->Validar(cancelar);
    EXPECT_FALSE(cancelar);
    EXPECT_EQ(c->Descripcion(), "Bodega Sur");

    c->txtCampoW()->setText(QStringLiteral("99"));
    // 99 is not in the list, so Validar asks under this title and then sets cancelar and empties
    // the description.
    answers().answerButton(1).title(QStringLiteral("Valor Obligatorio"));
    c->Validar(cancelar);
    EXPECT_TRUE(cancelar);
    EXPECT_EQ(c->Descripcion(), "");
}

TEST_F(CampoLista, BotonDeBusquedaEligeUnaFila) {
    Lista(QStringLiteral("SELECT IdPuesto, Nombre FROM puestos ORDER BY IdPuesto"));
    int cambios = 0;
    QObject::connect(c.get(), &Campo::FueModificado, [&] { ++cambios; });

    // Not editing: the pick is dropped.
    answers().answerPick(1).title(QStringLiteral("Buscar código"));
    c->cmdBuscar_Click();
    EXPECT_EQ(c->txtCampoW()->text(), "");

    c->NuevoEditado = true;
    // Picks count from 0: with the rows in order of IdPuesto, 2 is the third row, whose key is 3.
    answers().answerPick(2);
    QTest::keyClick(c->txtCampoW(), Qt::Key_F11);
    EXPECT_EQ(c->txtCampoW()->text(), "3");
    EXPECT_EQ(c->Descripcion(), "Bodega Sur");
    EXPECT_TRUE(c->HuboCambios);
    EXPECT_FALSE(c->EstaBuscando);
    // The count began before the dropped pick, so this also shows that it signalled nothing.
    EXPECT_EQ(cambios, 2);  // the text's change and the pick
    EXPECT_EQ(answers().asked().last().widths, (QList<int>{800, 4000}));

    answers().cancel(Question::Kind::Pick);
    c->cmdBuscar_Click();
    EXPECT_EQ(c->txtCampoW()->text(), "3");
    EXPECT_TRUE(c->EstaBuscando);  // until the box gets the focus again
}

TEST_F(CampoLista, TrasElegirElFocoPasaAlSiguiente) {
    QWidget ventana;
    auto* k = new Campo(&ventana);
    // Created after the field, so it comes next in the tab order.
    auto* siguiente = new QLineEdit(&ventana);
    siguiente->move(0, 40);
    k->FormaGenerar = QStringLiteral("ESCOGER");
    k->CargarBus(0, QStringLiteral("SQL"), QStringLiteral("SELECT IdPuesto, Nombre FROM puestos"), 0, QString(), 2, 1,
                 true, true);
    k->NuevoEditado = true;
    ventana.show();
    // Qt reports a focus widget only for an active window, so this comes before the focus is set
    // and checked.
    QApplication::setActiveWindow(&ventana);
    k->txtCampoW()->setFocus(Qt::TabFocusReason);
    answers().answerPick(0);
    QTest::keyClick(k->txtCampoW(), Qt::Key_F11);
    EXPECT_EQ(k->txtCampoW()->text(), "1");
    EXPECT_EQ(QApplication::focusWidget(), siguiente);
}

TEST_F(CampoLista, ValorGeneradoAlEntrar) {
    c->FormaGenerar = QStringLiteral("GENERAR");
    // The value is taken from the second column, not from 'x': the highest IdPuesto is 12 and the
    // workstation is 3, which gives 15.
    c->CargarBus(0, QStringLiteral("SQL"), QStringLiteral("SELECT 'x', MAX(IdPuesto) + {@PUESTO} FROM puestos"), 0,
                 QString(), 1, 1, false, false);
    c->setCONNECT(ed->CN());
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // Sent straight to the box, which needs no visible window. sendEvent does not take the event
    // over, so the same one serves twice.
    QApplication::sendEvent(c->txtCampoW(), &in);
    EXPECT_EQ(c->txtCampoW()->text(), "") << "only while editing";
    c->NuevoEditado = true;
    QApplication::sendEvent(c->txtCampoW(), &in);
    EXPECT_EQ(c->txtCampoW()->text(), "15");
    EXPECT_FALSE(c->HuboCambios);  // written as an internal update
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(c->txtCampoW(), &out);
    EXPECT_EQ(c->Texto().toText(), "15");
}

}  // namespace
