// The work after a save on a company database: VAT by regime and type, box quantities, the
// posting gate and modes with a recording posting engine, and the zero-document clean-up.
#include <gtest/gtest.h>

#include <QHash>
#include <memory>

#include "ConexionDbSuite.h"
#include "Contabilizacion.h"
#include "DespuesGuardar.h"
#include "GeneralPRGPermisos.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrVistas.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::dbaccess::TsrADO;
using telvar::dbaccess::TsrFuente;

class DespuesGuardarTest : public test::ConexionDbSuite<DespuesGuardarTest> {
protected:
    void SetUp() override {
        Sesion() = SesionPrg{};
        ConexionDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM diario");
        raw.exec("DELETE FROM transacciones");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, TotalDoc) "
                 "VALUES ('S1', 'RM', '7', '2026-03-10', '2603', 1000)");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, CantCajas, "
                 "UndEmp) VALUES ('L1', 'S1', 1, 'GEN001', 1, 1000, 2, 6), ('L2', 'S1', 2, 'PAP001', 1, 10, 0, 0)");
        dataforms::NuevaVistasAPP();
        rm.ED = ed.get();
        rm.setID("RM");
        host.ED = ed.get();
        host.FuenteDoc = &rm;
        host.IdRS = "S1";
        host.Formulario = "C0310";
        host.TablaItems = "itemssalidas";
        host.TipoES = "PORUND";
        host.ObjetoSQLM = "02_REMISIONES";
        host.TablaPriD = "itemssalidas";
        host.Regimen = "COMUN";
        host.Field = [](const QString&, const Variant& d) { return d; };
        host.ConjuntoDatos = [this] { return ed->OpenRS("SELECT * FROM documentossalida WHERE IdDocSal = 'S1'"); };
        host.Enlazar = [this] { ++enlaces; };
    }
    void TearDown() override {
        InstalarContabilizacion({});
        GeneralPRG::InstalarAutorizar({});
        ConexionDbSuite::TearDown();
    }
    QString Ivas() {
        return db().raw().scalar("SELECT GROUP_CONCAT(Iva ORDER BY Orden) FROM itemssalidas WHERE DocRelacionado = 'S1'");
    }
    TsrFuente rm;
    HostDespues host;
    int enlaces = 0;
};

TEST_F(DespuesGuardarTest, VatOfExitLinesFollowsTheRegimeAndBoxesGiveTheQuantity) {
    db().raw().exec("UPDATE comprobantes SET TipoIVA = 'Desglosar' WHERE IdComprobante = 'RM'");
    rm.setID("RM");
    struct Caso {
        const char* regimen;
        const char* tipoES;
        const char* ivas;
        const char* cant;
    };
    const Caso casos[] = {{"COMUN", "PORUND", "0.1900,0.0000", "1.00"}, {"SIMPLIFICADO", "PORCAJA", "0.0000,0.0000", "12.00"}};
    for (const auto& c : casos) {
        host.Regimen = c.regimen;
        host.TipoES = c.tipoES;
        DespuesGuardar d(host);
        d.Ejecutar();
        if (rm.ManejaIVA()) EXPECT_EQ(Ivas(), QString::fromLatin1(c.ivas)) << c.regimen;
        else EXPECT_EQ(Ivas(), "0.0000,0.0000") << c.regimen;
        EXPECT_EQ(db().raw().scalar("SELECT Cant FROM itemssalidas WHERE IdSalida = 'L1'"), QString::fromLatin1(c.cant));
    }
    EXPECT_EQ(db().raw().scalar("SELECT @IDDOC"), "");   // a session variable of the program's own connection
}

TEST_F(DespuesGuardarTest, PostingModesWithARecordingEngine) {
    QStringList llamadas;
    InstalarContabilizacion([&](TsrADO&, ado::RecordsetPtr rs, const QString& grupo, bool mudo) {
        llamadas << grupo + "|" + (mudo ? "mudo" : "normal") + "|" + rs->Fields()["IdDocSal"].Value().toText();
        return ResultadoContabilizacion{true, 0, {}, {}};
    });
    // Any other mode posts nothing and says nothing.
    host.Interface = "MANUAL";
    DespuesGuardar(host).Ejecutar();
    EXPECT_TRUE(llamadas.isEmpty());
    // "AUTO" asks, then says it is done.
    host.Interface = "auto";
    test::answers().answerMessage(vbYes).text("Desea Contabilizar este Documento").title("Interface Contable");
    test::answers().answerMessage(vbOK).text("Proceso terminado").title("Interface Contable...");
    DespuesGuardar(host).Ejecutar();
    EXPECT_EQ(llamadas, QStringList{"SALIDAS|normal|S1"});
    EXPECT_EQ(enlaces, 1);
    // "AUTO_MUDO" asks nothing, but an error of the engine is still told.
    InstalarContabilizacion([&](TsrADO&, ado::RecordsetPtr, const QString&, bool) {
        return ResultadoContabilizacion{false, 5, "Cuenta inexistente", {}};
    });
    host.Interface = "AUTO_MUDO";
    test::answers().answerMessage(vbOK).text("Cuenta inexistente");
    DespuesGuardar(host).Ejecutar();
    // A run that posted nothing says why, as the engine's run log has it.
    InstalarContabilizacion([&](TsrADO&, ado::RecordsetPtr, const QString&, bool) {
        return ResultadoContabilizacion{false, 0, {}, "Este documento no se contabilizó porque el Total es 0 (CERO)"};
    });
    host.Interface = "AUTO";
    test::answers().answerMessage(vbYes).text("Desea Contabilizar este Documento");
    test::answers()
        .answerMessage(vbOK)
        .textContains("el Total es 0 (CERO)")
        .title("No se contabilizó");
    DespuesGuardar(host).Ejecutar();
    // Without an engine the document is not posted, and the user is told.
    InstalarContabilizacion({});
    test::answers().answerMessage(vbOK).text("El documento no se contabilizó");
    DespuesGuardar(host).Ejecutar();
}

TEST_F(DespuesGuardarTest, ATypeThatAffectsCostsIsNotPostedWithoutCosting) {
    db().raw().exec("UPDATE comprobantes SET AfectaCostos = -1 WHERE IdComprobante = 'RM'");
    rm.setID("RM");
    host.TablaPriD = "itemsentradas";
    host.TablaItems = "itemsentradas";
    host.Interface = "AUTO";
    // The entry query finds no purchase "S1": no costing, then the gate.
    test::answers().answerMessage(vbOK).text("Ocurrio un error determinando el tipo de Compra!");
    test::answers().answerMessage(vbOK).text(
        "Este documento no se puede contabilizar en este momento porque no ha ponderado costos");
    DespuesGuardar(host).Ejecutar();
}

TEST_F(DespuesGuardarTest, AZeroDocumentLosesOnlyTheJournalOfAnUnapprovedVoucher) {
    auto& raw = db().raw();
    // A document whose lines add up to nothing (the header's totals follow its lines).
    raw.exec("UPDATE itemssalidas SET ValorUnit = 0");
    EXPECT_EQ(raw.scalar("SELECT TotalDoc FROM documentossalida WHERE IdDocSal = 'S1'"), "0.0000");
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp) VALUES ('T1', 'RM', '7')");
    raw.exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito) VALUES "
             "('J1', 'T1', '110505', 500, 0), ('J2', 'T1', '413595', 0, 500)");
    InstalarContabilizacion([](TsrADO&, ado::RecordsetPtr, const QString&, bool) { return ResultadoContabilizacion{true, 0, {}, {}}; });
    GeneralPRG::InstalarAutorizar([](const QString& c, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) { return c == "01_054"; });
    host.Interface = "AUTO";
    // Approved: the journal stays, the amount is told.
    raw.exec("UPDATE transacciones SET Aprobado = -1");
    test::answers().answerMessage(vbOK).textContains("El total de este documento e cero pero ya estaba contabilizado");
    DespuesGuardar(host).Ejecutar();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM diario WHERE CodTransaccion = 'T1'"), "2");
    // Not approved: the journal lines go, the voucher stays.
    raw.exec("UPDATE transacciones SET Aprobado = 0, PreAprobado = 0");
    DespuesGuardar(host).Ejecutar();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM diario WHERE CodTransaccion = 'T1'"), "0");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM transacciones WHERE IdTransaccion = 'T1'"), "1");
}
