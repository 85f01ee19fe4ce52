/*
 * Sets the members of a field that need more than an assignment: the type also decides the quote
 * put around values, the position text is split over several members, and the two identifiers
 * silently ignore later calls.
 */
#include "cCampo.h"

#include <QStringList>
#include <cmath>

#include "VbConvert.h"
#include "VbError.h"

namespace telvar::appdef {

void cCampo::setID(const QString& v) {
    if (idSet_) return;
    id_ = v;
    idSet_ = true;
}

void cCampo::setIndexCmp(std::int16_t v) {
    if (indexCmpSet_) return;
    indexCmp_ = v;
    indexCmpSet_ = true;
}

void cCampo::setTipo(const QString& v) {
    vTipo = v.toUpper();
    const bool conComilla = vTipo == u"TEXTO" || vTipo == u"TEXTOSL" || vTipo == u"TEXTOML" || vTipo == u"FECHA";
    SepTD = conComilla ? QStringLiteral("'") : QString();
}

void cCampo::setPosicion(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return;
    PosCol = t;
    const QStringList partes = t.split(u':');
    const QString ajuste = partes[0].trimmed();
    Ajuste = ajuste.isEmpty() ? QStringLiteral("N") : ajuste;
    if (partes.size() > 1) {
        const double fila = std::nearbyint(VbConvert::val(partes[1].trimmed()));  // halves to even
        if (fila < 0 || fila > 255) throw VbError(6, QStringLiteral("Overflow"));
        Fila = static_cast<std::uint8_t>(fila);
    }
    // With one or two parts, such as "N:2", both percentages go back to -1. "N:2:10-30" gives row
    // 2, position 10 and width 30.
    if (partes.size() < 3) {
        PorcentPosX = -1.0f;
        PorcentAncho = -1.0f;
        return;
    }
    const QStringList piezas = partes[2].trimmed().split(u'-');
    PorcentPosX = float(VbConvert::val(piezas[0]));
    // Without a dash the width keeps the value it had.
    if (piezas.size() > 1) PorcentAncho = float(VbConvert::val(piezas[1]));
}

void cCampo::Inicializar() {
    valorAnterior_ = Variant(ValorPred);
    fueModificado_ = false;
}

}  // namespace telvar::appdef
