#pragma once
// The library's windows made known to the library: the SQL viewer for TsrRutinas::VerSQL and
// the message box the GUI answerer shows for MsgMio's questions. The lookup window is the
// program's (main/dataforms), installed by the program after this.

namespace telvar::appdef {

void InstalarVentanasApp();

}  // namespace telvar::appdef
