// The send-mail window on a company database: the profile it reads, the installation's
// account when the read fails, and a send to a loopback SMTP sink.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "BuzonSmtp.h"
#include "Cifrar.h"
#include "CompanyDbSuite.h"
#include "InstallationSettings.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrTwips.h"
#include "clsCDOmail.h"
#include "frmMail.h"

using namespace telvar;
using telvar::comms::clsCDOmail;
using telvar::comms::frmMail;
using telvar::test::answers;

namespace {

// The session, the environment variable and the network hook outlive each test, so SetUp points
// them at this fixture and TearDown takes them back.
class MailDb : public telvar::test::CompanyDbSuite<MailDb> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
        Sesion().fmED = ed.get();
        Sesion().usuario = QStringLiteral("Admin");
        qputenv("TELVAR_INSTALL_SETTINGS", dir.filePath(QStringLiteral("instalacion.ini")).toUtf8());
        clsCDOmail::setConexionRed([] { return true; });
        // The tests start without a profile row; the one for the missing row depends on it.
        db().raw().exec("DELETE FROM perfiles_correo");
    }
    void TearDown() override {
        clsCDOmail::setConexionRed(nullptr);
        qunsetenv("TELVAR_INSTALL_SETTINGS");
        // The session holds a raw pointer to the connection that ed owns, so it is cleared before
        // the fixture's members are destroyed.
        Sesion().fmED = nullptr;
    }
    // The row's key matches the session user set in SetUp. The 0 and -1 are what the test later
    // expects as a clear ChkAut and a ticked ChkSSL.
    void perfil(int puerto) {
        db().raw().exec(QStringLiteral("INSERT INTO perfiles_correo (IdPerfil, Servidor, Puerto, Usuario, Clave, RequiereAut, `SSL`) "
                                       "VALUES ('Admin', '127.0.0.1', %1, 'ventas@ejemplo.co', '%2', 0, -1)")
                            .arg(puerto)
                            .arg(Cifrar::CifrarClave("secreta")));
    }
    QTemporaryDir dir;
    std::unique_ptr<dbaccess::TsrADO> ed;
};

}  // namespace

TEST_F(MailDb, SendsThroughTheStoredProfileWhateverTheBoxesSay) {
    telvar::test::Buzon buzon(true);
    // The port comes from the running sink, and the window has its profile as soon as it is built,
    // so the order is sink, row, window.
    perfil(buzon.puerto());
    frmMail w;
    EXPECT_TRUE(w.HayPerfil());
    EXPECT_EQ((QStringList{w.txtServidor->text(), w.txtPuerto->text(), w.txtCuenta->text()}),
              (QStringList{"127.0.0.1", QString::number(buzon.puerto()), "ventas@ejemplo.co"}));
    EXPECT_FALSE(w.ChkAut->isChecked());
    EXPECT_TRUE(w.ChkSSL->isChecked());
    EXPECT_EQ(w.size(), QSize(TsrTwips::toPixels(6330), TsrTwips::toPixels(8430)));

    // The box now names a server other than the sink, so a message that still arrives there shows
    // that the stored row was used.
    w.txtServidor->setText("otro.servidor");
    w.TxtDestinatario->setText("ana@ejemplo.co");
    w.txtAsunto->setText("Pedido");
    w.txtMensaje->setPlainText("<b>Hola</b>");
    // The answer is queued before the click because the message box opens while the click is still
    // being handled.
    answers().answerMessage(vbOK).text("Mensaje enviado");
    w.CmdEnviar->click();
    EXPECT_TRUE(buzon.comandos.contains("MAIL FROM:<ventas@ejemplo.co>"));
    EXPECT_TRUE(buzon.mensaje.contains("<b>Hola</b>"));
    EXPECT_EQ(w.txtAsunto->text(), QStringLiteral("Pedido"));

    // The sender's own check shows its number as the title; a cancelled choice keeps the path.
    w.TxtAdjunto->setText(dir.filePath("falta.pdf"));
    answers().answerMessage(vbOK).title("0").textContains("No se ha encontrado el archivo");
    w.CmdEnviar->click();
    answers().cancel(Question::Kind::OpenFile);
    w.CmdExaminar->click();
    EXPECT_EQ(w.TxtAdjunto->text(), dir.filePath("falta.pdf"));
}

TEST_F(MailDb, NoProfileRowOrAFailedReadWithoutInstallationAccount) {
    frmMail sinFila;
    EXPECT_FALSE(sinFila.HayPerfil());
    answers().answerMessage(vbOK).text("No ha configurado un Perfil de Correo");
    sinFila.CmdEnviar->click();

    // The read fails: the installation's account, when it names a server.
    db().raw().exec("RENAME TABLE perfiles_correo TO perfiles_correo_x");
    {
        frmMail w;
        // The read has failed but the settings name no server yet, so there is still no profile.
        EXPECT_FALSE(w.HayPerfil());
        ASSERT_TRUE(InstallationSettings::write("Correo", "Servidor", "smtp.instalacion.co"));
        InstallationSettings::write("Correo", "Usuario", "avisos@instalacion.co");
        // A second window is needed because the first was built before the account was written.
        // Only server and user were written, so port 465 and both ticks come from defaults.
        frmMail con;
        EXPECT_TRUE(con.HayPerfil());
        EXPECT_EQ((QStringList{con.txtServidor->text(), con.txtPuerto->text(), con.txtCuenta->text()}),
                  (QStringList{"smtp.instalacion.co", "465", "avisos@instalacion.co"}));
        EXPECT_TRUE(con.ChkAut->isChecked() && con.ChkSSL->isChecked());
    }
    // SetUp deletes from the table under its own name, so the name is put back for the tests that
    // follow.
    db().raw().exec("RENAME TABLE perfiles_correo_x TO perfiles_correo");
}
