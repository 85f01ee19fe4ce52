#pragma once
// The main window's status bar: numbered text panels (from 1).
#include <QLabel>
#include <QList>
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

signals:
    // A double click on a panel, numbered from 1.
    void PanelDblClick(int panel);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* panel(int n) const;
    QList<QLabel*> paneles_;
};

} // namespace telvar
