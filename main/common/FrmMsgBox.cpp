/*
 * Supplies the shared message box with the program's title and its text viewer.
 */
#include "FrmMsgBox.h"

#include "DlgPersonal.h"
#include "GeneralPRG.h"

namespace telvar {

QString FrmMsgBox::TituloPrograma() const { return GeneralPRG::TituloPrograma(); }

void FrmMsgBox::VerSentencia(const QString& sql) { DlgPersonal::MostrarTexto(sql, QString()); }

} // namespace telvar
