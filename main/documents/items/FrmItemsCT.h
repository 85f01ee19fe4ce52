#pragma once
// The quotation item dialog ("FRMITEMSCT"): the configurable dialog with the stock per
// workstation, the document total, the credit plan and the price code of the cost.
#include "DialogoCampos.h"

namespace telvar::documents::items {

class FrmItemsCT : public DialogoCampos {
    Q_OBJECT
public:
    explicit FrmItemsCT(QWidget* parent = nullptr) : DialogoCampos(Clase::CT, parent) { setObjectName(QStringLiteral("FrmItemsCT")); }
    static void Registrar();
};

// The configurable sales item dialog ("FRMITEMSDS"): the document's currency and box mode, and
// the section's switches for price, credit, stock and zero quantities.
class FrmItemsDS : public DialogoCampos {
    Q_OBJECT
public:
    explicit FrmItemsDS(QWidget* parent = nullptr) : DialogoCampos(Clase::DS, parent) { setObjectName(QStringLiteral("FrmItemsDS")); }
    static void Registrar();
};

}  // namespace telvar::documents::items
