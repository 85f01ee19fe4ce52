#pragma once
// "Sincronizar Datos": the master's window to exchange changes with a node and to carry out the
// node's requests. The engine does the work; the window shows its events and keeps its buttons
// off while a run is under way (Esc then asks to cancel).
#include <memory>

#include "VentanaSincro.h"
#include "cSincro.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

namespace telvar::sync {

class FrmSincronizar : public VentanaSincro {
    Q_OBJECT
public:
    explicit FrmSincronizar(QWidget* parent = nullptr);
    ~FrmSincronizar() override;

    std::unique_ptr<cSincro> oSinc;

    QFrame* picInferior;
    QPushButton* cmdCerrar;
    QFrame* tabArea;
    QTabBar* tabs;
    QFrame* fraIzq;
    QPushButton* cmdRevSol;
    QPushButton* cmdRevInt;
    QPushButton* cmdSincC;
    QComboBox* cmbNodos;
    QGroupBox* fraInformacion;
    QLabel* lblNODO;
    QGroupBox* fraSolicitudes;
    QPlainTextEdit* txtReg;
    QFrame* picNavegacion;
    QPushButton* cmdMR[4];
    QLineEdit* txtStatus;
    QPushButton* cmdExec;

    void Form_Load();
    void cmbNodos_Click();
    void cmdRevSol_Click();
    void cmdMR_Click(int Index);
    void cmdExec_Click();
    void cmdSincC_Click();

    static void Registrar();

private:
    void oSinc_MovRsVS();
    void BotonesRun(bool habilitar);
    int Nodo() const;

    bool hayNodos_ = false;
};

}  // namespace telvar::sync
