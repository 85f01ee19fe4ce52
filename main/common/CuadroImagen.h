#pragma once
// A picture box with persistent drawing: what is painted on its picture stays until cleared.
#include <QColor>
#include <QImage>
#include <QWidget>

namespace telvar {

class CuadroImagen : public QWidget {
    Q_OBJECT
public:
    explicit CuadroImagen(QWidget* parent = nullptr);

    // The surface to draw on (the widget's size).
    QImage& imagen() { return imagen_; }
    // Clears the picture to the background colour.
    void Cls();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage imagen_;
};

} // namespace telvar
