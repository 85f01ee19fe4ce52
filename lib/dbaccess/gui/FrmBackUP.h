#pragma once
// The backup dialog: choice of object kinds, rows, compression and clean-up, and the progress
// of the run. The work itself is GeneradorBackUP's.
#include <QDialog>

#include "GeneradorBackUP.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace telvar::dbaccess {

class TsrADO;

class FrmBackUP : public QDialog {
    Q_OBJECT
public:
    explicit FrmBackUP(QWidget* parent = nullptr);

    TsrADO* ED() const { return ed_; }
    void setED(TsrADO* ed) { ed_ = ed; }
    QString FileNameBD;

    void CmdGenerar_Click();
    void ChameleonBtn1_Click() { accept(); }
    // Shown progress, for the window and its tests.
    void MostrarProgreso(const ProgresoBackUP& p);

    QCheckBox* ChkEstructura[5];
    QCheckBox* ChkDatos;
    QCheckBox* ChkComprimir;
    QCheckBox* ChkBorrarArchivos;
    QLabel* LblEtapa;
    QLabel* LblObjeto;
    QLabel* lblStatus;
    QProgressBar* ProgressBar1;
    QPushButton* CmdGenerar;
    QPushButton* ChameleonBtn1;
    QTabWidget* Fichas;

    // Opens the dialog modally for the connection object (TsrGeneral::DialogoBackUP).
    static void DialogoBackUP(TsrADO& oTsrADO, const QString& Empresa);

private:
    TsrADO* ed_ = nullptr;
};

// Installs the library's windows (text viewer, backup dialog) into TsrAdoDB356.
void InstalarVentanasTsrAdoDB356();

}  // namespace telvar::dbaccess
