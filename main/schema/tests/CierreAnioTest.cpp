// The year closing on a small company: the new year's name, the row statements of the copy
// across servers, the structure copied object by object, the continuing tables and the opening
// documents of stock, balances and open receivables against what the origin holds.
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

#include "AdoRunner.h"
#include "CierreAnio.h"
#include "CompanyDatabase.h"
#include "CompanyDbSuite.h"
#include "CuentasBaseNueva.h"
#include "RawOdbc.h"
#include "SharedAccounts.h"
#include "TsrBackUP.h"
#include "TsrRestore.h"
#include "DropDatabase.h"
#include "OpenTsrADO.h"
#include "Recordset.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "cCrearBD.h"
#include "ServerGrants.h"

using namespace telvar;
using telvar::schema::cCrearBD;
using telvar::test::answers;

namespace {

TEST(NombreNuevaBD, YearAndPeriodComeFromTheLastFourCharacters) {
    cCrearBD b;
    EXPECT_EQ(b.NombreNuevaBD(), "telvar012008");
    EXPECT_TRUE(b.setNombreNuevaBD("Telvar2009  "));
    EXPECT_EQ(b.NombreNuevaBD(), "telvar2009  ");
    EXPECT_EQ(b.AnoNuevo(), "2009");
    EXPECT_EQ(b.PeriodoInicial(), "0901");

    cCrearBD otro;
    answers().answerMessage(vbNo).title("Error en Nombre de Base de Daros");
    EXPECT_FALSE(otro.setNombreNuevaBD("TelvarNuevo"));
    EXPECT_EQ(otro.NombreNuevaBD(), "telvarnuevo");
    EXPECT_TRUE(otro.AnoNuevo().isEmpty());
    EXPECT_TRUE(otro.PeriodoInicial().isEmpty());
}

TEST(TipoColumna, ContainmentInOrder) {
    const struct {
        const char* tipo;
        const char* clase;
    } casos[] = {{"int(10)", "ENTERO"},        {"tinyint(1)", "ENTERO"},    {"decimal(19,4)", "DECIMAL"},
                 {"double(7,2)", "DECIMAL"},   {"datetime", "FECHAHORA"},   {"timestamp", "FECHAHORA"},
                 {"time", "FECHAHORA"},        {"varchar(15)", "TEXT"},     {"longblob", "TEXT"},
                 {"enum('a','b')", "TEXT"}};
    for (const auto& c : casos) EXPECT_EQ(cCrearBD::TipoColumna(c.tipo), c.clase) << c.tipo;
}

class CierreAnio : public telvar::test::CompanyDbSuite<CierreAnio> {
protected:
    static QString nueva() { return db().name() + QStringLiteral("_2027"); }

    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        origen = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(origen);
        auto& s = Sesion();
        s.fmED = origen.get();
        s.prefijo.clear();
        s.sucursal = 1;
        s.caja = 1;
        s.mesACT = QStringLiteral("2612");
        s.anioFiscal = QStringLiteral("2026");
        // What the structure test adds to the origin.
        for (const char* o : {"VIEW a_sobre_base", "VIEW v_base", "VIEW v_obsoleta", "PROCEDURE p_cierre", "FUNCTION f_cierre"}) {
            const QStringList p = QString::fromLatin1(o).split(' ');
            db().raw().exec("DROP " + p[0] + " IF EXISTS " + p[1]);
        }
        // A case starts without the new year and with its year open, whatever an earlier one left.
        telvar::test::dropDatabase(db().raw(), nueva());
        db().raw().exec("UPDATE meses SET Estado = 'A'");
        db().raw().exec("DROP USER IF EXISTS 'yc_ana'@'%'");
        db().raw().exec("DELETE FROM usuarios WHERE IdUsuario = 'yc_ana'");
    }
    void TearDown() override {
        Sesion().fmED = nullptr;
        if (db_) telvar::test::dropDatabase(db().raw(), nueva());
    }

    std::unique_ptr<cCrearBD> builder() {
        auto b = std::make_unique<cCrearBD>();
        const auto info = telvar::test::serverInfo();
        b->ED_Origen = origen.get();
        b->IPmaster = origen->DireccionIP();
        b->IPdestino = origen->DireccionIP();
        b->Usuario = info.user;
        b->PassWord = info.password;
        b->NombreBdMaster = db().name();
        b->setNombreNuevaBD(nueva());
        return b;
    }
    // The new database with its structure, answered as a user with no objects in error.
    std::unique_ptr<cCrearBD> conEstructura() {
        auto b = builder();
        answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
        b->CrearEstructura();
        EXPECT_FALSE(b->Cancelar);
        EXPECT_TRUE(b->Warnings.isEmpty()) << b->Warnings.toStdString();
        return b;
    }
    QList<QStringList> filas(const QString& sql) { return db().raw().rows(sql); }
    QList<QStringList> objetos(const QString& base) {
        const QString b = "'" + base + "'";
        return filas("SELECT 'T', TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + b +
                     " UNION ALL SELECT 'R', ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " + b +
                     " UNION ALL SELECT 'G', TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = " +
                     b + " ORDER BY 1, 2");
    }

    void mismasFilas(const QStringList& salvo);
    void anioPequeno();
    void carteraPequena();
    void estadoDeCierre();

    std::unique_ptr<dbaccess::TsrADO> origen;
};

TEST_F(CierreAnio, SentenciaInsertWritesEachKindSoTheRowLoadsBackUnchanged) {
    auto rs = origen->OpenRS(
        "SELECT CAST(NULL AS DATE) AS F, '' AS T, 'O''Brien \\\\ C:\\\\x' AS Q, CAST(12.5 AS DECIMAL(19,4)) AS D, 7 AS E, "
        "CAST('2026-03-04 05:06:07' AS DATETIME) AS H, CAST('2026-03-04' AS DATE) AS G, CAST(NULL AS CHAR) AS N, "
        "CAST('10:11:12' AS TIME) AS R, X'00FF' AS B");
    ASSERT_TRUE(rs);
    const QHash<QString, QString> tipos{{"F", "FECHAHORA"}, {"T", "TEXT"}, {"Q", "TEXT"}, {"D", "DECIMAL"}, {"E", "ENTERO"},
                                        {"H", "FECHAHORA"}, {"G", "FECHAHORA"}, {"N", "TEXT"}, {"R", "FECHAHORA"}, {"B", "TEXT"}};
    const QString sql = cCrearBD::SentenciaInsert(*rs, "x", " (f,t,q,d,e,h,g,n,r,b)", tipos);
    EXPECT_EQ(sql, "INSERT INTO x (f,t,q,d,e,h,g,n,r,b) VALUES (NULL, '', 'O''Brien \\\\ C:\\\\x', 12.5000, 7, "
                   "'2026-03-04 05:06:07', '2026/03/04', NULL , '10:11:12', X'00ff')");
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS copia_x");
    raw.exec("CREATE TABLE copia_x (f DATE, t VARCHAR(5), q VARCHAR(30), d DECIMAL(19,4), e INT, h DATETIME, g DATE, "
             "n VARCHAR(5), r TIME, b VARBINARY(4))");
    ASSERT_TRUE(origen->ExecuteSQL(QString(sql).replace("INSERT INTO x", "INSERT INTO copia_x")));
    EXPECT_EQ(raw.rows("SELECT IFNULL(f,'-'), t, q, d, e, h, g, IFNULL(n,'-'), r, HEX(b) FROM copia_x"),
              (QList<QStringList>{{"-", "", "O'Brien \\ C:\\x", "12.5000", "7", "2026-03-04 05:06:07", "2026-03-04", "-",
                                   "10:11:12", "00FF"}}));
    raw.exec("DROP TABLE copia_x");
}

TEST_F(CierreAnio, StructureCopiedObjectByObject) {
    auto& raw = db().raw();
    raw.exec("CREATE OR REPLACE VIEW v_base AS SELECT IdProd, NomProd FROM productos");
    raw.exec("CREATE OR REPLACE VIEW a_sobre_base AS SELECT IdProd FROM v_base");
    raw.exec("CREATE TABLE IF NOT EXISTS vieja (x INT)");
    raw.exec("CREATE OR REPLACE VIEW v_obsoleta AS SELECT x FROM vieja");
    raw.exec("DROP TABLE vieja");
    raw.exec("CREATE OR REPLACE PROCEDURE p_cierre(IN n INT) BEGIN SELECT n + 1; END");
    raw.exec("CREATE OR REPLACE FUNCTION f_cierre(n INT) RETURNS INT DETERMINISTIC RETURN n * 2");
    // A user above level 3 signs in with an account of its own.
    raw.exec("CREATE USER 'yc_ana'@'%' IDENTIFIED BY 'clave-ana'");
    // An account of the program: rights on its company, which holds a user of that name.
    raw.exec(telvar::ado::ServerGrants::grantOnDatabase("SHOW VIEW", db().name(), "'yc_ana'@'%'"));
    raw.exec("INSERT INTO usuarios (IdUsuario, Nombre, Nivel) VALUES ('yc_ana', 'Ana', 4)");
    // An origin that lost a closed-month guard: the new year gets the program's own.
    raw.exec("DROP TRIGGER tri_mes_diario_bi");

    auto b = builder();
    answers().answerMessage(vbYes).title("Error Obteniendo vista").textContains("v_obsoleta");
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    b->CrearEstructura();
    EXPECT_TRUE(b->Warnings.isEmpty()) << b->Warnings.toStdString();
    EXPECT_TRUE(b->ExisteVistaErr("v_obsoleta"));
    EXPECT_FALSE(b->Procesando);

    auto esperados = objetos(db().name());
    esperados.removeAll(QStringList{"T", "v_obsoleta", "VIEW"});
    esperados << QStringList{"G", "tri_mes_diario_bi", "diario"};
    {
        telvar::schema::AdoRunner origenRunner(*origen->CN());
        telvar::schema::CompanyDatabase::runFile(origenRunner, QString::fromLatin1(telvar::schema::kClosedMonthsFile));
    }
    const auto copiados = objetos(nueva());
    for (const auto& o : esperados) EXPECT_TRUE(copiados.contains(o)) << "missing " << o.join(' ').toStdString();
    for (const auto& o : copiados) EXPECT_TRUE(esperados.contains(o)) << "extra " << o.join(' ').toStdString();
    for (const auto& t : filas("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db().name() + "'")) {
        // The new year's period is the default of the document headers.
        if (t[0] == "v_obsoleta" || t[0] == "documentosentrada" || t[0] == "documentossalida") continue;
        const QString a = raw.rows("SHOW CREATE TABLE `" + db().name() + "`.`" + t[0] + "`").value(0).value(1).remove("`" + db().name() + "`.");
        // A view read from another database names its own.
        const QString n = raw.rows("SHOW CREATE TABLE `" + nueva() + "`.`" + t[0] + "`").value(0).value(1).remove("`" + nueva() + "`.");
        // The next key number is the server's to keep; it is no part of the structure.
        static const QRegularExpression siguiente(QStringLiteral(" AUTO_INCREMENT=\\d+"));
        EXPECT_EQ(QString(a).remove(siguiente), QString(n).remove(siguiente)) << t[0].toStdString();
    }
    for (const char* r : {"PROCEDURE p_cierre", "FUNCTION f_cierre"}) {
        const QStringList partes = QString::fromLatin1(r).split(' ');
        const QString a = raw.rows("SHOW CREATE " + partes[0] + " `" + db().name() + "`." + partes[1]).value(0).value(2);
        const QString n = raw.rows("SHOW CREATE " + partes[0] + " `" + nueva() + "`." + partes[1]).value(0).value(2);
        EXPECT_EQ(a, n) << r;
    }
    // Rights by GRANT on the new database: reading table by table, never the password digests.
    QString grants;
    for (const auto& g : raw.rows("SHOW GRANTS FOR 'yc_ana'@'%'")) grants += g.value(0) + "\n";
    EXPECT_TRUE(grants.contains("GRANT INSERT, UPDATE, DELETE, CREATE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, EXECUTE, "
                                "SHOW VIEW ON " + telvar::ado::ServerGrants::databasePattern(nueva()) + ".*"))
        << grants.toStdString();
    auto ana = telvar::test::openTsrADO(nueva(), "yc_ana", "clave-ana");
    ASSERT_TRUE(ana);
    EXPECT_TRUE(ana->OpenRS("SELECT IdProd FROM productos"));
    EXPECT_TRUE(ana->ExecuteSQL("INSERT INTO unidadescom (IdUnidad, Descripcion) VALUES ('YC', 'prueba')"));
    EXPECT_FALSE(ana->OpenRS("SELECT PassWord FROM usuarios"));
    ana.reset();

    // The copied trigger works in the new year.
    raw.exec("INSERT INTO `" + nueva() + "`.puc (Codigo, Descripcion) VALUES ('11050599', 'x')");
    EXPECT_EQ(raw.scalar("SELECT SubCta FROM `" + nueva() + "`.puc WHERE Codigo = '11050599'"), "110505");
    EXPECT_EQ(raw.scalar("SELECT COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '" + nueva() +
                         "' AND TABLE_NAME = 'documentosentrada' AND COLUMN_NAME = 'IdPeriodo'"),
              "'2701'");

    // A second run over the existing database says what it replaces; No ends the closing there
    // with the database as it was.
    db().raw().exec("CREATE TABLE `" + nueva() + "`.quedo (x INT)");
    answers().answerMessage(vbNo).title("Advertencia").textContains("serán reemplazados");
    b->CrearEstructura();
    EXPECT_TRUE(b->Cancelar);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + nueva() +
                                "' AND TABLE_NAME = 'quedo'"),
              "1");
}

// Every listed table the origin has, on the new database, has the origin's rows.
void CierreAnio::mismasFilas(const QStringList& salvo) {
    auto& raw = db().raw();
    QStringList tablas;
    for (const auto& t : filas("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + db().name() +
                               "' AND TABLE_TYPE = 'BASE TABLE'"))
        tablas << t[0];
    // The windows' save maps, the invoice numbering and the catalogues the starter's windows read.
    for (const char* t : {"empresas", "usuarios", "menu", "sucursales", "puestos", "terceros", "productos", "comprobantes",
                          "comprobantes_consec", "consecutivos", "puc", "subcuentas", "parametros", "dat_guardar",
                          "resoluciones", "cajas_res", "marcas", "municipios", "def_meses"}) {
        const QString tabla = QString::fromLatin1(t);
        if (salvo.contains(tabla)) continue;
        ASSERT_TRUE(tablas.contains(tabla)) << t;
        EXPECT_EQ(raw.rows("CHECKSUM TABLE `" + nueva() + "`." + tabla).value(0).value(1),
                  raw.rows("CHECKSUM TABLE `" + db().name() + "`." + tabla).value(0).value(1))
            << t;
    }
}

void CierreAnio::estadoDeCierre() {
    auto& raw = db().raw();
    const QString n = "`" + nueva() + "`.";
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "existencias"), "0");
    EXPECT_EQ(raw.rows("SELECT IdPeriodo, FechaInicial, FechaFinal, Estado FROM " + n + "periodos"),
              (QList<QStringList>{{"2701", "2027-01-01", "2027-12-31", "A"}}));
    EXPECT_EQ(raw.scalar("SELECT IFNULL(Valor, 'null') FROM " + n + "parametros WHERE Variable = 'FechaProg'"), "");
    // The new year's own calendar: its fourteen months, open, and its opening month.
    EXPECT_EQ(raw.scalar("SELECT CONCAT(COUNT(*), ' ', MIN(IdMes), ' ', MAX(IdMes), ' ', GROUP_CONCAT(DISTINCT Estado)) FROM " + n +
                         "meses"),
              "14 2700 2713 A");
    EXPECT_EQ(raw.scalar("SELECT Valor FROM " + n + "parametros WHERE Variable = 'MesInicial'"), "2700");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT MesIni) FROM " + n + "empresas"), "2700");
}

TEST_F(CierreAnio, ExportOnTheSameServerCopiesEachTableWhole) {
    db().raw().exec("UPDATE terceros SET Direccion = 'C:\\\\bodega O''Neil' WHERE IdTercero = (SELECT MIN(IdTercero) FROM (SELECT IdTercero FROM terceros) x)");
    auto b = conEstructura();
    EXPECT_TRUE(b->ExportarDatos());
    EXPECT_TRUE(b->Warnings.isEmpty()) << b->Warnings.toStdString();
    mismasFilas({"parametros", "empresas"});
    estadoDeCierre();
    // Run again: REPLACE keeps one row per key.
    EXPECT_TRUE(b->ExportarDatos());
    mismasFilas({"parametros", "empresas"});
}

TEST_F(CierreAnio, ExportAcrossServersCopiesRowByRowAndAsksOnARefusedRow) {
    auto b = conEstructura();
    b->IPmaster = QStringLiteral("servidor-origen");
    EXPECT_TRUE(b->ExportarDatos());
    EXPECT_TRUE(b->Warnings.isEmpty()) << b->Warnings.toStdString();
    mismasFilas({"parametros", "empresas"});
    estadoDeCierre();

    // A second run meets its own rows: each refused row asks; Cancelar stops the export.
    answers().answerButton(1).textContains("No se pudo insertar un Registro.");
    EXPECT_FALSE(b->ExportarDatos());
    EXPECT_ALL_ANSWERED();
}


// The small year: stock of two workstations and the vouchers of one branch.
void CierreAnio::anioPequeno() {
    auto& raw = db().raw();
    raw.exec("DELETE FROM existencias");
    raw.exec("DELETE FROM costos");
    raw.exec("DELETE FROM diario");
    raw.exec("DELETE FROM transacciones");
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
             "(1, '2603', 'GEN001', 10, 3), (1, '2605', 'GEN001', 0.5, 0), (1, '2603', 'PAP001', 4, 4), "
             "(1, '2603', 'GEN002', 1, 4), (1, '2612', 'GEN003', 9, 0), (5, '2603', 'PAP001', 2, 2)");
    raw.exec("INSERT INTO costos (CodProducto, CostoBase) VALUES ('GEN001', 1234.5678), ('PAP001', 2)");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('-1', 'CE', '1', '2026-03-01', '2603', 1, -1), ('-2', 'CE', '2', '2026-03-02', '2603', 1, 0), "
             "('-3', 'IN', '3', '2026-01-01', '2600', 1, 0), ('-4', 'CE', '4', '2025-12-01', '2512', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('-1-1', '-1', '110505', 1000.40, 0), ('-1-2', '-1', '310505', 0, 1000.40), "
             "('-1-3', '-1', '111005', 0.4, 0), ('-1-4', '-1', '310505', 0, 0.4), "
             "('-2-1', '-2', '110505', 999, 0), ('-2-2', '-2', '310505', 0, 999), "
             "('-3-1', '-3', '112005', 0, 100), ('-3-2', '-3', '310505', 100, 0), "
             "('-4-1', '-4', '110505', 50, 0), ('-4-2', '-4', '310505', 0, 50)");
}

TEST_F(CierreAnio, OpeningStockAndBalancesFromTheOriginsYear) {
    anioPequeno();
    auto b = conEstructura();
    EXPECT_TRUE(b->ExportarDatos());
    auto& raw = db().raw();
    const QString n = "`" + nueva() + "`.";

    answers().answerMessage(vbOK).text("Errores ocurridos durante el proceso de Arrastrar Saldos");
    b->ArrastrarSaldos("inventario");
    EXPECT_TRUE(b->Warnings.contains("GEN002")) << b->Warnings.toStdString();
    // Workstation 5 has no stock left: no document, no registry entry.
    const auto doc = raw.rows("SELECT IdDocEnt, NumeroDoc, Fecha, CodTercero, Puesto, Mes FROM " + n +
                              "documentosentrada WHERE TipoDocumento = 'II'");
    ASSERT_EQ(doc.size(), 1);
    EXPECT_EQ(doc[0].mid(2), (QStringList{"2027-01-01", "PV", "1", "2700"}));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "documentos"), "1");
    // GEN003 moved in the current month only as pre-approved stock: not counted.
    EXPECT_EQ(raw.rows("SELECT CodProducto, Cant, ValorUnit FROM " + n + "itemsentradas WHERE DocRelacionado = '" + doc[0][0] +
                       "' ORDER BY CodProducto"),
              (QList<QStringList>{{"GEN001", "7.50", "1234.5678"}, {"GEN002", "-3.00", "0.0000"}}));

    b->ArrastrarSaldos("CONTABILIDAD");
    EXPECT_TRUE(b->Warnings.isEmpty()) << b->Warnings.toStdString();
    const auto tr = raw.rows("SELECT IdTransaccion, Concepto, Sucursal, Mes, Ok FROM " + n + "transacciones WHERE TipoComprobante = 'IN'");
    ASSERT_EQ(tr.size(), 1);
    EXPECT_EQ(tr[0].mid(1), (QStringList{"BALANCE INICIAL", "1", "2700", "-1"}));
    // Approved and opening vouchers of the year; every cent is carried (the 0.40 of 111005 too),
    // so the voucher balances; a balance against the account's nature opens on the other side;
    // the voucher's id is not a negative number.
    EXPECT_FALSE(tr[0][0].startsWith('-')) << tr[0][0].toStdString();
    const QString apertura = "SELECT Cuenta, Debito, Credito, Cambio, Tercero FROM " + n + "diario WHERE CodTransaccion = '" +
                             tr[0][0] + "' ORDER BY Cuenta";
    EXPECT_EQ(raw.rows(apertura), (QList<QStringList>{{"110505", "1000.4000", "0.0000", "1.0000", "CV"},
                                                      {"111005", "0.4000", "0.0000", "1.0000", "CV"},
                                                      {"112005", "0.0000", "100.0000", "1.0000", "CV"},
                                                      {"310505", "0.0000", "900.8000", "1.0000", "CV"}}));

    // Books that do not balance give an opening that does not either: stored, not approved, said.
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES ('-1-5', '-1', '111005', 0.01, 0)");
    answers().answerMessage(vbYes).textContains("Parece que ya hay un Cierre Previo para la Sucursal");
    answers().answerMessage(vbOK).text("Errores ocurridos durante el proceso de Arrastrar Saldos");
    b->ArrastrarSaldos("CONTABILIDAD");
    EXPECT_FALSE(b->Cancelar);
    EXPECT_TRUE(b->Warnings.contains("no cuadra (Débitos 1.000,81 / Créditos 1.000,80): quedó sin aprobar"))
        << b->Warnings.toStdString();
    EXPECT_EQ(raw.scalar("SELECT Ok FROM " + n + "transacciones WHERE TipoComprobante = 'IN'"), "0");
    raw.exec("DELETE FROM diario WHERE Asiento = '-1-5'");

    // Again with Yes: the lines are replaced, the headers and their numbers stay.
    raw.exec("UPDATE existencias SET EntPAP = 20 WHERE Puesto = 1 AND Mes = '2603' AND CodProducto = 'GEN001'");
    answers().answerMessage(vbYes).text("Parece que ya hay un Cierre Previo ¿desea reprocesarlo?");
    answers().answerMessage(vbOK).text("Errores ocurridos durante el proceso de Arrastrar Saldos");
    b->ArrastrarSaldos("INVENTARIO");
    EXPECT_EQ(raw.rows("SELECT IdDocEnt, NumeroDoc, Fecha, CodTercero, Puesto, Mes FROM " + n + "documentosentrada"), doc);
    EXPECT_EQ(raw.scalar("SELECT Cant FROM " + n + "itemsentradas WHERE CodProducto = 'GEN001'"), "17.50");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "itemsentradas"), "2");

    // No at the question takes back everything of the run, stops the close and says how to redo it.
    raw.exec("UPDATE existencias SET EntPAP = 30 WHERE Puesto = 1 AND Mes = '2603' AND CodProducto = 'GEN001'");
    answers().answerMessage(vbNo).textContains("Cierre Previo");
    answers().answerMessage(vbOK).text("El Cierre de Año se detuvo: no se reprocesó el Inventario Inicial y no se cambió nada en "
                                       "la Base de Datos del Año Nuevo << " + b->NombreNuevaBD() +
                                       " >>. Para reprocesarlo, vuelva a Cerrar Año y responda Sí a la pregunta del Cierre Previo");
    b->ArrastrarSaldos("INVENTARIO");
    EXPECT_TRUE(b->Cancelar);
    EXPECT_EQ(raw.scalar("SELECT Cant FROM " + n + "itemsentradas WHERE CodProducto = 'GEN001'"), "17.50");
    b->Cancelar = false;
    const auto balance = raw.rows(apertura);
    answers().answerMessage(vbNo).textContains("Parece que ya hay un Cierre Previo para la Sucursal");
    answers().answerMessage(vbOK).textContains("no se reprocesó el Balance Inicial y no se cambió nada");
    b->ArrastrarSaldos("CONTABILIDAD");
    EXPECT_TRUE(b->Cancelar);
    EXPECT_EQ(raw.rows(apertura), balance);

    answers().answerMessage(vbOK).text("No se han definido parametros para el modulo << NOMINA >>");
    b->ArrastrarSaldos("nomina");
    EXPECT_ALL_ANSWERED();
}

// A restored company's views, routines and triggers run as the locked account of its own
// database: its year closes with stock and balances carried, and in the new year, where they run
// as the new year's account, a cashier's account reads every view and saves an invoice.
TEST_F(CierreAnio, ARestoredCompanyClosesItsYearAndItsNewYearWorks) {
    anioPequeno();
    telvar::test::SharedAccounts cuentas(db().name());
    auto& raw = db().raw();
    const QString restaurada = db().name() + "_r", siguiente = restaurada + "_2027";
    const auto borrar = qScopeGuard([&] {
        for (const QString& b : {restaurada, siguiente}) {
            telvar::test::dropDatabase(raw, b);
            raw.exec("DROP USER IF EXISTS '" + schema::CuentaObjetos(b) + "'@'localhost'");
        }
    });
    QTemporaryDir tmp;
    dbaccess::TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("copia");
    bk.ED = origen.get();
    bk.dbBackup();
    const auto srv = telvar::test::serverInfo();
    Sesion().cuentaServidor = srv.user;
    Sesion().claveServidor = srv.password;
    schema::TsrRestore rst;
    rst.ED = origen.get();
    QString nombre = restaurada;
    answers().answerButton(0).textContains("restaurada");
    rst.Restore(bk.Carpeta() + "/script.sql", false, nombre, true, true);
    ASSERT_TRUE(rst.Restaurado) << rst.Reporte.toStdString();

    auto ed = telvar::test::openTsrADO(restaurada);
    ASSERT_TRUE(ed);
    cCrearBD b;
    b.ED_Origen = ed.get();
    b.IPmaster = b.IPdestino = ed->DireccionIP();
    b.Usuario = srv.user;
    b.PassWord = srv.password;
    b.NombreBdMaster = restaurada;
    b.setNombreNuevaBD(siguiente);
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    b.CrearEstructura();
    ASSERT_TRUE(b.Warnings.isEmpty()) << b.Warnings.toStdString();
    EXPECT_TRUE(b.ExportarDatos());
    answers().answerMessage(vbOK).text("Errores ocurridos durante el proceso de Arrastrar Saldos");
    b.ArrastrarSaldos("INVENTARIO");
    EXPECT_FALSE(b.Warnings.contains("Ocurrió un error")) << b.Warnings.toStdString();
    b.ArrastrarSaldos("CONTABILIDAD");
    EXPECT_TRUE(b.Warnings.isEmpty()) << b.Warnings.toStdString();
    EXPECT_ALL_ANSWERED();
    const QString n = "`" + siguiente + "`.";
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "itemsentradas"), "2");
    // Nothing of the new year runs as the restored company's account, nor as the one that closed it.
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(DISTINCT d) FROM (SELECT DEFINER d FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '" +
                         siguiente + "' UNION SELECT DEFINER FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '" + siguiente +
                         "' UNION SELECT DEFINER FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + siguiente + "') x"),
              schema::CuentaObjetos(siguiente) + "@localhost");

    // The cashier's account of the new year reads every view and saves an invoice with its line.
    auto caja = srv;
    caja.user = QStringLiteral("Nivel2");
    caja.password = telvar::test::SharedAccounts::password(QStringLiteral("Nivel2"));
    telvar::test::RawOdbc nivel2(telvar::test::connectionString(caja, siguiente));
    for (const QStringList& v : raw.rows("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = '" + siguiente + "'"))
        EXPECT_NO_THROW(nivel2.rows("SELECT * FROM `" + v[0] + "` LIMIT 1")) << v[0].toStdString();
    EXPECT_NO_THROW(nivel2.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes) VALUES "
                                "('R-1', 'FV', '1', '2027-01-15', '2701')"));
    EXPECT_NO_THROW(nivel2.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, Iva, DtoDir) "
                                "VALUES ('R-1-1', 'R-1', 'GEN001', 2, 100, 0, 0)"));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "itemssalidas WHERE DocRelacionado = 'R-1'"), "1");
}

TEST_F(CierreAnio, TheYearCloseIsRefusedUntilTheResultsAreClosedIntoEquity) {
    anioPequeno();
    auto& raw = db().raw();
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('V-1', 'FV', '7', '2026-03-05', '2603', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('V-1-1', 'V-1', '110505', 300, 0), ('V-1-2', 'V-1', '413595', 0, 300)");
    // Refused before anything is created, and again by the accounting run itself.
    auto b = builder();
    answers().answerMessage(vbOK).title("Cerrar Año").textContains("Sucursal 1: 413595");
    EXPECT_FALSE(telvar::schema::CierreAnio::EjecutarPasos(*b, true, true, false, true, false));
    EXPECT_TRUE(raw.rows("SHOW DATABASES LIKE '" + nueva() + "'").isEmpty());
    b = conEstructura();
    EXPECT_TRUE(b->ExportarDatos());
    const QString n = "`" + nueva() + "`.";
    answers().answerMessage(vbOK).textContains("No se han cerrado los resultados del año");
    b->ArrastrarSaldos("CONTABILIDAD");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "transacciones"), "0");

    // The closing voucher is valid: the new year opens with the result in equity, no income.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('C-1', 'CR', '1', '2026-12-31', '2612', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('C-1-1', 'C-1', '413595', 300, 0), ('C-1-2', 'C-1', '360505', 0, 300)");
    b->ArrastrarSaldos("CONTABILIDAD");
    EXPECT_EQ(raw.rows("SELECT d.Cuenta, d.Debito, d.Credito FROM " + n + "diario d WHERE d.Cuenta IN ('360505', '413595', '110505')"
                       " ORDER BY d.Cuenta"),
              (QList<QStringList>{{"110505", "1300.4000", "0.0000"}, {"360505", "0.0000", "300.0000"}}));
    EXPECT_ALL_ANSWERED();
}

// No to replacing an existing new year ends the whole closing there: no other box, no step run.
TEST_F(CierreAnio, NoToTheExistingDatabaseEndsTheClosingWithNothingDone) {
    anioPequeno();
    conEstructura();
    auto b = builder();
    answers().answerMessage(vbNo).title("Advertencia").textContains("serán reemplazados");
    EXPECT_FALSE(telvar::schema::CierreAnio::EjecutarPasos(*b, true, true, true, true, true));
    EXPECT_ALL_ANSWERED();
    const QString n = "`" + nueva() + "`.";
    for (const char* t : {"productos", "documentosentrada", "transacciones", "diario", "periodos"})
        EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM " + n + t), "0") << t;
}

TEST_F(CierreAnio, AFailureMidwayLeavesNothing) {
    anioPequeno();
    auto b = conEstructura();
    EXPECT_TRUE(b->ExportarDatos());
    auto& raw = db().raw();
    const QString n = "`" + nueva() + "`.";
    // The new year has no counter for the lines: the header, its number and registry go back.
    raw.exec("DELETE FROM " + n + "consecutivos WHERE Tabla = 'itemsentradas'");
    answers().answerMessage(vbOK).textContains("itemsentradas");
    b->ArrastrarSaldos("INVENTARIO");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "documentosentrada"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "documentos"), "0");
    EXPECT_EQ(raw.scalar("SELECT ValorActual FROM " + n + "comprobantes_consec WHERE Comprobante = 'II' AND Sucursal = 1"),
              raw.scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'II' AND Sucursal = 1"));
    // A voucher type without a counter in the new year: never an "Error" number.
    raw.exec("DELETE FROM " + n + "comprobantes_consec WHERE Comprobante = 'IN'");
    answers().answerMessage(vbOK).textContains("comprobante [IN]");
    b->ArrastrarSaldos("CONTABILIDAD");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "transacciones"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + n + "diario"), "0");
    EXPECT_ALL_ANSWERED();
}

// Receivables of two customers (130505 keeps detailed opening balances): F-1 paid in full by
// R-1, F-2 paid in part by R-2, and last year's opening line without third party or date.
void CierreAnio::carteraPequena() {
    auto& raw = db().raw();
    raw.exec("DROP TRIGGER IF EXISTS tri_cierre_cruce");
    raw.exec("DROP TABLE IF EXISTS asientoscruzados");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('F-1', 'FV', '101', '2026-02-01', '2602', 1, -1), ('F-2', 'FV', '102', '2026-02-03', '2602', 1, -1), "
             "('R-1', 'RC', '201', '2026-03-01', '2603', 1, -1), ('R-2', 'RC', '202', '2026-03-02', '2603', 1, -1), "
             "('I-1', 'IN', '1', '2026-01-01', '2600', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, EsPrincipal, Plazo, "
             "CruzarCon, Fecha) VALUES "
             "('F-1-1', 'F-1', '130505', 'venta', 500, 0, '900000002', -1, 30, '', NULL), "
             "('F-1-2', 'F-1', '413595', 'venta', 0, 500, '900000002', 0, 0, '', NULL), "
             "('F-2-1', 'F-2', '130505', 'pedido O''Neil', 300, 0, '900000003', 0, 60, '', NULL), "
             "('R-1-1', 'R-1', '130505', 'abono', 0, 500, '900000002', 0, 0, 'F-1-1', NULL), "
             "('R-1-2', 'R-1', '110505', 'abono', 500, 0, '900000002', -1, 0, '', NULL), "
             "('R-2-1', 'R-2', '130505', 'abono', 0, 100, '900000003', 0, NULL, 'F-2-1', NULL), "
             "('I-1-1', 'I-1', '130505', 'saldo viejo', 50, 0, NULL, 0, 0, NULL, NULL)");
}

TEST_F(CierreAnio, OpenReceivablesCarriedAfterThePaidDocumentsAreCrossed) {
    anioPequeno();
    carteraPequena();
    auto b = conEstructura();
    EXPECT_TRUE(b->ExportarDatos());
    auto& raw = db().raw();
    const QString n = "`" + nueva() + "`.";
    // A voucher of another type in the new year already uses one of the ids.
    raw.exec("INSERT INTO " + n + "transacciones (IdTransaccion, TipoComprobante, NumeroComp, Sucursal) VALUES ('X-9', 'CE', '9', 1)");
    raw.exec("INSERT INTO " + n + "diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito) VALUES ('R-2-1', 'X-9', '110505', 'ajeno', 7)");

    answers().answerMessage(vbYes).title("ADVERTENCIA...").textContains("¿Desea Cruzar los documentos completamente cancelados?");
    answers().answerMessage(vbNo).title("Advertencia ...").textContains("El ID del Asiento R-2-1 ya esta en uso");
    answers().answerMessage(vbOK).text("Errores ocurridos durante el proceso de Arrastrar Saldos");
    b->ArrastrarSaldos("cartera");
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(b->Warnings.contains("R-2-1")) << b->Warnings.toStdString();
    // The paid document and its payment are crossed in the origin; nothing else is.
    EXPECT_EQ(raw.rows("SELECT Asiento FROM diario WHERE Cruzado = -1 ORDER BY 1"), (QList<QStringList>{{"F-1-1"}, {"R-1-1"}}));
    EXPECT_EQ(raw.rows("SELECT IdCartera, Saldo FROM asientoscruzados"), (QList<QStringList>{{"F-1-1", "0.0000"}}));

    const auto tr = raw.rows("SELECT IdTransaccion, NumeroComp, Fecha, Modulo, Mes, Sucursal, Auto, Ok FROM " + n +
                             "transacciones WHERE Concepto = 'Saldos Iniciales de Cartera'");
    ASSERT_EQ(tr.size(), 1);
    // Receivables alone do not balance: the voucher is kept but not approved.
    EXPECT_EQ(tr[0].mid(2), (QStringList{"2027-01-01", "4", "2700", "1", "-1", "0"}));
    EXPECT_TRUE(b->Warnings.contains("no cuadra")) << b->Warnings.toStdString();
    const QString lineas = "SELECT Asiento, Cuenta, Concepto, Debito, Credito, IFNULL(CruzarCon, 'null'), IFNULL(Tercero, 'null'), "
                           "Fecha, Plazo, Cruzado, EsPrincipal, Revisado FROM " + n + "diario WHERE CodTransaccion = '" + tr[0][0] +
                           "' ORDER BY Asiento";
    // The apostrophe stays, a missing third party is NULL, a line without date takes 1 January of
    // the closing year; the line of the other voucher is left as it was.
    EXPECT_EQ(raw.rows(lineas),
              (QList<QStringList>{{"F-2-1", "130505", "FV: 102 => pedido O'Neil", "300.0000", "0.0000", "", "900000003",
                                   "2026-02-03", "60", "0", "0", "-1"},
                                  {"I-1-1", "130505", "saldo viejo", "50.0000", "0.0000", "null", "null", "2026-01-01", "0", "0",
                                   "0", "-1"}}));
    EXPECT_EQ(raw.scalar("SELECT CONCAT(CodTransaccion, ' ', Concepto) FROM " + n + "diario WHERE Asiento = 'R-2-1'"), "X-9 ajeno");

    // Again, after F-2 was paid off and F-3 was sold: the voucher and its number stay, the crossed
    // document's line goes, and a line whose rewrite the new year refuses keeps its earlier copy
    // while the line sent with it is written.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('R-3', 'RC', '203', '2026-04-01', '2604', 1, -1), ('F-3', 'FV', '103', '2026-04-02', '2604', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, CruzarCon) VALUES "
             "('R-3-1', 'R-3', '130505', 'abono', 0, 200, '900000003', 'F-2-1'), "
             "('F-3-1', 'F-3', '130505', 'venta', 70, 0, '900000002', '')");
    raw.exec("UPDATE diario SET Debito = 60 WHERE Asiento = 'I-1-1'");
    raw.exec("CREATE TRIGGER " + n + "tri_cierre_rechazo BEFORE INSERT ON " + n + "diario FOR EACH ROW "
             "IF NEW.Asiento = 'I-1-1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazado'; END IF");
    answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    answers().answerMessage(vbOK).text("Errores ocurridos durante el proceso de Arrastrar Saldos");
    b->ArrastrarSaldos("CARTERA");
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows("SELECT IdTransaccion, NumeroComp FROM " + n + "transacciones WHERE Concepto = 'Saldos Iniciales de Cartera'"),
              (QList<QStringList>{{tr[0][0], tr[0][1]}}));
    EXPECT_EQ(raw.rows("SELECT Asiento, Debito, Revisado FROM " + n + "diario WHERE CodTransaccion = '" + tr[0][0] +
                       "' ORDER BY Asiento"),
              (QList<QStringList>{{"F-3-1", "70.0000", "-1"}, {"I-1-1", "50.0000", "0"}}));
}

// A customer's opening balance, a credit sale partly paid, the year's results closed: the
// open receivables join the accounting opening, one voucher that balances, run after run.
TEST_F(CierreAnio, TheOpeningIsOneBalancedVoucherOfBalancesAndReceivables) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM diario");
    raw.exec("DELETE FROM transacciones");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('I-1', 'IN', '1', '2026-01-01', '2600', 1, -1), ('F-2', 'FV', '102', '2026-02-03', '2602', 1, -1), "
             "('R-2', 'RC', '202', '2026-03-02', '2603', 1, -1), ('C-1', 'CR', '1', '2026-12-31', '2612', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, CruzarCon) VALUES "
             "('I-1-1', 'I-1', '130505', 'saldo', 50, 0, '900000002', ''), ('I-1-2', 'I-1', '310505', 'saldo', 0, 50, 'CV', ''), "
             "('F-2-1', 'F-2', '130505', 'venta', 300, 0, '900000003', ''), ('F-2-2', 'F-2', '413595', 'venta', 0, 300, '', ''), "
             "('R-2-1', 'R-2', '130505', 'abono', 0, 100, '900000003', 'F-2-1'), ('R-2-2', 'R-2', '110505', 'abono', 100, 0, '', ''), "
             "('C-1-1', 'C-1', '413595', 'cierre', 300, 0, 'CV', ''), ('C-1-2', 'C-1', '360505', 'cierre', 0, 300, 'CV', '')");
    auto b = conEstructura();
    EXPECT_TRUE(b->ExportarDatos());
    const QString n = "`" + nueva() + "`.";
    const QString lineas = "SELECT d.Cuenta, d.Debito, d.Credito, IFNULL(d.Tercero, '') FROM " + n + "diario d JOIN " + n +
                           "transacciones t ON t.IdTransaccion = d.CodTransaccion ORDER BY d.Cuenta, d.Asiento";
    const QList<QStringList> apertura{{"110505", "100.0000", "0.0000", "CV"},       {"130505", "300.0000", "0.0000", "900000003"},
                                      {"130505", "50.0000", "0.0000", "900000002"},  {"130505", "0.0000", "100.0000", "900000003"},
                                      {"310505", "0.0000", "50.0000", "CV"},         {"360505", "0.0000", "300.0000", "CV"}};
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        if (vuelta) answers().answerMessage(vbYes).textContains("Parece que ya hay un Cierre Previo para la Sucursal");
        b->ArrastrarSaldos("CONTABILIDAD");
        answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
        b->ArrastrarSaldos("CARTERA");
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.rows("SELECT Concepto, Ok FROM " + n + "transacciones"), (QList<QStringList>{{"BALANCE INICIAL", "-1"}}));
        EXPECT_EQ(raw.rows(lineas), apertura);
    }
}

// The year closed with its receivables carried uncrossed and its months closed by the closing
// itself; "Cerrar Año" again for the receivables, Yes to crossing: the paid invoice and its
// receipt are crossed on the closed year and carried no more, with no error box, and nothing the
// closed year says changes. The cashier's account changes none of it by a cascade, nor its
// container.
TEST_F(CierreAnio, TheClosedYearIsCrossedAgainAndHoldsAgainstTheCashier) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM diario");
    raw.exec("DELETE FROM transacciones");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('I-1', 'IN', '1', '2026-01-01', '2600', 1, -1), ('F-1', 'FV', '101', '2026-02-01', '2602', 1, -1), "
             "('R-1', 'RC', '201', '2026-03-01', '2603', 1, -1), ('F-2', 'FV', '102', '2026-02-03', '2602', 1, -1), "
             "('R-2', 'RC', '202', '2026-03-02', '2603', 1, -1), ('C-1', 'CR', '1', '2026-12-31', '2612', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, CruzarCon) VALUES "
             "('I-1-1', 'I-1', '130505', 'saldo', 50, 0, '900000002', ''), ('I-1-2', 'I-1', '310505', 'saldo', 0, 50, 'CV', ''), "
             "('F-1-1', 'F-1', '130505', 'venta', 500, 0, '900000002', ''), ('F-1-2', 'F-1', '413595', 'venta', 0, 500, '', ''), "
             "('R-1-1', 'R-1', '130505', 'pago', 0, 500, '900000002', 'F-1-1'), ('R-1-2', 'R-1', '110505', 'pago', 500, 0, '', ''), "
             "('F-2-1', 'F-2', '130505', 'venta', 300, 0, '900000003', ''), ('F-2-2', 'F-2', '413595', 'venta', 0, 300, '', ''), "
             "('R-2-1', 'R-2', '130505', 'abono', 0, 100, '900000003', 'F-2-1'), ('R-2-2', 'R-2', '110505', 'abono', 100, 0, '', ''), "
             "('C-1-1', 'C-1', '413595', 'cierre', 800, 0, 'CV', ''), ('C-1-2', 'C-1', '360505', 'cierre', 0, 800, 'CV', '')");
    // A sale of March under the branch's resolution, and a container of March.
    const QString resolucion = raw.scalar("SELECT NumeroRes FROM resoluciones ORDER BY ID LIMIT 1");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Resolucion, PreAprobado) VALUES "
             "('V-9', 'FV', '9', '2026-03-05', '2603', '" + resolucion + "', -1)");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES ('V-9-1', 'V-9', 'GEN001', 1, 100)");
    raw.exec("INSERT INTO contenedores (Salida, Fecha, NumContenedor) VALUES ('K-9', '2026-03-05', 'K9')");
    const auto limpiar = qScopeGuard([&] {
        raw.exec("UPDATE meses SET Estado = 'A'");
        raw.exec("DELETE FROM itemssalidas WHERE DocRelacionado = 'V-9'");
        raw.exec("DELETE FROM documentossalida WHERE IdDocSal = 'V-9'");
        raw.exec("DELETE FROM contenedores WHERE Salida = 'K-9'");
    });

    const QString n = "`" + nueva() + "`.";
    const QString cartera = "SELECT d.Asiento FROM " + n + "diario d WHERE d.Cuenta = '130505' ORDER BY 1";
    const QString apertura = "SELECT t.Ok, SUM(d.Debito) = SUM(d.Credito) FROM " + n + "transacciones t JOIN " + n +
                             "diario d ON d.CodTransaccion = t.IdTransaccion GROUP BY t.IdTransaccion";
    auto b = builder();
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    answers().answerMessage(vbNo).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    ASSERT_TRUE(telvar::schema::CierreAnio::EjecutarPasos(*b, true, true, false, true, true));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.rows(cartera), (QList<QStringList>{{"F-1-1"}, {"F-2-1"}, {"I-1-1"}, {"R-1-1"}, {"R-2-1"}}));
    EXPECT_TRUE(telvar::schema::CierreAnio::CerrarMesesAnioAnterior(*origen, "2027").startsWith("Los meses de 2026 quedaron cerrados"));
    ASSERT_EQ(raw.scalar("SELECT COUNT(*) FROM meses WHERE IdMes LIKE '26%' AND Estado = 'A'"), "0");
    const QString libros = "SELECT Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, CruzarCon FROM diario "
                           "UNION ALL SELECT IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, '', '', '' FROM itemssalidas "
                           "UNION ALL SELECT IdDocSal, Mes, Resolucion, TotalDoc, '', '', '', '' FROM documentossalida "
                           "UNION ALL SELECT NumeroRes, Prefijo, FechaRes, FechaVenc, ConsecutivoIni, ConsecutivoFin, '', '' FROM resoluciones "
                           "UNION ALL SELECT Salida, Fecha, NumContenedor, Naviera, '', '', '', '' FROM contenedores ORDER BY 1, 2";
    const auto antes = raw.rows(libros);

    auto otra = builder();
    answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    ASSERT_TRUE(telvar::schema::CierreAnio::EjecutarPasos(*otra, false, false, false, false, true));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(otra->Warnings.isEmpty()) << otra->Warnings.toStdString();
    EXPECT_EQ(raw.rows("SELECT Asiento FROM diario WHERE Cruzado = -1 ORDER BY 1"), (QList<QStringList>{{"F-1-1"}, {"R-1-1"}}));
    EXPECT_EQ(raw.rows(cartera), (QList<QStringList>{{"F-2-1"}, {"I-1-1"}, {"R-2-1"}}));
    EXPECT_EQ(raw.rows(apertura), (QList<QStringList>{{"-1", "1"}}));

    telvar::test::SharedAccounts cuentas(db().name());
    telvar::test::RawOdbc caja(cuentas.login("Nivel2"));
    for (const QString& sql : {QStringLiteral("UPDATE productos SET IdProd = 'GEN001X' WHERE IdProd = 'GEN001'"),
                               "UPDATE resoluciones SET NumeroRes = '91' WHERE NumeroRes = '" + resolucion + "'",
                               QStringLiteral("UPDATE contenedores SET Naviera = 'otra' WHERE Salida = 'K-9'"),
                               QStringLiteral("DELETE FROM contenedores WHERE Salida = 'K-9'")}) {
        try {
            caja.exec(sql);
            ADD_FAILURE() << "written: " << sql.toStdString();
        } catch (const telvar::test::OdbcError& e) {
            // The months the closing closed: the message sends the cashier to the next year.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
                QString::fromUtf8("ya esta cerrado: su año se cerró, ingrese a la base de datos del año siguiente")))
                << sql.toStdString() << ": " << e.what();
        }
    }
    EXPECT_EQ(raw.rows(libros), antes);
}

TEST_F(CierreAnio, TheCrossingIsOneTransactionOnTheOrigin) {
    anioPequeno();
    carteraPequena();
    auto b = conEstructura();
    auto& raw = db().raw();
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('R-3', 'RC', '203', '2026-04-01', '2604', 1, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Credito, Tercero, CruzarCon) VALUES "
             "('R-3-1', 'R-3', '130505', 'abono', 200, '900000003', 'F-2-1')");
    raw.exec("UPDATE diario SET Cruzado = -1 WHERE Asiento = 'I-1-1'");
    // The second customer's marks fail after the first one's were set.
    raw.exec("CREATE TRIGGER tri_cierre_cruce BEFORE UPDATE ON diario FOR EACH ROW "
             "IF NEW.Cruzado = -1 AND NEW.Tercero = '900000003' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'cruce'; END IF");
    answers().answerMessage(vbYes).textContains("¿Desea Cruzar los documentos completamente cancelados?");
    answers().answerMessage(vbNo).textContains("Ocurrió un error Cruzando los Documentos Cancelados");
    b->ArrastrarSaldos("CARTERA");
    EXPECT_ALL_ANSWERED();
    raw.exec("DROP TRIGGER tri_cierre_cruce");
    EXPECT_EQ(raw.rows("SELECT Asiento FROM diario WHERE Cruzado <> 0 ORDER BY 1"), (QList<QStringList>{{"I-1-1"}}));
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + nueva() + "`.transacciones"), "0");
}

// The master closes every branch. A branch's own server holds the master's vouchers that reached
// it, income included, without the master's "Cierre de Resultados": it closes its own branch
// after the master, and each new year opens as the accountant computes.
TEST_F(CierreAnio, ABranchClosesItsOwnYearWithTheMastersBalancesItHolds) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM diario");
    raw.exec("DELETE FROM transacciones");
    raw.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Empresa) VALUES (2, 'NORTE', '2', '000000', '01')");
    raw.exec("INSERT IGNORE INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) "
             "SELECT Comprobante, 2, 0, 0 FROM comprobantes_consec WHERE Sucursal = 1");
    // The master sold 500 and closed it; the branch sold 200 and closed it.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) VALUES "
             "('M-1', 'FV', '1', '2026-03-05', '2603', 1, -1), ('M-2', 'CR', '1', '2026-12-31', '2612', 1, -1), "
             "('N2-1', 'FV', '2', '2026-03-06', '2603', 2, -1), ('N2-2', 'CR', '2', '2026-12-31', '2612', 2, -1)");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Tercero) VALUES "
             "('M-1-1', 'M-1', '110505', 500, 0, 'CV'), ('M-1-2', 'M-1', '413595', 0, 500, 'CV'), "
             "('M-2-1', 'M-2', '413595', 500, 0, 'CV'), ('M-2-2', 'M-2', '360505', 0, 500, 'CV'), "
             "('N2-1-1', 'N2-1', '110505', 200, 0, 'CV'), ('N2-1-2', 'N2-1', '413595', 0, 200, 'CV'), "
             "('N2-2-1', 'N2-2', '413595', 200, 0, 'CV'), ('N2-2-2', 'N2-2', '360505', 0, 200, 'CV')");
    const QString n = "`" + nueva() + "`.";
    // The branch works on a server of its own (a node), with 4 units of GEN001 left at its
    // workstation; the master's has 7.
    raw.exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, IP_Nodo, NombreBD) "
             "VALUES (2, 'PUESTO NORTE', 2, 10, '01', '', '110505', 'servidor-norte', 'telvar2026')");
    raw.exec("DELETE FROM existencias");
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
             "(1, '2603', 'GEN001', 10, 3), (2, '2603', 'GEN001', 6, 2)");
    auto& s = Sesion();
    const auto volver = qScopeGuard([&s, &raw] {
        s.tipoServidor.clear();
        s.sucursal = 1;
        s.prefijo.clear();
        raw.exec("DELETE FROM puestos WHERE IdPuesto = 2");
        raw.exec("DELETE FROM existencias");
    });
    const QString stock = "SELECT d.Puesto, LEFT(d.IdDocEnt, 3) = 'N2-', i.CodProducto, i.Cant FROM " + n + "documentosentrada d JOIN " +
                          n + "itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE d.TipoDocumento = 'II' ORDER BY d.Puesto";
    const QString apertura = "SELECT t.Sucursal, LEFT(t.IdTransaccion, 3) = 'N2-', d.Cuenta, d.Debito, d.Credito FROM " + n +
                             "diario d JOIN " + n + "transacciones t ON t.IdTransaccion = d.CodTransaccion ORDER BY t.Sucursal, d.Cuenta";

    // A sale of the branch left unposted holds the closing, named; the year stays open.
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado) VALUES "
             "('S-77', 'TV', '77', '2026-03-07', '2603', 1, -1)");
    const auto quitar = qScopeGuard([&raw] {
        raw.exec("UPDATE meses SET Estado = 'A'");
        raw.exec("DELETE FROM documentossalida WHERE IdDocSal = 'S-77'");
    });
    auto b = builder();
    answers().answerMessage(vbOK).title(QString::fromUtf8("Cerrar Año")).textContains("Sucursal 1, Marzo: TV 77  S-77\r\n");
    EXPECT_FALSE(telvar::schema::CierreAnio::EjecutarPasos(*b, true, true, false, true, false));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(filas("SHOW DATABASES LIKE '" + nueva() + "'").isEmpty());
    EXPECT_EQ(filas("SELECT DISTINCT Estado FROM meses WHERE IdMes LIKE '26%'"), (QList<QStringList>{{"A"}}));
    raw.exec("UPDATE documentossalida SET ANULADO = -1 WHERE IdDocSal = 'S-77'");

    // The master: its own branch only. The node's branch opens with the node's own close, which
    // comes later and knows all of the branch's year; the master's would reach it doubled.
    answers().answerMessage(vbOK).text("La base de datos se ha Creado Correctamente");
    ASSERT_TRUE(telvar::schema::CierreAnio::EjecutarPasos(*b, true, true, true, true, false));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(filas(apertura), (QList<QStringList>{{"1", "0", "110505", "500.0000", "0.0000"},
                                                   {"1", "0", "360505", "0.0000", "500.0000"}}));
    EXPECT_EQ(filas(stock), (QList<QStringList>{{"1", "0", "GEN001", "7.00"}}));

    // The branch's server, where the master's closing never arrived: the master's income is no
    // reason to refuse, and only the branch's own books are carried (its opening made again, the
    // master's left to the master).
    raw.exec("UPDATE meses SET Estado = 'A'");
    raw.exec("DELETE FROM diario WHERE CodTransaccion = 'M-2'");
    raw.exec("DELETE FROM transacciones WHERE IdTransaccion = 'M-2'");
    raw.exec("UPDATE " + n + "diario d JOIN " + n + "transacciones t ON t.IdTransaccion = d.CodTransaccion SET d.Debito = d.Debito + 1 "
             "WHERE t.Sucursal = 1 AND d.Cuenta = '110505'");
    s.tipoServidor = QStringLiteral("NODO");
    s.sucursal = 2;
    s.prefijo = QStringLiteral("N2");
    auto nodo = builder();
    ASSERT_TRUE(telvar::schema::CierreAnio::EjecutarPasos(*nodo, false, false, true, true, false));
    EXPECT_ALL_ANSWERED();
    // Both new years together, as the exchange leaves them: each branch's opening once, the
    // branch's under its own prefix (the exchange takes it from the node), the master's as it was.
    //   branch 1: 110505 D 501 (as the master left it), 360505 C 500; GEN001 at workstation 1: 10 - 3 = 7
    //   branch 2: 110505 D 200, 360505 C 200;                           GEN001 at workstation 2:  6 - 2 = 4
    EXPECT_EQ(filas(apertura), (QList<QStringList>{{"1", "0", "110505", "501.0000", "0.0000"},
                                                   {"1", "0", "360505", "0.0000", "500.0000"},
                                                   {"2", "1", "110505", "200.0000", "0.0000"},
                                                   {"2", "1", "360505", "0.0000", "200.0000"}}));
    EXPECT_EQ(filas(stock), (QList<QStringList>{{"1", "0", "GEN001", "7.00"}, {"2", "1", "GEN001", "4.00"}}));
}

}  // namespace
