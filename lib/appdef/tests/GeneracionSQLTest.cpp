// The record of a section and the statement texts that save it, byte for byte.
#include <gtest/gtest.h>

#include "ApoyoPruebas.h"
#include "RegionalSettings.h"
#include "ScriptedAnswers.h"
#include "VbDate.h"
#include "VbError.h"
#include "TsrRutinas.h"
#include "cSeccion.h"
#include "mApp.h"

using namespace telvar;
using namespace telvar::appdef;

namespace {

// The headings tell AddCampoRes which property each cell of a row fills, by position. A row may
// stop early: "Libre ¬ Texto" gives only the name and the type.
const QString kCabecera = QStringLiteral("NomCampo ¬ Tipo ¬ Tabla ¬ Campo ¬ Origen ¬ ValorPred ¬ FormaGenerar");

// A section over table t (key Id) from text rows "Name ¬ Type ¬ table ¬ column ¬ origin ¬ default ¬ how".
std::shared_ptr<cSeccion> Seccion(const QStringList& filas) {
    // Builds a section without a database. The form code F1 is set before the rows are added, and
    // the tests then find each field by it, as in "F1-Nota".
    auto s = std::make_shared<cSeccion>();
    s->Campos().setIdForm(QStringLiteral("F1"));
    for (const QString& f : filas) s->Campos().AddCampoRes(f, kCabecera);
    // GenerarSQL takes its WHERE from LlaveUnica, ValorLlaveUnica and SepLlave, which is why a
    // numeric key comes out as Id = '7'. GenerarScript takes the key from the field rows and
    // writes Id = 7.
    s->LlaveUnica = QStringLiteral("Id");
    s->SepLlave = QStringLiteral("'");
    return s;
}

// Cant has the default NULL, which decides what an emptied value becomes in GenerarScript. Libre
// has no table, so it must stay out of the statements. Item(n) counts these rows from 1.
const QStringList kFilasT = {
    QStringLiteral("Id ¬ Numero ¬ t ¬ Id ¬ Llave"),
    QStringLiteral("Nota ¬ Texto ¬ t ¬ Nota ¬ Index"),
    QStringLiteral("Fecha ¬ Fecha ¬ t ¬ Fecha ¬ Index"),
    QStringLiteral("Cant ¬ Numero ¬ t ¬ Cant ¬ Index ¬ NULL"),
    QStringLiteral("Libre ¬ Texto"),
};

class GeneracionSQLTest : public ::testing::Test {
protected:
    // These tests need no database, only a known session, as dates and regional number formats
    // enter the expected texts.
    void SetUp() override { apoyo::SesionLimpia(); }
};

// GenerarSQL returns one statement for the section. Its form depends on which call came before:
// EditarRegistro leads to an UPDATE, NuevoRegistro to an INSERT, and neither of them to an empty
// text.
TEST_F(GeneracionSQLTest, GenerarSQLTextos) {
    {
        SCOPED_TRACE("edited record, one changed text field");
        // The record is put in edit state before the value is set, so Nota counts as changed and
        // is the only column in SET.
        auto s = Seccion(kFilasT);
        s->EditarRegistro();
        s->Campos().Item(QStringLiteral("F1-Nota"))->setValorActual(Variant(QStringLiteral("x")));
        s->ValorLlaveUnica = Variant(7);
        EXPECT_EQ(s->GenerarSQL(), "UPDATE t SET Nota = 'x' WHERE Id = '7'");
    }
    {
        SCOPED_TRACE("quotes and backslashes stay inside one literal");
        auto s = Seccion(kFilasT);
        s->EditarRegistro();
        // Both the quote and the backslash are doubled. Doubling the quote alone would turn \'
        // into \'', which MySQL reads as an escaped quote followed by the end of the literal, and
        // OR 1=1 would then be part of the statement.
        s->Campos().Item(QStringLiteral("F1-Nota"))->setValorActual(Variant(QStringLiteral("O'Brien \\' OR 1=1")));
        // The key goes through the same doubling, so the text remains one value inside the WHERE.
        s->ValorLlaveUnica = Variant(QStringLiteral("7' OR '1'='1"));
        EXPECT_EQ(s->GenerarSQL(),
                  "UPDATE t SET Nota = 'O''Brien \\\\'' OR 1=1' WHERE Id = '7'' OR ''1''=''1'");
    }
    {
        SCOPED_TRACE("new record: every field with a table, dates as year-month-day");
        auto s = Seccion(kFilasT);
        // The table name is passed empty and by reference; NuevoRegistro fills in "t".
        QString tabla;
        s->NuevoRegistro(tabla);
        EXPECT_EQ(tabla, "t");
        // Only Cant is set, yet the INSERT lists all four fields that have a table. The untouched
        // ones give 0, '' and 2024-03-05. "1.234,5" is read with a comma as the decimal sign and
        // becomes 1234.5.
        s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(Variant(QStringLiteral("1.234,5")));
        EXPECT_EQ(s->GenerarSQL(),
                  "INSERT INTO t (Id, Nota, Fecha, Cant) VALUES (0, '', '2024-03-05', 1234.5);");
    }
    {
        SCOPED_TRACE("idle, and no tables");
        auto s = Seccion(kFilasT);
        // The value changes, but neither EditarRegistro nor NuevoRegistro was called, so there is
        // no record to save.
        s->Campos().Item(2)->setValorActual(Variant(QStringLiteral("x")));
        EXPECT_EQ(s->GenerarSQL(), "");
        // A section in which no field names a table cannot be saved. It answers with a message and
        // an empty statement, not with an error.
        telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("Hay un error en el metadatos de este formulario"));
        auto sin = Seccion({QStringLiteral("Libre ¬ Texto")});
        EXPECT_EQ(sin->GenerarSQL(), "");
    }
}

TEST_F(GeneracionSQLTest, NumerosSeEscribenComoSuTextoRegionalLeido) {
    // A number held as a number is written as its regional text read back, in either region.
    const Variant valores[] = {Variant(0.0),      Variant(-0.0),     Variant(1.5),       Variant(-0.25),
                               Variant(0.0001),   Variant(0.1),      Variant(2.675),     Variant(123456789012345.0),
                               Variant(99999999999999.5), Variant(1.0 / 3.0), Variant(1e15), Variant(1e-5),
                               Variant(-1.5e20),  Variant(1234567),  Variant(std::int16_t(-12)), Variant(std::uint8_t(7))};
    // The region is set through static calls and so outlasts the test. It is kept here and put
    // back after the loops.
    const RegionalSettings original = RegionalSettings::current();
    RegionalSettings punto = original;
    punto.decimalSeparator = QStringLiteral(".");
    punto.thousandsSeparator = QStringLiteral(",");
    for (const RegionalSettings& region : {original, punto}) {
        RegionalSettings::setCurrent(region);
        for (const Variant& v : valores) {
            // Each value gets a new section, so no state of an earlier record can affect the
            // statement.
            auto s = Seccion(kFilasT);
            QString tabla;
            s->NuevoRegistro(tabla);
            s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(v);
            // The expected number takes the long way round: cStr gives the regional text, such as
            // "1,5" or "1.5", and NumeroDeCampo reads it back. The statement must hold the same
            // digits in both regions.
            EXPECT_EQ(s->GenerarSQL(), QStringLiteral("INSERT INTO t (Id, Nota, Fecha, Cant) VALUES (0, '', '2024-03-05', ") +
                                           NumeroDeCampo(v.cStr()) + QStringLiteral(");"))
                << qPrintable(v.cStr()) << " with " << qPrintable(region.decimalSeparator);
        }
    }
    RegionalSettings::setCurrent(original);
}

TEST_F(GeneracionSQLTest, ValoresQueNoSonSQLFallan) {
    auto s = Seccion(kFilasT);
    s->EditarRegistro();
    s->ValorLlaveUnica = Variant(1);
    // A numeric field is written without quotes, so text that is not a number has to raise an
    // error and must not reach the statement.
    s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(Variant(QStringLiteral("1; DROP TABLE t")));
    EXPECT_THROW(s->GenerarSQL(), VbError);
    // The error above leaves the record in edit state, so the same section can be tried again.
    // This time the value is Null, and 94 is the Visual Basic error "Invalid use of Null".
    s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(Variant::null());
    try {
        s->GenerarSQL();
        // FAIL is reached only when GenerarSQL did not throw.
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 94);
    }
}

// GenerarScript returns a collection with one statement per table, found by table name or by
// position from 1. Unlike GenerarSQL, it lists only changed fields, even for a new record.
TEST_F(GeneracionSQLTest, GenerarScriptTextos) {
    {
        SCOPED_TRACE("a new record nobody changed writes nothing");
        auto s = Seccion(kFilasT);
        s->NuevoRegistro();
        const auto script = s->GenerarScript();
        // No change still gives a collection, with a count of 0, and not a null pointer.
        ASSERT_TRUE(script);
        EXPECT_EQ(script->count(), 0);
    }
    {
        SCOPED_TRACE("new record: changed fields only, dates and numbers, NULL default");
        auto s = Seccion(kFilasT);
        s->NuevoRegistro();
        // The fields are set in the order Fecha, Cant, Nota, but the statement follows the order
        // of the rows: Nota, Fecha, Cant. Id was not touched and is left out. Cant is emptied, and
        // its default NULL makes it NULL instead of an invalid number.
        s->Campos().Item(QStringLiteral("F1-Fecha"))->setValorActual(Variant::fromDate(VbDate::dateSerial(2024, 3, 5)));
        s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(Variant(QString()));
        s->Campos().Item(QStringLiteral("F1-Nota"))->setValorActual(Variant(QStringLiteral("a'b")));
        const auto script = s->GenerarScript();
        ASSERT_EQ(script->count(), 1);
        EXPECT_EQ(script->item(QStringLiteral("t")), "INSERT INTO t (Nota, Fecha, Cant) VALUES ('a''b', '2024-03-05', NULL);");
    }
    {
        SCOPED_TRACE("edited record: emptied NULL-default field, number, key as loaded");
        // A recordset in memory stands for the loaded row: its fields are appended before Open,
        // which gets no source and no connection.
        auto rs = ado::Recordset::create();
        rs->Fields().Append(QStringLiteral("Id"), ado::adInteger);
        rs->Fields().Append(QStringLiteral("Cant"), ado::adDouble);
        rs->Open(QString(), nullptr, ado::adOpenStatic, ado::adLockOptimistic);
        rs->AddNew({QStringLiteral("Id"), QStringLiteral("Cant")}, {Variant(7), Variant(2.5)});
        auto s = Seccion(kFilasT);
        // "T" has to match the table "t" of the rows, so the name is compared without regard to
        // case.
        QString tabla = QStringLiteral("T");
        s->EditarRegistro(tabla, rs);
        // The recordset has no column Nota, so the field ends up Null. It does not count as
        // changed and stays out of the UPDATE.
        EXPECT_EQ(s->Campos().Item(QStringLiteral("F1-Nota"))->ValorActual().type(), VarType::Null);
        // The key itself is changed from 7 to 8. SET carries the new value and WHERE the loaded
        // one, otherwise the statement would look for a row that does not exist yet.
        s->Campos().Item(QStringLiteral("F1-Id"))->setValorActual(Variant(8));
        s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(Variant(QString()));
        auto script = s->GenerarScript();
        ASSERT_EQ(script->count(), 1);
        EXPECT_EQ(script->item(1), "UPDATE t SET Id = 8, Cant = NULL WHERE Id = 7");
    }
}

TEST_F(GeneracionSQLTest, GenerarScriptSigueLosCambiosDelMapa) {
    auto s = Seccion(kFilasT);
    auto nota = s->Campos().Item(QStringLiteral("F1-Nota"));
    s->NuevoRegistro();
    nota->setValorActual(Variant(QStringLiteral("a")));
    EXPECT_EQ(s->GenerarScript()->item(QStringLiteral("t")), "INSERT INTO t (Nota) VALUES ('a');");
    // The record has to be closed before NuevoRegistro can open another one.
    s->CancelarTodo();

    // The map changed between two saves: the next statement follows it.
    auto mapa = s->Campos().rsg();
    // Find searches forward from the current row, so the cursor goes to the first row before the
    // search.
    mapa->MoveFirst();
    mapa->Find(QStringLiteral("NomCampo = 'Nota'"));
    ASSERT_FALSE(mapa->isEOF());
    // No Update follows, so the new table name is still a pending edit in the map. Nota now
    // belongs to "otra", and no statement for t may list it.
    mapa->Fields()["Tabla"].setValue(Variant(QStringLiteral("otra")));
    s->NuevoRegistro();
    nota->setValorActual(Variant(QStringLiteral("b")));
    EXPECT_EQ(s->GenerarScript()->count(), 0) << "an edit not yet written counts too";
    s->CancelarTodo();
    // The cursor is still on Nota's row, so that is the row deleted. The field object remains and
    // takes the value "c", but without its row only Cant is written.
    mapa->Delete();
    s->NuevoRegistro();
    s->Campos().Item(QStringLiteral("F1-Cant"))->setValorActual(Variant(3));
    nota->setValorActual(Variant(QStringLiteral("c")));
    EXPECT_EQ(s->GenerarScript()->item(QStringLiteral("t")), "INSERT INTO t (Cant) VALUES (3);");
}

TEST_F(GeneracionSQLTest, GenerarScriptEmparejaPorNombreDeTabla) {
    // Table a has a second key row (Origen "LLAVE1"), which used to shift the pairing of b.
    auto s = Seccion({
        QStringLiteral("IdA ¬ Numero ¬ a ¬ IdA ¬ Llave"),
        QStringLiteral("IdA2 ¬ Numero ¬ a ¬ IdA2 ¬ LLAVE1"),
        QStringLiteral("NomA ¬ Texto ¬ a ¬ Nombre ¬ Index"),
        QStringLiteral("IdB ¬ Texto ¬ b ¬ Codigo ¬ Llave"),
        QStringLiteral("NomB ¬ Texto ¬ b ¬ Nombre ¬ Index"),
    });
    // Five rows name two tables, and each table is listed once.
    ASSERT_EQ(s->Campos().Tbls()->Count(), 2);
    QString a = QStringLiteral("a"), b = QStringLiteral("b");
    // The keys are filled before EditarRegistro, so they count as loaded values: they appear in
    // WHERE and not in SET.
    s->Campos().Item(1)->setValorActual(Variant(1));
    s->Campos().Item(2)->setValorActual(Variant(9));
    s->Campos().Item(4)->setValorActual(Variant(QStringLiteral("B-1")));
    s->EditarRegistro(a);
    s->EditarRegistro(b);
    s->Campos().Item(3)->setValorActual(Variant(QStringLiteral("uno")));
    s->Campos().Item(5)->setValorActual(Variant(QStringLiteral("dos")));
    const auto script = s->GenerarScript();
    ASSERT_EQ(script->count(), 2);
    // Only the row with origin "Llave" makes the WHERE, so IdA2 with its 9 is absent. Quotes
    // depend on the field's type here: IdA is a number and stands bare, Codigo is text and is
    // quoted.
    EXPECT_EQ(script->item(QStringLiteral("a")), "UPDATE a SET Nombre = 'uno' WHERE IdA = 1");
    EXPECT_EQ(script->item(QStringLiteral("b")), "UPDATE b SET Nombre = 'dos' WHERE Codigo = 'B-1'");
}

TEST_F(GeneracionSQLTest, RegistroNuevoEditarCancelarGuardar) {
    auto s = Seccion({
        QStringLiteral("Id ¬ Numero ¬ t ¬ Id ¬ Llave"),
        QStringLiteral("Activo ¬ Logico ¬ t ¬ Activo ¬ Index ¬ si"),
        QStringLiteral("Borrado ¬ Logico ¬ t ¬ Borrado ¬ Index ¬ NO"),
        QStringLiteral("Recordado ¬ Logico ¬ t ¬ Rec ¬ Index ¬ ¬ RECORDAR"),
        QStringLiteral("Nota ¬ Texto ¬ t ¬ Nota ¬ Index ¬ hola ¬ RECORDAR"),
    });
    // The default is emptied while a remembered value "V" is set, to show that a logical field
    // then starts at 0.
    s->Campos().Item(4)->ValorPred.clear();
    s->Campos().Item(4)->ValorRecordar = Variant(QStringLiteral("V"));
    // For a RECORDAR field the remembered "antes" wins over the default "hola".
    s->Campos().Item(5)->ValorRecordar = Variant(QStringLiteral("antes"));
    s->NuevoRegistro();
    // Logical values follow Visual Basic: "si" gives -1 for true and "NO" gives 0, whatever the
    // case of the letters.
    EXPECT_EQ(s->Campos().Item(2)->ValorActual().cLng(), -1);
    EXPECT_EQ(s->Campos().Item(3)->ValorActual().cLng(), 0);
    EXPECT_EQ(s->Campos().Item(4)->ValorActual().cLng(), 0) << "an empty default never gives true";
    EXPECT_EQ(s->Campos().Item(5)->ValorActual().toText(), "antes");
    EXPECT_FALSE(s->Campos().Item(5)->FueModificado());

    // A changed field goes back to its previous value; both flags end false.
    auto nota = s->Campos().Item(5);
    // The previous value is set by hand to "1", so the value that CancelarTodo brings back can be
    // told apart from the default and the remembered one.
    nota->setValorAnterior(Variant(QStringLiteral("1")));
    nota->setValorActual(Variant(QStringLiteral("2")));
    s->CancelarTodo();
    EXPECT_EQ(nota->ValorActual().toText(), "1");
    EXPECT_FALSE(nota->FueModificado());
    EXPECT_FALSE(s->Campos().Tbls()->Item(1)->EsNuevo);

    s->EditarRegistro();
    // While a record is being edited, NuevoRegistro shows this message and changes nothing, so the
    // table does not become new.
    telvar::test::answers().answerMessage(vbOK).text(QStringLiteral("Debe cancelar o Guardar antes de Insertar un Nuevo Registro"));
    s->NuevoRegistro();
    EXPECT_FALSE(s->Campos().Tbls()->Item(1)->EsNuevo);
    nota->setValorActual(Variant(QStringLiteral("nuevo")));
    // GuardarVirtual closes the edit and keeps the current value of a RECORDAR field, so that the
    // next new record can start with "nuevo".
    s->GuardarVirtual();
    EXPECT_EQ(nota->ValorRecordar.toText(), "nuevo");
    EXPECT_FALSE(s->Campos().Tbls()->Item(1)->Editado);
}

TEST_F(GeneracionSQLTest, FormulaYParametros) {
    auto s = Seccion({QStringLiteral("Cant ¬ Numero"), QStringLiteral("Precio ¬ Numero"), QStringLiteral("Vacio ¬ Texto")});
    s->Campos().Item(1)->setValorActual(Variant(QStringLiteral("1.234,5")));
    s->Campos().Item(2)->setValorActual(Variant(2));
    s->Campos().Item(3)->setValorActual(Variant(QString()));
    // Each name in braces is replaced by its value with a decimal point, and an empty value counts
    // as 0. Names are matched by exact case, so {cant} stays as it is.
    EXPECT_EQ(s->FormulaRemVal(QStringLiteral("{Cant}*{Precio}+{Vacio}+{cant}")), "1234.5*2+0+{cant}");
    s->Campos().Item(3)->setValorActual(Variant(QStringLiteral("x")));
    // Text that is not a number raises an error and does not end up inside the formula.
    EXPECT_THROW(s->FormulaRemVal(QStringLiteral("{Vacio}")), VbError);

    // Parameters are separated by commas and a value may follow "=". It is stored in capitals, so
    // "b=x" gives "X".
    s->StrToParam(QStringLiteral("a, b=x , c"));
    ASSERT_EQ(s->Parametros().Count(), 3);
    EXPECT_EQ(s->Parametros().Item(2).Valor().toText(), "X");
    // Each call replaces the earlier list: the three parameters are gone, and this text adds none.
    s->StrToParam(QStringLiteral("ab"));
    EXPECT_EQ(s->Parametros().Count(), 0);
}

// The last separator, "," or ".", is the decimal point; a "." is never read as grouping here.
TEST(Numeros, NormalizarDecimalTomaElUltimoSeparadorComoPuntoDecimal) {
    struct Caso {
        const char* entrada;
        const char* salida;
    };
    // Separators before the last are dropped, so "1.234.567" becomes 1234.567. Blank text gives 0,
    // outer spaces are trimmed while inner ones stay, and letters pass through unchanged, so the
    // result is not proof of a valid number.
    const Caso casos[] = {{"1.234,56", "1234.56"}, {"1,5", "1.5"},     {"1.234.567", "1234.567"}, {"12", "12"},
                          {"   ", "0"},           {"-3,5", "-3.5"},   {"1.000", "1.000"},        {"1.5", "1.5"},
                          {"12.50", "12.50"},     {" 1 2,5 ", "1 2.5"}, {"abc", "abc"}};
    for (const Caso& k : casos)
        EXPECT_EQ(NormalizarDecimal(QString::fromUtf8(k.entrada)), QString::fromUtf8(k.salida)) << k.entrada;
    // Both this text and the next are 256 characters long, so the length is not what decides. With
    // 255 separators the last one is kept and gives ".5"; with 256 the call throws.
    EXPECT_EQ(NormalizarDecimal(QString(255, u'.') + u'5'), QStringLiteral(".5"));
    EXPECT_THROW(NormalizarDecimal(QString(256, u'.')), VbError);
    // Text typed under the regional settings is read by the regional parser first.
    EXPECT_EQ(NumeroDeCampo(QStringLiteral("1.000")), "1000");
    EXPECT_EQ(NumeroDeCampo(QStringLiteral("1.234,5")), "1234.5");
    // This date form uses slashes, while the statements above write dates with hyphens.
    EXPECT_EQ(TsrRutinas::FechaAMD(VbDate::dateSerial(1999, 12, 31)), "1999/12/31");
    // Type names are matched without regard to case, and HORA comes back as TextoSL.
    EXPECT_EQ(TsrRutinas::MyTipo(QStringLiteral("textoml")), TextoML);
    EXPECT_EQ(TsrRutinas::MyTipo(QStringLiteral("HORA")), TextoSL);
}

}  // namespace
