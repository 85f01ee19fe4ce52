// Numbers, dates and amounts in words as documents and SQL texts need them.
#include "Ask.h"
#include "BarraEstado.h"
#include "GeneralPRG.h"
#include "RegionalSettings.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "VbDate.h"
#include "VbError.h"

#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <memory>
#include <TestSupport.h>
#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::GeneralPRG;
using telvar::test::answers;

namespace {

// Fixture for the tests whose results depend on the regional settings or on the working date. Both
// live outside the test object, so they are reset before each test and again after it. A test may
// then change them, as the one that swaps the date separator does, without altering what the next
// one reads.
class ConSesion : public ::testing::Test {
protected:
    void SetUp() override {
        RegionalSettings::setCurrent(RegionalSettings::colombia());
        Sesion().fechaProg = 0;
    }
    void TearDown() override {
        RegionalSettings::setCurrent(RegionalSettings::colombia());
        Sesion().fechaProg = 0;
    }
    static double fecha(int y, int m, int d) { return VbDate::dateSerial(y, m, d); }
    static double hoy() { return VbDate::fromQDate(QDate::currentDate()); }
};

TEST(Numeros, NormalizarNumero) {
    // This test does not use the fixture, so it sets the settings itself before any text is read.
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    // Either separator; what does not read as a whole number is no number (empty), never a
    // number made of its digits.
    const struct { const char* texto; const char* esperado; } casos[] = {
        {"9.876.543,21", "9876543.21"}, {"$ 9,876.40", "9876.40"}, {"-7,5", "-7.5"}, {"9.876", "9.876"},
        {"9.876.543", "9876543"},       {"56", "56"},              {"abc", ""},       {"7-3", ""},
        {"  12,5  ", "12.5"},           {"", ""},                  {"1e308", ""},     {"0x41", ""},
        {"30/02/2024", ""},             {"1,5E3", "1500"},         {"12,", "12"},     {",5", "0.5"},
        {"inf", ""},                    {"12-3", ""},
    };
    // Which separator is the decimal one follows from the text. In "9.876.543,21" the comma comes
    // last, so the dots are dropped and 9876543.21 is left. A single dot, as in "9.876", counts as
    // decimal, while the two in "9.876.543" can only group thousands and give 9876543. An exponent
    // is worked out, "1,5E3" being 1500, but "1e308" is refused.
    for (const auto& c : casos)
        EXPECT_EQ(NormalizarNumero(QString::fromUtf8(c.texto), QStringLiteral(".")), QString::fromUtf8(c.esperado)) << c.texto;
    // With an empty decimal separator a blank takes its place, so 1.5 comes back as "1 5" and not
    // as "15".
    EXPECT_EQ(NormalizarNumero(QStringLiteral("1.5"), QString()), QStringLiteral("1 5"));
}

TEST(Numeros, TypedValuesReadOrAreRefused) {
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    // A null esperado marks a text that has to be refused, which keeps a refusal apart from a
    // valid result such as "0". The type name is accepted in either case. Dates come back year
    // first whichever way they were typed, and logical values as "-1" or "0".
    const struct { const char* tipo; const char* texto; const char* esperado; } casos[] = {
        {"NUMERO", "1.234,5", "1234.5"}, {"numero", "-3", "-3"},          {"NUMERO", "1e308", nullptr},
        {"NUMERO", "0x41", nullptr},     {"NUMERO", "30/02/2024", nullptr}, {"NUMERO", "12-3", nullptr},
        {"FECHA", "29/02/2024", "2024/02/29"}, {"FECHA", "2024-02-29", "2024/02/29"},
        {"FECHA", "2024-02-30", nullptr}, {"FECHA", "31/02/2024", nullptr}, {"FECHA", "pronto", nullptr},
        {"LOGICO", "Sí", "-1"},          {"LOGICO", "verdadero", "-1"},  {"LOGICO", "no", "0"},
        {"TEXTO", "0x41", "0x41"},
    };
    for (const auto& c : casos) {
        const auto v = ValorTipo(QString::fromUtf8(c.tipo), QString::fromUtf8(c.texto));
        // The result is tested for holding a value at all, not compared with an empty text.
        if (c.esperado) EXPECT_EQ(v, QString::fromUtf8(c.esperado)) << c.texto;
        else EXPECT_FALSE(v) << c.texto;
    }
    // The message quotes the text as typed and the field's name, so the user can tell which entry
    // was refused.
    EXPECT_EQ(MensajeValorTipo("FECHA", "31/02/2024", "Vence"), "El valor << 31/02/2024 >> del campo Vence no es una fecha valida");
}

TEST_F(ConSesion, TextoANumeroConComaRegional) {
    // A lone dot is decimal here too, so "4,5" and "4.5" give the same number. An empty text is 0,
    // and no message is scripted for it or for the others in the table.
    const struct { const char* texto; double esperado; } casos[] = {
        {"9.876,5", 9876.5}, {"4,5", 4.5}, {"4.5", 4.5}, {"56", 56}, {"", 0},
    };
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(TextoANumero(QString::fromUtf8(c.texto)), c.esperado) << c.texto;

    // The answer is queued before the call because the message comes up inside it. The number is
    // taken from the start of the text, so "56abc" gives 56, and "abc", with no leading digits,
    // gives 0.
    answers().answerMessage(vbOK).text(QStringLiteral("El valor << 56abc >> No es un némero. Se asumira << 56 >> "));
    EXPECT_DOUBLE_EQ(TextoANumero(QStringLiteral("56abc")), 56);
    answers().answerMessage(vbOK).text(QStringLiteral("El valor << abc >> No es un némero. Se asumira << 0 >> "));
    EXPECT_DOUBLE_EQ(TextoANumero(QStringLiteral("abc")), 0);
}

TEST_F(ConSesion, TextoAMonedaLeeExacto) {
    // The raw value counts ten-thousandths: 2.05 is 20500 and "-2,5" is -25000.
    EXPECT_EQ(TextoAMoneda(Variant(2.05)), Currency::fromRaw(20500));
    // An empty text and an empty Variant both count as zero, not as an error.
    EXPECT_EQ(TextoAMoneda(Variant(QString())), Currency());
    EXPECT_EQ(TextoAMoneda(Variant()), Currency());
    EXPECT_EQ(TextoAMoneda(Variant(QStringLiteral("-2,5"))), Currency::fromRaw(-25000));
    EXPECT_EQ(TextoAMoneda(Variant(7)), Currency::fromInt(7));
    // The text stands for 10000.5 ten-thousandths. The tie goes to the even neighbour, 10000, and
    // not up to 10001.
    EXPECT_EQ(TextoAMoneda(Variant(QStringLiteral("1,00005"))), Currency::fromRaw(10000));  // four decimals, to even
    // A text the regional settings read as a whole number keeps its amount.
    EXPECT_EQ(TextoAMoneda(Variant(QStringLiteral("12,"))), Currency::fromInt(12));
    // Unlike TextoANumero, which warns and goes on with 0, this conversion throws when the text is
    // no amount.
    EXPECT_THROW(TextoAMoneda(Variant(QStringLiteral("abc"))), VbError);
    // "." groups thousands here: "3456.78" fits no pattern and is refused, not read as 345.678.
    EXPECT_THROW(TextoAMoneda(Variant(QStringLiteral("3456.78"))), VbError);
    EXPECT_EQ(TextoAMoneda(Variant(QStringLiteral("3.456,78"))), Currency::fromRaw(34567800));
    EXPECT_EQ(TextoAMoneda(Variant(QStringLiteral("$ 1.000"))), Currency::fromInt(1000));
}

TEST(Numeros, FormatoDecimales) {
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    EXPECT_EQ(FormatoDecimales(10.0 / 3, 2), QStringLiteral("3,33"));
    // Halves go away from zero on both sides, 2.5 to 3 and -2.5 to -3. Rounding to even would give
    // 2 and -2.
    EXPECT_EQ(FormatoDecimales(2.5, 0), QStringLiteral("3"));
    // A negative count of decimals gives a whole number, just as 0 does.
    EXPECT_EQ(FormatoDecimales(-2.5, -1), QStringLiteral("-3"));
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00. The result has to follow the decimal number as written.
    EXPECT_EQ(FormatoDecimales(1.005, 2), QStringLiteral("1,01"));
    EXPECT_EQ(FormatoDecimales(7, 3), QStringLiteral("7,000"));
}

TEST_F(ConSesion, FechaSQLConSeparadorRegional) {
    EXPECT_EQ(FechaSQL(fecha(2016, 3, 5)), QStringLiteral("2016/03/05"));
    RegionalSettings rs = RegionalSettings::colombia();
    // The change is made on a copy and takes effect through setCurrent. FechaSQL then uses the new
    // separator but keeps the order year, month, day.
    rs.dateSeparator = QStringLiteral("-");
    RegionalSettings::setCurrent(rs);
    EXPECT_EQ(FechaSQL(fecha(2016, 3, 5)), QStringLiteral("2016-03-05"));
}

TEST_F(ConSesion, ArmarFechaConFechaDeTrabajo) {
    // The working date fills in the parts left blank: day 5 alone becomes 05/02/2016, and four
    // blanks give the working date itself.
    Sesion().fechaProg = fecha(2016, 2, 22);
    // 31/2/2016 does not exist, and the answer expected for it is the clock's date, not the
    // working date of 22/02/2016.
    const QString hoyTexto = VbDate::toQDate(hoy()).toString(QStringLiteral("dd/MM/yyyy"));
    const struct { const char* d; const char* m; const char* a; const char* f; QString esperado; } casos[] = {
        {"5", "", "", "", QStringLiteral("05/02/2016")},
        {"31", "2", "2016", "", hoyTexto},
        {"", "", "", "", QStringLiteral("22/02/2016")},
        {"5", "", "", "YYYY/MM/DD", QStringLiteral("2016/02/05")},
        {"1", "1", "", "dd/mm/yyyy", QStringLiteral("01/01/2016")},
        {"31", "12", "", "", QStringLiteral("31/12/2016")},
    };
    for (const auto& c : casos) {
        // ArmarFecha takes its arguments by reference and writes the missing parts into them, so
        // each case starts from fresh copies.
        QString d = QString::fromUtf8(c.d), m = QString::fromUtf8(c.m), a = QString::fromUtf8(c.a), f = QString::fromUtf8(c.f);
        EXPECT_EQ(ArmarFecha(d, m, a, f), c.esperado) << c.d << "/" << c.m << "/" << c.a << " " << c.f;
    }
    // Day 5 goes in with the rest blank. Afterwards the caller's own variables hold month "02",
    // year "2016" and the default format, so they can be used again without taking the result
    // apart.
    QString d = QStringLiteral("5"), m, a, f;
    ArmarFecha(d, m, a, f);
    EXPECT_EQ(m, QStringLiteral("02"));
    EXPECT_EQ(a, QStringLiteral("2016"));
    EXPECT_EQ(f, QStringLiteral("DD/MM/YYYY"));
}

TEST_F(ConSesion, ArmarFechaConAnioDeDosCifrasTomaElDelReloj) {
    Sesion().fechaProg = fecha(2016, 2, 22);
    QString d = QStringLiteral("5"), m = QStringLiteral("3"), a, f = QStringLiteral("DD/MM/YY");
    // With a two-digit year in the format, the missing year comes from the clock although the
    // working date says 2016. The padding keeps the leading zero: in 2105 the remainder is 5 and
    // is written "05".
    const QString esperado = QStringLiteral("05/03/") + QString::number(QDate::currentDate().year() % 100).rightJustified(2, u'0');
    EXPECT_EQ(ArmarFecha(d, m, a, f), esperado);
}

TEST_F(ConSesion, ConvertirFecha) {
    // Both arguments are rewritten by the call. The text and its format end up in the year-first
    // form with slashes, so the pair still matches afterwards.
    QString t = QStringLiteral("2016-02-22"), f = QStringLiteral("yyyy-mm-dd");
    EXPECT_EQ(ConvertirFecha(t, f), fecha(2016, 2, 22));
    EXPECT_EQ(f, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(t, QStringLiteral("2016/02/22"));

    // "22/02" has no year although the format asks for one. The user is told, and the call goes on
    // with today's date instead of failing.
    answers().answerMessage(vbOK).text(QStringLiteral("La fecha << 22/02 >> o el Formato << DD/MM/YYYY >> es incorrecto"));
    t = QStringLiteral("22/02");
    f = QStringLiteral("DD/MM/YYYY");
    EXPECT_EQ(ConvertirFecha(t, f), hoy());

    // The check covers the date part of the message alone. The format goes in as the previous call
    // left it.
    answers().answerMessage(vbOK).textContains(QStringLiteral("<< 22.02.2016 >>"));
    t = QStringLiteral("22.02.2016");
    EXPECT_EQ(ConvertirFecha(t, f), hoy());
}

TEST(Fechas, UltimoDiaMes) {
    // February covers the leap year rules: 2024 is a leap year, 2100 is not, being divisible by
    // 100 but not by 400, and 2000 is. Each date starts on the 10th, so the day itself has to be
    // replaced.
    const struct { int y, m, dia; } casos[] = {{2024, 2, 29}, {2023, 2, 28}, {2023, 4, 30}, {2023, 12, 31}, {2100, 2, 28}, {2000, 2, 29}};
    for (const auto& c : casos)
        EXPECT_EQ(UltimoDiaMes(VbDate::dateSerial(c.y, c.m, 10)), VbDate::dateSerial(c.y, c.m, c.dia)) << c.y << "-" << c.m;
}

TEST(Letras, MontosComoSeImprimen) {
    // The runs of blanks are part of the expected text, because this table is compared exactly.
    // The largest amount written is 999999999999.99, and the next whole one, 1000000000000, gives
    // a single blank. 0.125 becomes 13 cents, where rounding to even would give 12. 2.675 becomes
    // 68 cents although its double lies just under the half.
    const struct { double monto; const char* texto; } casos[] = {
        {0, "CERO"},
        {1, "UN"},
        {16, "DIECISEIS"},
        {21, "VEINTIUN"},
        {31, "TREINTA Y UN"},
        {100, "CIEN"},
        {101, "CIENTO   UN"},
        {110, "CIENTO  DIEZ"},
        {121, "CIENTO  VEINTIUN"},
        {201, "DOSCIENTOS  UN"},
        {210, "DOSCIENTOS DIEZ"},
        {999, "NOVECIENTOS NOVENTA Y NUEVE"},
        {1000, "MIL"},
        {1001, "MIL UN"},
        {21000, "VEINTIUN MIL"},
        {100000, "CIEN MIL"},
        {101000, "CIENTO   UN MIL"},
        {1000000, "UN  MILLON"},
        {1000001, "UN  MILLON   UN"},
        {1500000, "UN  MILLON QUINIENTOS MIL"},
        {2000000, "DOS MILLONES"},
        {234000000, "DOSCIENTOS  TREINTA Y CUATRO MILLONES"},
        {1000000000, "MIL   MILLONES"},
        {1001000000, "MIL UN  MILLONES"},
        {5000000000, "CINCO MIL   MILLONES"},
        {7.5, "SIETE CON  CINCUENTA"},
        {45.99, "CUARENTA Y CINCO CON  NOVENTA Y NUEVE"},
        {2500.25, "DOS MIL QUINIENTOS CON  VEINTICINCO"},
        {999999999999.99, "NOVECIENTOS  NOVENTA Y NUEVE MIL NOVECIENTOS  NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y "
                          "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE CON  NOVENTA Y NUEVE"},
        {1000000000000, " "},
        // Cents below ten, and cents of amounts without units, are written too.
        {7.05, "SIETE CON  CINCO"},
        {1000.50, "MIL   CON  CINCUENTA"},
        {0.75, "CERO  CON  SETENTA Y CINCO"},
        {1000000.01, "UN  MILLON     CON  UN"},
        // Half a cent rounds away from zero, as the printed total does.
        {0.125, "CERO  CON  TRECE"},
        {2.675, "DOS CON  SESENTA Y OCHO"},
    };
    for (const auto& c : casos) EXPECT_EQ(NumeroEnLetras(c.monto), QString::fromUtf8(c.texto)) << c.monto;
    EXPECT_EQ(NumeroEnLetras(Currency::fromRaw(70549)), QStringLiteral("SIETE CON  CINCO"));  // 7.0549 to cents
    // The sign is dropped, so the words alone do not tell a negative amount from a positive one.
    EXPECT_EQ(NumeroEnLetras(-45.99), NumeroEnLetras(45.99));
    // On paper the layout says which words are pesos and which are cents.
    const struct {
        double monto;
        const char* texto;
    } pesos[] = {{36800.75, "TREINTA Y SEIS MIL OCHOCIENTOS PESOS CON SETENTA Y CINCO CENTAVOS"},
                 {1500, "MIL QUINIENTOS PESOS"},
                 {0.5, "CERO PESOS CON CINCUENTA CENTAVOS"},
                 {2.675, "DOS PESOS CON SESENTA Y OCHO CENTAVOS"},
                 {1000000000000, " "}};
    // Runs of blanks are collapsed on both sides, so this table checks the words and not the
    // spacing. For the amount out of range both sides become empty, which means that the result
    // must be blank.
    for (const auto& c : pesos)
        EXPECT_EQ(PesosEnLetras(Currency::fromDouble(c.monto)).simplified(), QString::fromUtf8(c.texto).simplified()) << c.monto;
}

TEST(BarraEstado, MensajeEstadoEnPanel) {
    // With no bar registered, writing a message is an error and not a silent no-op.
    RegistrarBarraEstado(nullptr);
    EXPECT_THROW(MensajeEstado(QStringLiteral("x"), 1), VbError);
    // Panels are numbered from 1, so this bar takes 1 to 4, and writing to 5 raises error 35600.
    BarraEstado barra(4);
    RegistrarBarraEstado(&barra);
    barra.TextoPanel(4, QStringLiteral("Fecha: 22/02/2016"));
    MensajeEstado(QStringLiteral("uno"), 1);
    // A second message replaces the first in its panel and leaves the other panels alone, as the
    // date in panel 4 shows.
    MensajeEstado(QStringLiteral("dos"), 1);
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("dos"));
    EXPECT_EQ(barra.TextoPanel(4), QStringLiteral("Fecha: 22/02/2016"));
    try {
        MensajeEstado(QStringLiteral("x"), 5);
        // ADD_FAILURE records the failure and goes on. FAIL would leave the function here and skip
        // the call at the end that unregisters the bar.
        ADD_FAILURE() << "panel 5";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 35600);
    }
    // The bar is a local object, so it is unregistered before it goes out of scope. Otherwise
    // later messages would reach a destroyed bar.
    RegistrarBarraEstado(nullptr);
}

// A record position belongs to its window: it comes back with the window and goes with it;
// other texts stay until something else is written.
TEST(BarraEstado, LaPosicionEsDeSuVentana) {
    BarraEstado barra(2);
    RegistrarBarraEstado(&barra);
    QWidget articulos, menu;
    auto* botones = new QWidget(&articulos);  // the window's record bar
    // Held by pointer so that the test can destroy this window halfway through.
    auto clientes = std::make_unique<QWidget>();
    // The notice is given for the record bar but filed under the window that contains it, so it
    // appears when articulos comes to the front.
    AvisoPosicion(botones, QStringLiteral("Registro: 2 de 5"));
    barra.AlFrente(&articulos);
    AvisoPosicion(clientes.get(), QStringLiteral("Registro: 1 de 3"));
    barra.AlFrente(clientes.get());
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Registro: 1 de 3"));
    // The same window back from a question keeps what it said meanwhile.
    AvisoEstado(QStringLiteral("El registro no se Eliminó"));
    barra.AlFrente(clientes.get());
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("El registro no se Eliminó"));
    // Coming to the front from another window, articulos puts its own position back over the
    // message left in the panel.
    barra.AlFrente(&articulos);
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Registro: 2 de 5"));
    // The menu has no position of its own, so the panel is emptied instead of showing the record
    // of the window behind.
    barra.AlFrente(&menu);
    EXPECT_EQ(barra.TextoPanel(1), QString());
    barra.AlFrente(clientes.get());
    // Destroying the window in front takes its position off the panel as well.
    clientes.reset();
    EXPECT_EQ(barra.TextoPanel(1), QString());
    barra.AlFrente(&articulos);
    MensajeEstado(QStringLiteral("Guardado"), 1);
    // The position goes with the record bar that gave it. The panel now shows an ordinary message,
    // which is not the bar's to remove, so "Guardado" stays through this and through the two
    // window changes that follow.
    delete botones;
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Guardado"));
    barra.AlFrente(&menu);
    barra.AlFrente(&articulos);
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Guardado"));

    // A dialog with a record bar of its own shows its record; once gone, the window in front
    // (which never left the front) shows its own again.
    AvisoPosicion(new QWidget(&articulos), QStringLiteral("Registro: 3 de 5"));
    {
        QWidget dialogo(&articulos, Qt::Dialog);
        // The dialog's notice shows at once, without a call to AlFrente. The inner block ends the
        // dialog's life, after which the panel has to return to record 3 of 5.
        AvisoPosicion(new QWidget(&dialogo), QStringLiteral("Registro: 1 de 2"));
        EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Registro: 1 de 2"));
    }
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Registro: 3 de 5"));

    // A child window behind that moves keeps its record for its return, not over the front one's.
    QMdiArea area;
    // addSubWindow returns the frame that it puts around the widget, and widget() goes back to the
    // inner one. The windows followed here are therefore children inside the area, not top-level
    // windows.
    QWidget* delante = area.addSubWindow(new QWidget)->widget();
    QWidget* detras = area.addSubWindow(new QWidget)->widget();
    barra.AlFrente(delante);
    AvisoPosicion(new QWidget(delante), QStringLiteral("Registro: 2 de 3"));
    // detras is not in front, so its text is held back. It reaches the panel when AlFrente names
    // that window.
    AvisoPosicion(new QWidget(detras), QStringLiteral("Registro: 4 de 9"));
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Registro: 2 de 3"));
    barra.AlFrente(detras);
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Registro: 4 de 9"));
    RegistrarBarraEstado(nullptr);
}

TEST(Sesion, CentroCostosApuntaLaEmpresa) {
    SesionPrg& s = Sesion();
    s.centroCostos = 7;
    s.empresas = {QStringLiteral("02"), QStringLiteral("01")};
    s.empresaActiva = 0;
    // The call returns the session's cost centre and, as a side effect, points empresaActiva at
    // the company asked for. "01" is second in the list, so the index becomes 1.
    EXPECT_EQ(CentroCostos(QStringLiteral("01")), 7);
    EXPECT_EQ(s.empresaActiva, 1);
    // A company that is not in the list still gets 7, but the active index falls back to 0, the
    // first company.
    EXPECT_EQ(CentroCostos(QStringLiteral("09")), 7);
    EXPECT_EQ(s.empresaActiva, 0);
    // The session outlives the test, so the companies added here are removed.
    s.empresas.clear();
}

}  // namespace
