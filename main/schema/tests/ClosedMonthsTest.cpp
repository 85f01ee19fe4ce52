// A closed month held at the server: a cashier's level account, with the password every
// workstation holds, writes nothing of a closed month of its own company or of another company
// of the server (the level accounts serve them all), nor reopens it; open months take its work,
// and a month an administrator reopens takes it again.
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
    r.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes) VALUES "
           "('SC1', 'FV', 'SC1', '2026-03-10', '2603'), ('SA1', 'FV', 'SA1', '2026-04-10', '2604')");
    r.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
           "('SC1-1', 'SC1', 'GEN001', 2, 1000), ('SA1-1', 'SA1', 'GEN001', 1, 1000)");
    r.exec("INSERT INTO documentossal_fp (ID, IdDoc, FormaPago, Valor) VALUES ('SC1-FP', 'SC1', 1, 2000)");
    r.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes) VALUES "
           "('EC1', 'FC', 'EC1', '2026-03-10', '2603')");
    r.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant, ValorUnit) VALUES "
           "('EC1-1', 'EC1', 'GEN001', 5, 500)");
    r.exec("INSERT INTO saldos VALUES (1, '2603', '110505', 100, 0, 100, 0)");
    r.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, Llave) VALUES (1, '2603', 'GEN001', 5, '1-2603-GEN001')");
    r.exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
}

const char* const kBooks[] = {"meses", "transacciones", "diario", "documentossalida", "itemssalidas", "documentossal_fp",
                              "documentosentrada", "itemsentradas", "saldos", "existencias"};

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
        CompanyDatabase::grantServerAccounts(admin, o);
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
                EXPECT_THROW(c.exec(s), OdbcError) << account << ": " << s.toStdString();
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
