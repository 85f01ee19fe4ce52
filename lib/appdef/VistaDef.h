#pragma once
// A named view of a form: its parameter declaration and SQL texts.
#include <QString>
#include <memory>

#include "TsrParametros.h"

namespace telvar::appdef {

class VistaDef {
public:
    QString Key;
    QString StrParametros;
    std::shared_ptr<TsrParametros> Parametros = std::make_shared<TsrParametros>();
    QString SqlBrt;
    QString SQL;
};

}  // namespace telvar::appdef
