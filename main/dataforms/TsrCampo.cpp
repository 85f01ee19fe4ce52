// TsrCampo: parts, layout in twips, styles, properties and bindings.
#include "TsrCampo.h"

#include "SesionPrg.h"
#include "TsrParametro.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbError.h"
#include "cCampo.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

namespace telvar::dataforms {

namespace {

int idx(TsrCampo::Parte p) { return static_cast<int>(p); }

// A width or similar given as any value: null and empty count as 0, anything not numeric too.
int comoEntero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    if (v.type() == VarType::String && !VbConvert::isNumeric(v)) return 0;
    return v.cLng();
}

QFont fuente(const QString& familia, double puntos, bool negrita, bool cursiva = false) {
    QFont f(familia);
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

QFont sansEtiqueta() {
    QFont f = fuente(QString(), 9.75, true, true);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont serifValor() {
    QFont f = fuente(QStringLiteral("Times New Roman"), 11.25, false);
    f.setStyleHint(QFont::Serif);
    return f;
}

}  // namespace

TsrCampo::TsrCampo(QWidget* parent) : QWidget(parent) {
    lblCampo_ = new QLabel(QStringLiteral("Identificación:"), this);
    lblCampo_->setObjectName(QStringLiteral("lblCampo"));
    shaCampo_ = new QFrame(this);
    shaCampo_->setObjectName(QStringLiteral("shaCampo"));
    shaCampo_->setStyleSheet(QStringLiteral("#shaCampo { border: 1px solid palette(mid); border-radius: 6px; background: palette(base); }"));
    shaST_ = new QFrame(this);
    shaST_->setObjectName(QStringLiteral("ShaST"));
    shaST_->setStyleSheet(QStringLiteral("#ShaST { border: 1px solid palette(dark); border-radius: 6px; }"));
    txtCampo_ = new QLineEdit(this);
    txtCampo_->setObjectName(QStringLiteral("txtCampo"));
    txtCampoML_ = new QPlainTextEdit(this);
    txtCampoML_->setObjectName(QStringLiteral("txtCampoML"));
    casilla_ = new QCheckBox(this);
    casilla_->setObjectName(QStringLiteral("Casilla"));
    cmdBuscar_ = new QToolButton(this);
    cmdBuscar_->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    lblDes_ = new QLabel(QStringLiteral("Descripción"), this);
    lblDes_->setObjectName(QStringLiteral("lblDes"));

    for (QLabel* l : {lblCampo_, lblDes_}) {
        l->setFont(sansEtiqueta());
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, pal.color(QPalette::Highlight));
        l->setPalette(pal);
    }
    txtCampo_->setFrame(false);
    txtCampo_->setFont(serifValor());
    txtCampo_->setReadOnly(true);
    txtCampoML_->setFrameShape(QFrame::NoFrame);
    txtCampoML_->setFont(serifValor());
    txtCampoML_->setReadOnly(true);
    txtCampoML_->setTabChangesFocus(true);
    shaST_->lower();
    shaCampo_->lower();

    caja_[idx(Parte::lblCampo)] = {60, 40, 2000, 300};
    caja_[idx(Parte::shaCampo)] = {2120, 0, 3000, 360};
    caja_[idx(Parte::txtCampo)] = {2240, 40, 2760, 300};
    caja_[idx(Parte::txtCampoML)] = {2235, 40, 1920, 300};
    caja_[idx(Parte::Casilla)] = {2200, 40, 250, 250};
    caja_[idx(Parte::cmdBuscar)] = {5160, 0, 375, 375};
    caja_[idx(Parte::lblDes)] = {5535, 45, 3645, 300};
    caja_[idx(Parte::ShaST)] = {0, 0, 5175, 360};
    txtCampoML_->hide();
    casilla_->hide();
    cmdBuscar_->hide();
    shaST_->hide();

    for (QObject* o : std::initializer_list<QObject*>{txtCampo_, txtCampoML_, casilla_, cmdBuscar_})
        o->installEventFilter(this);
    connect(txtCampo_, &QLineEdit::textChanged, this, [this] { txtCampo_Change(); });
    connect(txtCampoML_, &QPlainTextEdit::textChanged, this, [this] { txtCampoML_Change(); });
    connect(casilla_, &QCheckBox::toggled, this, [this] { Casilla_Click(); });
    connect(cmdBuscar_, &QToolButton::clicked, this, [this] { cmdBuscar_Click(); });

    // Creation: the widths are still 0 here.
    fijarAncho(anchoTit_ + anchoTxt_ + anchoDes_ + 400);
    aplicarGeometria();
    InitProperties();
}

TsrCampo::~TsrCampo() = default;

void TsrCampo::InitProperties() {
    anchoTit_ = 2000;
    anchoTxt_ = 3000;
    anchoDes_ = 4000;
    estilo_ = QStringLiteral("Normal");
    fijarAncho(8400);
}

QWidget* TsrCampo::parteWidget(Parte p) const {
    switch (p) {
    case Parte::lblCampo: return lblCampo_;
    case Parte::shaCampo: return shaCampo_;
    case Parte::txtCampo: return txtCampo_;
    case Parte::txtCampoML: return txtCampoML_;
    case Parte::Casilla: return casilla_;
    case Parte::cmdBuscar: return cmdBuscar_;
    case Parte::lblDes: return lblDes_;
    case Parte::ShaST: return shaST_;
    }
    return nullptr;
}

TsrCampo::Caja TsrCampo::Geometria(Parte p) const { return caja_[idx(p)]; }

bool TsrCampo::ParteVisible(Parte p) const { return !parteWidget(p)->isHidden(); }

void TsrCampo::aplicarGeometria() {
    for (int i = 0; i < 8; ++i) {
        const Caja& c = caja_[i];
        parteWidget(static_cast<Parte>(i))->setGeometry(TsrTwips::toPixels(c.left, c.top, qMax(0, c.width), qMax(0, c.height)));
    }
    int alto = altoTw_;
    for (const Caja& c : caja_) alto = qMax(alto, c.top + c.height);
    setFixedSize(TsrTwips::toPixels(qMax(0, anchoTw_)), TsrTwips::toPixels(alto));
}

void TsrCampo::fijarAncho(int tw) {
    anchoTw_ = tw;
    aplicarGeometria();
}

void TsrCampo::moverTw(int left, int top) {
    leftTw_ = left;
    topTw_ = top;
    move(TsrTwips::toPixels(left), TsrTwips::toPixels(top));
}

// --- widths ---

void TsrCampo::setAnchoTit(const Variant& v) {
    anchoTit_ = (v.isNull() || v.isEmpty()) ? 0 : v.cLng();
    Caja& lbl = caja_[idx(Parte::lblCampo)];
    Caja& sha = caja_[idx(Parte::shaCampo)];
    lbl.width = anchoTit_;
    sha.left = lbl.width + 120;
    caja_[idx(Parte::txtCampo)].left = sha.left + 120;
    caja_[idx(Parte::txtCampoML)].left = caja_[idx(Parte::txtCampo)].left + 300;
    caja_[idx(Parte::lblDes)].left = sha.left + sha.width + 60;
    fijarAncho(sha.width + lbl.width + caja_[idx(Parte::lblDes)].width + 400);
}

void TsrCampo::setAnchoTxt(const Variant& v) {
    anchoTxt_ = comoEntero(v);
    Caja& sha = caja_[idx(Parte::shaCampo)];
    Caja& txt = caja_[idx(Parte::txtCampo)];
    Caja& ml = caja_[idx(Parte::txtCampoML)];
    sha.width = txt.width = ml.width = 0;
    if (anchoTxt_ > 0) sha.width = anchoTxt_;
    if (anchoTxt_ > 300) {
        txt.width = anchoTxt_ - 240;
        if (anchoTxt_ - 900 >= 0) ml.width = anchoTxt_ - 900;
    }
    fijarAncho(anchoTit_ + anchoTxt_ + anchoDes_ + 400);
}

void TsrCampo::setAnchoDes(const Variant& v) {
    anchoDes_ = (v.isNull() || v.isEmpty()) ? 0 : v.cLng();
    if (anchoDes_ <= 0) lblDes_->hide();
    caja_[idx(Parte::lblDes)].width = qMax(0, anchoDes_);
    fijarAncho(anchoTxt_ + anchoTit_ + anchoDes_ + 400);
}

// --- captions and visibility ---

QString TsrCampo::Titulo() const { return lblCampo_->text(); }

void TsrCampo::setTitulo(const QString& t) {
    titulo_ = t;
    lblCampo_->setText(t + u':');
}

QString TsrCampo::Descripcion() const { return lblDes_->text(); }

void TsrCampo::setDescripcion(const QString& t) {
    descripcion_ = t;
    lblDes_->setText(t);
}

void TsrCampo::setDescrip(const QString& t) { lblDes_->setText(t); }

void TsrCampo::setVisibleTitulo(bool v) {
    visTitulo_ = v;
    lblCampo_->setVisible(v);
}

void TsrCampo::setVisibleDescripcion(bool v) {
    visDes_ = v;
    lblDes_->setVisible(v);
}

void TsrCampo::setVisibleTexto(bool v) {
    visTexto_ = v;
    txtCampo_->setVisible(v);
}

void TsrCampo::setLocked(bool v) {
    locked_ = v;
    txtCampo_->setReadOnly(v);
    txtCampoML_->setReadOnly(v);
    casilla_->setEnabled(!v);
}

void TsrCampo::setAlineacion(int v) {
    alineacion_ = v;
    MovPrivado = true;
    const Qt::Alignment a = v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    txtCampo_->setAlignment(a | Qt::AlignVCenter);
    MovPrivado = false;
}

void TsrCampo::setFormatoCampo(const QString& v) {
    Formato = v.toUpper();
    if (Formato == QStringLiteral("PASSWORD")) {
        txtCampo_->setEchoMode(QLineEdit::Password);
        // The multi-line box has no mask of its own: a password never goes there.
        txtCampoML_->hide();
    }
}

// --- value type ---

void TsrCampo::setTipoDatos(const Variant& v) {
    tipo_ = v.toText().toUpper();
    MovPrivado = true;
    Caja& sha = caja_[idx(Parte::shaCampo)];
    if (tipo_ == QStringLiteral("LOGICO")) {
        sha.left = caja_[idx(Parte::lblCampo)].width + 120;
        txtCampo_->hide();
        txtCampoML_->hide();
        caja_[idx(Parte::Casilla)].left = sha.left + 100;
        casilla_->show();
        sha.width = 450;
        txtCampo_->setFocusPolicy(Qt::NoFocus);
    } else if (tipo_ == QStringLiteral("TEXTOML")) {
        txtCampo_->hide();
        casilla_->hide();
        txtCampo_->setFocusPolicy(Qt::NoFocus);
        txtCampoML_->show();
        txtCampoML_->setFocusPolicy(Qt::StrongFocus);
    } else {
        txtCampo_->show();
        txtCampo_->setFocusPolicy(Qt::StrongFocus);
        casilla_->hide();
        if (tipo_ == QStringLiteral("NUMERO")) txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    aplicarGeometria();
    MovPrivado = false;
}

void TsrCampo::Multilinea(int Alto) {
    tipo_ = QStringLiteral("TEXTOML");
    txtCampo_->hide();
    Caja& ml = caja_[idx(Parte::txtCampoML)];
    ml.top = caja_[idx(Parte::txtCampo)].top + 160;
    ml.height = Alto - 360;
    txtCampoML_->show();
    txtCampoML_->setFocusPolicy(Qt::StrongFocus);
    caja_[idx(Parte::shaCampo)].height = Alto;
    altoTw_ = Alto;
    EsMultilinea = true;
    aplicarGeometria();
}

// --- styles ---

void TsrCampo::setEstilo(const Variant& v) {
    estilo_ = v.toText();
    aplicarEstilo();
}

void TsrCampo::aplicarEstilo() {
    MovPrivado = true;
    const QString e = estilo_.toUpper();
    Caja& lbl = caja_[idx(Parte::lblCampo)];
    Caja& sha = caja_[idx(Parte::shaCampo)];
    Caja& txt = caja_[idx(Parte::txtCampo)];
    Caja& ml = caja_[idx(Parte::txtCampoML)];
    Caja& bus = caja_[idx(Parte::cmdBuscar)];
    Caja& des = caja_[idx(Parte::lblDes)];
    auto fondoBoton = [this] {
        QPalette pal = txtCampo_->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        txtCampo_->setPalette(pal);
    };
    try {
        if (e == QStringLiteral("NUMERACION") || e == QStringLiteral("ETIQUETA")) {
            shaCampo_->hide();
            fondoBoton();
            if (e == QStringLiteral("NUMERACION")) {
                QPalette pal = txtCampo_->palette();
                pal.setColor(QPalette::Text, QColor(192, 0, 0));
                txtCampo_->setPalette(pal);
                txtCampo_->setFont(fuente(QStringLiteral("Arial Black"), 17, true));
            } else {
                txtCampo_->setFont(fuente(QStringLiteral("Arial Black"), 18, true));
                txtCampo_->setReadOnly(false);
            }
            lblCampo_->hide();
            lblDes_->hide();
            sha.left = 60;
            txt.left = 180;
            ml.left = 480;
            anchoTw_ = 60 + anchoTxt_ + 60;
        } else if (e == QStringLiteral("TITULOTEXTO")) {
            lblDes_->hide();
            anchoTw_ = anchoTit_ + anchoTxt_;
        } else if (e == QStringLiteral("SUBTOTAL")) {
            shaCampo_->hide();
            lblCampo_->show();
            shaST_->show();
            caja_[idx(Parte::ShaST)].height = 500;
            txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            txtCampo_->show();
            fondoBoton();
            txtCampo_->setFont(fuente(QStringLiteral("Arial Black"), 12, true));
            txt.left = lbl.width + 120;
            ml.left = txt.left + 300;
            anchoTw_ = sha.left + anchoTxt_ + 60;
            caja_[idx(Parte::ShaST)].width = anchoTw_;
        } else if (e == QStringLiteral("TEXTODESCRIPCION")) {
            // nothing changes
        } else if (e == QStringLiteral("DESCRIPCION")) {
            lblCampo_->hide();
            shaCampo_->hide();
            txtCampo_->hide();
            lblDes_->show();
            des.left = 60;
            shaST_->hide();
            anchoTw_ = des.width + 120;
        } else {
            lblCampo_->show();
            shaCampo_->show();
            sha.left = lbl.width + 120;
            const bool logico = tipo_ == QStringLiteral("LOGICO");
            const bool ml2 = tipo_ == QStringLiteral("TEXTOML");
            if (logico) {
                txtCampo_->hide();
                txtCampoML_->hide();
                cmdBuscar_->hide();
            } else if (ml2) {
                // The multi-line box is the value of this type: it stays shown.
                ml.left = txt.left + 300;
            } else {
                QPalette pal = txtCampo_->palette();
                pal.setColor(QPalette::Text, pal.color(QPalette::WindowText));
                txtCampo_->setPalette(pal);
                txtCampo_->show();
                txt.left = sha.left + 120;
            }
            lblDes_->setVisible(anchoDes_ > 0);
            bus.left = sha.left + sha.width + 60;
            des.left = bus.left + ((logico || ml2) ? 0 : bus.width) + 60;
            shaST_->hide();
            anchoTw_ = lbl.width + sha.width + des.width + 640;
        }
    } catch (...) {
        if (telvar::Sesion().modoDepuracion) {
            MovPrivado = false;
            throw;
        }
    }
    aplicarGeometria();
    MovPrivado = false;
}

// --- bindings ---

void TsrCampo::setTsrCmp(appdef::cCampo* c) {
    cmp = c;
    if (!c) return;
    NombreCampo = c->Nombre;
    setTitulo(c->Titulo);
    setAnchoTit(int(c->AnchoTitulo));
    setAnchoTxt(3500 - int(c->AnchoTitulo));
    setAnchoDes(int(c->AnchoDesc));
    setTipoDatos(c->Tipo());
    setAlineacion(c->Alineacion);
    Formato = c->Formato;
    AccionENTER = c->AccionENTER;
    FormaGenerar = c->FormaGenerar;
}

void TsrCampo::setPrm(TsrParametro* p) {
    if (!p) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    vPrm = p;
    tomandoDePrm_ = true;
    try {
        setTexto(p->Valor());
    } catch (...) {
        tomandoDePrm_ = false;
        throw;
    }
    tomandoDePrm_ = false;
}

void TsrCampo::setValorAnterior(const QString& v) {
    valorAnterior_ = v;
    if (cmp) cmp->setValorAnterior(Variant(v));
}

void TsrCampo::escribirVinculos() {
    if (cmp) cmp->setValorActual(valor_);
    if (vPrm && !tomandoDePrm_) vPrm->setValor(valor_);
}

}  // namespace telvar::dataforms
