#pragma once
// "Actualizaciones...": prepares an import from another server of the company. It offers the
// servers the settings row "OPCIONES_SINCRO" names and connects the mirror to the source
// database of the working year on the one picked.
#include <QDialog>
#include <QList>
#include <QPair>
#include <memory>

#include "TsrSincro.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace telvar::sync {

// The import settings: the section "OPCIONES_SINCRO" of the row of that name.
struct OpcionesSincro {
    QString BaseDatos;                         // "{AAAA}" already replaced by the working year
    QList<QPair<QString, QString>> Servidores;  // address and label, LAN, WAN and VPN in that order
    QString Sucursal, Puesto;

    static OpcionesSincro Leer(const QString& datos, const QString& anio);
};

class dlgSincro : public QDialog {
    Q_OBJECT
public:
    explicit dlgSincro(QWidget* parent = nullptr);
    ~dlgSincro() override;

    std::unique_ptr<TsrSincro> ms;
    OpcionesSincro opciones;

    QFrame* SSTab1;
    QGroupBox* Marco01;
    QLabel* Label1;
    QComboBox* CmbIP;
    QPushButton* CmdConnect;
    QPushButton* CmdAct;
    QPushButton* cmdCerrar;
    QFrame* Picture2;
    QProgressBar* BarraProgreso;
    QLabel* lblState;

    void Form_Load();
    void CmbIP_Click();
    void CmdConnect_Click();
    void CmdAct_Click();
    void cmdCerrar_Click();
    void TeclaEsc();

    static void Registrar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QString grupo_;
    bool cerrando_ = false;
};

}  // namespace telvar::sync
