/*
 * Answers button questions with an FrmMsgBox and, on construction, registers a modal text viewer
 * under DlgPersonal::kVentanaTexto.
 */
#include "GuiQuestions.h"

#include "DlgPersonal.h"
#include "FrmMsgBox.h"
#include "QuestionSeam.h"
#include "SeamWindows.h"
#include "frmMostrarTexto.h"

namespace telvar {

// A user sees these dialogs: the program's own windows show too.
GuiQuestions::GuiQuestions() {
    markSeamShowsWindows(this);
    // The handler captures nothing, so it does not depend on this object's lifetime.
    QuestionSeam::installWindow(QString::fromLatin1(DlgPersonal::kVentanaTexto), [](const Question& q) {
        frmMostrarTexto visor;
        visor.setWindowTitle(q.title);
        visor.Sentencia = q.text;
        visor.Cargar();
        visor.exec();
        // The viewer only shows text, so the answer is 0 however it was closed.
        return Answer{0, {}, false};
    });
}

Answer GuiQuestions::buttons(const Question& q) {
    FrmMsgBox box(owner());
    box.Tomar(q);
    return Answer{box.Mostrar(), {}, false};
}

}  // namespace telvar
