/*
 * Reads the stored import settings, offers their servers in a combo box and fills a TsrSincro with
 * the two ends of the connection. The local end comes from the session and is set once while the
 * form loads; the remote host follows the combo box through CmbIP_Click. The combo box and
 * opciones.Servidores share their order, so an index in one is an index in the other. CmdAct_Click
 * copies nothing: it tells the user so and rolls back a transaction that is still open.
 */
#include "dlgSincro.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "Ask.h"
#include "ClassFactory.h"
#include "Field.h"
#include "Fields.h"
#include "InicioSesion.h"
#include "SesionPrg.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"

namespace telvar::sync {

// Works in two steps: the section is cut out of datos first, then its keys are looked up in that
// piece. With anio "2026", a BaseDatos of "datos{AAAA}" becomes "datos2026". A server key that is
// absent or empty adds no entry, so the list holds zero to three servers.
OpcionesSincro OpcionesSincro::Leer(const QString& datos, const QString& anio) {
    OpcionesSincro o;
    TsrDividirSeccion claves;
    claves.ConfigSeccion(TsrCadenas::MidSeccion(datos, QStringLiteral("OPCIONES_SINCRO")));
    o.BaseDatos = claves.ValorClave(QStringLiteral("BaseDatos"), QString()).replace(QStringLiteral("{AAAA}"), anio);
    const struct {
        const char* clave;
        const char* etiqueta;
    } servidores[] = {{"IP_LAN", "Conexion LAN"}, {"IP_WAN", "Conexion WAN"}, {"IP_VPN", "Conexion VPN"}};
    for (const auto& s : servidores) {
        const QString ip = claves.ValorClave(QString::fromLatin1(s.clave), QString());
        if (!ip.isEmpty()) o.Servidores.append({ip, QString::fromLatin1(s.etiqueta)});
    }
    o.Sucursal = claves.ValorClave(QStringLiteral("Sucursal"), QString());
    o.Puesto = claves.ValorClave(QStringLiteral("PUESTO"), QString());
    return o;
}

dlgSincro::dlgSincro(QWidget* parent) : MarcoActualizaciones(QStringLiteral("dlgSincro"), parent) {
    Label1 = new QLabel(QStringLiteral("Servidor:"), Marco01);
    Poner(Label1, 240, 480, 1200, 255);
    CmbIP = new QComboBox(Marco01);
    CmbIP->setObjectName(QStringLiteral("CmbIP"));
    Poner(CmbIP, 240, 780, 5400, 315);

    connect(CmbIP, &QComboBox::currentIndexChanged, this, [this] { CmbIP_Click(); });

    Form_Load();
}

dlgSincro::~dlgSincro() = default;

void dlgSincro::Form_Load() {
    // Created ahead of the early returns below, because CmbIP_Click and CmdAct_Click use ms
    // without a null check.
    ms = std::make_unique<TsrSincro>();
    SeguirEspejo(ms.get());

    dbaccess::TsrADO* ed = Sesion().fmED;
    ado::RecordsetPtr rs = ed ? ed->OpenRS(QStringLiteral("SELECT * FROM configuracion WHERE Opcion = 'OPCIONES_SINCRO'"))
                              : nullptr;
    if (!rs) {
        Ask::msgBox(QStringLiteral("NO HA PODIDO OBTENER LA CONFIGURACION PARA SINCRONIZAR"));
        return;
    }
    QString datos;
    if (rs->RecordCount() > 0) datos = rs->Fields().Item(QStringLiteral("datos")).Value().toText();
    rs->Close();
    if (datos.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se podido obtener Informacion para Sincronizar"));
        return;
    }
    opciones = OpcionesSincro::Leer(datos, Sesion().anioFiscal);
    // The local side is the session's own database, with the session's account; the source is
    // read with the guest account.
    const QString clave = shell::AjustesLogin::DeInstalacion().claveInvitado;
    ms->Host_L = ed->DireccionIP();
    ms->NombreBD_L = ed->BaseDatosActiva();
    ms->Usuario_L = Sesion().cuentaServidor;
    ms->PassWord_L = Sesion().claveServidor;
    ms->NombreBD_R = opciones.BaseDatos;
    ms->Usuario_R = QStringLiteral("Invitado");
    ms->PassWord_R = clave;
    CmbIP->clear();
    for (const auto& s : opciones.Servidores) CmbIP->addItem(s.second + QStringLiteral(" - ") + s.first);
    if (CmbIP->count() > 0) CmbIP->setCurrentIndex(0);
    // Called directly because the signal can't be relied on here: filling an empty combo box
    // already selects row 0, so setCurrentIndex(0) changes nothing, and with no servers there is
    // no signal. In that case the index is -1 and Host_R ends empty.
    CmbIP_Click();
}

void dlgSincro::CmbIP_Click() {
    const int i = CmbIP->currentIndex();
    ms->Host_R = i >= 0 && i < opciones.Servidores.size() ? opciones.Servidores[i].first : QString();
}


void dlgSincro::CmdAct_Click() {
    ms->Cancelar = false;
    ms->Procesando = true;
    CmdConnect->setEnabled(false);
    cmdCerrar->setEnabled(false);
    // Which tables an import brings is not settled: nothing is copied, and the open
    // transaction is given back.
    Ask::msgBox(QStringLiteral("La importación de datos no está disponible en esta versión del programa."), vbInformation);
    // The local environment is null until a connection was made, hence the test before asking for
    // its transaction.
    if (ms->EntornoDatosL() && ms->EntornoDatosL()->TransaccionIniciada()) ms->ROLLBACK();
    ms->Procesando = false;
    CmdAct->setEnabled(false);
    CmdConnect->setEnabled(true);
    cmdCerrar->setEnabled(true);
}

void dlgSincro::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("dlgSincro"), [] { return std::make_unique<dlgSincro>(); });
}

}  // namespace telvar::sync
