// The definitions refresh: a local definition table merged from its central twin, the guard on
// the menu's level, and a restructured table set aside instead of dropped.
#include <gtest/gtest.h>

#include "Question.h"
#include "RefrescoDefiniciones.h"
#include "SincroSuite.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

// The central twin lives on the configuration server.
class RefrescoDefinicionesTabla : public SincroSuite<RefrescoDefinicionesTabla> {
public:
    // Hides the suite's own choice of server. The suite receives this class as its template
    // argument and can find the function that way, which is why it is public and static; n() then
    // works on the configuration server.
    static telvar::test::ServerInfo otherServer() { return telvar::test::configurationServer().info(); }

protected:
    void SetUp() override {
        SincroSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m().exec(QStringLiteral("DROP TABLE IF EXISTS formsprueba"));
        n().exec(QStringLiteral("DROP TABLE IF EXISTS formsprueba"));
        // Both sides start with the same structure, since the refresh compares the columns before
        // it merges.
        for (telvar::test::RawOdbc* r : {&m(), &n()})
            r->exec(QStringLiteral("CREATE TABLE formsprueba (CodForm varchar(10) NOT NULL, Titulo varchar(40), Fecha datetime, "
                                   "Nota varchar(40), form text, FechaMin datetime, Sinc tinyint(1) DEFAULT 0, "
                                   "PRIMARY KEY (CodForm))"));
        // ActualizarObj takes an open connection to the central side, so one is kept for the whole
        // test next to the raw one used to prepare rows. If it can't be opened, the assertion
        // keeps the test body from running.
        central = telvar::test::openTsrADO(nodo().name(), nodo().server());
        ASSERT_TRUE(central);
    }
    static QStringList Filas(const QString& sql) {
        QStringList l;
        for (const QStringList& f : m().rows(sql)) l << f.join(u'|');
        return l;
    }
    std::unique_ptr<dbaccess::TsrADO> central;
};

TEST_F(RefrescoDefinicionesTabla, NewKeysAreInsertedTheKindsColumnsOverwrittenAndLocalRowsKept) {
    // F1 exists on both sides and has a local FechaMin that the central row lacks; L1 exists here
    // alone.
    m().exec(QStringLiteral("INSERT INTO formsprueba VALUES ('F1', 'local', '2025-01-01 00:00:00', 'n', 'viejo', "
                            "'2024-05-05 10:00:00', -1), ('L1', 'solo aqui', NULL, NULL, 'x', NULL, 0)"));
    n().exec(QStringLiteral("INSERT INTO formsprueba VALUES ('F1', 'central', '2026-02-02 09:15:00', 'nota', 'nuevo', "
                            "NULL, 0), ('F2', 'otro', '2026-02-03 00:00:00', NULL, 'f2', NULL, 0)"));
    RefrescoDefiniciones r;
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    r.ActualizarObj(QStringLiteral("formsprueba"), *central, QStringLiteral("CodForm"));
    // F1 takes title, date and form from the central row but keeps its local FechaMin of
    // 2024-05-05. F2 is inserted. L1 stays although the central table doesn't have it.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodForm, Titulo, Fecha, form, FechaMin FROM formsprueba ORDER BY 1")),
              (QStringList{"F1|central|2026-02-02 09:15:00|nuevo|2024-05-05 10:00:00", "F2|otro|2026-02-03 00:00:00|f2|",
                           "L1|solo aqui||x|"}));
}

TEST_F(RefrescoDefinicionesTabla, ARestructuredTableIsSetAsideNotDropped) {
    // Renaming one column is enough to make the structures differ; the message names the central
    // column first and the local one second.
    n().exec(QStringLiteral("ALTER TABLE formsprueba CHANGE Nota Notas varchar(40)"));
    n().exec(QStringLiteral("INSERT INTO formsprueba (CodForm) VALUES ('F1')"));
    m().exec(QStringLiteral("INSERT INTO formsprueba (CodForm, Titulo) VALUES ('L1', 'guardado')"));
    RefrescoDefiniciones r;
    // Yes agrees to setting the table aside. The same call doesn't go on to refresh: it ends with
    // the request to try again, and the local table no longer exists under its name.
    answers().answerMessage(vbYes).textContains(QStringLiteral("Los Campos Origen y Destino no concuerdan Notas Vs Nota"));
    answers().answerMessage(vbOK).text(QStringLiteral("Intente de nuevo"));
    r.ActualizarObj(QStringLiteral("formsprueba"), *central, QStringLiteral("CodForm"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                        "AND TABLE_NAME = 'formsprueba'")),
              QStringLiteral("0"));
    // The backup's name isn't fixed, so it is searched by its beginning. The doubled backslash
    // reaches SQL as one, which makes the underscore a literal character instead of a LIKE
    // wildcard.
    const QString respaldo = m().scalar(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                       "TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'formsprueba\\_2%'"));
    ASSERT_FALSE(respaldo.isEmpty());
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT Titulo FROM `%1`").arg(respaldo)), QStringLiteral("guardado"));
    // Dropped by the name found, because SetUp removes just formsprueba and the backups would pile
    // up.
    m().exec(QStringLiteral("DROP TABLE `%1`").arg(respaldo));
}

TEST_F(RefrescoDefinicionesTabla, TheMenuAsksForLevelThreeOrRoot) {
    RefrescoDefiniciones r;
    Sesion().usuario = QStringLiteral("cajero");
    Sesion().nivelUsuario = 2;
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
    // Level 2 is below the required 3 and the user isn't root, so entry 1 is refused.
    r.mnuAct_Click(1);
    Sesion().nivelUsuario = 3;
    // The support window is root's alone: another user is told.
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
    // Level 3 is enough for the general guard, but entry 0 has its own test for root. Both
    // refusals show the same text, so the check that all replies were used confirms that each
    // click was refused.
    r.mnuAct_Click(0);
    EXPECT_ALL_ANSWERED();
    // The name is compared as written: "ROOT" is another user.
    Sesion().usuario = QStringLiteral("ROOT");
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
    r.mnuAct_Click(0);
}

}  // namespace
}  // namespace telvar::sync::test
