#pragma once
// The serial inquiry window ("Seriales", Herramientas > Mantenimiento > Seriales > Entradas):
// the search asks, under its permission, for a document type and number and shows them.
#include <QWidget>

class QFrame;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace telvar::sales {

class FrmSeriales : public QWidget {
    Q_OBJECT
public:
    explicit FrmSeriales(QWidget* parent = nullptr);

    static void Registrar();

    void cmdBuscar_Click();

    QTabBar* TabS() const { return tabS_; }
    QFrame* Marco() const { return marco_; }
    QLineEdit* Text1() const { return text1_; }
    QLineEdit* Text2() const { return text2_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QTabBar* tabS_ = nullptr;
    QFrame* marco_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
};

}  // namespace telvar::sales
