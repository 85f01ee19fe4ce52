#pragma once
// The checks before a voucher is edited by hand in the master-detail window: an approved voucher
// is refused, a voucher without month code takes the one of its date, and a pre-approved voucher
// has its pre-approval reverted (with the permission "12_111") before it can change.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

class EdicionComprobante {
public:
    // Handler of the engine's EditarRegistro on vouchers: Ok false keeps the record read-only.
    static void AntesDeEditar(dbaccess::TsrADO& ed, const QString& idTransaccion, bool& Ok);
};

}  // namespace telvar::accounting
