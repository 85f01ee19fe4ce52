#pragma once
// Program-wide values of the main program that are not part of the session record: flags the
// windows share, the locale separators read at start and the objects the main window creates.
#include <QString>

namespace telvar::shell {

struct DatosRegional {
    QString SepDecimal;
    QString SepMiles;
    QString SepFecha;
    QString FormatoFecha;   // short date pattern, upper-cased
};

struct ValoresPrograma {
    DatosRegional Regional;
    // A voucher whose absolute debit-credit difference is at least this (and not 0) is unbalanced.
    double DiferenciaMaxima = 1;
    bool SincroAbierta = false;
    // Leaving allowed: the user confirmed the exit, or a data form finished loading.
    bool PermitirSalir = false;
    // Product-lookup view last chosen in the item dialogs.
    QString UltimaVistaItems;
    // A development run shows the "Test" menu.
    bool Desarrollo = false;
};

ValoresPrograma& Programa();

} // namespace telvar::shell
