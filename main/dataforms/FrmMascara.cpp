/*
 * Runs a maximised modal dialog where the user fills one field per part of a customs subheading,
 * while a label shows the description composed so far. The first showing loads the subheading,
 * builds filas_ and the matching campos_, and prefills the fields. Edits then pass through
 * Componer, which refreshes the label and unidos_, the field texts joined by "|". Accepting checks
 * the minimum lengths and hands both out as NombreFiscal and NombreEM, so the opener sets its
 * inputs before showing the dialog and reads the results after it closes.
 */
#include "FrmMascara.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrTwips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <cmath>

namespace telvar::dataforms {

namespace {
constexpr int kAnchoExplicacion = 4815;
constexpr int kAltoNombre = 1815;
constexpr int kAnchoOkCancel = 1695;
constexpr int kAltoPanel = 1935;

// "CAMISA DE ALGODON" gives "CAMISA". A name of up to 3 characters, or one without a blank, comes
// back whole.
QString primeraPalabra(const QString& nombre) {
    if (nombre.size() > 3 && nombre.contains(u' ')) return nombre.left(nombre.indexOf(u' ')).trimmed();
    return nombre;
}
}  // namespace

FrmMascara::FrmMascara(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmMascara"));
    setWindowTitle(QStringLiteral("Especificaciones mínimas"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setWindowState(Qt::WindowMaximized);
    // Field 0 exists from construction on: Cargar reuses it for the first row and places the later
    // fields by its left edge.
    auto* c0 = new TsrCampo(this);
    c0->setObjectName(QStringLiteral("Campos0"));
    c0->moverTw(120, 120);
    campos_ << c0;
    rtbExplicacion_ = new QTextEdit(this);
    rtbExplicacion_->setObjectName(QStringLiteral("rtbExplicacion"));
    rtbExplicacion_->setReadOnly(true);
    picture1_ = new QFrame(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    lblNombre_ = new QLabel(picture1_);
    lblNombre_->setObjectName(QStringLiteral("lblNombre"));
    lblNombre_->setWordWrap(true);
    QFont f = lblNombre_->font();
    f.setPointSize(12);
    f.setBold(true);
    lblNombre_->setFont(f);
    fraOkCancel_ = new QFrame(picture1_);
    fraOkCancel_->setObjectName(QStringLiteral("fraOkCancel"));
    ok_ = new QPushButton(QStringLiteral("Aceptar"), fraOkCancel_);
    ok_->setObjectName(QStringLiteral("OKButton"));
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), fraOkCancel_);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    // Buttons in a QDialog are autoDefault unless told otherwise, so Enter in a field could click
    // one. Enter belongs to campo_KeyPress here.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    ok_->setGeometry(TsrTwips::toPixels(120, 240, 1455, 495));
    cancel_->setGeometry(TsrTwips::toPixels(120, 900, 1455, 495));
    connect(ok_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* a, QWidget* b) { validarAlSalir(a, b); });
}

QString FrmMascara::Descripcion() const { return lblNombre_->text(); }
QString FrmMascara::Explicacion() const { return rtbExplicacion_->toPlainText(); }

void FrmMascara::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Activar();
}

// The flag allows one load per dialog object. A second Cargar would append the fields of rows 1
// and up to campos_ again.
void FrmMascara::Activar() {
    if (!primeraActivacion_) return;
    primeraActivacion_ = false;
    Cargar();
}

void FrmMascara::Cargar() {
    lblNombre_->clear();
    NombreFiscal.clear();
    filas_ = TextoEspMin::FilasFijas();
    rtbExplicacion_->clear();

    // 1-2: the subheading, by its code as a quoted literal.
    QString espMin;
    auto* ed = telvar::Sesion().fmED;
    ado::RecordsetPtr rs;
    if (ed) {
        rs = ed->OpenRS(QStringLiteral("SELECT EspMin, Ejemplo FROM subpartidas WHERE Codigo = ") +
                        dbaccess::TsrADO::Literal(GrupoEM.trimmed()) + u';');
    }
    // A missing connection and a query without a recordset both end here, with the dialog still
    // open and no fields added.
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [subpartidas]"), vbOKOnly,
                    GeneralPRG::TituloPrograma());
        return;
    }
    if (rs->RecordCount() > 0) {
        espMin = rs->Fields().Item(0).Value().toText();
        rtbExplicacion_->setPlainText(QStringLiteral("EXPLICACION: \r\r") + rs->Fields().Item(1).Value().toText());
    }
    rs->Close();

    // 3: the parts of the subheading's EspMin text.
    filas_ += TextoEspMin::Partes(espMin);

    // 4: one field per row.
    const QFontMetrics fm(font());
    int anchoTit = 0;
    for (int i = 0; i < filas_.size(); ++i) {
        TsrCampo* c;
        if (i == 0) {
            c = campos_[0];
        } else {
            c = new TsrCampo(this);
            c->setObjectName(QStringLiteral("Campos%1").arg(i));
            c->moverTw(campos_[0]->LeftTw(), campos_[i - 1]->TopTw() + 500);
            c->setVisible(true);
            campos_ << c;
        }
        const FilaMascara& f = filas_[i];
        c->NombreCampo = f.etiqueta;
        c->setTipoDatos(QStringLiteral("TEXTOSL"));
        c->NuevoEditado = true;
        c->setLocked(false);
        c->setTitulo(f.etiqueta);
        c->setAnchoTit(2000);
        c->setAnchoTxt(3000);
        c->setDescripcion(QString());
        c->setAnchoDes(0);
        // toInt gives 0 for a text that is no number, so such a row has no minimum length.
        const int minimo = f.minimo.toInt();
        c->LongitudMin = minimo > 0 ? minimo : 0;
        const QString e = f.etiqueta.toUpper();
        if (e == QStringLiteral("NOMBRE")) c->setTexto(primeraPalabra(Nombre));
        else if (e == QStringLiteral("MARCA")) c->setTexto(Marca);
        else if (e == QStringLiteral("REF.")) c->setTexto(Referencia);
        if (i > 0) QWidget::setTabOrder(campos_[i - 1]->txtCampo(), c->txtCampo());
        // Connected after the prefill above, so setting those texts cannot run Componer while
        // filas_ still has rows without a field.
        connect(c, &TsrCampo::FueModificado, this, [this] { Componer(); });
        connect(c, &TsrCampo::KeyPress, this, [this, i](int& k) { campo_KeyPress(i, k); });
        // 5: the widest label decides the title width of every field.
        const double ancho = double(TsrTwips::toTwips(fm.horizontalAdvance(f.etiqueta))) * 1.7;
        // A label 1000 twips wide asks for 1700. If that is the widest, each title ends up 1720
        // wide.
        anchoTit = qMax(anchoTit, int(std::nearbyint(ancho)));
    }
    for (TsrCampo* c : campos_) c->setAnchoTit(anchoTit + 20);

    // 6: values of an earlier composition, by position.
    if (NombreEM.size() > 5) {
        // Parts overwrite the prefilled texts, and an empty part clears its field. "AB|C|D" fills
        // the first three fields; "A|B|C", with 5 characters, is too short to count and leaves the
        // prefill. Surplus parts are ignored.
        const QStringList partes = NombreEM.split(u'|');
        for (int j = 0; j < partes.size() && j < campos_.size(); ++j) campos_[j]->setTexto(partes[j].trimmed());
    }
    Componer();
    // Has to follow the title widths set above, because each text box gets the width its title
    // leaves.
    Redimensionar(TsrTwips::toTwips(width()), TsrTwips::toTwips(height()));
    campos_[0]->txtCampo()->setFocus();
}

// Empty fields stay as empty parts: "A", "" and "C" join to "A||C", so Cargar can later put each
// text back by position.
void FrmMascara::Componer() {
    QStringList textos;
    for (TsrCampo* c : campos_) textos << c->Texto().toText();
    lblNombre_->setText(TextoEspMin::Componer(filas_, textos));
    unidos_ = textos.join(u'|');
}

void FrmMascara::OKButton_Click() {
    for (TsrCampo* c : campos_) {
        if (c->Texto().toText().size() < c->LongitudMin) {
            // setFocus raises focusChanged at once. The flag keeps validarAlSalir from validating
            // the field being left on top of this check.
            validando_ = true;
            c->txtCampo()->setFocus();
            validando_ = false;
            Ask::msgBox(QStringLiteral("Este campo requiere minimo ") + QString::number(c->LongitudMin) +
                            QStringLiteral(" caracteres"),
                        vbOKOnly, GeneralPRG::TituloPrograma());
            return;
        }
    }
    NombreFiscal = lblNombre_->text().trimmed();
    NombreEM = unidos_;
    hide();
    done(Accepted);
}

// Leaves NombreEM as the opener set it; an empty NombreFiscal marks the cancel.
void FrmMascara::CancelButton_Click() {
    NombreFiscal.clear();
    hide();
    done(Rejected);
}

// QDialog calls this for Escape and for closing the window, so those ways out also empty
// NombreFiscal.
void FrmMascara::reject() { CancelButton_Click(); }

void FrmMascara::campo_KeyPress(int i, int& KeyAscii) {
    if (KeyAscii != 13) return;
    KeyAscii = 0;
    if (i == campos_.size() - 1) {
        OKButton_Click();
    } else {
        campos_[i + 1]->txtCampo()->setFocus(Qt::TabFocusReason);
    }
}

void FrmMascara::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Redimensionar(TsrTwips::toTwips(e->size().width()), TsrTwips::toTwips(e->size().height()));
}

// Sizes are in twips. With W = 15000 the explanation starts at 10035 and a field has 9635 for
// title and text, so a title of 1720 leaves 7915 for the text. The label and the buttons sit
// inside picture1_, so their positions count from its corner.
void FrmMascara::Redimensionar(int W, int H) {
    picture1_->setGeometry(TsrTwips::toPixels(0, H - kAltoPanel, W, kAltoPanel));
    rtbExplicacion_->setGeometry(
        TsrTwips::toPixels(W - kAnchoExplicacion - 150, 50, kAnchoExplicacion, qMax(0, H - kAltoNombre - 680)));
    fraOkCancel_->setGeometry(TsrTwips::toPixels(W - kAnchoOkCancel - 200, 60, kAnchoOkCancel, kAltoNombre));
    lblNombre_->setGeometry(TsrTwips::toPixels(60, 60, qMax(0, W - kAnchoOkCancel - 300), kAltoNombre));
    for (TsrCampo* c : campos_) {
        c->moverTw(50, c->TopTw());
        const int ancho = W - kAnchoExplicacion - 550;
        c->setAnchoTxt(ancho - c->AnchoTit());
    }
}

// Hears focus changes of the whole application. It ignores those that leave the application or go
// to another window, and those to Cancel, which must stay reachable while a field is invalid.
void FrmMascara::validarAlSalir(QWidget* antes, QWidget* ahora) {
    if (validando_ || !isVisible() || !ahora || ahora->window() != this || ahora == cancel_) return;
    for (TsrCampo* c : campos_) {
        if (!antes || !c->isAncestorOf(antes) || c->isAncestorOf(ahora)) continue;
        validando_ = true;
        bool cancelar = false;
        // Qt does not support exceptions leaving a slot, and validando_ must be reset below or no
        // later field would be validated.
        try {
            c->Validar(cancelar);
        } catch (...) {
        }
        if (cancelar && !c->isAncestorOf(QApplication::focusWidget())) c->txtCampo()->setFocus();
        validando_ = false;
        return;
    }
}

}  // namespace telvar::dataforms
