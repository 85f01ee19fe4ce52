#include "frmDocumentosES.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>

#include "Ask.h"
#include "BD_ADO.h"
#include "Campo.h"
#include "ClassFactory.h"
#include "ControlCampo.h"
#include "DespuesGuardar.h"
#include "FilaRecordset.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Principal.h"
#include "InstallationSettings.h"
#include "ModulosCfg.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "SesionApp.h"
#include "TsrParametros.h"
#include "cAplicacion.h"
#include "cCampo.h"
#include "items/mFacturacion.h"

namespace telvar::documents {

namespace {
int Px(int twips) { return TsrTwips::toPixels(twips); }

bool EsVerdad(const QString& v) {
    const QString t = v.trimmed().toUpper();
    return t == QStringLiteral("SI") || t == QStringLiteral("SÍ") || t == QStringLiteral("S") || t == QStringLiteral("Y") ||
           t == QStringLiteral("YES");
}

QString Soporte() {
    const QString correo = InstallationSettings::read(QStringLiteral("Soporte"), QStringLiteral("Email"));
    return correo.isEmpty() ? QStringLiteral("soporte técnico") : correo;
}
}  // namespace

void frmDocumentosES::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMDOCUMENTOES"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmDocumentosES>(); });
}

frmDocumentosES::frmDocumentosES(QWidget* parent) : forms::frmMaestroDetalles(parent) {
    setObjectName(QStringLiteral("frmDocumentosES"));
    cmdItems_ = new QPushButton(QStringLiteral("Items"), banda_);
    cmdItems_->setObjectName(QStringLiteral("CmdItems"));
    // Beside the command bar; the option panels move right to make room.
    cmdItems_->setGeometry(Px(4900), Px(180), Px(1000), Px(1000));
    fraInfDere_->move(Px(6000), fraInfDere_->y());
    connect(cmdItems_, &QPushButton::clicked, this, [this] {
        StepRunner::guardEvent(QStringLiteral("CmdItems_Click"), [this] { CmdItems_Click(); });
    });
    // The document types' own option panels; the definition's IdComplemento chose the one shown.
    ReemplazarOpciones({
        {"0 - Salidas Mcia", {{"cmdAutollenar", "Autollenar"}, {"cmdAutollenarT", "Autollenar *"}}},
        {"1 - Compras", {{"cmdRevisarCostos", "RevisarCostos..."}, {"cmdImportar", "Importar..."}}},
        {"2 - Entradas", {{"cmdNomF", "Descripciones Mínimas"}, {"cmdExportar", "Exportar"}}},
        {"3", {{"CmdET", "Efectuar Traslado"}, {"cmdRevisarTR", "Revisar Traslados"}, {"CmdAsociarTR", "Asociar TS - TE"}}},
        {"4 - Reprocesar Costeo",
         {{"cmdRevCosteo", "Revertir Costeo"}, {"CmdEstablecerCosto", "Establecer Costo"},
          {"CmdLiquidarPV", "Precios de Venta..."}}},
        {"5 - Ordenes de Salida",
         {{"cmdReliquidar", "Reliquidar.."}, {"cmdReliquidarX", "Reliquidar", true}, {"cmdCambiarVendedor", "CambiarVendedor"},
          {"CmdAutorizar", "Autorizar Crédito"}, {"cmdSinccro", "Sincronizar..."}}},
        {"6 - Tiquetes de Venta", {{"cmdMedioPago", "Medios de Pago"}, {"cmdOpciones", "Opciones..."}}},
        {"7 - EntradasMcia", {{"CmdEM(0)", "AutoLlenar..."}, {"CmdEM(1)", "PACK"}}},
        {"8 - Pedidos", {{"CmdActualizarExist", "Actualizar existencias..."}}},
        {"9 - Pedidos Prov", {{"CmdGenerarEntrada", "Generar Entrada..."}}},
        {"10 - Pedidos Prov", {{"GenerarEM", "Generar Entrada..."}}},
    });
    CrearPanelTraslado();
    if (Cancelado() || !FrmCfg || !ed_) return;

    // The document type: the definition's filter by type, or the default of its type field.
    appdef::cSeccion& m = FrmCfg->SeccionM();
    QString tipo;
    if (FrmCfg->CampoWhere.compare(QStringLiteral("TipoDocumento"), Qt::CaseInsensitive) == 0) {
        tipo = FrmCfg->ValorWhere;
    } else {
        appdef::cCampoPtr campo;
        if (m.Campos().ExisteCmp(QStringLiteral("TipoDocumento"), &campo) && campo) tipo = campo->ValorPred;
    }
    tipo = tipo.trimmed().toUpper();
    if (!tipo.isEmpty()) {
        TD = tipo;
        fuenteTD_ = std::make_unique<dbaccess::TsrFuente>();
        fuenteTD_->ED = ed_;
        fuenteTD_->setID(tipo);
    }
    TablaItems = FrmCfg->SeccionD().TablaPri.trimmed().toLower();
    if (TablaItems.isEmpty())
        TablaItems = m.TablaPri.toLower() == QStringLiteral("documentosentrada") ? QStringLiteral("itemsentradas")
                                                                                 : QStringLiteral("itemssalidas");
    ClientesVendedores = EsVerdad(ModulosCfgGlobal().ValorLinea(QStringLiteral("03VENTAS"), QStringLiteral("ClientesVendedores"),
                                                                QStringLiteral("NO")));
    GenerarEnBodegaActiva = EsVerdad(ModulosCfgGlobal().ValorLinea(
        QStringLiteral("03VENTAS"), QStringLiteral("GenerarEnBodegaActiva"), QStringLiteral("SI")));

    // The document's own save replaces the master-detail window's voucher numbering.
    guardar_ = std::make_unique<GuardarDocumento>(*ed_);
    guardar_->ValidarCredito = [this](bool EsNuevo, QString& Msg) { return ValidarCredito(EsNuevo, Msg); };
    engine::BotonesStandard* b = Botones();
    disconnect(b, &engine::BotonesStandard::AntesDeInsertar, this, nullptr);
    disconnect(b, &engine::BotonesStandard::Guardando, this, nullptr);
    connect(b, &engine::BotonesStandard::AntesDeInsertar, this, [this](bool& Ok) {
        QString tercero;
        if (auto rs = Botones()->ConjuntoDatos(); rs && TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("CodTercero")))
            tercero = Botones()->Field(QStringLiteral("CodTercero"), Variant(QString())).toText();
        QString id;
        Ok = guardar_->AntesDeInsertar(Botones()->TablaPri(), id, tercero);
        if (!Ok) return;
        // The key field carries the new id into the header's INSERT.
        Botones()->ID = id;
        const QString llave = FrmCfg->SeccionM().LlaveUnica;
        for (dataforms::Campo* c : Campos())
            if (c->NombreCampo.compare(llave, Qt::CaseInsensitive) == 0) c->setTexto(Variant(id));
    }, Qt::DirectConnection);
    connect(b, &engine::BotonesStandard::Guardando, this,
            [this](scripts::cScriptSQL& vSQL, bool& EsNuevo, bool& Cancel, dbaccess::TsrFuente*& FNTD, int& Puesto,
                   bool& GenerandoCT) {
                guardar_->Guardando(vSQL, EsNuevo, Cancel, FNTD, Puesto, GenerandoCT, fuenteTD_.get());
            }, Qt::DirectConnection);
}

frmDocumentosES::~frmDocumentosES() = default;

// Credit sales wait for the credit module: a document whose payment form is of type "CREDITO"
// is refused rather than saved unchecked.
bool frmDocumentosES::ValidarCredito(bool, QString& Msg) {
    const QString forma = Botones()->Field(QStringLiteral("FormaPago"), Variant(QString())).toText().trimmed();
    if (forma.isEmpty() || !ed_) return true;
    const QString tipo = ed_->ObtenerDato(QStringLiteral("formaspago"), QStringLiteral("IDFormaPago"), forma,
                                          QStringLiteral("TipoFormaPago"), QStringLiteral("'"), QString());
    if (tipo.trimmed().toUpper() != QStringLiteral("CREDITO")) return true;
    Msg = QStringLiteral("Los documentos a CREDITO no se pueden guardar: el control de crédito de clientes no está "
                         "disponible en esta versión del programa.");
    return false;
}

Currency frmDocumentosES::SubTotal(const QString& campo) {
    dataforms::ArregloCampos* st = TxtST();
    if (!st) return Currency();
    for (int i = 0; i < st->Count(); ++i) {
        dataforms::ControlCampo* c = st->Item(i);
        if (c && c->Titulo().trimmed().compare(campo, Qt::CaseInsensitive) == 0) {
            const Variant v = c->Texto();
            return v.isNull() || v.toText().isEmpty() ? Currency() : v.cCur();
        }
    }
    return Currency();
}

bool frmDocumentosES::PuedeAdicionar(Currency) { return true; }

void frmDocumentosES::ActualizarPlan(Currency, const QString& texto) { GeneralPRG::AvisoEstado(texto); }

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
        if (FrmCfg && FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("Flete"), &campo) && campo)
            if (auto* c = Campo(campo->Index)) c->setTexto(Variant(flete));
    };
    return h;
}

// The window is disabled while costing: the costing lets the interface run once per line while
// its transaction is open.
bool frmDocumentosES::PonderarCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) {
    setEnabled(false);
    Costeo c(HostCosto());
    bool r = false;
    StepRunner::guardEvent(QStringLiteral("PonderarCostos"), [&] { r = c.PonderarCostos(IdDoc, ORIGEN_COMPRA); });
    setEnabled(true);
    return r;
}

bool frmDocumentosES::EstablecerCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) {
    setEnabled(false);
    Costeo c(HostCosto());
    bool r = false;
    StepRunner::guardEvent(QStringLiteral("EstablecerCostos"), [&] { r = c.EstablecerCostos(IdDoc, ORIGEN_COMPRA); });
    setEnabled(true);
    return r;
}

std::function<void()> frmDocumentosES::BotonPropio(const QString& nombre) {
    if (nombre == QStringLiteral("cmdRevCosteo")) return [this] { cmdRevCosteo_Click(); };
    if (nombre == QStringLiteral("CmdEstablecerCosto")) return [this] { CmdEstablecerCosto_Click(); };
    if (nombre == QStringLiteral("CmdLiquidarPV")) return [this] { CmdLiquidarPV_Click(); };
    if (nombre == QStringLiteral("CmdET")) return [this] { CmdET_Click(); };
    if (nombre == QStringLiteral("cmdMedioPago")) return [this] {
        StepRunner::guardEvent(QStringLiteral("cmdMedioPago_Click"), [this] { cmdMedioPago_Click(); });
    };
    return {};
}

void frmDocumentosES::cmdMedioPago_Click() {
    appdef::cCampoPtr fp;
    if (!FrmCfg || !FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("FormaPago"), &fp) || !fp) return;
    dataforms::Campo* c = Campo(fp->Index);
    const QString forma = c ? c->Descripcion().trimmed().toUpper() : QString();
    if (forma != QStringLiteral("MULTIPLE")) return;
    // The document total: the total box the items section names.
    Currency total;
    if (dataforms::ArregloCampos* st = TxtST())
        if (dataforms::ControlCampo* t = st->Item(FrmCfg->SeccionIT().IndexST)) try {
                total = GeneralPRG::TextoAMoneda(t->Texto());
            } catch (const VbError&) {
            }
    if (!mFacturacion::RegistrarMediosPago(Botones()->IdRS.toText(), total, forma))
        Ask::msgBox(QStringLiteral("No se establecieron valores en Medios de Pago"));
}

void frmDocumentosES::cmdRevCosteo_Click() {
    StepRunner::guardEvent(QStringLiteral("cmdRevCosteo_Click"), [this] {
        Costeo c(HostCosto());
        c.RevertirCosteoAutorizado(Botones()->IdRS.toText());
    });
}

void frmDocumentosES::CmdEstablecerCosto_Click() {
    QString id = Botones()->IdRS.toText();
    EstablecerCostos(id, QStringLiteral("NAL"));
}

void frmDocumentosES::CmdLiquidarPV_Click() {
    StepRunner::guardEvent(QStringLiteral("CmdLiquidarPV_Click"), [this] {
        QString accion, mensaje, usuario;
        if (!GeneralPRG::Autorizar(QStringLiteral("03_200"), windowTitle(), 5, QString(), accion, mensaje,
                                   QStringLiteral("BD"), usuario))
            return;
        LiquidarPreciosVenta();
    });
}

void frmDocumentosES::LiquidarPreciosVenta() {
    appdef::cAplicacion* app = Sesion().objAplicacion;
    QString id = QStringLiteral("-1"), formPrg, codigo = QStringLiteral("C0310");
    appdef::cFormularioPtr f = app ? app->AddForm(id, formPrg, codigo) : nullptr;
    if (!app || !app->FormLoad) {
        Ask::msgBox(QStringLiteral("No se cargo el Formulario"));
        return;
    }
    f = app->FormLoad;
    // An older price table gets its backup column; an existing one makes the statement fail, unseen.
    if (appdef::Sesion().ModoConfiguracion && ed_) {
        ed_->ExecuteSQL(QStringLiteral("ALTER TABLE `preciob` ADD COLUMN `BackUP` decimal(19,4) DEFAULT '0.0000' AFTER "
                                       "PrecioVenta05;"));
    }
    const QString numero = Botones()->Field(QStringLiteral("NumeroDoc"), Variant(QString())).toText();
    f->Titulo = QStringLiteral("Liquidar Precio de Venta - Compra: ") + numero;
    f->SeccionM().Titulo = QStringLiteral("Liquidar Precio de Venta - Salida: ") + numero;
    if (!f->prmts) f->prmts = std::make_shared<TsrParametros>();
    TsrParametro* p = f->prmts->Buscar(QStringLiteral("IdDoc"));
    if (!p) {
        Ask::msgBox(QStringLiteral("Hay un error en la Llamada a este Formulario << C0310 >> "));
        return;
    }
    p->setValor(Botones()->Field(QStringLiteral("IdDocEnt"), Variant(QString())));
    auto ventana = ClassFactory::create<QWidget>(formPrg);
    if (!ventana || ventana->property("Cancelado").toBool()) return;
    QWidget* w = ventana.release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (shell::Principal* pr = shell::Principal::Instancia()) pr->MostrarHija(w);
    else w->show();
}

void frmDocumentosES::DespuesDeGuardar() {
    if (!FrmCfg) return;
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
    h.PonderarCostos = [this](QString& id, const QString& origen) { return PonderarCostos(id, origen); };
    h.MedioPago = [this] { cmdMedioPago_Click(); };
    h.EfectuarTraslado = [this](const QString& modo) { EfectuarTraslado(modo); };
    DespuesGuardar d(h);
    StepRunner::guardEvent(QStringLiteral("Botones_DespuesDeGuardar"), [&] { d.Ejecutar(); });
}

QString frmDocumentosES::DialogoItems(const QString& interfaceItems, const QString& objetoSQL, int metodo,
                                      QString* mensaje) {
    const QString i = interfaceItems.trimmed().toUpper();
    static const QStringList directos = {"FRMITEMSCC", "FRMITEMSCT", "FRMITEMSFV", "FRMITEMSTS", "FRMITEMSDE", "FRMITEMSDS",
                                         "FRMITEMSDC", "FRMITEMSPC", "FRMITEMSIMP", "FRMITEMSFVC"};
    if (i == QStringLiteral("FRMITEMSMI")) return metodo == 1 ? QStringLiteral("FrmItemsEB") : QStringLiteral("FrmItemsMI");
    if (directos.contains(i)) return QStringLiteral("FrmItems") + i.mid(8);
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
    if (mensaje) *mensaje = QStringLiteral("No se ha definido un Interfaz personalizado para adicionar Items");
    return QString();
}

void frmDocumentosES::CmdItems_Click() {
    engine::BotonesStandard* b = Botones();
    if (!FrmCfg || (!b->EsNuevo() && !b->EsEditado())) return;
    appdef::cSeccion& m = FrmCfg->SeccionM();
    if (!b->EsNuevo()) {
        QString estado;
        auto cn = Sesion().fmED ? Sesion().fmED->CN() : ed_->CN();
        if (GeneralBD::EstadoRegistro(QStringLiteral("APROBADO"), m.TablaPri, m.LlaveUnica, b->IdRS.toText(), estado, cn)) {
            Ask::msgBox(QStringLiteral("Este documento ya fué APROBADO y no se puede modificar"));
            return;
        }
    }
    // The header is saved (numbered when new) before any line is entered.
    auto cr2 = b->cr2();
    const int posicion = cr2 ? cr2->AbsolutePosition() : -1;
    if (!b->Guardar()) {
        Ask::msgBox(QStringLiteral("No se pudo guardar"));
        return;
    }
    b->Editar();
    cr2 = b->cr2();
    if (cr2) {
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
        const Variant s = rs->Fields()[QStringLiteral("Sincronizado")].Value();
        if (!s.isNull() && s.cBool()) {
            Ask::msgBox(QStringLiteral("Este documento ya fué generada. Es el Documento No.") +
                            b->Field(QStringLiteral("IdDocOS"), Variant(QString())).toText(),
                        vbInformation, QStringLiteral("Advertencia"));
            return;
        }
    }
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
    auto* items = dynamic_cast<FrmItems*>(w.get());
    auto* dialogo = qobject_cast<QDialog*>(w.get());
    if (!items || !dialogo) return;
    const QString n = nombre.toUpper();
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
        items->CodTercero = existe ? ref : b->Field(QStringLiteral("CodTercero"), Variant(QString())).toText();
    }
    items->EsNuevoM = b->EsNuevoM;
    items->FrmCfg = FrmCfg;
    items->SecCfg = &FrmCfg->SeccionIT();
    cr2 = b->cr2();
    if (cr2 && cr2->RecordCount() > 0 && (cr2->isEOF() || cr2->isBOF())) cr2->MoveFirst();
    items->CodInicial = (cr2 && !cr2->isEOF() && !cr2->isBOF()) ? cr2->Fields()[QStringLiteral("codproducto")].Value().toText()
                                                                 : QString();
    items->TC = tc;
    items->Llave = b->Llave();
    items->TipDoc = b->Field(QStringLiteral("TipoDocumento"), Variant(QString())).toText();
    items->VariableFP = QStringLiteral("CONTADO");
    const QString td = items->TipDoc.toUpper();
    appdef::cCampoPtr fp;
    if (td != QStringLiteral("TS") && td != QStringLiteral("TE") && m.Campos().ExisteCmp(QStringLiteral("FormaPago"), &fp) &&
        fp)
        if (auto* c = Campo(fp->Index)) items->VariableFP = c->Descripcion();
    items->FrmPadre = this;
    dialogo->exec();
    const bool imprimir = items->Imprimir;
    w.reset();
    b->Enlazar();
    // The transfer review runs only where the transfer panel is the one shown.
    if (Opciones(3) && !Opciones(3)->isHidden()) EfectuarTraslado(QStringLiteral("REVISAR"));
    if (imprimir) {
        b->cmdBD_Click(7);
        b->cmdBD_Click(11);
    }
}

}  // namespace telvar::documents
