/*
 * Builds a fixed-size dialog, fills its account boxes when it is constructed, and sends one
 * message per press of the send button. Form_Load looks for the user's mail account, keeps it in
 * cuenta_ and raises hayPerfil_. CmdEnviar_Click refuses while that flag is down; otherwise it
 * makes a sender from cuenta_, takes the message from the boxes and learns the outcome through the
 * sender's two signals.
 */
#include "frmMail.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "UnansweredQuestion.h"
#include "clsCDOmail.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvar::comms {

namespace {
// The window's one size, shared by the constructor and by resizeEvent, which must agree on it.
const int kAncho = TsrTwips::toPixels(6330);
const int kAlto = TsrTwips::toPixels(8430);
}  // namespace

frmMail::frmMail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("TelvarSQL Email"));
    // No close box: "Cerrar" is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Frame1 = new QGroupBox(QStringLiteral("Parametros Cta: "), this);
    auto* f1 = new QFormLayout(Frame1);
    txtServidor = new QLineEdit(Frame1);
    txtPuerto = new QLineEdit(Frame1);
    txtCuenta = new QLineEdit(Frame1);
    ChkAut = new QCheckBox(QStringLiteral("Requiere Autenticacion"), Frame1);
    ChkSSL = new QCheckBox(QStringLiteral("Contraseña Segura"), Frame1);
    txtEnviadoPor = new QLineEdit(Frame1);
    f1->addRow(QStringLiteral("Servidor SMTP:"), txtServidor);
    f1->addRow(QStringLiteral("Puerto:"), txtPuerto);
    f1->addRow(QStringLiteral("Cuenta:"), txtCuenta);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ChkAut);
    checks->addWidget(ChkSSL);
    f1->addRow(checks);
    f1->addRow(QStringLiteral("Enviado Por:"), txtEnviadoPor);

    Frame2 = new QGroupBox(QStringLiteral("Mensaje: "), this);
    auto* f2 = new QFormLayout(Frame2);
    TxtDestinatario = new QLineEdit(Frame2);
    txtAsunto = new QLineEdit(Frame2);
    txtMensaje = new QPlainTextEdit(Frame2);
    TxtAdjunto = new QLineEdit(Frame2);
    CmdExaminar = new QPushButton(QStringLiteral("..."), Frame2);
    CmdExaminar->setFixedWidth(32);
    f2->addRow(QStringLiteral("Para:"), TxtDestinatario);
    f2->addRow(QStringLiteral("Asunto:"), txtAsunto);
    f2->addRow(QStringLiteral("Mensaje:"), txtMensaje);
    auto* adjunto = new QHBoxLayout;
    adjunto->addWidget(TxtAdjunto);
    adjunto->addWidget(CmdExaminar);
    f2->addRow(QStringLiteral("Adjunto:"), adjunto);

    CmdEnviar = new QPushButton(QStringLiteral("Enviar"), this);
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(CmdEnviar);
    botones->addWidget(cmdCerrar);

    auto* todo = new QVBoxLayout(this);
    todo->addWidget(Frame1);
    // The stretch of 1 gives the message group the height left over by the account group and the
    // buttons.
    todo->addWidget(Frame2, 1);
    todo->addLayout(botones);

    txtServidor->setObjectName(QStringLiteral("txtServidor"));
    txtPuerto->setObjectName(QStringLiteral("txtPuerto"));
    txtCuenta->setObjectName(QStringLiteral("txtCuenta"));
    ChkAut->setObjectName(QStringLiteral("ChkAut"));
    ChkSSL->setObjectName(QStringLiteral("ChkSSL"));
    txtEnviadoPor->setObjectName(QStringLiteral("txtEnviadoPor"));
    TxtDestinatario->setObjectName(QStringLiteral("TxtDestinatario"));
    txtAsunto->setObjectName(QStringLiteral("txtAsunto"));
    txtMensaje->setObjectName(QStringLiteral("txtMensaje"));
    TxtAdjunto->setObjectName(QStringLiteral("TxtAdjunto"));
    CmdExaminar->setObjectName(QStringLiteral("CmdExaminar"));
    CmdEnviar->setObjectName(QStringLiteral("CmdEnviar"));
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    connect(CmdEnviar, &QPushButton::clicked, this, &frmMail::CmdEnviar_Click);
    connect(CmdExaminar, &QPushButton::clicked, this, &frmMail::CmdExaminar_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmMail::cmdCerrar_Click);
    setFixedSize(kAncho, kAlto);
    // Comes last because it writes into the edit and check boxes created above.
    Form_Load();
}

frmMail::~frmMail() = default;

void frmMail::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmMail"), [] { return std::make_unique<frmMail>(); });
}

void frmMail::Form_Load() {
    // Lowered first, so each early return below leaves the window without a profile, also when the
    // method is called again.
    hayPerfil_ = false;
    try {
        CuentaCorreo c;
        // Starting from a failure means that a session without a fmED connection takes the same
        // path as a failed read.
        PerfilCorreo::Lectura l = PerfilCorreo::Lectura::Fallo;
        if (dbaccess::TsrADO* ed = Sesion().fmED) l = PerfilCorreo::Leer(*ed, Sesion().usuario, Sesion().claveTecleada.trimmed(), c);
        // A read that worked but found no row ends here: such a user does not get the
        // installation's account, which stands in only for a failed read.
        if (l == PerfilCorreo::Lectura::SinFila) return;
        // A failed read falls back on the installation's own account, when it has one.
        if (l == PerfilCorreo::Lectura::Fallo && !PerfilCorreo::CuentaInstalacion(c)) return;
        // Stored only once one of the two sources has delivered, so an early return leaves cuenta_
        // unchanged.
        cuenta_ = c;
        txtServidor->setText(c.Servidor);
        txtPuerto->setText(c.Puerto);
        txtCuenta->setText(c.Usuario);
        ChkAut->setChecked(c.RequiereAut);
        ChkSSL->setChecked(c.SSL);
        // Raised after the last box is filled; an exception on the way leaves it down.
        hayPerfil_ = true;
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        // The error is not shown here. The user meets it as the missing-profile message on
        // pressing the send button.
        hayPerfil_ = false;
    }
}

void frmMail::CmdEnviar_Click() {
    if (!hayPerfil_) {
        Ask::msgBox(QStringLiteral("No ha configurado un Perfil de Correo"), vbOKOnly);
        return;
    }
    oMail = cuenta_.Remitente();
    // Both signals are connected before sending because the sender is destroyed right after
    // EnviarMail returns, so the handlers hear only what it raises during that call.
    connect(oMail.get(), &clsCDOmail::EnvioCompleto, this, &frmMail::oMail_EnvioCompleto);
    connect(oMail.get(), &clsCDOmail::Error, this, &frmMail::oMail_Error);
    oMail->EnviarMail(TxtDestinatario->text(), txtAsunto->text(), txtMensaje->toPlainText(), TxtAdjunto->text());
    oMail.reset();
}

void frmMail::oMail_EnvioCompleto() { Ask::msgBox(QStringLiteral("Mensaje enviado"), vbInformation); }

void frmMail::oMail_Error(const QString& Descripcion, int Numero) {
    // The number travels as the third argument, the box's title, and the description is its text.
    Ask::msgBox(Descripcion, vbCritical, QString::number(Numero));
}

void frmMail::CmdExaminar_Click() {
    const QString ruta = Ask::openFile(QStringLiteral("Adjuntar archivo"), QStringLiteral("Todos los Archivos (*.*)|*.*"));
    // A cancelled choice keeps the attachment already entered; a new one replaces it.
    if (!ruta.isEmpty()) TxtAdjunto->setText(ruta);
}

void frmMail::cmdCerrar_Click() { close(); }

void frmMail::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Snaps back to the fixed size if something else resized the window. The resize may call this
    // method again, but the sizes then match and the test ends the recursion.
    if (size() != QSize(kAncho, kAlto)) resize(kAncho, kAlto);
}

}  // namespace telvar::comms
