#pragma once
// One table a form section writes: its key column, the key's delimiter and the record state.
#include <QString>

#include "Variant.h"

namespace telvar::appdef {

class TablaPrmt {
public:
    QString Key;
    bool EsNuevo = false;
    bool Editado = false;
    QString CampoLlave;
    QString SepLlave;
    Variant ValorLlave = Variant::null();
};

}  // namespace telvar::appdef
