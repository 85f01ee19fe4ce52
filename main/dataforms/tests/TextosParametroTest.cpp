// The parameter dialog's texts without the window: values by format, lookup statements.
#include "TextosParametro.h"
#include "TsrParametros.h"
#include "VbDate.h"

#include <gtest/gtest.h>
#include <vector>

using namespace telvar;
using namespace telvar::dataforms;

// The rows pair a type and a format with a value and the exact text DarFormato must return. A new
// format needs a row here, and the value must have the Variant kind that the type holds in use,
// since a date is passed as a date and a number as a number.
TEST(DarFormato, ByFormat) {
    struct Caso {
        const char* tipo;
        const char* formato;
        Variant valor;
        const char* texto;
    };
    // Numbers come out with regional marks: 1234.5 becomes "1.234,50", and 0.125 as PERCENT
    // becomes "12,5", in points and without a sign. PASSWORD keeps the length, so seven letters
    // give seven asterisks.
    const std::vector<Caso> casos = {
        {"TEXTO", "", Variant(QStringLiteral("abc")), "abc"},
        {"FECHA", "", Variant::fromDate(VbDate::dateSerial(2024, 3, 7)), "07-mar-24"},
        {"TEXTO", "PASSWORD", Variant(QStringLiteral("secreta")), "*******"},
        {"TEXTO", "UCASE", Variant(QStringLiteral("abc")), "ABC"},
        {"TEXTO", "lcase", Variant(QStringLiteral("ABC")), "abc"},
        {"TEXTO", "TCASE", Variant(QStringLiteral("ana maria")), "Ana Maria"},
        {"TEXTO", "SI/NO", Variant(QStringLiteral("sí")), "SI"},
        {"LOGICO", "SI/NO", Variant(true), "SI"},
        {"TEXTO", "SI/NO", Variant(QStringLiteral("x")), "NO"},
        {"NUMERO", "PERCENT", Variant(0.125), "12,5"},
        {"NUMERO", "NUMERO", Variant(1234.5), "1.234,50"},
        {"NUMERO", "0.000", Variant(2.5), "2,500"},
    };
    for (const Caso& k : casos) {
        TsrParametros p;
        TsrParametro& r = p.Add(QStringLiteral("X"), QString::fromUtf8(k.tipo), QString::fromUtf8(k.formato));
        r.setValor(k.valor);
        EXPECT_EQ(TextosParametro::DarFormato(r), QString::fromUtf8(k.texto)) << k.formato;
    }
}

TEST(DlgParametrosBusqueda, StatementsKeepTypedTextOutOfTheSQL) {
    // The search text holds a quote and a per-cent sign, the two characters that could end the
    // literal or act as a wildcard in LIKE.
    const auto t = TextosParametro::SQLBusqueda(QStringLiteral("terceros"), QStringLiteral("O'Ne%l"));
    EXPECT_EQ(t.anchos, QStringLiteral("1800; 5000; 1000"));
    // Without the C++ escapes the statement holds O\'Ne\\%l. The literal turns the double
    // backslash into one, so LIKE receives \% and looks for a real per-cent sign.
    EXPECT_TRUE(t.sql.contains(QStringLiteral("LIKE '%O\\'Ne\\\\%l%'"))) << t.sql.toStdString();
    EXPECT_TRUE(t.sql.endsWith(QStringLiteral("ORDER BY NombreCompleto;")));
    // An empty search text drops the whole WHERE.
    EXPECT_FALSE(TextosParametro::SQLBusqueda(QStringLiteral("TERCEROS"), QString()).sql.contains(QStringLiteral("WHERE")));
    EXPECT_EQ(TextosParametro::SQLBusqueda(QStringLiteral("06CUENTAS"), QStringLiteral("11")).sql,
              QStringLiteral("SELECT * FROM 06cuentas WHERE Codigo LIKE '11%' ORDER BY Codigo;"));
    EXPECT_EQ(TextosParametro::SQLBusqueda(QStringLiteral("EscogerCtaCXP"), QString()).sql,
              QStringLiteral("SELECT Codigo as Cuenta, Descripcion FROM 06cuentas WHERE ManejaSaldosIniciales AND Codigo LIKE '2%'"));
    const auto otra = TextosParametro::SQLBusqueda(QStringLiteral("bodegas"), QString());
    EXPECT_EQ(otra.sql, QStringLiteral("SELECT * FROM `bodegas`;"));
    EXPECT_EQ(otra.anchos, QStringLiteral("2000; 5000"));
    // The backtick inside the name is doubled, so the text after it remains part of one quoted
    // table name.
    EXPECT_EQ(TextosParametro::SQLBusqueda(QStringLiteral("x`; DROP TABLE t"), QString()).sql,
              QStringLiteral("SELECT * FROM `x``; DROP TABLE t`;"));
}
