// Special procedures by code: the level guard and the codes as the table spells them, the stock
// keys all or nothing, triggers re-created in lower case, staged data repaired and the users'
// server accounts through the account layer.
#include "HerramientasSuite.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include "CierreAnio.h"

#include "Procedimientos.h"
#include "TestSupport.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

// Runs special procedures the way a user does, by typing their code into the menu's prompt, and
// checks the tables, triggers, server accounts or files they leave. Codigo queues the code and any
// further answers and then opens the menu; Mensaje builds the common case of one closing message.
// Rows are prepared through raw(), while the procedures work through `ed`, whose transaction must
// be closed again after a stock key rebuild. Triggers, the server account and closed months made
// by a test are undone by that test.
class ProcedimientosTest : public fixtures::HerramientasSuite<ProcedimientosTest> {
protected:
    // Types the code; `luego` queues the answers the procedure then needs.
    void Codigo(const QString& codigo, const std::function<void()>& luego = {}) {
        // Answers are used in the order they are queued: the code first, then whatever `luego`
        // adds. All must be in place before the click, which runs the procedure to its end.
        answers().answerInput(codigo).title(QStringLiteral("Procedimientos Especiales"));
        if (luego) luego();
        Procedimientos(*ed).MnuProcedimientos_Click();
    }
    static std::function<void()> Mensaje(const QString& texto) {
        return [texto] { answers().answerMessage(vbOK).text(texto); };
    }
};

TEST_F(ProcedimientosTest, OnlyLevelFiveChoosesACodeAndOnlyTheTableCodesRun) {
    Sesion().nivelUsuario = 4;
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));  // told, nothing else asked
    Procedimientos(*ed).MnuProcedimientos_Click();
    EXPECT_ALL_ANSWERED();
    Sesion().nivelUsuario = 5;
    // A leading space is not trimmed and an empty code is not taken as a cancel: each is quoted
    // back as undefined.
    for (const char* c : {"SCRIPT35401", " TMP_002!", ""})
        Codigo(QString::fromLatin1(c), Mensaje(QStringLiteral("El Procedimiento << ") + QString::fromLatin1(c) +
                                               QString::fromUtf8(" >> No está definido")));
    Codigo(QStringLiteral("tmp_002!"));  // lower case runs it: it does nothing
    Codigo(QStringLiteral("act3501"), Mensaje(QStringLiteral("Proceso terminado")));
}

TEST_F(ProcedimientosTest, StockKeysAreRebuiltAllOrNothing) {
    auto& r = raw();
    r.exec("DELETE FROM existencias");
    // Each row holds the other's key. The right form is Puesto-Mes-CodProducto, so GEN001 has to
    // end up with '1-2603-GEN001'.
    r.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, Llave) VALUES (1, '2603', 'GEN001', '1-2603-GEN002'), "
           "(1, '2603', 'GEN002', '1-2603-GEN001')");
    // Refuses a new key that does not end in '-X'. The first statement gets past it and the second
    // fails, so the swapped keys must be back afterwards.
    r.exec("CREATE TRIGGER tst_exist_bu BEFORE UPDATE ON existencias FOR EACH ROW "
           "IF NEW.Llave NOT LIKE '%-X' THEN SIGNAL SQLSTATE '45000'; END IF");
    Codigo(QStringLiteral("01_015"), Mensaje(QString::fromUtf8("Ocurrió un error en la Sentencia # 2")));
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Llave ORDER BY CodProducto) FROM existencias"), "1-2603-GEN002,1-2603-GEN001");
    r.exec("DROP TRIGGER tst_exist_bu");
    Codigo(QStringLiteral("01_015"), Mensaje(QString()));
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Llave ORDER BY CodProducto) FROM existencias"), "1-2603-GEN001,1-2603-GEN002");
    EXPECT_FALSE(ed->TransaccionIniciada());
}

TEST_F(ProcedimientosTest, TriggersComeBackInLowerCaseWithTheirLiteralsAsWritten) {
    raw().exec("CREATE TRIGGER TST_Mayus BEFORE INSERT ON categorias FOR EACH ROW "
               "SET NEW.Prefijo = IF(NEW.Prefijo = '', 'SINPR', NEW.Prefijo)");
    // Compared after the run to show that no trigger was lost or doubled on the way.
    const QString antes = q("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()");
    Codigo(QStringLiteral("12_020"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = DATABASE()"), antes);
    // BINARY makes the name comparison case-sensitive; without it 'TST_Mayus' could match too. The
    // literal 'SINPR' keeps its capitals while the code around it is lowered.
    EXPECT_EQ(q("SELECT ACTION_STATEMENT FROM information_schema.triggers WHERE trigger_schema = DATABASE() "
                "AND BINARY trigger_name = 'tst_mayus'"),
              "set new.prefijo = if(new.prefijo = '', 'SINPR', new.prefijo)");
    // Prefijo is left out so that the re-created trigger has to fill it, which shows that it fires
    // and not merely exists.
    raw().exec("INSERT INTO categorias (IdCategoria, Descripcion) VALUES ('TST', 'PRUEBA')");
    EXPECT_EQ(q("SELECT Prefijo FROM categorias WHERE IdCategoria = 'TST'"), "SINPR");
    raw().exec("DELETE FROM categorias WHERE IdCategoria = 'TST'");
    raw().exec("DROP TRIGGER tst_mayus");
}

TEST_F(ProcedimientosTest, StagedProductsTakeCodesOfTheirOwnCategoryOnly) {
    auto& r = raw();
    r.exec("CREATE TABLE IF NOT EXISTS productosexcel (Codigo varchar(20), Prefijo varchar(60), Descripcion varchar(60), "
           "Referencia varchar(30), IdProd varchar(15))");
    r.exec("DELETE FROM productosexcel");
    // NULL and '' both count as uncoded. Rows 1 and 2 are the same product and share SE0002, after
    // CLORO with SE0001; row 4 has the same text in another category and gets AP0001; row 5 keeps
    // 'YA' and uses up no number.
    r.exec("INSERT INTO productosexcel (Codigo, Prefijo, Descripcion, Referencia, IdProd) VALUES "
           "('1', 'ASEO', 'JABON', 'A', NULL), ('2', 'ASEO', 'JABON', 'A', ''), ('3', 'ASEO', 'CLORO', 'B', NULL), "
           "('4', 'PAPELERIA', 'JABON', 'A', NULL), ('5', 'ASEO', 'ESPONJA', 'C', 'YA')");
    Codigo(QStringLiteral("01_005"), [] {
        // These two categories have no staged rows, and each reports it in a message of its own.
        for (const char* c : {"GENERAL", "SERVICIOS"})
            answers().answerMessage(vbOK).text(QStringLiteral("No hay articulos de la Categiria << ") + QString::fromLatin1(c) +
                                               QStringLiteral(" >>"));
    });
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Codigo, '=', IdProd ORDER BY Codigo) FROM productosexcel"),
              "1=SE0002,2=SE0002,3=SE0001,4=AP0001,5=YA");
}

TEST_F(ProcedimientosTest, ContainerSalesAreSplitByTheVatRateSoEachRowBalances) {
    auto& r = raw();
    r.exec("CREATE TABLE IF NOT EXISTS itemsfact (Id int)");
    r.exec("CREATE TABLE IF NOT EXISTS items_fact_excel (CodTransaccion varchar(15), Conte varchar(20), Tercero varchar(20), "
           "Valor decimal(19,4))");
    ed->CargarListaTablas();  // made outside the program before the session
    r.exec("DELETE FROM items_fact_excel");
    // C2 sold for 0 and must add no entries: the result below has three rows, all from C1.
    r.exec("INSERT INTO items_fact_excel VALUES ('TX1', 'C1', '900000002', 1190), ('TX1', 'C2', '900000002', 0)");
    r.exec("DELETE FROM diario");
    r.exec("INSERT IGNORE INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) "
           "VALUES ('TX1', 'RC', 'TX1', '2026-03-02', '2603')");
    r.exec("INSERT IGNORE INTO puc (Codigo, Descripcion, NaturalezaCta) VALUES ('24080501', 'IVA 19', 'C'), "
           "('11050501', 'CAJA CONTENEDORES', 'D'), ('413548', 'VENTA CONTENEDORES', 'C')");
    r.exec("INSERT IGNORE INTO subcuentas (IdSubCuenta, SubCuenta) VALUES ('413548', 'VENTA CONTENEDORES')");
    // INSERT IGNORE leaves an existing account with its own rate, so the 0 is set explicitly. The
    // procedure must then stop with its message and write nothing to diario.
    r.exec("UPDATE puc SET Porcentaje = 0 WHERE Codigo = '24080501'");
    Codigo(QStringLiteral("TMP_001!"),
           [] { answers().answerMessage(vbOK).textContains(QStringLiteral("no tiene un porcentaje de IVA")); });
    EXPECT_EQ(q("SELECT COUNT(*) FROM diario"), "0");
    // The 1190 includes VAT at 19 %: 1190 / 1.19 = 1000 for the sale and 190 for the tax, both
    // credits, against a cash debit of 1190.
    r.exec("UPDATE puc SET Porcentaje = 19 WHERE Codigo = '24080501'");
    Codigo(QStringLiteral("TMP_001!"));
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(Cuenta, ':', ROUND(Debito), ':', ROUND(Credito)) ORDER BY Cuenta) FROM diario"),
              "11050501:1190:0,24080501:0:190,413548:0:1000");
    r.exec("DELETE FROM diario");
}

TEST_F(ProcedimientosTest, UsersAccountsGetTheirRightsOnTheProgramDatabaseOnly) {
    const QString usuario = QStringLiteral("tstproc5");
    // Clears what an interrupted run may have left. arg() fills %1 and leaves the host '%' as it
    // is, since no digit follows it.
    raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(usuario));
    raw().exec(QStringLiteral("DELETE FROM usuarios WHERE IdUsuario = '%1'").arg(usuario));
    raw().exec(QStringLiteral("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel) VALUES ('%1', PASSWORD('x1'), 'P', 5)")
                   .arg(usuario));
    // The only user besides the server's own accounts.
    raw().exec("DROP TABLE IF EXISTS usuarios_copia");
    raw().exec("CREATE TABLE usuarios_copia AS SELECT * FROM usuarios");
    // Leaves one account for the procedure to create, which is why a single message is queued.
    raw().exec(QStringLiteral("DELETE FROM usuarios WHERE IdUsuario NOT IN ('root', 'Invitado', '%1')").arg(usuario));
    Sesion().usuario = QStringLiteral("Admin");
    Codigo(QStringLiteral("12_010"), Mensaje(QStringLiteral("Este usuario no Existe en MySQL, Se Creara a Continuacion")));
    const QString grants = raw().scalar(QStringLiteral("SELECT GROUP_CONCAT(PRIVILEGE_TYPE) FROM information_schema.user_privileges "
                                                       "WHERE GRANTEE = \"'%1'@'%'\"").arg(usuario));
    EXPECT_EQ(grants, "USAGE");  // nothing server-wide
    // The database's name as the grant names it: its wildcards escaped.
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) > 0 FROM information_schema.schema_privileges WHERE GRANTEE = \"'%1'@'%'\" "
                               "AND REPLACE(TABLE_SCHEMA, '\\\\', '') = DATABASE()").arg(usuario)),
              "1");
    // As the server states them: usage server-wide, the rest on this database or its tables only,
    // and temporary tables in the scratch database, which holds no table.
    const auto concesiones = raw().rows(QStringLiteral("SHOW GRANTS FOR '%1'@'%'").arg(usuario));
    // There must be more than the bare USAGE line, or the loop below would pass with no rights
    // granted on the database.
    EXPECT_GT(concesiones.size(), 1);
    for (const auto& g : concesiones) {
        // A database name may come with its wildcards escaped.
        const QString texto = QString(g[0]).remove(u'\\');
        EXPECT_TRUE(texto.startsWith(QStringLiteral("GRANT USAGE ON *.* TO")) ||
                    texto.contains(QStringLiteral(" ON `%1`.").arg(db().name())) ||
                    texto.startsWith(QStringLiteral("GRANT CREATE TEMPORARY TABLES ON `telvar_temporal`.* TO")))
            << texto.toStdString();
    }
    raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(usuario));
    // Puts the users back. The copy was taken after the test's user was inserted, so that user
    // returns with it and has to be deleted again.
    raw().exec("DELETE FROM usuarios");
    raw().exec("INSERT INTO usuarios SELECT * FROM usuarios_copia");
    raw().exec(QStringLiteral("DELETE FROM usuarios WHERE IdUsuario = '%1'").arg(usuario));
    raw().exec("DROP TABLE usuarios_copia");
}

// Photo activation copies a changed product's own photos under its new code: the old code is a
// name, never a pattern, and another product's photos sharing its start stay where they are.
TEST_F(ProcedimientosTest, PhotoActivationCopiesOnlyTheProductsOwnPhotos) {
    const QString fotos = carpeta.filePath("Fotos");
    QDir().mkpath(fotos);
    // The first two belong to OLD, whatever their case. The others fail by a longer code, a
    // further extension, a suffix that is no number, or another code.
    for (const char* f : {"OLD-1.jpg", "old-2.JPG", "OLDX-1.jpg", "OLD-1.jpg.bak", "OLD-foto.jpg", "ZZZ-1.jpg"}) {
        QFile archivo(fotos + "/" + f);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        // Each file contains its own name, so a copy's content tells which photo it came from.
        archivo.write(f);
    }
    Sesion().rutaFotos = fotos;
    // Taken as a pattern, the old code '*' would match every photo; the result below has no file
    // for STAR.
    raw().exec("INSERT INTO productos (IdProd, NomProd, CodigoOLD) VALUES ('NEW', 'NUEVO', 'OLD'), ('STAR', 'TODO', '*')");
    Codigo(QStringLiteral("ACTFOTOS"));
    // Cleared before the assertions, since a failed ASSERT would return with the path still set.
    Sesion().rutaFotos.clear();
    QDir destino(carpeta.filePath("FOTOSTMP"));
    EXPECT_EQ(destino.entryList(QDir::Files, QDir::Name), (QStringList{"NEW-1.jpg", "NEW-2.JPG"}));
    QFile copia(destino.filePath("NEW-2.JPG"));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), "old-2.JPG");
}

// On a year "Cerrar Año" closed, the stock keys of its months stay and the other months' are
// rebuilt, with the procedure's own empty closing message.
TEST_F(ProcedimientosTest, AClosedYearsStockKeepsItsKeysAndTheNextYearsAreRebuilt) {
    auto& r = raw();
    r.exec("DELETE FROM existencias");
    r.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, Llave) VALUES (1, '2603', 'GEN001', 'vieja'), "
           "(1, '2701', 'GEN001', 'otra')");
    // Reopens the months when the test ends, also if the ASSERT below returns early, so that none
    // stays closed.
    const auto reabrir = qScopeGuard([&] { r.exec("UPDATE meses SET Estado = 'A'"); });
    // Given 2027, this closes the months of 2026: '2603' is closed and keeps 'vieja', while '2701'
    // is open and gets '1-2701-GEN001'.
    ASSERT_TRUE(schema::CierreAnio::CerrarMesesAnioAnterior(*ed, QStringLiteral("2027")).startsWith("Los meses de 2026"));
    Codigo(QStringLiteral("01_015"), Mensaje(QString()));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Llave ORDER BY Mes) FROM existencias"), "vieja,1-2701-GEN001");
    EXPECT_FALSE(ed->TransaccionIniciada());
}
