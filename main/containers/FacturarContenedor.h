#pragma once
// "Facturar" of the container frame: a consolidated container is billed by posting, one by one,
// its collection accounts (the documents the view "06ContabCC" lists) through the posting engine
// on the window's connection, with a run log offered at the end.
#include <QString>

namespace telvar::containers {

class AnfitrionContenedor;

class FacturarContenedor {
public:
    explicit FacturarContenedor(AnfitrionContenedor& host) : host_(host) {}
    void CmdFacturar_Click();

private:
    AnfitrionContenedor& host_;
};

}  // namespace telvar::containers
