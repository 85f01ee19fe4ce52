#pragma once
// One program parameter of the session (a row of `parametros` or one of the program's own).
#include <QString>
#include <cstdint>

#include "AppEnums.h"
#include "Variant.h"

namespace telvar::appdef {

class cParametroGral {
public:
    std::uint8_t Index = 0;
    QString Nombre;
    QString Titulo;
    QString Formato;
    Variant Valor;
    QString Tipo;
    cTipoD TipoEnum = TextoSL;
    int TipoAdo = 0;
    QString ValorPred;

    const QString& ID() const { return id_; }
    // The first name given stays.
    void setID(const QString& v) {
        if (!idSet_) {
            id_ = v;
            idSet_ = true;
        }
    }

private:
    QString id_;
    bool idSet_ = false;
};

}  // namespace telvar::appdef
