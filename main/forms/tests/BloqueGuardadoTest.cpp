// Which statements the save block holds, decided without a server.
#include <gtest/gtest.h>

#include <QStringList>

#include "BloqueGuardado.h"

using namespace telvar;
using namespace telvar::forms;

// Rows a statement answers would reach the client before the block's own: such a statement keeps
// the save out of the block; the word as a value or a comment does not.
TEST(BloqueGuardadoTest, AWriteThatAnswersRowsKeepsTheSaveOutOfTheBlock) {
    struct Caso {
        QString sql;
        bool cabe;
    };
    const QList<Caso> casos = {
        {"INSERT INTO t (a) VALUES (1)", true},
        {"INSERT INTO t (a) VALUES (1) RETURNING a", false},
        {"delete from t where a = 1 returning *", false},
        {"UPDATE t SET a = 'returning' WHERE b = 2", true},
        {"INSERT INTO t (a) VALUES (\"ReTuRnInG\") -- returning", true},
        {"SELECT a FROM t", false},
    };
    for (const Caso& c : casos) {
        BloqueGuardado b;
        scripts::cScriptSQL lista;
        QList<ado::ParamValue> valores;
        const std::optional<QString> bloque = b.Componer(lista, {c.sql}, QStringLiteral("NUMDOC"), &valores);
        EXPECT_EQ(bloque.has_value(), c.cabe) << c.sql.toStdString();
    }
}

// A statement the list gives marked is written as the block would mark it, its values in their
// place among the others'; with a statement of markers of its own in the list, or without
// values to bind, the block is written as the texts stand.
TEST(BloqueGuardadoTest, AStatementMarkedByTheListIsWrittenAsTheBlockMarksIt) {
    const auto componer = [](bool conMarcada, const QString& otra, QList<ado::ParamValue>* valores) {
        BloqueGuardado b;
        b.toma = QStringLiteral("7");
        b.texto = [](const QString& v) { return v; };
        scripts::cScriptSQL lista;
        scripts::cSentenciaPtr e = lista.Add(QStringLiteral("INSERT INTO t (a, n, b) VALUES ('x''1', {NUMDOC}, -5)"));
        e->setParametros(QStringLiteral("NUMDOC|1"));
        if (conMarcada) {
            e->Marcada = QStringLiteral("INSERT INTO t (a, n, b) VALUES (?, {NUMDOC}, ?)");
            e->Valores = {ado::ParamValue::of(Variant(QStringLiteral("x'1"))), ado::ParamValue::of(Variant(-5LL))};
        }
        lista.Add(otra);
        return b.Componer(lista, {QStringLiteral("UPDATE u SET c = 'z' WHERE d = 3")}, QStringLiteral("NUMDOC"), valores);
    };
    const auto textos = [](const QList<ado::ParamValue>& v) {
        QStringList t;
        for (const ado::ParamValue& p : v) t << QString::number(int(p.value.type())) + u':' + p.value.toText();
        return t;
    };
    for (const QString& otra : {QStringLiteral("INSERT INTO l (c) VALUES ('y'), (2)"), QStringLiteral("DELETE FROM l WHERE c = ?")}) {
        QList<ado::ParamValue> marcados, propios;
        const std::optional<QString> conMarcada = componer(true, otra, &marcados);
        const std::optional<QString> sinMarcada = componer(false, otra, &propios);
        ASSERT_TRUE(conMarcada && sinMarcada) << qPrintable(otra);
        EXPECT_EQ(*conMarcada, *sinMarcada) << qPrintable(otra);
        EXPECT_EQ(textos(marcados), textos(propios)) << qPrintable(otra);
        EXPECT_EQ(conMarcada->contains(QStringLiteral("'x''1'")), otra.contains(u'?')) << qPrintable(otra);
        const std::optional<QString> sinValores = componer(true, otra, nullptr);
        ASSERT_TRUE(sinValores);
        EXPECT_TRUE(sinValores->contains(QStringLiteral("VALUES ('x''1', telvar_numero, -5)"))) << qPrintable(*sinValores);
    }
}
