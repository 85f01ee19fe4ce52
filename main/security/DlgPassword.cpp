#include "DlgPassword.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "Ask.h"
#include "ClassFactory.h"
#include "CompanyDatabase.h"
#include "CuentasServidor.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbError.h"

namespace telvar::security {
namespace {

using dbaccess::TsrADO;

const QString kExito = QStringLiteral("El Password se ha cambiado de manera satisfactoria");

void estado(const QString& texto) {
    try {
        GeneralPRG::MensajeEstado(texto, 1);
    } catch (const VbError&) {
        // Without the main window's status bar there is nowhere to write.
    }
}

void aviso(const QString& texto) { Ask::msgBox(texto, vbOKOnly); }

}  // namespace

void DlgPassword::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("DlgPassword"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<DlgPassword>(); });
}

DlgPassword::DlgPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DlgPassword"));
    setWindowTitle(QStringLiteral("Cambiar Password"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* marco = new QGroupBox(QStringLiteral("Inicio de Sesion: "), this);
    marco->setToolTip(QStringLiteral("Esta informacion se utiliza para Logearse en el Servidor"));
    auto* f = new QFormLayout(marco);
    for (QLineEdit*& t : txt_) {
        t = new QLineEdit(marco);
        t->installEventFilter(this);
    }
    f->addRow(QStringLiteral("Usuario:"), txt_[0]);
    f->addRow(QStringLiteral("Password Actual"), txt_[3]);
    f->addRow(QStringLiteral("Nuevo Password"), txt_[1]);
    f->addRow(QStringLiteral("Confirme Nuevo Password"), txt_[2]);
    txt_[0]->setReadOnly(true);
    for (int i = 1; i < 4; ++i) txt_[i]->setEchoMode(QLineEdit::Password);
    v->addWidget(marco);
    auto* b = new QHBoxLayout;
    guardar_ = new QPushButton(QStringLiteral("Guardar"), this);
    cancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    b->addStretch();
    b->addWidget(guardar_);
    b->addWidget(cancelar_);
    v->addLayout(b);
    // The keyboard goes down the boxes as they are shown, from the current password.
    setTabOrder(txt_[3], txt_[1]);
    setTabOrder(txt_[1], txt_[2]);
    setTabOrder(txt_[2], guardar_);
    setTabOrder(guardar_, cancelar_);
    setTabOrder(cancelar_, txt_[0]);
    txt_[3]->setFocus();
    for (int i = 1; i < 4; ++i) connect(txt_[i], &QLineEdit::textChanged, this, &DlgPassword::cambio);
    connect(guardar_, &QPushButton::clicked, this, &DlgPassword::CmdGuardar_Click);
    connect(cancelar_, &QPushButton::clicked, this, &DlgPassword::CmdCancelar_Click);

    const SesionPrg& s = Sesion();
    bool leido = false;
    if (s.fmED) {
        if (auto rs = s.fmED->OpenRS(QStringLiteral("SELECT 1 FROM usuarios WHERE IdUsuario = ") + TsrADO::Literal(s.usuario));
            rs && !rs->isEOF())
            leido = true;
    }
    // The new password boxes start empty: the user types the new password twice.
    cargando_ = true;
    txt_[0]->setText(s.usuario);
    cargando_ = false;
    guardar_->setEnabled(false);
    cancelar_->setEnabled(true);
    modificado_ = false;
    if (!leido) {
        // Without the user's row there is nothing to change.
        aviso(QStringLiteral("No se pudo leer el Usuario << ") + s.usuario + QStringLiteral(" >>; el Password no se puede cambiar"));
        for (QLineEdit* t : txt_) t->setEnabled(false);
    }
}

DlgPassword::~DlgPassword() = default;

void DlgPassword::cambio() {
    if (cargando_) return;
    // Only a typed new password is a change; a blank one is never saved.
    modificado_ = !txt_[1]->text().isEmpty() || !txt_[2]->text().isEmpty();
    guardar_->setEnabled(modificado_);
}

bool DlgPassword::eventFilter(QObject* o, QEvent* e) {
    auto* t = qobject_cast<QLineEdit*>(o);
    if (t && e->type() == QEvent::FocusIn) {
        t->setProperty("fondo", t->palette().color(QPalette::Base));
        QPalette p = t->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
        t->setPalette(p);
        t->selectAll();
    } else if (t && e->type() == QEvent::FocusOut && t->property("fondo").isValid()) {
        QPalette p = t->palette();
        p.setColor(QPalette::Base, t->property("fondo").value<QColor>());
        t->setPalette(p);
    }
    return QDialog::eventFilter(o, e);
}

void DlgPassword::CmdCancelar_Click() {
    hide();
    done(Rejected);
}

bool DlgPassword::cambiarCuentaPropia(const QString& nueva) {
    // The user's own connection: no right over other accounts is needed, and the server
    // makes the digest from the bound password.
    SesionPrg& s = Sesion();
    auto cn = s.fmED->CN();
    QString digestNuevo;
    try {
        cn->executePrepared(QStringLiteral("SET @telvar_clave = PASSWORD(?)"), {ado::ParamValue::of(Variant(nueva))});
        digestNuevo = cn->scalar(QStringLiteral("SELECT @telvar_clave"));
        cn->Execute(QStringLiteral("SET @telvar_clave = NULL"));
        if (!shell::CuentasServidor::GuardarClaveUsuario(*s.fmED, s.usuario, nueva)) throw std::runtime_error("usuarios");
    } catch (const std::exception&) {
        aviso(QStringLiteral("El Password no se cambió: no se pudo actualizar el Usuario en la Base de Datos"));
        return false;
    }
    try {
        cn->Execute(QStringLiteral("SET PASSWORD = ") + TsrADO::Literal(digestNuevo));
    } catch (const std::exception&) {
        // The account kept its password: so does the program's copy.
        // The current password was checked against the one typed at sign-in.
        const bool repuesto = shell::CuentasServidor::GuardarClaveUsuario(*s.fmED, s.usuario, s.claveTecleada.trimmed());
        aviso(repuesto ? QStringLiteral("El PassWord no se cambió en el Servidor")
                       : QStringLiteral("El PassWord no se cambió en el Servidor, y el Usuario no pudo volver a su Password "
                                        "anterior. Consulte al Administrador"));
        return false;
    }
    // Reconnections of this session, and the windows' own connections, use the new password.
    s.claveServidor = nueva;
    s.fmED->CambiarClaveCN(nueva);
    return true;
}

bool DlgPassword::cambiarEnRutina(const QString& nueva) {
    // The shared account of the level may not write the user table: the server's routine
    // changes the one row whose current password is given, all three values bound.
    SesionPrg& s = Sesion();
    auto cn = s.fmED->CN();
    QString hecho;
    try {
        cn->executePrepared(QStringLiteral("SET @telvar_clave = ") + QString::fromLatin1(schema::kPasswordRoutine) +
                                QStringLiteral("(?, ?, ?)"),
                            {ado::ParamValue::of(Variant(s.usuario)), ado::ParamValue::of(Variant(txt_[3]->text().trimmed())),
                             ado::ParamValue::of(Variant(nueva))});
        hecho = cn->scalar(QStringLiteral("SELECT @telvar_clave"));
        cn->Execute(QStringLiteral("SET @telvar_clave = NULL"));
    } catch (const std::exception&) {
        aviso(QStringLiteral("El Password no se cambió: no se pudo actualizar el Usuario en la Base de Datos"));
        return false;
    }
    if (hecho != QLatin1String("1")) {
        aviso(QStringLiteral("El Password actual está errado"));
        return false;
    }
    // A second change in the same session is confirmed with this one.
    s.claveTecleada = nueva;
    return true;
}

void DlgPassword::CmdGuardar_Click() {
    SesionPrg& s = Sesion();
    if (txt_[1]->text() != txt_[2]->text()) {
        aviso(QStringLiteral("La Contraseña y la Confirmación no coinciden"));
        return;
    }
    if (!s.fmED || !s.fmED->CN()) return;
    const bool propia = s.nivelUsuario >= 4;
    // The own account still there: the server answers the user's own grants only then.
    if (propia && !s.fmED->OpenRS(QStringLiteral("SHOW GRANTS"), ado::adLockReadOnly, ado::adOpenStatic, false, false)) {
        aviso(QStringLiteral("Este usuario no Existe en MySQL, Parece que hubiera sido eliminado despues del Ultimo Inicio de "
                             "Sesión"));
        return;
    }
    if (!modificado_) return;
    if (txt_[3]->text() != s.claveTecleada) {
        aviso(QStringLiteral("El Password actual está errado"));
        return;
    }
    const QString nueva = txt_[1]->text();
    // The installation's initial password is in every workstation's file.
    const QString prohibida = property("claveProhibida").toString();
    if (!prohibida.isEmpty() && nueva == prohibida) {
        aviso(QStringLiteral("La nueva clave debe ser distinta de la clave inicial de la instalación"));
        return;
    }
    if (nueva.size() > 15) {
        aviso(QStringLiteral("La contraseña no puede tener mas de 15 caracteres"));
        return;
    }
    if (propia) {
        if (!cambiarCuentaPropia(nueva)) return;
    } else {
        if (!cambiarEnRutina(nueva)) return;
    }
    estado(kExito);
    hide();
    done(Accepted);
}

}  // namespace telvar::security
