#pragma once
// "Actualizaciones...": prepares an import from another server of the company. It offers the
// servers the settings row "OPCIONES_SINCRO" names and connects the mirror to the source
// database of the working year on the one picked.
#include <QList>
#include <QPair>
#include <memory>

#include "TsrSincro.h"
#include "MarcoActualizaciones.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace telvar::sync {

// The import settings: the section "OPCIONES_SINCRO" of the row of that name.
struct OpcionesSincro {
    QString BaseDatos;                         // "{AAAA}" already replaced by the working year
    QList<QPair<QString, QString>> Servidores;  // address and label, LAN, WAN and VPN in that order
    QString Sucursal, Puesto;

    static OpcionesSincro Leer(const QString& datos, const QString& anio);
};

class dlgSincro : public MarcoActualizaciones {
    Q_OBJECT
public:
    explicit dlgSincro(QWidget* parent = nullptr);
    ~dlgSincro() override;

    std::unique_ptr<TsrSincro> ms;
    OpcionesSincro opciones;

    QLabel* Label1;
    QComboBox* CmbIP;

    void Form_Load();
    void CmbIP_Click();
    void CmdAct_Click() override;

    static void Registrar();
};

}  // namespace telvar::sync
