// The role buttons of the third parties' panel.
#include "HerramientasSuite.h"

#include "RolesTercero.h"

using namespace telvar;
using namespace telvar::tools;
using telvar::test::answers;

class RolesTerceroTest : public fixtures::HerramientasSuite<RolesTerceroTest> {};

// Index 1 gives the third party shown the supplier role (index + 1).
TEST_F(RolesTerceroTest, RoleButtonsGiveTheRoleOfTheirIndex) {
    raw().exec("DELETE FROM proveedores WHERE IdProveedor = '1000000005'");
    host.sqlRegistro = QStringLiteral("SELECT IdTercero FROM terceros WHERE IdTercero = '1000000005'");
    answers().answerMessage(vbOK);
    RolesTercero(host).Bt9_1_Click(1);
    EXPECT_EQ(q("SELECT COUNT(*) FROM proveedores WHERE IdProveedor = '1000000005'"), "1");
}
