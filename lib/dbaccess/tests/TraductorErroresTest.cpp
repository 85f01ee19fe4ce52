// Error translation table and the expected-error markers.
#include <gtest/gtest.h>

#include "ImprimirQt.h"

#include "EvaluadorFormula.h"
#include "FormatoNumeracion.h"
#include "TraductorErrores.h"

using namespace telvar::dbaccess;

TEST(TraductorErrores, TheConsoleEndsItsRunOnRefusedWordsOrNames) {
    const QString palabras = QStringLiteral("La Sentencia se ejecuto con errores, Revise las Palabras Reservadas o los Nombres de Campo");
    const struct {
        int numero;
        QString texto;
    } casos[] = {
        {1064, palabras}, {1054, palabras}, {1149, palabras}, {190, palabras},
        {1146, QStringLiteral("Nombre de tabla o consulta incorrecto")}, {1062, QString()}, {0, QString()},
    };
    for (const auto& c : casos) EXPECT_EQ(TraductorErrores::RechazoConsola(c.numero), c.texto) << c.numero;
}

TEST(TraductorErrores, TableOfCodes) {
    struct Caso {
        int nativo;
        QString texto;
        int codigo;
        QString desc;
    } casos[] = {
        {1062, "Duplicate entry '7' for key 'PRIMARY'", 150, "Entrada duplicada <<  '7'  >> para el campo:  Llave"},
        {1146, "Table 'db.x' doesn't exist", 1146, "Table 'db.x' doesn't exist"},
        {1046, "No database selected", 1048, "No hay una Base de Datos Activa"},
        {1048, "Column 'a' cannot be null", 115, "El Campo 'a' No puede ser NULL"},
        {1054, "Unknown column 'zz' in 'field list'", 190, "No existe el Campo << 'zz'  >> especificado en la lista"},
        {1060, "Duplicate column name 'a'", 110, "Columna < 'a' > Duplicada"},
        {1050, "Table 'x' already exists", 1050, "El Objeto que esta intentando crear ya Existe"},
        {1064, "You have an error in your SQL syntax", 1064, "Hay un error de sintaxis, revise los datos ingresados."},
        {1091, "Can't DROP COLUMN `q`; check that column/key exists", 1091,
         "No se puede eliminar <<  COLUMN `q`;  >> Verifique si la Columna existe "},
        {1142, "SELECT command denied", 1142, "El usuario [ana] No tiene suficientes Privilegios en el Servidor"},
        {1356, "View references invalid", 1356,
         "La sentencia incluye una referencia a Tabla, Vista o Funcion no válida"},
        {1452,
         "Cannot add or update a child row: a foreign key constraint fails (`d`.`h`, CONSTRAINT `f` FOREIGN KEY "
         "(`p`) REFERENCES `padre` (`id`))",
         290, "Se necesita un registro relacionado en la tabla (`padre`): no existe en ella el valor del campo << p >>"},
        {1452, "Cannot add or update a child row", 291, "Se necesita un registro relacionado en otra tabla"},
        {1582, "Incorrect number of arguments for FUNCTION f", 160, "Numero de argumentos incorrectos para FUNCTION f"},
        {2006, "MySQL server has gone away", 100, "Perdio Conexión con el Servidor"},
        {2013, "Lost connection to MySQL server during query", 101,
         "Perdio Conexión con el Servidor durante una Consulta"},
        {2003, "Can't connect", 2003, "No se pudo conectar al Servidor"},
        {1205, "Lock wait timeout exceeded; try restarting transaction", 1205,
         "El registro está bloqueado por otro usuario. Intente de nuevo en un momento"},
        {1213, "Deadlock found when trying to get lock; try restarting transaction", 200,
         "Otro usuario estaba cambiando los mismos registros. Intente de nuevo"},
        {1451,
         "Cannot delete or update a parent row: a foreign key constraint fails (`d`.`hijo`, CONSTRAINT `fk` FOREIGN KEY "
         "(`pid`) REFERENCES `padre` (`id`))",
         1451, "No se puede eliminar o cambiar este registro: otros registros de la tabla (`hijo`) dependen de él"},
        {1451, "Cannot delete or update a parent row", 1451,
         "No se puede eliminar o cambiar este registro: otros registros dependen de él"},
        {1406, "Data too long for column 'NomProd' at row 1", 200, "El texto es demasiado largo para el campo << NomProd >>"},
        {1264, "Out of range value for column 'Cant' at row 1", 200,
         "El número está fuera del rango permitido para el campo << Cant >>"},
        {1265, "Data truncated for column 'Tipo' at row 1", 200, "El valor no es válido para el campo << Tipo >>"},
        {1366, "Incorrect integer value: 'abc' for column `d`.`t`.`Puesto` at row 1", 200,
         "El valor << 'abc' >> no es válido para el campo << Puesto >>"},
        {1292, "Incorrect date value: '2026-13-45' for column `d`.`t`.`Fecha` at row 1", 200,
         "El valor << '2026-13-45' >> no es válido para el campo << Fecha >>"},
        {1292, "Truncated incorrect DOUBLE value: 'x1'", 200, "El valor << 'x1' >> no es válido"},
        {1305, "FUNCTION d.f does not exist", 200, "FUNCTION d.f does not exist"},
    };
    for (const auto& c : casos) {
        auto r = TraductorErrores::Traducir(c.nativo, c.texto, "SELECT 1", "ana");
        EXPECT_EQ(r.codigo, c.codigo) << c.nativo;
        EXPECT_EQ(r.descripcion, c.desc) << c.nativo;
    }
}

TEST(TraductorErrores, DriverPrefixIsRemoved) {
    EXPECT_EQ(TraductorErrores::TextoServidor("[ma-3.1.20][10.11.6-MariaDB]Table 'a.b' doesn't exist"),
              "Table 'a.b' doesn't exist");
    EXPECT_EQ(TraductorErrores::TextoServidor("no bracket here"), "no bracket here");
}

TEST(TraductorErrores, MarkersCountOnlyAsCommentsOutsideLiterals) {
    auto r = TraductorErrores::Traducir(1060, "Duplicate column name 'a'", "ALTER TABLE t ADD a INT /*IGNOREERROR*/", "");
    EXPECT_EQ(r.codigo, 99);
    EXPECT_EQ(r.descripcion, "Error previsto por /*IGNOREERROR*/\r\nDuplicate column name 'a'");

    const QString conNumero = "ALTER TABLE t ADD a INT /*IGNOREERROR1060*/";
    EXPECT_EQ(TraductorErrores::Traducir(1060, "Duplicate column name 'a'", conNumero, "").codigo, 99);
    EXPECT_EQ(TraductorErrores::Traducir(1060, "Duplicate column name 'a'", conNumero, "").descripcion,
              "Error previsto por /*IGNOREERROR1060*/\r\nDuplicate column name 'a'");
    EXPECT_EQ(TraductorErrores::Traducir(1054, "Unknown column 'b' in 'field list'", conNumero, "").codigo, 190);

    struct {
        QString sql;
        bool marca;
    } casos[] = {
        {"INSERT INTO t VALUES ('/*IGNOREERROR*/')", false},
        {"INSERT INTO t VALUES (\"x /*IGNOREERROR*/ y\")", false},
        {"INSERT INTO t VALUES ('it''s /*IGNOREERROR*/')", false},
        {"INSERT INTO t VALUES ('a\\' /*IGNOREERROR*/')", false},
        {"SELECT `/*IGNOREERROR*/` FROM t", false},
        {"INSERT INTO t VALUES ('x') -- /*IGNOREERROR*/", false},
        {"INSERT INTO t VALUES ('it''s') /*IGNOREERROR*/", true},
        {"/*IGNOREERROR*/ DROP TABLE t", true},
    };
    for (const auto& c : casos) EXPECT_EQ(TraductorErrores::MarcaIgnorarTodo(c.sql), c.marca) << c.sql.toStdString();
}

TEST(FormatoNumeracion, DocumentNumbersAndRegistryIds) {
    EXPECT_EQ(FormatoNumeracion::NumeroDocumento("ab", 17, "00000"), "AB-00017");
    EXPECT_EQ(FormatoNumeracion::NumeroDocumento("", 17, ""), "17");
    EXPECT_EQ(FormatoNumeracion::NumeroDocumento("", 1234567, "000"), "1234567");
    EXPECT_EQ(FormatoNumeracion::NumeroDocumento("fv", 5, "000000000"), "FV-000000005");
    EXPECT_EQ(FormatoNumeracion::IdRegistro("", 42), "0000000042");
    EXPECT_EQ(FormatoNumeracion::IdRegistro("x", 42), "x-0000000042");
}

TEST(EvaluadorFormula, ScriptModeKeepsToNumbers) {
    struct {
        const char* e;
        bool ok;
        double v;
    } casos[] = {
        {"2*3", true, 6},           {"7 \\ 2", true, 3},        {"2^3^2", true, 64},       {"-2^2", true, -4},
        {"10 Mod 4", true, 2},      {"-7 mod 3", true, -1},      {"(1+2)*-3", true, -9},    {"Abs(-2.5)", true, 2.5},
        {"Int(-2.5)", true, -3},    {"Fix(-2.5)", true, -2},     {"Round(2.567, 2)", true, 2.57},
        {"Sqr(16)", true, 4},       {"1/0", false, 0},           {"5 \\ 0", false, 0},     {"\"a\" & 1", false, 0},
        {"'5' + 1", false, 0},      {"1 = 1", false, 0},         {"IF(1, 2, 3)", false, 0}, {"NULL", false, 0},
        {"MsgBox(1)", false, 0},    {"Cantidad * 2", false, 0},  {"", false, 0},            {"2 +", false, 0},
    };
    for (const auto& c : casos) {
        double v = 0;
        EXPECT_EQ(EvaluadorFormula::EvaluarScript(QString::fromUtf8(c.e), v), c.ok) << c.e;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.e;
        }
    }
}

TEST(EvaluadorFormula, OnlyCheckableArithmetic) {
    struct {
        QString f;
        bool ok;
        double v;
    } casos[] = {
        {"2*3", true, 6},
        {"(1.5 + 2.5) * -2", true, -8},
        {"10 / 4 - 1", true, 1.5},
        {"{Cantidad} * precio", true, 30},
        {"1/0", false, 0},
        {"2*3; DROP TABLE x", false, 0},
        {"SLEEP(10)", false, 0},
        {"(SELECT 1)", false, 0},
        {"{Desconocido} + 1", false, 0},
        {"2 +", false, 0},
        {"'5' + 1", true, 6},
        {"'12abc' * 2", true, 24},
        {"IF('A''B' = 'a''b ', 1, 2)", true, 1},
        {"IF('O\\'R' = 'O''R', 7, 8)", true, 7},
        {"IF(NULL, 1, 2)", true, 2},
        {"IF(1/0 IS NULL AND NOT 0, 3, 4)", true, 3},
        {"IF(NULL OR 1, 5, 6)", true, 5},
        {"IF(2 >= 3 OR 'B' < 'a', 1, 0)", true, 0},
        {"ROUND(2.345, 2) + ABS(-1)", true, 3.35},
        {"ROUND(-2.5)", true, -3},
        {"NULL + 1", false, 0},
        {"'sin cerrar", false, 0},
        {"IF(1, 2)", false, 0},
        {"ANDES", false, 0},
    };
    const QHash<QString, double> campos{{"cantidad", 3}, {"Precio", 10}};
    for (const auto& c : casos) {
        double v = 0;
        EXPECT_EQ(EvaluadorFormula::Evaluar(c.f, v, campos), c.ok) << c.f.toStdString();
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.f.toStdString();
        }
    }
}

// The server's functions and operators give what the server gives for them; what the server
// answers with NULL is refused as NULL, and an unknown function is refused by name.
TEST(EvaluadorFormula, ServerFunctionsGiveTheServersValues) {
    struct {
        const char* f;
        bool ok;
        double v;
    } casos[] = {
        {"FLOOR(12.7)", true, 12},
        {"TRUNCATE(12.789,1)", true, 12.7},
        {"GREATEST(3,9)", true, 9},
        {"10 DIV 3", true, 3},
        {"MOD(10,3)", true, 1},
        {"10 % 3 + 10 MOD 4", true, 3},
        {"-7 DIV 2", true, -3},
        {"MOD(-7, 2)", true, -1},
        {"2 + 3 * 4 DIV 5", true, 4},
        {"FLOOR(-1.5) + CEIL(1.2) + CEILING(-1.2)", true, -1},
        {"FLOOR(0.57 * 100)", true, 57},
        {"ROUND(1.005, 2)", true, 1.01},
        {"TRUNCATE(1234.5, -2)", true, 1200},
        {"LEAST(3, 9, -1) * 10 + (GREATEST('a', 'B') = 'b')", true, -9},
        {"POW(2, 10) + POWER(9, 0.5) + SQRT(16)", true, 1031},
        {"SIGN(-3) + ABS(-2)", true, 1},
        {"LOG(2, 8) + LN(EXP(1)) + LOG10(100) + LOG2(8)", true, 9},
        {"IFNULL(NULL, 5) + COALESCE(NULL, NULL, 7)", true, 12},
        {"CASE WHEN 1 > 2 THEN 1 WHEN 2 > 1 THEN 2 ELSE 3 END", true, 2},
        {"CASE 'b' WHEN 'A' THEN 1 WHEN 'B ' THEN 2 END", true, 2},
        {"IF(TRUE, 1, 0) + IF(FALSE, 1, 0)", true, 1},
        {"NULLIF(3, 3)", false, 0},
        {"10 DIV 0", false, 0},
        {"MOD(10, 0)", false, 0},
        {"SQRT(-1)", false, 0},
        {"GREATEST(1, NULL)", false, 0},
        {"CASE 1 WHEN 2 THEN 3 END", false, 0},
        {"FLOOR(1, 2)", false, 0},
        {"FOO(1)", false, 0},
        {"CASE WHEN 1 THEN 2", false, 0},
    };
    for (const auto& c : casos) {
        double v = 0;
        QString error;
        EXPECT_EQ(EvaluadorFormula::Evaluar(QString::fromUtf8(c.f), v, {}, &error), c.ok) << c.f;
        if (c.ok) {
            EXPECT_NEAR(v, c.v, 1e-12) << c.f;
        } else {
            EXPECT_FALSE(error.isEmpty()) << c.f;
        }
    }
    QString error;
    double v = 0;
    EvaluadorFormula::Evaluar(QStringLiteral("FOO(1)"), v, {}, &error);
    EXPECT_EQ(error, QStringLiteral("función no permitida 'FOO'"));
}
