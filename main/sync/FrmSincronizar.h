#pragma once
// "Sincronizar Datos": the master's window to exchange changes with a node and to carry out the
// node's requests. The engine does the work; the window shows its events and keeps its buttons
// off while a run is under way (Esc then asks to cancel).
#include <QDialog>
#include <memory>

#include "cSincro.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabBar;

namespace telvar::sync {

class FrmSincronizar : public QDialog {
    Q_OBJECT
public:
    explicit FrmSincronizar(QWidget* parent = nullptr);
    ~FrmSincronizar() override;

    std::unique_ptr<cSincro> oSinc;

    QFrame* picInferior;
    QProgressBar* BarraProgreso;
    QLabel* lblState;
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
    void cmdCerrar_Click();
    // Esc while a run is under way asks to cancel it.
    void TeclaEsc();

    static void Registrar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void oSinc_InicioGrupo(QString& NombreGrupo, int& TotalReg);
    void oSinc_ItemGrupo(int& NumReg);
    void oSinc_FinalGrupo(int& TotalReg);
    void oSinc_MovRsVS();
    void oSinc_MsgStatus(QString& Msg);
    void BotonesRun(bool habilitar);
    int Nodo() const;

    QString grupo_;
    bool hayNodos_ = false;
    bool cerrando_ = false;
};

}  // namespace telvar::sync
