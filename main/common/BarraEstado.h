#pragma once
// The main window's status bar: numbered text panels (from 1).
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStatusBar>

namespace telvar {

class BarraEstado : public QStatusBar {
    Q_OBJECT
public:
    explicit BarraEstado(int paneles = 4, QWidget* parent = nullptr);

    int Paneles() const { return int(paneles_.size()); }
    // Error 35600 for a panel that does not exist.
    void TextoPanel(int panel, const QString& texto);
    QString TextoPanel(int panel) const;
    // The panel's label (tests, layout); error 35600 for a panel the bar does not have.
    QLabel* Panel(int n) const { return panel(n); }

    // Record positions belong to the window that shows the record: panel 1 takes the text now
    // (unless `fuente` is in a child window behind the one in front), and the bar keeps it for
    // `fuente` until `fuente` is destroyed.
    void Posicion(QWidget* fuente, const QString& texto);
    // The window now in front: panel 1 shows the position kept for it (its own or a child's);
    // a position of another window that panel 1 still shows is cleared.
    void AlFrente(QWidget* ventana);

signals:
    // A double click on a panel, numbered from 1.
    void PanelDblClick(int panel);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* panel(int n) const;
    // Panel 1 takes the last position kept for `ventana` (its own or a child's); false when none.
    bool MostrarGuardada(const QWidget* ventana);
    // Whether `fuente` lies in a child window of the work area other than the one in front.
    bool DeOtraVentanaMdi(const QWidget* fuente) const;
    QList<QLabel*> paneles_;
    struct PosicionGuardada {
        const QWidget* fuente;  // compared only; the entry goes when it is destroyed
        QString texto;
    };
    QList<PosicionGuardada> posiciones_;  // the last written at the end
    const QWidget* duenoPanel1_ = nullptr;  // whose position panel 1 shows, if any
    QPointer<QWidget> frente_;
};

} // namespace telvar
