/*
 * Registers the three communication windows through their own Registrar, and TsrSMS with a
 * function that makes a new object per call.
 */
#include "RegistrarComms.h"

#include "ClassFactory.h"
#include "FrmConfigRS232.h"
#include "TsrSMS.h"
#include "frmCartas.h"
#include "frmMail.h"

namespace telvar::comms {

void RegistrarVentanasComms() {
    frmMail::Registrar();
    FrmConfigRS232::Registrar();
    frmCartas::Registrar();
    ClassFactory::registerClass<TsrSMS>(QStringLiteral("TsrSMS"), [] { return std::make_unique<TsrSMS>(); });
}

}  // namespace telvar::comms
