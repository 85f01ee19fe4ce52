#pragma once
// The frame the two "Actualizaciones..." dialogs share (the import of another server's data and
// the configuration pull): a tab frame holding the options and the buttons "Conectar...",
// "Actualizar..." and "Cerrar", and the progress display below it.
#include "EspejoTablas.h"
#include "VentanaSincro.h"

class QFrame;
class QGroupBox;
class QPushButton;

namespace telvar::sync {

class MarcoActualizaciones : public VentanaSincro {
    Q_OBJECT
public:
    QFrame* SSTab1;
    QGroupBox* Marco01;
    QPushButton* CmdConnect;
    QPushButton* CmdAct;
    QPushButton* cmdCerrar;
    QFrame* Picture2;

    // Connects the dialog's mirror: "Actualizar..." is enabled when both sides answer.
    void CmdConnect_Click();
    virtual void CmdAct_Click() = 0;

protected:
    explicit MarcoActualizaciones(const QString& nombre, QWidget* parent = nullptr);
    // The dialog's mirror, whose events it shows and which "Conectar..." connects.
    void SeguirEspejo(EspejoTablas* espejo) {
        espejo_ = espejo;
        SeguirMotor(espejo);
    }

private:
    EspejoTablas* espejo_ = nullptr;
};

}  // namespace telvar::sync
