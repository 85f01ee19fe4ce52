/*
 * Answers the sales code from plain public fields that a test fills in, so questions about fields,
 * stock and warehouses need no window. Only keys and saves go further: NuevaLlave and
 * GuardarGenerado both work through the one GuardarDocumento that Guardar() builds on the test's
 * connection. A test therefore sets the connection first, then the document type, then the values
 * to be read. Counters such as refrescos record the calls that have no other effect here.
 */
#pragma once
// The document window as the sales procedures see it, for tests: a few master fields, a total
// box, stocks by product and the real save of a document on the test connection.
#include <QMap>
#include <functional>
#include <memory>

#include "GuardarDocumento.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "Ventas.h"

namespace telvar::test {

class HostPrueba : public documents::HostVentas {
public:
    // Not owned. It must be set before Tipo(), which hands the pointer to the source, and before
    // the first save or new key, which dereferences it.
    dbaccess::TsrADO* ed = nullptr;
    std::unique_ptr<dbaccess::TsrFuente> fuente;
    // Keys must be lower case: lookups lower the name asked for, so an entry stored as
    // "CodTercero" would never be found.
    QMap<QString, Variant> campos;
    QString id = QStringLiteral("D1");
    bool nuevo = false, editado = false;
    Currency total;
    bool totalLeible = true;
    Currency totalDoc;
    // Stock of a product: local (at any warehouse asked) and global.
    QMap<QString, std::pair<double, double>> existencias;
    QStringList bodegas;
    bool enBodegaActiva = true;
    int refrescos = 0;
    bool clientesVendedores = false;
    int enlaces = 0, despuesDeGuardar = 0;
    // Runs when a generated document is about to be saved (another session's work meanwhile).
    std::function<void()> antesDeGuardar;
    std::unique_ptr<documents::GuardarDocumento> guardar;

    void Tipo(const QString& t) {
        fuente = std::make_unique<dbaccess::TsrFuente>();
        fuente->ED = ed;
        fuente->setID(t);
    }
    dbaccess::TsrADO* ED() override { return ed; }
    QString TablaPri() override { return QStringLiteral("DocumentosSalida"); }
    bool ExisteCampo(const QString& n) override { return campos.contains(n.toLower()); }
    Variant ValorCampo(const QString& n) override { return campos.value(n.toLower()); }
    void PonerCampo(const QString& n, const Variant& v) override { campos[n.toLower()] = v; }
    QString IdRS() override { return id; }
    bool EsNuevo() override { return nuevo; }
    bool EsEditado() override { return editado; }
    dbaccess::TsrFuente* Fuente() override { return fuente.get(); }
    bool SubTotal(const QString&, Currency& v) override {
        v = totalLeible ? total : Currency();
        return totalLeible;
    }
    Currency& TotalDocumento() override { return totalDoc; }
    QString Titulo() override { return QStringLiteral("Factura"); }
    // The warehouse number is ignored. With {4, 6}, "LOCAL" in any case gives 4 and another scope
    // gives 6; a product not listed has 0 in both.
    Decimal fExist(const QString& Codigo, const QString& Ambito, int) override {
        const auto e = existencias.value(Codigo);
        return Decimal::fromDouble(Ambito.compare(QStringLiteral("LOCAL"), Qt::CaseInsensitive) == 0 ? e.first : e.second);
    }
    QStringList BodegasFacturacion() override { return bodegas; }
    bool GenerarEnBodegaActiva() override { return enBodegaActiva; }
    void Refrescar() override { ++refrescos; }
    bool NuevaLlave(const QString& tabla, const QString& tercero, int registro, QString& llave) override {
        return Guardar().AntesDeInsertar(tabla, llave, tercero, registro);
    }
    // The hook stays set after a save, so it runs again on the next one until replaced. cancel
    // starts true, so the save counts as failed unless Guardando clears it.
    bool GuardarGenerado(scripts::cScriptSQL& vSQL, dbaccess::TsrFuente* f, int puesto) override {
        if (antesDeGuardar) antesDeGuardar();
        bool cancel = true;
        Guardar().Guardando(vSQL, true, cancel, f, puesto, true, nullptr);
        return !cancel;
    }
    bool HayRegistro() override { return !id.isEmpty(); }
    bool ClientesVendedores() override { return clientesVendedores; }
    void Enlazar() override { ++enlaces; }
    void DespuesDeGuardar() override { ++despuesDeGuardar; }
    // Built on first use and then kept, so changing ed afterwards does not rebuild it.
    documents::GuardarDocumento& Guardar() {
        if (!guardar) guardar = std::make_unique<documents::GuardarDocumento>(*ed);
        return *guardar;
    }
};

}  // namespace telvar::test
