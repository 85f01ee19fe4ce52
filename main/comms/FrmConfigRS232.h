#pragma once
// The serial scanner and scale settings of the user: port and line settings, the scanner's
// prefix, the scale's request and unit; stored per user, put in force on the program's port at
// once, and each device tested live.
#include <QDialog>

#include "ConfRs232.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace telvar::comms {

class FrmConfigRS232 : public QDialog, public UsaPuertoSerie {
    Q_OBJECT
public:
    explicit FrmConfigRS232(QWidget* parent = nullptr);
    static void Registrar();

    SerialComm* MSCOM() const { return MSCOM_; }
    void setMSCOM(SerialComm* puerto) override { MSCOM_ = puerto; }

    QComboBox* Puertos = nullptr;
    QComboBox* Baudios = nullptr;
    QComboBox* Paridad = nullptr;
    QComboBox* Bits = nullptr;
    QComboBox* Parada = nullptr;
    QLineEdit* txtPrefijoScanner = nullptr;
    QCheckBox* chkUsarScannerSerial = nullptr;
    QLineEdit* txtPedirPeso = nullptr;
    QCheckBox* ChkEnviarEnter = nullptr;
    QComboBox* cmbUndMed = nullptr;
    QCheckBox* chkUsarBasculaSerial = nullptr;
    QPushButton* cmdTestScanner = nullptr;
    QPushButton* cmdTestBascula = nullptr;
    QLineEdit* TxtTEST = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* Default = nullptr;
    QPushButton* Cancelar = nullptr;
    QPushButton* CmdAceptar[2] = {nullptr, nullptr};

    // False when a number of the port settings is none: nothing is applied or stored.
    bool AplicarConf();
    QString TestEnCurso() const { return test_; }

    void Form_Load();
    void CmdAceptar_Click(int Index);
    void Default_Click();
    void Cancelar_Click();
    void cmdTestScanner_Click();
    void cmdTestBascula_Click();
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void MapearParidad(const QString& nombre);
    // The port set from the boxes as they stand and opened, under the test's error trap.
    bool ProbarPuerto(bool siempre, const QString& mensaje8002);

    SerialComm* MSCOM_ = nullptr;
    QString puerto_;
    int baudios_ = 9600;
    int bits_ = 8;
    QString paridad_;
    float parada_ = 1;
    QString letraParidad_;
    QString ajustes_;
    QString test_ = QStringLiteral("CODIGO");
    bool configOk_ = false;
};

}  // namespace telvar::comms
