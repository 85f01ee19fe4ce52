#pragma once
// The program's own message box (the layout is `appdef::CajaMensaje`'s): no close box; without
// captions it offers the program's title; an attached statement shows in the program's viewer.
#include "CajaMensaje.h"

namespace telvar {

class FrmMsgBox : public appdef::CajaMensaje {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr) : CajaMensaje(parent, false) {}

protected:
    QString TituloPrograma() const override;
    void VerSentencia(const QString& sql) override;
};

} // namespace telvar
