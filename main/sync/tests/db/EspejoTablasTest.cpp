// The table mirror from a remote database (the node here) into the local one (the master):
// connections, the copy with its marks and obsolete rows, created tables, conflicts, cancel,
// the permission and script mirror and the pending scripts.
#include <gtest/gtest.h>

#include "Question.h"
#include "SincMenu.h"
#include "SincroSuite.h"
#include "TsrSincro.h"
#include "VersionApp.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

// Runs against two live databases: m() reaches the master, the local side, and n() the node, the
// remote side. In the rows of these tests Sinc -1 marks a row that came from the remote and 0 one
// made locally.
class EspejoTablasCopia : public SincroSuite<EspejoTablasCopia> {
protected:
    void SetUp() override {
        SincroSuite::SetUp();
        // Returning from the base SetUp doesn't end this one, so a skip or a fatal failure there
        // has to be tested for before any SQL runs.
        if (IsSkipped() || HasFatalFailure()) return;
        // Dropped on both sides before each test, so tables left by an earlier or aborted test
        // can't change the result.
        for (const char* t : {"espejo", "espejo_nueva", "espejo_lote", "rpts32", "permisos_prueba", "script_prueba"})
            Ambos(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromLatin1(t)));
        // Two details carry the tests: the unique key on Nombre lets two rows with different keys
        // collide, and the default 'sin nombre' tells a column that was left out from one that was
        // written as NULL.
        Ambos(QStringLiteral("CREATE TABLE espejo (Codigo varchar(10) NOT NULL, Nombre varchar(40) DEFAULT 'sin nombre', "
                             "Valor decimal(12,2) DEFAULT NULL, Momento datetime DEFAULT NULL, Sinc tinyint(1) DEFAULT 0, "
                             "PRIMARY KEY (Codigo), UNIQUE KEY uk_nombre (Nombre)) ENGINE=InnoDB"));
    }

    // A template so that SincMenu and TsrSincro can both be filled. It sets all eight connection
    // fields, so calling it again also undoes what a test changed in one of them.
    template <class T>
    void Preparar(T& e) {
        const auto srv = telvar::test::serverInfo();
        e.Host_L = srv.host;
        e.Host_R = nodo().server().host;
        e.Usuario_L = e.Usuario_R = srv.user;
        e.PassWord_L = e.PassWord_R = srv.password;
        e.NombreBD_L = db().name();
        e.NombreBD_R = nodo().name();
    }
    // Joins the columns of each row with "|". A NULL comes out as empty text, so it can't be told
    // from an empty string in the expected lists.
    static QStringList Filas(const QString& sql) {
        QStringList l;
        for (const QStringList& f : m().rows(sql)) l << f.join(u'|');
        return l;
    }
};

// Also pins the difference between the two classes: after Conectar a SincMenu has no transaction
// open, while a TsrSincro already has one that the caller must end.
TEST_F(EspejoTablasCopia, ConnectsBothSidesOnlyWithEveryFieldSet) {
    SincMenu s;
    QStringList estados;
    QObject::connect(&s, &EspejoTablas::MsgStatus, [&](QString& t) { estados << t; });
    Preparar(s);
    // One empty field is enough to refuse: Conectar returns false before it emits a status text or
    // creates the local environment.
    s.PassWord_R.clear();
    EXPECT_FALSE(s.Conectar());
    EXPECT_TRUE(estados.isEmpty());
    EXPECT_EQ(s.EntornoDatosL(), nullptr);
    Preparar(s);
    // Here every field is set but the remote database doesn't exist, so the attempt does start.
    // The two status texts counted below both come from it, since the first call emitted none.
    s.NombreBD_R = QStringLiteral("no_existe_bd");
    EXPECT_FALSE(s.Conectar());
    EXPECT_EQ(estados.size(), 2);
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    EXPECT_EQ(estados.last(), QStringLiteral("Las conexiones se han Establecido correctamente"));
    EXPECT_FALSE(s.EntornoDatosL()->TransaccionIniciada());
    TsrSincro t;
    Preparar(t);
    ASSERT_TRUE(t.Conectar());
    EXPECT_TRUE(t.EntornoDatosL()->TransaccionIniciada());
    EXPECT_TRUE(t.ROLLBACK());
}

// Each local row stands for one case. A is overwritten; B meets NULLs and keeps its name and
// value; L has mark 0 and stays although the remote lacks it; Z has mark -1, is absent from the
// remote and is deleted. C exists only on the remote and is inserted.
TEST_F(EspejoTablasCopia, CopiesRowsMarksThemAndDropsOnlyRowsTheRemoteNoLongerHas) {
    n().exec(QStringLiteral("INSERT INTO espejo VALUES ('A', 'alfa', 1234.5, '2026-03-10 08:30:00', 0), "
                            "('B', NULL, NULL, NULL, 0), ('C', 'charlie', 0.25, NULL, 0)"));
    m().exec(QStringLiteral("INSERT INTO espejo VALUES ('A', 'viejo', 1, NULL, -1), ('B', 'bravo local', 7, NULL, -1), "
                            "('L', 'hecho aqui', 3, NULL, 0), ('Z', 'ya no esta', 9, NULL, -1)"));
    SincMenu s;
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    // A SincMenu doesn't open a transaction when it connects, so the test brackets the copy with
    // BEGIN and COMMIT itself.
    ASSERT_TRUE(s.BEGIN());
    // Collects the three signals in one list to check their order as well as their values: the
    // start carries the table name and the total, each item its position counted from 1, the end
    // the total.
    QStringList eventos;
    QObject::connect(&s, &EspejoTablas::InicioGrupo, [&](QString& t, int& n) { eventos << t + QString::number(n); });
    QObject::connect(&s, &EspejoTablas::ItemGrupo, [&](int& n) { eventos << QString::number(n); });
    QObject::connect(&s, &EspejoTablas::FinalGrupo, [&](int& n) { eventos << QStringLiteral("fin") + QString::number(n); });
    QString sql, resumen;
    // The key name is passed with blanks around it on purpose; the copy has to trim it. The empty
    // sql is filled in by the call with the default query for the table, which is checked below.
    ASSERT_TRUE(s.Sincronizar(QStringLiteral("espejo"), QStringLiteral(" Codigo "), sql, &resumen));
    ASSERT_TRUE(s.COMMIT());
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM `espejo`;"));
    EXPECT_EQ(eventos, (QStringList{"espejo3", "1", "2", "3", "fin3"}));
    // The figure counts the rows handled, not just new ones: A and B existed locally and C is new,
    // which gives 3.
    EXPECT_EQ(resumen, QString(50, u'-') + "\r\nTabla o Vista: espejo\r\nSe insertaron 3 Registos \r\n" + QString(50, u'-') + "\r\n");
    // A NULL never overwrites; numbers and times arrive whole; the local row stays, the gone one goes.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, Nombre, Valor, Momento, Sinc FROM espejo ORDER BY 1")),
              (QStringList{"A|alfa|1234.50|2026-03-10 08:30:00|-1", "B|bravo local|7.00||-1", "C|charlie|0.25||-1",
                           "L|hecho aqui|3.00||0"}));
}

TEST_F(EspejoTablasCopia, AMissingTableIsCreatedOnlyByTheConfigurationFace) {
    n().exec(QStringLiteral("CREATE TABLE espejo_nueva (Id int NOT NULL, Texto varchar(20), PRIMARY KEY (Id)) ENGINE=InnoDB"));
    n().exec(QStringLiteral("INSERT INTO espejo_nueva VALUES (1, 'uno'), (2, 'dos')"));
    TsrSincro t;
    Preparar(t);
    ASSERT_TRUE(t.Conectar());
    QString sql;
    // The reply is queued before the call because the message box comes up inside Sincronizar.
    answers().answerMessage(vbOK).text(QStringLiteral("No existe la tabla [espejo_nueva] en la base de datos Destino"));
    EXPECT_FALSE(t.Sincronizar(QStringLiteral("espejo_nueva"), QStringLiteral("Id"), sql));
    // Ends the transaction TsrSincro opened on connecting, so it holds nothing on the master while
    // the second object creates tables there.
    t.ROLLBACK();

    SincMenu s;
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    // sql is input as well as output: text left from a previous call would be taken as the query,
    // so it is emptied to get the default one for the table at hand.
    sql.clear();
    EXPECT_TRUE(s.Sincronizar(QStringLiteral("espejo_nueva"), QStringLiteral("Id"), sql));
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM espejo_nueva ORDER BY 1")), (QStringList{"1|uno", "2|dos"}));

    // rpts32 from the built-in text, with each face's engine.
    n().exec(QStringLiteral("CREATE TABLE rpts32 (ID varchar(50) NOT NULL, NombreBase varchar(50) NOT NULL, Titulo varchar(30), "
                            "Fecha datetime NOT NULL, rpt longtext, PRIMARY KEY (ID))"));
    n().exec(QStringLiteral("INSERT INTO rpts32 VALUES ('R1', 'base', 'Titulo', '2026-01-02 03:04:05', 'texto')"));
    sql.clear();
    EXPECT_TRUE(s.Sincronizar(QStringLiteral("rpts32"), QStringLiteral("ID"), sql));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                        "AND TABLE_NAME = 'rpts32'")),
              QStringLiteral("InnoDB"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT ID, Fecha FROM rpts32")), QStringList{QStringLiteral("R1|2026-01-02 03:04:05")});
}

// Needs no copy, as the check is a static function on the text. Letter case and "if not exists"
// are accepted; another table name, a second statement, a SELECT as source, a database prefix and
// an expected name that appears just inside a comment are refused.
TEST_F(EspejoTablasCopia, CreateTextsFromAnotherServerAreCheckedBeforeTheyRun) {
    const struct {
        const char* texto;
        bool aceptado;
    } casos[] = {
        {"CREATE TABLE `espejo` (\n  `Id` int NOT NULL\n) ENGINE=InnoDB", true},
        {"create table if not exists Espejo (Id int)", true},
        {"CREATE TABLE `otra` (Id int)", false},
        {"CREATE TABLE `espejo` (Id int); DROP TABLE usuarios", false},
        {"CREATE TABLE `espejo` AS SELECT * FROM usuarios", false},
        {"CREATE TABLE `mysql`.`espejo` (Id int)", false},
        {"DROP TABLE `espejo`", false},
        {"CREATE TABLE /* `espejo` */ `x` (Id int)", false},
    };
    // The text is streamed into the message so that a failure names the case that broke.
    for (const auto& c : casos)
        EXPECT_EQ(EspejoTablas::EsCreacionDeTabla(QString::fromUtf8(c.texto), QStringLiteral("espejo")), c.aceptado) << c.texto;
}

TEST_F(EspejoTablasCopia, EmptyRemoteCancelAndConflicts) {
    SincMenu s;
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    int inicios = 0, finales = 0;
    QObject::connect(&s, &EspejoTablas::InicioGrupo, [&](QString&, int&) { ++inicios; });
    QObject::connect(&s, &EspejoTablas::FinalGrupo, [&](int&) { ++finales; });
    QString sql;
    // The remote table is still empty here, which counts as a failed copy: the result is false and
    // no start signal is sent.
    EXPECT_FALSE(s.Sincronizar(QStringLiteral("espejo"), QStringLiteral("Codigo"), sql));
    EXPECT_EQ(inicios, 0);

    n().exec(QStringLiteral("INSERT INTO espejo (Codigo, Nombre) VALUES ('A', 'a'), ('B', 'b'), ('C', 'c')"));
    // Cancels from inside the signal for row 2. That row is still written, then the loop stops: A
    // and B are in the table, C is not, the result is false and no end signal follows. No
    // transaction was begun, so the two rows stay.
    QObject::connect(&s, &EspejoTablas::ItemGrupo, [&](int& n) {
        if (n == 2) s.Cancelar = true;
    });
    EXPECT_FALSE(s.Sincronizar(QStringLiteral("espejo"), QStringLiteral("Codigo"), sql));
    EXPECT_EQ(finales, 0);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM espejo ORDER BY 1")), (QStringList{"A", "B"}));
    // The test resets the flag itself, and the handler has to go too, or it would cancel every
    // later run at row 2.
    s.Cancelar = false;
    QObject::disconnect(&s, &EspejoTablas::ItemGrupo, nullptr, nullptr);

    // A local row holds the name of remote C under another key.
    m().exec(QStringLiteral("DELETE FROM espejo"));
    // The remote C also has the name 'c', so inserting it breaks the unique key although the
    // primary keys differ. X takes the default mark 0, so the removal of obsolete rows leaves it
    // alone.
    m().exec(QStringLiteral("INSERT INTO espejo (Codigo, Nombre) VALUES ('X', 'c')"));
    // With this reply C is skipped, the rest of the table is finished and the call still returns
    // true, leaving A, B and X.
    answers().answerButton(1).title(QStringLiteral("Conflicto con un registro anterior"));  // Ignorar y seguir
    EXPECT_TRUE(s.Sincronizar(QStringLiteral("espejo"), QStringLiteral("Codigo"), sql));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM espejo ORDER BY 1")), (QStringList{"A", "B", "X"}));
    answers().answerButton(2).title(QStringLiteral("Conflicto con un registro anterior"));  // Cancelar
    // Removes A and B so the cancelled run starts from the same single conflicting row as the one
    // before.
    m().exec(QStringLiteral("DELETE FROM espejo WHERE Codigo <> 'X'"));
    EXPECT_FALSE(s.Sincronizar(QStringLiteral("espejo"), QStringLiteral("Codigo"), sql));
    // Starting the table over clears the row in the way: X is gone at the end and C takes its
    // place. The count is 2 for A and B before the conflict plus 3 for the second pass, which
    // makes 5.
    answers().answerButton(0).title(QStringLiteral("Conflicto con un registro anterior"));  // Reprocesar tabla
    QString resumen;
    EXPECT_TRUE(s.Sincronizar(QStringLiteral("espejo"), QStringLiteral("Codigo"), sql, &resumen));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo FROM espejo ORDER BY 1")), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(resumen.contains(QStringLiteral("Se insertaron 5 Registos")));  // counted before the restart too
}

// Over a thousand rows in batches: updates of several column sets, new rows with left-out
// columns, a key the remote sends twice. The rows end as one statement a row left them.
TEST_F(EspejoTablasCopia, BatchesLeaveTheRowsOneStatementPerRowLeaves) {
    // Nombre has no unique key in this table, because 200 of the new rows end up sharing the
    // default name.
    Ambos(QStringLiteral("CREATE TABLE espejo_lote (Codigo varchar(10) NOT NULL, Nombre varchar(40) DEFAULT 'sin nombre', "
                         "Valor decimal(12,2), Momento datetime, Sinc tinyint(1) DEFAULT 0, PRIMARY KEY (Codigo)) ENGINE=InnoDB"));
    // The seq_1_to_1200 tables come from MariaDB's Sequence engine, so the test needs that server.
    // The NULLs vary the columns to write: rows 1 to 100 bring name, value and time, 101 to 200
    // name and value, 201 to 400 the name alone. From 601 on, every third row has no name.
    n().exec(QStringLiteral("INSERT INTO espejo_lote SELECT CONCAT('K', LPAD(seq, 4, '0')), IF(seq > 600 AND seq % 3 = 0, NULL, "
                            "CONCAT('n', seq)), IF(seq BETWEEN 201 AND 400, NULL, seq / 2), IF(seq <= 100, '2026-03-10 08:30:00', "
                            "NULL), 0 FROM seq_1_to_1200"));
    // Rows 1 to 600 exist locally and become updates, the other 600 inserts. Their mark is 0, yet
    // they are overwritten: a matching key decides that, not the mark.
    m().exec(QStringLiteral("INSERT INTO espejo_lote SELECT CONCAT('K', LPAD(seq, 4, '0')), CONCAT('viejo', seq), 1, NULL, 0 "
                            "FROM seq_1_to_600"));
    m().exec(QStringLiteral("INSERT INTO espejo_lote VALUES ('L1', 'hecho aqui', 3, NULL, 0), ('Z1', 'ya no esta', 9, NULL, -1)"));
    SincMenu s;
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    ASSERT_TRUE(s.BEGIN());
    // A query that isn't empty is used as the source in place of the default. UNION ALL keeps the
    // duplicate, so K1150 arrives twice, and the values of the second copy are the ones expected
    // to remain.
    QString sql = QStringLiteral("SELECT * FROM espejo_lote UNION ALL SELECT 'K1150', 'repetida', 5, NULL, 0"), resumen;
    ASSERT_TRUE(s.Sincronizar(QStringLiteral("espejo_lote"), QStringLiteral("Codigo"), sql, &resumen));
    ASSERT_TRUE(s.COMMIT());
    // 1200 rows plus the repeated one: the count is of rows received, although K1150 is stored
    // once.
    EXPECT_TRUE(resumen.contains(QStringLiteral("Se insertaron 1201 Registos")));
    // The server computes the expected rows from the same number series. K0250 becomes n250 and
    // keeps its local value 1.00, since the remote sends NULL there; K0603 is new and nameless, so
    // it gets 'sin nombre' and 301.50. The case for 1150 comes first because the later ones would
    // match it too.
    const QStringList esperadas = Filas(QStringLiteral(
        "SELECT CONCAT('K', LPAD(seq, 4, '0')), CASE WHEN seq = 1150 THEN 'repetida' WHEN seq <= 600 THEN CONCAT('n', seq) "
        "WHEN seq % 3 = 0 THEN 'sin nombre' ELSE CONCAT('n', seq) END, CASE WHEN seq = 1150 THEN 5.00 WHEN seq BETWEEN 201 AND "
        "400 THEN 1.00 ELSE CAST(seq / 2 AS decimal(12,2)) END, IF(seq <= 100, '2026-03-10 08:30:00', ''), -1 FROM seq_1_to_1200 "
        "UNION ALL SELECT 'L1', 'hecho aqui', 3.00, '', 0 ORDER BY 1"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, Nombre, Valor, IFNULL(Momento, ''), Sinc FROM espejo_lote ORDER BY 1")),
              esperadas);
}

TEST_F(EspejoTablasCopia, PermissionMirrorKeepsLocalChoices) {
    // Created without a Sinc column, yet the query after the run reads it: the mirror run has to
    // supply it.
    Ambos(QStringLiteral("CREATE TABLE permisos_prueba (Codigo varchar(10) NOT NULL, Descripcion varchar(60), NivelReq int, "
                         "UsuariosPermitidos varchar(60), Accion varchar(20), RegistrarEvento tinyint(1), PRIMARY KEY (Codigo))"));
    n().exec(QStringLiteral("INSERT INTO permisos_prueba VALUES ('12_100', 'Nueva descripcion', 1, 'todos', 'IGNORAR', 0), "
                            "('12_101', 'Otro', 2, 'x', 'FORZARAUT', 0), ('12_200', 'Nuevo permiso', 4, NULL, 'Solicitar', -1)"));
    m().exec(QStringLiteral("INSERT INTO permisos_prueba VALUES ('12_100', 'Vieja', 5, 'admin', 'Solicitar', -1), "
                            "('12_101', 'Otro viejo', NULL, NULL, NULL, NULL), ('99_999', 'Local', 3, '', 'Solicitar', 0)"));
    SincMenu s;
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    QString tabla = QStringLiteral("Permisos_Prueba"), sql, resumen;
    ASSERT_TRUE(s.Sincro_PE(tabla, QStringLiteral("Codigo"), sql, resumen));
    // For 12_100 just the description comes from the remote; level, users, action and event flag
    // stay local. In 12_101 those are NULL locally and become 5, no users, Solicitar and -1, not
    // the remote's 2, x, FORZARAUT and 0. 12_200 is new, and 99_999 disappears because the remote
    // lacks it.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Codigo, Descripcion, NivelReq, UsuariosPermitidos, Accion, RegistrarEvento, Sinc "
                                   "FROM permisos_prueba ORDER BY 1")),
              (QStringList{"12_100|Nueva descripcion|5|admin|Solicitar|-1|-1", "12_101|Otro|5||Solicitar|-1|-1",
                           "12_200|Nuevo permiso|4||Solicitar|-1|-1"}));
    EXPECT_TRUE(resumen.contains(QStringLiteral("Se insertaron 3 Registos")));
}

TEST_F(EspejoTablasCopia, ScriptMirrorRefreshesOnlyPendingScriptsAndRunsThem) {
    Ambos(QStringLiteral("CREATE TABLE script_prueba (ID int NOT NULL, Comentario varchar(60), Sentencia text, "
                         "Pendiente tinyint(1) DEFAULT -1, PRIMARY KEY (ID))"));
    // Pendiente is left out, so all three arrive with the default -1, which means still to run.
    // Script 1 changes its own comment, which makes its execution visible in the table; script 3
    // names a table that doesn't exist, so it fails.
    n().exec(QStringLiteral("INSERT INTO script_prueba (ID, Comentario, Sentencia) VALUES "
                            "(1, 'corregido', 'UPDATE script_prueba SET Comentario = ''corrio'' WHERE ID = 1;'), "
                            "(2, 'nuevo texto', 'SELECT 2;'), (3, 'falla', 'UPDATE tabla_que_no_existe SET x = 1;')"));
    m().exec(QStringLiteral("INSERT INTO script_prueba VALUES (1, 'viejo', 'SELECT 1;', -1), (2, 'ya corrio', 'SELECT 0;', 0)"));
    SincMenu s;
    Preparar(s);
    ASSERT_TRUE(s.Conectar());
    ASSERT_TRUE(s.BEGIN());
    QString tabla = QStringLiteral("script_prueba"), sql, resumen;
    ASSERT_TRUE(s.Sincro_PE(tabla, QStringLiteral("ID"), sql, resumen));
    ASSERT_TRUE(s.COMMIT());
    // Script 1 was pending and takes the new text. Script 2 has already run, so neither its
    // comment nor its mark 0 changes, and it won't run a second time. Script 3 is new and pending.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ID, Comentario, Pendiente FROM script_prueba ORDER BY 1")),
              (QStringList{"1|corregido|-1", "2|ya corrio|0", "3|falla|-1"}));

    // The table name is shared program state, so it is pointed at the test table for this one call
    // and put back before the checks, which could otherwise affect later tests.
    const QString antes = shell::VersionApp().TablaScript;
    shell::VersionApp().TablaScript = QStringLiteral("script_prueba");
    answers().answerButton(0).title(QStringLiteral("Error ejecutando Script"));
    s.EjecutarScripts();
    shell::VersionApp().TablaScript = antes;
    // The comment 'corrio' proves that script 1 ran its refreshed statement and not the old
    // 'SELECT 1;'. The failing script keeps -1 and so remains pending.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ID, Comentario, Pendiente FROM script_prueba ORDER BY 1")),
              (QStringList{"1|corrio|0", "2|ya corrio|0", "3|falla|-1"}));
}

}  // namespace
}  // namespace telvar::sync::test
