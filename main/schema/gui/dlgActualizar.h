#pragma once
// "Actualizaciones...": brings the installation's menus, special permissions, definitions and
// scripts from the central configuration database, then runs the scripts still pending here.
// The table mirror does the copying; the window orders the steps and their two transactions.
#include <memory>

#include "SincMenu.h"
#include "MarcoActualizaciones.h"

class QCheckBox;

namespace telvar::schema {

class dlgActualizar : public sync::MarcoActualizaciones {
    Q_OBJECT
public:
    explicit dlgActualizar(QWidget* parent = nullptr);
    ~dlgActualizar() override;

    std::unique_ptr<sync::SincMenu> sm;

    QCheckBox* Chk[5];

    void Form_Load();
    void CmdAct_Click() override;

    static void Registrar();

private:
    // The definitions of the first transaction; false when the run must be rolled back.
    bool CopiarDefiniciones();
    bool CopiarMenu(const QString& tipoEmpresa);
    void Abortar();

    bool corriendo_ = false;
};

}  // namespace telvar::schema
