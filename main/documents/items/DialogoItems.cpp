#include "DialogoItems.h"

#include "BarraEstado.h"
#include "DlgPersonal.h"
#include "VbFormat.h"
#include "mFacturacion.h"

#include <QCloseEvent>
#include <QLayout>
#include <algorithm>

namespace telvar::documents::items {

DialogoItems::DialogoItems(QWidget* parent) : QDialog(parent), barra_(new BarraEstado(4, this)) {
    setSizeGripEnabled(false);
}

DialogoItems::~DialogoItems() = default;

void DialogoItems::PonerBarraEstado(QWidget* contenedor) {
    if (contenedor && contenedor->layout()) contenedor->layout()->addWidget(barra_);
}

void DialogoItems::PosRS() {
    long long posicion = 0;
    long long filas = 0;
    if (RsPrimary && RsPrimary->State() != 0) {
        filas = RsPrimary->RecordCount();
        if (!RsPrimary->isBOF() && !RsPrimary->isEOF()) posicion = std::max<long long>(0, RsPrimary->AbsolutePosition());
    }
    barra_->TextoPanel(1, QString::number(posicion) + QStringLiteral(" / ") + QString::number(filas));
}

void DialogoItems::PanelPrecio() {
    barra_->TextoPanel(2, QStringLiteral("PV: ") + VbFormat::format(Variant(PrecioLis), QStringLiteral("Currency")));
}

void DialogoItems::PanelExisGlobal() {
    barra_->TextoPanel(3, QStringLiteral("Exis. Glob: ") + VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard")));
}

void DialogoItems::PanelExisLocal() {
    barra_->TextoPanel(4, QStringLiteral("Exis. Local: ") + VbFormat::format(Variant(ExisLoc), QStringLiteral("Standard")));
}

bool DialogoItems::PuedeDescargar() {
    if (!Agregando && !Editando) return true;
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("Advertencia..."),
        QStringLiteral("Este documento esta en modo Edicion, si lo cierra perdera los cambios no guardados"),
        QStringLiteral("Salir de todas maneras; Regresar al documento"), 1, 0);
    if (r != 0) return false;
    CancelarItem();
    return true;
}

void DialogoItems::Terminar(const QString& codigoPendiente) {
    if (Agregando) {
        if (codigoPendiente.trimmed().isEmpty()) CancelarItem();
        else if (!GuardarItem()) return;
    }
    if (!mFacturacion::RegistrarMediosPago(Llave.toText(), TotalDocumento(), VariableFP)) return;
    if (!PuedeDescargar()) return;
    Imprimir = true;
    hide();
    QDialog::done(Accepted);
}

void DialogoItems::closeEvent(QCloseEvent* e) {
    if (!PuedeDescargar()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void DialogoItems::reject() {
    if (!PuedeDescargar()) return;
    QDialog::reject();
}

}  // namespace telvar::documents::items
