#include "DlgPersonal.h"

#include "Ask.h"
#include "GuiQuestions.h"
#include "QuestionSeam.h"
#include "frmMostrarTexto.h"

namespace telvar::DlgPersonal {

int MensajePersonal(const QString& TituloDlg, const QString& MensajeDlg, const QString& MsgBotones, int IdxDefault,
                    int idxCancel, int AncBoton, int, const QString& Sen_SQL) {
    return Ask::buttons(TituloDlg, MensajeDlg, MsgBotones, IdxDefault, idxCancel, AncBoton == 0 ? 1500 : AncBoton,
                        Sen_SQL);
}

void MostrarTexto(const QString& Sentencia, const QString& Titulo) {
    const QString titulo = Titulo.isEmpty() ? QStringLiteral("TelvarSQL") : Titulo;
    if (dynamic_cast<GuiQuestions*>(QuestionSeam::current().get())) {
        frmMostrarTexto visor;
        visor.setWindowTitle(titulo);
        visor.Sentencia = Sentencia;
        visor.Cargar();
        visor.exec();
        return;
    }
    Ask::buttons(titulo, Sentencia, QStringLiteral("Aceptar"), 0, 0);
}

} // namespace telvar::DlgPersonal
