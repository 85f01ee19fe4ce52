#pragma once
// "Cerrar..." of the closing frame: a consolidator posts the container's result and may close
// it for good; a commercial or SIA company moves the container's caused costs to purchases with
// one closing voucher, written whole or not at all.
#include "Recordset.h"

#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

class AnfitrionContenedor;

class CerrarContenedor {
public:
    explicit CerrarContenedor(AnfitrionContenedor& host) : host_(host) {}
    void cmdCompletarGC_Click();
    // "Ver..." does nothing.
    void cmdVerCC_Click() {}

private:
    void CerrarConsolidador(dbaccess::TsrADO& ed, const QString& salida, const QString& conte);
    void TrasladarCostos(dbaccess::TsrADO& ed, const QString& salida, const QString& conte);
    bool EscribirCierre(dbaccess::TsrADO& ed, const QString& conte);

    AnfitrionContenedor& host_;
};

}  // namespace telvar::containers
