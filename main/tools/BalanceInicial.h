#pragma once
// The initial balances' panel ("Ingresar...", "Consolidar") and the accounts' "Ajustar CPE":
// the initial-balance vouchers open only in the initial month; their per-account summary is
// shown read-only; root's adjustment balances in local currency the vouchers of the first
// quarter of 2010 that touch the foreign-currency payable.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class BalanceInicial {
public:
    explicit BalanceInicial(AnfitrionHerramienta& host) : host_(host) {}
    void cmdIngresar_Click();
    void cmdCosolidarIN_Click();
    void cmdACPE_Click();

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
