// The document window's layout: the bottom panel tall enough for three subtotal boxes, the
// document number area at the header's top right, and what follows the window's width.
#include <QFrame>
#include <QGroupBox>
#include <QResizeEvent>
#include <algorithm>

#include "Campo.h"
#include "ControlCampo.h"
#include "TsrTwips.h"
#include "frmDocumentosES.h"

namespace telvar::documents {

namespace {
// Design of the number area: the frame, its rounded rectangle and the places of its two fields.
constexpr int kAnchoNumero = 5415, kAltoNumero = 735;
constexpr int kIzqCampoNumero[2] = {120, 1320};
}  // namespace

void frmDocumentosES::DisenoInicial() {
    banda_->setFixedHeight(TsrTwips::toPixels(2310));
    fraInfDere_->resize(fraInfDere_->width(), TsrTwips::toPixels(2175));
    if (fraST_) {
        int ancho = 0;
        for (dataforms::ControlCampo* c : TxtST()->Elementos()) ancho = std::max(ancho, c->AnchoTit() + c->AnchoTxt() + 200);
        fraST_->setGeometry(fraST_->x(), TsrTwips::toPixels(120), std::max(fraST_->width(), TsrTwips::toPixels(ancho)), TsrTwips::toPixels(1965));
    }
    CrearNumero();
}

void frmDocumentosES::CrearNumero() {
    fraNumero_ = new QFrame(marco_);
    fraNumero_->setObjectName(QStringLiteral("fraNumero"));
    auto* forma = new QFrame(fraNumero_);
    forma->setObjectName(QStringLiteral("Shape1"));
    forma->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid palette(highlight); border-radius: 8px; }"));
    // The first two header fields move into the area, side by side; a field wider than its
    // design place pushes the next one right and the area grows, so neither is covered.
    const QList<dataforms::Campo*> campos = Campos();
    int x = kIzqCampoNumero[0], arriba = -1, izquierda = -1;
    for (int k = 0; k < 2 && k < campos.size(); ++k) {
        dataforms::Campo* c = campos[k];
        if (arriba < 0) {
            arriba = c->Top();
            izquierda = c->Left();
        }
        const bool visible = !c->isHidden();
        c->setParent(fraNumero_);
        x = std::max(x, kIzqCampoNumero[k]);
        c->move(TsrTwips::toPixels(x), TsrTwips::toPixels(120));
        c->setVisible(visible);
        if (visible) x += TsrTwips::toTwips(c->width()) + 120;
    }
    const int ancho = std::max(kAnchoNumero, x);
    fraNumero_->resize(TsrTwips::toPixels(ancho), TsrTwips::toPixels(kAltoNumero));
    forma->setGeometry(TsrTwips::toPixels(60), TsrTwips::toPixels(60), TsrTwips::toPixels(ancho - 120), TsrTwips::toPixels(kAltoNumero - 115));
    forma->lower();
    fraNumero_->move(std::max(0, marco_->width() - fraNumero_->width() - TsrTwips::toPixels(100)), TsrTwips::toPixels(120));
    fraNumero_->show();
    if (campos.size() < 2) return;
    // The tab order stays the fields' order.
    QWidget::setTabOrder(campos[0], campos[1]);
    if (campos.size() > 2) QWidget::setTabOrder(campos[1], campos[2]);
    // The fields left below them in their column take the places they left.
    QList<dataforms::Campo*> columna;
    for (int k = 2; k < campos.size(); ++k)
        if (campos[k]->Left() == izquierda && campos[k]->Top() > arriba) columna << campos[k];
    std::sort(columna.begin(), columna.end(), [](auto* a, auto* b) { return a->Top() < b->Top(); });
    int y = arriba;
    for (dataforms::Campo* c : columna) {
        c->setTop(y);
        y += c->Height();
    }
}

void frmDocumentosES::resizeEvent(QResizeEvent* e) {
    frmMaestroDetalles::resizeEvent(e);
    if (fraNumero_) fraNumero_->move(std::max(0, width() - fraNumero_->width() - TsrTwips::toPixels(100)), fraNumero_->y());
    // The lower right area ends 200 twips short of the window's edge, wherever the Items button
    // put its left; the totals keep to its right and the option panels take the rest.
    fraInfDere_->resize(std::max(TsrTwips::toPixels(2500), width() - fraInfDere_->x() - TsrTwips::toPixels(200)),
                        fraInfDere_->height());
    const int anchoST = fraST_ && !fraST_->isHidden() ? fraST_->width() : 0;
    if (fraST_) fraST_->move(std::max(0, fraInfDere_->width() - fraST_->width() - TsrTwips::toPixels(100)), fraST_->y());
    for (int i = 0; i < NumOpciones(); ++i)
        if (QGroupBox* p = Opciones(i); p && !p->isHidden())
            p->resize(std::max(TsrTwips::toPixels(2295), fraInfDere_->width() - anchoST - TsrTwips::toPixels(300)), p->height());
}

}  // namespace telvar::documents
