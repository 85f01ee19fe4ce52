// The password change on the private server: levels 0 to 3 through the server's routine on
// their level's shared account (which may not write `usuarios` itself), levels 4 and 5 also in
// their own account on their own connection, and a failing step that leaves both.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CompanyDbSuite.h"
#include "DlgPassword.h"
#include "OpenTsrADO.h"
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
    std::unique_ptr<dbaccess::TsrADO> ed;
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

    // An account dropped since the sign-in: the server no longer knows its grants.
    r.exec("DROP USER 't18_clave'@'%'");
    DlgPassword d;
    teclear(d, "vieja", "x", "x");
    answers().answerMessage(vbOK).textContains("Este usuario no Existe en MySQL");
    d.CmdGuardar_Click();
}

}  // namespace
