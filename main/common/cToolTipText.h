#pragma once
// A tip, rectangular or as a balloon, with an optional title and icon, shown while the mouse
// rests over one window. Colours are the runtime's numbers (red in the low byte); 0 leaves the
// system's colour at Create().
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace telvar {

class cToolTipText : public QObject {
    Q_OBJECT
public:
    explicit cToolTipText(QObject* parent = nullptr);
    ~cToolTipText() override;

    int Style() const { return style_; }
    void setStyle(int v) { style_ = v; }
    bool Centered() const { return centered_; }
    void setCentered(bool v) { centered_ = v; }
    int Icon() const { return icon_; }
    void setIcon(int v);
    int ForeColor() const { return foreColor_; }
    void setForeColor(int v);
    int BackColor() const { return backColor_; }
    void setBackColor(int v);
    QString Title() const { return title_; }
    void setTitle(const QString& v);
    QString TipText() const { return tipText_; }
    void setTipText(const QString& v);
    int VisibleTime() const { return visibleTime_; }
    void setVisibleTime(int v) { visibleTime_ = v; }
    int DelayTime() const { return delayTime_; }
    void setDelayTime(int v) { delayTime_ = v; }

    // Makes the tip window for `owner`, replacing any earlier one.
    void Create(QWidget* owner);
    void Destroy();

    // The tip window (nullptr before Create) and what it shows.
    QLabel* Ventana() const { return tip_; }
    QString TituloMostrado() const { return tituloMostrado_; }
    int IconoMostrado() const { return iconoMostrado_; }
    int DelayAplicado() const { return delayAplicado_; }
    int VisibleAplicado() const { return visibleAplicado_; }
    // Shows the tip now, as after the delay.
    void Mostrar();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void enviarTitulo();
    void aplicarColores();
    void redibujar();

    int style_ = 0;
    bool centered_ = false;
    int icon_ = 0;
    int foreColor_ = 0;
    int backColor_ = 0;
    QString title_;
    QString tipText_;
    int visibleTime_ = 5000;
    int delayTime_ = 500;

    QPointer<QWidget> owner_;
    QLabel* tip_ = nullptr;
    QTimer* espera_ = nullptr;
    QTimer* vida_ = nullptr;
    QString tituloMostrado_;
    int iconoMostrado_ = 0;
    bool colorTextoFijo_ = false;
    bool colorFondoFijo_ = false;
    int delayAplicado_ = 0;
    int visibleAplicado_ = 0;
};

} // namespace telvar
