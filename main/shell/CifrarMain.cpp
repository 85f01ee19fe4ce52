/*
 * Builds the main window and shows it if loading succeeds; it then deletes itself on closing.
 */
#include "CifrarMain.h"

#include "Principal.h"

namespace telvar::shell::Cifrar {

Principal* Main() {
    auto* principal = new Principal;
    principal->setAttribute(Qt::WA_DeleteOnClose);
    if (!principal->Load()) {
        delete principal;
        return nullptr;
    }
    principal->show();
    return principal;
}

} // namespace telvar::shell::Cifrar
