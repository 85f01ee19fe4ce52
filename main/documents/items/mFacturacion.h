#pragma once
// The split of a "MULTIPLE" payment over the payment forms allowed for sales.
#include "Currency.h"

#include <QString>

namespace telvar::documents::mFacturacion {

// Asks the amount paid with each sales payment form (the amounts stored for the document are
// the defaults) until they add up to `Total` within 0.1, then writes them to documentossal_fp
// in one transaction: a form given 0 loses its row. True at once for a payment form other than
// "MULTIPLE" and after the split was written; false when the user cancelled, when the payment
// forms cannot be read and when the split could not be written (nothing of it stays).
bool RegistrarMediosPago(const QString& IdDoc, Currency Total, const QString& FormaPago);

}  // namespace telvar::documents::mFacturacion
