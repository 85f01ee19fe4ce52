#pragma once
// The closing of results: one "CR" voucher that brings every result account of the balances
// view (from the first code of class 4) to zero, books the inventory change of the profit and
// loss statement to "143505" and the result to "360505" (profit) or "361005" (loss or zero).
// One transaction on the window's connection: it stays whole or not at all.
#include "Currency.h"
#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

class CierreResultados {
public:
    // `lineasPyG`: the statement's lines (column `Campo` names "InvInicial" and "InvFinal").
    // Answers the voucher's id, empty when nothing was stored.
    static QString Ejecutar(dbaccess::TsrADO& ed, const ado::RecordsetPtr& lineasPyG);

    // Value of a statement line: its columns 4 to 7, empty ones as 0.
    static Currency ValorLinea(ado::Recordset& rs);
};

}  // namespace telvar::accounting
