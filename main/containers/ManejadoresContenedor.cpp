/*
 * Connects the container buttons of a master-detail window to the operations that carry them out.
 * A click wraps the window in an adapter, builds a fresh operation over it and runs one member
 * function, so state kept in the operation or the adapter is lost when the click ends. The
 * registration also attaches a hook that puts the shared view service back on the session's
 * connection when a window goes away.
 */
#include "ManejadoresContenedor.h"

#include "AccionesComerciales.h"
#include "AnfitrionContenedor.h"
#include "BotonesStandard.h"
#include "Campo.h"
#include "CerrarContenedor.h"
#include "EstadosContenedor.h"
#include "ExportarContenedor.h"
#include "ImportarDatosCompra.h"
#include "FacturarContenedor.h"
#include "SesionPrg.h"
#include "TrasladarContenedor.h"
#include "VincularLibro.h"
#include "TsrVistas.h"
#include "ManejadoresVentana.h"
#include "PrepararContenedor.h"
#include "VentanasDatos.h"

namespace telvar::containers {

namespace {

// The master-detail window as the container operations see it.
class AnfitrionVentana : public AnfitrionContenedor {
public:
    explicit AnfitrionVentana(forms::VentanaDatos& v) : v_(v) {}
    // The window may have no button object, so each member that needs it tests first and answers
    // null, empty or false. An operation must therefore be ready for a null recordset or
    // connection.
    ado::RecordsetPtr ConjuntoDatos() override { return v_.Botones ? v_.Botones->ConjuntoDatos() : nullptr; }
    Variant IdRS() override { return v_.Botones ? v_.Botones->IdRS : Variant(); }
    dbaccess::TsrADO* EntornoDatos() override { return v_.Botones ? v_.Botones->EntornoDatos() : nullptr; }
    ado::RecordsetPtr cr2() override { return v_.Botones ? v_.Botones->cr2() : nullptr; }
    Variant Campos(int i) override {
        const auto campos = v_.Campos();
        // A negative or too large index, or a null entry, gives an empty Variant, so the caller
        // cannot tell an absent field from an empty one.
        return i >= 0 && i < campos.size() && campos[i] ? campos[i]->Valor() : Variant();
    }
    QString CampoTexto(int i) override {
        const auto campos = v_.Campos();
        return i >= 0 && i < campos.size() && campos[i] ? campos[i]->Texto().toText() : QString();
    }
    QString CampoDescripcion(int i) override {
        const auto campos = v_.Campos();
        return i >= 0 && i < campos.size() && campos[i] ? campos[i]->Descripcion() : QString();
    }
    bool EsNuevo() override { return v_.Botones && v_.Botones->EsNuevo(); }
    bool EsEditado() override { return v_.Botones && v_.Botones->EsEditado(); }
    void Refrescar() override {
        if (v_.Botones) v_.Botones->Refrescar();
    }
    QString Titulo() override { return v_.windowTitle(); }

private:
    // Borrowed, not owned: the adapter must not outlive the window it wraps.
    forms::VentanaDatos& v_;
};

// A button's click: the operation `O` over the window, its member `metodo`.
template <class O>
std::function<void(forms::VentanaDatos&)> Clic(void (O::*metodo)()) {
    // Only the member pointer is captured. The host is declared before the operation that refers
    // to it, so it is also destroyed after it.
    return [metodo](forms::VentanaDatos& v) {
        AnfitrionVentana host(v);
        O operacion(host);
        (operacion.*metodo)();
    };
}

}  // namespace

void RegistrarManejadoresContenedor() {
    forms::Manejador m;
    m.ventana = forms::TipoVentana::MaestroDetalles;
    // Billing leaves the shared view service on the window's connection; it goes back to the
    // session's when the window closes.
    m.adjuntar = [](forms::VentanaDatos& v) {
        // The connection is read now because QObject emits `destroyed` from its own destructor,
        // when the window's derived part no longer exists. The handler only compares this pointer
        // and does not use what it points to.
        dbaccess::TsrADO* propio = v.Botones ? v.Botones->EntornoDatos() : nullptr;
        if (!propio) return;
        QObject::connect(&v, &QObject::destroyed, [propio] {
            dataforms::TsrVistas& vistas = dataforms::VistasAPP();
            // If the service has meanwhile been moved to another connection, that choice is left
            // alone.
            if (vistas.EntornoDatos() == propio) vistas.setEntornoDatos(Sesion().fmED);
        });
    };
    m.botones.insert(QStringLiteral("CmdFacturar"), Clic(&FacturarContenedor::CmdFacturar_Click));
    m.botones.insert(QStringLiteral("cmdPreparar"), Clic(&PrepararContenedor::cmdPreparar_Click));
    m.botones.insert(QStringLiteral("cmdTrasladar"), Clic(&TrasladarContenedor::cmdTrasladar_Click));
    m.botones.insert(QStringLiteral("CmdOpcConte"), Clic(&EstadosContenedor::CmdOpcConte_Click));
    m.botones.insert(QStringLiteral("cmdImportarDF"), Clic(&EstadosContenedor::cmdImportarDF_Click));
    m.botones.insert(QStringLiteral("cmdCompletarGC"), Clic(&CerrarContenedor::cmdCompletarGC_Click));
    m.botones.insert(QStringLiteral("cmdVerCC"), Clic(&CerrarContenedor::cmdVerCC_Click));
    m.botones.insert(QStringLiteral("Bt5_1"), Clic(&ExportarContenedor::Bt5_1_Click));
    m.botones.insert(QStringLiteral("cmdVincular"), Clic(&VincularLibro::cmdVincular_Click));
    // The commercial frame's export is the same export.
    m.botones.insert(QStringLiteral("Bt6_1"), Clic(&ExportarContenedor::Bt5_1_Click));
    m.botones.insert(QStringLiteral("CmdImportarDatos"), Clic(&ImportarDatosCompra::CmdImportarDatos_Click));
    m.botones.insert(QStringLiteral("Bt6_2"), Clic(&AccionesComerciales::Bt6_2_Click));
    m.botones.insert(QStringLiteral("Bt6_3"), Clic(&AccionesComerciales::Bt6_3_Click));
    m.botones.insert(QStringLiteral("Bt6_4"), Clic(&AccionesComerciales::Bt6_4_Click));
    forms::ManejadoresVentana::Registrar(forms::ClaveManejador::TablaPri, QStringLiteral("contenedores"), std::move(m));
}

}  // namespace telvar::containers
