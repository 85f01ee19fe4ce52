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
