#pragma once
// "Preparar" of the container frame: a consolidated container is made ready for billing by
// cubic measure. The user's rights decide which options are offered (auto-liquidation through
// the server procedure, changes to the measures); the cubic-measure form then opens for the
// container, read-only or editable.
#include <QString>

namespace telvar::containers {

class AnfitrionContenedor;

class PrepararContenedor {
public:
    explicit PrepararContenedor(AnfitrionContenedor& host) : host_(host) {}
    void cmdPreparar_Click();

private:
    bool LeerContenedor();
    bool Autorizar();
    void Autoliquidar();
    void AbrirCubicajes();

    AnfitrionContenedor& host_;
    QString llave_;     // the record's first column
    QString salida_;    // the record's Salida
    bool facturado_ = false;
    bool autoliquidar_ = false;
    bool permitirCambios_ = false;
};

}  // namespace telvar::containers
