// The figures BD_ADO reads through named views (valued stock of the branch, inventory cost,
// balance of an account) and the deletion checks of a product, on a company database through
// the session's connection object.
#include <QDate>

#include "BD_ADO.h"
#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::test;
using namespace telvar::scripts;

namespace {

// Checks BD_ADO's stock, cost and balance figures, and its answer on whether a product may be
// deleted, against rows whose result can be worked out by hand. The tests write rows over the raw
// connection, while BD_ADO reads them through the connection object that the fixture opens on the
// same database and publishes as the session's fmED. The session date makes 2603 the working month
// and workstation 1 picks the branch, so both must be set before a call. Output arguments start
// from marker values, so a value left untouched can be told from one that was written.
class BD_ADOVistasTest : public CompanyDbSuite<BD_ADOVistasTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it has
        // to be tested here before db() is used.
        if (HasFatalFailure() || IsSkipped()) return;
        telvar::Sesion() = SesionPrg{};
        // 15 March 2026 is month '2603' in the rows below, which makes '2604' a later month.
        telvar::Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
        telvar::Sesion().puesto = 1;
        telvar::Sesion().tablaVistas = QStringLiteral("vistas350");
        dataforms::NuevaVistasAPP();
        ed_ = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed_);
        // The session gets a bare pointer; ed_ keeps the ownership and has to outlive its use.
        telvar::Sesion().fmED = ed_.get();

        auto& raw = db().raw();
        // Lines go before their documents, and diario before transacciones, because the foreign
        // key from diario restricts the deletion of a transaction that still has entries.
        for (const char* t : {"itemsentradas", "documentosentrada", "itemssalidas", "documentossalida", "existencias", "diario",
                              "transacciones"})
            raw.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // A second branch with its own workstation, inserted in that order because the workstation
        // row names the branch. IGNORE lets the rows stay if they are already there.
        raw.exec(QStringLiteral("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Empresa) VALUES (2, 'Norte', '01')"));
        raw.exec(QStringLiteral("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, Empresa) VALUES (2, 'Puesto Norte', 2, '01')"));
        raw.exec(QStringLiteral("INSERT IGNORE INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial) "
                                "VALUES ('NOC001', 'SIN COSTO', 'GENERICA', 'X', 'GEN', 'UND')"));
    }
    void TearDown() override {
        // Clears fmED before the fixture's members are destroyed, so the session is not left with
        // a dangling pointer.
        telvar::Sesion() = SesionPrg{};
    }
    // Stock is what came in (EntPAP) less what went out (SalPAP) for one workstation, month and
    // product. The month and the code go between quotes as they are, so they must not contain a
    // quote.
    void existencia(int puesto, const char* mes, const char* producto, double entra, double sale) {
        db().raw().exec(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (%1, '%2', '%3', %4, %5)")
                            .arg(puesto)
                            .arg(QString::fromLatin1(mes), QString::fromLatin1(producto))
                            .arg(entra)
                            .arg(sale));
    }
    std::unique_ptr<dbaccess::TsrADO> ed_;
};

}  // namespace

TEST_F(BD_ADOVistasTest, ValuedStockOfTheBranchAndInventoryCost) {
    existencia(1, "2603", "GEN001", 10, 4);   // 6 x 2380, of which 380 VAT
    existencia(1, "2602", "PAP001", 2, 0);    // 2 x 3500, no VAT
    existencia(1, "2603", "NOC001", 5, 0);    // stock without cost
    existencia(1, "2604", "GEN001", 50, 0);   // after the working month
    existencia(2, "2603", "GEN001", 100, 0);  // another branch
    // A COMUN company deducts the purchase VAT: its books value stock without it.
    qint16 sinCosto = -7;
    // Units 10 - 4 = 6 at 2380 - 380 = 2000 give 12000, plus 2 x 3500 = 7000: 19000. The 2604 row
    // and the row of workstation 2 add nothing.
    EXPECT_EQ(BD_ADO::InventarioValorizadoSuc(QStringLiteral("no se usa"), sinCosto), Currency::fromInt(6 * 2000 + 7000));
    // Only NOC001 has stock and no cost; the marker -7 is replaced, not added to.
    EXPECT_EQ(sinCosto, 1);
    db().raw().exec(QStringLiteral("UPDATE empresas SET REGIMEN = 'SIMPLIFICADO'"));
    // Under the other regime the VAT stays in the cost: 6 x 2380 + 7000 = 21280.
    EXPECT_EQ(BD_ADO::InventarioValorizadoSuc(QString(), sinCosto), Currency::fromInt(21280));
    db().raw().exec(QStringLiteral("UPDATE empresas SET REGIMEN = 'COMUN'"));
    // The total cost takes in both branches, 100 x 2380 = 238000 more, and keeps the VAT even
    // though the company is COMUN again. The 2604 row is still left out.
    EXPECT_EQ(BD_ADO::CostoInventario(), Currency::fromInt(21280 + 238000));

    // A view that does not open: 0 and the count untouched.
    db().raw().exec(QStringLiteral("RENAME TABLE existencias TO existencias_fuera"));
    sinCosto = -7;
    // Results are kept in variables and the table gets its name back before the checks, since the
    // rest of the test needs it.
    const Currency sinVista = BD_ADO::InventarioValorizadoSuc(QString(), sinCosto);
    const Currency sinCostoVista = BD_ADO::CostoInventario();
    db().raw().exec(QStringLiteral("RENAME TABLE existencias_fuera TO existencias"));
    EXPECT_EQ(sinVista, Currency());
    EXPECT_EQ(sinCosto, -7);
    EXPECT_EQ(sinCostoVista, Currency());

    db().raw().exec(QStringLiteral("DELETE FROM existencias"));
    EXPECT_EQ(BD_ADO::CostoInventario(), Currency());  // null cost
}

TEST_F(BD_ADOVistasTest, BalanceOfAnAccountByItsNature) {
    auto& raw = db().raw();
    // T1 is the only transaction that should count: T2 is annulled and T3 belongs to the next
    // month.
    raw.exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Mes, ANULADO) VALUES "
                            "('T1', 'CE', '1', '2603', 0), ('T2', 'CE', '2', '2603', -1), ('T3', 'CE', '3', '2604', 0)"));
    raw.exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Cambio) VALUES "
                            "('A1', 'T1', '110505', 100, 0, 1), ('A2', 'T1', '210505', 0, 100, 1), "
                            "('A3', 'T1', '110505', 10, 0, 4000), ('A4', 'T1', '210505', 30, 0, 1), "
                            "('A5', 'T2', '110505', 50, 0, 1), ('A6', 'T3', '110505', 7, 0, 1)"));
    QString naturaleza = QStringLiteral("sin tocar");
    // Debits 100 + 10 = 110. A3's exchange rate of 4000 does not multiply its amount, and the 50
    // of T2 and the 7 of T3 are left out.
    EXPECT_EQ(BD_ADO::SaldoCuenta(QStringLiteral("110505"), naturaleza), Currency::fromInt(110));
    EXPECT_EQ(naturaleza, "DEBITO");
    // A credit account is counted the other way round, credits less debits: 100 - 30 = 70, not
    // -70.
    EXPECT_EQ(BD_ADO::SaldoCuenta(QStringLiteral("210505"), naturaleza), Currency::fromInt(70));
    EXPECT_EQ(naturaleza, "CREDITO");
    EXPECT_EQ(BD_ADO::SaldoCuenta(QStringLiteral("999999"), naturaleza), Currency());  // no such account: no row
    // This is still the value from the call before, because a missing account does not write the
    // argument.
    EXPECT_EQ(naturaleza, "CREDITO");

    // With a nature that is neither DEBITO nor CREDITO the balance is 0, although the entries
    // still add up to 110. The nature itself comes back in capitals.
    raw.exec(QStringLiteral("UPDATE puc SET NaturalezaCta = 'otra' WHERE Codigo = '110505'"));
    EXPECT_EQ(BD_ADO::SaldoCuenta(QStringLiteral("110505"), naturaleza), Currency());
    EXPECT_EQ(naturaleza, "OTRA");
    // The set-up does not reload puc, so the test puts the nature back itself.
    raw.exec(QStringLiteral("UPDATE puc SET NaturalezaCta = 'DEBITO' WHERE Codigo = '110505'"));

    // A one-character code reads nothing: not even the session's connection is needed.
    telvar::Sesion().fmED = nullptr;
    naturaleza = QStringLiteral("sin tocar");
    EXPECT_EQ(BD_ADO::SaldoCuenta(QStringLiteral("1"), naturaleza), Currency());
    EXPECT_EQ(naturaleza, "sin tocar");
}

TEST_F(BD_ADOVistasTest, DeletionChecksOfAProduct) {
    auto& raw = db().raw();
    existencia(1, "2603", "GEN001", 0, 3);  // -3 here and +3 there is still stock
    existencia(2, "2603", "GEN001", 3, 0);
    // CF is the physical count and FC an ordinary entry. PAP001 is on both, so the count line must
    // not hide the other one.
    raw.exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, Mes, Puesto) VALUES "
                            "('E1', 'CF', '2603', 1), ('E2', 'FC', '2603', 1)"));
    raw.exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, CodProducto, Cant) VALUES "
                            "('E1-1', 'E1', 'PAP002', 4), ('E1-2', 'E1', 'PAP001', 1), ('E2-1', 'E2', 'PAP001', 1)"));
    raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, Mes, Puesto) VALUES "
                            "('S1', 'CT', '2603', 1), ('S2', 'FV', '2603', 1)"));
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant) VALUES "
                            "('S1-1', 'S1', 'PAP002', 1), ('S2-1', 'S2', 'GEN003', 1)"));

    // What EliminarReg should return and the reason it should leave; -1 is the starting value,
    // which stays when the deletion is allowed.
    struct Caso {
        const char* codigo;
        bool puede;
        qint16 razon;
    };
    // The last code has to be compared as one literal, quotes included. No row carries it, so
    // deletion is allowed; pasted unescaped into a condition it would match other products' rows.
    const Caso casos[] = {
        {"GEN001", false, 2},  // stock
        {"PAP001", false, 3},  // an entry that is not a count
        {"GEN003", false, 4},  // an invoice
        {"PAP002", true, -1},  // only a physical count and a quotation
        {"X' OR '1'='1", true, -1},
    };
    for (const Caso& c : casos) {
        qint16 razon = -1;
        ado::ConnectionPtr cn;
        EXPECT_EQ(BD_ADO::EliminarReg(QStringLiteral("productos"), QString::fromUtf8(c.codigo), razon, cn), c.puede) << c.codigo;
        EXPECT_EQ(razon, c.razon) << c.codigo;
        // The connection argument is an output: it comes back as the session's own connection,
        // also when deletion is refused.
        EXPECT_EQ(cn, ed_->CN());
    }
    EXPECT_EQ(BD_ADO::MensajeEliminar(2), "Este Articulo no se puede Eliminar porque tiene Existencia");
    EXPECT_EQ(BD_ADO::MensajeEliminar(5), "Este Articulo no se puede Eliminar porque no se pudo Comprobar la Existencia 0");

    qint16 razon = -1;
    ado::ConnectionPtr cn;
    raw.exec(QStringLiteral("RENAME TABLE existencias TO existencias_fuera"));
    // PAP002 was deletable a moment ago. When the stock cannot be read the answer turns to no,
    // instead of taking the stock as zero.
    const bool sinVista = BD_ADO::EliminarReg(QString(), QStringLiteral("PAP002"), razon, cn);
    raw.exec(QStringLiteral("RENAME TABLE existencias_fuera TO existencias"));
    EXPECT_FALSE(sinVista);
    EXPECT_EQ(razon, 5);

    telvar::Sesion().fmED = nullptr;  // any error: reason 1
    // razon still holds 5 from the call before, so the 1 below shows that this call wrote it.
    EXPECT_FALSE(BD_ADO::EliminarReg(QString(), QStringLiteral("PAP002"), razon, cn));
    EXPECT_EQ(razon, 1);
}
