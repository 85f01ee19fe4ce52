#pragma once
// The definition library's own message box (the layout is `CajaMensaje`'s): it has a close box,
// shows an attached statement in the library's viewer and, in debug mode, refuses a default or
// cancel position without a button (error 340).
#include "CajaMensaje.h"

namespace telvar::appdef {

class FrmMsgBox : public CajaMensaje {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr) : CajaMensaje(parent, true) {}

    // The box as the GUI shows it for the library's questions.
    static Answer Responder(const Question& q);

protected:
    QString TituloPrograma() const override;
    void VerSentencia(const QString& sql) override;
    void ComprobarPosiciones(int botones) override;
};

}  // namespace telvar::appdef
