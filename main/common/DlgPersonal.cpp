/*
 * Turns the program's message box and text viewer calls into Ask::buttons calls, filling in the
 * defaults for button width and title.
 */
#include "DlgPersonal.h"

#include "Ask.h"

namespace telvar::DlgPersonal {

int MensajePersonal(const QString& TituloDlg, const QString& MensajeDlg, const QString& MsgBotones, int IdxDefault,
                    int idxCancel, int AncBoton, int, const QString& Sen_SQL) {
    return Ask::buttons(TituloDlg, MensajeDlg, MsgBotones, IdxDefault, idxCancel, AncBoton == 0 ? 1500 : AncBoton,
                        Sen_SQL);
}

// Position 0 is both default and cancel, and the answer is dropped, as there is nothing to choose.
void MostrarTexto(const QString& Sentencia, const QString& Titulo) {
    const QString titulo = Titulo.isEmpty() ? QStringLiteral("TelvarSQL") : Titulo;
    Ask::buttons(titulo, Sentencia, QStringLiteral("Aceptar"), 0, 0, 0, QString(), QString::fromLatin1(kVentanaTexto));
}

} // namespace telvar::DlgPersonal
