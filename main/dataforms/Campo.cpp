#include "Campo.h"
#include "CampoApoyo.h"

#include "Ask.h"
#include "DlgNota.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "Porcentaje.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrKeyCodes.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VbStrings.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace telvar::dataforms {

using namespace apoyo;

Campo::Campo(QWidget* parent) : QWidget(parent) {
    lblCampo_ = new QLabel(QStringLiteral("Identificación:"), this);
    shaCampo_ = new QFrame(this);
    shaST_ = new QFrame(this);
    txtCampo_ = new QLineEdit(this);
    txtCampoML_ = new QPlainTextEdit(this);
    casilla_ = new QCheckBox(this);
    cmdBuscar_ = new QToolButton(this);
    lblDes_ = new QLabel(QStringLiteral("Descripción"), this);

    QFont rotulo(QStringLiteral("MS Sans Serif"));
    rotulo.setPointSizeF(9.75);
    rotulo.setBold(true);
    rotulo.setItalic(true);
    for (QLabel* l : {lblCampo_, lblDes_}) {
        l->setFont(rotulo);
        l->setForegroundRole(QPalette::Highlight);
    }
    QFont valor(QStringLiteral("Times New Roman"));
    valor.setPointSizeF(11.25);
    txtCampo_->setFont(valor);
    txtCampo_->setFrame(false);
    txtCampoML_->setFont(valor);
    txtCampoML_->setFrameShape(QFrame::NoFrame);
    txtCampoML_->setTabChangesFocus(true);
    shaCampo_->setObjectName(QStringLiteral("shaCampo"));
    shaCampo_->setStyleSheet(QStringLiteral("#shaCampo { background: white; border: 1px solid gray; border-radius: 6px; }"));
    shaST_->setObjectName(QStringLiteral("ShaST"));
    shaST_->setStyleSheet(QStringLiteral("#ShaST { border: 1px solid gray; border-radius: 6px; }"));
    shaCampo_->lower();
    shaST_->lower();
    cmdBuscar_->setText(QStringLiteral("..."));

    // Design positions in twips.
    g_[lblCampo] = {60, 40, 2000, 300, true};
    g_[shaCampo] = {2120, 0, 3000, 360, true};
    g_[txtCampo] = {2240, 40, 2760, 300, true};
    g_[txtCampoML] = {2235, 40, 1920, 300, false};
    g_[Casilla] = {2200, 40, 250, 250, false};
    g_[cmdBuscar] = {5160, 0, 375, 375, false};
    g_[lblDes] = {5535, 45, 3645, 300, true};
    g_[ShaST] = {0, 0, 5175, 360, false};
    // As placed on a window.
    anchoTit_ = 2000;
    anchoTxt_ = 3000;
    anchoDes_ = 4000;
    ancho_ = 8400;
    estilo_ = QStringLiteral("Normal");
    valor_ = Variant::null();

    connect(txtCampo_, &QLineEdit::textChanged, this, [this] { CambioTxt(); });
    connect(txtCampoML_, &QPlainTextEdit::textChanged, this, [this] { CambioML(); });
    connect(casilla_, &QCheckBox::clicked, this, [this] { ClickCasilla(); });
    connect(cmdBuscar_, &QToolButton::clicked, this, [this] { cmdBuscar_Click(); });
    for (QWidget* w : {static_cast<QWidget*>(txtCampo_), static_cast<QWidget*>(txtCampoML_),
                       static_cast<QWidget*>(casilla_), static_cast<QWidget*>(cmdBuscar_)})
        w->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Campo::FocoCambiado);
    Aplicar();
}

Campo::~Campo() = default;

bool Campo::Depurando() const { return Sesion().modoDepuracion; }

// ---------------------------------------------------------------------------------------------
// Conversions

QString Campo::ColapsarBlancos(const QString& texto) {
    QString t = texto;
    while (t.contains(QStringLiteral("  "))) t = t.replace(QStringLiteral("  "), QStringLiteral(" ")).trimmed();
    return t;
}

bool Campo::EsFormatoPorcentaje(const QString& formato) {
    const QString f = formato.trimmed().toUpper();
    return f == QLatin1String("PERCENT") || f.endsWith(u'%');
}

bool Campo::ValorLogico(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return false;
    if (v.type() == VarType::Boolean) return v.boolValue();
    if (v.isNumber()) {
        const double d = v.cDbl();
        return d == 1 || d == -1;
    }
    const QString t = v.toText().toUpper();
    return EsUna(t, {"S", "SI", "Y", "YES", "1", "-1"}) || t == QStringLiteral("SÍ");
}

QString Campo::TextoPorFormato(const QString& texto) const {
    if (Formato == QLatin1String("LCASE")) return texto.toLower();
    if (Formato == QLatin1String("UCASE")) return texto.toUpper();
    if (Formato == QLatin1String("TCASE")) return VbStrings::properCase(texto);
    return texto;
}

QString Campo::NumeroFormateado(const Variant& v) const {
    if (const auto d = ComoDecimal(v)) return VbFormat::format(Variant(*d), PatronPorcentaje(Formato));
    return VbFormat::format(v, PatronPorcentaje(Formato));
}

void Campo::EscribirTxt(const QString& texto) {
    MovPrivado = true;
    txtCampo_->setText(texto);
    MovPrivado = false;
}

void Campo::CopiarAlCampo() {
    if (cmp) cmp->setValorActual(valor_);
}

// ---------------------------------------------------------------------------------------------
// The value

void Campo::setTexto(const Variant& v) {
    crudo_ = v;
    MovPrivado = true;
    const QString tipo = tipoDatos_;
    if (tipo == QLatin1String("TEXTO") || tipo == QLatin1String("TEXTOSL")) {
        valor_ = v.isString() ? Variant(ColapsarBlancos(v.stringValue())) : v;
        if (Formato == QLatin1String("FECHA")) {
            if (VbConvert::isDate(v)) {
                txtCampo_->setText(Fecha(v.cDate()));
            } else {
                try {
                    GeneralPRG::MensajeEstado(QStringLiteral("El valor introducido << ") + v.toText() +
                                              QStringLiteral(" >> no es una Fecha"));
                } catch (const VbError&) {
                    // no status line in this run
                }
            }
        } else {
            txtCampo_->setText(TextoPorFormato(valor_.toText()));
        }
    } else if (tipo == QLatin1String("TEXTOML")) {
        valor_ = v;
        txtCampoML_->setPlainText(TextoPorFormato(v.toText()));
    } else if (tipo == QLatin1String("FECHA")) {
        if (v.isNull() || v.isEmpty() || (v.isString() && v.stringValue().trimmed().isEmpty())) {
            valor_ = Variant::null();
            txtCampo_->clear();
        } else {
            valor_ = v.isString() ? Variant(ColapsarBlancos(v.stringValue().trimmed())) : v;
            if (VbConvert::isDate(valor_)) {
                txtCampo_->setText(Fecha(valor_.cDate()));
            } else {
                MovPrivado = false;
                Ask::msgBox(QStringLiteral("El valor introducido << ") + valor_.toText() +
                            QStringLiteral(" >> no es una Fecha"));
                MovPrivado = true;
            }
        }
    } else if (tipo == QLatin1String("LOGICO")) {
        const bool b = ValorLogico(v);
        valor_ = Variant(b);
        if (Formato == QLatin1String("SI/NO"))
            txtCampo_->setText(b ? QStringLiteral("Sí") : QStringLiteral("No"));
        else if (Formato == QLatin1String("S/N"))
            txtCampo_->setText(b ? QStringLiteral("S") : QStringLiteral("N"));
        casilla_->setChecked(b);
    } else if (tipo == QLatin1String("NUMERO")) {
        if (v.isNull() || v.isEmpty() || (v.isString() && v.stringValue().isEmpty()))
            valor_ = Variant(0);
        else
            valor_ = v;
        if (Formato.isEmpty()) {
            txtCampo_->setText(valor_.toText());
        } else if (EsFormatoPorcentaje(Formato)) {
            if (const auto d = ComoDecimal(valor_)) {
                Decimal f = *d;
                if (f >= Decimal::fromInt(1)) f = f / Decimal::fromInt(100);
                valor_ = Variant(f);
            }
            txtCampo_->setText(NuevoEditado ? valor_.toText() : NumeroFormateado(valor_));
        } else {
            txtCampo_->setText(NuevoEditado ? valor_.toText() : NumeroFormateado(valor_));
        }
    } else {
        valor_ = v;
    }
    CopiarAlCampo();
    MovPrivado = false;
}

Variant Campo::Texto() const {
    if (valor_.isNull()) return Variant(QString());
    if (tipoDatos_ == QLatin1String("TEXTOML")) {
        const QString t = txtCampoML_->toPlainText().trimmed();
        if (t != txtCampoML_->toPlainText()) txtCampoML_->setPlainText(t);
        return Variant(t);
    }
    if (valor_.isString()) return Variant(ColapsarBlancos(valor_.stringValue()));
    return valor_;
}

void Campo::CambioTxt() {
    try {
        Describir(QStringLiteral("LIKE"));
    } catch (const VbError&) {
        if (Depurando()) throw;
    }
    if (MovPrivado) return;
    if (NuevoEditado) HuboCambios = true;
    ValidacionPendiente = false;
    const QString t = txtCampo_->text().trimmed();
    crudo_ = Variant(t);
    valor_ = Variant(ColapsarBlancos(t));
    if (NuevoEditado) {
        if (tipoDatos_ != QLatin1String("LOGICO")) {
            casilla_->setChecked(false);
            // The user always types percentage points.
            if (EsFormatoPorcentaje(Formato)) {
                if (t.isEmpty())
                    valor_ = Variant(0);
                else if (const auto d = ComoDecimal(valor_))
                    valor_ = Variant(Porcentaje::DesdePuntos(*d));
            }
        } else if (valor_.toText() == QLatin1String("-1")) {
            casilla_->setChecked(true);
        } else {
            casilla_->setChecked(false);
            valor_ = Variant(0);
        }
    }
    emit FueModificado();
    CopiarAlCampo();
}

void Campo::CambioML() {
    HuboCambios = true;
    const QString t = txtCampoML_->toPlainText();
    if (Formato.isEmpty() || Formato == QLatin1String("FECHA"))
        valor_ = Variant(t);
    else if (Formato == QLatin1String("LCASE"))
        valor_ = Variant(t.toLower());
    else if (Formato == QLatin1String("UCASE"))
        valor_ = Variant(t.toUpper());
    else if (Formato == QLatin1String("0,00%") || Formato == QLatin1String("PERCENT"))
        valor_ = Variant(t.trimmed());
    else
        valor_ = Variant(VbFormat::format(Variant(t), QStringLiteral("General Number")));
    CopiarAlCampo();
}

void Campo::ClickCasilla() {
    emit FueModificado();
    txtCampo_->setText(casilla_->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// Focus

void Campo::EnfoqueTxt() {
    colorGuardado_ = txtCampo_->styleSheet();
    txtCampo_->setStyleSheet(QStringLiteral("background: ") + kAmarillo + u';');
    unsetCursor();
    EstaBuscando = false;
    if (NuevoEditado) {
        MovPrivado = true;
        const auto d = ComoDecimal(valor_);
        if (EsFormatoPorcentaje(Formato) && d)
            txtCampo_->setText(Porcentaje(*d).TextoEdicion());
        else
            txtCampo_->setText(valor_.toText());
        MovPrivado = false;
        if (FormaGenerar.toUpper() == QLatin1String("GENERAR") && txtCampo_->text().isEmpty()) GenerarValor();
    }
    txtCampo_->selectAll();
    if (!MascaraAct && !grupoArt_.isEmpty()) {
        MascaraAct = true;
        emit MostrarMascara();
    }
}

void Campo::EnfoqueML() {
    txtCampoML_->setStyleSheet(QStringLiteral("background: ") + kAmarillo + u';');
    unsetCursor();
    EstaBuscando = false;
    ValidacionPendiente = false;
    if (!MascaraAct && !grupoArt_.isEmpty()) {
        MascaraAct = true;
        if (NuevoEditado) emit MostrarMascara();
    }
}

void Campo::LostFocus() {
    txtCampo_->setStyleSheet(colorGuardado_);
    if (!NuevoEditado) return;
    try {
        const QString t = txtCampo_->text();
        if (EsFormatoPorcentaje(Formato)) {
            const auto d = ComoDecimal(valor_);
            Porcentaje p(d ? *d : Decimal());
            if (t.trimmed().isEmpty())
                p.setFraccion(Decimal());
            else
                p.AlSalir(t);
            valor_ = Variant(p.Fraccion());
            EscribirTxt(NumeroFormateado(valor_));
        } else {
            valor_ = Variant(t);
            if (Formato.isEmpty() || Formato == QLatin1String("FECHA")) {
                if ((tipoDatos_ == QLatin1String("FECHA") || !Formato.isEmpty()) && VbConvert::isDate(valor_))
                    EscribirTxt(Fecha(valor_.cDate()));
            } else if (EsUna(Formato, {"LCASE", "UCASE", "TCASE"})) {
                EscribirTxt(TextoPorFormato(t));
            } else if (Formato != QLatin1String("PASSWORD")) {
                EscribirTxt(NumeroFormateado(valor_));
            }
        }
        CopiarAlCampo();
    } catch (const VbError&) {
        MovPrivado = false;
        if (Depurando()) throw;
    }
}

void Campo::FocoCambiado(QWidget* antes, QWidget* ahora) {
    if (validando_ || !antes || !ahora || !isAncestorOf(antes) || isAncestorOf(ahora)) return;
    if (ahora->window() != window()) return;
    validando_ = true;
    bool cancelar = false;
    emit Validate(cancelar);
    validando_ = false;
    if (cancelar && QApplication::focusWidget() == ahora) antes->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// Properties and layout

void Campo::setTitulo(const QString& t) {
    titulo_ = t;
    lblCampo_->setText(t + u':');
}

QString Campo::Descripcion() const { return lblDes_->text(); }

void Campo::setDescripcion(const QString& d) {
    descripcion_ = d;
    lblDes_->setText(d);
}

QString Campo::Descrip() const { return lblDes_->text(); }
void Campo::setDescrip(const QString& d) { lblDes_->setText(d); }

void Campo::setVisibleTitulo(bool v) {
    g_[lblCampo].visible = v;
    Aplicar();
}
void Campo::setVisibleDescripcion(bool v) {
    g_[lblDes].visible = v;
    Aplicar();
}
void Campo::setVisibleTexto(bool v) {
    g_[txtCampo].visible = v;
    Aplicar();
}

void Campo::setLocked(bool v) {
    locked_ = v;
    txtCampo_->setReadOnly(v);
    txtCampoML_->setReadOnly(v);
    casilla_->setEnabled(!v);
}

void Campo::setAlineacion(int a) {
    MovPrivado = true;
    alineacion_ = a;
    txtCampo_->setAlignment(a == 1 ? Qt::AlignRight | Qt::AlignVCenter
                            : a == 2 ? Qt::AlignHCenter | Qt::AlignVCenter
                                     : Qt::AlignLeft | Qt::AlignVCenter);
    MovPrivado = false;
}

void Campo::setFormatoCampo(const QString& f) {
    Formato = f.toUpper();
    if (Formato == QLatin1String("PASSWORD")) {
        txtCampo_->setEchoMode(QLineEdit::Password);
    }
}

void Campo::setValorAnterior(const QString& v) {
    valorAnterior_ = v;
    if (cmp) cmp->setValorAnterior(Variant(v));
}

namespace {
int Twips(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    if (!VbConvert::isNumeric(v)) throw VbError::typeMismatch();
    return v.cLng();
}
}  // namespace

void Campo::setAnchoTit(const Variant& v) {
    const int w = Twips(v);
    anchoTit_ = w;
    g_[lblCampo].width = w;
    g_[shaCampo].left = w + 120;
    g_[txtCampo].left = g_[shaCampo].left + 120;
    g_[txtCampoML].left = g_[txtCampo].left + 300;
    g_[lblDes].left = g_[shaCampo].left + g_[shaCampo].width + 60;
    ancho_ = w + g_[shaCampo].width + g_[lblDes].width + 400;
    Aplicar();
}

void Campo::setAnchoTxt(const Variant& v) {
    int w = 0;
    try {
        w = Twips(v);
    } catch (const VbError&) {
        if (Depurando()) throw;
        w = 0;
    }
    anchoTxt_ = w;
    g_[shaCampo].width = w > 0 ? w : 0;
    g_[txtCampo].width = 0;
    g_[txtCampoML].width = 0;
    if (w > 300) {
        g_[txtCampo].width = w - 240;
        if (w - 900 > 0) g_[txtCampoML].width = w - 900;
    }
    RecalcularAncho();
    Aplicar();
}

void Campo::setAnchoDes(const Variant& v) {
    const int w = Twips(v);
    anchoDes_ = w;
    g_[lblDes].width = w;
    if (w <= 0) g_[lblDes].visible = false;
    RecalcularAncho();
    Aplicar();
}

void Campo::setTipoDatos(const Variant& v) {
    MovPrivado = true;
    tipoDatos_ = v.toText().toUpper();
    if (tipoDatos_ == QLatin1String("LOGICO")) {
        g_[shaCampo].left = g_[lblCampo].width + 120;
        g_[shaCampo].width = 450;
        g_[txtCampo].visible = false;
        g_[txtCampoML].visible = false;
        g_[Casilla].visible = true;
        g_[Casilla].left = g_[shaCampo].left + 100;
        txtCampo_->setFocusPolicy(Qt::NoFocus);
    } else if (tipoDatos_ == QLatin1String("TEXTOML")) {
        g_[txtCampo].visible = false;
        g_[Casilla].visible = false;
        txtCampo_->setFocusPolicy(Qt::NoFocus);
        g_[txtCampoML].visible = true;
        txtCampoML_->setFocusPolicy(Qt::StrongFocus);
    } else {
        g_[txtCampo].visible = true;
        txtCampo_->setFocusPolicy(Qt::StrongFocus);
        g_[Casilla].visible = false;
        if (tipoDatos_ == QLatin1String("NUMERO")) txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Aplicar();
    MovPrivado = false;
}

void Campo::Multilinea(int Alto) {
    tipoDatos_ = QStringLiteral("TEXTOML");
    g_[txtCampo].visible = false;
    g_[txtCampoML].visible = true;
    g_[txtCampoML].top = g_[txtCampo].top + 160;
    g_[txtCampoML].height = Alto - 360;
    g_[shaCampo].height = Alto;
    EsMultilinea = true;
    Aplicar();
}

void Campo::setEstilo(const Variant& v) {
    MovPrivado = true;  // cleared by the data type, which hosts set next
    estilo_ = v.toText();
    try {
        const QString e = estilo_.toUpper();
        const bool unaLinea = tipoDatos_ != QLatin1String("LOGICO") && tipoDatos_ != QLatin1String("TEXTOML");
        auto estiloTexto = [this](double puntos) {
            QFont f(QStringLiteral("Arial Black"));
            f.setPointSizeF(puntos);
            f.setBold(true);
            txtCampo_->setFont(f);
            txtCampo_->setAutoFillBackground(true);
            txtCampo_->setBackgroundRole(QPalette::Button);
        };
        if (e == QLatin1String("NUMERACION") || e == QLatin1String("ETIQUETA")) {
            g_[shaCampo].visible = g_[lblCampo].visible = g_[lblDes].visible = false;
            estiloTexto(e == QLatin1String("NUMERACION") ? 17 : 18);
            if (e == QLatin1String("NUMERACION")) {
                QPalette p = txtCampo_->palette();
                p.setColor(QPalette::Text, QColor(0xC0, 0, 0));
                txtCampo_->setPalette(p);
            } else {
                txtCampo_->setReadOnly(true);
            }
            g_[shaCampo].left = 60;
            g_[txtCampo].left = g_[shaCampo].left + 120;
            g_[txtCampoML].left = g_[txtCampo].left + 300;
            ancho_ = g_[shaCampo].left + anchoTxt_ + 60;
        } else if (e == QLatin1String("TITULOTEXTO")) {
            g_[lblDes].visible = false;
            ancho_ = anchoTit_ + anchoTxt_;
        } else if (e == QLatin1String("SUBTOTAL")) {
            g_[shaCampo].visible = false;
            g_[lblCampo].visible = true;
            g_[ShaST].visible = true;
            g_[ShaST].height = 500;
            g_[txtCampo].visible = true;
            txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            estiloTexto(12);
            g_[txtCampo].left = g_[lblCampo].width + 120;
            g_[txtCampoML].left = g_[txtCampo].left + 300;
            ancho_ = g_[shaCampo].left + anchoTxt_ + 60;
            g_[ShaST].width = ancho_;
        } else if (e == QLatin1String("TEXTODESCRIPCION")) {
            // nothing moves
        } else if (e == QLatin1String("DESCRIPCION")) {
            g_[lblCampo].visible = g_[shaCampo].visible = g_[txtCampo].visible = false;
            g_[lblDes].visible = true;
            g_[lblDes].left = 60;
            g_[ShaST].visible = false;
            ancho_ = g_[lblDes].width + 120;
        } else {
            g_[lblCampo].visible = g_[shaCampo].visible = true;
            g_[shaCampo].left = g_[lblCampo].width + 120;
            if (tipoDatos_ == QLatin1String("LOGICO")) {
                g_[txtCampo].visible = g_[txtCampoML].visible = g_[cmdBuscar].visible = false;
            } else if (unaLinea) {
                g_[txtCampo].visible = true;
                QPalette p = txtCampo_->palette();
                p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
                txtCampo_->setPalette(p);
                g_[txtCampo].left = g_[shaCampo].left + 120;
            }
            g_[txtCampoML].left = g_[txtCampo].left + 300;
            g_[lblDes].visible = anchoDes_ > 0;
            g_[cmdBuscar].left = g_[shaCampo].left + g_[shaCampo].width + 60;
            g_[lblDes].left = g_[cmdBuscar].left + 60 + (unaLinea ? g_[cmdBuscar].width : 0);
            g_[ShaST].visible = false;
            ancho_ = g_[lblCampo].width + g_[shaCampo].width + g_[lblDes].width + 640;
        }
    } catch (const VbError&) {
        if (Depurando()) throw;
    }
    Aplicar();
}

void Campo::Aplicar() {
    const std::array<QWidget*, NumPartes> w = {lblCampo_, shaCampo_, txtCampo_, txtCampoML_,
                                               casilla_,  cmdBuscar_, lblDes_,  shaST_};
    int alto = 360;
    for (int i = 0; i < NumPartes; ++i) {
        const Geometria& g = g_[i];
        w[i]->setGeometry(TsrTwips::toPixels(g.left, g.top, g.width, g.height));
        w[i]->setVisible(g.visible);
        if (g.visible) alto = std::max(alto, g.top + g.height);
    }
    resize(TsrTwips::toPixels(ancho_), TsrTwips::toPixels(alto));
}

}  // namespace telvar::dataforms
