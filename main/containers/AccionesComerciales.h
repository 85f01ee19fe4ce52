#pragma once
// The commercial-container frame: generation and costing of the container's merchandise
// entries through the container object, and the sale-price liquidation form of the container.
namespace telvar::containers {

class AnfitrionContenedor;

class AccionesComerciales {
public:
    explicit AccionesComerciales(AnfitrionContenedor& host) : host_(host) {}
    void Bt6_2_Click();   // "Generar..."
    void Bt6_3_Click();   // "Costear..."
    void Bt6_4_Click();   // "PrecioVenta..."

private:
    enum class Proceso { Generar, Costear };
    void Ejecutar(Proceso p);

    AnfitrionContenedor& host_;
};

}  // namespace telvar::containers
