// The password change on the private server: levels 0 to 3 through the server's routine on
// their level's shared account (which may not write `usuarios` itself), levels 4 and 5 also in
// their own account on their own connection, and a failing step that leaves both.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "CompanyDbSuite.h"
#include "CuentasServidor.h"
#include "DlgPassword.h"
#include "InicioSesion.h"
#include "OpenTsrADO.h"
#include "ProgramFolder.h"
#include "RawOdbc.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SharedAccounts.h"
#include "TsrADO.h"

using namespace telvar;
using telvar::security::DlgPassword;
using telvar::test::answers;

namespace {

class PasswordDb : public telvar::test::CompanyDbSuite<PasswordDb> {
protected:
    static void TearDownTestSuite() {
        if (db_) {
            try {
                db().raw().exec("DROP USER IF EXISTS 't18_clave'@'%'");
            } catch (...) {
            }
        }
        CompanyDbSuite::TearDownTestSuite();
    }
    void TearDown() override {
        Sesion() = SesionPrg{};
        ed.reset();
    }
    void entrar(std::unique_ptr<dbaccess::TsrADO> conexion, const char* usuario, int nivel, const char* clave) {
        ed = std::move(conexion);
        ASSERT_TRUE(ed);
        Sesion() = SesionPrg{};
        Sesion().fmED = ed.get();
        Sesion().usuario = QString::fromUtf8(usuario);
        Sesion().nivelUsuario = nivel;
        Sesion().claveTecleada = QString::fromUtf8(clave);
    }
    static void teclear(DlgPassword& d, const char* actual, const char* nueva, const char* confirma) {
        d.TxtUser(3)->setText(QString::fromUtf8(actual));
        d.TxtUser(1)->setText(QString::fromUtf8(nueva));
        d.TxtUser(2)->setText(QString::fromUtf8(confirma));
    }
    bool digestDe(const char* usuario, const char* clave) {
        return db().raw().scalar(QStringLiteral("SELECT PassWord = PASSWORD('%2') FROM usuarios WHERE IdUsuario = '%1'")
                                     .arg(QLatin1String(usuario), QLatin1String(clave))) == QLatin1String("1");
    }
    // A sign-in as the installed program makes it: the private server's company, the
    // installation's passwords of the shared accounts, and a scratch program folder.
    static shell::ConexionLogin conexionEmpresa() {
        const auto srv = telvar::test::serverInfo();
        shell::ConexionLogin c;
        c.host = srv.host;
        c.puerto = QString::number(srv.port);
        c.baseDatos = db().name();
        return c;
    }
    static shell::AjustesLogin ajustesInstalacion() {
        using telvar::test::SharedAccounts;
        shell::AjustesLogin a;
        a.claveInvitado = SharedAccounts::password("Invitado");
        for (int i = 0; i < 4; ++i) a.claveNiveles[i] = SharedAccounts::password(QStringLiteral("Nivel%1").arg(i));
        a.claveAdmin = SharedAccounts::password("Admin");
        return a;
    }
    auto carpetaPropia() {
        const QString antes = ProgramFolder::path();
        ProgramFolder::setPath(carpeta_.path());
        return qScopeGuard([antes] { ProgramFolder::setPath(antes); });
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    QTemporaryDir carpeta_;
};

TEST_F(PasswordDb, ALowLevelUserChangesOnlyHisRowConfirmedWithTheSignInPassword) {
    db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nivel, Puesto) VALUES ('cajero', PASSWORD('c'), 2, 1), "
                    "('otro', PASSWORD('o'), 2, 1)");
    // The session works through the shared account of its level, as the sign-in opens it.
    telvar::test::SharedAccounts cuentas(db().name());
    entrar(telvar::test::openTsrADO(db().name(), QStringLiteral("Nivel2"), telvar::test::SharedAccounts::password("Nivel2")),
           "cajero", 2, "c");
    {
        DlgPassword d;
        EXPECT_FALSE(d.CmdGuardar()->isEnabled());
        EXPECT_EQ(d.TxtUser(0)->text(), QStringLiteral("cajero"));
        // The password boxes open empty; the current password alone changes nothing.
        for (int i : {1, 2, 3}) EXPECT_TRUE(d.TxtUser(i)->text().isEmpty()) << i;
        QTest::keyClicks(d.TxtUser(3), QStringLiteral("c"));
        EXPECT_FALSE(d.CmdGuardar()->isEnabled());
        d.CmdGuardar_Click();
        EXPECT_TRUE(digestDe("cajero", "c"));
        QTest::keyClicks(d.TxtUser(1), QStringLiteral("n"));
        EXPECT_TRUE(d.CmdGuardar()->isEnabled());
        teclear(d, "c", "nueva-de-15-car", "otra");
        answers().answerMessage(vbOK).text("La Contraseña y la Confirmación no coinciden");
        d.CmdGuardar_Click();
        teclear(d, "c", "nueva-de-16-cars", "nueva-de-16-cars");
        answers().answerMessage(vbOK).text("La contraseña no puede tener mas de 15 caracteres");
        d.CmdGuardar_Click();
        teclear(d, "c", "nueva-de-15-car", "nueva-de-15-car");
        d.CmdGuardar_Click();
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_TRUE(digestDe("cajero", "nueva-de-15-car"));
    DlgPassword d;
    // The session's password is the new one now.
    teclear(d, "c", "x", "x");
    answers().answerMessage(vbOK).text("El Password actual está errado");
    d.CmdGuardar_Click();
    // The server checks the current password too: a session that got past the program's own
    // check still cannot change a row whose password it does not know.
    Sesion().usuario = QStringLiteral("otro");
    teclear(d, "nueva-de-15-car", "x", "x");
    answers().answerMessage(vbOK).text("El Password actual está errado");
    d.CmdGuardar_Click();
    EXPECT_TRUE(digestDe("otro", "o"));
    // Emptied new boxes are no change: a blank password is never saved.
    Sesion().usuario = QStringLiteral("cajero");
    teclear(d, "nueva-de-15-car", "", "");
    EXPECT_FALSE(d.CmdGuardar()->isEnabled());
    d.CmdGuardar_Click();
    EXPECT_TRUE(digestDe("cajero", "nueva-de-15-car"));
}

TEST_F(PasswordDb, AHighLevelUserChangesHisOwnAccountAndAFailingStepLeavesBoth) {
    auto& r = db().raw();
    r.exec("CREATE USER 't18_clave'@'%' IDENTIFIED BY 'vieja'");
    r.exec(QStringLiteral("GRANT SELECT ON `%1`.* TO 't18_clave'@'%'").arg(db().name()));
    r.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nivel, Puesto) VALUES ('t18_clave', PASSWORD('vieja'), 5, 1)");
    // Without the right to update its row the change stops before the account is touched.
    entrar(telvar::test::openTsrADO(db().name(), QStringLiteral("t18_clave"), QStringLiteral("vieja")), "t18_clave", 5,
           "vieja");
    {
        DlgPassword d;
        teclear(d, "vieja", "nueva", "nueva");
        answers().answerMessage(vbOK).textContains("El Password no se cambió");
        d.CmdGuardar_Click();
    }
    EXPECT_TRUE(digestDe("t18_clave", "vieja"));
    EXPECT_TRUE(telvar::test::openTsrADO(db().name(), QStringLiteral("t18_clave"), QStringLiteral("vieja")));

    r.exec(QStringLiteral("GRANT UPDATE ON `%1`.`usuarios` TO 't18_clave'@'%'").arg(db().name()));
    {
        DlgPassword d;
        teclear(d, "vieja", "nueva", "nueva");
        d.CmdGuardar_Click();
    }
    EXPECT_TRUE(digestDe("t18_clave", "nueva"));
    EXPECT_TRUE(telvar::test::openTsrADO(db().name(), QStringLiteral("t18_clave"), QStringLiteral("nueva")));
    EXPECT_FALSE(telvar::test::openTsrADO(db().name(), QStringLiteral("t18_clave"), QStringLiteral("vieja")));
    EXPECT_EQ(Sesion().claveServidor, QStringLiteral("nueva"));
    // A window opened after the change gets its own connection.
    dbaccess::TsrADO ventana;
    EXPECT_TRUE(ed->AbrirGemela(ventana));

    // An account dropped since the sign-in: the server no longer knows its grants.
    r.exec("DROP USER 't18_clave'@'%'");
    DlgPassword d;
    teclear(d, "vieja", "x", "x");
    answers().answerMessage(vbOK).textContains("Este usuario no Existe en MySQL");
    d.CmdGuardar_Click();
}

// Admin's initial password is in the installation file every workstation holds: the sign-in it
// opens asks for a new one in the password window and does not go on without it; afterwards the
// server refuses the initial password, on every entry of Admin's account once an administrator
// of the server has signed in.
TEST_F(PasswordDb, AdminsInitialPasswordOpensAdminOnlyUntilItIsChangedAtTheFirstSignIn) {
    using telvar::test::SharedAccounts;
    SharedAccounts cuentas(db().name());
    const QString inicial = SharedAccounts::password("Admin");
    const auto volver = carpetaPropia();
    const auto srv = telvar::test::serverInfo();
    const shell::ConexionLogin conexion = conexionEmpresa();
    const shell::AjustesLogin ajustes = ajustesInstalacion();
    // The password window as the menu window opens it; the user types into its boxes.
    QString nueva;
    shell::PasosLogin pasos;
    pasos.cambiarClaveInicial = [&](const QString& prohibida) {
        if (nueva.isEmpty()) return false;  // the user closes the window
        DlgPassword d;
        d.setProperty("claveProhibida", prohibida);
        QTest::keyClicks(d.TxtUser(3), inicial);
        QTest::keyClicks(d.TxtUser(1), inicial);
        QTest::keyClicks(d.TxtUser(2), inicial);
        answers().answerMessage(vbOK).text(QString::fromUtf8("La nueva clave debe ser distinta de la clave inicial de la instalación"));
        d.CmdGuardar()->click();
        for (int i : {1, 2, 3}) d.TxtUser(i)->clear();
        // Typed down the boxes as they are shown: the current password, Tab, the new one, Tab,
        // its confirmation, Tab to "Guardar" and the space bar.
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        const auto teclearAqui = [&](const QString& texto) {
            QTest::keyClicks(QApplication::focusWidget(), texto);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        };
        EXPECT_EQ(QApplication::focusWidget(), d.TxtUser(3));
        teclearAqui(inicial);
        teclearAqui(nueva);
        teclearAqui(nueva);
        EXPECT_EQ(QApplication::focusWidget(), d.CmdGuardar());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        return d.result() == QDialog::Accepted;
    };
    dbaccess::TsrADO fm, adm;
    const auto entrar = [&](const QString& clave) {
        shell::InicioSesion l(fm, adm, conexion, ajustes, pasos);
        const bool ok = l.Entrar(QStringLiteral("Admin"), clave, QDate::currentDate().toString("dd/MM/yyyy"));
        return std::make_pair(ok, l.ClaveInicialSinCambiar());
    };
    const auto abre = [&](const QString& clave) {
        try {
            telvar::test::RawOdbc(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=Admin;PWD=%4;DATABASE=%5;")
                                      .arg(srv.driver, srv.host)
                                      .arg(srv.port)
                                      .arg(clave, db().name()));
            return true;
        } catch (const telvar::test::OdbcError&) {
            return false;
        }
    };

    // Closed without a new password: no session.
    answers().answerMessage(vbOK).textContains(QString::fromUtf8("Admin entró con la clave inicial de la instalación"));
    answers().answerMessage(vbOK).textContains(QString::fromUtf8("La clave de Admin no se cambió"));
    EXPECT_EQ(entrar(inicial), std::make_pair(false, true));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(abre(inicial));

    nueva = QStringLiteral("Propia-de-Admin");
    answers().answerMessage(vbOK).textContains(QString::fromUtf8("Admin entró con la clave inicial de la instalación"));
    EXPECT_EQ(entrar(inicial), std::make_pair(true, false)) << answers().report().toStdString();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Sesion().claveServidor, nueva);
    // The session's windows open their own connections, and it reconnects, with the new password.
    {
        dbaccess::TsrADO ventana;
        EXPECT_TRUE(fm.AbrirGemela(ventana));
        EXPECT_TRUE(fm.ReAbrirCN());
    }
    EXPECT_FALSE(abre(inicial));
    EXPECT_TRUE(abre(nueva));
    EXPECT_TRUE(digestDe("Admin", "Propia-de-Admin"));
    // The next sign-in with the new password asks nothing.
    EXPECT_EQ(entrar(nueva), std::make_pair(true, false)) << answers().report().toStdString();

    // The other entries of the account take the new password at a server administrator's sign-in.
    const auto conInicial = [&] {
        return db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = 'Admin' AND "
                                                "authentication_string = PASSWORD('%1')").arg(inicial));
    };
    EXPECT_NE(conInicial(), "0");
    auto servidor = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(servidor);
    EXPECT_TRUE(shell::CuentasServidor::IgualarClaveAdmin(*servidor, inicial));
    EXPECT_EQ(conInicial(), "0");
}

// The starter's cashier starts with the installation's initial password too: a password every
// workstation's file holds stops opening the user at its first sign-in.
TEST_F(PasswordDb, AUserOnTheInstallationsInitialPasswordChangesItBeforeItsFirstSession) {
    using telvar::test::SharedAccounts;
    SharedAccounts cuentas(db().name());
    const QString inicial = SharedAccounts::password("Admin");
    const auto volver = carpetaPropia();
    const shell::ConexionLogin conexion = conexionEmpresa();
    const shell::AjustesLogin ajustes = ajustesInstalacion();
    // A level's user on its shared account, and a level 5 user on an account of its own.
    auto& r = db().raw();
    r.exec("DROP USER IF EXISTS 'jefa'@'%'");
    const auto fin = qScopeGuard([&r] { r.exec("DROP USER IF EXISTS 'jefa'@'%'"); });
    r.exec(QStringLiteral("CREATE USER 'jefa'@'%' IDENTIFIED BY '%1'").arg(inicial));
    r.exec(QStringLiteral("GRANT ALL ON `%1`.* TO 'jefa'@'%'").arg(db().name()));
    for (const auto& [usuario, nivel] : {std::pair<QString, int>{QStringLiteral("cajera"), 2}, {QStringLiteral("jefa"), 5}}) {
        SCOPED_TRACE(usuario.toStdString());
        r.exec(QStringLiteral("INSERT INTO usuarios (IdUsuario, PassWord, Nivel, Puesto) VALUES ('%1', PASSWORD('%2'), %3, 1)")
                   .arg(usuario, inicial)
                   .arg(nivel));
        QString nueva;
        shell::PasosLogin pasos;
        pasos.cambiarClaveInicial = [&](const QString& prohibida) {
            if (nueva.isEmpty()) return false;  // the user closes the window
            DlgPassword d;
            d.setProperty("claveProhibida", prohibida);
            QTest::keyClicks(d.TxtUser(3), inicial);
            QTest::keyClicks(d.TxtUser(1), nueva);
            QTest::keyClicks(d.TxtUser(2), nueva);
            d.CmdGuardar()->click();
            return d.result() == QDialog::Accepted;
        };
        const auto entrar = [&](const QString& clave) {
            dbaccess::TsrADO fm, adm;
            shell::InicioSesion l(fm, adm, conexion, ajustes, pasos);
            const bool ok = l.Entrar(usuario, clave, QDate::currentDate().toString("dd/MM/yyyy"));
            return std::make_pair(ok, l.ClaveInicialSinCambiar());
        };

        answers().answerMessage(vbOK).textContains(usuario + QString::fromUtf8(" entró con la clave inicial de la instalación"));
        answers().answerMessage(vbOK).textContains(QStringLiteral("La clave de ") + usuario + QString::fromUtf8(" no se cambió"));
        EXPECT_EQ(entrar(inicial), std::make_pair(false, true));
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(digestDe(usuario.toUtf8().constData(), inicial.toUtf8().constData()));

        nueva = QStringLiteral("Propia-") + usuario;
        answers().answerMessage(vbOK).textContains(usuario + QString::fromUtf8(" entró con la clave inicial de la instalación"));
        EXPECT_EQ(entrar(inicial), std::make_pair(true, false)) << answers().report().toStdString();
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(digestDe(usuario.toUtf8().constData(), nueva.toUtf8().constData()));
        // The initial password no longer opens the user; the new one does, asking nothing.
        answers().answerMessage(vbOK).textContains(QStringLiteral("El Password esta errado"));
        EXPECT_EQ(entrar(inicial).first, false);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(entrar(nueva), std::make_pair(true, false)) << answers().report().toStdString();
    }
}

}  // namespace
