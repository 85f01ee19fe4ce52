#pragma once
// The program's message box and text viewer, each shown modally for one call.
#include <QString>

namespace telvar::DlgPersonal {

// Captions separated by ";" (a blank after ";" belongs to the next caption; at most seven);
// default and cancel positions from 0; button width in twips (0 gives 1500); an SQL text the
// logo shows. Answers the pressed position, or idxCancel when the box was closed otherwise.
// Goes through the question seam (Question::Kind::Buttons): tests answer it from a script.
int MensajePersonal(const QString& TituloDlg, const QString& MensajeDlg, const QString& MsgBotones,
                    int IdxDefault, int idxCancel, int AncBoton = 0, int HelpContextID = 0,
                    const QString& Sen_SQL = QString());

// Shows the text in the viewer captioned Titulo ("TelvarSQL" when empty): a one-button box
// ("Aceptar") through the seam that names the viewer's window, which the GUI answerer installs;
// scripts answer it as a box and a headless run fails loudly. No widget code here: processes
// that load the data layer only call it too.
void MostrarTexto(const QString& Sentencia, const QString& Titulo = QString());
// The viewer's window name (QuestionSeam::installWindow).
inline constexpr char kVentanaTexto[] = "frmMostrarTexto";

} // namespace telvar::DlgPersonal
