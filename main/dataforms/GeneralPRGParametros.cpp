/*
 * Runs the parameter dialog modally on the caller's own collection, passed by pointer, and returns
 * its accept flag.
 */
#include "GeneralPRGParametros.h"

#include "dlgParametros.h"

#include <QApplication>

namespace telvar::GeneralPRG {

bool PedirParametros(TsrParametros& parametros) {
    dataforms::dlgParametros dlg(QApplication::activeWindow());
    dlg.Parametros = &parametros;
    dlg.CargarCamposOk = false;
    dlg.exec();
    return dlg.Ok;
}

}  // namespace telvar::GeneralPRG
