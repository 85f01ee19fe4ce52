#pragma once
// Start-up of users and permissions: the special-permission check into GeneralPRG's hook and
// the windows the main window opens by name ("frmUsuarios", "DlgPassword").
namespace telvar::security {

void InstalarSeguridad();

}  // namespace telvar::security
