/*
 * Runs the window for stock documents such as sales, purchases, orders and transfers, on top of
 * the generic master-detail form. The constructor lets the base load the definition, then replaces
 * its insert and save handlers with those of `guardar_` and connects the record and field events.
 * From there the button bar's signals carry control, and the handlers keep `TD`, `fuenteTD_`,
 * `TotalDoc` and the payment term in step with the shown record. Lines are entered through
 * `CmdItems_Click`, which saves the header before it opens a dialog and remembers a header it
 * created in `iniciado_` so it can be discarded. Costing and after-save work run in separate
 * objects that reach the window through callbacks.
 */
#include "frmDocumentosES.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QAbstractButton>
#include <utility>

#include "AnchoTexto.h"
#include "Ask.h"
#include "BD_ADO.h"
#include "Campo.h"
#include "Cifrar.h"
#include "ClassFactory.h"
#include "ControlCampo.h"
#include "DespuesGuardar.h"
#include "DlgPersonal.h"
#include "FilaRecordset.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGFormularios.h"
#include "GeneralPRGDatos.h"
#include "GeneralPRGPermisos.h"
#include "Principal.h"
#include "InstallationSettings.h"
#include "ModulosCfg.h"
#include "MoldesVista.h"
#include "NumerosComprobante.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "VbError.h"
#include "SesionApp.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "TeclaEscrita.h"
#include "UserSettings.h"
#include "cAplicacion.h"
#include "cCampo.h"
#include "dlgFiltro.h"
#include "items/mFacturacion.h"

namespace telvar::documents {

namespace {
int Px(int twips) { return TsrTwips::toPixels(twips); }

// Reads a yes/no setting: SI, SÍ, S, Y and YES count in any case and with outer blanks. Any other
// text is false, including "1", "TRUE" and an empty value.
bool EsVerdad(const QString& v) {
    const QString t = v.trimmed().toUpper();
    return t == QStringLiteral("SI") || t == QStringLiteral("SÍ") || t == QStringLiteral("S") || t == QStringLiteral("Y") ||
           t == QStringLiteral("YES");
}

// The sales views: their documents carry a customer and a seller.
bool EsVistaVentas(const QString& objetoSQL) {
    // Compared after trimming and upper-casing, so the entries here must be written in upper case:
    // "03Cotizaciones " matches, while an entry added in mixed case would never be found.
    static const QStringList ventas = {"01_ORDENESSALIDA", "01ORDENESSALIDA", "03COTIZACIONES",  "02_FACTURASVENTA",
                                       "03FACTURASVENTA",  "02_TIQUETESVENTA", "03TIQUETESVENTA"};
    return ventas.contains(objetoSQL.trimmed().toUpper());
}

// What the filter dialog needs of the window.
class FiltroDocumento : public dataforms::HostFiltro {
public:
    explicit FiltroDocumento(frmDocumentosES& w) : w_(w) {}
    appdef::cFormulario* FrmCfg() override { return w_.FrmCfg.get(); }
    void setConjuntoDatos(const ado::RecordsetPtr& rs) override { w_.Botones()->setConjuntoDatos(rs); }
    void Mostrar() override { w_.Botones()->Mostrar(); }

private:
    // Held by reference, so this adapter must not outlive the window; `AbrirFiltro` keeps it on
    // the stack for just one run of the dialog.
    frmDocumentosES& w_;
};

// The stock views' parameters besides the code, as every stock read of a document sets them:
// another station's place when it is not this one, and TC = 1.
template <class Vista>
void ParametrosExistencia(Vista& v, int Pto) {
    // For the session's own workstation PtoACT is left as the view has it. With session 1, a call
    // for 3 sets PtoACT to 3 and a call for 1 does not touch it. A view without either parameter
    // is accepted.
    if (Pto != Sesion().puesto)
        if (TsrParametro* pto = v.ObtenerParametro(QStringLiteral("PtoACT"))) {
            pto->setValor(Variant(Pto));
            pto->setOk(true);
        }
    if (TsrParametro* tc = v.ObtenerParametro(QStringLiteral("TC"))) {
        tc->setValor(Variant(1));
        tc->setOk(true);
    }
}

}  // namespace

// Gives the text that ends messages such as "Consulte a ...": the configured support address, or a
// generic wording when none is set, so the sentence is complete in both cases.
QString Soporte() {
    const QString correo = InstallationSettings::read(QStringLiteral("Soporte"), QStringLiteral("Email"));
    return correo.isEmpty() ? QStringLiteral("soporte técnico") : correo;
}

// The key registered here is not spelled like the class name. Code that opens the window by name
// depends on this text, so changing it means changing those callers too.
void frmDocumentosES::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMDOCUMENTOES"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmDocumentosES>(); });
}

// Works in two parts. The buttons and option panels are built even when the base class cancelled
// the load; everything that needs the definition or the connection comes after the early return
// further down, so new code using `FrmCfg` or `ed_` belongs below it.
frmDocumentosES::frmDocumentosES(QWidget* parent) : forms::frmMaestroDetalles(parent, Carga::VerificarConexion) {
    setObjectName(QStringLiteral("frmDocumentosES"));
    TextoDirecto(this);
    cmdItems_ = new QPushButton(QStringLiteral("Items"), banda_);
    cmdItems_->setObjectName(QStringLiteral("CmdItems"));
    // Beside the command bar; the option panels move right to make room.
    cmdItems_->setGeometry(Px(4900), Px(180), Px(1000), Px(1000));
    // The Items button covers 4900 to 5900 twips, so moving the panels to 6000 leaves a gap of 100
    // twips. A wider button needs this figure raised as well.
    fraInfDere_->move(Px(6000), fraInfDere_->y());
    connect(cmdItems_, &QPushButton::clicked, this, [this] {
        StepRunner::guardEvent(QStringLiteral("CmdItems_Click"), [this] { CmdItems_Click(); });
    });
    // The sales procedures first: the option panels wire the buttons they serve.
    CrearVentas();
    // The document types' own option panels; the definition's IdComplemento chose the one shown.
    ReemplazarOpciones({
        {"0 - Salidas Mcia", {{"cmdAutollenar", "Autollenar"}, {"cmdAutollenarT", "Autollenar *"}}},
        {"1 - Compras", {{"cmdRevisarCostos", "RevisarCostos..."}, {"cmdImpFC", "Importar..."}}},
        {"2 - Entradas", {{"cmdNomF", "Descripciones Mínimas"}, {"Bt5_1", "Exportar"}}},
        {"3", {{"CmdET", "Efectuar Traslado"}, {"cmdRevisarTR", "Revisar Traslados"}, {"CmdAsociarTR", "Asociar TS - TE"}}},
        {"4 - Reprocesar Costeo",
         {{"cmdRevCosteo", "Revertir Costeo"}, {"CmdEstablecerCosto", "Establecer Costo"},
          {"CmdLiquidarPV", "Precios de Venta..."}}},
        {"5 - Ordenes de Salida",
         {{"cmdROS(1)", "Reliquidar.."}, {"cmdROS(0)", "Reliquidar", true}, {"cmdROS(2)", "CambiarVendedor"},
          {"CmdAutorizar", "Autorizar Crédito"}, {"cmdSinccro", "Sincronizar..."}}},
        {"6 - Tiquetes de Venta", {{"cmdMedioPago", "Medios de Pago"}, {"cmdOpcionesDES", "Opciones..."}}},
        {"7 - EntradasMcia", {{"CmdEM(0)", "AutoLlenar..."}, {"CmdEM(1)", "PACK"}}},
        {"8 - Pedidos", {{"CmdActualizarExist", "Actualizar existencias..."}}},
        {"9 - Pedidos Prov", {{"CmdGenerarEntrada", "Generar Entrada..."}}},
        {"10 - Pedidos Prov", {{"GenerarEM", "Generar Entrada..."}}},
    });
    CrearPanelTraslado();
    // From here on `FrmCfg` and `ed_` are dereferenced without further tests. When the window
    // stops here `guardar_` stays null and none of the handlers below are connected, which is why
    // `event` and `eventFilter` test `Cancelado()` and `FrmCfg` again before they act.
    if (Cancelado() || !FrmCfg || !ed_) return;

    // The name of the line table, kept in lower case because `DescartarIniciado`, `NoDescartable`
    // and `TotalNegativo` compare it with lower-case literals. When the definition names no detail
    // table it follows the header: documentosentrada gives itemsentradas, and any other header
    // gives itemssalidas.
    TablaItems = FrmCfg->SeccionD().TablaPri.trimmed().toLower();
    if (TablaItems.isEmpty())
        TablaItems = FrmCfg->SeccionM().TablaPri.toLower() == QStringLiteral("documentosentrada") ? QStringLiteral("itemsentradas")
                                                                                                  : QStringLiteral("itemssalidas");

    // The document's own save replaces the master-detail window's voucher numbering.
    guardar_ = std::make_unique<GuardarDocumento>(*ed_);
    // The save's credit check comes back to the window through this callback. The first argument
    // is not used; `Despues` collects the statements that are to follow the header in the save.
    guardar_->ValidarCredito = [this](bool, QString& Msg, QStringList& Despues) { return ValidarCredito(Msg, Despues); };
    CrearGenerarOS();
    engine::BotonesStandard* b = Botones();
    // Drops every connection from these two signals to this window, the base class's included. It
    // has to run before the new connections below, or it would remove those too, and without it
    // both numberings would answer the same insert.
    disconnect(b, &engine::BotonesStandard::AntesDeInsertar, this, nullptr);
    disconnect(b, &engine::BotonesStandard::Guardando, this, nullptr);
    // Direct connection is needed because `Ok` is a reference that the bar reads once the signal
    // returns. The same holds for the other handlers here that answer through reference
    // parameters.
    connect(b, &engine::BotonesStandard::AntesDeInsertar, this, [this](bool& Ok) {
        QString tercero;
        // The third party is looked up only when the header's data set has that column; otherwise
        // the key is drawn with an empty one.
        if (auto rs = Botones()->ConjuntoDatos(); rs && TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("CodTercero")))
            tercero = Botones()->Field(QStringLiteral("CodTercero"), Variant(QString())).toText();
        QString id;
        Ok = guardar_->AntesDeInsertar(Botones()->TablaPri(), id, tercero);
        if (!Ok) return;
        // The key field carries the new id into the header's INSERT.
        Botones()->ID = id;
        // The key control is found by the definition's unique key in any case. A form that does
        // not show its key as a field simply has no control to fill, and the id travels in the
        // bar's `ID` alone.
        const QString llave = FrmCfg->SeccionM().LlaveUnica;
        for (dataforms::Campo* c : Campos())
            if (c->NombreCampo.compare(llave, Qt::CaseInsensitive) == 0) c->setTexto(Variant(id));
    }, Qt::DirectConnection);
    connect(b, &engine::BotonesStandard::Guardando, this,
            [this](scripts::cScriptSQL& vSQL, bool& EsNuevo, bool& Cancel, dbaccess::TsrFuente*& FNTD, int& Puesto,
                   bool& GenerandoCT) {
                // `fuenteTD_` is read at each save instead of being captured, so a type object
                // made later by `CambiarModo` is the one used. It is null when the window has no
                // document type.
                guardar_->Guardando(vSQL, EsNuevo, Cancel, FNTD, Puesto, GenerandoCT, fuenteTD_.get());
            }, Qt::DirectConnection);
    // The customer's seller is placed in the header first, while the values can still go into the
    // save. The total is then checked only if no earlier handler has cancelled, so one refusal is
    // not followed by a second message.
    connect(b, &engine::BotonesStandard::AntesDeGuardar, this, [this](bool& Cancel) {
        StepRunner::skipOnError(Sesion().modoDepuracion, [this] { VendedorDelCliente(); });
        if (!Cancel && TotalNegativo()) Cancel = true;
    }, Qt::DirectConnection);
    connect(b, &engine::BotonesStandard::CambiarModo, this, [this](QString& Modo, long& BtReg) {
        StepRunner::skipOnError(Sesion().modoDepuracion, [&] { CambiarModo(Modo, BtReg); });
    }, Qt::DirectConnection);
    // A sheet imported into the lines asks for master values such as "NumeroDoc".
    if (grid::RejillaEsp* r = Rejilla())
        connect(r, &grid::RejillaEsp::ObtenerCmpSM, this, [this](const QString& NombreCmp, Variant& ValorCmp, bool&) {
            ValorCmp = Botones()->Field(NombreCmp, Variant(QString()));
        }, Qt::DirectConnection);
    connect(b, &engine::BotonesStandard::NuevoRegistro, this, [this](bool& Ok, QString& Valor1) { NuevoDocumento(Ok, Valor1); },
            Qt::DirectConnection);
    connect(b, &engine::BotonesStandard::EditarRegistro, this, [this](bool& Ok) { EditarDocumento(Ok); }, Qt::DirectConnection);
    connect(b, &engine::BotonesStandard::SeMovio, this, [this] {
        StepRunner::skipOnError(Sesion().modoDepuracion, [this] { SeMovioDocumento(); });
    }, Qt::DirectConnection);
    // `eventFilter` sees only the objects it is installed on. The Items button is created by this
    // window, so it is added here for the shortcuts to work while it has the focus.
    cmdItems_->installEventFilter(this);

    // The window's own load steps; Abort leaves the window as far as it got, and shown.
    StepRunner run(Sesion().modoDepuracion);
    run.setTitle(QStringLiteral("Error Inesperado [Sub CmdPru_Click]"));
    // The settings come first because later handlers read them, and the type is set before the
    // fields are connected. The record step is last, as it depends on the layout, the type and the
    // data all being in place.
    run.step(QStringLiteral("Configuracion"), [this] { LeerConfiguracionVentas(); });
    run.step(QStringLiteral("Diseno"), [this] { DisenoInicial(); });
    run.step(QStringLiteral("TipoDocumento"), [this] { TipoDocumentoInicial(); });
    run.step(QStringLiteral("Campos"), [this] { ConectarCampos(); });
    // The record the engine showed while loading, before these handlers were there.
    run.step(QStringLiteral("Registro"), [this] {
        // Fills `TipoES`, `Moneda`, `TasaCambio` and then `TotalDoc`. Without this first pass they
        // would keep their starting values until the user moved to another record or the subtotals
        // were worked out again.
        SeMovioDocumento();
        ActSubTot();
    });
}

// Defined here, where the headers included above give the full types of the objects held by the
// `unique_ptr` members, which their destruction requires.
frmDocumentosES::~frmDocumentosES() = default;

void frmDocumentosES::LeerConfiguracionVentas() {
    auto valor = [](const char* clave, const char* defecto) {
        return ModulosCfgGlobal().ValorLinea(QStringLiteral("03VENTAS"), QString::fromUtf8(clave), QString::fromUtf8(defecto));
    };
    // The defaults apply when the 03VENTAS section lacks the key: sellers are not tied to
    // customers, no seller is asked for, and sales are generated in the active warehouse.
    ClientesVendedores = EsVerdad(valor("ClientesVendedores", "NO"));
    SolicitarVendedor = EsVerdad(valor("SolicitarVendedor", "NO"));
    GenerarEnBodegaActiva = EsVerdad(valor("GenerarEnBodegaActiva", "SI"));
    // An empty setting falls back to the session's workstation, so the list holds at least one
    // piece. "3,P,5" gives three pieces.
    const QString bodegas = valor("BodegasFacturacion", "").trimmed();
    // The pieces keep their blanks: "01, 03" is "01" and " 03".
    BodegasFacturacion = bodegas.isEmpty() ? QStringList{QString::number(Sesion().puesto)} : bodegas.split(u',');
    // Index of the last warehouse, not a count: three pieces give 2 and a single one gives 0. It
    // cannot go below 0, since the list above is never empty.
    UltimaBodega = int(BodegasFacturacion.size()) - 1;
}

// The document type: the definition's filter by type, else the default of the header's type
// field, where "TipoDoc" wins over "TipoDocumento".
void frmDocumentosES::TipoDocumentoInicial() {
    appdef::cSeccion& m = FrmCfg->SeccionM();
    QString tipo;
    // A definition filtered by type shows documents of that type only, so its filter value decides
    // and the fields' defaults are not looked at.
    if (FrmCfg->CampoWhere.compare(QStringLiteral("TipoDocumento"), Qt::CaseInsensitive) == 0) {
        tipo = FrmCfg->ValorWhere;
    } else {
        appdef::cCampoPtr campo;
        if (m.Campos().ExisteCmp(QStringLiteral("TipoDocumento"), &campo) && campo) tipo = campo->ValorPred;
        // Read after TipoDocumento on purpose: when the field exists its default replaces the
        // earlier one, even if it is empty. Swapping the two lines would reverse which field wins.
        if (m.Campos().ExisteCmp(QStringLiteral("TipoDoc"), &campo) && campo) tipo = campo->ValorPred;
    }
    tipo = tipo.trimmed().toUpper();
    if (tipo.isEmpty()) {
        // The window goes on without a type: a new document then has no numbering of its own.
        const QString texto = QStringLiteral("El campo TipoDocumento no tiene un valor predeterminado");
        // Only the user root has to close a box; for anyone else the text goes to the status bar
        // and the window opens without interruption. `CambiarModo` tries again to obtain a type
        // when editing starts.
        if (Sesion().usuario.compare(QStringLiteral("root"), Qt::CaseInsensitive) == 0) Ask::msgBox(texto);
        else GeneralPRG::AvisoEstado(texto);
        return;
    }
    // The type is kept in three places that must agree: the window's `TD`, the bar's `TD` and the
    // type object. Here it is already trimmed and in upper case.
    TD = tipo;
    Botones()->TD = tipo;
    NuevaFuenteTD(tipo);
}

// Each handler captures the field's position by value and finds the control again through
// `Campo(i)`. The order of the fields must therefore stay as it is at this point for the life of
// the window.
void frmDocumentosES::ConectarCampos() {
    const QList<dataforms::Campo*> campos = Campos();
    for (int i = 0; i < campos.size(); ++i) {
        dataforms::Campo* c = campos[i];
        // Enter follows the document's own table of actions, not the generic window's.
        disconnect(c, &dataforms::Campo::KeyPress, this, nullptr);
        // Connected after the disconnect above, which would otherwise remove it as well. The
        // connection is direct because `EnterCampo` swallows the key by setting `KeyAscii` to 0
        // through the reference.
        connect(c, &dataforms::Campo::KeyPress, this, [this, i](int& KeyAscii) { EnterCampo(i, KeyAscii); },
                Qt::DirectConnection);
        connect(c, &dataforms::Campo::RecibioEnfoque, this, [this, i] { EnfoqueCampo(i); }, Qt::DirectConnection);
        connect(c, &dataforms::Campo::FueModificado, this, [this, i] { CambioCampo(i); }, Qt::DirectConnection);
    }
}

// Builds one stock statement per code, in the order of `Codigos`, or returns nothing at all. It
// gives up in debug mode too, so the caller falls back on `fExist`, which shows each statement it
// runs. Callers rely on this all-or-nothing result to match a position in the list with its code.
std::vector<LecturaExistencia> frmDocumentosES::LecturasExistencia(const QStringList& Codigos, int Pto) {
    if (!ed_ || Codigos.isEmpty() || Sesion().modoDepuracion) return {};
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ed_);
    auto v = vistas.IdSql(QStringLiteral("01ExistenciasPtoCodigo"), QStringLiteral("VISTA"));
    TsrParametro* p = v ? v->ObtenerParametro(QStringLiteral("CODIGO")) : nullptr;
    if (!p) return {};
    // Set once for the whole list, since the workstation is the same for each code; only the code
    // changes inside the loop.
    ParametrosExistencia(*v, Pto);
    // The view's statement for each code, its first row as fExist takes it, kept prepared with
    // the codes as its values where the view's text allows it.
    if (!moldesExistencia_) moldesExistencia_ = std::make_unique<dataforms::MoldesVista>();
    std::vector<LecturaExistencia> lecturas;
    for (const QString& c : Codigos) {
        p->setOk(true);
        LecturaExistencia l{c, QString(), {}};
        QString sql = moldesExistencia_->Sentencia(vistas, v, QStringLiteral("01ExistenciasPtoCodigo"), c, &l.valores).trimmed();
        while (sql.endsWith(u';')) sql = sql.chopped(1).trimmed();
        // The text is going to be placed inside a larger SELECT, where a semicolon would end the
        // statement early. Trailing ones were cut above, so "SELECT ...; ;" is usable, but one
        // left in the middle, even inside a quoted value, makes the whole batch be given up.
        if (sql.isEmpty() || sql.contains(u';')) return {};
        l.sql = sql;
        lecturas.push_back(std::move(l));
    }
    return lecturas;
}

// No value means the batch could not be read and the caller has to ask code by code. A returned
// table has an entry for every code, so a 0 in it is an answer and not a failure.
std::optional<QHash<QString, Decimal>> frmDocumentosES::ExistenciasLocales(const QStringList& Codigos, int Pto) {
    const std::vector<LecturaExistencia> lecturas = LecturasExistencia(Codigos, Pto);
    if (lecturas.empty()) return std::nullopt;
    // Every line's in one statement, tagged by the code's place.
    QStringList partes;
    // The values are appended in the same order as the statements in `partes`. Each statement's
    // markers are matched by position once everything is joined, so the two lists must grow
    // together.
    QList<ado::ParamValue> valores;
    for (size_t i = 0; i < lecturas.size(); ++i) {
        // `i` is substituted first and the statement last, so a percent sign followed by a digit
        // inside the statement is not taken for a placeholder. LIMIT 1 keeps the first row of each
        // code, which is the one `fExist` reads.
        partes << QStringLiteral("(SELECT %1 AS telvar_linea, z.Existencia FROM (%2) z LIMIT 1)").arg(i).arg(lecturas[i].sql);
        valores << lecturas[i].valores;
    }
    // A plain SELECT first: a statement that opens with a parenthesis reads as one that may
    // leave state in the session.
    auto rs = dataforms::MoldesVista::Abrir(*ed_, QStringLiteral("SELECT u.telvar_linea, u.Existencia FROM (") +
                                                      partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") u"),
                                            valores);
    if (!rs) return std::nullopt;
    QHash<QString, Decimal> existencias;
    // Each code starts at 0, so one without a row, or with a null stock, still has an entry. For
    // codes A, B and C with rows 0 = 5 and 2 = null, the result is A 5, B 0 and C 0.
    for (const QString& c : Codigos) existencias.insert(c, Decimal());
    for (; !rs->isEOF(); rs->MoveNext()) {
        // The union's rows may arrive in any order, so the tag and not the row's place says which
        // code it belongs to. A code given twice has two tags that write the same entry.
        const qsizetype i = (*rs)[0].Value().cLng();
        const Variant e = (*rs)[1].Value();
        if (i >= 0 && i < Codigos.size() && !e.isNull()) existencias[Codigos[i]] = e.cDec();
    }
    return existencias;
}

// --- Header fields: the payment term, the customer, Enter ---

int frmDocumentosES::PlazoDe(const QString& cliente) {
    // The customer's payment term in the `clientes` table. A customer not found gives the default
    // "0", a failed read gives the text "Error", and both end as 0, as does text that is not a
    // whole number: "30" gives 30 and "30 d" gives 0.
    const QString r = ed_->ObtenerDato(QStringLiteral("clientes"), QStringLiteral("IdCliente"), cliente, QStringLiteral("Plazo"),
                                       QStringLiteral("'"), QStringLiteral("0"));
    if (r.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) return 0;
    return r.trimmed().toInt();
}

// Returns the payment form's kind in upper case, ready to compare with "CREDITO". It is empty when
// the control does not exist or the form is not found, and callers treat anything other than
// CREDITO as not being credit.
QString frmDocumentosES::TipoDeFormaPago(int idx) {
    dataforms::Campo* c = Campo(idx);
    if (!c) return QString();
    // The key goes in as a literal, whatever was typed.
    return ed_->ObtenerDato(QStringLiteral("formaspago"), QStringLiteral("IdFormaPago"), c->Texto().toText(),
                            QStringLiteral("VariableFP"), QStringLiteral("'"), QString())
        .toUpper();
}

// Proposes the term when the focus reaches the PLAZO field; other fields leave at once. The
// proposal depends on the payment form, so the definition is searched for that field first and the
// customer's term is read only for credit.
void frmDocumentosES::EnfoqueCampo(int i) {
    dataforms::Campo* c = Campo(i);
    if (!c || c->NombreCampo.toUpper() != QStringLiteral("PLAZO")) return;
    appdef::cCampos& defs = FrmCfg->SeccionM().Campos();
    appdef::cCampoPtr fp, ct;
    if (defs.ExisteCmp(QStringLiteral("formapago"), &fp) && fp) {
        IdxFormaPago = fp->Index;
        // Read again at this moment because `CambioCampo` reacts to the customer field alone. A
        // payment form changed after the customer was chosen would otherwise still count with its
        // old kind.
        TipoFormaPago = TipoDeFormaPago(IdxFormaPago);
        if (TipoFormaPago == QStringLiteral("CREDITO")) {
            dataforms::Campo* cliente = defs.ExisteCmp(QStringLiteral("CodTercero"), &ct) && ct ? Campo(ct->Index) : nullptr;
            PlazoCliente = cliente ? PlazoDe(cliente->Texto().toText()) : 0;
        }
    } else {
        PlazoCliente = 0;
    }
    const QString plazo = c->Texto().toText().trimmed();
    // Only an empty box or a 0 is filled. With a customer term of 30, an empty box becomes 30 and
    // a typed 45 stays 45.
    if (plazo.isEmpty() || plazo == QStringLiteral("0")) c->setTexto(Variant(PlazoCliente));
}

// Follows changes of the customer field so that `PlazoCliente` is ready before the user reaches
// PLAZO. A failed read sets the term to 0 and leaves the payment form's members as they were. A
// definition without a payment form keeps the term read here.
void frmDocumentosES::CambioCampo(int i) {
    dataforms::Campo* c = Campo(i);
    if (!c || c->NombreCampo.toUpper() != QStringLiteral("CODTERCERO")) return;
    const QString r = ed_->ObtenerDato(QStringLiteral("clientes"), QStringLiteral("IdCliente"), c->Texto().toText(),
                                       QStringLiteral("Plazo"), QStringLiteral("'"), QStringLiteral("0"));
    if (r.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) {
        PlazoCliente = 0;
        return;
    }
    PlazoCliente = r.trimmed().toInt();
    appdef::cCampoPtr fp;
    if (!FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("formapago"), &fp) || !fp) return;
    IdxFormaPago = fp->Index;
    TipoFormaPago = TipoDeFormaPago(IdxFormaPago);
    if (TipoFormaPago == QStringLiteral("CREDITO")) PlazoCliente = PlazoDe(c->Texto().toText());
}

// Decides what Enter does, by the field's `AccionENTER` and by whether it is the last visible
// field. An empty action means the same as TABSIG. Setting `KeyAscii` to 0 keeps the key from
// being handled again by the control.
void frmDocumentosES::EnterCampo(int i, int& KeyAscii) {
    if (KeyAscii != 13) return;
    dataforms::Campo* c = Campo(i);
    if (!c) return;
    engine::BotonesStandard* b = Botones();
    const QString accion = c->AccionENTER.trimmed().toUpper();
    // Compared with >= rather than equality, so a field placed after the last visible one also
    // counts as the end of the header.
    const bool ultimo = i >= b->UltimoCampoVisible;
    if (accion.isEmpty() || accion == QStringLiteral("TABSIG")) {
        if (c->TieneBusqueda) {
            KeyAscii = 0;
            // The typed code is resolved first. If it is not in the list and the field demands a
            // listed value, the search opens and the focus stays here, so the user cannot pass on
            // with an unknown code.
            c->Describir(QStringLiteral("="));
            if (!c->EstaEnLista() && c->Forzarlista) {
                c->cmdBuscar_Click();
                return;
            }
            if (!ultimo) {
                PasarCampo(c);
                return;
            }
        } else if (!ultimo) {
            PasarCampo(c);
            return;
        }
    } else if (accion == QStringLiteral("ITEMS")) {
        CmdItems_Click();
        return;
    } else if (accion == QStringLiteral("GUARDAR")) {
        KeyAscii = 0;
        Botones()->cmdBD_Click(7);
        return;
    } else if (!ultimo) {
        // An action this table does not know has no effect before the last field: the key is left
        // as it came and no move is made.
        return;
    }
    // Reached from the last visible field only, with an empty, TABSIG or unrecognised action. What
    // follows closes the header: a new document with lines goes on to them, and any other one
    // being edited is saved.
    KeyAscii = 0;
    // A new document goes on from its header to its lines, which number it: left without a line
    // it gives the number back.
    if (b->EsNuevo() && b->TieneSub) {
        // `Metodo` has to be read here because it can change which dialog belongs to the form. An
        // empty name from `DialogoItems` means there is none, and the lines are then typed
        // straight into the grid.
        const int metodo = b->Field(QStringLiteral("Metodo"), Variant(0)).cLng();
        if (!DialogoItems(FrmCfg->InterfaceItems, FrmCfg->SeccionM().ObjetoSQL, metodo).isEmpty()) CmdItems_Click();
        else EntrarRejilla();
        return;
    }
    // Saves through button 7, as a click would. When the record is only being browsed Enter does
    // nothing here.
    if (b->EsNuevo() || b->EsEditado()) b->cmdBD_Click(7);
}

// --- Record events ---

void frmDocumentosES::NuevoDocumento(bool& Ok, QString& Valor1) {
    // Leaving the old total in place would carry the previous document's amount into the checks of
    // the new one.
    TotalDoc = Currency();
    iniciado_.clear();
    // A type that handles resolutions needs a cash register, so the register is read again from
    // the main window and -1, meaning none assigned, refuses the new document. Types without
    // resolutions, or a window without a type, skip this test.
    if (fuenteTD_ && fuenteTD_->ManejaResoluciones()) {
        if (shell::Principal* p = shell::Principal::Instancia()) Sesion().caja = p->CAJA();
        if (Sesion().caja == -1) {
            Ask::msgBox(QStringLiteral("Usted no tiene una Caja Asignada en este Puesto, \r\n por lo cual no se le permite "
                                       "Elaborar Documentos que tengan Interface Contable "));
            Ok = false;
            return;
        }
    }
    if (!EsVistaVentas(FrmCfg->SeccionM().ObjetoSQL)) return;
    // With sellers tied to customers nobody is asked here, because no customer has been chosen
    // yet. `VendedorDelCliente` fills in the seller just before the save.
    if (ClientesVendedores) {
        Ok = true;
        return;
    }
    if (!SolicitarVendedor) return;
    QString vendedor;
    // Closing the choice and accepting it empty are treated alike: the new document is refused, so
    // a sale that must ask for its seller does not start without one.
    if (!GeneralPRG::SeleccionarVendedor(vendedor) || vendedor.isEmpty()) {
        Ok = false;
        return;
    }
    Valor1 = vendedor;
    appdef::cCampoPtr cv;
    if (FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("Vendedor"), &cv) && cv)
        if (dataforms::Campo* c = Campo(cv->Index)) c->setTexto(Variant(vendedor));
}

// A quotation already turned into a sale or order is not edited again.
void frmDocumentosES::EditarDocumento(bool& Ok) {
    engine::BotonesStandard* b = Botones();
    QString error;
    // The window can show records of several types, so `TD` follows the row about to be edited. It
    // is kept as it was when the column cannot be read or is null.
    const Variant tipo = b->Field(QStringLiteral("TipoDocumento"), Variant::null(), &error);
    if (error.isEmpty() && !tipo.isNull()) TD = tipo.toText();
    auto rs = b->ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0) return;
    Ok = true;
    // Only type CT goes through the check below. `Ok` is already true by now, so other types can
    // be edited without `Sincronizado` being looked at.
    if (TD.trimmed().toUpper() != QStringLiteral("CT")) return;
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        const Variant s = b->Field(QStringLiteral("Sincronizado"), Variant::null());
        if (s.isNull() || s.toText().isEmpty() || !s.cBool()) return;
        Ok = false;
        Ask::msgBox(QStringLiteral("Este documentos ya fue generado. Es el Documento No.") +
                        b->Field(QStringLiteral("IdDocOS"), Variant(QString())).toText(),
                    vbInformation, QStringLiteral("Advertencia"));
    });
}

// Refreshes the values that depend on the current row, with defaults for a column that is missing,
// null or empty: "PORUND", currency 1 and rate 1. A rate of 1 leaves amounts unchanged, so
// documents without a currency behave as local ones.
void frmDocumentosES::SeMovioDocumento() {
    engine::BotonesStandard* b = Botones();
    if (!b->ConjuntoDatos()) return;
    auto columna = [b](const char* nombre, const Variant& defecto) {
        const Variant v = b->Field(QString::fromUtf8(nombre), defecto);
        return v.isNull() || v.isEmpty() ? defecto : v;
    };
    TipoES = columna("TipoES", Variant(QStringLiteral("PORUND"))).toText();
    Moneda = columna("Moneda", Variant(1)).cLng();
    TasaCambio = columna("TasaCambio", Variant(1)).cCur();
}

// --- Activation and layout ---

bool frmDocumentosES::event(QEvent* e) {
    // The base class handles the event first, so the window is in its normal state when `Activar`
    // runs. Both showing and activation lead there, so it can run several times in a row and has
    // to bear repetition.
    const bool r = frmMaestroDetalles::event(e);
    if ((e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) && !Cancelado() && FrmCfg)
        StepRunner::guardEvent(QStringLiteral("Form_Activate"), [this] {
            StepRunner run(Sesion().modoDepuracion);
            run.setTitle(QStringLiteral("Error Inesperado [Sub CmdPru_Click]"));
            run.step(QStringLiteral("Form_Activate"), [this] { Activar(); });
        });
    return r;
}

void frmDocumentosES::Activar() {
    if (QAbstractButton* s = BotonOpcion(QStringLiteral("cmdSinccro"))) s->show();
    // The re-pricing and seller buttons are for level 3 and up; one this build does not serve
    // stays disabled. The retired re-pricing (index 0) is never shown.
    const bool nivel = Sesion().nivelUsuario > 2;
    // Repeated at each activation, so the buttons follow the session's level at that time: 3 shows
    // them and 2 hides them. The tooltip is what marks a button without an action, so its text
    // must match the one set where the panels are wired.
    for (const char* nombre : {"cmdROS(1)", "cmdROS(2)"})
        if (QAbstractButton* b = BotonOpcion(QString::fromUtf8(nombre))) {
            b->setVisible(nivel);
            b->setEnabled(nivel && b->toolTip() != QStringLiteral("No disponible"));
        }
    // What stands above is renewed at every activation and what stands below is done once. Without
    // this flag the window would maximise itself again each time the user came back to it.
    if (yaActivada_) return;
    yaActivada_ = true;
    Sesion().permitirSalir = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
    if (fraGenerarOS_ && VentanaCotizaciones()) fraGenerarOS_->show();
    // The same panel serves both sides of a transfer. On the entry side the button accepts goods
    // instead of sending them, so just its caption changes.
    if (FrmCfg->SeccionM().ObjetoSQL.compare(QStringLiteral("01_TRASLADOSENTRADA"), Qt::CaseInsensitive) == 0)
        if (QAbstractButton* et = BotonOpcion(QStringLiteral("CmdET"))) et->setText(QStringLiteral("Aceptar TE"));
}

// Makes the header's seller the one recorded for the customer, for the sales views and only when
// the setting ties them. With A in the header and B in the customer's record, the header ends with
// B. A customer without a seller leaves the header as it is and brings a notice, which does not
// stop the save.
void frmDocumentosES::VendedorDelCliente() {
    if (!FrmCfg || !ed_ || !ClientesVendedores || !EsVistaVentas(FrmCfg->SeccionM().ObjetoSQL)) return;
    appdef::cCampos& campos = FrmCfg->SeccionM().Campos();
    appdef::cCampoPtr cv, ct;
    if (!campos.ExisteCmp(QStringLiteral("Vendedor"), &cv) || !cv || !campos.ExisteCmp(QStringLiteral("CodTercero"), &ct) ||
        !ct)
        return;
    dataforms::Campo* vendedor = Campo(cv->Index);
    dataforms::Campo* cliente = Campo(ct->Index);
    if (!vendedor || !cliente) return;
    const QString F = vendedor->Texto().toText().trimmed();
    QString S = ed_->ObtenerDato(QStringLiteral("clientes"), QStringLiteral("IdCliente"), cliente->Texto().toText(),
                                 QStringLiteral("Vendedor"), QStringLiteral("'"), QString())
                    .trimmed();
    // An older customers table without the column gets it; when it cannot, the check ends.
    if (S.compare(QStringLiteral("ERROR"), Qt::CaseInsensitive) == 0) {
        S.clear();
        // After the column is added `S` is empty, so the flow goes on to the notice that the
        // customer has no seller.
        if (!ed_->ExecuteSQL(QStringLiteral("ALTER TABLE `clientes` ADD COLUMN `Vendedor` varchar(15) DEFAULT '';"))) return;
    }
    if (S != F && !S.isEmpty()) {
        vendedor->setTexto(Variant(S));
        return;
    }
    if (S.isEmpty())
        Ask::msgBox(QStringLiteral("El Cliente: ") + cliente->Descripcion() + QStringLiteral(" No tiene un vendedor Asociado"));
}

// Editing starts (action 3): the document's third party, number and type are kept, the
// document type object made when the window has none, and the total taken for the save.
void frmDocumentosES::CambiarModo(const QString& Modo, long BtReg) {
    if (!FrmCfg) return;
    appdef::cCampos& campos = FrmCfg->SeccionM().Campos();
    // Copies a control's text into `destino` and tells whether the definition has the field. It
    // also returns true when the field has no control, with `destino` left unchanged, which is how
    // a missing type field is told apart from an empty one below.
    auto texto = [&](const char* nombre, QString& destino) {
        appdef::cCampoPtr c;
        if (!campos.ExisteCmp(QString::fromUtf8(nombre), &c) || !c) return false;
        if (dataforms::Campo* control = Campo(c->Index)) destino = control->Texto().toText();
        return true;
    };
    texto("CodTercero", TerceroActual);
    // The third party is recorded on any change of mode, while the rest belongs to the start of an
    // edit only.
    if (BtReg != 3) return;
    texto("NumeroDoc", NumeroDocActual);
    QString tipo;
    // The `&&` matters: the type is read only when the window has no type object yet, so one set
    // by `TipoDocumentoInicial` is not replaced.
    if (!fuenteTD_ && texto("TipoDocumento", tipo)) {
        TipoDocActual = tipo.trimmed().toUpper();
        if (!TipoDocActual.isEmpty()) {
            NuevaFuenteTD(TipoDocActual);
        } else {
            Ask::msgBox(QStringLiteral("Hay un error en la configuración de este formulario (") + FrmCfg->CodForm +
                            QStringLiteral("), el campo TipoDocumento no tiene un valor Predeterminado\r\nConsulte a ") +
                            Soporte(),
                        vbInformation, QStringLiteral("Error en definicion de Formulario"));
        }
    }
    TotalDoc = SubTotal(QStringLiteral("TOTAL"));
    // The credit state is loaded before lines are added, since the item dialogs ask for the
    // available credit. Without sales procedures `ventas_` is null and the step is skipped.
    if (ventas_ && Modo.compare(QStringLiteral("EDICION"), Qt::CaseInsensitive) == 0) ventas_->CargarPlanCartera();
}

// The value of the subtotal box titled `campo` (any case); the last of equal titles decides, an
// empty box is 0 and no such box gives 0.
Currency frmDocumentosES::SubTotal(const QString& campo) {
    // Starts at zero and goes through all the boxes without leaving at the first match. Titles are
    // compared trimmed, in upper case and without the final colon, so "Total:" answers to "TOTAL".
    Currency r;
    dataforms::ArregloCampos* st = TxtST();
    for (int i = 0; st && i < st->Count(); ++i) {
        dataforms::ControlCampo* c = st->Item(i);
        if (!c) continue;
        // The subtotal boxes read their title from their label, which ends in ":".
        QString titulo = c->Titulo().trimmed();
        if (titulo.endsWith(u':')) titulo.chop(1);
        if (titulo.trimmed().toUpper() != campo.trimmed().toUpper()) continue;
        // Null or blank counts as 0 and a numeric value or text is converted. Any other text
        // raises error 13 instead of passing as 0, so callers have to be ready for an exception.
        const Variant v = c->Texto();
        if (v.isNull() || v.toText().trimmed().isEmpty()) r = Currency();
        else if (v.type() != VarType::String || VbConvert::isNumeric(v)) r = v.cCur();
        else throw VbError(13, QStringLiteral("El subtotal no es un valor numérico"));
    }
    return r;
}

// The base class has to fill the boxes first, because the total is read back from the box titled
// TOTAL and would otherwise be the one from before.
void frmDocumentosES::ActSubtotales() {
    frmMaestroDetalles::ActSubtotales();
    TotalDoc = SubTotal(QStringLiteral("TOTAL"));
}

void frmDocumentosES::ActSubTot() { ActSubtotales(); }

// Describes the window to the costing. The key, the type and the session's settings are copied
// now, while `Field` and `MostrarFlete` act on the live window, so the result must not outlive it.
// The type comes from the type object when there is one and from `TD` otherwise.
HostCosteo frmDocumentosES::HostCosto() {
    HostCosteo h;
    h.ED = ed_;
    h.IdRS = Botones()->IdRS.toText();
    h.Field = [this](const QString& c, const Variant& d) { return Botones()->Field(c, d); };
    h.TipoDoc = fuenteTD_ ? fuenteTD_->ID() : TD;
    h.ManejaIVA = fuenteTD_ && fuenteTD_->ManejaIVA();
    h.MesSesion = Sesion().mesACT;
    h.Regimen = Sesion().regimen.toUpper();
    h.TipoEmpresa = Sesion().tipoEmpresa.toUpper();
    h.Depuracion = Sesion().modoDepuracion;
    h.Caption = windowTitle();
    h.MostrarFlete = [this](Currency flete) {
        appdef::cCampoPtr campo;
        // The freight has a control only in some definitions; without one the figure is simply not
        // shown.
        if (FrmCfg && FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("Flete"), &campo) && campo)
            if (auto* c = Campo(campo->Index)) c->setTexto(Variant(flete));
    };
    return h;
}

namespace {
// The window disabled while costing: the costing lets the interface run once per line while its
// transaction is open. Disabling drops the keyboard focus, so the control that had it takes it
// back afterwards: the user's next key (Ctrl+F5 to approve) still reaches the window. A user who
// went to another window meanwhile stays there; the window's own frame or the main window, which
// take the focus when one of the costing's questions closes, do not count as another window.
class DeshabilitadaMientras {
public:
    // `foco_` is taken in the initialiser list, before the body disables the window. Read
    // afterwards, the control that had the focus would already have lost it.
    explicit DeshabilitadaMientras(QWidget& w) : w_(w), foco_(w.focusWidget()) { w_.setEnabled(false); }
    ~DeshabilitadaMientras() {
        // Enabled before anything else, because a disabled control does not accept the focus and
        // the last step would have no effect.
        w_.setEnabled(true);
        const QWidget* ahora = QApplication::focusWidget();
        if (ahora && ahora != &w_ && !w_.isAncestorOf(ahora) && !ahora->isAncestorOf(&w_)) return;
        if (foco_ && foco_->isVisible() && foco_->isEnabled()) foco_->setFocus(Qt::OtherFocusReason);
    }
    // Copying is ruled out since a copy's destructor would enable the window while the first
    // object still needs it disabled.
    DeshabilitadaMientras(const DeshabilitadaMientras&) = delete;
    DeshabilitadaMientras& operator=(const DeshabilitadaMientras&) = delete;

private:
    QWidget& w_;
    // A guarded pointer: it becomes null if the control is destroyed during the costing, and the
    // destructor then leaves the focus alone.
    QPointer<QWidget> foco_;
};
}  // namespace

bool frmDocumentosES::PonderarCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) {
    // Declared first so it is destroyed last: the window takes input again only after the costing
    // object is gone, and also when a step ends by an exception.
    DeshabilitadaMientras ocupada(*this);
    Costeo c(HostCosto());
    // Stays false when the costing raises an error, so the caller sees a failure and not an
    // unfinished success.
    bool r = false;
    StepRunner::guardEvent(QStringLiteral("PonderarCostos"), [&] { r = c.PonderarCostos(IdDoc, ORIGEN_COMPRA); });
    return r;
}

bool frmDocumentosES::EstablecerCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) {
    DeshabilitadaMientras ocupada(*this);
    Costeo c(HostCosto());
    bool r = false;
    StepRunner::guardEvent(QStringLiteral("EstablecerCostos"), [&] { r = c.EstablecerCostos(IdDoc, ORIGEN_COMPRA); });
    return r;
}

// Maps a button's name to its action, and an empty function means this window has none for it. The
// sales buttons count only while `ventas_` exists. Names are compared exactly, so they must match
// those written in the constructor's panel list, index included.
std::function<void()> frmDocumentosES::BotonPropio(const QString& nombre) {
    if (nombre == QStringLiteral("cmdRevCosteo")) return [this] { cmdRevCosteo_Click(); };
    if (nombre == QStringLiteral("CmdEstablecerCosto")) return [this] { CmdEstablecerCosto_Click(); };
    if (nombre == QStringLiteral("CmdLiquidarPV")) return [this] { CmdLiquidarPV_Click(); };
    if (nombre == QStringLiteral("CmdET")) return [this] { CmdET_Click(); };
    if (nombre == QStringLiteral("cmdRevisarTR")) return [this] { cmdRevisarTR_Click(); };
    if (nombre == QStringLiteral("CmdAsociarTR")) return [this] { CmdAsociarTR_Click(); };
    if (nombre == QStringLiteral("CmdAutorizar") && ventas_) return [this] { CmdAutorizar_Click(); };
    if (nombre == QStringLiteral("cmdOpcionesDES") && ventas_) return [this] { cmdOpcionesDES_Click(); };
    // The names are built with their index, "cmdROS(0)" to "cmdROS(2)", and `i` is captured by
    // value so each button keeps its own number after the loop ends.
    for (int i = 0; i < 3; ++i)
        if (nombre == QStringLiteral("cmdROS(%1)").arg(i) && ventas_) return [this, i] { cmdROS_Click(i); };
    if (nombre == QStringLiteral("cmdMedioPago")) return [this] {
        StepRunner::guardEvent(QStringLiteral("cmdMedioPago_Click"), [this] { cmdMedioPago_Click(); });
    };
    return {};
}

// Runs from its button and also after a save, through the callback set in `DespuesDeGuardar`. It
// therefore leaves without a message whenever the document has nothing to split.
void frmDocumentosES::cmdMedioPago_Click() {
    // A form whose master data has no payment form never splits it.
    if (!TsrAdoBL::ExisteCampoRS(Botones()->ConjuntoDatos(), QStringLiteral("FormaPago"))) return;
    appdef::cCampoPtr fp;
    if (!FrmCfg || !FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("FormaPago"), &fp) || !fp) return;
    dataforms::Campo* c = Campo(fp->Index);
    const QString forma = c ? c->Descripcion().trimmed().toUpper() : QString();
    // The test is on the payment form's description, not its code: only one described as MULTIPLE
    // is divided among several means of payment.
    if (forma != QStringLiteral("MULTIPLE")) return;
    // The document total as the window keeps it: the subtotal box titled "TOTAL".
    TotalDoc = SubTotal(QStringLiteral("TOTAL"));
    if (!mFacturacion::RegistrarMediosPago(Botones()->IdRS.toText(), TotalDoc, forma))
        Ask::msgBox(QStringLiteral("No se establecieron valores en Medios de Pago"));
}

void frmDocumentosES::cmdRevCosteo_Click() {
    StepRunner::guardEvent(QStringLiteral("cmdRevCosteo_Click"), [this] {
        Costeo c(HostCosto());
        c.RevertirCosteoAutorizado(Botones()->IdRS.toText());
    });
}

void frmDocumentosES::CmdEstablecerCosto_Click() {
    // The costing takes the key by reference and may change it, so it gets a local copy and the
    // bar's own key is not affected.
    QString id = Botones()->IdRS.toText();
    EstablecerCostos(id, QStringLiteral("NAL"));
}

void frmDocumentosES::CmdLiquidarPV_Click() {
    StepRunner::guardEvent(QStringLiteral("CmdLiquidarPV_Click"), [this] {
        QString accion, mensaje, usuario;
        // The permission is asked before the price form opens, and a refusal ends the action with
        // nothing changed. `LiquidarPreciosVenta` does not ask by itself, so another caller has to
        // do so first.
        if (!GeneralPRG::Autorizar(QStringLiteral("03_200"), windowTitle(), 5, QString(), accion, mensaje,
                                   QStringLiteral("BD"), usuario))
            return;
        LiquidarPreciosVenta();
    });
}

void frmDocumentosES::LiquidarPreciosVenta() {
    const QString numero = Botones()->Field(QStringLiteral("NumeroDoc"), Variant(QString())).toText();
    // Opens the price form on the entry whose key is in the shown row's IdDocEnt. The callback
    // receives the form's definition, which it does not use; it only prepares the table, and just
    // in configuration mode with a connection.
    GeneralPRG::AbrirFormularioRegistro(
        QStringLiteral("C0310"), QStringLiteral("Liquidar Precio de Venta - Compra: ") + numero,
        QStringLiteral("Liquidar Precio de Venta - Salida: ") + numero, QStringLiteral("IdDoc"),
        Botones()->Field(QStringLiteral("IdDocEnt"), Variant(QString())), [this](appdef::cFormulario&) {
            // An older price table gets its backup column; an existing one makes the statement fail, unseen.
            if (appdef::Sesion().ModoConfiguracion && ed_)
                ed_->ExecuteSQL(QStringLiteral("ALTER TABLE `preciob` ADD COLUMN `BackUP` decimal(19,4) DEFAULT '0.0000' "
                                               "AFTER PrecioVenta05;"));
        });
}

// --- Keys: the window sees each key before the focused control, which still gets it. ---

bool frmDocumentosES::eventFilter(QObject* obj, QEvent* e) {
    // A release ends the key: a later press at the same address is a new one.
    if (e->type() == QEvent::KeyRelease) teclaVista_ = nullptr;
    if (txtNumeroCT_ && obj == txtNumeroCT_ && e->type() == QEvent::FocusIn) GeneralPRG::AvisoEstado(kTeclasNumeroCT);
    // Qt offers a key as a possible shortcut before it sends it as a key press. Claiming it here
    // lets the quotation-number box receive keys that a shortcut would otherwise take.
    if (txtNumeroCT_ && obj == txtNumeroCT_ && e->type() == QEvent::ShortcutOverride && EscribirTecla(txtNumeroCT_, e)) return true;
    if (e->type() != QEvent::KeyPress) return frmMaestroDetalles::eventFilter(obj, e);
    if (Cancelado() || !FrmCfg) return false;
    // A key the control leaves travels up through its parents, all watched: it is handled once,
    // also when a dialog it opened ran an event loop meanwhile.
    if (e == teclaVista_ && teclaEn_ && obj != teclaEn_.data() && obj->isWidgetType() && teclaEn_->isWidgetType() &&
        static_cast<QWidget*>(obj)->isAncestorOf(static_cast<QWidget*>(teclaEn_.data())))
        return false;
    // Both marks are set before the key is handled, so they are already in place if the handling
    // opens a dialog. `teclaEn_` empties itself when its control is destroyed, and the comparison
    // above tests it for that reason.
    teclaVista_ = e;
    teclaEn_ = obj;
    auto* k = static_cast<QKeyEvent*>(e);
    // The quotation-number box keeps its keys: the window's own shortcuts are off there.
    if (txtNumeroCT_ && obj == txtNumeroCT_) return TeclaNumeroCT(k);
    StepRunner::guardEvent(QStringLiteral("Form_KeyDown"), [&] { Tecla(k); });
    // False lets the key go on to the focused control, even after the window has acted on it.
    // Returning true here would stop typing in every watched field.
    return false;
}

void frmDocumentosES::Tecla(QKeyEvent* k) {
    engine::BotonesStandard* b = Botones();
    const bool editando = b->EsNuevo() || b->EsEditado();
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Shift+Esc counts as Esc, while Ctrl or Alt rule it out. During an edit it presses button 6,
    // which cancels; while browsing it presses 13 instead.
    if (k->key() == Qt::Key_Escape && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        int boton = editando ? 6 : 13;
        b->cmdBD_Click(boton);
        return;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (k->key() == Qt::Key_F9) MostrarOrigenDefinicion();
        // Any other key with Ctrl+Shift ends here, so such a combination does not also trigger the
        // plain Ctrl shortcuts below.
        return;
    }
    if (mods != Qt::ControlModifier) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setTitle(QStringLiteral("Error Inesperado [Sub CmdPru_Click]"));
    run.step(QStringLiteral("Atajo"), [&] {
        // The key is translated into a button index, and 255 means it has none. The `return`
        // leaves this step only, so the function keys in the next one are still looked at.
        const int idx = Cifrar::BuscarAtajo(k->key());
        // Save and Cancel are never keyed here; the others only while browsing.
        if (idx == 255 || idx == 6 || idx == 7 || editando) return;
        // A shortcut goes no further than the mouse could: a button that does not exist or is
        // disabled is not pressed.
        if (b->cmdBD(idx) && b->cmdBD(idx)->isEnabled()) {
            int boton = idx;
            b->cmdBD_Click(boton);
        }
    });
    // Separate from the step above, so filter, approval and reader settings can be reached with
    // Ctrl during an edit too, unlike the bar's buttons.
    run.step(QStringLiteral("Tecla"), [&] {
        switch (k->key()) {
        case Qt::Key_F3: AbrirFiltro(); break;
        case Qt::Key_F5: AbrirAprobacion(); break;
        case Qt::Key_F8: ConfigurarLector(); break;
        default: break;
        }
    });
}

void frmDocumentosES::AbrirFiltro() {
    // Declared before the dialog, and so destroyed after it; the dialog keeps a plain pointer to
    // this object while it runs.
    FiltroDocumento host(*this);
    dataforms::dlgFiltro d(this);
    d.frmOrigen = &host;
    d.exec();
}

// The barcode reader's mode, stored for each form code. It is 0, typing by hand, when nothing is
// stored or the stored text is not a number.
int frmDocumentosES::UsarLector(const QString& codForm) {
    return UserSettings::getSetting(QCoreApplication::applicationName(), codForm, QStringLiteral("UsarLector"),
                                    QStringLiteral("0"))
        .trimmed()
        .toInt();
}

void frmDocumentosES::ConfigurarLector() {
    if (!FrmCfg) return;
    const int modo = UsarLector(FrmCfg->CodForm);
    const QString estado = QStringLiteral("Usar lector en Forma: ") + QString::number(modo);
    GeneralPRG::AvisoEstado(estado);
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("Configuracion del Lector de Codigo de Barras"),
        QStringLiteral("Forma0: Digitar Codigo de Forma Manual\r\nForma1: Usar Lector y permitir Ediccion\r\n"
                       "Forma2: Usar Lector y Guardar Automáticamente"),
        QStringLiteral("Forma0; Forma1; Forma2"), modo, modo, 3000);
    // Only a choice from 0 to 2 that differs from the present one is written. Any other result of
    // the box leaves the stored mode untouched.
    if (r >= 0 && r <= 2 && r != modo)
        UserSettings::saveSetting(QCoreApplication::applicationName(), FrmCfg->CodForm, QStringLiteral("UsarLector"),
                                  QString::number(r));
    GeneralPRG::AvisoEstado(estado);
}

// --- Lookups ---

Decimal frmDocumentosES::fExist(const QString& Codigo, const QString& Ambito, int Pto) {
    // Any scope other than LOCAL, in any case and with outer blanks, reads the view over all
    // warehouses. That view ignores `Pto`.
    const bool local = Ambito.trimmed().compare(QStringLiteral("LOCAL"), Qt::CaseInsensitive) == 0;
    const QString id = local ? QStringLiteral("01ExistenciasPtoCodigo") : QStringLiteral("03ExistenciasGlbVentasCodigo");
    Decimal existencia;
    const auto sinExistencia = [&] {
        Ask::msgBox(QStringLiteral("Ocurrio un Error con la Vista ") + id + QStringLiteral(" Se asume Existencia ") + Ambito +
                    QStringLiteral(" 0 para el Articulo: ") + Codigo);
    };
    // The read itself, apart from the error handling, so that debug mode and normal use can treat
    // a failure differently. Its early returns have already shown a message and leave the stock at
    // 0; a missing view or parameter is thrown instead.
    auto leer = [&] {
        auto& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed_);
        auto v = vistas.IdSql(id, QStringLiteral("VISTA"));
        if (!v) throw VbError(91, QStringLiteral("La vista no está definida"));
        // The code goes in as the parameter's value, whatever it holds.
        TsrParametro* p = v->ObtenerParametro(QStringLiteral("CODIGO"));
        if (!p) throw VbError(5, QStringLiteral("La vista no tiene el parámetro CODIGO"));
        p->setValor(Variant(Codigo));
        p->setOk(true);
        // For the global view the session's own workstation is passed, which makes the helper
        // leave PtoACT alone and set TC only.
        ParametrosExistencia(*v, local ? Pto : Sesion().puesto);
        if (!vistas.GenerarSQL(v)) {
            // A waiting cursor would otherwise stay over the message box while the user has to
            // click it.
            if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
            Ask::msgBox(QStringLiteral("Ocurrio un error con la Vista ") + id);
            return;
        }
        if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(v->StrSQL);
        auto rs = ed_->OpenRS(v->StrSQL);
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio un error con la Vista ") + id);
            return;
        }
        if (!rs->isEOF()) {
            // No row and a null both leave the stock at 0, so the caller cannot tell a product
            // without movements from one whose stock is zero.
            const Variant e = rs->Fields()[QStringLiteral("Existencia")].Value();
            if (!e.isNull()) existencia = e.cDec();
        }
        rs->Close();
    };
    if (!ed_) return existencia;
    // In debug mode the error is let through to the caller. In normal use it is caught below, told
    // to the user and turned into a stock of 0.
    if (Sesion().modoDepuracion) {
        leer();
        return existencia;
    }
    try {
        leer();
    } catch (const std::exception&) {
        // Set back to 0 because the error may come after the value was read, for example while
        // closing the row set, and the message announces a stock of 0.
        existencia = Decimal();
        sinExistencia();
    }
    return existencia;
}

// The type's row of `comprobantes`; a missing row is told with the type named `tipoMensaje`.
ado::RecordsetPtr frmDocumentosES::AbrirTD(const QString& tipoMensaje, bool& ok) {
    // There are three outcomes: null when the query failed, an empty row set when the type is not
    // defined, and a row with `ok` true. Callers keep the empty set, so a missing type is not
    // asked for and reported at each column.
    ok = false;
    auto rs = ed_ ? ed_->OpenRS(QStringLiteral("SELECT * FROM comprobantes WHERE IdComprobante = ") + ado::sqlLiteral(TD) +
                                QStringLiteral("; "))
                  : nullptr;
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrió un error consultando la tabla Comprobantes"));
        return nullptr;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("El Comprobante << ") + tipoMensaje + QStringLiteral(" >> No está definido en la tabla Comprobantes"));
        return rs;
    }
    ok = true;
    return rs;
}

Variant frmDocumentosES::CampoTD(const QString& Campo, const QString& Tipo) {
    // Without a type there is nothing to look up, and the result is an empty Variant, the same as
    // for a column that does not exist.
    if (TD.trimmed().isEmpty()) return Variant();
    if (!rsTD_) {
        bool ok = false;
        // Stored even when `ok` is false. An empty set then answers later calls without another
        // query, while a null, from a failed query, makes the next call try again.
        rsTD_ = AbrirTD(TD, ok);
        if (!ok) return Variant(QString());
    }
    // A type found missing keeps its empty row set: every column reads as missing.
    if (rsTD_->isEOF() || rsTD_->isBOF() || !TsrAdoBL::ExisteCampoRS(rsTD_, Campo)) return Variant();
    const Variant v = rsTD_->Fields()[Campo].Value();
    if (!v.isNull()) return v;
    // A null column takes the default of the kind asked for: 0 for NUMERO, false for LOGICO and an
    // empty text for anything else, so callers can convert the result without testing it.
    const QString t = Tipo.trimmed().toUpper();
    if (t == QStringLiteral("NUMERO")) return Variant(0);
    if (t == QStringLiteral("LOGICO")) return Variant(false);
    return Variant(QString());
}

// Brings the type's row up to date. A set already open is queried again as it was opened, for the
// type in `TD`; otherwise it is opened now. `Tipo` serves only for the test against an empty value
// and for the message.
bool frmDocumentosES::fFuente(const QString& Tipo) {
    if (Tipo.trimmed().isEmpty()) return false;
    if (rsTD_) {
        rsTD_->Requery();
        return true;
    }
    bool ok = false;
    auto rs = AbrirTD(Tipo, ok);
    if (rs) rsTD_ = rs;
    return ok;
}

void frmDocumentosES::DespuesDeGuardar() {
    // Saved by the user: kept with or without lines.
    iniciado_.clear();
    if (!FrmCfg) return;
    // The after-save work sees the window only through this object. Values such as the key and the
    // type are copied as they stand at the save, while the callbacks act on the window during the
    // run, so the run has to end before this method returns.
    HostDespues h;
    h.ED = ed_;
    h.FuenteDoc = fuenteTD_.get();
    h.IdRS = Botones()->IdRS.toText();
    h.Formulario = Formulario;
    h.Caption = windowTitle();
    h.TablaItems = TablaItems;
    h.TipoES = TipoES;
    h.ObjetoSQLM = FrmCfg->SeccionM().ObjetoSQL;
    h.TablaPriD = FrmCfg->SeccionD().TablaPri;
    // A company without the parameter posts nothing, without a message.
    if (auto p = appdef::Sesion().ParametrosAPP)
        if (const TsrParametro* x = p->Buscar(QStringLiteral("INTERFACE"))) h.Interface = x->Valor().toText();
    h.RequerirApCt = Sesion().requerirApCt;
    h.Regimen = Sesion().regimen;
    h.Soporte = Soporte();
    h.Field = [this](const QString& c, const Variant& d) { return Botones()->Field(c, d); };
    h.ConjuntoDatos = [this] { return Botones()->ConjuntoDatos(); };
    h.Detalle = [this] { return Botones()->cr2(); };
    h.Enlazar = [this] { Botones()->Enlazar(); };
    // Goes through the window's own method rather than straight to the costing, so the window is
    // disabled while the costs are worked out.
    h.PonderarCostos = [this](QString& id, const QString& origen) { return PonderarCostos(id, origen); };
    h.MedioPago = [this] { cmdMedioPago_Click(); };
    // The run gives typed lines their VAT after the save showed the document: the lines and
    // totals are shown again as stored before the payment means split the total.
    h.MostrarGuardado = [this] {
        Botones()->Enlazar();
        if (FrmCfg->TieneST && Botones()->SubTotBD()) ActSubtotales();
    };
    h.EfectuarTraslado = [this](const QString& modo) { EfectuarTraslado(modo); };
    DespuesGuardar d(h);
    StepRunner::guardEvent(QStringLiteral("Botones_DespuesDeGuardar"), [&] { d.Ejecutar(); });
    // Worked out once more after the run, which can change lines and costs, so the boxes and
    // `TotalDoc` match what is now stored.
    if (FrmCfg->TieneST && Botones()->SubTotBD()) ActSubtotales();
    // The costing's progress wrote over the status bar: the stock hint comes back last.
    AvisarSinAprobar();
    // The save's buttons change state and its boxes close after this: the user's next key
    // (Ctrl+F5 to approve) must still reach this window, wherever that left the focus.
    QTimer::singleShot(0, this, [yo = QPointer<frmDocumentosES>(this)] {
        if (!yo || !yo->isVisible()) return;
        // A control of this window that has the focus keeps it, and so does an open modal box. If
        // the focus was lost it goes to the grid, or to the window itself when the grid is not
        // visible, so that the shortcuts have somewhere to arrive.
        const QWidget* foco = QApplication::focusWidget();
        if (foco && (yo->isAncestorOf(foco) || QApplication::activeModalWidget())) return;
        if (foco && foco->window() != yo->window()) return;  // the user went to another window
        QWidget* destino = yo->Rejilla() && yo->Rejilla()->Grid() && yo->Rejilla()->Grid()->isVisible()
                               ? static_cast<QWidget*>(yo->Rejilla()->Grid())
                               : yo.data();
        destino->setFocus(Qt::OtherFocusReason);
    });
}

QString frmDocumentosES::DialogoItems(const QString& interfaceItems, const QString& objetoSQL, int metodo,
                                      QString* mensaje) {
    const QString i = interfaceItems.trimmed().toUpper();
    static const QStringList directos = {"FRMITEMSCC", "FRMITEMSCT", "FRMITEMSFV", "FRMITEMSTS", "FRMITEMSDE", "FRMITEMSDS",
                                         "FRMITEMSDC", "FRMITEMSPC", "FRMITEMSIMP", "FRMITEMSFVC"};
    // This interface has two dialogs, and the document's method decides: 1 opens FrmItemsEB and
    // any other value FrmItemsMI. It is tested before the general list because it does not map to
    // a single name.
    if (i == QStringLiteral("FRMITEMSMI")) return metodo == 1 ? QStringLiteral("FrmItemsEB") : QStringLiteral("FrmItemsMI");
    // The first 8 characters, "FRMITEMS", are replaced by the spelling the dialogs use and the
    // rest is kept: "FRMITEMSFV" gives "FV" and so "FrmItemsFV".
    if (directos.contains(i)) return QStringLiteral("FrmItems") + i.mid(8);
    // Reached when the definition names no known interface; the header's view then decides. A new
    // sales view has to be added here, or its form would have no item dialog.
    const QString o = objetoSQL.toUpper();
    if (o == QStringLiteral("03COTIZACIONES") || o == QStringLiteral("01_ORDENESSALIDA") ||
        o == QStringLiteral("02_FACTURASVENTA") || o == QStringLiteral("01_DOCSAL") || o == QStringLiteral("02_TIQUETESVENTA"))
        return QStringLiteral("FrmItemsFV");
    if (o == QStringLiteral("01_TRASLADOSSALIDA")) return QStringLiteral("FrmItemsTS");
    if (o == QStringLiteral("01_ORDENESENTRADA") || o == QStringLiteral("02_FACTURASCOMPRA") ||
        o == QStringLiteral("FACTURASCOMPRA") || o == QStringLiteral("01_DOCENT"))
        return QStringLiteral("FrmItemsDE");
    if (o == QStringLiteral("05_ENTRADASMCIA") || o == QStringLiteral("07ENTRADASMCIA")) return QStringLiteral("FrmItemsMI");
    if (o == QStringLiteral("03PEDIDOSCLT")) return QStringLiteral("FrmItemsPC");
    // The reason is optional: `EnterCampo` only needs to know whether a dialog exists, while
    // `CmdItems_Click` shows the text to the user.
    if (mensaje) *mensaje = QStringLiteral("No se ha definido un Interfaz personalizado para adicionar Items");
    return QString();
}

// The save's own box said why. The header keeps the focus: a line typed now would go under the
// document shown before the new one.
void frmDocumentosES::NoGuardadoAlEntrar() {
    GeneralPRG::AvisoEstado(QStringLiteral("El registro no se pudo guardar"));
    EnfoqueCampos = true;
    if (auto* c = Campo(FrmCfg->SeccionM().PrimerEnfoque)) c->setFocus();
}

void frmDocumentosES::CmdItems_Click() {
    engine::BotonesStandard* b = Botones();
    if (!FrmCfg || (!b->EsNuevo() && !b->EsEditado())) return;
    appdef::cSeccion& m = FrmCfg->SeccionM();
    if (!b->EsNuevo()) {
        QString estado;
        auto cn = Sesion().fmED ? Sesion().fmED->CN() : ed_->CN();
        // Only a document already stored can have been approved, so a new one skips the query. The
        // check comes before the save, so an approved document is not written again.
        if (GeneralBD::EstadoRegistro(QStringLiteral("APROBADO"), m.TablaPri, m.LlaveUnica, b->IdRS.toText(), estado, cn)) {
            Ask::msgBox(QStringLiteral("Este documento ya fué APROBADO y no se puede modificar"));
            return;
        }
    }
    // The header is saved (numbered when new) before any line is entered.
    const bool nuevo = b->EsNuevo();
    // The line's position is noted now because the save reads the lines again and loses it. -1
    // stands for no line set.
    auto cr2 = b->cr2();
    const int posicion = cr2 ? cr2->AbsolutePosition() : -1;
    if (!b->Guardar()) {
        Ask::msgBox(QStringLiteral("No se pudo guardar"));
        return;
    }
    // The save leaves edit mode, and the lines about to be entered need it again.
    b->Editar();
    // Marks the header as created only to enter lines, so it may be discarded if none arrive. It
    // is set after the save, since `DespuesDeGuardar` clears the mark.
    if (nuevo) iniciado_ = b->IdRS.toText();
    cr2 = b->cr2();
    if (cr2) {
        // Position 3 of 5 lines is found again as 3. A position that no longer exists, or -1, goes
        // to the last line instead, and an empty set is left alone.
        if (posicion >= 1 && posicion <= cr2->RecordCount()) cr2->setAbsolutePosition(posicion);
        else if (cr2->RecordCount() > 0) cr2->MoveLast();
    }
    auto rs = b->ConjuntoDatos();
    if (rs && TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("Sincronizado"))) {
        if (rs->isEOF() || rs->isBOF()) {
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
            } else {
                Ask::msgBox(QStringLiteral("No hay un documento activo, cierre el programa e ingrese de nuevo.\r\nSi el "
                                           "problema persiste cosulte a ") +
                                Soporte(),
                            vbInformation, QStringLiteral("No hay registro activo"));
                return;
            }
        }
        // A document already turned into another one takes no more lines, or the two would no
        // longer agree. The message names the document that was generated.
        const Variant s = rs->Fields()[QStringLiteral("Sincronizado")].Value();
        if (!s.isNull() && s.cBool()) {
            Ask::msgBox(QStringLiteral("Este documento ya fué generada. Es el Documento No.") +
                            b->Field(QStringLiteral("IdDocOS"), Variant(QString())).toText(),
                        vbInformation, QStringLiteral("Advertencia"));
            return;
        }
    }
    // Price list 1 is assumed when there is no current row. A value of 0 or less means the
    // customer has no list, and no line could be priced, so the dialog is not opened.
    int tc = 1;
    if (rs && !rs->isEOF() && !rs->isBOF()) {
        scripts::FilaRecordset fila(*rs);
        tc = scripts::BD_ADO::TipoCliente(fila);
    }
    if (tc <= 0) {
        Ask::msgBox(QStringLiteral("No se ha definido lista de precios"));
        return;
    }
    QString mensaje;
    const int metodo = b->Field(QStringLiteral("Metodo"), Variant(0)).cLng();
    const QString nombre = DialogoItems(FrmCfg->InterfaceItems, m.ObjetoSQL, metodo, &mensaje);
    if (nombre.isEmpty()) {
        Ask::msgBox(mensaje);
        return;
    }
    // An item dialog not in this build: the factory's error 429, told in the Items box.
    std::unique_ptr<QWidget> w;
    StepRunner run(false);
    run.setTitle(QStringLiteral("Error inesperado << Describir >>"));
    run.setButtons(StepRunner::Buttons::OkOnly);
    run.step(QStringLiteral("CmdItems"), [&] { w = ClassFactory::create<QWidget>(nombre); });
    // The dialog has to be both an item form, to receive its data, and a `QDialog`, to run
    // modally. The two casts are independent, and if either fails nothing is shown and `w` frees
    // the object.
    auto* items = dynamic_cast<FrmItems*>(w.get());
    auto* dialogo = qobject_cast<QDialog*>(w.get());
    if (!items || !dialogo) return;
    const QString n = nombre.toUpper();
    // Only these dialogs receive the document type. The pointer is lent: `fuenteTD_` keeps
    // ownership and must not be replaced while the dialog is open.
    if (n == "FRMITEMSCC" || n == "FRMITEMSCT" || n == "FRMITEMSFV" || n == "FRMITEMSDE" || n == "FRMITEMSDS" ||
        n == "FRMITEMSDC" || n == "FRMITEMSEB" || n == "FRMITEMSFVC")
        items->FUENTE = fuenteTD_.get();
    if (n == "FRMITEMSCC") items->Conte = b->Field(QStringLiteral("Contenedor"), Variant(QString())).toText();
    if (n == "FRMITEMSFVC") {
        items->Contenedor = b->Field(QStringLiteral("Contenedor"), Variant(QString())).toText();
        const QString ref = b->Field(QStringLiteral("NumeroRef"), Variant(QString())).toText();
        const bool existe = !ref.isEmpty() && !ed_->ObtenerDato(QStringLiteral("terceros"), QStringLiteral("IdTercero"), ref,
                                                               QStringLiteral("IdTercero"), QStringLiteral("'"), QString())
                                                    .isEmpty();
        // A reference number that exists as a third party takes the place of the header's own.
        // When it is empty or unknown the header's CodTercero is used.
        items->CodTercero = existe ? ref : b->Field(QStringLiteral("CodTercero"), Variant(QString())).toText();
    }
    items->EsNuevoM = b->EsNuevoM;
    items->FrmCfg = FrmCfg;
    items->SecCfg = &FrmCfg->SeccionIT();
    cr2 = b->cr2();
    // A set standing past either end has no current row to read, so it is moved to the first line
    // before the initial product is taken from it. With no lines the initial product is empty.
    if (cr2 && cr2->RecordCount() > 0 && (cr2->isEOF() || cr2->isBOF())) cr2->MoveFirst();
    items->CodInicial = (cr2 && !cr2->isEOF() && !cr2->isBOF()) ? cr2->Fields()[QStringLiteral("codproducto")].Value().toText()
                                                                 : QString();
    items->TC = tc;
    items->Llave = b->Llave();
    items->TipDoc = b->Field(QStringLiteral("TipoDocumento"), Variant(QString())).toText();
    // Cash is the starting value. Transfers, TS and TE, keep it because they are not paid, and so
    // does a form without a payment field; others take the description of the chosen payment form.
    items->VariableFP = QStringLiteral("CONTADO");
    const QString td = items->TipDoc.toUpper();
    appdef::cCampoPtr fp;
    if (td != QStringLiteral("TS") && td != QStringLiteral("TE") && m.Campos().ExisteCmp(QStringLiteral("FormaPago"), &fp) &&
        fp)
        if (auto* c = Campo(fp->Index)) items->VariableFP = c->Descripcion();
    items->FrmPadre = this;
    dialogo->exec();
    // Copied before the dialog is destroyed on the next line; reading it from `items` afterwards
    // would use freed memory.
    const bool imprimir = items->Imprimir;
    w.reset();
    // The dialog wrote its lines to the database by itself, so the window reads them again before
    // it counts or shows them.
    b->Enlazar();
    // Closed without a line (the first refused, or none typed): the dialog was the way into them.
    if (!imprimir && !iniciado_.isEmpty() && SinLineas() && DescartarIniciado()) return;
    AvisarSinAprobar();
    // The transfer review runs only where the transfer panel is the one shown.
    if (Opciones(3) && !Opciones(3)->isHidden()) EfectuarTraslado(QStringLiteral("REVISAR"));
    if (imprimir) {
        // The save goes first, so the button pressed after it finds the document stored and no
        // longer being edited.
        b->cmdBD_Click(7);
        b->cmdBD_Click(11);
    }
}

// Deleted as a deletion takes it, lines first, so nothing of it is left to post or to count in
// stock; its number goes back to the counter when no later one was taken, so the numbering keeps
// no gap.
bool frmDocumentosES::DescartarIniciado() {
    // The mark is taken and cleared in one move, so a header is considered for discarding once
    // only, whether or not the deletion succeeds.
    const QString llave = std::exchange(iniciado_, QString());
    engine::BotonesStandard* b = Botones();
    // The shown record must still be the header that was begun. If the user has moved to another
    // one, nothing is deleted.
    if (llave.isEmpty() || b->IdRS.toText() != llave || TablaItems.isEmpty()) return false;
    // Type, number and the presence of lines are read before the deletion, because the final
    // message needs them and the record will be gone by then.
    const QString tipo = b->Field(QStringLiteral("TipoDocumento"), Variant(QString())).toText();
    const QString numero = b->Field(QStringLiteral("NumeroDoc"), Variant(QString())).toText();
    const bool sinLineas = SinLineas();
    if (const QStringList motivos = NoDescartable(llave); !motivos.isEmpty()) {
        AvisarNoDescartado(tipo + u' ' + numero, motivos);
        return false;
    }
    const QString k = ado::sqlLiteral(llave);
    const QString items = dbaccess::TsrADO::Nombre(TablaItems);
    QStringList lineas;
    if (TablaItems == QStringLiteral("itemsentradas") || TablaItems == QStringLiteral("itemssalidas")) {
        const bool entrada = TablaItems == QStringLiteral("itemsentradas");
        const QString llaveItem = entrada ? QStringLiteral("IdEntrada") : QStringLiteral("IdSalida");
        // Serials go before the lines, since the subquery finds them through the lines'
        // DocRelacionado. In the opposite order it would match nothing and the serials would be
        // left without a line.
        lineas << QStringLiteral("DELETE FROM ") + (entrada ? QStringLiteral("seriales_entradas") : QStringLiteral("seriales_salidas")) +
                      QStringLiteral(" WHERE ") + llaveItem + QStringLiteral(" IN (SELECT ") + llaveItem + QStringLiteral(" FROM ") +
                      items + QStringLiteral(" WHERE DocRelacionado = ") + k + u')';
    }
    lineas << QStringLiteral("DELETE FROM ") + items + QStringLiteral(" WHERE DocRelacionado = ") + k;
    if (!EliminarIniciado(llave, lineas, tipo, numero, guardar_ ? guardar_->sucursal : Sesion().sucursal)) return false;
    GeneralPRG::AvisoEstado(sinLineas ? QStringLiteral("El documento sin items no se guardó")
                                      : QStringLiteral("El documento ") + tipo + u' ' + numero +
                                            QStringLiteral(" se descartó con sus items: no se guardó"));
    return true;
}

// Collects the reasons why a begun document must stay; an empty list lets the deletion go on. All
// are gathered, not just the first, so the user sees them together. Only the two stock header
// tables are examined.
QStringList frmDocumentosES::NoDescartable(const QString& llave) {
    const QString tabla = FrmCfg ? FrmCfg->SeccionM().TablaPri.trimmed().toLower() : QString();
    if (tabla != QStringLiteral("documentosentrada") && tabla != QStringLiteral("documentossalida")) return {};
    // The search for serials that have left makes sense only when this document brought them in,
    // so for an exit the column is a plain NULL.
    const bool entrada = tabla == QStringLiteral("documentosentrada") && TablaItems == QStringLiteral("itemsentradas");
    const QString k = ado::sqlLiteral(llave);
    const QString cabecera = tabla == QStringLiteral("documentosentrada") ? QStringLiteral("documentosentrada d WHERE d.IdDocEnt = ")
                                                                          : QStringLiteral("documentossalida d WHERE d.IdDocSal = ");
    // A serial of an entry line that left by an exit other documents' entries do not cover.
    const QString seriales =
        entrada ? QStringLiteral("(SELECT GROUP_CONCAT(DISTINCT se.Serial SEPARATOR ', ') FROM seriales_entradas se "
                                 "JOIN itemsentradas i ON i.IdEntrada = se.IdEntrada WHERE i.DocRelacionado = ") +
                      k +
                      QStringLiteral(" AND (SELECT COUNT(*) FROM seriales_salidas ss JOIN itemssalidas i2 ON i2.IdSalida = ss.IdSalida "
                                     "JOIN documentossalida d2 ON d2.IdDocSal = i2.DocRelacionado WHERE i2.CodProducto = se.CodProducto "
                                     "AND ss.Serial = se.Serial AND d2.TipoDocumento <> 'CT' AND d2.ANULADO = 0) > "
                                     "(SELECT COUNT(*) FROM seriales_entradas se3 JOIN itemsentradas i3 ON i3.IdEntrada = se3.IdEntrada "
                                     "JOIN documentosentrada d3 ON d3.IdDocEnt = i3.DocRelacionado WHERE se3.CodProducto = se.CodProducto "
                                     "AND se3.Serial = se.Serial AND d3.TipoDocumento <> 'CF' AND d3.ANULADO = 0 AND d3.IdDocEnt <> ") +
                      k + QStringLiteral("))")
                : QStringLiteral("NULL");
    const QString doc = GeneralBD::SqlNombreDocumento(QStringLiteral("TipoDocumento"), QStringLiteral("NumeroDoc"));
    // One query answers everything in six columns, read by position below: approved, pre-approved,
    // annulled, accounting voucher, documents generated from it, and serials gone. Adding a column
    // in the middle shifts those indexes.
    auto rs = ed_->OpenRS(
        QStringLiteral("SELECT IFNULL(d.Aprobado, 0) <> 0, IFNULL(d.PreAprobado, 0) <> 0, IFNULL(d.ANULADO, 0) <> 0, "
                       "(SELECT ") +
        GeneralBD::SqlNombreDocumento(QStringLiteral("t.TipoComprobante"), QStringLiteral("t.NumeroComp")) +
        QStringLiteral(" FROM transacciones t WHERE t.Documento = ") + k +
        QStringLiteral(" AND t.ANULADO = 0 LIMIT 1), (SELECT GROUP_CONCAT(g.Doc SEPARATOR ', ') FROM (SELECT ") + doc +
        QStringLiteral(" Doc FROM documentosentrada WHERE DocumentoOrigen = ") + k +
        QStringLiteral(" AND ANULADO = 0 UNION ALL SELECT ") + doc + QStringLiteral(" FROM documentossalida "
                       "WHERE DocumentoOrigen = ") +
        k + QStringLiteral(" AND ANULADO = 0) g), ") + seriales + QStringLiteral(" FROM ") + cabecera + k);
    QStringList motivos;
    if (!rs || rs->isEOF()) return motivos;
    // A null, which is what the subqueries give when they find nothing, becomes an empty text, and
    // the tests below take that as no reason.
    const auto texto = [&](int i) {
        const Variant v = (*rs)[i].Value();
        return v.isNull() ? QString() : v.toText();
    };
    // An approved document is not also reported as pre-approved, since the first already says
    // more.
    if ((*rs)[0].Value().cBool()) motivos << QStringLiteral("ya fue APROBADO");
    else if ((*rs)[1].Value().cBool()) motivos << QStringLiteral("ya está PreAprobado");
    if ((*rs)[2].Value().cBool()) motivos << QStringLiteral("ya fue ANULADO");
    if (const QString t = texto(3); !t.isEmpty()) motivos << QStringLiteral("ya fue contabilizado en el comprobante ") + t;
    if (const QString t = texto(4); !t.isEmpty()) motivos << QStringLiteral("de él se generaron ") + t;
    // A serial is listed when it has more valid exits than valid entries from other documents. One
    // exit and no other entry gives 1 > 0 and is listed; with one other entry 1 > 1 is false, and
    // removing this entry leaves that exit covered.
    if (const QString t = texto(5); !t.isEmpty()) motivos << QStringLiteral("ya salieron los seriales ") + t;
    return motivos;
}

bool frmDocumentosES::TotalNegativo() {
    engine::BotonesStandard* b = Botones();
    // A new document has no stored lines to add up, and only the two stock line tables have the
    // columns used below.
    if (!FrmCfg || b->EsNuevo() || (TablaItems != QStringLiteral("itemssalidas") && TablaItems != QStringLiteral("itemsentradas")))
        return false;
    const QString llave = b->Llave().toText();
    if (llave.isEmpty()) return false;
    // A return's lines may take value back; any other document is a sale or a purchase of something.
    if (CampoTD(QStringLiteral("CategoriaDoc"), QStringLiteral("TEXTO")).toText().trimmed().toUpper().startsWith(u"DEV"))
        return false;
    // Adds the stored lines, not the boxes on the screen. For 2 units at 100 with a discount of
    // 0.1 and VAT of 0.19, the subtotal is 180 and the total 214.20.
    auto rs = ed_->OpenRS(QStringLiteral("SELECT ROUND(SUM(Cant * ValorUnit * (1 - DtoDir)), 2), "
                                         "ROUND(SUM(Cant * ValorUnit * (1 - DtoDir) * (1 + Iva)), 2) FROM ") +
                          dbaccess::TsrADO::Nombre(TablaItems) + QStringLiteral(" WHERE DocRelacionado = ") +
                          ado::sqlLiteral(llave));
    if (!rs || rs->isEOF()) return false;
    const Variant subtotal = (*rs)[0].Value(), total = (*rs)[1].Value();
    // The sum of no lines is null and counts as not negative, so a document without lines can be
    // saved. Either figure below zero is enough to refuse.
    if ((subtotal.isNull() || subtotal.cDbl() >= 0) && (total.isNull() || total.cDbl() >= 0)) return false;
    Ask::msgBox(QStringLiteral("Este documento quedaría con subtotal ") + VbFormat::format(subtotal, QStringLiteral("Standard")) +
                    QStringLiteral(" y total ") + VbFormat::format(total, QStringLiteral("Standard")) +
                    QStringLiteral(": solo una devolución puede quedar por debajo de cero.\r\nRevise las cantidades, los "
                                   "precios y los descuentos de sus items antes de guardarlo."),
                vbExclamation, QStringLiteral("Documento con total negativo"));
    return true;
}

// True only when a count was obtained and it is 0. Without a key, without a line table or after a
// failed query the answer is false, so that a document is not discarded on a doubt.
bool frmDocumentosES::SinLineas() {
    if (!FrmCfg || TablaItems.isEmpty()) return false;
    const QString llave = Botones()->Llave().toText();
    if (llave.isEmpty()) return false;
    auto rs = ed_->OpenRS(QStringLiteral("SELECT COUNT(*) FROM ") + dbaccess::TsrADO::Nombre(TablaItems) +
                          QStringLiteral(" WHERE DocRelacionado = ") + dbaccess::TsrADO::Literal(llave));
    return rs && rs->RecordCount() > 0 && (*rs)[0].Value().cLng() == 0;
}

// A purchase's quantities count in the stock from its approval: said in the status bar.
void frmDocumentosES::AvisarSinAprobar() {
    // Applies to entries alone, and only to one that has a key and lines; a header still empty has
    // no quantities to warn about.
    if (!FrmCfg || FrmCfg->SeccionM().TablaPri.compare(QStringLiteral("documentosentrada"), Qt::CaseInsensitive) != 0) return;
    const QString llave = Botones()->Llave().toText();
    if (llave.isEmpty() || SinLineas()) return;
    QString estado;
    // An approved document already counts in the stock, so it gets no notice and the status bar
    // keeps its text.
    if (GeneralBD::EstadoRegistro(QStringLiteral("APROBADO"), FrmCfg->SeccionM().TablaPri, FrmCfg->SeccionM().LlaveUnica, llave,
                                  estado, ed_->CN()))
        return;
    GeneralPRG::AvisoEstado(QStringLiteral("Documento guardado SIN APROBAR: sus cantidades entran a la existencia cuando se "
                                           "apruebe (Ctrl+F5)"));
}

}  // namespace telvar::documents
