/*
 * Lays out the shared dialog frame and lets the update start after a successful connection. The
 * derived dialog hands over its mirror through SeguirEspejo; CmdConnect_Click then connects it
 * and, if that works, enables CmdAct, whose click goes to the derived class.
 */
#include "MarcoActualizaciones.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

#include "Ask.h"
#include "StepRunner.h"
#include "TsrTwips.h"

namespace telvar::sync {

MarcoActualizaciones::MarcoActualizaciones(const QString& nombre, QWidget* parent) : VentanaSincro(parent) {
    setObjectName(nombre);
    setWindowTitle(QStringLiteral("Actualizaciones..."));
    setFixedSize(TsrTwips::toPixels(8950), TsrTwips::toPixels(4200));

    SSTab1 = new QFrame(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setFrameShape(QFrame::StyledPanel);
    Poner(SSTab1, 120, 120, 8655, 3000);
    Marco01 = new QGroupBox(SSTab1);
    Marco01->setObjectName(QStringLiteral("Marco01"));
    Poner(Marco01, 240, 240, 5880, 2520);
    auto boton = [this](const char* nombreBoton, const char* texto, int t) {
        auto* b = new QPushButton(QString::fromLatin1(texto), SSTab1);
        b->setObjectName(QString::fromLatin1(nombreBoton));
        b->setAutoDefault(false);
        Poner(b, 6480, t, 1935, 405);
        return b;
    };
    CmdConnect = boton("CmdConnect", "Conectar...", 360);
    CmdAct = boton("CmdAct", "Actualizar...", 900);
    cmdCerrar = boton("cmdCerrar", "Cerrar", 2400);
    CmdAct->setEnabled(false);

    Picture2 = new QFrame(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Poner(Picture2, 120, 3240, 8655, 735);
    // The strip starts at 3240, clear of the tab frame, which ends at 120 + 3000 = 3120.
    CrearProgreso(Picture2, QRect(0, 300, 8655, 375), QRect(0, 0, 8655, 255));

    connect(CmdConnect, &QPushButton::clicked, this,
            [this] { StepRunner::guardEvent(QStringLiteral("CmdConnect_Click"), [this] { CmdConnect_Click(); }); });
    // CmdAct_Click is pure virtual here; the call is made at click time, when the derived dialog
    // is complete, and so reaches its override.
    connect(CmdAct, &QPushButton::clicked, this,
            [this] { StepRunner::guardEvent(QStringLiteral("CmdAct_Click"), [this] { CmdAct_Click(); }); });
    connect(cmdCerrar, &QPushButton::clicked, this, [this] { cmdCerrar_Click(); });
}

// An earlier success is dropped first, so a failed reconnection leaves "Actualizar..." off. Having
// no mirror set is reported like a failed connection.
void MarcoActualizaciones::CmdConnect_Click() {
    CmdAct->setEnabled(false);
    CmdConnect->setEnabled(false);
    if (espejo_ && espejo_->Conectar())
        CmdAct->setEnabled(true);
    else
        Ask::msgBox(QStringLiteral("No se pudo establecer conexión"));
    CmdConnect->setEnabled(true);
}

}  // namespace telvar::sync
