#include "FrmMenu.h"

#include <QApplication>
#include <QDate>
#include <QTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "Ask.h"
#include "GeneralPRG.h"
#include "VbError.h"
#include "cAplicacion.h"
#include "CajaFecha.h"
#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "DlgPersonal.h"
#include "InicioSesion.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "clsCDOmail.h"

namespace telvar::shell {

FrmMenu::FrmMenu(QWidget* parent)
    : QWidget(parent), fmED_(std::make_unique<dbaccess::TsrADO>()), admin_(std::make_unique<dbaccess::TsrADO>()) {
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QStringLiteral("Menu Principal"));
    if (const QScreen* s = screen()) CalcularEscala(s->size().width(), s->size().height());
    fs_ = new TsrFechaSesion(this);

    auto* fila = new QHBoxLayout(this);
    PanelIzq = new QWidget(this);
    PanelIzq->setObjectName(QStringLiteral("PanelIzq"));
    PanelIzq->setFixedWidth(2600 / 15);
    auto* izq = new QVBoxLayout(PanelIzq);
    txtEmpresa = new QLabel(PanelIzq);
    txtUsuario = new QLabel(PanelIzq);
    izq->addWidget(txtEmpresa);
    izq->addWidget(txtUsuario);
    ImgInicioSesion = new QWidget(PanelIzq);
    ImgInicioSesion->setObjectName(QStringLiteral("ImgInicioSesion"));
    auto* login = new QVBoxLayout(ImgInicioSesion);
    auto caja = [&](const QString& etiqueta, const QString& nombre) {
        login->addWidget(new QLabel(etiqueta, ImgInicioSesion));
        auto* e = new QLineEdit(ImgInicioSesion);
        e->setObjectName(nombre);
        e->installEventFilter(this);
        login->addWidget(e);
        return e;
    };
    txtUserName = caja(QStringLiteral("Nombre de Usuario:"), QStringLiteral("txtUserName"));
    txtPassword = caja(QStringLiteral("Contraseña:"), QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtFecha = caja(QStringLiteral("Fecha de Sesion"), QStringLiteral("txtFecha"));
    izq->addStretch();
    izq->addWidget(ImgInicioSesion);
    fila->addWidget(PanelIzq);
    Fondo = new QWidget(this);
    Fondo->setObjectName(QStringLiteral("Fondo"));
    Fondo->hide();
    fila->addWidget(Fondo, 1);

    txtUserName->setText(ConexionPrg().Usuario);
    txtFecha->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    connect(&TmpADO, &QTimer::timeout, this, &FrmMenu::TmpADO_Timer);
    ConectarED();
}

namespace {
void Estado(const QString& texto) {
    try {
        GeneralPRG::MensajeEstado(texto, 1);
    } catch (const VbError&) {
        // No status bar recorded: nothing to show.
    }
}
}  // namespace

void FrmMenu::ConectarED() {
    dbaccess::TsrADO* ed = fmED_.get();
    connect(ed, &dbaccess::TsrADO::Reconexion, this, [](ado::ConnectionPtr& cn) {
        if (Sesion().objAplicacion) Sesion().objAplicacion->setCN(cn);
    });
    connect(ed, &dbaccess::TsrADO::ProgresoTarea, this, [](QString& mensaje) { Estado(mensaje); });
    connect(ed, &dbaccess::TsrADO::BeforeExecute, this, [this](QDateTime& hora, QString&) {
        HoraInicio = hora;
        TmpADO.start(60000);
        QCoreApplication::processEvents();
    });
    connect(ed, &dbaccess::TsrADO::AfterExecute, this, [this](QDateTime&, QDateTime&, QString&) { TmpADO.stop(); });
    connect(ed, &dbaccess::TsrADO::ConexionOut, this, [this](ado::ConnectionPtr&) { Entrar(); });
}

void FrmMenu::ConectarCorreo() {
    if (!login_ || !login_->oMail) return;
    comms::clsCDOmail* m = login_->oMail.get();
    disconnect(m, nullptr, this, nullptr);
    connect(m, &comms::clsCDOmail::EnvioCompleto, this, [] { Estado(QStringLiteral("Mensaje enviado")); });
    connect(m, &comms::clsCDOmail::Error, this, [](const QString& descripcion, int numero) {
        Estado(descripcion + QStringLiteral("  Error: ") + QString::number(numero));
    });
}

void FrmMenu::TmpADO_Timer() {
    const qint64 s = HoraInicio.secsTo(QDateTime::currentDateTime());
    const QString transcurrido = QTime(0, 0).addSecs(int(qBound(qint64(0), s, qint64(86399)))).toString(QStringLiteral("hh:mm:ss"));
    if (transcurrido <= QLatin1String("00:00:30")) return;
    if (Ask::msgBox(QStringLiteral("Este proceso ha durado: ") + transcurrido + QStringLiteral(" ¿Desea seguir esperando?"),
                    vbYesNo, QStringLiteral("TelvarSQL")) == vbNo)
        TmpADO.stop();
}

FrmMenu::~FrmMenu() {
    if (Sesion().fmED == fmED_.get()) Sesion().fmED = nullptr;
}

void FrmMenu::CalcularEscala(int ancho, int alto) {
    EscalaX = ancho / 1024.0;
    EscalaY = alto / 728.0;
}

bool FrmMenu::HayPerfil() const { return login_ && login_->HayPerfil; }

void FrmMenu::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmMenu"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmMenu>(); });
}

bool FrmMenu::Entrar() {
    const DatosConexion& d = ConexionPrg();
    ConexionLogin c;
    c.tipoBD = d.TipoBD ? d.TipoBD : 3;
    c.host = d.Host;
    c.puerto = d.Puerto.isEmpty() ? QStringLiteral("3306") : d.Puerto;
    c.baseDatos = d.BaseDatos;
    c.sufijo = d.Anio;
    c.anioEnNombre = d.AnioEnNombre;
    PasosLogin pasos;
    pasos.terminarPrograma = [] { QCoreApplication::exit(0); };
    pasos.fijarFechaSesion = [this](double fecha) {
        fs_->setED(fmED_.get());
        fs_->FechaSesion(QString(), fecha);
    };
    auto nuevo = std::make_unique<InicioSesion>(*fmED_, *admin_, c, AjustesLogin{}, pasos);
    // The mail sender of an earlier sign-in stays until a profile replaces it.
    if (login_ && login_->oMail) nuevo->oMail = std::move(login_->oMail);
    login_ = std::move(nuevo);
    const bool ok = login_->Entrar(txtUserName->text(), txtPassword->text(), txtFecha->text());
    ConectarCorreo();
    if (ok) {
        txtUsuario->setText(Sesion().usuario);
        ImgInicioSesion->hide();
        Fondo->show();
    }
    return ok;
}

void FrmMenu::CerrarSesion() {
    txtEmpresa->clear();
    txtUsuario->clear();
    ImgInicioSesion->show();
    Fondo->hide();
    txtUserName->setText(ConexionPrg().Usuario);
    txtPassword->clear();
    txtUserName->setFocus();
    if (fmED_->CN()) fmED_->CerrarCN();
    if (Sesion().fmED == fmED_.get()) Sesion().fmED = nullptr;
    fmED_ = std::make_unique<dbaccess::TsrADO>();
    ConectarED();
    // Nothing of the closed session may open a level-guarded item.
    SesionPrg& s = Sesion();
    s.usuario.clear();
    s.nivelUsuario = 0;
    s.cuentaServidor.clear();
    s.claveServidor.clear();
    s.claveTecleada.clear();
    if (s.objAplicacion) s.objAplicacion->setFormsRS(nullptr);
    if (login_) login_->HayPerfil = false;
}

void FrmMenu::cmdSalir_Click() {
    const int r = DlgPersonal::MensajePersonal(QStringLiteral("Salir del Sistema..."), QStringLiteral("¿Que desea hacer?"),
                                               QStringLiteral("Salir del Sistema; Cerrar la Sesion; Volver"), 0, 2);
    if (r == 0) {
        Sesion().permitirSalir = true;
        QCoreApplication::exit(0);
    } else if (r == 1) {
        CerrarSesion();
    }
}

void FrmMenu::EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& RutaAdjunto) {
    if (HayPerfil() && login_->oMail) {
        login_->oMail->EnviarMail(Para, Asunto, Mensaje, RutaAdjunto);
        return;
    }
    Ask::msgBox(QStringLiteral("No ha configurado un Perfil de Correo"), vbOKOnly, QStringLiteral("TelvarSQL"));
}

void FrmMenu::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        cmdSalir_Click();
        return;
    }
    QWidget::keyPressEvent(evento);
}

bool FrmMenu::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) return QWidget::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Escape) {
        cmdSalir_Click();
        return true;
    }
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (objeto == txtUserName && enter) {
        txtPassword->setFocus();
        return true;
    }
    if (objeto == txtUserName && tecla->key() == Qt::Key_F12 && (tecla->modifiers() & Qt::ControlModifier)) {
        if (Sesion().alternarDepuracion) Sesion().alternarDepuracion();
        return true;
    }
    if (objeto == txtPassword && enter) {
        Entrar();
        return true;
    }
    if (objeto == txtFecha) {
        CajaFecha::Estado caja{txtFecha->text(), txtFecha->hasSelectedText() ? txtFecha->selectionStart() : txtFecha->cursorPosition(),
                               int(txtFecha->selectedText().size())};
        const int codigo = tecla->key() == Qt::Key_Left ? 37 : tecla->key() == Qt::Key_Right ? 39 : 0;
        if (codigo) {
            if (!CajaFecha::TeclaAbajo(caja, codigo)) return false;
            txtFecha->setText(caja.texto);
            if (caja.largo > 0) txtFecha->setSelection(caja.inicio, caja.largo);
            else txtFecha->setCursorPosition(caja.inicio);
            return true;
        }
        if (tecla->text().isEmpty()) return false;
        QChar c = tecla->key() == Qt::Key_Backspace ? QChar(8) : tecla->text().at(0);
        switch (CajaFecha::TeclaPresionada(caja, c)) {
        case CajaFecha::Accion::Siguiente:
            txtPassword->setFocus();
            return true;
        case CajaFecha::Accion::Escribir:
            if (c == QChar(8)) return false;
            txtFecha->insert(QString(c));
            return true;
        case CajaFecha::Accion::Salir:
            cmdSalir_Click();
            return true;
        case CajaFecha::Accion::Descartar:
            if (caja.largo > 0) txtFecha->setSelection(caja.inicio, caja.largo);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace telvar::shell
