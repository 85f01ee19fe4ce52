// A closed month held at the server: a cashier's level account, with the password every
// workstation holds, writes nothing of a closed month of its own company or of another company
// of the server (the level accounts serve them all), nor reopens it, nor changes it through a
// cascade of a product code, a resolution, a voucher type, a branch id or a third party, nor
// through a temporary table named like one the guards read; open months take its work, and a
// month an administrator reopens takes it again. The marks of the program's own runs (crossing,
// review, exchange) still change on a closed month on an administrator's account, never on a
// shared one.
#include <gtest/gtest.h>

#include "AdoRunner.h"
#include "CompanyDatabase.h"
#include "CompanyDbSuite.h"
#include "Connection.h"
#include "RawOdbc.h"
#include "SharedAccounts.h"

using telvar::schema::AdoRunner;
using telvar::schema::CompanyDatabase;
using telvar::test::CompanyPairSuite;
using telvar::test::OdbcError;
using telvar::test::RawOdbc;
using telvar::test::SharedAccounts;

namespace {

// The closed month's vouchers, lines, documents and balances (C...), and an open month's (A...).
void seed(RawOdbc& r) {
    r.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Concepto) VALUES "
           "('C1', 'CD', 'C1', '2026-03-10', '2603', 'marzo'), ('C2', 'CD', 'C2', '2026-03-11', '2603', 'sin lineas'), "
           "('A1', 'CD', 'A1', '2026-04-10', '2604', 'abril')");
    r.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
           "('C1-1', 'C1', '110505', 100, 0), ('C1-2', 'C1', '413536', 0, 100), ('A1-1', 'A1', '110505', 5, 0)");
    r.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Resolucion) VALUES "
           "('SC1', 'FV', 'SC1', '2026-03-10', '2603', '18760000000001'), ('SA1', 'FV', 'SA1', '2026-04-10', '2604', NULL)");
    r.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
           "('SC1-1', 'SC1', 'GEN001', 2, 1000), ('SA1-1', 'SA1', 'GEN001', 1, 1000)");
    r.exec("INSERT INTO documentossal_fp (ID, IdDoc, FormaPago, Valor) VALUES ('SC1-FP', 'SC1', 1, 2000)");
    r.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes) VALUES "
           "('EC1', 'FC', 'EC1', '2026-03-10', '2603')");
    r.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
           "('EC1-1', 'EC1', 'GEN001', 5, 500)");
    r.exec("INSERT INTO saldos VALUES (1, '2603', '110505', 100, 0, 100, 0)");
    r.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, Llave) VALUES (1, '2603', 'GEN001', 5, '1-2603-GEN001')");
    // A container of the closed month and one of the open month, each with an item; a product
    // only the open month uses.
    r.exec("INSERT INTO contenedores (Salida, Fecha, NumContenedor) VALUES ('KC1', '2026-03-05', 'K1'), ('KA1', '2026-04-05', 'K2')");
    r.exec("INSERT INTO itemsconte (IdItem, Contenedor, IdTercero, Bultos) VALUES ('KC1-1', 'KC1', '900000002', 3), "
           "('KA1-1', 'KA1', '900000002', 3)");
    r.exec("INSERT INTO productos (IdProd, NomProd) VALUES ('ABR001', 'SOLO ABRIL')");
    r.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes) VALUES ('SA2', 'FV', 'SA2', '2026-04-11', '2604')");
    r.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES ('SA2-1', 'SA2', 'ABR001', 1, 10)");
    r.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
}

const char* const kBooks[] = {"meses", "transacciones", "diario", "documentossalida", "itemssalidas", "documentossal_fp",
                              "documentosentrada", "itemsentradas", "saldos", "existencias", "contenedores", "itemsconte",
                              "productos", "resoluciones", "sucursales", "comprobantes", "terceros"};

// Every way a level account could touch the closed month; `%1` is the database.
const char* const kClosedMonthWrites[] = {
    "UPDATE %1.meses SET Estado = 'A' WHERE IdMes = '2603'",
    "DELETE FROM %1.meses WHERE IdMes = '2603'",
    "INSERT INTO %1.meses (IdMes, CodMes, Mes, Estado) VALUES ('2614', '13', 'OTRO', 'A')",
    "INSERT INTO %1.transacciones (IdTransaccion, TipoComprobante, NumeroComp, Mes) VALUES ('X1', 'CD', 'X1', '2603')",
    "UPDATE %1.transacciones SET Concepto = 'cambiado' WHERE IdTransaccion = 'C1'",
    "UPDATE %1.transacciones SET Mes = '2604' WHERE IdTransaccion = 'C1'",
    "UPDATE %1.transacciones SET Mes = '2603' WHERE IdTransaccion = 'A1'",
    "DELETE FROM %1.transacciones WHERE IdTransaccion = 'C2'",
    "INSERT INTO %1.diario (Asiento, CodTransaccion, Cuenta, Debito) VALUES ('X1', 'C1', '110505', 1)",
    "UPDATE %1.diario SET Debito = 0 WHERE CodTransaccion = 'C1'",
    "UPDATE %1.diario SET CodTransaccion = 'A1' WHERE Asiento = 'C1-1'",
    "UPDATE %1.diario SET CodTransaccion = 'C1' WHERE Asiento = 'A1-1'",
    "DELETE FROM %1.diario WHERE CodTransaccion = 'C1'",
    "INSERT INTO %1.documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Mes) VALUES ('X1', 'FV', 'X1', '2603')",
    "UPDATE %1.documentossalida SET TotalDoc = 0 WHERE IdDocSal = 'SC1'",
    "UPDATE %1.documentossalida SET Mes = '2604' WHERE IdDocSal = 'SC1'",
    "UPDATE %1.documentossalida SET Mes = '2603' WHERE IdDocSal = 'SA2'",
    "DELETE FROM %1.documentossalida WHERE IdDocSal = 'SC1'",
    "INSERT INTO %1.itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) VALUES ('X1', 'SC1', 'GEN001', 1)",
    "UPDATE %1.itemssalidas SET Cant = 9 WHERE DocRelacionado = 'SC1'",
    "DELETE FROM %1.itemssalidas WHERE DocRelacionado = 'SC1'",
    "UPDATE %1.documentossal_fp SET Valor = 0 WHERE IdDoc = 'SC1'",
    "DELETE FROM %1.documentossal_fp WHERE IdDoc = 'SC1'",
    "UPDATE %1.documentosentrada SET TotalDoc = 0 WHERE IdDocEnt = 'EC1'",
    "DELETE FROM %1.itemsentradas WHERE DocRelacionado = 'EC1'",
    "REPLACE INTO %1.saldos VALUES (1, '2603', '110505', 9, 9, 9, 9)",
    "INSERT INTO %1.saldos VALUES (1, '2603', '413536', 9, 9, 9, 9)",
    "DELETE FROM %1.saldos WHERE Mes = '2603'",
    "UPDATE %1.existencias SET EntPAP = 99 WHERE Mes = '2603'",
    "INSERT INTO %1.existencias (Puesto, Mes, CodProducto) VALUES (1, '2603', 'PAP001')",
    // Only its letters' case, or a mark with an amount: still a change.
    "UPDATE %1.transacciones SET Concepto = UPPER(Concepto) WHERE IdTransaccion = 'C1'",
    "UPDATE %1.diario SET Cruzado = -1, Debito = Debito + 1 WHERE Asiento = 'C1-1'",
    "UPDATE %1.itemssalidas SET Sinc = 'Z', Cant = 3 WHERE IdSalida = 'SC1-1'",
    // The marks alone: what the year close carries, what the exchange sends.
    "UPDATE %1.diario SET Cruzado = -1 WHERE Asiento = 'C1-1'",
    "UPDATE %1.diario SET Revisado = -1 WHERE Asiento = 'C1-1'",
    "UPDATE %1.transacciones SET Sinc = 'M' WHERE IdTransaccion = 'C1'",
    "UPDATE %1.documentossalida SET Sincronizado = 1 WHERE IdDocSal = 'SC1'",
    "UPDATE %1.contenedores SET IdSinc = 'x' WHERE Salida = 'KC1'",
    // The third party the closed month names keeps its code.
    "UPDATE %1.terceros SET IdTercero = '900000009' WHERE IdTercero = '900000002'",
    "DELETE FROM %1.terceros WHERE IdTercero = '900000002'",
    // Foreign keys cascade without triggers.
    "UPDATE %1.productos SET IdProd = 'GEN001X' WHERE IdProd = 'GEN001'",
    "UPDATE %1.resoluciones SET NumeroRes = '91' WHERE NumeroRes = '18760000000001'",
    "UPDATE %1.resoluciones SET FechaVenc = '2030-01-01' WHERE NumeroRes = '18760000000001'",
    "DELETE FROM %1.resoluciones WHERE NumeroRes = '18760000000001'",
    "UPDATE %1.sucursales SET IdSucursal = 9 WHERE IdSucursal = 1",
    "UPDATE %1.comprobantes SET IdComprobante = 'FX' WHERE IdComprobante = 'FC'",
    // The closed month's container and its items.
    "INSERT INTO %1.contenedores (Salida, Fecha, NumContenedor) VALUES ('KX', '2026-03-31', 'KX')",
    "UPDATE %1.contenedores SET Naviera = 'otra' WHERE Salida = 'KC1'",
    "UPDATE %1.contenedores SET Fecha = '2026-04-01' WHERE Salida = 'KC1'",
    "UPDATE %1.contenedores SET Fecha = '2026-03-01' WHERE Salida = 'KA1'",
    "UPDATE %1.contenedores SET Salida = 'KC9' WHERE Salida = 'KC1'",
    "DELETE FROM %1.contenedores WHERE Salida = 'KC1'",
    "INSERT INTO %1.itemsconte (IdItem, Contenedor, Bultos) VALUES ('KC1-2', 'KC1', 1)",
    "UPDATE %1.itemsconte SET Bultos = 9 WHERE Contenedor = 'KC1'",
    "UPDATE %1.itemsconte SET Contenedor = 'KC1' WHERE IdItem = 'KA1-1'",
    "DELETE FROM %1.itemsconte WHERE Contenedor = 'KC1'",
};

// The marks the program's own runs set on old rows, written on the closed month on an
// administrator's account.
const char* const kClosedMonthMarks[] = {
    "UPDATE diario SET Cruzado = -1, Revisado = -1, Sinc = 'Z', IdSinc = 'x' WHERE CodTransaccion = 'C1'",
    "UPDATE transacciones SET Sinc = 'Z', IdSinc = 'x' WHERE IdTransaccion = 'C1'",
    "UPDATE documentossalida SET Sincronizado = 1, Sinc = 'Z', IdSinc = 'x' WHERE IdDocSal = 'SC1'",
    "UPDATE itemssalidas SET Sinc = 'Z', IdSinc = 'x' WHERE DocRelacionado = 'SC1'",
    "UPDATE documentosentrada SET Sincronizado = 1, Sinc = 'Z', IdSinc = 'x' WHERE IdDocEnt = 'EC1'",
    "UPDATE itemsentradas SET Sinc = 'Z', IdSinc = 'x' WHERE DocRelacionado = 'EC1'",
    "UPDATE contenedores SET Sinc = 'Z', IdSinc = 'x' WHERE Salida = 'KC1'",
};

// What a cashier still changes on rows a closed month uses.
const char* const kClosedMonthCashier[] = {
    // A resolution's counter and state go on; a product no closed month uses takes a new code.
    "UPDATE resoluciones SET Consecutivo = Consecutivo + 1, Activa = 0 WHERE NumeroRes = '18760000000001'",
    "UPDATE productos SET IdProd = 'ABR002', NomProd = 'RENOMBRADO' WHERE IdProd = 'ABR001'",
    "UPDATE productos SET NomProd = 'JABON' WHERE IdProd = 'GEN001'",
};

class ClosedMonths : public CompanyPairSuite<ClosedMonths> {
public:
    static QString otherPrefix() { return QStringLiteral("cm_otra"); }

protected:
    static void SetUpTestSuite() {
        CompanyPairSuite::SetUpTestSuite();
        if (!db_) return;
        seed(db().raw());
        seed(other().raw());
        accounts_ = std::make_unique<SharedAccounts>(db().name());
        // The installation gives the same accounts their rights on every company of the server.
        telvar::schema::CompanyOptions o;
        o.database = other().name();
        o.serverAccounts = true;
        o.starterData = false;
        o.adminPassword = SharedAccounts::password(QStringLiteral("Admin"));
        o.guestPassword = SharedAccounts::password(QStringLiteral("Invitado"));
        for (int i = 0; i < 4; ++i) o.levelPasswords[i] = SharedAccounts::password(QStringLiteral("Nivel%1").arg(i));
        auto cn = telvar::ado::Connection::create();
        cn->Open(other().connectionString());
        AdoRunner admin(*cn);
        telvar::schema::grantServerAccounts(admin, o.database, o);
    }
    static void TearDownTestSuite() {
        accounts_.reset();
        CompanyPairSuite::TearDownTestSuite();
    }
    static RawOdbc as(const char* account) { return RawOdbc(accounts_->login(QString::fromLatin1(account))); }
    // What the books of a database hold, table by table.
    static QList<QStringList> books(const QString& database) {
        QStringList tables;
        for (const char* t : kBooks) tables << QStringLiteral("`%1`.%2").arg(database, QLatin1String(t));
        return db().raw().rows(QStringLiteral("CHECKSUM TABLE ") + tables.join(QStringLiteral(", ")));
    }

    inline static std::unique_ptr<SharedAccounts> accounts_;
};

}  // namespace

TEST_F(ClosedMonths, TheLevelAccountsWriteNoClosedMonthOfAnyCompany) {
    const QString companies[] = {db().name(), other().name()};
    QList<QStringList> before[2] = {books(companies[0]), books(companies[1])};
    for (const char* account : {"Nivel0", "Nivel1", "Nivel2", "Nivel3"}) {
        RawOdbc c = as(account);
        for (const QString& company : companies)
            for (const char* sql : kClosedMonthWrites) {
                const QString s = QString::fromLatin1(sql).arg(QLatin1Char('`') + company + QLatin1Char('`'));
                try {
                    c.exec(s);
                    ADD_FAILURE() << account << " wrote: " << s.toStdString();
                } catch (const OdbcError& e) {
                    // Only an administrator writes the months, and level 0 only records; the rest
                    // is the month's own refusal.
                    if (!s.contains(QStringLiteral(".meses")) && QLatin1String(account) != QLatin1String("Nivel0")) {
                        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("ya esta cerrado")))
                            << account << ": " << s.toStdString() << ": " << e.what();
                    }
                }
            }
    }
    EXPECT_EQ(books(companies[0]), before[0]);
    EXPECT_EQ(books(companies[1]), before[1]);
    // The refusal speaks the program's words.
    try {
        as("Nivel2").exec("UPDATE transacciones SET Concepto = 'x' WHERE IdTransaccion = 'C1'");
        ADD_FAILURE() << "the closed voucher was written";
    } catch (const OdbcError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("El Mes Marzo ya esta cerrado"))) << e.what();
    }
}

TEST_F(ClosedMonths, OpenMonthsTakeTheWorkAndAReopenedMonthTakesItAgain) {
    RawOdbc cashier = as("Nivel2");
    cashier.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Mes) VALUES ('A2', 'CD', 'A2', '2604')");
    cashier.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito) VALUES ('A2-1', 'A2', '110505', 7)");
    cashier.exec("UPDATE diario SET Debito = 8 WHERE Asiento = 'A2-1'");
    cashier.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
                 "('SA1-2', 'SA1', 'PAP001', 1, 500)");
    cashier.exec("DELETE FROM itemssalidas WHERE IdSalida = 'SA1-2'");
    cashier.exec("DELETE FROM diario WHERE CodTransaccion = 'A2'");
    cashier.exec("DELETE FROM transacciones WHERE IdTransaccion = 'A2'");
    EXPECT_EQ(db().raw().scalar("SELECT TotalDoc FROM documentossalida WHERE IdDocSal = 'SA1'"), "1000.0000");

    // The company's administrator reopens the month; the cashier's work goes in; closed again.
    RawOdbc admin(accounts_->login(QStringLiteral("Admin")));
    admin.exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
    cashier.exec("UPDATE transacciones SET Concepto = 'corregido' WHERE IdTransaccion = 'C1'");
    admin.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    EXPECT_EQ(db().raw().scalar("SELECT Concepto FROM transacciones WHERE IdTransaccion = 'C1'"), "corregido");
    EXPECT_THROW(cashier.exec("UPDATE transacciones SET Concepto = 'otra vez' WHERE IdTransaccion = 'C1'"), OdbcError);
}

TEST_F(ClosedMonths, TheMarksOfTheProgramsOwnRunsChangeOnAClosedMonthOnAnAdministratorsAccountOnly) {
    // What the month says, without its marks.
    const auto dice = [] {
        return db().raw().rows(
            "SELECT d.Asiento, d.Cuenta, d.Debito, d.Credito, d.Concepto, t.Concepto, t.Mes FROM diario d "
            "JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion WHERE t.Mes = '2603' "
            "UNION ALL SELECT IdDocSal, Resolucion, TotalDoc, Mes, '', '', '' FROM documentossalida WHERE Mes = '2603' "
            "UNION ALL SELECT IdSalida, CodProducto, Cant, ValorUnit, '', '', '' FROM itemssalidas WHERE DocRelacionado = 'SC1' "
            "UNION ALL SELECT r.NumeroRes, r.FechaVenc, r.Prefijo, '', '', '', '' FROM resoluciones r WHERE r.NumeroRes = '18760000000001' "
            "UNION ALL SELECT Salida, Fecha, Naviera, '', '', '', '' FROM contenedores WHERE Salida = 'KC1'");
    };
    const auto antes = dice();
    RawOdbc cashier = as("Nivel2");
    for (const char* sql : kClosedMonthMarks) EXPECT_THROW(cashier.exec(sql), OdbcError) << sql;
    RawOdbc admin(accounts_->login(QStringLiteral("Admin")));
    for (const char* sql : kClosedMonthMarks) EXPECT_NO_THROW(admin.exec(sql)) << sql;
    for (const char* sql : kClosedMonthCashier) EXPECT_NO_THROW(cashier.exec(sql)) << sql;
    EXPECT_EQ(dice(), antes);
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(Cruzado, Revisado, Sinc)) FROM diario WHERE CodTransaccion = 'C1'"),
              "-1-1S");
    EXPECT_EQ(db().raw().scalar("SELECT CodProducto FROM itemssalidas WHERE IdSalida = 'SA2-1'"), "ABR002");
}

// A temporary table named like a table the guards read would hide it from them: no level
// account makes one in a company database, and one made in the scratch database hides nothing.
TEST_F(ClosedMonths, NoTemporaryTableHidesWhatTheGuardsRead) {
    const QList<QStringList> before = books(db().name());
    const char* const shadows[] = {"meses (IdMes varchar(4), Estado char(1))",
                                   "transacciones (IdTransaccion varchar(15), Mes varchar(4))",
                                   "documentossalida (IdDocSal varchar(15), Mes varchar(4))"};
    const char* const writes[] = {
        "UPDATE diario SET Debito = 5430000 WHERE CodTransaccion = 'C1'",
        "UPDATE transacciones SET Concepto = 'cambiado' WHERE IdTransaccion = 'C1'",
        "UPDATE itemssalidas SET Cant = 9 WHERE DocRelacionado = 'SC1'",
    };
    for (const char* account : {"Nivel0", "Nivel1", "Nivel2", "Nivel3"}) {
        RawOdbc c = as(account);
        for (const char* shadow : shadows) {
            EXPECT_THROW(c.exec(QStringLiteral("CREATE TEMPORARY TABLE %1").arg(QLatin1String(shadow))), OdbcError) << account;
            EXPECT_THROW(c.exec(QStringLiteral("CREATE TEMPORARY TABLE `%1`.%2").arg(db().name(), QLatin1String(shadow))),
                         OdbcError)
                << account;
            c.exec(QStringLiteral("CREATE TEMPORARY TABLE telvar_temporal.%1").arg(QLatin1String(shadow)));
        }
        for (const char* sql : writes) EXPECT_THROW(c.exec(sql), OdbcError) << account << ": " << sql;
    }
    EXPECT_EQ(books(db().name()), before);
}

// Every column of a guarded table that is not a mark is compared by its update guard: a column
// added to the table without it would change freely on a closed month.
TEST_F(ClosedMonths, EveryColumnButTheMarksIsGuarded) {
    const struct {
        const char* tabla;
        QStringList marcas;
    } tablas[] = {{"transacciones", {"Sinc", "IdSinc"}},
                  {"diario", {"Revisado", "Cruzado", "Sinc", "IdSinc"}},
                  {"documentosentrada", {"Sincronizado", "Sinc", "IdSinc"}},
                  {"documentossalida", {"Sincronizado", "Sinc", "IdSinc"}},
                  {"itemsentradas", {"Sinc", "IdSinc"}},
                  {"itemssalidas", {"Sinc", "IdSinc"}},
                  {"contenedores", {"Sinc", "IdSinc"}}};
    for (const auto& t : tablas) {
        const QString tabla = QString::fromLatin1(t.tabla);
        const QString guarda = db().raw().scalar("SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                                                 "DATABASE() AND TRIGGER_NAME = 'tri_mes_" + tabla + "_bu'");
        ASSERT_FALSE(guarda.isEmpty()) << t.tabla;
        for (const QStringList& c : db().raw().rows("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                    "DATABASE() AND TABLE_NAME = '" + tabla + "'"))
            EXPECT_EQ(guarda.contains("NEW.`" + c[0] + "`"), !t.marcas.contains(c[0])) << t.tabla << "." << c[0].toStdString();
    }
}
