#pragma once
// The program's owner-drawn push button: fourteen looks, four colour schemes, pointer-over colours
// and pictures, caption and picture layout, embossing effects and an optional check-box behaviour.
//
// Its events are synchronous: connect with direct connections (the default within the interface
// thread). Their arguments are references, and the button goes on with the values a handler leaves
// in them (KeyCode 0 in KeyDown cancels the key). Mouse positions are given in twips.
#include <QAbstractButton>
#include <QImage>
#include <QTimer>

#include "TsrButtonState.h"
#include "TsrPropertyBag.h"
#include "TsrSurface.h"

namespace telvar {

class TsrButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 BackOver READ BackOver WRITE setBackOver)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(quint32 ForeOver READ ForeOver WRITE setForeOver)
    Q_PROPERTY(quint32 MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(int ButtonType READ ButtonType WRITE setButtonType)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)
    Q_PROPERTY(short FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(int ColorScheme READ ColorScheme WRITE setColorScheme)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(bool HandPointer READ HandPointer WRITE setHandPointer)
    Q_PROPERTY(bool SoftBevel READ SoftBevel WRITE setSoftBevel)
    Q_PROPERTY(QImage PictureNormal READ PictureNormal WRITE setPictureNormal)
    Q_PROPERTY(QImage PictureOver READ PictureOver WRITE setPictureOver)
    Q_PROPERTY(int PicturePosition READ PicturePosition WRITE setPicturePosition)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
    Q_PROPERTY(bool UseGreyscale READ UseGreyscale WRITE setUseGreyscale)
    Q_PROPERTY(int SpecialEffect READ SpecialEffect WRITE setSpecialEffect)
    Q_PROPERTY(bool CheckBoxBehaviour READ CheckBoxBehaviour WRITE setCheckBoxBehaviour)
    Q_PROPERTY(bool value READ value WRITE setValue)
    Q_PROPERTY(QString Version READ Version)
    Q_PROPERTY(bool Default READ isDefault WRITE setDefault)
    Q_PROPERTY(bool Cancel READ isCancel WRITE setCancel)

public:
    enum ButtonTypes {
        ThinBevel = 1, Standard3D, Gradient, Framed3D, FlatPanel, SoftRaised, SingleRaised, HoverRaised,
        HoverHighlight, PictureOnly, SeeThrough, HoverRaised3D, Elliptic, GradientFramed
    };
    enum ColorSchemes { SystemColors = 1, CustomColors, FixedGrey, ContainerColors };
    enum PicturePositions { PictureLeft = 0, PictureRight, PictureTop, PictureBottom, PictureBehind };
    enum SpecialEffects { EffectNone = 0, EffectRaised, EffectSunken, EffectShadow };

    explicit TsrButton(QWidget* parent = nullptr);
    TsrButton(const QString& caption, QWidget* parent = nullptr);
    ~TsrButton() override;

    quint32 BackColor() const { return st_.BackColor; }
    void setBackColor(quint32 v);
    quint32 BackOver() const { return st_.BackOver; }
    void setBackOver(quint32 v);
    quint32 ForeColor() const { return st_.ForeColor; }
    void setForeColor(quint32 v);
    quint32 ForeOver() const { return st_.ForeOver; }
    void setForeOver(quint32 v);
    quint32 MaskColor() const { return st_.MaskColor; }
    void setMaskColor(quint32 v);
    int ButtonType() const { return st_.ButtonType; }
    void setButtonType(int v);
    QString Caption() const { return st_.Caption; }
    void setCaption(const QString& v);
    bool Enabled() const { return isEnabled(); }
    QFont Font() const { return font(); }
    // Hides QWidget::setFont so that the change is reported as a stored property.
    void setFont(const QFont& f);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool v);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool v);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool v);
    short FontSize() const;
    void setFontSize(short v);
    QString FontName() const { return font().family(); }
    void setFontName(const QString& v);
    int ColorScheme() const { return st_.ColorScheme; }
    void setColorScheme(int v);
    bool ShowFocusRect() const { return st_.ShowFocusRect; }
    void setShowFocusRect(bool v);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int v);
    QImage MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QImage& v);
    bool HandPointer() const { return handPointer_; }
    void setHandPointer(bool v);
    quintptr hwnd() { return quintptr(winId()); }
    bool SoftBevel() const { return st_.SoftBevel; }
    void setSoftBevel(bool v);
    QImage PictureNormal() const { return st_.PictureNormal; }
    void setPictureNormal(const QImage& v);
    QImage PictureOver() const { return st_.PictureOver; }
    void setPictureOver(const QImage& v);
    int PicturePosition() const { return st_.PicturePosition; }
    void setPicturePosition(int v);
    bool UseMaskColor() const { return st_.UseMaskColor; }
    void setUseMaskColor(bool v);
    bool UseGreyscale() const { return st_.UseGreyscale; }
    void setUseGreyscale(bool v);
    int SpecialEffect() const { return st_.SpecialEffect; }
    void setSpecialEffect(int v);
    bool CheckBoxBehaviour() const { return st_.CheckBoxBehaviour; }
    void setCheckBoxBehaviour(bool v);
    bool value() const { return st_.value; }
    void setValue(bool v);
    static QString Version() { return QStringLiteral("2.0.6 B"); }

    // The host's roles: Enter clicks the default button, Escape the cancel button. One of each
    // per window; the default button shows its default look.
    bool isDefault() const { return st_.Default; }
    void setDefault(bool v);
    bool isCancel() const { return cancel_; }
    void setCancel(bool v);

    // Paints again after DisableRefresh, recapturing the see-through background.
    void Refresh();
    // Lets a host change several properties without a repaint for each.
    void DisableRefresh();

    // Design time: setting BackColor or ForeColor also sets BackOver or ForeOver, type 5 turns
    // the bold font on.
    void setDesignMode(bool v) { designMode_ = v; }
    bool designMode() const { return designMode_; }
    // A new instance placed on a window at design time.
    void InitProperties(const QString& displayName);
    void ReadProperties(const TsrPropertyBag& bag);
    void WriteProperties(TsrPropertyBag& bag) const;

    // Position and size in twips, as the windows' layouts give them.
    void moveTwips(int left, int top, int width, int height);

    QChar accessKey() const { return accessKey_; }
    const TsrButtonState& state() const { return st_; }
    // The retained face: what the window shows.
    const QImage& face() const { return surface_.image(); }

signals:
    void Click();
    void MouseDown(short& Button, short& Shift, float& x, float& Y);
    void MouseMove(short& Button, short& Shift, float& x, float& Y);
    void MouseUp(short& Button, short& Shift, float& x, float& Y);
    void KeyPress(short& KeyAscii);
    void KeyDown(short& KeyCode, short& Shift);
    void KeyUp(short& KeyCode, short& Shift);
    void MouseOver();
    void MouseOut();
    // A property with a stored key changed (the key names it), so the host's store is stale.
    void storedPropertyChanged(const QString& key);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private slots:
    void overTimerTick();

private:
    void init();
    void redraw(int state, bool force);
    void buildPalette();
    TsrButtonPalette paletteFor(quint32 backColor) const;
    void layout();
    void resizeProcedure();
    void setAccessKey();
    void captureBackground();
    void pressHandling(short button, short shift, float x, float y);
    void clickHandling();
    bool pointerOver(const QPoint& global) const;
    void applyPointer();
    void changed(const char* key);
    void grabRoleShortcuts();

    TsrButtonState st_;
    TsrSurface surface_;
    QTimer overTimer_;
    int mousePointer_ = 0;
    QImage mouseIcon_;
    bool handPointer_ = false;
    bool designMode_ = false;
    bool loading_ = false;
    bool cancel_ = false;
    bool clickPending_ = false;
    QChar accessKey_;
    int accessShortcut_ = 0;
    QList<int> roleShortcuts_;
};

} // namespace telvar
