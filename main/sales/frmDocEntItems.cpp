// The counter sale screen's lines: the key handler (F2, F3, Ctrl+F5, F10), the price rules
// applied to a line, the item bar and the supervisor's discount limits.
#include "frmDocEnt.h"

#include <QScopeGuard>
#include <QVariantMap>
#include <utility>

#include "Ask.h"
#include "ClassFactory.h"
#include "EtiquetaTexto.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrData.h"
#include "TsrFuente.h"
#include "TsrKeyCodes.h"
#include "VbFormat.h"
#include "VentanasNombre.h"
#include "dlgSeriales.h"
#include "cFormulario.h"
#include "Cifrar.h"
#include "StepRunner.h"
#include "TeclaEscrita.h"
#include "TsrTwips.h"
#include "TsrParametros.h"
#include "VbConvert.h"
#include "UserSettings.h"

#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace telvar::sales {

namespace {

// F3 and F2 before a document is open: what to press first.
void AvisarSinDocumento() {
    Ask::msgBox(QStringLiteral("No tiene un documento activo\r\nPulse \"Nuevo\" para empezar uno, o \"Editar\" para abrir uno "
                               "guardado, y luego agregue los artículos."),
                vbOKOnly);
}

QString MonedaLinea(const Decimal& d) { return ReglasPrecio::Moneda(d); }

// Null and empty values count as zero, so a stored line without a discount is shown at its full
// price, since 1 - 0 leaves the unit price whole.
Decimal DecLinea(const Variant& v) { return v.isNull() || v.isEmpty() ? Decimal::fromInt(0) : v.cDec(); }

// A value typed in the line's parameters: text by the regional pattern, like every other
// amount box; what does not fit is told and refused.
std::optional<Decimal> DecTecleado(const TsrParametro& p) {
    const Variant& v = p.Valor();
    // Only text goes through the typed-number reading; a value still held as a number, like those
    // set before the dialog opens, is converted directly.
    if (!v.isString()) return DecLinea(v);
    // A blank box is a zero, not a refusal. Callers get nullopt only for text that cannot be read
    // as a number, and by then the user has been told.
    if (v.stringValue().trimmed().isEmpty()) return Decimal::fromInt(0);
    if (const auto n = VbConvert::readTypedNumber(v.stringValue())) return n;
    Ask::msgBox(GeneralPRG::MensajeValorTipo(QStringLiteral("NUMERO"), v.stringValue(), p.Nombre()), vbOKOnly);
    return std::nullopt;
}

// The action, message and user that Autorizar hands back are dropped here: callers look only at
// the yes or no and show their own refusal. With prms the same call also carries fields, which
// EditarLimites reads back afterwards.
bool AutorizarMostrador(const QString& codigo, const QString& descripcion, TsrParametros* prms = nullptr) {
    QString accion, mensaje, usuario;
    return GeneralPRG::Autorizar(codigo, descripcion, 5, QString(), accion, mensaje, QStringLiteral("BD"), usuario, prms);
}

} // namespace

// A snapshot of the window's own fields, so it describes whatever product was looked up last.
// Adicionar and Cambiar must run EstaEnLista before they pass it to the price rules.
ProductoPrecio frmDocEnt::ProductoMostrado() const { return {PrecioVenta, CostoVAL, Remate, OrigenProd}; }

// Takes the key codes eventFilter has already translated: 113 is F2, 116 is F5 and 121 is F10. F5
// needs Ctrl and no other modifier, because the whole mask is compared; F10 works only in a
// profile with serials.
void frmDocEnt::ManejarTecla(int KeyCode, int Shift) {
    if (KeyCode == 113) Cambiar();
    else if (KeyCode == TsrKeyCodes::F3) Adicionar();
    else if (KeyCode == 116 && Shift == TsrKeyCodes::CtrlMask) Aprobacion();
    else if (KeyCode == 121 && perfil_.seriales) Seriales();
}

// `extra` is what the line would newly take from stock: the whole quantity for an added line, the
// increase for a changed one. False means the caller must drop the line. When the profile checks
// stock, l.cant may come back different, so callers save `l` only after this call.
bool frmDocEnt::RevisarExistencia(LineaMostrador& l, const Decimal& extra, std::optional<double> local) {
    const QString codigo = l.codigo;
    const int puesto = doc_->PuestoDoc;
    if (!perfil_.revisarExistencias) {
        // The counter's quotations may ask for more than there is, but the user learns it at the
        // line, not when the sale made from the document asks for less. Only a warning: the
        // stock the lookup has just shown serves it, and the sale checks the stock again.
        if (extra.toDouble() <= (local ? *local : double(fExist(codigo, QStringLiteral("LOCAL"), puesto)))) return true;
        // Global stock is read only once the workstation's own stock falls short, which spares a
        // query for the common line. With 10 asked, 4 local and 25 global the line passes without
        // a question.
        const double global = fExist(codigo, QStringLiteral("GLOBAL"), puesto);
        if (extra.toDouble() <= global) return true;
        return Ask::msgBox(QStringLiteral("La cantidad solicitada es: ") + VbFormat::format(Variant(l.cant)) + QStringLiteral("\r\n") +
                               QStringLiteral("La existencia Global es: ") + VbFormat::format(Variant(global)) + QStringLiteral("\r\n") +
                               QStringLiteral("¿Desea agregarla de todas maneras?"),
                           vbYesNo | vbQuestion, QStringLiteral("Existencia insuficiente")) == vbYes;
    }
    // The global read and the question to the user are passed as functions, so the rule decides
    // whether to run them and stays free of windows and queries itself.
    const RevisionExistencia r = ReglasPrecio::RevisarExistencia(
        l.cant, extra, fExist(codigo, QStringLiteral("LOCAL"), puesto),
        [&] { return double(fExist(codigo, QStringLiteral("GLOBAL"), puesto)); },
        [](const QString& pregunta, const QString& titulo) { return Ask::inputBox(pregunta, titulo); });
    if (r.veredicto == VeredictoExistencia::SinExistencia) Ask::msgBox(r.mensaje, vbOKOnly);
    // Every verdict except Aceptada gives up the line, but only SinExistencia shows a message
    // here.
    if (r.veredicto != VeredictoExistencia::Aceptada) return false;
    // The quantity the rule settled on replaces the typed one, and it is what the caller will
    // write to the document.
    l.cant = r.cantidad;
    return true;
}

// The caller fills Cant, ValorUnit and DtoDir in PrmsItem first. `l` is written only after all
// three have been read and accepted, so a false return leaves it untouched.
bool frmDocEnt::PedirLinea(const QString& titulo, LineaMostrador& l) {
    GeneralPRG::MensajeEstado(titulo + QStringLiteral(" Producto: ") + lblNombreProd_->text());
    if (!DialogoParametros(PrmsItem)) return false;
    // Anything but a number leaves the line as it was.
    const std::optional<Decimal> cant = DecTecleado(PrmsItem.Item(QStringLiteral("Cant")));
    if (!cant) return false;
    const std::optional<Decimal> valor = DecTecleado(PrmsItem.Item(QStringLiteral("ValorUnit")));
    if (!valor) return false;
    // The dialog's per-cent field hands back the fraction of the points typed.
    const Decimal dto = DecLinea(PrmsItem.Item(QStringLiteral("DtoDir")).Valor());
    if (!GeneralPRG::DescuentoValido(dto)) {
        Ask::msgBox(GeneralPRG::MensajeDescuento(dto, QStringLiteral("DtoDir")), vbOKOnly);
        return false;
    }
    l.cant = *cant;
    // Unit prices are kept to four decimals: 1234.56789 becomes 1234.5679 before the price rules
    // and the document see it.
    l.valorUnit = valor->round(4);
    l.dto = dto;
    // Remembered in the window so that the next F3 proposes the same discount. It stays even if
    // the stock or price rules then refuse this line.
    DescuentoItem = l.dto;
    return true;
}

// Runs in a fixed order: lookup, dialog, stock, price rules, authorization and only then the
// insert. Nothing reaches the document before AgregarLinea, so any earlier return leaves its lines
// as they were.
void frmDocEnt::Adicionar() {
    if (doc_->IdDocumento.isEmpty()) {
        AvisarSinDocumento();
        return;
    }
    if (txtCodigo_->text().trimmed().isEmpty()) return;
    QString codigo = txtCodigo_->text().trimmed();
    // The product shown by the lookup just made serves the line and its display once; the
    // stock it asks for is read afresh (RevisarExistencia), and the next F3 reads it all again.
    reusarConsulta_ = true;
    // Runs on every exit, early returns included. Without it a kept lookup could go on answering
    // later requests with old prices and stock.
    const auto fin = qScopeGuard([this] {
        reusarConsulta_ = false;
        consulta_.reset();
    });
    if (!EstaEnLista(codigo)) return;
    LineaMostrador l;
    // Read from the box again rather than from the text taken before the lookup, so the line
    // carries the code the box holds once the lookup is over.
    l.codigo = txtCodigo_->text().trimmed();
    PrmsItem.Item(QStringLiteral("Cant")).setValor(Variant(ReglasPrecio::CantidadPropuesta(ExistenciaGlb, UndEmpaque)));
    PrmsItem.Item(QStringLiteral("ValorUnit")).setValor(Variant(PrecioVenta));
    PrmsItem.Item(QStringLiteral("DtoDir")).setValor(Variant(DescuentoItem));
    if (!PedirLinea(QStringLiteral("Adicionando Item..."), l)) return;
    // The lookup F3 made or took read every workstation's stock of the product.
    std::optional<double> local;
    // The kept lookup counts only if it is for this very code. A workstation missing from its map
    // has stock 0; with no usable lookup `local` stays empty and RevisarExistencia reads the stock
    // itself.
    if (consulta_ && consulta_->e.rs && consulta_->r.codigo == l.codigo)
        local = consulta_->e.porPuesto.value(doc_->PuestoDoc, 0);
    if (!RevisarExistencia(l, l.cant, local)) return;
    // The last argument is fixed to true when a line is added, while Cambiar takes it from the
    // profile's minimoAlCambiar.
    const RevisionLinea r = reglas_.Revisar(ProductoMostrado(), l.valorUnit, l.dto, true);
    if (!r.advertencia.isEmpty()) GeneralPRG::MensajeEstado(r.advertencia);
    // The rules may hand back another sale price. It is stored before the verdict is looked at, so
    // it stays as the shown product's price even if the line is refused.
    PrecioVenta = r.precioVenta;
    // Below the minimum there is no way round: the line ends here. PedirAutorizacion, further
    // down, can still go ahead if someone with the permission approves it.
    if (r.veredicto == VeredictoLinea::BajoMinimo) {
        Ask::msgBox(r.mensaje1, vbOKOnly);
        if (perfil_.dosMensajesMinimo) Ask::msgBox(r.mensaje2, vbOKOnly);
        return;
    }
    if (r.veredicto == VeredictoLinea::PedirAutorizacion && !AutorizarMostrador(QStringLiteral("03_005"), QStringLiteral("Items Salidas"))) {
        Ask::msgBox(QStringLiteral("Usted no está autorizado para vender por debajo del costo "), vbOKOnly);
        return;
    }
    QString llave;
    // AgregarLinea hands back the new line's key in `llave`, which AbrirItems needs when it opens
    // the lines again.
    if (!doc_->AgregarLinea(l, nullptr, &llave)) return;
    // The bar lets go while the line is taken in: the recordset's moves meanwhile are not a
    // line to show.
    tsrData1_->setRecordSet(nullptr);
    std::optional<DocumentoMostrador::Totales> totales;
    doc_->AbrirItems(llave, &totales);
    AsignarItems();
    // The navigator shows the line just added: its place, quantity, price and subtotal.
    if (const ado::RecordsetPtr& rs = doc_->RsItems; rs && rs->RecordCount() > 0) rs->MoveLast();
    // AbrirItems may bring the totals along with the lines; only when it did not are they worked
    // out separately.
    if (totales) MostrarTotales(*totales);
    else MostrarTotal();
}

// Changes the bar's current line, replacing its product when the code box holds another code. The
// box is therefore an input here, not just a display.
void frmDocEnt::Cambiar() {
    if (doc_->IdDocumento.isEmpty()) {
        AvisarSinDocumento();
        return;
    }
    const ado::RecordsetPtr rs = tsrData1_->RecordSet();
    if (!rs || rs->RecordCount() < 1 || rs->isEOF() || rs->isBOF()) return;
    const QString codLinea = (*rs)[QStringLiteral("CodProducto")].Value().toText().trimmed();
    QString codigo = txtCodigo_->text().trimmed();
    const bool otro = codigo != codLinea;
    if (otro && Ask::msgBox(QStringLiteral("Está seguro que desa cambiar el Código << ") + codLinea + QStringLiteral(" >> por el Código << ") +
                                codigo + QStringLiteral(" >>"),
                            vbYesNo, QStringLiteral("Advertencia")) != vbYes)
        return;
    // The rules below read the product shown: the code about to be written is looked up first.
    if (!EstaEnLista(codigo)) return;
    LineaMostrador l;
    l.codigo = txtCodigo_->text().trimmed();
    // The key is taken before the dialog opens: it names the line to update and later finds it
    // again in the reopened recordset.
    const QString llave = (*rs)[doc_->Tablas.llaveItem].Value().toText();
    PrmsItem.Item(QStringLiteral("Cant")).setValor((*rs)[QStringLiteral("Cant")].Value());
    // The same product keeps the price already agreed on the line; a replacement starts from the
    // price the lookup has just found.
    PrmsItem.Item(QStringLiteral("ValorUnit")).setValor(otro ? Variant(PrecioVenta) : (*rs)[QStringLiteral("ValorUnit")].Value());
    PrmsItem.Item(QStringLiteral("DtoDir")).setValor(Variant(ReglasPrecio::DescuentoGuardado(DecLinea((*rs)[QStringLiteral("DtoDir")].Value()))));
    if (!PedirLinea(QStringLiteral("Modificando Item..."), l)) return;
    // Only what the change adds to the line comes out of stock.
    const Decimal anterior = DecLinea((*rs)[QStringLiteral("Cant")].Value());
    // For a line of 5 changed to 8, the amount checked is 3; a change to 5 or less skips the
    // check.
    if (l.cant > anterior && !RevisarExistencia(l, l.cant - anterior)) return;
    const RevisionLinea r = reglas_.Revisar(ProductoMostrado(), l.valorUnit, l.dto, perfil_.minimoAlCambiar);
    if (!r.advertencia.isEmpty()) GeneralPRG::MensajeEstado(r.advertencia);
    PrecioVenta = r.precioVenta;
    if (r.veredicto == VeredictoLinea::BajoMinimo) {
        Ask::msgBox(r.mensaje1, vbOKOnly);
        if (perfil_.dosMensajesMinimo) Ask::msgBox(r.mensaje2, vbOKOnly);
        return;
    }
    if (r.veredicto == VeredictoLinea::PedirAutorizacion && !AutorizarMostrador(QStringLiteral("03_005"), QStringLiteral("Items Salidas"))) {
        Ask::msgBox(QStringLiteral("Usted no está autorizado para vender por debajo del costo "), vbOKOnly);
        return;
    }
    if (!doc_->CambiarLinea(llave, l)) return;
    const Variant marca = rs->Bookmark();
    // The lines are read again so the bar shows what was stored. If they cannot be opened, the bar
    // keeps its present recordset and only the totals are refreshed.
    if (ado::RecordsetPtr nuevo = ED->OpenRS(doc_->SqlItems(doc_->IdDocumento))) {
        doc_->RsItems = nuevo;
        tsrData1_->setRecordSet(nuevo);
        // A fresh recordset does not stand on the edited line, so it is looked for by key. Quotes
        // inside the key are doubled to keep the criterion whole: A'1 is searched as 'A''1'.
        nuevo->Find(doc_->Tablas.llaveItem + QStringLiteral(" = '") + QString(llave).replace(u'\'', QStringLiteral("''")) + u'\'');
        // A line that is not found would leave the bar past the end with nothing current; the last
        // line is shown instead.
        if (nuevo->isEOF() && nuevo->RecordCount() > 0) nuevo->MoveLast();
        Q_UNUSED(marca);
    }
    MostrarTotal();
}

void frmDocEnt::MostrarLinea() {
    const ado::RecordsetPtr rs = tsrData1_->RecordSet();
    // The document follows the bar's recordset even when it is null or has no current line, so
    // this comes before the check.
    doc_->RsItems = rs;
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    QString codigo = (*rs)[QStringLiteral("codproducto")].Value().toText();
    PonerTexto(txtCodigo_, codigo);
    // The lookup also refreshes the product shown, on which the price rules depend. If it fails,
    // the quantity, price and subtotal labels keep their previous texts.
    if (!EstaEnLista(codigo)) {
        GeneralPRG::MensajeEstado(QStringLiteral("Parece que hay una inconsistencia con el código [") + codigo + u']');
        return;
    }
    const Decimal cant = DecLinea((*rs)[QStringLiteral("Cant")].Value());
    const Decimal unit = DecLinea((*rs)[QStringLiteral("ValorUnit")].Value());
    const Decimal dto = DecLinea((*rs)[QStringLiteral("DtoDir")].Value());
    PonerTexto(lblItems_[1], VbFormat::format(Variant(cant), QStringLiteral("Standard")));
    // The discount is a fraction: with 0.10 on a unit price of 20000 this label shows 18000, and
    // for a quantity of 3 the next one shows 54000.
    PonerTexto(lblItems_[2], MonedaLinea((Decimal::fromInt(1) - dto) * unit));
    PonerTexto(lblItems_[3], MonedaLinea((Decimal::fromInt(1) - dto) * (unit * cant)));
}

void frmDocEnt::EditarLimites() {
    TsrParametros p;
    const LimitesDescuento& l = reglas_.Limites();
    // Two limits are offered when national and imported goods are told apart, otherwise a single
    // one. The field names must match those read back below.
    if (DistinguirNalImp) {
        p.Add(QStringLiteral("Max. Dto. Nal"), QStringLiteral("Numero"), QStringLiteral("PERCENT"), Variant(l.nal), QString(), Variant(l.nal));
        p.Add(QStringLiteral("Max. Dto. Imp"), QStringLiteral("Numero"), QStringLiteral("PERCENT"), Variant(l.imp), QString(), Variant(l.imp));
    } else {
        p.Add(QStringLiteral("Max. Dto."), QStringLiteral("Numero"), QStringLiteral("PERCENT"), Variant(l.nal), QString(), Variant(l.nal));
    }
    // The limits travel inside the authorization request, so the values are read from `p` only
    // after it has been granted.
    if (!AutorizarMostrador(QStringLiteral("03_001"), QStringLiteral("Cotizaciones"), &p)) {
        Ask::msgBox(QStringLiteral("No tiene privilegios suficientes"), vbOKOnly);
        return;
    }
    const Decimal nal = DecLinea(p.Item(DistinguirNalImp ? QStringLiteral("Max. Dto. Nal") : QStringLiteral("Max. Dto.")).Valor());
    // Without the distinction both limits come from the one field, so entering 0.15 sets both to
    // 0.15.
    const Decimal imp = DecLinea(p.Item(DistinguirNalImp ? QStringLiteral("Max. Dto. Imp") : QStringLiteral("Max. Dto.")).Valor());
    for (const QString& m : reglas_.CambiarLimites(nal, imp)) Ask::msgBox(m, vbOKOnly);
}

void frmDocEnt::Aprobacion() {
    if (doc_->IdDocumento.isEmpty()) return;
    const QString nombre = QStringLiteral("DLGAP");
    if (!ClassFactory::isRegistered(nombre)) {
        Ask::msgBox(shell::MensajeNoDisponible(nombre), vbInformation, GeneralPRG::TituloPrograma());
        return;
    }
    // The dialog is created once and shown again for later documents, so each property below has
    // to be set anew at every showing.
    if (!aprobacion_) aprobacion_ = ClassFactory::create<QWidget>(nombre);
    auto* d = qobject_cast<QDialog*>(aprobacion_.get());
    if (!d) return;
    d->setProperty("ED", QVariant::fromValue<QObject*>(ED));
    d->setProperty("TablaPrincipal", doc_->Tablas.tablaDoc);
    d->setProperty("CampoLlave", doc_->Tablas.llaveDoc);
    d->setProperty("VrCampoLlave", doc_->IdDocumento);
    QVariantMap fila;
    const ado::RecordsetPtr& rs = doc_->RsDoc;
    // The exchange clears the remembered document whether or not it matches, so the known row
    // serves one showing at most; after that the dialog gets an empty map.
    if (std::exchange(aprobacionNueva_, QString()) == doc_->IdDocumento && rs && rs->RecordCount() > 0) {
        rs->MoveFirst();
        // A null Aprobado counts as not approved.
        const Variant aprobado = (*rs)[QStringLiteral("Aprobado")].Value();
        fila = {{QStringLiteral("TipoDoc"), (*rs)[QStringLiteral("TipoDocumento")].Value().toText()},
                {QStringLiteral("Aprobado"), !aprobado.isNull() && aprobado.cLng() != 0},
                {QStringLiteral("MesAbierto"), true}};
    }
    // Set even when empty, or the kept dialog would still hold the row of an earlier document.
    d->setProperty("FilaConocida", fila);
    d->exec();
}

void frmDocEnt::Seriales() {
    const ado::RecordsetPtr rs = tsrData1_->RecordSet();
    if (!rs || rs->RecordCount() < 1 || rs->isEOF() || rs->isBOF()) return;
    const QString nombre = QStringLiteral("dlgSeriales");
    if (!ClassFactory::isRegistered(nombre)) {
        Ask::msgBox(shell::MensajeNoDisponible(nombre), vbInformation, GeneralPRG::TituloPrograma());
        return;
    }
    // Only lines of this table carry an import declaration, so only they get the extra field and
    // the update after the dialog.
    const bool entradas = doc_->Tablas.tablaItems.toLower() == u"itemsentradas";
    // Key, quantity and declaration are copied before the dialog runs; the comparisons afterwards
    // are made against these values.
    const Variant llave = (*rs)[doc_->Tablas.llaveItem].Value();
    const double cant = (*rs)[QStringLiteral("Cant")].Value().cDbl();
    auto prm = std::make_shared<TsrParametros>();
    prm->Add(doc_->Tablas.llaveItem, QStringLiteral("TEXTO"), QString(), Variant(), QString(), llave, true);
    prm->Add(QStringLiteral("CodProducto"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), (*rs)[QStringLiteral("CodProducto")].Value(), true);
    prm->Add(QStringLiteral("Referencia"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(lblDet_[0]->text()), true);
    const QString declaracion = QStringLiteral("DeclaracionImp");
    const Variant declaracionLinea = entradas ? (*rs)[declaracion].Value() : Variant();
    if (entradas)
        prm->Add(declaracion, QStringLiteral("TEXTO"), QString(), Variant(), QStringLiteral("declaraciones"), declaracionLinea, false);
    CrearFuente();
    auto w = ClassFactory::create<QWidget>(nombre);
    auto* d = qobject_cast<dlgSeriales*>(w.get());
    if (!d) return;
    // The parameters are shared with the dialog, which is how the declaration chosen there can be
    // read from `prm` once it closes.
    d->prmts = prm;
    d->fnt = fuente_.get();
    d->setTablaPadre(doc_->Tablas.tablaItems);
    d->exec();
    if (!d->FinOk) return;
    if (entradas) {
        const QString elegida = prm->Item(declaracion).Valor().toText();
        // A null declaration left empty is no change, which avoids a needless update. Null to a
        // value, one value to another, and a value to empty all count as changes.
        const bool cambio = declaracionLinea.isNull() ? !elegida.isEmpty() : declaracionLinea.toText() != elegida;
        if (cambio) {
            if (doc_->CambiarDeclaracion(llave.toText(), elegida))
                tsrData1_->Refrescar();
            else
                Ask::msgBox(QStringLiteral("No fué posibe acuralizar la Declaración de importacion"), vbOKOnly);
        }
    }
    // Only a notice: a line of 5 with 4 serials captured is reported, but nothing is undone.
    if (d->TotalSeriales != cant)
        Ask::msgBox(QStringLiteral("El total de seriales capturados [") + QString::number(d->TotalSeriales) +
                        QStringLiteral("] No concuerda con la cantidad digitada [") + VbFormat::format(Variant(cant)) + u']',
                    vbOKOnly);
}

// ---------------------------------------------------------------------------------------------
// Events: key preview, drops on the code box, photo boxes, the lower strip

bool frmDocEnt::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the event, so the watched control never sees it; whatever is not
    // handled here goes on to the base class.
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            if (Ask::msgBox(QStringLiteral("¿Realmente desea cerrar esta Ventana?"), vbYesNo, QStringLiteral("Cerrar")) == vbYes) {
                // Inside an MDI area the surrounding subwindow is closed, since closing only this
                // widget would leave its frame behind.
                if (QWidget* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow")) sub->close();
                else close();
            }
            return true;
        }
        const int codigo = TsrKeyCodes::keyCode(k->key());
        // F5 is taken with or without Ctrl, though ManejarTecla acts only with it. F10 without
        // serials is not taken and keeps its usual effect in the control.
        if (codigo == 113 || codigo == TsrKeyCodes::F3 || codigo == 116 || (codigo == 121 && perfil_.seriales)) {
            const int shift = TsrKeyCodes::shiftMask(k->modifiers());
            StepRunner::guardEvent(perfil_.clase, [&] { ManejarTecla(codigo, shift); });
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
        if (o == txtCodigo_) {
            // Qt delivers the drop only if the drag was accepted on entering, so this is needed
            // for the Drop case below.
            static_cast<QDragEnterEvent*>(e)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (o == txtCodigo_) {
            auto* d = static_cast<QDropEvent*>(e);
            const QMimeData* m = d->mimeData();
            // The drag may start from the list itself or from a widget inside it, such as its
            // viewport; both count as the catalogue.
            const bool catalogo = d->source() == listView1_ || (d->source() && listView1_->isAncestorOf(qobject_cast<QWidget*>(d->source())));
            QStringList archivos;
            // Links to web addresses are left out; only files on disk are passed on as dropped
            // photos.
            for (const QUrl& u : m->urls())
                if (u.isLocalFile()) archivos << u.toLocalFile();
            QString texto = m->text();
            // For the catalogue the current item's text replaces whatever text the drag data
            // carried.
            if (catalogo && listView1_->currentItem()) texto = listView1_->currentItem()->text();
            StepRunner::guardEvent(QStringLiteral("txtCodigo"), [&] { SoltarEnCodigo(texto, archivos, catalogo); });
            d->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        for (int i = 0; i < 4; ++i) {
            QLabel* img = fotos_.ImgProd[size_t(i)];
            if (o != img) continue;
            if (e->type() == QEvent::MouseButtonPress) {
                // No flag records whether a photo is enlarged: its width, converted to twips, is
                // compared with the layout's enlarged width. Changing how that width is set or
                // rounded would break the toggle.
                const bool enlarged = TsrTwips::toTwips(img->width()) == disp_.PosImg[5][2];
                CambiarTamano(enlarged ? 4 : 1, i);
                // The state being switched to is what gets saved, under the form's code; without a
                // form definition the click still works but is not remembered.
                if (FrmCfg)
                    UserSettings::saveSetting(QStringLiteral("TelvarSQL"), FrmCfg->CodForm, QStringLiteral("EstiloFotos"),
                                              enlarged ? QStringLiteral("MOSAICO") : QStringLiteral("SOLOUNA"));
            } else {
                // The box's Tag holds the file to open, and NONE marks a box with nothing to open.
                // Qt sends a plain press before the double click, so the size has already toggled
                // once when this runs.
                const QString tag = img->property("Tag").toString();
                if (tag.toUpper() != u"NONE") Cifrar::AbrirArchivo(tag);
            }
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            QWidget* w = qobject_cast<QWidget*>(o);
            // The strip and its quantity, price and subtotal labels open the limits; lblItems_[0]
            // is left out, so a double click on it passes through.
            const bool tira = w && (w == controles_.value(QStringLiteral("PicInf")) || lblItems_[1] == w || lblItems_[2] == w || lblItems_[3] == w);
            if (tira) {
                StepRunner::guardEvent(QStringLiteral("PicInf"), [this] { EditarLimites(); });
                return true;
            }
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

} // namespace telvar::sales
