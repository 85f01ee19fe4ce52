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

private:
    QLabel* panel(int n) const;
    QList<QLabel*> paneles_;
};

} // namespace telvar
