/*
 * Converts a control's geometry between pixels and twips, selects a value box's text on entry, and
 * grows a control array by copying element 0. Load appends in index order: it configures the new
 * control through the virtual setters of its kind, then links it into the tab order behind its
 * predecessor. The array keeps QPointers, so a destroyed control reads as null while its slot
 * still counts.
 */
#include "ControlCampo.h"

#include "TsrTwips.h"
#include "VbError.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace telvar::dataforms {

int ControlCampo::Top() const { return TsrTwips::toTwips(y()); }
void ControlCampo::setTop(int twips) { move(x(), TsrTwips::toPixels(twips)); }
int ControlCampo::Left() const { return TsrTwips::toTwips(x()); }
void ControlCampo::setLeft(int twips) { move(TsrTwips::toPixels(twips), y()); }
int ControlCampo::Height() const { return TsrTwips::toTwips(height()); }
void ControlCampo::setHeight(int twips) { resize(width(), TsrTwips::toPixels(twips)); }

void ControlCampo::SeleccionarAlEntrar(QLineEdit* caja) {
    caja->selectAll();
    // The zero-delay timer selects again once control is back in the event loop; the focus test
    // skips a box already left by then.
    QTimer::singleShot(0, caja, [c = QPointer<QLineEdit>(caja)] {
        if (c && c->hasFocus()) c->selectAll();
    });
}

ArregloCampos::ArregloCampos(ControlCampo* elemento0) {
    if (elemento0) elementos_ << elemento0;
}

ControlCampo* ArregloCampos::Item(int i) const { return i >= 0 && i < elementos_.size() ? elementos_[i].data() : nullptr; }

QList<ControlCampo*> ArregloCampos::Elementos() const {
    QList<ControlCampo*> out;
    for (const auto& e : elementos_) out << e.data();
    return out;
}

ControlCampo* ArregloCampos::Load(int i) {
    if (Item(i)) throw VbError(360, QStringLiteral("Object already loaded"));
    ControlCampo* base = Item(0);
    // With elements 0 to 2 loaded, Load(3) passes and Load(5) raises 340.
    if (!base || i != elementos_.size()) throw VbError(340, QStringLiteral("Control array element does not exist"));
    ControlCampo* c = base->NuevoVacio(base->parentWidget());
    c->hide();
    c->setAnchoTit(base->AnchoTit());
    c->setAnchoTxt(base->AnchoTxt());
    c->setAnchoDes(base->AnchoDes());
    c->setEstilo(base->Estilo());
    c->setTipoDatos(base->TipoDatos());
    c->setFormatoCampo(base->FormatoCampo());
    c->setAlineacion(base->Alineacion());
    c->setVisibleTitulo(base->VisibleTitulo());
    c->setVisibleDescripcion(base->VisibleDescripcion());
    c->setVisibleTexto(base->VisibleTexto());
    c->resize(base->size());
    c->move(base->pos());
    ControlCampo* anterior = Item(i - 1);
    QWidget::setTabOrder(anterior, c);
    c->setTabIndex(anterior->TabIndex() + 1);
    // Makes room for c's number: with the predecessor at 3, c takes 4 and elements at 4 and 7
    // become 5 and 8.
    for (const auto& e : elementos_)
        if (e && e != anterior && e->TabIndex() > anterior->TabIndex()) e->setTabIndex(e->TabIndex() + 1);
    elementos_ << c;
    return c;
}

}  // namespace telvar::dataforms
