/*
 * Draws a push button into an off-screen image and copies that image to the screen when Qt asks
 * for a paint. Property setters store into the shared state st_, rebuild the palette or the layout
 * where the value affects them, and then call redraw() for a new image. Mouse, shortcut, keyboard
 * and timer events change the look through the same redraw(). While loading_ is set nothing is
 * drawn or announced; while RedrawEnabled is off, changes are stored and wait for showEvent() or
 * Refresh() to draw them.
 */
#include "TsrButton.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "TsrAccessKey.h"
#include "TsrButtonFace.h"
#include "TsrKeyCodes.h"
#include "TsrTwips.h"

namespace telvar {

TsrButton::TsrButton(QWidget* parent) : QAbstractButton(parent) { init(); }

TsrButton::TsrButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    init();
    setCaption(caption);
}

TsrButton::~TsrButton() {
    st_.RedrawEnabled = false;
    st_.BackgroundCopy = QImage();
}

void TsrButton::init() {
    // Without tracking, Qt reports moves only while a button is held, and the hover look starts
    // from a move with none.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent() lays the finished image over the widget, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    st_.Font = font();
    st_.RedrawEnabled = true;
    // Polls while the button is hovered: moves stop arriving once the pointer has left, so a tick
    // has to notice it and end the hover.
    overTimer_.setInterval(3);
    connect(&overTimer_, &QTimer::timeout, this, &TsrButton::overTimerTick);
    buildPalette();
    layout();
}

// ---- palette, layout, redraw ------------------------------------------------------------------

TsrButtonPalette TsrButton::paletteFor(quint32 backColor) const {
    // The inputs are copies of the present state, so a palette goes stale when one of them
    // changes; a setter that touches one must call buildPalette() before it draws.
    TsrButtonPalette::Inputs in;
    in.ColorScheme = st_.ColorScheme;
    in.BackColor = backColor;
    in.ForeColor = st_.ForeColor;
    in.ForeOver = st_.ForeOver;
    in.MaskColor = st_.MaskColor;
    in.ButtonType = st_.ButtonType;
    in.SoftBevel = st_.SoftBevel;
    in.system = palette();
    if (const QWidget* container = parentWidget()) {
        in.containerBack = container->palette().color(container->backgroundRole());
        in.containerText = container->palette().color(container->foregroundRole());
    } else {
        in.containerBack = palette().color(QPalette::Window);
        in.containerText = palette().color(QPalette::WindowText);
    }
    return TsrButtonPalette::build(in);
}

void TsrButton::buildPalette() { st_.palette = paletteFor(st_.BackColor); }

void TsrButton::layout() { st_.relayout(); }

// Draws the look into the surface and asks for a paint. Without `force`, the same look with the
// same caption is skipped; colours, pictures, focus and hover are not compared, so a caller that
// changed one of those must force.
void TsrButton::redraw(int state, bool force) {
    if (loading_) return;
    // A checked button stays down whatever look is asked for, so a release or the end of a hover
    // does not lift it.
    if (st_.CheckBoxBehaviour && st_.value) state = TsrButtonState::Pressed;
    if (!force && state == st_.LastState && st_.Caption == st_.LastCaption) return;
    // Returns before LastState is stored, so a look asked for while drawing is off is not taken
    // for one already drawn.
    if (st_.ClientHeight == 0 || !st_.RedrawEnabled) return;
    st_.LastState = state;
    st_.LastCaption = st_.Caption;
    surface_.resize(QSize(st_.ClientWidth, st_.ClientHeight));
    surface_.clear();
    // In custom colours the pointer-over look is the whole palette derived from BackOver.
    const bool overColours = st_.IsOver && st_.ColorScheme == TsrButtonPalette::CustomColors;
    // The swap must come before the fill, which takes its face colour from the palette, and it
    // lasts for this one drawing: buildPalette() below puts the normal colours back.
    if (overColours) st_.palette = paletteFor(st_.BackOver);
    surface_.fill(0, 0, st_.ClientWidth, st_.ClientHeight, st_.palette.FaceColor);
    TsrButtonFace face(st_, surface_);
    if (!st_.Enabled)
        face.paint(TsrButtonFace::Disabled);
    else
        face.paint(state == TsrButtonState::Pressed ? TsrButtonFace::Pressed : TsrButtonFace::Normal);
    if (overColours) buildPalette();
    // Only schedules the paint; a caller that needs the look on screen at once also calls
    // repaint().
    update();
}

void TsrButton::resizeProcedure() {
    // captureBackground() raises this flag while it renders the container, so that a resize
    // arriving meanwhile does not start a drawing.
    if (st_.ResizeSuspended) return;
    st_.ClientWidth = width();
    st_.ClientHeight = height();
    // Depends on both size and type, which is why setButtonType() comes through here as well.
    st_.layout.FocusRect = TsrButtonLayout::focusRectFor(st_.ButtonType, st_.ClientWidth, st_.ClientHeight);
    surface_.resize(QSize(st_.ClientWidth, st_.ClientHeight));
    layout();
    const QRegion shape = TsrButtonFace::buildShape(st_.ButtonType, st_.ClientWidth, st_.ClientHeight);
    // A mask also limits where the button takes the mouse, so it is set only when the outline is
    // less than the full rectangle, and removed when the type goes back to one.
    if (shape == QRegion(rect()))
        clearMask();
    else
        setMask(shape);
    if (st_.ClientHeight != 0) redraw(TsrButtonState::Normal, true);
}

void TsrButton::captureBackground() {
    QWidget* container = parentWidget();
    // Without a container there is nothing to copy, and without an allocated copy nowhere to draw
    // it.
    if (!container || st_.BackgroundCopy.isNull()) return;
    st_.ResizeSuspended = true;
    // The container's own pixels (its background and painting, without its child controls).
    QPainter p(&st_.BackgroundCopy);
    // pos() is in the container's coordinates, so the region is the part lying under the button;
    // it is drawn from the image's origin.
    container->render(&p, QPoint(), QRegion(QRect(pos(), st_.BackgroundCopy.size())),
                      QWidget::DrawWindowBackground);
    p.end();
    st_.ResizeSuspended = false;
}

// Ends a DisableRefresh() and brings everything up to date in order of dependence: background and
// palette, then layout, then one forced drawing in the last look.
void TsrButton::Refresh() {
    if (st_.ButtonType == SeeThrough) captureBackground();
    buildPalette();
    layout();
    st_.RedrawEnabled = true;
    redraw(st_.LastState, true);
}

// Setters called after this still store their values and announce them; only the drawing waits,
// until Refresh() or the next showing.
void TsrButton::DisableRefresh() { st_.RedrawEnabled = false; }

// The key is the name the property has in ReadProperties() and WriteProperties(). Values coming
// from the bag are not announced as changes.
void TsrButton::changed(const char* key) {
    if (!loading_) emit storedPropertyChanged(QString::fromLatin1(key));
}

// ---- properties -------------------------------------------------------------------------------

void TsrButton::setBackColor(quint32 v) {
    st_.BackColor = v;
    // In design mode the hover colour follows the normal one, so a different hover colour has to
    // be set after this call.
    if (designMode_) st_.BackOver = v;
    buildPalette();
    redraw(st_.LastState, true);
    changed("BCOL");
}

void TsrButton::setBackOver(quint32 v) {
    st_.BackOver = v;
    buildPalette();
    redraw(st_.LastState, true);
    changed("BCOLO");
}

void TsrButton::setForeColor(quint32 v) {
    st_.ForeColor = v;
    if (designMode_) st_.ForeOver = v;
    buildPalette();
    redraw(st_.LastState, true);
    changed("FCOL");
}

void TsrButton::setForeOver(quint32 v) {
    st_.ForeOver = v;
    buildPalette();
    redraw(st_.LastState, true);
    changed("FCOLO");
}

void TsrButton::setMaskColor(quint32 v) {
    st_.MaskColor = v;
    buildPalette();
    redraw(st_.LastState, true);
    changed("MCOL");
}

void TsrButton::setButtonType(int v) {
    st_.ButtonType = v;
    if (designMode_ && v == FlatPanel) setFontBold(true);
    if (v == SeeThrough && st_.RedrawEnabled) captureBackground();
    // The lifted shade depends on the type (relative for the gradient).
    buildPalette();
    // Recomputes the outline, mask and focus rectangle for the new type and ends in a forced
    // drawing, so no separate redraw is needed.
    resizeProcedure();
    changed("BTYPE");
}

void TsrButton::setCaption(const QString& v) {
    st_.Caption = v;
    // Qt also installs its own mnemonic shortcut here, so this must come before setAccessKey(),
    // which removes it and grabs the button's own.
    QAbstractButton::setText(v);
    setAccessKey();
    layout();
    redraw(TsrButtonState::Normal, true);
    changed("TX");
}

void TsrButton::setFont(const QFont& f) {
    // st_.Font is not set here: Qt answers a changed font with a FontChange event, and
    // changeEvent() copies it, lays out and redraws.
    QWidget::setFont(f);
    changed("FONT");
}

void TsrButton::setFontBold(bool v) {
    QFont f = font();
    f.setBold(v);
    QWidget::setFont(f);
}

void TsrButton::setFontItalic(bool v) {
    QFont f = font();
    f.setItalic(v);
    QWidget::setFont(f);
}

void TsrButton::setFontUnderline(bool v) {
    QFont f = font();
    f.setUnderline(v);
    QWidget::setFont(f);
}

short TsrButton::FontSize() const {
    const qreal size = font().pointSizeF();
    // A font sized in pixels reports a point size of -1; it is converted at 96 pixels to the inch,
    // so 16 pixels give 12 points.
    return short(qRound(size > 0 ? size : font().pixelSize() * 0.75));
}

void TsrButton::setFontSize(short v) {
    QFont f = font();
    f.setPointSize(v);
    QWidget::setFont(f);
}

void TsrButton::setFontName(const QString& v) {
    QFont f = font();
    f.setFamily(v);
    QWidget::setFont(f);
}

void TsrButton::setColorScheme(int v) {
    st_.ColorScheme = v;
    buildPalette();
    redraw(TsrButtonState::Normal, true);
    changed("COLTYPE");
}

void TsrButton::setShowFocusRect(bool v) {
    st_.ShowFocusRect = v;
    redraw(st_.LastState, true);
    changed("FOCUSR");
}

void TsrButton::setMousePointer(int v) {
    mousePointer_ = qint16(v);
    applyPointer();
    changed("MPTR");
}

void TsrButton::setMouseIcon(const QImage& v) {
    // Any image can be a pointer image here; an empty one removes it.
    mouseIcon_ = v;
    // A picture takes over from the hand, but the pointer number stays as it is, so the picture
    // shows only while that number is 99.
    if (!v.isNull()) handPointer_ = false;
    applyPointer();
    changed("MICON");
}

void TsrButton::setHandPointer(bool v) {
    handPointer_ = v;
    mouseIcon_ = QImage();
    // 99 selects the hand or picture in applyPointer(); switching the hand off gives the arrow,
    // not the pointer set before it.
    mousePointer_ = v ? 99 : 1;
    applyPointer();
    changed("HAND");
}

void TsrButton::applyPointer() {
    // 0 drops the button's own cursor, so the container's shows through; numbers without a case,
    // such as 1 and 4, give the arrow.
    switch (mousePointer_) {
    case 0: unsetCursor(); break;
    case 2: setCursor(Qt::CrossCursor); break;
    case 3: setCursor(Qt::IBeamCursor); break;
    case 5:
    case 15: setCursor(Qt::SizeAllCursor); break;
    case 6: setCursor(Qt::SizeBDiagCursor); break;
    case 7: setCursor(Qt::SizeVerCursor); break;
    case 8: setCursor(Qt::SizeFDiagCursor); break;
    case 9: setCursor(Qt::SizeHorCursor); break;
    case 10: setCursor(Qt::UpArrowCursor); break;
    case 11: setCursor(Qt::WaitCursor); break;
    case 12: setCursor(Qt::ForbiddenCursor); break;
    case 13: setCursor(Qt::BusyCursor); break;
    case 14: setCursor(Qt::WhatsThisCursor); break;
    case 99:
        if (handPointer_)
            setCursor(Qt::PointingHandCursor);
        else if (!mouseIcon_.isNull())
            setCursor(QCursor(QPixmap::fromImage(mouseIcon_)));
        else
            setCursor(Qt::ArrowCursor);
        break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

void TsrButton::setSoftBevel(bool v) {
    st_.SoftBevel = v;
    buildPalette();
    redraw(st_.LastState, true);
    changed("SOFT");
}

void TsrButton::setPictureNormal(const QImage& v) {
    st_.PictureNormal = v;
    // Measured before layout(), which needs the new picture's size to place it.
    st_.layout.measurePicture(v);
    layout();
    redraw(st_.LastState, true);
    changed("PICN");
}

void TsrButton::setPictureOver(const QImage& v) {
    st_.PictureOver = v;
    if (st_.IsOver) redraw(st_.LastState, true);
    changed("PICH");
}

void TsrButton::setPicturePosition(int v) {
    st_.PicturePosition = v;
    layout();
    redraw(st_.LastState, true);
    changed("PICPOS");
}

void TsrButton::setUseMaskColor(bool v) {
    st_.UseMaskColor = v;
    if (!st_.PictureNormal.isNull()) redraw(st_.LastState, true);
    changed("UMCOL");
}

void TsrButton::setUseGreyscale(bool v) {
    st_.UseGreyscale = v;
    if (!st_.PictureNormal.isNull()) redraw(st_.LastState, true);
    changed("NGREY");
}

void TsrButton::setSpecialEffect(int v) {
    st_.SpecialEffect = v;
    redraw(st_.LastState, true);
    changed("FX");
}

void TsrButton::setCheckBoxBehaviour(bool v) {
    st_.CheckBoxBehaviour = v;
    redraw(st_.LastState, true);
    changed("CHECK");
}

void TsrButton::setValue(bool v) {
    st_.value = v;
    // Normal serves for both values, since redraw() turns it into Pressed while the value is true.
    if (st_.CheckBoxBehaviour) redraw(TsrButtonState::Normal, true);
    changed("VALUE");
}

void TsrButton::setDefault(bool v) {
    if (v && window()) {
        // Keeps one default button to a window. The nested call passes false, so it does not
        // search the window again.
        for (TsrButton* other : window()->findChildren<TsrButton*>())
            if (other != this && other->isDefault()) other->setDefault(false);
    }
    st_.Default = v;
    grabRoleShortcuts();
    buildPalette();
    redraw(st_.LastState, true);
}

void TsrButton::setCancel(bool v) {
    if (v && window()) {
        for (TsrButton* other : window()->findChildren<TsrButton*>())
            if (other != this && other->isCancel()) other->setCancel(false);
    }
    cancel_ = v;
    grabRoleShortcuts();
}

void TsrButton::grabRoleShortcuts() {
    // The old grabs must go before new ones are made: the same key grabbed twice in a window is
    // ambiguous to Qt and would no longer click.
    for (int id : roleShortcuts_) releaseShortcut(id);
    roleShortcuts_.clear();
    if (st_.Default) {
        // Qt has separate codes for the main Return key and the numeric pad's Enter, so each needs
        // its own grab.
        roleShortcuts_ << grabShortcut(QKeySequence(Qt::Key_Return), Qt::WindowShortcut);
        roleShortcuts_ << grabShortcut(QKeySequence(Qt::Key_Enter), Qt::WindowShortcut);
    }
    if (cancel_) roleShortcuts_ << grabShortcut(QKeySequence(Qt::Key_Escape), Qt::WindowShortcut);
}

void TsrButton::setAccessKey() {
    // Our own rule for the key, not the platform's mnemonic.
    QAbstractButton::setShortcut(QKeySequence());
    // Released before the caption is examined, so a new caption without a key leaves no old one
    // working.
    if (accessShortcut_) releaseShortcut(accessShortcut_);
    accessShortcut_ = 0;
    accessKey_ = TsrAccessKey::of(st_.Caption);
    if (accessKey_.isNull()) return;
    // Qt numbers letter keys by their capitals: "&Save" gives s, then S, and the shortcut is
    // Alt+S.
    const auto key = Qt::Key(accessKey_.toUpper().unicode());
    accessShortcut_ = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, key)), Qt::WindowShortcut);
}

void TsrButton::moveTwips(int left, int top, int width, int height) {
    setGeometry(TsrTwips::toPixels(left, top, width, height));
}

// ---- stored properties ------------------------------------------------------------------------

namespace {
// Keeps the low 32 bits, so a colour stored as a negative number comes back with the same bits: -1
// gives 0xFFFFFFFF.
quint32 colourValue(const QVariant& v) { return quint32(v.toLongLong()); }
} // namespace

void TsrButton::InitProperties(const QString& displayName) {
    // setEnabled() and setFont() reach changeEvent(), which would otherwise draw and announce a
    // button with half its values set.
    loading_ = true;
    setEnabled(true);
    st_.Enabled = true;
    st_.ShowFocusRect = true;
    st_.UseMaskColor = true;
    st_.Caption = displayName;
    QAbstractButton::setText(displayName);
    if (parentWidget()) QWidget::setFont(parentWidget()->font());
    st_.Font = font();
    st_.ButtonType = Standard3D;
    st_.ColorScheme = SystemColors;
    // Needs the type and the scheme set above, and must come before the colours below, which are
    // taken from it.
    buildPalette();
    // Colours are kept as the plain values the system colours have now.
    st_.BackColor = st_.BackOver = st_.palette.FaceColor;
    st_.MaskColor = TsrColor::rgb(192, 192, 192);
    st_.ForeColor = st_.ForeOver = st_.palette.TextColor;
    setAccessKey();
    loading_ = false;
    layout();
}

void TsrButton::ReadProperties(const TsrPropertyBag& bag) {
    loading_ = true;
    st_.ButtonType = bag.read("BTYPE", 2).toInt();
    st_.Caption = bag.read("TX", QString()).toString();
    QAbstractButton::setText(st_.Caption);
    st_.Enabled = bag.read("ENAB", true).toBool();
    const QVariant f = bag.read("FONT");
    // Without a usable stored font the button keeps the one it has.
    if (f.canConvert<QFont>() && f.isValid()) QWidget::setFont(f.value<QFont>());
    st_.Font = font();
    st_.ColorScheme = bag.read("COLTYPE", 1).toInt();
    st_.ShowFocusRect = bag.read("FOCUSR", true).toBool();
    st_.BackColor = colourValue(bag.read("BCOL", qlonglong(TsrColor::ButtonFace)));
    // Falls back to the back colour just read, so BCOL must be read before BCOLO; the same holds
    // for FCOL and FCOLO.
    st_.BackOver = colourValue(bag.read("BCOLO", qlonglong(st_.BackColor)));
    st_.ForeColor = colourValue(bag.read("FCOL", qlonglong(TsrColor::ButtonText)));
    st_.ForeOver = colourValue(bag.read("FCOLO", qlonglong(st_.ForeColor)));
    st_.MaskColor = colourValue(bag.read("MCOL", qlonglong(TsrColor::rgb(192, 192, 192))));
    mousePointer_ = qint16(bag.read("MPTR", 0).toInt());
    mouseIcon_ = bag.read("MICON").value<QImage>();
    handPointer_ = false;
    applyPointer();
    st_.PictureNormal = bag.read("PICN").value<QImage>();
    st_.PictureOver = bag.read("PICH").value<QImage>();
    st_.UseMaskColor = bag.read("UMCOL", true).toBool();
    st_.SoftBevel = bag.read("SOFT", false).toBool();
    st_.PicturePosition = bag.read("PICPOS", 0).toInt();
    st_.UseGreyscale = bag.read("NGREY", false).toBool();
    st_.SpecialEffect = bag.read("FX", 0).toInt();
    setHandPointer(bag.read("HAND", false).toBool());
    st_.CheckBoxBehaviour = bag.read("CHECK", false).toBool();
    st_.value = bag.read("VALUE", false).toBool();
    setEnabled(st_.Enabled);
    st_.layout.measurePicture(st_.PictureNormal);
    layout();
    setAccessKey();
    buildPalette();
    // The outline and focus mark follow the type read; reading draws nothing.
    resizeProcedure();
    loading_ = false;
}

void TsrButton::WriteProperties(TsrPropertyBag& bag) const {
    bag.write("BTYPE", st_.ButtonType);
    bag.write("TX", st_.Caption);
    bag.write("ENAB", isEnabled());
    bag.write("FONT", font());
    bag.write("COLTYPE", st_.ColorScheme);
    bag.write("FOCUSR", st_.ShowFocusRect);
    // A 64-bit integer holds the whole unsigned colour without turning negative; colourValue()
    // narrows it again on reading.
    bag.write("BCOL", qlonglong(st_.BackColor));
    bag.write("BCOLO", qlonglong(st_.BackOver));
    bag.write("FCOL", qlonglong(st_.ForeColor));
    bag.write("FCOLO", qlonglong(st_.ForeOver));
    bag.write("MCOL", qlonglong(st_.MaskColor));
    bag.write("MPTR", int(qint16(mousePointer_)));
    bag.write("MICON", mouseIcon_);
    bag.write("PICN", st_.PictureNormal);
    bag.write("PICH", st_.PictureOver);
    bag.write("UMCOL", st_.UseMaskColor);
    bag.write("SOFT", st_.SoftBevel);
    bag.write("PICPOS", st_.PicturePosition);
    bag.write("NGREY", st_.UseGreyscale);
    bag.write("FX", st_.SpecialEffect);
    bag.write("HAND", handPointer_);
    bag.write("CHECK", st_.CheckBoxBehaviour);
    bag.write("VALUE", st_.value);
}

// ---- events -----------------------------------------------------------------------------------

bool TsrButton::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        const int id = static_cast<QShortcutEvent*>(e)->shortcutId();
        if ((accessShortcut_ && id == accessShortcut_) || roleShortcuts_.contains(id)) {
            // clickHandling() goes on only after a left press, and an earlier right press may have
            // left 2 here, so a shortcut poses as the left button.
            st_.LastButton = 1;
            clickHandling();
            return true;
        }
    }
    return QAbstractButton::event(e);
}

void TsrButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, surface_.image());
}

void TsrButton::resizeEvent(QResizeEvent*) { resizeProcedure(); }

void TsrButton::showEvent(QShowEvent* e) {
    QAbstractButton::showEvent(e);
    if (st_.ButtonType == SeeThrough) {
        if (st_.BackgroundCopy.isNull() && st_.ClientWidth > 0 && st_.ClientHeight > 0)
            st_.BackgroundCopy = QImage(st_.ClientWidth, st_.ClientHeight, QImage::Format_RGB32);
        captureBackground();
    }
    // Undoes hideEvent(). Setters drew nothing while hidden and the container's colours may have
    // changed, so palette and image are made afresh.
    st_.RedrawEnabled = true;
    buildPalette();
    redraw(TsrButtonState::Normal, true);
}

void TsrButton::hideEvent(QHideEvent* e) {
    QAbstractButton::hideEvent(e);
    st_.RedrawEnabled = false;
}

void TsrButton::changeEvent(QEvent* e) {
    QAbstractButton::changeEvent(e);
    switch (e->type()) {
    case QEvent::EnabledChange:
        // Qt sends this for a container being enabled or disabled too, and isEnabled() takes the
        // container into account.
        st_.Enabled = isEnabled();
        // The host's colours are read in the state's colour group: those read while disabled
        // would leave an enabled button with greyed text.
        buildPalette();
        redraw(TsrButtonState::Normal, true);
        changed("ENAB");
        break;
    case QEvent::FontChange:
        st_.Font = font();
        layout();
        redraw(TsrButtonState::Normal, true);
        break;
    case QEvent::PaletteChange:
        buildPalette();
        redraw(st_.LastState, true);
        break;
    default:
        break;
    }
}

void TsrButton::pressHandling(short button, short shift, float x, float y) {
    emit MouseDown(button, shift, x, y);
    st_.LastButton = button;
    // The right button is announced and remembered, but does not push the button down.
    if (button != 2) redraw(TsrButtonState::Pressed, false);
}

void TsrButton::mousePressEvent(QMouseEvent* e) {
    const int button = TsrKeyCodes::button(e->button());
    // Buttons other than left, right and middle have no number here and go on to the container.
    if (button == 0) {
        e->ignore();
        return;
    }
    pressHandling(short(button), short(TsrKeyCodes::shiftMask(e->modifiers())),
                  float(TsrTwips::toTwips(e->position().x())), float(TsrTwips::toTwips(e->position().y())));
    // Set for every button with a number; clickHandling() later turns away all but the left by
    // LastButton.
    clickPending_ = true;
}

void TsrButton::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click brings no click of its own.
    clickPending_ = false;
    // Only a left press is repeated, announced with no modifiers and position 0, 0.
    if (st_.LastButton == 1) pressHandling(1, 0, 0, 0);
}

void TsrButton::mouseReleaseEvent(QMouseEvent* e) {
    short button = short(TsrKeyCodes::button(e->button()));
    if (button == 0) {
        e->ignore();
        return;
    }
    short shift = short(TsrKeyCodes::shiftMask(e->modifiers()));
    float x = float(TsrTwips::toTwips(e->position().x())), y = float(TsrTwips::toTwips(e->position().y()));
    emit MouseUp(button, shift, x, y);
    if (button != 2) redraw(TsrButtonState::Normal, false);
    // Qt sends the release to the widget that was pressed wherever the pointer is, so letting go
    // outside the rectangle or the masked outline cancels the click.
    const bool click = clickPending_ && rect().contains(e->position().toPoint()) &&
                       (mask().isEmpty() || mask().contains(e->position().toPoint()));
    // Cleared before the click is handled, since a handler may run its own event loop and bring
    // further mouse events here.
    clickPending_ = false;
    if (click) clickHandling();
}

bool TsrButton::pointerOver(const QPoint& global) const {
    // Compares with the topmost widget, so a point where another control covers the button counts
    // as outside.
    return QApplication::widgetAt(global) == this;
}

void TsrButton::mouseMoveEvent(QMouseEvent* e) {
    short button = short(TsrKeyCodes::buttonMask(e->buttons()));
    short shift = short(TsrKeyCodes::shiftMask(e->modifiers()));
    float x = float(TsrTwips::toTwips(e->position().x())), y = float(TsrTwips::toTwips(e->position().y()));
    emit MouseMove(button, shift, x, y);
    // From 2 up, the right or middle button is held, alone or with others: left and right together
    // give 3.
    if (button >= 2) return;
    if (!pointerOver(e->globalPosition().toPoint())) {
        redraw(TsrButtonState::Normal, false);
        return;
    }
    if (button == 0 && !st_.IsOver) {
        overTimer_.start();
        st_.IsOver = true;
        // Forced, because Normal is usually the last look already and redraw() does not compare
        // the hover flag.
        redraw(TsrButtonState::Normal, true);
        emit MouseOver();
    } else if (button == 1) {
        // Holding the left button shows the pressed look and ends the hover state.
        st_.IsOver = true;
        // The flag is up just for this drawing, so the pressed look takes the hover colours;
        // dropped again, it lets the next move without a button raise MouseOver() anew.
        redraw(TsrButtonState::Pressed, false);
        st_.IsOver = false;
    }
}

void TsrButton::overTimerTick() {
    if (pointerOver(QCursor::pos())) return;
    overTimer_.stop();
    st_.IsOver = false;
    redraw(TsrButtonState::Normal, true);
    emit MouseOut();
}

void TsrButton::clickHandling() {
    // Right and middle clicks end here, announced by MouseDown() and MouseUp() alone.
    if (st_.LastButton != 1 || !isEnabled()) return;
    if (st_.CheckBoxBehaviour) st_.value = !st_.value;
    redraw(TsrButtonState::Normal, true);
    // Paints now, so the released look is on screen before a slow Click() handler holds up the
    // event loop.
    repaint();
    emit Click();
    // The mouse handlers do not call the base class, so Qt's own signal has to be sent by hand;
    // the value was switched before both signals.
    emit clicked(st_.value);
}

void TsrButton::keyPressEvent(QKeyEvent* e) {
    short code = short(TsrKeyCodes::keyCode(e->key()));
    short shift = short(TsrKeyCodes::shiftMask(e->modifiers()));
    const int original = code;
    emit KeyDown(code, shift);
    st_.LastKey = code;
    bool handled = false;
    if (code == TsrKeyCodes::Space) {
        // Not forced, so the repeats of a held Space draw nothing new.
        redraw(TsrButtonState::Pressed, false);
        handled = true;
    } else if (code >= 37 && code <= 40) {
        // Every arrow moves the focus on, as Tab does.
        focusNextChild();
        handled = true;
    }
    if (!e->text().isEmpty()) {
        short ascii = short(e->text().at(0).unicode());
        emit KeyPress(ascii);
    }
    // Space, the arrows and a key whose code no longer equals the translated one stop here; others
    // go on to the container.
    if (handled || original != code)
        e->accept();
    else
        e->ignore();
}

void TsrButton::keyReleaseEvent(QKeyEvent* e) {
    // A held key can send a release with each repeat; only the real one may click.
    if (e->isAutoRepeat()) return;
    short code = short(TsrKeyCodes::keyCode(e->key()));
    short shift = short(TsrKeyCodes::shiftMask(e->modifiers()));
    emit KeyUp(code, shift);
    if (st_.LastKey == TsrKeyCodes::Space && code == TsrKeyCodes::Space) {
        // A Space pressed elsewhere and released here is no click.
        st_.LastKey = 0;
        if (isEnabled()) {
            // The same steps as clickHandling(), without its test of the last mouse button, which
            // has no bearing on a key.
            if (st_.CheckBoxBehaviour) st_.value = !st_.value;
            redraw(TsrButtonState::Normal, false);
            repaint();
            emit Click();
            emit clicked(st_.value);
        }
        e->accept();
        return;
    }
    e->ignore();
}

void TsrButton::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    st_.HasFocus = true;
    // Forced, since redraw() does not compare the focus; the last look is kept.
    redraw(st_.LastState, true);
}

void TsrButton::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    st_.HasFocus = false;
    redraw(st_.LastState, true);
}

} // namespace telvar
