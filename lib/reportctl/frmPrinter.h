#pragma once
// The print-range dialog of the preview: all pages, the current one, or a list of pages and ranges.
#include <QDialog>
#include <QString>

class QLineEdit;
class QRadioButton;

namespace telvar::reportctl {

// "1, 3; 8-10" -> "1, 3, 8, 9, 10": ranges expanded, other items as typed, ", " between them;
// empty for a text of blanks.
QString ExpandirRango(const QString& rango);

class frmPrinter : public QDialog {
    Q_OBJECT
public:
    explicit frmPrinter(QWidget* parent = nullptr);

    // "TODO", "ACTUAL", the expanded range, or empty when closed without a choice.
    QString Paginas;

    QRadioButton* opcion(int index) const { return opciones_[index]; }
    QLineEdit* rango() const { return rango_; }
    void Imprimir();
    void Cerrar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRadioButton* opciones_[3];
    QLineEdit* rango_;
};

} // namespace telvar::reportctl
