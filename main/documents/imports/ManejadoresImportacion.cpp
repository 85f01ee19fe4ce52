/*
 * Wires the document window's import, export and synchronising buttons to the tool classes that do
 * the work. RegistrarManejadoresImportacion fills a table from button name to handler and
 * registers it for the incoming and outgoing document tables. A click builds an AnfitrionVentana
 * around the window, then a tool over that host, and calls one member, all inside
 * StepRunner::guardEvent. Host and tool are locals of the click, so no tool state carries over to
 * the next one. The tools reach the window only through the AnfitrionDocumento interface.
 */
#include "ManejadoresImportacion.h"

#include <QAbstractButton>

#include "ActualizarExistencias.h"
#include "AnfitrionDocumento.h"
#include "AutoLlenado.h"
#include "AutoLlenadoGuia.h"
#include "BotonesStandard.h"
#include "CatalogoEntrada.h"
#include "ExportarEntrada.h"
#include "GenerarEntrada.h"
#include "ImportarItems.h"
#include "ManejadoresVentana.h"
#include "Sincronizacion.h"
#include "frmDocumentosES.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "VentanasDatos.h"

namespace telvar::documents::imports {

namespace {

// The document window as the tools see it.
class AnfitrionVentana : public AnfitrionDocumento {
public:
    // Holds a plain reference, so the window must outlive the host; the handlers here keep to that
    // by creating the host on the stack of the click.
    explicit AnfitrionVentana(forms::VentanaDatos& v) : v_(v) {}
    // Botones may be null, and the accessors that depend on it then answer with nullptr, an empty
    // Variant, the given default or false, so the tools must test what they get.
    ado::RecordsetPtr ConjuntoDatos() override { return v_.Botones ? v_.Botones->ConjuntoDatos() : nullptr; }
    ado::RecordsetPtr cr2() override { return v_.Botones ? v_.Botones->cr2() : nullptr; }
    Variant IdRS() override { return v_.Botones ? v_.Botones->IdRS : Variant(); }
    dbaccess::TsrADO* EntornoDatos() override { return v_.Botones ? v_.Botones->EntornoDatos() : nullptr; }
    Variant Field(const QString& campo, const Variant& defecto) override {
        return v_.Botones ? v_.Botones->Field(campo, defecto) : defecto;
    }
    void Refrescar() override {
        if (v_.Botones) v_.Botones->Refrescar();
    }
    void Enlazar() override {
        if (v_.Botones) v_.Botones->Enlazar();
    }
    appdef::cFormulario* FrmCfg() override { return v_.FrmCfg.get(); }
    QString TextoBoton(const QString& boton) override {
        QAbstractButton* b = v_.BotonOpcion(boton);
        return b ? b->text() : QString();
    }
    void setTextoBoton(const QString& boton, const QString& texto) override {
        if (QAbstractButton* b = v_.BotonOpcion(boton)) b->setText(texto);
    }
    bool EnEdicion() override { return v_.Botones && (v_.Botones->EsNuevo() || v_.Botones->EsEditado()); }
    QString Caption() override { return v_.windowTitle(); }
    dbaccess::TsrADO* ConnOS() override {
        // Only a frmDocumentosES carries a second connection. For another kind of window the cast
        // gives null and the tools see no connection at all.
        const auto* d = qobject_cast<const frmDocumentosES*>(&v_);
        return d ? d->ConnOS() : nullptr;
    }

private:
    forms::VentanaDatos& v_;
};

// A button's click: the tool `O` over the window, its member `metodo`, under the trap.
template <class O>
std::function<void(forms::VentanaDatos&)> Clic(const char* nombre, void (O::*metodo)()) {
    const QString evento = QString::fromLatin1(nombre) + QStringLiteral("_Click");
    // The closure outlives this call, so it captures the member pointer and the finished event
    // name by value.
    return [metodo, evento](forms::VentanaDatos& v) {
        StepRunner::guardEvent(evento, [&] {
            AnfitrionVentana host(v);
            O herramienta(host);
            (herramienta.*metodo)();
        });
    };
}

}  // namespace

// Not the same tool as the cmdSinccro button registered below: this one reads through the window's
// open second connection, that one opens a database file.
void SincronizarSegundaBD(forms::VentanaDatos& v) {
    StepRunner::guardEvent(QStringLiteral("cmdSincro_Click"), [&] {
        AnfitrionVentana host(v);
        Sincronizacion(host).cmdSincro_Click();
    });
}

void RegistrarManejadoresImportacion() {
    forms::Manejador m;
    m.ventana = forms::TipoVentana::MaestroDetalles;
    m.botones.insert(QStringLiteral("CmdGenerarEntrada"), Clic("CmdGenerarEntrada", &GenerarEntrada::CmdGenerarEntrada_Click));
    m.botones.insert(QStringLiteral("GenerarEM"), Clic("GenerarEM", &GenerarEntrada::GenerarEM_Click));
    m.botones.insert(QStringLiteral("Bt5_1"), Clic("Bt5_1", &ExportarEntrada::Bt5_1_Click));
    m.botones.insert(QStringLiteral("CmdActualizarExist"),
                     Clic("CmdActualizarExist", &ActualizarExistencias::CmdActualizarExist_Click));
    // "Autollenar *" has no handler: it stays disabled.
    m.botones.insert(QStringLiteral("cmdAutollenar"), Clic("cmdAutoLlenar", &AutoLlenadoGuia::cmdAutoLlenar_Click));
    m.botones.insert(QStringLiteral("cmdNomF"), Clic("cmdNomF", &CatalogoEntrada::cmdNomF_Click));
    m.botones.insert(QStringLiteral("cmdSinccro"), Clic("cmdSinccro", &Sincronizacion::cmdSinccro_Click));
    m.botones.insert(QStringLiteral("cmdImpFC"), Clic("cmdImpFC", &ImportarItems::cmdImpFC_Click));
    // Clic only takes members without arguments, so these two get their own closure. The index is
    // captured by value: CmdEM(0) passes 0 and CmdEM(1) passes 1.
    for (int i = 0; i < 2; ++i)
        m.botones.insert(QStringLiteral("CmdEM(%1)").arg(i), [i](forms::VentanaDatos& v) {
            StepRunner::guardEvent(QStringLiteral("CmdEM_Click"), [&] {
                AnfitrionVentana host(v);
                AutoLlenado(host).CmdEM_Click(i);
            });
        });
    // Document windows only: other master-detail windows have buttons of these names.
    for (const char* tabla : {"documentosentrada", "documentossalida"})
        forms::ManejadoresVentana::Registrar(forms::ClaveManejador::TablaPri, QString::fromLatin1(tabla), m);
}

}  // namespace telvar::documents::imports
