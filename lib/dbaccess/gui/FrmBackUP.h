#pragma once
// The backup dialog: choice of object kinds, rows, compression and clean-up, and the progress
// of the run. The work itself is GeneradorBackUP's. Its "Restore" tab (Accion "RESTAURAR")
// restores a backup's script file, or the backup's ".zip", through the restorer a library
// above installs, with its progress in two frames.
#include <QDialog>
#include <functional>
#include <memory>

#include "GeneradorBackUP.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTemporaryDir;

namespace telvar::dbaccess {

class TsrADO;

class FrmBackUP : public QDialog {
    Q_OBJECT
public:
    explicit FrmBackUP(QWidget* parent = nullptr);
    ~FrmBackUP() override;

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

    // --- Restore tab ---
    QString Accion() const { return accion_; }
    // "RESTAURAR" shows only the Restore tab.
    void setAccion(const QString& accion);
    void cmdAbrir_Click();
    void cmdRestaurar_Click();
    // Progress texts of the restore: stages and items.
    void MsgStatusP(const QString& Msg);
    void MsgStatusS(const QString& Msg);

    QLineEdit* TxtFileName;
    QPushButton* cmdAbrir;
    QCheckBox* ChkRestoreStru[5];
    QCheckBox* ChkRestoreDatos;
    QPushButton* cmdRestaurar;
    QGroupBox* FrameEtapa;
    QLabel* LblObjetoRestore;
    QProgressBar* ProgressBar2;
    QLabel* LblStatusRestore;
    QGroupBox* FrameItem;
    QLabel* Label3;
    QProgressBar* ProgressBar3;
    QLabel* Label4;

    // The restore itself (main/schema installs it): the script file and the window, whose
    // boxes it reads and whose MsgStatusP / MsgStatusS it feeds.
    using Restaurador = std::function<void(TsrADO& ed, const QString& script, FrmBackUP& ventana)>;
    static void InstalarRestaurador(Restaurador r);

private:
    void Progreso(const QString& Msg, QProgressBar* barra, QLabel* cuenta, QLabel* contador, QLabel* objeto);
    TsrADO* ed_ = nullptr;
    QString accion_;
    // The unpacked ".zip" chosen last; removed with the window.
    std::unique_ptr<QTemporaryDir> zip_;
};

// Installs the library's windows (text viewer, backup dialog) into TsrAdoDB356.
void InstalarVentanasTsrAdoDB356();

}  // namespace telvar::dbaccess
