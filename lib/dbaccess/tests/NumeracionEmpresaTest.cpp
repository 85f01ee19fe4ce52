// Document numbers, named counters and the document registry of the connection object on a
// company database made from the schema and the starter data, as the program runs them.
#include <gtest/gtest.h>

#include <memory>

#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "TsrFuente.h"

using namespace telvar::dbaccess;

class NumeracionEmpresaTest : public telvar::test::CompanyDbSuite<NumeracionEmpresaTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
    }
    std::unique_ptr<TsrADO> ed;
};

TEST_F(NumeracionEmpresaTest, StarterDocumentTypesNumberAndRegister) {
    auto& raw = db().raw();
    QString msg;

    // A branch counter: the starter branch has no prefix and seven digits.
    TsrFuente fc;
    fc.ED = ed.get();
    fc.setID("FC");
    EXPECT_EQ(fc.Descripcion(), "FACTURA DE COMPRA");
    EXPECT_TRUE(fc.ManejaKardex());
    EXPECT_FALSE(fc.ManejaResoluciones());
    ASSERT_TRUE(fc.ConfigConsec(-1, 1, &msg)) << msg.toStdString();
    EXPECT_EQ(ed->NuevoComprobante(fc, 1, -1, &msg), "0000001") << msg.toStdString();
    EXPECT_EQ(ed->NuevoComprobante(fc, 1), "0000002");
    EXPECT_EQ(raw.scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'FC' AND Sucursal = 1"), "2");

    // An invoice takes its number from the resolution linked to the cash register.
    TsrFuente fv;
    fv.ED = ed.get();
    fv.setID("FV");
    ASSERT_TRUE(fv.ManejaResoluciones());
    ASSERT_TRUE(fv.ConfigConsec(1, 1, &msg)) << msg.toStdString();
    EXPECT_EQ(ed->NuevoComprobante(fv, 1, 1, &msg), "FV-0000001") << msg.toStdString();
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM resoluciones WHERE TipDoc = 'FV'"), "1");
    EXPECT_FALSE(fv.ConfigConsec(9, 1, &msg));  // no register 9

    // Named counters and the registry of document ids.
    QString id;
    ASSERT_TRUE(ed->NuevoDoc("900000001", id, "documentossalida"));
    EXPECT_EQ(id, "0000000001");
    ASSERT_TRUE(ed->NuevoDoc("900000001", id, "documentossalida", "S"));
    EXPECT_EQ(id, "S-0000000002");
    EXPECT_EQ(raw.scalar("SELECT CONCAT(Tabla, '|', Orden, '|', CodTercero) FROM documentos WHERE IdDocumento = "
                         "'S-0000000002'"),
              "documentossalida|2|900000001");
    EXPECT_EQ(ed->TablaConsec("diario"), 1);
    EXPECT_EQ(ed->TablaConsec("diario"), 2);
    EXPECT_EQ(ed->TablaConsec("no_hay_contador"), 0);
    EXPECT_FALSE(ed->TransaccionIniciada());
}
