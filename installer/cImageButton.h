#pragma once
// Icons on push buttons, one per state (normal, hover, pressed, disabled, focused), and an icon
// drawn into any paint surface over a background colour. A widget that takes no icon gets a
// picture of the icon and its caption centred together instead.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

class QAbstractButton;
class QPaintDevice;
class QWidget;

namespace telvar {

class cImageButton : public QObject {
    Q_OBJECT
public:
    // State order of the icon list.
    enum Estado { Normal = 0, Hover, Pressed, Disabled, Focused };

    cImageButton() = default;

    // Empties the icon list for icons of that size (pixels); answers the list's handle (not 0).
    quintptr Init(int Width, int Height);

    // Icon names are file paths, or with FromRes names of the program's own resources. Answers true
    // when the widget took the icons (a button), false when it got the drawn picture.
    bool Implement(QWidget* hButton, const QString& Normal, const QString& Hover = QString(),
                   const QString& Pressed = QString(), const QString& Disabled = QString(),
                   const QString& Focused = QString(), int imgAlign = 0, int LeftMargin = 0, int TopMargin = 0,
                   int RightMargin = 0, int BottomMargin = 0, bool FromRes = false);

    // Draws the icon at lWidth x lHeight over the background colour (a system colour reference
    // allowed) onto the surface at x, Y. False, the surface untouched, when the icon does not load.
    bool DrawBitmapDC(const QString& sIconPath, QPaintDevice* lHdc, int x, int Y, int lWidth, int lHeight,
                      quint32 lBackColorImage);

    // A colour value (system references included) as plain RGB, red in the low byte; -1 when the
    // system index is unknown.
    static qint64 TraducirColor(quint32 colour);

    const QList<QPixmap>& iconos() const { return iconos_; }
    // The last picture drawn (null before the first).
    const QImage& bitmapActual() const { return bitmap_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap cargar(const QString& nombre, bool fromRes) const;
    void AgregarIcono(const QString& nombre, bool fromRes);
    void ReemplazarIcono(int indice, const QString& nombre, bool fromRes);
    void DibujarBoton(QWidget* boton, const QString& normal, bool fromRes);
    void mostrarEstado(QAbstractButton* boton);

    QList<QPixmap> iconos_;
    bool listaCreada_ = false;
    int ancho_ = 0;
    int alto_ = 0;
    QImage bitmap_;
};

} // namespace telvar
