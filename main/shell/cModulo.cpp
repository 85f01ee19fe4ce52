/*
 * Keeps a list of options and draws them as tool buttons inside a scroll area, in a column for
 * "MODULO" and in a row for other types. Mostrar builds the buttons from the list, one for each
 * option in the same order, so a position in the option list is also a position in the button
 * list. Clicks by the user and calls to EnviarClick meet in clicEn, which records the active
 * option, sets the check marks and emits Click. Positions are counted from 1 at the public
 * interface and from 0 inside.
 */
#include "cModulo.h"

#include "TsrTwips.h"

#include "VbError.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace telvar::shell {

cModulo::cModulo(QWidget* parent) : QWidget(parent) {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(2);
    lblTitulo_ = new QLabel(this);
    lblTitulo_->setObjectName(QStringLiteral("Titulo"));
    lblTitulo_->setAlignment(Qt::AlignCenter);
    QFont f = lblTitulo_->font();
    f.setBold(true);
    lblTitulo_->setFont(f);
    lblTitulo_->hide();
    raiz->addWidget(lblTitulo_);
}

cModulo::~cModulo() = default;

// The panel and the titled bar ("BARRACT") show their title above the options.
bool cModulo::MuestraTitulo() const {
    return (tipo_ == QLatin1String("MODULO") || tipo_ == QLatin1String("BARRACT")) && !titulo_.isEmpty();
}

void cModulo::setTipo(const QString& tipo) {
    // Normalised here because the type is compared with upper-case literals elsewhere: " modulo "
    // becomes "MODULO".
    tipo_ = tipo.trimmed().toUpper();
    lblTitulo_->setVisible(MuestraTitulo());
    if (contenido_) Mostrar();
}

void cModulo::setTitulo(const QString& titulo) {
    titulo_ = titulo;
    lblTitulo_->setText(titulo);
    lblTitulo_->setVisible(MuestraTitulo());
}

void cModulo::Add(const QString& Caption, const QString& Informacion, const QString& ID, const QString& FileNameImg,
                  const QPixmap& Imagen, int IdxTab, TipoOpcion Tipo, const QString& NombreRpt) {
    auto o = std::make_shared<cOpcion>();
    o->Caption = Caption;
    o->Informacion = Informacion;
    o->ID = ID;
    o->FileNameImg = FileNameImg;
    o->Imagen = Imagen;
    o->IdxTab = IdxTab;
    o->Tipo = Tipo;
    o->NombreRpt = NombreRpt;
    // The size before the append is the new option's position from 0. The option gets its button
    // at the next Mostrar.
    o->Index = int(opciones_.size());
    opciones_.append(std::move(o));
}

void cModulo::Delete(const QString& ID) {
    bool cambio = false;
    // Walks from the end so that a removal does not shift the options still to be visited.
    for (int i = int(opciones_.size()) - 1; i >= 0; --i) {
        if (opciones_[i]->ID == ID) {
            opciones_.removeAt(i);
            cambio = true;
        }
    }
    if (!cambio) return;
    renumerar();
    // The buttons hold their position in their click handlers, so after a removal they must be
    // built again. Before the first Mostrar there is nothing to rebuild.
    if (contenido_) Mostrar();
}

void cModulo::Renombrar(const QString& ID, const QString& Caption) {
    for (int i = 0; i < opciones_.size(); ++i) {
        cOpcion& o = *opciones_[i];
        if (o.ID != ID || o.Caption == Caption) continue;
        o.Caption = Caption;
        // The button changes in place: a window retitled at every row must not rebuild the bar.
        if (!contenido_ || i >= botones_.size()) continue;
        QToolButton* b = botones_[i];
        b->setText(Caption);
        b->setToolTip(o.Informacion.isEmpty() ? Caption : o.Informacion);
        // Bar buttons have a minimum width taken from their caption, so it is measured again for
        // the new one.
        if (b->isCheckable()) b->setMinimumWidth(b->sizeHint().width());
    }
}

void cModulo::Descargar() {
    opciones_.clear();
    activa_.reset();
    if (contenido_) Mostrar();
}

void cModulo::renumerar() {
    for (int i = 0; i < opciones_.size(); ++i) opciones_[i]->Index = i;
}

void cModulo::ActivarTAB(int Index) { tabActivo_ = Index; }

const cOpcion* cModulo::OpcionActiva() const { return activa_.lock().get(); }

const cOpcion& cModulo::Opcion(int i) const {
    // Opcion(1) is the first entry; 0 and Count() + 1 both raise error 9, where Boton answers
    // nullptr.
    if (i < 1 || i > opciones_.size()) throw VbError(9, QStringLiteral("Subscript out of range"));
    return *opciones_[i - 1];
}

QToolButton* cModulo::Boton(int i) const {
    if (i < 1 || i > botones_.size()) return nullptr;
    return botones_[i - 1];
}

// Takes the first picture that can be had: the option's own image, its file, the bar's default
// image, then a standard icon of the style. A file that does not load falls through to the next
// source, and a relative name is sought in folderImg_ when that is set.
QPixmap cModulo::icono(const cOpcion& o) const {
    if (!o.Imagen.isNull()) return o.Imagen;
    if (!o.FileNameImg.isEmpty() && o.FileNameImg.compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) != 0) {
        QString ruta = o.FileNameImg;
        if (QFileInfo(ruta).isRelative() && !folderImg_.isEmpty()) ruta = QDir(folderImg_).filePath(ruta);
        QPixmap p(ruta);
        if (!p.isNull()) return p;
    }
    if (!imagenDefault_.isNull()) return imagenDefault_;
    return style()->standardIcon(tipo_ == QLatin1String("MODULO") ? QStyle::SP_FileIcon : QStyle::SP_TitleBarNormalButton)
        .pixmap(32, 32);
}

void cModulo::setMaxAlto(int twips) {
    maxAlto_ = twips;
    // QWIDGETSIZE_MAX is Qt's "no limit", so 0 lifts an earlier maximum from the buttons already
    // shown.
    for (QToolButton* b : botones_) b->setMaximumHeight(twips > 0 ? TsrTwips::toPixels(twips) : QWIDGETSIZE_MAX);
}

void cModulo::Mostrar() {
    // These buttons go away with the old contents, so the list must not keep pointers to them.
    botones_.clear();
    if (contenido_) {
        layout()->removeWidget(contenido_);
        // Deletion waits for the event loop because a Click handler may call Mostrar while one of
        // these buttons is still delivering its signal.
        contenido_->deleteLater();
        contenido_ = nullptr;
    }
    const bool panel = tipo_ == QLatin1String("MODULO");
    lblTitulo_->setVisible(panel && !titulo_.isEmpty());

    // Created without a parent; the scroll area takes ownership in setWidget.
    auto* lista = new QWidget;
    auto* caja = new QBoxLayout(panel ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, lista);
    caja->setContentsMargins(2, 2, 2, 2);
    caja->setSpacing(panel ? 6 : 2);
    for (int i = 0; i < opciones_.size(); ++i) {
        const cOpcion& o = *opciones_[i];
        auto* b = new QToolButton(lista);
        b->setObjectName(QStringLiteral("Opcion%1").arg(i + 1));
        b->setText(o.Caption);
        b->setToolTip(o.Informacion.isEmpty() ? o.Caption : o.Informacion);
        b->setAutoRaise(true);
        // Only a bar marks its active option. clicEn tests isCheckable, so the panel's buttons are
        // left alone.
        b->setCheckable(!panel);
        b->setIcon(icono(o));
        if (panel) {
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(32, 32));
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(16, 16));
            // A bar option keeps its whole caption: many options scroll instead of eliding.
            b->setMinimumWidth(b->sizeHint().width());
        }
        if (maxAlto_ > 0) b->setMaximumHeight(TsrTwips::toPixels(maxAlto_));
        // Captures the position and not the option: the handler is right only while the list keeps
        // the order it was drawn in.
        connect(b, &QToolButton::clicked, this, [this, i] { clicEn(i + 1); });
        caja->addWidget(b);
        botones_.append(b);
    }
    caja->addStretch(1);

    if (panel) {
        auto* desplazable = new QScrollArea(this);
        desplazable->setFrameShape(QFrame::NoFrame);
        desplazable->setWidgetResizable(true);
        desplazable->setWidget(lista);
        contenido_ = desplazable;
    } else {
        auto* desplazable = new QScrollArea(this);
        desplazable->setFrameShape(QFrame::NoFrame);
        desplazable->setWidgetResizable(true);
        desplazable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        desplazable->setWidget(lista);
        contenido_ = desplazable;
    }
    layout()->addWidget(contenido_);
    if (const auto a = activa_.lock()) {
        // Found by identity, so the mark follows the option when others go: with the third option
        // active and the first deleted, pos is 1. A deleted option no longer locks and nothing is
        // checked.
        const int pos = int(opciones_.indexOf(a));
        if (pos >= 0 && !panel) botones_[pos]->setChecked(true);
    }
    show();
}

void cModulo::clicEn(int posicion) {
    if (posicion < 1 || posicion > opciones_.size()) return;
    // This shared pointer keeps the option alive while Click is handled, even if the handler
    // deletes it from the list.
    const auto o = opciones_[posicion - 1];
    activa_ = o;
    // A checkable button toggles itself when clicked, so a second click on the active option would
    // clear its mark; setting every state here puts it back.
    for (int i = 0; i < botones_.size(); ++i)
        if (botones_[i]->isCheckable()) botones_[i]->setChecked(i == posicion - 1);
    emit Click(posicion, *o);
}

void cModulo::EnviarClick(int IndexOP, int IdxTab) {
    // 0 keeps the current tab. The tab is set before the position is checked, so it changes even
    // when IndexOP is outside the list.
    if (IdxTab != 0) tabActivo_ = IdxTab;
    clicEn(IndexOP);
}

} // namespace telvar::shell
