/*
 * Fills a fixed-size window with a column of field controls, one for each index found in the main
 * section's field definitions. The constructor places member 0 by hand and then runs Cargar, which
 * adds the missing members and binds every definition to its control. campos_ and geometria_ are
 * filled under the same indexes, and the second must already hold member 0 when Cargar starts.
 */
#include "dlgDatos.h"

#include "ClassFactory.h"
#include "SesionPrg.h"
#include "TsrTwips.h"
#include "cAplicacion.h"

#include <QPushButton>

namespace telvar::dataforms {

dlgDatos::dlgDatos(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Dialog Caption"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TsrTwips::toPixels(kAncho), TsrTwips::toPixels(kAlto));

    // Member 0 is part of the design.
    Campo* primero = CargarMiembro(0);
    // Kept in twips so that later members are placed from exact figures and not from rounded
    // pixels.
    geometria_[0] = QRect(120, 120, 4815, 495);
    primero->setGeometry(TsrTwips::toPixels(120, 120, 4815, 495));

    ok_ = new QPushButton(QStringLiteral("Aceptar"), this);
    ok_->setGeometry(TsrTwips::toPixels(3240, 2640, 1215, 375));
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel_->setGeometry(TsrTwips::toPixels(4560, 2640, 1215, 375));
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);

    Cargar();
}

Campo* dlgDatos::CargarMiembro(int i) {
    auto* c = new Campo(this);
    c->setObjectName(QStringLiteral("Campos_%1").arg(i));
    campos_.insert(i, c);
    return c;
}

void dlgDatos::Cargar() {
    frm_ = AplicacionSesion().FormLoad;
    if (!frm_) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    appdef::cCampos& campos = frm_->SeccionM().Campos();
    for (int n = 1; n <= campos.Count(); ++n) {
        const appdef::cCampoPtr def = campos.Item(n);
        if (!def) continue;
        const int i = def->Index;
        if (i < 0) throw VbError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(i));
        // A definition whose index is already loaded reuses that control; if two share an index,
        // the later one stays bound.
        if (!campos_.contains(i)) {
            // Below member i - 1, which is the lowest member while indexes come in order
            // without gaps; otherwise below the lowest member, so that none overlap.
            int anterior = geometria_.firstKey();
            for (auto it = geometria_.cbegin(); it != geometria_.cend(); ++it)
                if (it.value().top() > geometria_.value(anterior).top()) anterior = it.key();
            const QRect base = geometria_.value(anterior);
            // Member 0 has top 120 and height 495, so member 1 gets 120 + 495 + 120 = 735 and
            // member 2 gets 1350.
            const QRect g(base.left(), base.top() + base.height() + kSeparacion, base.width(), base.height());
            Campo* c = CargarMiembro(i);
            geometria_[i] = g;
            c->setGeometry(TsrTwips::toPixels(g.left(), g.top(), g.width(), g.height()));
            c->setVisible(true);
        }
        campos_[i]->cmp = def;
    }
}

void RegistrarDlgDatos() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("dlgDatos"), [] { return std::make_unique<dlgDatos>(); });
}

}  // namespace telvar::dataforms
