/*
 * Handles a sale line whose goods come from a staged container row. The constructor hands the base
 * dialog the origin's column names, and the overrides here open the line, read the origin row,
 * limit the quantity and choose the VAT rule. The balance in ExisGlo links them: it is offered as
 * the quantity of a new line and is later the figure the limit is checked against. The two check
 * boxes touch only the pick list, and saving repeats the code lookup before the base writes
 * anything.
 */
#include "FrmItemsFVC.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "GeneralPRG.h"
#include "TsrAdoBL.h"
#include "TsrCampo.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "UserSettings.h"
#include "VbFormat.h"
#include "cFormulario.h"
#include "incoming/ReglasEntradas.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>

namespace telvar::documents::outgoing {

namespace {

// Both boxes are stored under this application name and the form's ID, so only the key tells them
// apart. Changing one of these texts makes the remembered choices read as unset.
const QString kAplicacion = QStringLiteral("TelvarSQL");
const QString kSoloContenedor = QStringLiteral("SoloContenedorActivo");
const QString kSoloCliente = QStringLiteral("SoloClienteActivo");

}  // namespace

incoming::DialogoLineaOrigen::Origen FrmItemsFVC::OrigenContenedor() {
    Origen o;
    o.columnaNit = QStringLiteral("CodTercero");
    o.columnaCodigo = QStringLiteral("IdEnt");
    o.columnaPrecio = QStringLiteral("PrecioVenta");
    // The review shows the five lists; the first three are the ones a purchase line sets.
    o.listasMostradas = 5;
    o.listasEscritas = 3;
    return o;
}

FrmItemsFVC::FrmItemsFVC(QWidget* parent) : DialogoLineaOrigen(Clase::FVC, OrigenContenedor(), parent) {
    setObjectName(QStringLiteral("FrmItemsFVC"));
    QGroupBox* marco = MarcoBusqueda();
    chkConte_ = new QCheckBox(QStringLiteral("Solo Contenedor Activo"), marco);
    chkConte_->setObjectName(QStringLiteral("ChkSoloConteACT"));
    chkConte_->setToolTip(QStringLiteral("Marque esta casilla para ocultar productos sin existencia global"));
    chkClt_ = new QCheckBox(QStringLiteral("Solo Cliente Activo"), marco);
    chkClt_->setObjectName(QStringLiteral("ChkSoloCltACT"));
    chkClt_->setToolTip(QStringLiteral("Marque esta casilla para mostrar solo productos destacados"));
    // Whole captions whatever the font: the second box ends at the frame's edge, the first
    // stands before it.
    UbicarTw(chkConte_, 4080, 2340, 2295, 255);
    UbicarTw(chkClt_, 6480, 2340, 1935, 255);
    // The captions decide the final widths, so this must come before the two moves below, which
    // calculate with them.
    for (QCheckBox* c : {chkConte_, chkClt_}) c->resize(c->sizeHint().width(), c->height());
    // The second box is placed first because the first is measured from its left edge. The minimum
    // only ever moves a box to the left: in a frame 600 pixels wide, with a margin of 8 and a box
    // of 150, x becomes at most 442, and a box already further left stays put.
    chkClt_->move(std::min(chkClt_->x(), marco->width() - TsrTwips::toPixels(120) - chkClt_->width()), chkClt_->y());
    chkConte_->move(std::min(chkConte_->x(), chkClt_->x() - TsrTwips::toPixels(120) - chkConte_->width()), chkConte_->y());
    // Each box is remembered per user and form at once.
    const auto guardar = [this](const QString& clave, bool v) {
        // Without a form configuration the ID is empty, and Form_Load falls back in the same way,
        // so what is written here is found again there.
        UserSettings::saveSetting(kAplicacion, FrmCfg ? FrmCfg->ID() : QString(), clave, v ? QStringLiteral("1") : QStringLiteral("0"));
    };
    // The clicked signal comes from the user and not from setChecked, so restoring the boxes in
    // Form_Load does not write the settings back.
    connect(chkConte_, &QCheckBox::clicked, this, [guardar](bool v) { guardar(kSoloContenedor, v); });
    connect(chkClt_, &QCheckBox::clicked, this, [guardar](bool v) { guardar(kSoloCliente, v); });
}

void FrmItemsFVC::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSFVC"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsFVC>(); });
}

void FrmItemsFVC::Form_Load() {
    const QString id = FrmCfg ? FrmCfg->ID() : QString();
    // With nothing stored yet the two boxes start differently: the container filter off, the
    // client filter on.
    chkConte_->setChecked(UserSettings::getSetting(kAplicacion, id, kSoloContenedor, QStringLiteral("0")) == u"1");
    chkClt_->setChecked(UserSettings::getSetting(kAplicacion, id, kSoloCliente, QStringLiteral("1")) == u"1");
    DialogoLineaOrigen::Form_Load();
    CargarExisNeg();
}

// The row is sought by two named values, the line being edited and the code, so the line's own key
// takes part in the lookup as well as the item.
ado::RecordsetPtr FrmItemsFVC::AbrirLinea(const QString& CODIGO) {
    return AbrirLineaOrigen({{QStringLiteral("IdSalida"), LineaEditada()}, {QStringLiteral("IdItem"), Variant(CODIGO)}}, QString());
}

void FrmItemsFVC::LeerLineaOrigen(const ado::RecordsetPtr& rs) {
    const QString disponible = VbFormat::format(Variant(ExisGlo), QStringLiteral("Standard"));
    appdef::cCampoPtr def;
    if (FrmCfg && FrmCfg->SeccionIT().Campos().ExisteCmp(QStringLiteral("Cant"), &def) && def) {
        for (dataforms::TsrCampo* c : Campos()) {
            // The control is matched by the identity of its field definition, and one that already
            // holds a quantity is passed over. With a balance of 12, a new line reading 0 is given
            // 12, while one where 5 was typed keeps its 5 and gets no tooltip.
            if (c->TsrCmp() != def.get() || !incoming::LeeComoCero(c->Texto())) continue;
            // A new line offers the whole balance; an edited one keeps what it has.
            if (Agregando) FijarCampo(QStringLiteral("Cant"), Variant(ExisGlo));
            c->setToolTip(QStringLiteral("Disponible: ") + disponible);
            break;
        }
    }
    // The origin row's own rate wins. Failing that, the product's rate applies when the source
    // handles VAT or there is no source at all; otherwise the rate is zero.
    if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("PorIva"))) IVA = items::DecimalDe(ValorOrigen(rs, QStringLiteral("PorIva")));
    else if (!FUENTE || FUENTE->ManejaIVA()) IVA = TarifaProducto(CodigoArt);
    else IVA = Decimal();
    BarraEstadoItems()->TextoPanel(3, QStringLiteral("Exis. Local: ") + disponible);
}

bool FrmItemsFVC::LimitarCantidad() {
    if (!TieneCampo(QStringLiteral("Cant"))) return true;
    // The result has two independent parts: a quantity to put in the field, when there is one, and
    // whether the save may go on. The field can therefore be changed even when the answer is to
    // stop.
    const incoming::ResultadoLimite r =
        incoming::LimiteContenedor(items::DineroDe(ValorCampo(QStringLiteral("Cant"))), ExisGlo, PermiteExisNeg);
    if (r.cantidad) FijarCampo(QStringLiteral("Cant"), Variant(*r.cantidad));
    return r.seguir;
}

bool FrmItemsFVC::FijarIVA(bool nueva) { return FijarIVALinea(nueva, incoming::TasaContenedor); }

bool FrmItemsFVC::Guardar() {
    // The key is looked up as leaving the box does: a key that finds no row is never saved with
    // the goods of an earlier lookup.
    QString codigo = txtCodigo()->text();
    // The lookup takes the code by reference, so it works on a copy and the box keeps what the
    // user typed.
    if (!EstaEnLista(codigo, QString())) {
        Ask::msgBox(QStringLiteral("El ID << ") + codigo.trimmed() + QStringLiteral(" >> no corresponde a ningun item del contenedor"),
                    vbInformation, QStringLiteral("Item no encontrado"));
        txtCodigo()->setFocus();
        return false;
    }
    return DialogoLineaOrigen::Guardar();
}

void FrmItemsFVC::BuscarLista(bool porCodigo) {
    if (!Agregando && !Editando) return;
    engine::BotonesStandard* b = FrmPadre->Botones();
    Busqueda q = BusquedaBase(porCodigo, QStringLiteral("nombreprod"));
    // A view named in the section's configuration replaces the default one, and a name of blanks
    // counts as none.
    q.vista = SecCfg && !SecCfg->VistaLst.trimmed().isEmpty() ? SecCfg->VistaLst.trimmed() : QStringLiteral("03ExistenciasGlbVentas");
    q.errorVista = QStringLiteral("Ocurrio un error con la Vista ") + q.vista;
    // An unticked box still sends its parameter, with an empty text, so the view receives the same
    // four names whatever the filters.
    q.valores = {{QStringLiteral("Nit"), b->Field(QStringLiteral("CodTercero"), Variant(QString()))},
                 {QStringLiteral("IdSalida"), LineaEditada()},
                 {QStringLiteral("MarcaClt"), Variant(chkClt_->isChecked() ? CodTercero : QString())},
                 {QStringLiteral("Contenedor"), Variant(chkConte_->isChecked() ? Contenedor : QString())}};
    q.entorno = b->EntornoDatos();
    // The function captures nothing from the dialog, so it can be called after this method has
    // returned. It prefers PrecioVenta, falls back to CostoVal with a status warning on each
    // reading, and gives zero when neither column exists or there is no current row.
    q.precio = [](const ado::RecordsetPtr& rs) {
        QString columna;
        if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("PrecioVenta"))) {
            columna = QStringLiteral("PrecioVenta");
        } else if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("CostoVal"))) {
            columna = QStringLiteral("CostoVal");
            GeneralPRG::MensajeEstado(QStringLiteral("ADVERTENCIA... Este formulario está desactualizado. Consulte a Soporte Técnico"));
        }
        return columna.isEmpty() || rs->isEOF() || rs->isBOF() ? Currency() : items::DineroDe((*rs)[columna].Value());
    };
    BuscarProducto(q, txtCodigo());
}

}  // namespace telvar::documents::outgoing
