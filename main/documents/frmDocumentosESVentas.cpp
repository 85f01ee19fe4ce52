// The document window's side of the sales procedures: the host they see, and the window's
// handlers that call them (credit check at save, the credit button, the item dialogs' plan).
#include "frmDocumentosES.h"
#include <QPushButton>
#include "GeneralPRGDatos.h"
#include "imports/Sincronizacion.h"
#include "imports/ManejadoresImportacion.h"

#include <QKeyEvent>

#include "Ask.h"
#include "Campo.h"
#include "ControlCampo.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SentenciasDefinicion.h"
#include "TeclaEscrita.h"
#include "StepRunner.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "SqlText.h"
#include "cCampo.h"

namespace telvar::documents {

namespace {
// The window as the sales procedures see it.
class HostVentana : public HostVentas {
public:
    explicit HostVentana(frmDocumentosES& w) : w_(w) {}
    dbaccess::TsrADO* ED() override { return w_.CNf(); }
    QString TablaPri() override { return w_.FrmCfg ? w_.FrmCfg->SeccionM().TablaPri : QString(); }
    bool ExisteCampo(const QString& nombre) override { return Control(nombre) != nullptr; }
    Variant ValorCampo(const QString& nombre) override {
        dataforms::Campo* c = Control(nombre);
        return c ? c->Texto() : Variant();
    }
    void PonerCampo(const QString& nombre, const Variant& valor) override {
        if (dataforms::Campo* c = Control(nombre)) c->setTexto(valor);
    }
    QString IdRS() override { return w_.Botones()->IdRS.toText(); }
    bool EsNuevo() override { return w_.Botones()->EsNuevo(); }
    bool EsEditado() override { return w_.Botones()->EsEditado(); }
    dbaccess::TsrFuente* Fuente() override { return w_.FuenteDoc(); }
    bool SubTotal(const QString& nombre, Currency& valor) override {
        valor = Currency();
        dataforms::ArregloCampos* st = w_.TxtST();
        if (!st) return true;
        for (int i = 0; i < st->Count(); ++i) {
            dataforms::ControlCampo* c = st->Item(i);
            if (!c || c->Titulo().trimmed().compare(nombre, Qt::CaseInsensitive) != 0) continue;
            const Variant v = c->Texto();
            if (v.isNull() || v.toText().trimmed().isEmpty()) return true;
            try {
                valor = GeneralPRG::TextoAMoneda(v);
                return true;
            } catch (const VbError&) {
                return false;
            }
        }
        return true;
    }
    Currency& TotalDocumento() override { return w_.TotalDoc; }
    QString Titulo() override { return w_.windowTitle(); }
    Decimal fExist(const QString& Codigo, const QString& Ambito, int Pto) override { return w_.fExist(Codigo, Ambito, Pto); }
    std::optional<QHash<QString, Decimal>> ExistenciasLocales(const QStringList& Codigos, int Pto) override {
        return w_.ExistenciasLocales(Codigos, Pto);
    }
    std::vector<LecturaExistencia> ExistenciasMostradas(int Pto) override {
        // A cursor of its own: the grid's row stays where the user left it.
        const ado::RecordsetPtr detalle = w_.Botones()->cr2();
        if (!detalle || detalle->State() != ado::adStateOpen || !detalle->Fields().contains(QStringLiteral("CodProducto")))
            return {};
        const ado::RecordsetPtr filas = detalle->Clone();
        QStringList codigos;
        if (filas && filas->RecordCount() > 0)
            for (filas->MoveFirst(); !filas->isEOF(); filas->MoveNext()) {
                const Variant c = filas->Fields()[QStringLiteral("CodProducto")].Value();
                if (!c.isNull() && !codigos.contains(c.toText())) codigos << c.toText();
            }
        return w_.LecturasExistencia(codigos, Pto);
    }
    QStringList BodegasFacturacion() override { return w_.BodegasFacturacion; }
    bool GenerarEnBodegaActiva() override { return w_.GenerarEnBodegaActiva; }
    void Refrescar() override { w_.Botones()->Refrescar(); }
    bool NuevaLlave(const QString& tabla, const QString& tercero, int registro, QString& id) override {
        return registro > 0 && w_.Guardado() && w_.Guardado()->AntesDeInsertar(tabla, id, tercero, registro);
    }
    bool GuardarGenerado(scripts::cScriptSQL& vSQL, dbaccess::TsrFuente* fuente, int puesto) override {
        if (!w_.Guardado()) return false;
        bool cancel = true;
        w_.Guardado()->Guardando(vSQL, true, cancel, fuente, puesto, true, nullptr);
        return !cancel;
    }
    bool HayRegistro() override {
        ado::RecordsetPtr rs = w_.Botones()->ConjuntoDatos();
        return rs && !rs->isEOF() && !rs->isBOF();
    }
    bool ClientesVendedores() override { return w_.ClientesVendedores; }
    void Enlazar() override { w_.Botones()->Enlazar(); }
    void DespuesDeGuardar() override { w_.Botones_DespuesDeGuardar(); }

private:
    dataforms::Campo* Control(const QString& nombre) {
        appdef::cCampoPtr c;
        if (!w_.FrmCfg || !w_.FrmCfg->SeccionM().Campos().ExisteCmp(nombre, &c) || !c) return nullptr;
        return w_.Campo(c->Index);
    }
    frmDocumentosES& w_;
};
}  // namespace

void frmDocumentosES::CrearVentas() {
    if (!Ventas() || !FrmCfg) return;
    hostVentas_ = std::make_unique<HostVentana>(*this);
    ventas_ = Ventas()(*hostVentas_);
    // The customer's term and payment form kind follow the header's fields (the window's own
    // handlers); the credit check reads them again from the database.
}

// Without the sales procedures a credit document is refused rather than saved unchecked.
bool frmDocumentosES::ValidarCredito(QString& Msg, QStringList& Despues) {
    if (ventas_) {
        int plazo = 0;
        return ventas_->ValidarCredito(QString(), Msg, plazo, false, &Despues);
    }
    // Only the documents the sales procedures would check; the header being saved as typed, for
    // the data set's row is still the document shown before New.
    appdef::cCampoPtr fp;
    if (!FrmCfg || !ed_ || !FuenteDoc() || !FuenteDoc()->FormEspecifico() ||
        FrmCfg->SeccionM().TablaPri.trimmed().compare(QStringLiteral("documentossalida"), Qt::CaseInsensitive) != 0 ||
        !FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("formapago"), &fp) || !fp)
        return true;
    if (TipoDeFormaPago(fp->Index).trimmed() != QStringLiteral("CREDITO")) return true;
    Msg = QStringLiteral("Los documentos a CREDITO no se pueden guardar: el control de crédito de clientes no está "
                         "disponible en esta versión del programa.");
    return false;
}

bool frmDocumentosES::PuedeAdicionar(Currency valorLinea) { return !ventas_ || ventas_->PuedeAdicionar(valorLinea); }

void frmDocumentosES::ActualizarPlan(QString& CODIGO, Currency& Disponible) {
    if (ventas_) ventas_->ActualizarPlan(CODIGO, Disponible);
}

void frmDocumentosES::CmdAutorizar_Click() {
    if (ventas_) StepRunner::guardEvent(QStringLiteral("CmdAutorizar_Click"), [this] { ventas_->CmdAutorizar_Click(); });
}

void frmDocumentosES::cmdOpcionesDES_Click() {
    if (ventas_) StepRunner::guardEvent(QStringLiteral("cmdOpcionesDES_Click"), [this] { ventas_->cmdOpcionesDES_Click(); });
}

void frmDocumentosES::cmdROS_Click(int Index) {
    if (ventas_) StepRunner::guardEvent(QStringLiteral("cmdROS_Click"), [this, Index] { ventas_->cmdROS_Click(Index); });
}

// --- The quotation-number box ---

bool frmDocumentosES::AbrirSincro() {
    connOS_ = nullptr;
    const QString generar = Sesion().generar.trimmed().toUpper();
    if (generar == QStringLiteral("LOCAL")) {
        connOS_ = ed_;
        return connOS_ != nullptr;
    }
    connOSPropia_.reset();
    if (generar != QStringLiteral("ACCES")) return false;
    QString archivo;
    // A file that cannot be named or opened leaves the window without a second database, quietly.
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        QString tipo = QStringLiteral("OS");
        archivo = GeneralPRG::BDSincro(tipo).trimmed();
    });
    if (archivo.isEmpty()) return false;
    connOSPropia_ = imports::Sincronizacion::AbrirOrigen(archivo);
    if (!connOSPropia_) return false;
    connOS_ = connOSPropia_.get();
    Sesion().sincroAbierta = true;
    return true;
}

void frmDocumentosES::CrearGenerarOS() {
    if (!FrmCfg || !ventas_) return;
    static const QStringList formas = {"P0305", "COTIZACIONES", "COTEOFISICO"};
    const bool formaGenerar = formas.contains(FrmCfg->CodForm.trimmed().toUpper());
    // The quotations' own window shows the panel from its first activation.
    if (!formaGenerar && !VentanaCotizaciones()) return;
    PrepararGenerar();
    // Where the option panels go: a quotation window shows none.
    fraGenerarOS_ = new QGroupBox(QStringLiteral("No. Cotización"), fraInfDere_->parentWidget());
    fraGenerarOS_->setObjectName(QStringLiteral("fraGenerarOS"));
    fraGenerarOS_->setGeometry(fraInfDere_->geometry().x(), fraInfDere_->geometry().y(), TsrTwips::toPixels(3200),
                               TsrTwips::toPixels(1500));
    auto* sincro = new QPushButton(QStringLiteral("Sincronizar"), fraGenerarOS_);
    sincro->setObjectName(QStringLiteral("cmdSincro"));
    sincro->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(950), TsrTwips::toPixels(2960), TsrTwips::toPixels(450));
    connect(sincro, &QPushButton::clicked, this, [this] { imports::SincronizarSegundaBD(*this); });
    txtNumeroCT_ = new QLineEdit(fraGenerarOS_);
    txtNumeroCT_->setObjectName(QStringLiteral("txtNumeroCT"));
    txtNumeroCT_->setFrame(false);
    txtNumeroCT_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(13.5);
    txtNumeroCT_->setFont(f);
    txtNumeroCT_->setGeometry(TsrTwips::toPixels(120), TsrTwips::toPixels(300), TsrTwips::toPixels(2960),
                              TsrTwips::toPixels(560));
    txtNumeroCT_->installEventFilter(this);
    // The box acts by keys alone: they are said where the cashier looks.
    txtNumeroCT_->setPlaceholderText(QStringLiteral("F11 Factura"));
    txtNumeroCT_->setToolTip(kTeclasNumeroCT);
    fraGenerarOS_->raise();
    // The panel is the cashier's, and only while the quotations' database is open.
    if (!formaGenerar || !Sesion().grupoUsuario.toUpper().contains(QStringLiteral("CAJEROS"))) {
        fraGenerarOS_->hide();
        return;
    }
    Sesion().sincroAbierta = false;
    fraGenerarOS_->show();
    Sesion().sincroAbierta = AbrirSincro();
    fraGenerarOS_->setVisible(Sesion().sincroAbierta);
}

// The definitions a sale from a quotation reads once (the search's and the stock's views, the
// tables, the invoice type's settings) are read while the window opens rather than at its first
// customer's sale; later sales keep them as they kept them before.
void frmDocumentosES::PrepararGenerar() {
    if (!ed_ || Sesion().modoDepuracion) return;
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ed_);
    vistas.IdSql(VistaCotizaciones(), QStringLiteral("VISTA"));
    vistas.IdSql(QStringLiteral("01ExistenciasPtoCodigo"), QStringLiteral("VISTA"));
    ventas_->PrepararGenerar();
}

const QString frmDocumentosES::kTeclasNumeroCT =
    QStringLiteral("No. Cotización: Enter la busca; F11 genera la Factura, F10 el Tiquete, F12 la Orden de Salida; "
                   "F5 vista previa y F6 imprime la venta generada");

QString frmDocumentosES::VistaCotizaciones() {
    return Sesion().numTipoEmpresa == 2 ? QStringLiteral("03CotizacionesConteLlave") : QStringLiteral("03CotizacionesLlave");
}

bool frmDocumentosES::VentanaCotizaciones() const {
    return FrmCfg && FrmCfg->SeccionM().ObjetoSQL.compare(QStringLiteral("03Cotizaciones"), Qt::CaseInsensitive) == 0;
}

bool frmDocumentosES::TeclaNumeroCT(QKeyEvent* k) {
    const auto mods = k->modifiers();
    int shift = 0;
    if (mods & Qt::ShiftModifier) shift |= 1;
    if (mods & Qt::ControlModifier) shift |= 2;
    if (mods & Qt::AltModifier) shift |= 4;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // A search now would change the record the running generation works on.
        if (generandoCT_) Ask::msgBox(QStringLiteral("En este momento esta Generando una venta"));
        else StepRunner::skipOnError(Sesion().modoDepuracion, [this] { TxtNumeroCT_KeyPress(13); });
        return true;
    }
    static const QMap<int, int> codigos = {{Qt::Key_F4, 115}, {Qt::Key_F5, 116}, {Qt::Key_F6, 117},
                                           {Qt::Key_F10, 121}, {Qt::Key_F11, 122}, {Qt::Key_F12, 123}};
    if (!codigos.contains(k->key())) {
        if (generandoCT_) Ask::msgBox(QStringLiteral("En este momento esta Generando una venta"));
        return generandoCT_ || EscribirTecla(txtNumeroCT_, k);
    }
    const int codigo = codigos.value(k->key());
    StepRunner::guardEvent(QStringLiteral("txtNumeroCT_KeyDown"), [&] { TxtNumeroCT_KeyDown(codigo, shift); });
    return true;
}

void frmDocumentosES::TxtNumeroCT_KeyPress(int KeyAscii) {
    if (KeyAscii != 13 || !txtNumeroCT_) return;
    const QString numero = txtNumeroCT_->text().trimmed();
    if (numero.isEmpty() || !ed_) return;
    buscandoCT_ = true;
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(ed_);
    auto v = vistas.IdSql(VistaCotizaciones(), QStringLiteral("VISTA"));
    if (v) {
        if (TsrParametro* p = v->ObtenerParametro(QStringLiteral("Llave"))) {
            p->setValor(Variant(QStringLiteral("%")));
            p->setOk(true);
        }
        if (vistas.GenerarSQL(v)) {
            const auto buscar = [&](const QString& valor) {
                return dataforms::SentenciasDefinicion::Envolver(QStringLiteral("SELECT * FROM \r\n("), v->StrSQL,
                                                                 QStringLiteral(")z \r\nWHERE NumeroDoc = ") + valor);
            };
            // The header's totals are columns of the row found, when the window's totals are the
            // program's read of them: taken from the view's own columns by name, not asked for
            // again after them (each column asked costs the server at every search).
            const QStringList columnas = Botones()->ColumnasTotalesDelRegistro();
            const auto totalesDe = [&](ado::Recordset& r) {
                std::vector<int> en;
                for (const QString& c : columnas) {
                    const int i = r.Fields().indexOf(c);
                    if (i < 0) return std::vector<int>{};
                    en.push_back(i);
                }
                return en;
            };
            // Kept prepared on the window's session, the number its value: one round trip a search.
            // The record names the search with the number written in, for the window to read it again.
            const QString texto = buscar(ado::sqlLiteral(numero));
            const auto leer = [&](const std::function<QString(const QString&)>& sql) {
                if (v->StrSQL.contains(u'?')) return ed_->OpenRS(sql(ado::sqlLiteral(numero)));
                return ed_->AbrirPreparada(sql(QStringLiteral("?")), {ado::ParamValue::of(Variant(numero))});
            };
            ado::RecordsetPtr rs;
            bool sola = true;
            // Once the window has read a quotation's lines, a search reads them with the quotation:
            // the grid's lines are split back from it, writable on their table as their own read
            // gives them. 1054: a column gone since; read apart.
            if (const std::optional<engine::DetalleUnido> unido = Botones()->DetalleUnible(QStringLiteral("z"))) {
                const ado::RecordsetPtr leido = leer([&](const QString& valor) {
                    return dataforms::SentenciasDefinicion::Envolver(
                        QStringLiteral("SELECT z.*") + unido->columnas + QStringLiteral(" FROM \r\n("), v->StrSQL,
                        QStringLiteral(")z") + unido->union_ + QStringLiteral(" \r\nWHERE z.NumeroDoc = ") + valor + unido->orden);
                });
                if (leido && !unido->ordenLeido.isEmpty()) leido->setSort(unido->ordenLeido);
                if (leido) rs = Botones()->SepararDetalle(leido, leido->Fields().Count() - unido->cuenta);
                sola = !rs && (leido || ed_->LastNativeError() == 1054);
            }
            if (sola) rs = leer(buscar);
            if (rs) {
                rs->setSourceText(texto);
                // On a cursor of their own: the record's stays the window's.
                if (!columnas.isEmpty() && rs->RecordCount() == 1) Botones()->TotalesConRegistro(rs->Clone(), totalesDe(*rs));
                Botones()->setConjuntoDatos(rs);
                Botones()->Mostrar();
                Botones()->TotalesConRegistro(nullptr, {});
            }
            Botones()->SinDetalleSeparado();
        }
    }
    buscandoCT_ = false;
}

void frmDocumentosES::TxtNumeroCT_KeyDown(int KeyCode, int Shift) {
    QString tipo = Shift == 6 ? QStringLiteral("TV") : QString();
    if (generandoCT_) {
        Ask::msgBox(QStringLiteral("En este momento esta Generando una venta"));
        return;
    }
    switch (KeyCode) {
    case 115: case 121: case 122: case 123: {
        if (KeyCode == 121) tipo = QStringLiteral("TV");
        if (KeyCode == 122) tipo = QStringLiteral("FV");
        if (KeyCode == 123) tipo = QStringLiteral("OS");
        if (buscandoCT_) {
            GeneralPRG::AvisoEstado(QStringLiteral("Esta Buscando... Intente de nuevo"));
            return;
        }
        if (!ventas_) return;
        generandoCT_ = true;
        bool ok = false;
        try {
            ok = ventas_->GenerarDesdeCotizacion(tipo);
        } catch (...) {
            generandoCT_ = false;
            throw;
        }
        generandoCT_ = false;
        if (!ok) return;
        // The announcement names what was made: a ticket is no invoice.
        const QString t = tipo.trimmed().toUpper();
        const QString hecho = t == u"TV"   ? QStringLiteral("un nuevo Tiquete")
                              : t == u"OS" ? QStringLiteral("una nueva Orden de Salida")
                                           : QStringLiteral("una nueva Factura");
        const QString titulo = t == u"TV" ? QStringLiteral("Imprimir Tiquete")
                               : t == u"OS" ? QStringLiteral("Imprimir Orden de Salida")
                                            : QStringLiteral("Imprimir Factura");
        if (Ask::msgBox(QStringLiteral("Se ha generado ") + hecho + (t == u"TV" ? QStringLiteral("\r\n¿Desea imprimirlo?")
                                                                              : QStringLiteral("\r\n¿Desea imprimirla?")),
                        vbYesNo, titulo) == vbYes)
            ImprimirGenerada(1);
        return;
    }
    case 116: case 117: ImprimirGenerada(KeyCode - 116); return;
    default: return;
    }
}

// F5 (preview) and F6 (printer): the sale generated from the shown quotation, or the repair of
// marks that disagree with the data.
void frmDocumentosES::ImprimirGenerada(int Destino) {
    auto actual = Botones()->ConjuntoDatos();
    if (!actual || actual->RecordCount() <= 0 || actual->isBOF() || actual->isEOF()) {
        Ask::msgBox(QStringLiteral("No hay un Registro Activo. intente buscando de nuevo"));
        return;
    }
    const QString sql =
        QStringLiteral("SELECT ct.IdDocSal IdCT, ct.NumeroDoc NumCT, IF(ISNULL(ct.Sincronizado), 0, ct.Sincronizado) Generada, "
                       "IF(ISNULL(os.IdDocSal), '',os.IdDocSal) IdDocSal , os.TipoDocumento, os.NumeroDoc, \r\n"
                       "       ct.Contenedor, ct.NumeroRef \r\n"
                       "FROM documentossalida ct LEFT JOIN documentossalida os ON ct.IdDocOS = os.IdDocSal WHERE "
                       "ct.TipoDocumento = 'CT' \r\nAND ct.IdDocSal = ") +
        ado::sqlLiteral(Botones()->IdRS.toText());
    auto rs = ed_->OpenRS(sql);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error abriendo el DataSet Principal"));
        return;
    }
    if (rs->isEOF()) {
        Ask::msgBox(QStringLiteral("Este documento ha sufrido cambios o ha sido eliminado por otro usurario"));
        return;
    }
    const Variant g = rs->Fields()[QStringLiteral("Generada")].Value();
    const bool generada = !g.isNull() && g.cBool();
    const QString idVenta = rs->Fields()[QStringLiteral("IdDocSal")].Value().toText();
    const QString idCT = rs->Fields()[QStringLiteral("IdCT")].Value().toText();
    const bool tieneVenta = !idVenta.isEmpty();
    auto reparar = [&](const QString& pregunta, const QString& sentencia, const QString& hecho) {
        QString accion = QStringLiteral("ForzarAut"), mensaje = pregunta, usuario;
        if (!GeneralPRG::Autorizar(QStringLiteral("12_500"), QStringLiteral("Generando Cotizaciones"), 4, QString(), accion,
                                   mensaje, QStringLiteral("BD"), usuario))
            return;
        QString s = sentencia + ado::sqlLiteral(idCT);
        int ra = 0;
        if (ed_->ExecuteSQL(s, ra) && ra >= 1) Ask::msgBox(hecho);
    };
    if (generada && tieneVenta) {
        const QString tipo = rs->Fields()[QStringLiteral("TipoDocumento")].Value().toText().toUpper();
        const QString clave = (tipo == QStringLiteral("TV")   ? QStringLiteral("03TiqueteVenta")
                               : tipo == QStringLiteral("FV") ? QStringLiteral("03FacturaVenta")
                                                              : QStringLiteral("01OrdenSalida")) +
                              QString::number(Sesion().numTipoEmpresa);
        long destino = Destino;
        Botones()->VerImprimir(destino, rs, nullptr, clave);
        rs->Close();
    } else if (generada) {
        reparar(QStringLiteral("Este documento se ha generado de manera incorrecta\r\n¿Deséa desmarcarlo para generarlo "
                               "nuevamente?"),
                QStringLiteral("UPDATE documentossalida SET Sincronizado = 0, IdDocOS = '' WHERE IdDocSal = "),
                QStringLiteral("Ahora puede Generarla nuevamente"));
    } else if (tieneVenta) {
        reparar(QStringLiteral("Este documento se ha generado de manera incorrecta\r\n¿Deséa marcarlo como Generado para poder "
                               "Imprimirla?"),
                QStringLiteral("UPDATE documentossalida SET Sincronizado = -1 WHERE IdDocSal = "),
                QStringLiteral("Ahora puede imprimirla"));
    } else {
        Ask::msgBox(QStringLiteral("Este Documento no ha sido Generado"));
    }
}

}  // namespace telvar::documents
