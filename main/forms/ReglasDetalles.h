#pragma once
// Follow-up work of the master-detail window after a save that no save map can express: the
// balance of a saved voucher kept in its Ok flag, the documents of a saved container.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

// The voucher state after a save, as the window's two labels show it.
struct EstadoComprobante {
    bool consultado = false;   // the balance could be read (Ok was decided)
    bool ok = false;
    QString motivo;            // why a voucher is temporary (may be empty)
    bool anulado = false;
    bool inicial = false;      // "IN": every initial-balance voucher of the branch together
    // Captions and visibility of lblEstadoTrans and lblBalanceo.
    bool estadoVisible = false;
    QString estadoTexto;
    bool balanceoVisible = false;
    QString balanceoTexto;
};

// When the balance check runs: after a save or after Cancel the user is told why a voucher is
// temporary; on display nothing is said. After Cancel annulled initial-balance vouchers are left
// out of the "IN" sums.
enum class MomentoBalance { Guardado, Cancelado, Mostrado };

// Decides and records Ok of the saved voucher `idRS` of type `tipo` (or of all "IN" vouchers of
// the branch), tells why a voucher was kept as temporary, and says what the labels show.
// `tolerancia`: a difference at least this large (and not 0) unbalances.
EstadoComprobante ComprobarBalance(dbaccess::TsrADO& ed, const QString& tipo, const QString& idRS, bool anulado,
                                   int sucursal, double tolerancia, MomentoBalance momento = MomentoBalance::Guardado);

// The container form ("05_CONTENEDORES"): its entry documents whose goods are all dispatched,
// and its exit documents, become 'ENVIADO' when the container `salida` is closed or in transit
// ("CERRADO", "TRANSITO"), else 'PROCESO'. Each statement runs by itself; false after the
// message when the dispatched goods cannot be read (no state changes then).
bool EstadoDocumentosContenedor(dbaccess::TsrADO& ed, const QString& salida, const QString& estado);

}  // namespace telvar::forms
