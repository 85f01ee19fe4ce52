#pragma once
// "Actualizar existencias..." of the orders' panel: every product's global stock, as the named
// view "01ExistGlbTMP" computes it, copied into `productos.ExistTmp` by one update; the column
// is added the first time.
namespace telvar::documents::imports {

class AnfitrionDocumento;

class ActualizarExistencias {
public:
    explicit ActualizarExistencias(AnfitrionDocumento& host) : host_(host) {}
    void CmdActualizarExist_Click();

private:
    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
