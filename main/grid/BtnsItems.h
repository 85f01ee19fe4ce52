#pragma once
// A compact panel of buttons over a recordset: first, previous, next, last (it moves the
// recordset itself), new, edit, cancel, save, delete and the search panel's open and close.
// Every click that applies reaches the host once as ItemClick with the button's number.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <map>

#include "Recordset.h"

namespace telvar::grid {

class BtnsItems : public QWidget {
    Q_OBJECT
public:
    explicit BtnsItems(QWidget* parent = nullptr);

    const ado::RecordsetPtr& RecordSet() const { return rs_; }
    void setRecordSet(const ado::RecordsetPtr& rs);
    void setPermitirADD(bool v);
    void setPermitirEDIT(bool v);
    void setPermitirDELETE(bool v);

    // "EDICION" or "NAVEGACION" (any case); any other text changes nothing.
    void CambiarModo(const QString& Modo);
    void Enfocar(int IndexBt);
    // The click of button IndexBt, whether it is enabled, shown or present at all.
    void HacerClick(int IndexBt);

    // Buttons 0-7, 9, 11 (buttons panel) and 12 (search panel), by number.
    QToolButton* cmdBD(int n) const;
    QFrame* Frame1;
    QFrame* Frame2;
    QComboBox* cmbLC;
    QLineEdit* txtPalCla;
    QToolButton* BotonEscape = nullptr;   // the button Escape presses (after edit mode)
    QToolButton* BotonEnter = nullptr;    // the button Enter presses

signals:
    void ItemClick(int& Accion);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ado::RecordsetPtr rs_;
    std::map<int, QToolButton*> botones_;
    bool permitirADD_ = false, permitirEDIT_ = false, permitirDELETE_ = false;
};

}  // namespace telvar::grid
