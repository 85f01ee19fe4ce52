/*
 * Registers the statement viewer and the message box as callbacks through which the library opens
 * them.
 */
#include "VentanasApp.h"

#include "FrmMsgBoxApp.h"
#include "OutSQL.h"
#include "QuestionSeam.h"
#include "TsrRutinas.h"

namespace telvar::appdef {

void InstalarVentanasApp() {
    TsrRutinas::InstalarVisorSQL(&OutSQL::Ver);
    QuestionSeam::installWindow(kVentanaMsgMio, &FrmMsgBox::Responder);
}

}  // namespace telvar::appdef
