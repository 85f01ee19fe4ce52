#include "RolesTercero.h"

#include "BD_ADO.h"
#include "TsrADO.h"

namespace telvar::tools {

void RolesTercero::Bt9_1_Click(int Index) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // Every outcome is told in a box: the role given, already held, or the insert failed.
    scripts::BD_ADO::VincularTercero(Index + 1, host_.IdRS().toText(), ed->CN(), false);
}

}  // namespace telvar::tools
