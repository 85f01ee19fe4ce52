// The sign-in on the private server: the shared accounts made for the suite, a server "root"
// reachable over TCP, users of every level, and each refusal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>
#include <vector>

#include "CompanyDbSuite.h"
#include "Cifrar.h"
#include "RawOdbc.h"
#include "clsCDOmail.h"
#include "BarraEstado.h"
#include "ConexionPrg.h"
#include "GeneralPRG.h"
#include "CuentasServidor.h"
#include "FicherosINI.h"
#include "FrmMenu.h"
#include "InstallationSettings.h"
#include "TsrFechaSesion.h"
#include "VersionApp.h"
#include "cModulo.h"
#include "InicioSesion.h"
#include "ProgramFolder.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SourceRelay.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "UserSettings.h"
#include "cAplicacion.h"

using namespace telvar;
using namespace telvar::shell;
using telvar::test::answers;

namespace {

const char* const kCuentas[] = {"Invitado", "Admin", "Nivel0", "Nivel1", "Nivel2", "Nivel3", "jefe"};

class Login : public telvar::test::CompanyDbSuite<Login> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        try {
            auto& raw = db().raw();
            // The server's root over TCP: an existing entry gets its password back at the end.
            rootAnterior_ = raw.scalar("SELECT authentication_string FROM mysql.user WHERE User = 'root' AND Host = '127.0.0.1'");
            if (rootAnterior_.isNull()) raw.exec("CREATE USER 'root'@'127.0.0.1' IDENTIFIED BY 'clave-root'");
            else raw.exec("ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY 'clave-root'");
            raw.exec("GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION");
            raw.exec("CREATE USER IF NOT EXISTS 'jefe'@'127.0.0.1' IDENTIFIED BY 'clave jefe'");
            raw.exec(QStringLiteral("GRANT ALL PRIVILEGES ON `%1`.* TO 'jefe'@'127.0.0.1'").arg(db().name()));
            raw.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Activo) VALUES "
                     "('ana', PASSWORD('clave ana'), 'Ana', 1, -1), ('beto', '', 'Beto', 2, -1), "
                     "('caro', PASSWORD('clave caro'), 'Caro', 0, 0), ('jefe', '', 'Jefe', 4, -1), "
                     "('dueno', '', 'Dueño', 5, -1)");
        } catch (const std::exception& e) {
            problem_ = QString::fromUtf8(e.what());
            db_.reset();
        }
    }
    static void TearDownTestSuite() {
        if (db_) {
            try {
                for (const char* c : kCuentas)
                    for (const char* h : {"localhost", "127.0.0.1"})
                        db().raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(QLatin1String(c), QLatin1String(h)));
                if (rootAnterior_.isNull()) db().raw().exec("DROP USER IF EXISTS 'root'@'127.0.0.1'");
                else
                    db().raw().exec(QStringLiteral("ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY PASSWORD '%1'").arg(rootAnterior_));
            } catch (...) {
            }
        }
        CompanyDbSuite::TearDownTestSuite();
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ProgramFolder::setPath(carpeta.path());
        conexion.host = s.host;
        conexion.puerto = QString::number(s.port);
        conexion.baseDatos = db().name();
        ajustes.claveInvitado = "clave-invitado";
        for (int i = 0; i < 4; ++i) ajustes.claveNiveles[i] = QStringLiteral("clave-nivel%1").arg(i);
        ajustes.claveAdmin = "clave-admin";
        ajustes.soporte = "soporte@ejemplo.co";
        pasos.reloj = [this] { return reloj; };
        pasos.terminarPrograma = [this] { ++terminado; };
        pasos.cargarParametros = [this] { ++cargas; return true; };
        pasos.crearMenu = [this] { ++menus; };
        app.setParametrosAPP(std::make_shared<TsrParametros>());
        Sesion().objAplicacion = &app;
    }
    void TearDown() override {
        Sesion().objAplicacion = nullptr;
        Sesion().fmED = nullptr;
    }
    bool entrar(const QString& usuario, const QString& clave) {
        login = std::make_unique<InicioSesion>(fmED, admin, conexion, ajustes, pasos);
        return login->Entrar(usuario, clave, "05/03/2026");
    }
    // The shared accounts, as a root sign-in leaves them.
    void cuentasListas() {
        ASSERT_TRUE(entrar("root", "clave-root")) << answers().report().toStdString();
    }
    // The menu window's connection on the suite's database under its fixed name, with the
    // passwords of the installation settings file as the installation tool writes them.
    void conexionDelMenu() {
        qputenv("TELVAR_INSTALL_SETTINGS", carpeta.filePath("instalacion.ini").toUtf8());
        InstallationSettings::write("Cuentas", "Invitado", ajustes.claveInvitado);
        for (int i = 0; i < 4; ++i) InstallationSettings::write("Cuentas", QStringLiteral("Nivel%1").arg(i), ajustes.claveNiveles[i]);
        InstallationSettings::write("Cuentas", "Admin", ajustes.claveAdmin);
        DatosConexion& d = ConexionPrg();
        d.TipoBD = 3;
        d.Host = s.host;
        d.Puerto = QString::number(s.port);
        d.BaseDatos = db().name();
        d.Anio.clear();
        d.AnioEnNombre = false;
        d.RutaINI = carpeta.filePath("vbTelvarMnu.ini");
    }

    inline static QString rootAnterior_;
    const telvar::test::ServerInfo s = telvar::test::serverInfo();
    QTemporaryDir carpeta;
    ConexionLogin conexion;
    AjustesLogin ajustes;
    PasosLogin pasos;
    QDateTime reloj = QDateTime::currentDateTime();
    int terminado = 0, cargas = 0, menus = 0;
    appdef::cAplicacion app;
    dbaccess::TsrADO fmED, admin;
    std::unique_ptr<InicioSesion> login;
};

TEST_F(Login, RootRepairsTheSharedAccountsAndSignsIn) {
    cuentasListas();
    EXPECT_EQ(Sesion().usuario, "root");
    EXPECT_EQ(Sesion().nivelUsuario, 5);
    EXPECT_EQ(fmED.UsuarioCN(), "root");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM mysql.user WHERE User IN ('Invitado','Admin','Nivel0','Nivel1','Nivel2','Nivel3')"),
              "12");
    EXPECT_EQ(cargas, 1);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT Usuario FROM sesiones WHERE Hilo = %1").arg(fmED.ConectionID())), "root");
    // The typed password is kept for the session and never put into the parameters.
    EXPECT_EQ(Sesion().claveTecleada, "clave-root");
    EXPECT_TRUE(app.ParametrosAPP()->Item("ClaveUsuario").Valor().toText().isEmpty());
    EXPECT_EQ(app.ParametrosAPP()->Item("IdUsuario").Valor().toText(), "root");
    EXPECT_EQ(Sesion().anioFiscal, "2026");
    // The updater is told the program's own folder, not its data folder.
    EXPECT_EQ(UserSettings::getSetting(QCoreApplication::applicationName(), "Opciones", "Ruta", QString()),
              QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

TEST_F(Login, UsersSignInWithTheAccountOfTheirLevel) {
    cuentasListas();
    struct Caso {
        const char* usuario;
        const char* clave;
        const char* cuenta;
        int nivel;
    };
    const Caso casos[] = {
        {"ana", "clave ana", "Nivel1", 1},
        {"ANA", " clave ana ", "Nivel1", 1},  // the name in any case, the password trimmed for the check
        {"jefe", "clave jefe", "jefe", 4},
        {"Admin", "clave-admin", "Admin", 5},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(entrar(c.usuario, c.clave)) << c.usuario << answers().report().toStdString();
        EXPECT_EQ(fmED.UsuarioCN(), QString::fromLatin1(c.cuenta)) << c.usuario;
        EXPECT_EQ(Sesion().nivelUsuario, c.nivel) << c.usuario;
        EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT Usuario FROM sesiones WHERE Hilo = %1").arg(fmED.ConectionID())),
                  QString::fromLatin1(c.cuenta));
    }
    EXPECT_EQ(Sesion().usuario, "Admin");
    // A user of level 4 keeps the program's digest in step with his own account.
    EXPECT_EQ(db().raw().scalar("SELECT PassWord = PASSWORD('clave jefe') FROM usuarios WHERE IdUsuario = 'jefe'"), "1");
}

// A mail profile's password reaches the user it belongs to at his sign-in; the workstation
// accounts, whose passwords every installation file holds, neither read nor change the profiles,
// nor read the password through its routine without the user's own password.
TEST_F(Login, AMailProfilesPasswordReachesOnlyItsUser) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("INSERT INTO perfiles_correo (IdPerfil, Servidor, Usuario, Clave) VALUES "
                            "('ana', 'smtp.ejemplo.co', 'ana@ejemplo.co', '%1'), ('jefe', 'smtp.ejemplo.co', 'jefe@ejemplo.co', '%2')")
                 .arg(Cifrar::CifrarClave("correo ana"), Cifrar::CifrarClave("correo jefe")));
    cuentasListas();
    // As an older program left the workstation accounts: the whole table, read and written.
    for (const auto& c : raw.rows("SELECT User, Host FROM mysql.user WHERE User LIKE 'Nivel_'"))
        raw.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.perfiles_correo TO '%2'@'%3'").arg(db().name(), c[0], c[1]));
    // An administrator's sign-in takes that away.
    cuentasListas();
    for (const auto& [usuario, clave, correo] : {std::tuple{"ana", "clave ana", "correo ana"}, {"jefe", "clave jefe", "correo jefe"}}) {
        ASSERT_TRUE(entrar(usuario, clave)) << usuario << answers().report().toStdString();
        ASSERT_TRUE(login->HayPerfil && login->oMail) << usuario;
        EXPECT_EQ(login->oMail->PassWord, QString::fromLatin1(correo)) << usuario;
        EXPECT_EQ(login->oMail->Servidor, "smtp.ejemplo.co");
    }

    const auto como = [&](const QString& cuenta, const QString& clave) {
        return std::make_unique<telvar::test::RawOdbc>(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;DATABASE=%6;")
                                                           .arg(s.driver, s.host)
                                                           .arg(s.port)
                                                           .arg(cuenta, clave, db().name()));
    };
    // Reads refused to every account but the user's own; writes refused to the workstation accounts.
    const QStringList lecturas{"SELECT Clave FROM perfiles_correo", "SELECT * FROM perfiles_correo",
                               "SELECT fn_clave_correo('ana', '')"};
    const QStringList escrituras{"UPDATE perfiles_correo SET Servidor = 'smtp.otro.co'", "UPDATE perfiles_correo SET Clave = '00'",
                                 "INSERT INTO perfiles_correo (IdPerfil, Servidor) VALUES ('beto', 'smtp.otro.co')",
                                 "DELETE FROM perfiles_correo"};
    std::vector<std::pair<QString, QString>> cuentas{{"jefe", "clave jefe"}};
    for (int i = 0; i < 4; ++i) cuentas.emplace_back(QStringLiteral("Nivel%1").arg(i), ajustes.claveNiveles[i]);
    for (const auto& [cuenta, clave] : cuentas) {
        auto cn = como(cuenta, clave);
        // The columns the windows show stay readable.
        EXPECT_EQ(cn->scalar("SELECT Servidor FROM perfiles_correo WHERE IdPerfil = 'ana'"), "smtp.ejemplo.co") << cuenta.toStdString();
        QStringList ajenas = lecturas;
        if (cuenta != "jefe") ajenas << "SELECT fn_clave_correo('jefe', 'clave jefe')";
        for (const QString& a : ajenas) {
            QString leido;
            try {
                leido = cn->scalar(a);
            } catch (const std::exception&) {
                continue;  // refused
            }
            EXPECT_TRUE(leido.isNull()) << cuenta.toStdString() << ": " << a.toStdString() << " -> " << leido.toStdString();
        }
        if (cuenta != "jefe") {
            for (const QString& e : escrituras) EXPECT_ANY_THROW(cn->exec(e)) << cuenta.toStdString() << ": " << e.toStdString();
        }
        // Only ana's level, with ana's password, gets hers.
        if (cuenta != "Nivel1") {
            EXPECT_TRUE(cn->scalar("SELECT fn_clave_correo('ana', 'clave ana')").isNull()) << cuenta.toStdString();
        }
    }
    EXPECT_EQ(raw.rows("SELECT IdPerfil, Servidor, Clave FROM perfiles_correo ORDER BY 1"),
              (QList<QStringList>{{"ana", "smtp.ejemplo.co", Cifrar::CifrarClave("correo ana")},
                                  {"jefe", "smtp.ejemplo.co", Cifrar::CifrarClave("correo jefe")}}));
    // Guessing counts like a supervisor's check: after five, even the right password waits.
    auto nivel1 = como("Nivel1", ajustes.claveNiveles[1]);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(nivel1->scalar("SELECT fn_clave_correo('ana', 'adivina')").isNull());
    EXPECT_TRUE(nivel1->scalar("SELECT fn_clave_correo('ana', 'clave ana')").isNull());
    raw.exec("DELETE FROM intentos_supervisor WHERE IdUsuario = 'ana'");
    EXPECT_EQ(nivel1->scalar("SELECT fn_clave_correo('ana', 'clave ana')"), Cifrar::CifrarClave("correo ana"));
    raw.exec("DELETE FROM perfiles_correo");
}

// What a killed restore left (a scratch database and its account, no connection in them and the
// lock of their name free) goes at the sign-in of an account that may remove it, without a word; a
// level user's sign-in leaves it, and a restore still running (a connection in its database, or
// its run holding the lock of its name) keeps its own.
TEST_F(Login, AKilledRestoresLeftoversGoAtASignInThatMayRemoveThem) {
    cuentasListas();
    auto& raw = db().raw();
    const QString muerta = "tvrst_1000_muerta", enUso = "tvrst_1000_enuso",
                  reciente = QStringLiteral("tvrst_%1_reciente").arg(QDateTime::currentSecsSinceEpoch());
    const QStringList nombres = {muerta, enUso, reciente};
    for (const QString& n : nombres) {
        raw.exec("CREATE DATABASE " + n);
        raw.exec("CREATE USER '" + n + "'@'127.0.0.1' IDENTIFIED BY 'x'");
    }
    telvar::test::RawOdbc ocupada(telvar::test::connectionString(enUso));
    telvar::test::RawOdbc corriendo(telvar::test::connectionString());
    ASSERT_EQ(corriendo.scalar("SELECT GET_LOCK('" + reciente + "', 0)"), "1");
    const auto quedan = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(SCHEMA_NAME ORDER BY SCHEMA_NAME) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME "
                          "LIKE 'tvrst\\_%'") +
               " / " +
               raw.scalar("SELECT GROUP_CONCAT(User ORDER BY User) FROM mysql.user WHERE User LIKE 'tvrst\\_%'");
    };
    const QString todas = QStringList{enUso, muerta, reciente}.join(',');
    ASSERT_EQ(quedan(), todas + " / " + todas);
    ASSERT_TRUE(entrar("ana", "clave ana")) << answers().report().toStdString();
    EXPECT_EQ(quedan(), todas + " / " + todas);
    // A running restore's side database of old tables stays with it.
    raw.exec("CREATE DATABASE " + enUso + "o");
    ASSERT_TRUE(entrar("root", "clave-root")) << answers().report().toStdString();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + enUso + "o'"), "1");
    raw.exec("DROP DATABASE IF EXISTS " + enUso + "o");
    const QString vivas = QStringList{enUso, reciente}.join(',');
    EXPECT_EQ(quedan(), vivas + " / " + vivas);
    for (const QString& n : nombres) {
        raw.exec("DROP DATABASE IF EXISTS " + n);
        raw.exec("DROP USER IF EXISTS '" + n + "'@'127.0.0.1'");
    }
}

TEST_F(Login, RefusalsStopWithTheirMessage) {
    cuentasListas();
    struct Caso {
        const char* usuario;
        const char* clave;
        const char* texto;
        const char* titulo;
    };
    const Caso casos[] = {
        {"", "x", "El Usuario <<  >> no existe", "Error en Nombre de Usuario"},
        {"nadie", "x", "El Usuario << nadie >> no existe", "Error en Nombre de Usuario"},
        {"Nivel1", "clave-nivel1", "El Usuario << Nivel1 >> no existe", "Error en Nombre de Usuario"},
        {"ana", "otra", "El Password esta errado", "Error en Password"},
        {"beto", "x", "El usuario [beto] No tiene un Password Asignado", ""},
        {"caro", "clave caro", "El usuario [caro] no está activo", "Error en Nombre de Usuario"},
        {"jefe", "otra", "El Password esta errado", "Error en Password"},
        {"dueno", "x", "El Password esta errado", "Error en Password"},  // no server account of his own
        // The refusal says why.
        {"root", "otra", "No se ha establecido conexión con el Servidor 127.0.0.1\r\nAccess denied for user 'root'", ""},
    };
    for (const Caso& c : casos) {
        answers().answerMessage(vbOK).textContains(QString::fromUtf8(c.texto)).title(QString::fromUtf8(c.titulo));
        EXPECT_FALSE(entrar(QString::fromUtf8(c.usuario), QString::fromUtf8(c.clave))) << c.usuario;
        EXPECT_ALL_ANSWERED();
    }
    EXPECT_EQ(terminado, 0);
    EXPECT_EQ(cargas, 1);
}

TEST_F(Login, AMissingDatabaseAndAWrongGuestPassword) {
    cuentasListas();
    conexion.baseDatos = db().name() + "_no";
    answers().answerMessage(vbOK).text(QStringLiteral("No existe una Base de Datos llamada [%1_no]").arg(db().name()));
    EXPECT_FALSE(entrar("ana", "clave ana"));
    answers().answerMessage(vbOK).text(QStringLiteral("No existe una Base de Datos llamada [%1_no]").arg(db().name()));
    EXPECT_FALSE(entrar("root", "clave-root"));
    // A company the account holds no rights on (restored, or a new year not granted yet): said in
    // the program's words, not the server's.
    db().raw().exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1_sin`").arg(db().name()));
    conexion.baseDatos = db().name() + "_sin";
    answers().answerMessage(vbOK).text(QStringLiteral("La cuenta << Admin >> no tiene derechos sobre la Base de Datos [%1_sin].\r\n"
                                                      "Pida al administrador del servidor que le otorgue los derechos de la "
                                                      "empresa de la que proviene.")
                                           .arg(db().name()));
    EXPECT_FALSE(entrar("Admin", "clave-admin"));
    db().raw().exec(QStringLiteral("DROP DATABASE `%1_sin`").arg(db().name()));
    conexion.baseDatos = db().name();
    ajustes.claveInvitado = "otra";
    answers().answerMessage(vbOK).textContains(
        "la cuenta compartida << Invitado >> desde la dirección << 127.0.0.1 >>. Un inicio de sesión de root la restablece");
    EXPECT_FALSE(entrar("ana", "clave ana"));
}

// Workstations on other computers of the office: the shared accounts made for the address a
// workstation comes from too sign its users in; from an address they were not made for, the
// refusal names the address the server saw and where the accounts are made.
TEST_F(Login, AWorkstationOnAnotherComputerSignsInWhereTheAccountsWereMadeForItsAddress) {
    auto& raw = db().raw();
    const auto quitar = [&] {
        for (const char* c : {"Invitado", "Nivel1", "Admin"})
            raw.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.2'").arg(QLatin1String(c)));
    };
    quitar();
    raw.exec("CREATE USER 'Invitado'@'127.0.0.2' IDENTIFIED BY 'clave-invitado'");
    raw.exec("CREATE USER 'Nivel1'@'127.0.0.2' IDENTIFIED BY 'clave-nivel1'");
    raw.exec("CREATE USER 'Admin'@'127.0.0.2' IDENTIFIED BY 'clave-admin'");
    const auto alFinal = qScopeGuard(quitar);
    // An administrator's sign-in gives every entry of the shared accounts its rights.
    cuentasListas();
    telvar::test::SourceRelay oficina(QStringLiteral("127.0.0.2"), s.host, s.port);
    telvar::test::SourceRelay otra(QStringLiteral("127.0.0.3"), s.host, s.port);
    conexion.puerto = QString::number(oficina.port());
    EXPECT_TRUE(entrar("ana", "clave ana")) << answers().report().toStdString();
    EXPECT_EQ(fmED.CN()->scalar("SELECT SUBSTRING_INDEX(USER(), '@', -1)"), "127.0.0.2");
    fmED.CerrarCN();
    conexion.puerto = QString::number(otra.port());
    answers().answerMessage(vbOK).textContains(QStringLiteral("<< Invitado >> desde la dirección << 127.0.0.3 >>. Un inicio de "
                                                              "sesión de root la restablece; pida al administrador que inicie "
                                                              "sesión y vuelva a intentarlo.\r\nSi esta estación es otro "
                                                              "computador de la oficina, las cuentas de la instalación deben "
                                                              "estar hechas para la red de la oficina (telvar-newcompany "
                                                              "--account-host"));
    EXPECT_FALSE(entrar("ana", "clave ana"));
}

// A name that carries the year: the date typed at the sign-in picks the year's database, so a
// year the program has not reached yet (made by the year close) is signed in to.
TEST_F(Login, AYearlyNameOpensTheDatabaseOfTheYearSignedInTo) {
    cuentasListas();
    conexion.baseDatos = db().name() + "_";
    conexion.sufijo = "2026";
    conexion.anioEnNombre = true;
    login = std::make_unique<InicioSesion>(fmED, admin, conexion, ajustes, pasos);
    answers().answerMessage(vbOK).text(QStringLiteral("No existe una Base de Datos llamada [%1_2027]").arg(db().name()));
    EXPECT_FALSE(login->Entrar("root", "clave-root", "05/01/2027"));
    EXPECT_ALL_ANSWERED();
}

// A connection file written before a typed year named the company of that year: "AÑO" holds a
// year over a database named without one. Typed at the sign-in panel, it still signs in to that
// database, and stays there when the session's year changes; a name that opens neither way says
// both names it looked for and the key to change.
TEST_F(Login, AnOlderFilesYearOverADatabaseNamedWithoutOneStillSignsIn) {
    conexionDelMenu();
    DatosConexion& d = ConexionPrg();
    const QString ini = d.RutaINI;
    auto seccion = [&](const QString& base, const QString& anio) {
        FicherosINI::EscribirINI(ini, "CONEXION", "TipoBD", Variant(QStringLiteral("MYSQL50")));
        FicherosINI::EscribirINI(ini, "CN1", "Host", Variant(s.host));
        FicherosINI::EscribirINI(ini, "CN1", "Puerto", Variant(QString::number(s.port)));
        FicherosINI::EscribirINI(ini, "CN1", "BaseDatos", Variant(base));
        FicherosINI::EscribirINI(ini, "CN1", kClaveAnio, Variant(anio));
        d.Seccion = "CN1";
        ASSERT_TRUE(LeerConfiguracionConexion());
        ASSERT_TRUE(d.AnioEnNombre);
    };
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    ASSERT_TRUE(CargarVersionApp());
    const QString hoy = QDate::currentDate().toString("dd/MM/yyyy");
    auto enter = [&](FrmMenu& m, const QString& usuario, const QString& clave) {
        m.txtUserName->setText(usuario);
        m.txtPassword->setText(clave);
        m.txtFecha->clear();
        QTest::keyClicks(m.txtFecha, hoy);
        QTest::keyClick(m.txtPassword, Qt::Key_Return);
    };

    ASSERT_NO_FATAL_FAILURE(seccion(db().name(), "2025"));
    FrmMenu m;
    enter(m, "root", "clave-root");
    ASSERT_GT(m.Barra->Count(), 0) << answers().report().toStdString();
    EXPECT_EQ(m.fmED().OpenRS("SELECT DATABASE()")->Fields()[0].Value().toText(), db().name());
    EXPECT_FALSE(d.AnioEnNombre);
    EXPECT_EQ(d.BaseDatosCompleta(), db().name());

    // A clerk signs in through the guest account the same way.
    ASSERT_NO_FATAL_FAILURE(seccion(db().name(), "2025"));
    FrmMenu m1;
    answers().answerMessage(vbOK).text(QStringLiteral("EL usuario no tiene un puesto válido se asumirá 1"));
    answers().answerMessage(vbOK).text(QStringLiteral("Este usuario no tiene ningún privilegio asignado"));
    enter(m1, "ana", "clave ana");
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m1.fmED().UsuarioCN(), "Nivel1") << answers().report().toStdString();
    EXPECT_EQ(m1.fmED().OpenRS("SELECT DATABASE()")->Fields()[0].Value().toText(), db().name());

    ASSERT_NO_FATAL_FAILURE(seccion(db().name() + "_otra", "2025"));
    FrmMenu m2;
    answers().answerMessage(vbOK).text(QStringLiteral("No existe una Base de Datos llamada [%1_otra%2] ni [%1_otra].\r\n"
                                                      "La clave \"AÑO\" de la conexión << CN1 >> (archivo vbTelvarMnu.ini) "
                                                      "pone el año en el nombre de la Base de Datos: escriba allí el año que "
                                                      "lleva ese nombre, o \"0000\" si no lleva año.")
                                           .arg(db().name(), QString::number(QDate::currentDate().year())));
    enter(m2, "root", "clave-root");
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m2.Barra->Count(), 0);
    GeneralPRG::RegistrarBarraEstado(nullptr);
    Sesion().fmED = nullptr;
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

// A shared account whose password was changed on the server (each may change its own) refuses
// every sign-in of its level: the user is told that root's sign-in restores it, and it does.
TEST_F(Login, ASharedAccountWithAChangedPasswordIsRestoredByAnAdministratorsSignIn) {
    cuentasListas();
    for (const char* h : {"localhost", "127.0.0.1"})
        db().raw().exec(QStringLiteral("SET PASSWORD FOR 'Nivel1'@'%1' = PASSWORD('cambiada')").arg(QLatin1String(h)));
    answers().answerMessage(vbOK).textContains("la cuenta compartida << Nivel1 >> desde la dirección << 127.0.0.1 >>. Un inicio de "
                                               "sesión de root la restablece");
    EXPECT_FALSE(entrar("ana", "clave ana"));
    EXPECT_ALL_ANSWERED();
    cuentasListas();
    ASSERT_TRUE(entrar("ana", "clave ana")) << answers().report().toStdString();
    EXPECT_EQ(fmED.UsuarioCN(), "Nivel1");
}

TEST_F(Login, AComputerDateThatDiffersIsReportedAndNeverSet) {
    cuentasListas();
    reloj = QDateTime::currentDateTime().addDays(-1);
    // Yes: the program says it does not set the clock, and goes on.
    answers().answerMessage(vbYes).textContains("no concuerda con la fecha del Servidor");
    answers().answerMessage(vbOK).textContains("El programa no cambia la fecha del computador");
    EXPECT_TRUE(entrar("ana", "clave ana"));
    // No: an ordinary user ends the program; root goes on.
    answers().answerMessage(vbNo).textContains("¿Desea actualzarla ahora?");
    EXPECT_FALSE(entrar("ana", "clave ana"));
    EXPECT_EQ(terminado, 1);
    answers().answerMessage(vbNo).textContains("¿Desea actualzarla ahora?");
    EXPECT_TRUE(entrar("root", "clave-root"));
}

TEST_F(Login, TheMenuWindowSignsInThroughTheLoaderAndTheSchemaChecksToTheModuleMenus) {
    conexionDelMenu();

    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    ASSERT_TRUE(CargarVersionApp());
    FrmMenu m;
    EXPECT_EQ(shell::FechaSesionActiva(), &m.FS());
    m.txtUserName->setText("root");
    m.txtPassword->setText("clave-root");
    ASSERT_TRUE(m.Entrar()) << answers().report().toStdString();
    // The loader ran (company and workstation), the date object has the session's connection,
    // and every module of the starter menu is on the bar.
    EXPECT_FALSE(Sesion().empresa.isEmpty());
    EXPECT_FALSE(m.txtEmpresa->text().isEmpty());
    EXPECT_EQ(m.FS().ED(), &m.fmED());
    EXPECT_EQ(m.FS().MesACT(), Sesion().mesACT);
    ASSERT_EQ(m.Barra->Count(), db().raw().scalar("SELECT COUNT(*) FROM menu WHERE Tipo = 'MOD'").toInt());
    EXPECT_EQ(m.Barra->Opcion(1).Caption, "Inventario");
    // Every item of the first module's menu rows is on its panel (the starter menu grows with the forms).
    const int items = db().raw().scalar("SELECT COUNT(*) FROM menu WHERE IdItem LIKE '01.%'").toInt();
    EXPECT_GE(items, 4);
    EXPECT_EQ(m.ModuloN(1)->Count(), items);
    EXPECT_FALSE(m.ImgInicioSesion->isVisibleTo(&m));
    EXPECT_TRUE(m.Fondo->isVisibleTo(&m));
    EXPECT_EQ(barra.TextoPanel(3), QStringLiteral("root@") + s.host);

    // A clerk of level 0 goes the same road on his level's shared account, which may neither
    // read the digests nor write the users: the loader, the schema checks and the menus still work.
    db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Activo, Puesto, Caja) VALUES "
                    "('dani', PASSWORD('clave dani'), 'Dani', 0, -1, 1, 1)");
    db().raw().exec("INSERT INTO privilegios (CodUser, CodForm, Ver, Buscar) SELECT 'dani', CodForm, Ver, Buscar "
                    "FROM privilegios WHERE CodUser = 'root'");
    FrmMenu m0;
    m0.txtUserName->setText("dani");
    m0.txtPassword->setText("clave dani");
    ASSERT_TRUE(m0.Entrar()) << answers().report().toStdString();
    EXPECT_EQ(m0.fmED().UsuarioCN(), "Nivel0");
    EXPECT_EQ(Sesion().nombreUsuario, "Dani");
    EXPECT_FALSE(Sesion().empresa.isEmpty());
    EXPECT_EQ(barra.TextoPanel(3), QStringLiteral("dani@") + s.host);
    EXPECT_EQ(m0.Barra->Count(), m.Barra->Count());
    GeneralPRG::RegistrarBarraEstado(nullptr);
    Sesion().fmED = nullptr;
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

// A date of a closed month opens the session on that month, and the message that says the month
// is closed says what the session may do there and the way that exists: another month of the year
// while one is open, the next year's sign-in when the whole year is closed.
TEST_F(Login, ADateOfAClosedMonthSaysWhatTheSessionMayDoThereAndTheWayOut) {
    conexionDelMenu();
    const QDate hoy = QDate::currentDate();
    auto& raw = db().raw();
    raw.exec("DROP TABLE IF EXISTS meses_antes");
    raw.exec("CREATE TABLE meses_antes AS SELECT IdMes, Estado FROM meses");
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    ASSERT_TRUE(CargarVersionApp());
    const QString inicio = QStringLiteral("El mes correspondiente a esta fecha << ") + hoy.toString("dd/MM/yyyy") +
                           QStringLiteral(" >> ya está cerrado \r\n\r\nLa sesión queda en ese mes solo para consultar e "
                                          "imprimir: no se crean, modifican ni eliminan documentos con fecha de un mes cerrado. ");
    const struct {
        const char* cerrar;
        QString texto;
    } casos[] = {
        {"IdMes = '%1'", inicio + QStringLiteral("Para registrarlos, cambie la fecha de la sesión (menú Sistema > Cambiar Fecha "
                                                 "Temporal) a un mes abierto.")},
        {"IdMes <> '' OR IdMes = '%1'", inicio + QStringLiteral("Todos los meses de este año están cerrados: para registrar "
                                                                "documentos del año siguiente, cierre la sesión e ingrese con "
                                                                "una fecha de ese año.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cerrar);
        raw.exec(QStringLiteral("UPDATE meses SET Estado = 'C' WHERE ") + QString::fromLatin1(c.cerrar).arg(hoy.toString("yyMM")));
        FrmMenu m;
        m.txtUserName->setText("root");
        m.txtPassword->setText("clave-root");
        m.txtFecha->clear();
        QTest::keyClicks(m.txtFecha, hoy.toString("dd/MM/yyyy"));
        // The closed year has no first open month: nothing more is said of it.
        answers().answerMessage(vbOK).text(c.texto);
        QTest::keyClick(m.txtPassword, Qt::Key_Return);
        EXPECT_ALL_ANSWERED();
        EXPECT_GT(m.Barra->Count(), 0) << answers().report().toStdString();
        EXPECT_EQ(m.FS().Estado(), "C");
        raw.exec("UPDATE meses m JOIN meses_antes a ON a.IdMes = m.IdMes SET m.Estado = a.Estado");
        Sesion().fmED = nullptr;
    }
    raw.exec("DROP TABLE meses_antes");
    GeneralPRG::RegistrarBarraEstado(nullptr);
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

// "Cerrar la Sesion" leaves no trace of the user in the status bar.
TEST_F(Login, SigningOutClearsTheUserFromTheStatusBar) {
    conexionDelMenu();
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    ASSERT_TRUE(CargarVersionApp());
    FrmMenu m;
    m.txtUserName->setText("root");
    m.txtPassword->setText("clave-root");
    QTest::keyClick(m.txtPassword, Qt::Key_Return);
    ASSERT_EQ(barra.TextoPanel(3), QStringLiteral("root@") + s.host) << answers().report().toStdString();
    answers().answerButton(1).title(QStringLiteral("Salir del Sistema..."));  // "Cerrar la Sesion"
    m.cmdSalir_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(m.ImgInicioSesion->isVisibleTo(&m));
    EXPECT_EQ(barra.TextoPanel(3), QString());
    EXPECT_EQ(barra.TextoPanel(1), QString());
    GeneralPRG::RegistrarBarraEstado(nullptr);
    Sesion().fmED = nullptr;
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

// A date whose month has no row is refused by the session date, and the sign-in that says so
// leaves the login panel in place rather than opening a session on that month.
TEST_F(Login, ADateWhoseMonthIsMissingDoesNotOpenTheSession) {
    conexionDelMenu();
    const QDate sinMes(QDate::currentDate().year() + 2, 3, 5);
    ASSERT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM meses WHERE IdMes = '%1'").arg(sinMes.toString("yyMM"))).toInt(), 0);
    BarraEstado barra(4);
    GeneralPRG::RegistrarBarraEstado(&barra);
    ASSERT_TRUE(CargarVersionApp());
    FrmMenu m;
    auto enter = [&](const QDate& fecha) {
        m.txtUserName->setText("root");
        m.txtPassword->setText("clave-root");
        m.txtFecha->clear();
        QTest::keyClicks(m.txtFecha, fecha.toString("dd/MM/yyyy"));
        QTest::keyClick(m.txtPassword, Qt::Key_Return);
    };
    // The date's year is another company's: the cashier is told to sign in to that year.
    answers().answerMessage(vbOK).textContains(
        QStringLiteral(" >> no existe \r\n\r\nEsta base de datos es del año %1 y no tiene los meses de %2: para registrar documentos "
                       "de %2 ingrese al año %2, escribiendo al iniciar la sesión una fecha de ese año (por ejemplo %3).")
            .arg(QStringLiteral("20") + db().raw().scalar("SELECT LEFT(MAX(IdMes), 2) FROM meses"))
            .arg(sinMes.year())
            .arg(sinMes.toString("dd/MM/yyyy")));
    const double fechaAntes = Sesion().fechaProg;
    enter(sinMes);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m.Barra->Count(), 0);
    EXPECT_TRUE(m.ImgInicioSesion->isVisibleTo(&m));
    EXPECT_NE(Sesion().mesACT, sinMes.toString("yyMM"));
    // Nothing of the stopped sign-in stays: no connection, no user, not its date.
    EXPECT_EQ(Sesion().fmED, nullptr);
    EXPECT_EQ(Sesion().usuario, QString());
    EXPECT_EQ(Sesion().nivelUsuario, 0);
    EXPECT_EQ(Sesion().cuentaServidor, QString());
    EXPECT_EQ(Sesion().fechaProg, fechaAntes);
    EXPECT_EQ(barra.TextoPanel(1), QString());

    // A date of a month that has its row signs in from the same panel.
    enter(QDate::currentDate());
    EXPECT_GT(m.Barra->Count(), 0) << answers().report().toStdString();
    EXPECT_EQ(m.FS().MesACT(), QDate::currentDate().toString("yyMM"));
    GeneralPRG::RegistrarBarraEstado(nullptr);
    Sesion().fmED = nullptr;
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

}  // namespace
