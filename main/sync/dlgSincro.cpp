#include "dlgSincro.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "Ask.h"
#include "ClassFactory.h"
#include "Field.h"
#include "Fields.h"
#include "InicioSesion.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "TsrTwips.h"

namespace telvar::sync {

namespace {

void poner(QWidget* w, int l, int t, int ancho, int alto) { w->setGeometry(TsrTwips::toPixels(l, t, ancho, alto)); }

}  // namespace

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

dlgSincro::dlgSincro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("dlgSincro"));
    setWindowTitle(QStringLiteral("Actualizaciones..."));
    setModal(true);
    setFixedSize(TsrTwips::toPixels(8950), TsrTwips::toPixels(4200));

    SSTab1 = new QFrame(this);
    SSTab1->setFrameShape(QFrame::StyledPanel);
    poner(SSTab1, 120, 120, 8655, 3000);
    Marco01 = new QGroupBox(SSTab1);
    poner(Marco01, 240, 240, 5880, 2520);
    Label1 = new QLabel(QStringLiteral("Servidor:"), Marco01);
    poner(Label1, 240, 480, 1200, 255);
    CmbIP = new QComboBox(Marco01);
    CmbIP->setObjectName(QStringLiteral("CmbIP"));
    poner(CmbIP, 240, 780, 5400, 315);
    auto boton = [this](const char* nombre, const char* texto, int t) {
        auto* b = new QPushButton(QString::fromLatin1(texto), SSTab1);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        poner(b, 6480, t, 1935, 405);
        return b;
    };
    CmdConnect = boton("CmdConnect", "Conectar...", 360);
    CmdAct = boton("CmdAct", "Actualizar...", 900);
    cmdCerrar = boton("cmdCerrar", "Cerrar", 2400);
    CmdAct->setEnabled(false);

    Picture2 = new QFrame(this);
    poner(Picture2, 120, 3240, 8655, 735);
    lblState = new QLabel(QStringLiteral("Sincronizando..."), Picture2);
    lblState->setObjectName(QStringLiteral("lblState"));
    poner(lblState, 0, 0, 8655, 255);
    lblState->hide();
    BarraProgreso = new QProgressBar(Picture2);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setTextVisible(false);
    poner(BarraProgreso, 0, 300, 8655, 375);
    BarraProgreso->hide();

    connect(CmbIP, &QComboBox::currentIndexChanged, this, [this] { CmbIP_Click(); });
    connect(CmdConnect, &QPushButton::clicked, this,
            [this] { StepRunner::guardEvent(QStringLiteral("CmdConnect_Click"), [this] { CmdConnect_Click(); }); });
    connect(CmdAct, &QPushButton::clicked, this,
            [this] { StepRunner::guardEvent(QStringLiteral("CmdAct_Click"), [this] { CmdAct_Click(); }); });
    connect(cmdCerrar, &QPushButton::clicked, this, [this] { cmdCerrar_Click(); });

    Form_Load();
}

dlgSincro::~dlgSincro() = default;

void dlgSincro::Form_Load() {
    ms = std::make_unique<TsrSincro>();
    connect(ms.get(), &EspejoTablas::InicioGrupo, this, [this](QString& nombre, int& total) {
        grupo_ = nombre;
        BarraProgreso->setRange(0, std::max(0, total));
        BarraProgreso->setValue(0);
        BarraProgreso->show();
    }, Qt::DirectConnection);
    connect(ms.get(), &EspejoTablas::ItemGrupo, this, [this](int& n) {
        lblState->setText(QStringLiteral("Sincronizando ") + grupo_ + QStringLiteral(" Reg. ") + QString::number(n) +
                          QStringLiteral(" de ") + QString::number(BarraProgreso->maximum()));
        lblState->show();
        BarraProgreso->setValue(n);
    }, Qt::DirectConnection);
    connect(ms.get(), &EspejoTablas::FinalGrupo, this, [this](int&) { BarraProgreso->hide(); }, Qt::DirectConnection);
    connect(ms.get(), &EspejoTablas::MsgStatus, this, [this](QString& m) {
        lblState->setText(m);
        lblState->show();
    }, Qt::DirectConnection);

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
    CmbIP_Click();
}

void dlgSincro::CmbIP_Click() {
    const int i = CmbIP->currentIndex();
    ms->Host_R = i >= 0 && i < opciones.Servidores.size() ? opciones.Servidores[i].first : QString();
}

void dlgSincro::CmdConnect_Click() {
    CmdAct->setEnabled(false);
    CmdConnect->setEnabled(false);
    if (ms->Conectar())
        CmdAct->setEnabled(true);
    else
        Ask::msgBox(QStringLiteral("No se pudo establecer conexión"));
    CmdConnect->setEnabled(true);
}

void dlgSincro::CmdAct_Click() {
    ms->Cancelar = false;
    ms->Procesando = true;
    CmdConnect->setEnabled(false);
    cmdCerrar->setEnabled(false);
    // Which tables an import brings is not settled: nothing is copied, and the open
    // transaction is given back.
    Ask::msgBox(QStringLiteral("La importación de datos no está disponible en esta versión del programa."), vbInformation);
    if (ms->EntornoDatosL() && ms->EntornoDatosL()->TransaccionIniciada()) ms->ROLLBACK();
    ms->Procesando = false;
    CmdAct->setEnabled(false);
    CmdConnect->setEnabled(true);
    cmdCerrar->setEnabled(true);
}

void dlgSincro::cmdCerrar_Click() {
    cerrando_ = true;
    done(QDialog::Accepted);
    close();
}

void dlgSincro::TeclaEsc() {
    if (!ms || !ms->Procesando) return;
    if (Ask::msgBox(QStringLiteral("¿Desea cancelar el proceso de Sincronizacion?"), vbYesNo | vbQuestion) == vbYes)
        ms->Cancelar = true;
}

void dlgSincro::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        StepRunner::guardEvent(QStringLiteral("Form_KeyPress"), [this] { TeclaEsc(); });
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void dlgSincro::reject() {}

void dlgSincro::closeEvent(QCloseEvent* e) {
    if (cerrando_)
        e->accept();
    else
        e->ignore();
}

void dlgSincro::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("dlgSincro"), [] { return std::make_unique<dlgSincro>(); });
}

}  // namespace telvar::sync
