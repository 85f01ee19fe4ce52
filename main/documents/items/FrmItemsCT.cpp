/*
 * Hands ClassFactory a creator for each of the two item dialogs under its text key, so that every
 * call to the creator builds a new dialog without a parent.
 */
#include "FrmItemsCT.h"

#include "ClassFactory.h"

namespace telvar::documents::items {

void FrmItemsCT::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSCT"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsCT>(); });
}

void FrmItemsDS::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMITEMSDS"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmItemsDS>(); });
}

}  // namespace telvar::documents::items
