/*
 * Connects buttons of the master window to the tool classes. Registration fills a table from
 * button name to function; a click runs that function, which goes through Ejecutar, wraps the
 * window in an AnfitrionVentana and calls one method of a tool built for that click. The tools
 * therefore work against the AnfitrionHerramienta interface and not the window class. Ejecutar
 * keeps the window disabled and marked as busy for the length of the run.
 */
#include "ManejadoresHerramientas.h"

#include <QPointer>

#include "AnfitrionHerramienta.h"
#include "BotonesStandard.h"
#include "Campo.h"
#include "ConsultaPuntos.h"
#include "ConteoFisico.h"
#include "ConvertirUnidades.h"
#include "BalanceInicial.h"
#include "CostosPreciosVenta.h"
#include "EliminarArticulo.h"
#include "ExportarVista.h"
#include "GeneralPRG.h"
#include "GeneralPRGParametros.h"
#include "ListaPrecios.h"
#include "ManejadoresVentana.h"
#include "MenusMantenimiento.h"
#include "OpcionesClientes.h"
#include "PedidosImportacion.h"
#include "PlantillasBalance.h"
#include "RejillaEsp.h"
#include "ResolucionesCaja.h"
#include "RolesTercero.h"
#include "VentanasDatos.h"
#include "cScriptSQL.h"
#include "frmUnificar.h"

namespace telvar::tools {

namespace {

// The master window as the tools see it.
class AnfitrionVentana : public AnfitrionHerramienta {
public:
    // Keeps a reference and owns nothing; Ejecutar builds one on its stack for each run. Members
    // that go through Botones answer with null, false or an empty Variant when the window has
    // none.
    explicit AnfitrionVentana(forms::VentanaDatos& v) : v_(v) {}
    dbaccess::TsrADO* EntornoDatos() override { return v_.Botones ? v_.Botones->EntornoDatos() : nullptr; }
    ado::RecordsetPtr ConjuntoDatos() override { return v_.Botones ? v_.Botones->ConjuntoDatos() : nullptr; }
    Variant Field(const QString& columna, const Variant& predeterminado) override {
        auto rs = ConjuntoDatos();
        // Having no rows is answered with the default here. A recordset that is not null also
        // proves that Botones is set, which the next line relies on.
        if (!rs || rs->RecordCount() <= 0) return predeterminado;
        return v_.Botones->Field(columna, predeterminado);
    }
    Variant IdRS() override { return v_.Botones ? v_.Botones->IdRS : Variant(); }
    bool EsNuevo() override { return v_.Botones && v_.Botones->EsNuevo(); }
    bool EsEditado() override { return v_.Botones && v_.Botones->EsEditado(); }
    void Refrescar() override {
        if (v_.Botones) v_.Botones->Refrescar();
    }
    bool EliminarRegistro(bool silencioso) override {
        if (!v_.Botones) return false;
        bool ok = false;
        std::shared_ptr<scripts::cScriptSQL> sentencias;
        v_.Botones->EliminarRegistro(silencioso, ok, sentencias);
        return ok;
    }
    QString TextoCampo(int i) override {
        dataforms::Campo* c = v_.Campo(i);
        return c ? c->Texto().toText() : QString();
    }
    std::optional<QString> TextoCampo(const QString& nombre) override {
        // The first field whose name matches wins. nullopt means there is no such field, a case
        // the overload by index returns as empty text.
        for (dataforms::Campo* c : v_.Campos())
            if (c->NombreCampo.compare(nombre, Qt::CaseInsensitive) == 0) return c->Texto().toText();
        return std::nullopt;
    }
    QString Formulario() override { return v_.Formulario; }
    bool PedirParametros(TsrParametros& parametros) override { return GeneralPRG::PedirParametros(parametros); }
    void AbrirFormulario(const QString& codigo) override {
        QString clase, devuelto;
        GeneralPRG::OpenNR(codigo, clase, devuelto, 0, QString());
    }
    void AbrirArchivo(const QString& ruta) override { forms::VentanaDatos::AbrirArchivo(ruta); }
    std::optional<Variant> CampoRejilla(const QString& columna) override {
        // Looks at direct children only, so a grid of the same name nested deeper is not taken. A
        // hidden grid counts as absent, and a failed read gives nullopt too.
        auto* r = v_.findChild<grid::RejillaEsp*>(QStringLiteral("RejillaEsp1"), Qt::FindDirectChildrenOnly);
        if (!r || !r->isVisible()) return std::nullopt;
        bool ok = false;
        const Variant valor = r->Field(columna, ok);
        return ok ? std::optional<Variant>(valor) : std::nullopt;
    }

private:
    forms::VentanaDatos& v_;
};

// A tool runs to its end inside the click; while it waits on a dialog the window takes no
// other command (a second click would run a tool over a half-done one).
void Ejecutar(forms::VentanaDatos& v, const std::function<void(AnfitrionHerramienta&)>& herramienta) {
    // The mark sits on the window, not on the tool, so a running tool also shuts out the others
    // started through here.
    if (v.property("HerramientaActiva").toBool()) return;
    v.setProperty("HerramientaActiva", true);
    // If the window is destroyed while the tool runs, this pointer turns null and the restore does
    // nothing. It is declared before restaurar, which refers to it, and so outlives that object.
    QPointer<forms::VentanaDatos> ventana(&v);
    const bool habilitada = v.isEnabled();
    v.setEnabled(false);
    struct Restaurar {
        QPointer<forms::VentanaDatos>& w;
        bool habilitada;
        // As a destructor this runs on a normal end and during the unwinding of a caught exception
        // alike. It puts back the earlier state instead of plain true, so a window that was
        // disabled before stays so.
        ~Restaurar() {
            if (!w) return;
            w->setEnabled(habilitada);
            w->setProperty("HerramientaActiva", false);
        }
    } restaurar{ventana, habilitada};
    AnfitrionVentana host(v);
    herramienta(host);
}

template <class H>
std::function<void(forms::VentanaDatos&)> Clic(void (H::*metodo)()) {
    // A new H is built for each click and dropped after it, so its members carry nothing over to
    // the next. H needs a constructor that takes the host.
    return [metodo](forms::VentanaDatos& v) {
        Ejecutar(v, [metodo](AnfitrionHerramienta& host) {
            H herramienta(host);
            (herramienta.*metodo)();
        });
    };
}

}  // namespace

void RegistrarHerramientas() {
    forms::Manejador m;
    m.ventana = forms::TipoVentana::Maestro;
    // This refers into m, so every insert has to come before m is moved into Registrar.
    auto& b = m.botones;
    b.insert(QStringLiteral("OpcArtPV"), Clic(&CostosPreciosVenta::OpcArtPV_Click));
    b.insert(QStringLiteral("cmdConvertirUnd"), Clic(&ConvertirUnidades::cmdConvertirUnd_Click));
    b.insert(QStringLiteral("cmdEliminarArt"), Clic(&EliminarArticulo::cmdEliminarArt_Click));
    b.insert(QStringLiteral("CmdExportarVista"), Clic(&ExportarVista::CmdExportarVista_Click));
    b.insert(QStringLiteral("cmdIngresar"), Clic(&BalanceInicial::cmdIngresar_Click));
    b.insert(QStringLiteral("cmdCosolidarIN"), Clic(&BalanceInicial::cmdCosolidarIN_Click));
    b.insert(QStringLiteral("cmdACPE"), Clic(&BalanceInicial::cmdACPE_Click));
    b.insert(QStringLiteral("CmdCalcPV"), Clic(&ListaPrecios::CmdCalcPV_Click));
    b.insert(QStringLiteral("cmdRPV"), Clic(&ListaPrecios::cmdRPV_Click));
    b.insert(QStringLiteral("ChameleonBtn5"), Clic(&ListaPrecios::ChameleonBtn5_Click));
    b.insert(QStringLiteral("cmdActualizarPI"), Clic(&PedidosImportacion::cmdActualizarPI_Click));
    b.insert(QStringLiteral("cmdGenerarPP"), Clic(&PedidosImportacion::cmdGenerarPP_Click));
    b.insert(QStringLiteral("ChameleonBtn4"), Clic(&PedidosImportacion::ChameleonBtn4_Click));
    b.insert(QStringLiteral("ChameleonBtn3"), Clic(&PedidosImportacion::ChameleonBtn3_Click));
    b.insert(QStringLiteral("cmdOpciones"), Clic(&ConteoFisico::cmdOpciones_Click));
    b.insert(QStringLiteral("cmdAjustar"), Clic(&ConteoFisico::cmdAjustar_Click));
    b.insert(QStringLiteral("ChameleonBtn2"), Clic(&ConsultaPuntos::ChameleonBtn2_Click));
    b.insert(QStringLiteral("OpcClientes"), Clic(&OpcionesClientes::OpcClientes_Click));
    b.insert(QStringLiteral("mcbVincularRes"), Clic(&ResolucionesCaja::mcbVincularRes_Click));
    b.insert(QStringLiteral("mcbDesVincularRes"), Clic(&ResolucionesCaja::mcbDesVincularRes_Click));
    // Buttons that share a name are told apart by the index in the key, as in "cmdBalance(2)". The
    // index is captured by value because the function runs after the loop has ended.
    for (int i : {0, 1, 2})
        b.insert(QStringLiteral("cmdBalance(%1)").arg(i), [i](forms::VentanaDatos& v) {
            Ejecutar(v, [i](AnfitrionHerramienta& host) { PlantillasBalance(host).cmdBalance_Click(i); });
        });
    // The indexes are not consecutive: 2 and 3 get no function from this loop.
    for (int i : {0, 1, 4})
        b.insert(QStringLiteral("Bt9_1(%1)").arg(i), [i](forms::VentanaDatos& v) {
            Ejecutar(v, [i](AnfitrionHerramienta& host) { RolesTercero(host).Bt9_1_Click(i); });
        });
    forms::ManejadoresVentana::Registrar(forms::ClaveManejador::Todas, QString(), std::move(m));
    InstalarMenusMantenimiento();
    frmUnificar::Registrar();
}

}  // namespace telvar::tools
