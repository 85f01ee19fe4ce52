#pragma once
// The sign-in of the menu window: user, password and working date in; the session's server
// account chosen by level, the session connection opened, the mail profile loaded, the session
// recorded, the session values and parameters set, then the loader, the session date, the
// schema checks and the module menus, which the window hands in as steps.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace telvar::dbaccess {
class TsrADO;
}
namespace telvar::comms {
class clsCDOmail;
}

namespace telvar::shell {

// Connection settings of the installation (the connection section of the INI file).
struct ConexionLogin {
    int tipoBD = 3;
    QString host;
    QString puerto = QStringLiteral("3306");
    QString baseDatos;          // base name; the database is base name + suffix
    QString sufijo;             // year suffix; empty when none
    bool anioEnNombre = false;  // the database name follows the working year
    bool anioTecleado = false;  // that rule comes from a year typed in the file, which older files
                                // wrote over a database named without one
    QString nombreBD() const { return baseDatos + sufijo; }
};

// Passwords and addresses of the installation settings file.
struct AjustesLogin {
    QString claveInvitado;
    QString claveNiveles[4];
    QString claveAdmin;
    QString claveCaja;           // the starter cashier's initial password
    QString soporte;             // support address shown in messages
    QString servidorCorreo;      // default SMTP host of a new mail-profile table
    // From the installation settings file: [Cuentas] Invitado, Nivel0..Nivel3, Admin and Caja,
    // [Soporte] Direccion, [Correo] Servidor.
    static AjustesLogin DeInstalacion();
};

// What the window and the rest of the program do for the sign-in; an unset step is skipped.
struct PasosLogin {
    std::function<QDateTime()> reloj;                         // the computer's date and time
    std::function<void()> terminarPrograma;                  // ends the run
    std::function<void(bool visible)> mostrarSoporte;        // menus of the user "root"
    std::function<bool()> cargarParametros;                  // the session loader
    // FS.ED and FS.FechaSesion; false when the date's month has no row (the date object said so).
    std::function<bool(double fecha)> fijarFechaSesion;
    std::function<bool()> revisarEsquema;                    // schema-version checks; false ends
    std::function<void()> crearMenu;                         // module menus
    // Admin's account was opened with the installation's initial password, which every
    // workstation's file holds: asks for a new one (never the initial one, the argument) and
    // changes it on the session's connection; true when changed.
    std::function<bool(const QString& claveInicial)> cambiarClaveInicial;
};

class InicioSesion {
public:
    InicioSesion(dbaccess::TsrADO& fmED, dbaccess::TsrADO& administrador, ConexionLogin conexion,
                 AjustesLogin ajustes, PasosLogin pasos);
    ~InicioSesion();

    // Enter in the password box. True when the user is signed in; false after the message of
    // the step that stopped (the program may have been ended through terminarPrograma).
    bool Entrar(const QString& txtUserName, const QString& txtPassword, const QString& txtFecha);

    // Whether the last Entrar stopped on a date whose month has no row, after the session's
    // connection was opened: the window then closes it again.
    bool MesInexistente() const { return mesInexistente_; }
    // Whether the last Entrar stopped because Admin kept the installation's initial password,
    // after the session's connection was opened: the window closes it again.
    bool ClaveInicialSinCambiar() const { return claveInicial_; }

    bool HayPerfil = false;
    std::unique_ptr<comms::clsCDOmail> oMail;
    const ConexionLogin& Conexion() const { return conexion_; }

private:
    enum class Paso { Seguir, Parar };
    Paso Ejecutar(const QString& nombre, const std::function<Paso()>& cuerpo);
    Paso PrimeraConexion();
    Paso RevisarFecha();
    Paso BuscarUsuario();
    Paso AbrirPrograma();
    Paso ClaveInicial();
    Paso ValoresSesion(const QString& txtFecha);

    dbaccess::TsrADO& fmED_;
    dbaccess::TsrADO& admin_;
    ConexionLogin conexion_;
    AjustesLogin ajustes_;
    PasosLogin pasos_;

    // One pass.
    QString usuario_, clave_, tecleada_;
    bool administrador_ = false;
    bool encontrado_ = false;
    bool claveOk_ = false;
    bool pruebaCuenta_ = false;  // the password is proven by opening the user's own account
    bool activo_ = false;
    bool mesInexistente_ = false;
    bool claveInicial_ = false;
    QString usuarioSesion_;
    int nivel_ = 0;
    QString cuenta_, claveCuenta_;
};

}  // namespace telvar::shell
