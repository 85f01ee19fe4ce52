/*
 * Signs a user in through a fixed chain of steps that ends at the first refusal. The administrator
 * connection opens first and serves to compare dates and identify the user; that yields the server
 * account with which the working connection fmED_ is opened. An installation password must then be
 * changed, and at the end the shared session values are filled and the menu is built. The steps
 * pass results on in member fields such as usuarioSesion_, cuenta_ and claveCuenta_, so their
 * order matters. Ejecutar turns their errors into messages, and the window's share of the work
 * arrives as optional functions in pasos_.
 */
#include "InicioSesion.h"

#include <QRegularExpression>

#include <QDir>

#include "ConexionPrg.h"

#include <QCoreApplication>
#include <QStringList>

#include "Ask.h"
#include "CuentasRestauracion.h"
#include "CuentasServidor.h"
#include "FicherosINI.h"
#include "GeneralBD.h"
#include "GeneralPRG.h"
#include "InstallationSettings.h"
#include "PerfilCorreo.h"
#include "ProgramFolder.h"
#include "RegistroSesion.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "UserSettings.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"
#include "EntornoTsrADO.h"
#include "cAplicacion.h"
#include "clsCDOmail.h"

namespace telvar::shell {
namespace {

using dbaccess::TsrADO;

// The first three are VbError numbers that Ejecutar tells apart. kAccesoNegado, like the two
// constants further down, is compared with the server's own number from LastNativeError.
constexpr int kFalloProveedor = -2147467259;
constexpr int kErrorSentencia = -2147217900;
constexpr int kOtroUsuario = 3008;
constexpr int kAccesoNegado = 1045;

// A shared account refused its installation password: someone changed it on the server. An
// administrator's sign-in sets it back.
// The server says the same when the account was not made for the address the workstation
// comes from (a computer of the office other than the server): both are told, with the address.
QString CuentaCompartidaRechazada(const QString& cuenta, const QString& causa = QString()) {
    // Picks the address out of the server's text: in 'Invitado'@'pc2' the captured part is pc2.
    // When the text has no such pair, the message leaves the address out.
    static const QRegularExpression desde(QStringLiteral("'[^']*'@'([^']*)'"));
    const QRegularExpressionMatch m = desde.match(causa);
    const QString direccion = m.hasMatch() ? QStringLiteral(" desde la dirección << ") + m.captured(1) + QStringLiteral(" >>")
                                           : QString();
    return QStringLiteral("El servidor no aceptó la clave de la cuenta compartida << ") + cuenta + QStringLiteral(" >>") +
           direccion +
           QStringLiteral(". Un inicio de sesión de root la restablece; pida al administrador que inicie sesión y "
                          "vuelva a intentarlo.\r\nSi esta estación es otro computador de la oficina, las cuentas de la "
                          "instalación deben estar hechas para la red de la oficina (telvar-newcompany --account-host, "
                          "vea README).");
}
constexpr int kSinDerechoBD = 1044;
constexpr int kBDInexistente = 1049;

// The server knows the account but gives it nothing on this database (a restored company or a
// new year whose rights were not granted): said in the program's words, never the server's.
QString SinDerechos(const QString& cuenta, const QString& baseDatos) {
    return QStringLiteral("La cuenta << ") + cuenta + QStringLiteral(" >> no tiene derechos sobre la Base de Datos [") + baseDatos +
           QStringLiteral("].\r\nPida al administrador del servidor que le otorgue los derechos de la empresa de la que proviene.");
}

void Aviso(const QString& texto, int estilo = vbOKOnly, const QString& titulo = QString()) {
    Ask::msgBox(texto, estilo, titulo);
}

void Estado(const QString& texto, int panel) {
    try {
        GeneralPRG::MensajeEstado(texto, panel);
    } catch (const VbError&) {
        // No status bar recorded (a window without the main window): nothing to show.
    }
}

// Why the server or the driver refused the connection, on a line of its own. A server that
// does not answer at that address is told in the user's words, with what to check.
QString Causa(const TsrADO& ed, const ConexionLogin& c) {
    // The result starts with its own line break, or is empty when the driver gave no description,
    // so callers can append it as it is. The wording is tested besides the number, so an
    // unreachable server is recognised by either one.
    const QString d = ed.LastErrorDesc().trimmed();
    const int n = ed.LastNativeError();
    if (n == 2002 || n == 2003 || n == 2005 || d.contains(QStringLiteral("Can't connect"), Qt::CaseInsensitive) ||
        d.contains(QStringLiteral("Unknown server host"), Qt::CaseInsensitive) ||
        d.contains(QStringLiteral("Unknown MySQL server host"), Qt::CaseInsensitive))
        return QStringLiteral("\r\nNingún servidor de datos responde en << ") + c.host + QStringLiteral(" >>, puerto << ") +
               c.puerto +
               QStringLiteral(" >>. Revise que el servidor esté encendido y en marcha, y que el Host y el Puerto de la "
                              "conexión elegida (archivo vbTelvarMnu.ini del programa) sean los de ese servidor.");
    if (n == 1130)
        return QStringLiteral("\r\nEl servidor << ") + c.host +
               QStringLiteral(" >> no admite conexiones desde este computador: las cuentas de la instalación no se hicieron "
                              "para la red de la oficina (telvar-newcompany --account-host, vea README).");
    return d.isEmpty() ? QString() : QStringLiteral("\r\n") + d;
}

// A blank suffix is shown as the current calendar year. The result only feeds the status bar text;
// the name of the database opened does not come from here.
QString AnioDe(const QString& sufijo) {
    return sufijo.trimmed().isEmpty() ? QString::number(QDate::currentDate().year()) : sufijo;
}

}  // namespace

// The account passwords are read without a default, and the later steps test the Admin and Caja
// ones for empty before comparing. The support contact and the mail server do have defaults.
AjustesLogin AjustesLogin::DeInstalacion() {
    AjustesLogin a;
    const QString cuentas = QStringLiteral("Cuentas");
    a.claveInvitado = InstallationSettings::read(cuentas, QStringLiteral("Invitado"));
    for (int i = 0; i < 4; ++i) a.claveNiveles[i] = InstallationSettings::read(cuentas, QStringLiteral("Nivel%1").arg(i));
    a.claveAdmin = InstallationSettings::read(cuentas, QStringLiteral("Admin"));
    a.claveCaja = InstallationSettings::read(cuentas, QStringLiteral("Caja"));
    a.soporte = InstallationSettings::read(QStringLiteral("Soporte"), QStringLiteral("Direccion"),
                                           QStringLiteral("Soporte Tecnico"));
    a.servidorCorreo = InstallationSettings::read(QStringLiteral("Correo"), QStringLiteral("Servidor"),
                                                  QStringLiteral("localhost"));
    return a;
}

// The connection data comes by value, so the year suffix that Entrar and the steps write into
// conexion_ does not reach the caller's copy.
InicioSesion::InicioSesion(TsrADO& fmED, TsrADO& administrador, ConexionLogin conexion, AjustesLogin ajustes,
                           PasosLogin pasos)
    : fmED_(fmED), admin_(administrador), conexion_(std::move(conexion)), ajustes_(std::move(ajustes)),
      pasos_(std::move(pasos)) {}

InicioSesion::~InicioSesion() = default;

// Runs one step and decides whether the sign-in goes on, stops or repeats the step. In debug mode
// the body runs bare, so its errors reach the caller. Otherwise the known VbError numbers are
// answered here, and the rest go to StepRunner, whose false result stops the sign-in.
InicioSesion::Paso InicioSesion::Ejecutar(const QString& nombre, const std::function<Paso()>& cuerpo) {
    if (Sesion().modoDepuracion) return cuerpo();
    for (;;) {
        Paso r = Paso::Seguir;
        bool repetir = false, parar = false;
        StepRunner run(false);
        run.setMessagePrefix(QStringLiteral("Ocurrió el error "));
        const bool ok = run.step(nombre, [&] {
            try {
                r = cuerpo();
            } catch (const VbError& e) {
                const QString host = conexion_.host;
                switch (e.number()) {
                case kFalloProveedor:
                    Aviso(QStringLiteral("No se pudo conectar al Servidor: ") + host +
                              QStringLiteral(" Intente mas tarde o consulte a Soporte Tecnico"),
                          vbOKOnly | vbInformation, QStringLiteral("Error Conectando a: ") + host);
                    parar = true;
                    return;
                case kErrorSentencia:
                    return;
                case kOtroUsuario:
                    // Retry makes the loop run the whole step again from its beginning, with a
                    // fresh StepRunner. Any other answer stops the sign-in.
                    repetir = Ask::msgBox(QStringLiteral("Otro usuario está modificando los mismos datos que usted, "
                                                         "espere un momento y vuelva a intentarlo"),
                                          vbRetryCancel | vbInformation, QStringLiteral("Espere...")) == vbRetry;
                    parar = !repetir;
                    return;
                default:
                    throw;
                }
            }
        });
        if (!ok || parar) return Paso::Parar;
        if (!repetir) return r;
    }
}

// Returns true only when all the steps let the sign-in go on; a refusing step has normally told
// the user why before this returns false.
bool InicioSesion::Entrar(const QString& txtUserName, const QString& txtPassword, const QString& txtFecha) {
    usuario_ = txtUserName.trimmed();
    clave_ = txtPassword.trimmed();
    // A name that carries the working year opens the database of the year signed in to.
    if (conexion_.anioEnNombre)
        if (const std::optional<double> f = VbConvert::parseDate(txtFecha))
            conexion_.sufijo = QString::number(VbDate::toQDate(*f).year()).rightJustified(4, QLatin1Char('0'));
    // The password is kept in two forms: clave_ is trimmed and serves the access routine and the
    // comparisons with installation passwords, while tecleada_ keeps exactly what was typed for
    // the server account and the session.
    tecleada_ = txtPassword;
    administrador_ = CuentasServidor::EsAdministrador(usuario_);
    // Results of an earlier attempt are wiped, so that a second try with another user cannot
    // inherit a flag or an account from the first.
    encontrado_ = claveOk_ = pruebaCuenta_ = activo_ = mesInexistente_ = claveInicial_ = false;
    usuarioSesion_.clear();
    nivel_ = 0;
    cuenta_.clear();
    claveCuenta_.clear();

    // The order is a chain of needs: the date check and the user search use admin_, opened by
    // PrimeraConexion; AbrirPrograma needs the account chosen by BuscarUsuario; ClaveInicial
    // compares the password of that account; and ValoresSesion publishes whatever password is
    // valid after it.
    const std::function<Paso()> pasos[] = {
        [&] {
            // Computer name: the environment's, else the disk serial.
            QString serie;
            // The serial is read in any case but used only when COMPUTERNAME is unset or empty.
            GeneralBD::SerialDisco(serie);
            const QString pc = qEnvironmentVariable("COMPUTERNAME");
            Sesion().nombrePC = pc.isEmpty() ? serie : pc;
            if (pasos_.mostrarSoporte) pasos_.mostrarSoporte(usuario_ == QLatin1String("root"));
            return Paso::Seguir;
        },
        [&] { return PrimeraConexion(); },
        [&] { return RevisarFecha(); },
        [&] { return BuscarUsuario(); },
        [&] { return AbrirPrograma(); },
        [&] { return ClaveInicial(); },
        [&] { return ValoresSesion(txtFecha); },
    };
    int i = 0;
    for (const auto& paso : pasos)
        if (Ejecutar(QStringLiteral("Paso %1").arg(++i), paso) == Paso::Parar) return false;
    return true;
}

InicioSesion::Paso InicioSesion::PrimeraConexion() {
    // Every sign-in first reaches the program database: root and Admin with what they typed,
    // everybody else with the guest account, which may only run the access routine.
    ado::ConnectionPtr cn;
    const QString cuenta = administrador_ ? usuario_ : QStringLiteral("Invitado");
    const QString clave = administrador_ ? clave_ : ajustes_.claveInvitado;
    // A connection left by an earlier attempt is closed first, since it may belong to another
    // account.
    if (admin_.CN()) admin_.CerrarCN();
    // Reads conexion_ at the moment of each call, so the second try below opens the name without
    // the year once the suffix is cleared.
    const auto abrir = [&] {
        return admin_.AbrirCN(cn, conexion_.tipoBD, conexion_.host, conexion_.nombreBD(), cuenta, clave, conexion_.puerto);
    };
    bool abierto = abrir();
    const int n = abierto ? 0 : admin_.LastNativeError();
    // MySQL answers 1044 to an account without rights on a database even when that database does
    // not exist. For the guest account it is therefore taken as a missing database; for an
    // administrator it keeps its own message about rights.
    const bool inexistente = n == kBDInexistente || (n == kSinDerechoBD && !administrador_);
    if (inexistente && conexion_.anioTecleado && !conexion_.sufijo.isEmpty()) {
        // A connection file written before a typed year named the company of that year kept a
        // year over a database named without one: that name still opens.
        const QString conAnio = conexion_.nombreBD();
        const QString sufijo = conexion_.sufijo;
        // With baseDatos "empresa" and suffix "2024", the first try was "empresa2024" and this one
        // is "empresa".
        conexion_.sufijo.clear();
        abierto = abrir();
        if (!abierto) {
            // Neither name opened, so the suffix is put back and conexion_ stays as the user
            // configured it.
            conexion_.sufijo = sufijo;
            Aviso(QStringLiteral("No existe una Base de Datos llamada [") + conAnio + QStringLiteral("] ni [") +
                  conexion_.baseDatos + QStringLiteral("].\r\nLa clave \"AÑO\" de la conexión << ") + ConexionPrg().Seccion +
                  QStringLiteral(" >> (archivo vbTelvarMnu.ini) pone el año en el nombre de la Base de Datos: escriba allí "
                                 "el año que lleva ese nombre, o \"0000\" si no lleva año."));
            return Paso::Parar;
        }
        // The name without a year is the right one, so the year is dropped both here and in the
        // shared connection data. Otherwise ValoresSesion would put the suffix back, and the next
        // sign-in would start from the wrong name again.
        conexion_.anioEnNombre = conexion_.anioTecleado = false;
        DatosConexion& d = ConexionPrg();
        d.AnioEnNombre = d.AnioTecleado = false;
        d.Anio.clear();
    }
    if (!abierto) {
        // The order of the cases matters: a guest's 1044 already counts as inexistente, so the
        // case about missing rights is reached only by administrators.
        if (inexistente)
            Aviso(QStringLiteral("No existe una Base de Datos llamada [") + conexion_.nombreBD() + QLatin1Char(']'));
        else if (n == kAccesoNegado && !administrador_)
            Aviso(CuentaCompartidaRechazada(cuenta, admin_.LastErrorDesc()));
        else if (n == kSinDerechoBD)
            Aviso(SinDerechos(cuenta, conexion_.nombreBD()), vbOKOnly | vbExclamation);
        else
            Aviso(QStringLiteral("No se ha establecido conexión con el Servidor ") + conexion_.host +
                  (administrador_ ? QString() : QStringLiteral("\r")) + Causa(admin_, conexion_));
        return Paso::Parar;
    }
    // For an administrator the server itself has checked the password by accepting the connection,
    // so BuscarUsuario does not check it again.
    if (administrador_) encontrado_ = claveOk_ = true;
    admin_.VariablesEntorno();
    return Paso::Seguir;
}

// Compares the computer's date with the server's, ignoring the time of day. An unreadable server
// date does not hold up the sign-in. When they differ, answering yes only explains how to correct
// the clock and goes on; answering no ends the program, except for administrators.
InicioSesion::Paso InicioSesion::RevisarFecha() {
    // The clock can be supplied from outside through pasos_; without one the system's is used.
    const QDateTime ahora = pasos_.reloj ? pasos_.reloj() : QDateTime::currentDateTime();
    const QDate servidor = admin_.FechaServer();
    if (!servidor.isValid() || servidor == ahora.date()) return Paso::Seguir;
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const int r = Ask::msgBox(QStringLiteral("La fecha de su computador <<") + ahora.date().toString(formato) +
                                  QStringLiteral(">> no concuerda con la fecha del Servidor <<") + servidor.toString(formato) +
                                  QStringLiteral(">>\n¿Desea actualzarla ahora?"),
                              vbYesNo);
    if (r == vbYes) {
        // The program never sets the computer's clock: that is the system's administrator's.
        Aviso(QStringLiteral("El programa no cambia la fecha del computador. Ajústela a ") + servidor.toString(formato) +
              QStringLiteral(" en la configuración del sistema."));
        return Paso::Seguir;
    }
    if (administrador_) return Paso::Seguir;
    if (pasos_.terminarPrograma) pasos_.terminarPrograma();
    return Paso::Parar;
}

// Finds the user and chooses the server account for the working connection. Administrators are
// read straight from usuarios, while everybody else is judged by the access routine, because the
// guest account may run nothing else. Both routes fill usuarioSesion_, nivel_, activo_, cuenta_
// and claveCuenta_.
InicioSesion::Paso InicioSesion::BuscarUsuario() {
    auto noExiste = [&] {
        Aviso(QStringLiteral("El Usuario << ") + usuario_ + QStringLiteral(" >> no existe"), vbOKOnly | vbInformation,
              QStringLiteral("Error en Nombre de Usuario"));
        return Paso::Parar;
    };
    if (administrador_) {
        // BINARY makes the comparison case-sensitive, so "ADMIN" does not find "Admin". A null
        // Activo counts as 0, that is, inactive.
        auto rs = admin_.OpenRS(QStringLiteral("SELECT IdUsuario, Nivel, IFNULL(Activo, 0) FROM usuarios WHERE BINARY IdUsuario = ") +
                                    TsrADO::Literal(usuario_),
                                ado::adLockReadOnly, ado::adOpenStatic, false, true);
        // A null recordset means that the query failed and ends the program; an empty one only
        // means that the user does not exist.
        if (!rs) {
            Aviso(QStringLiteral("Ocurrió un error consultando Usuarios"));
            if (pasos_.terminarPrograma) pasos_.terminarPrograma();
            return Paso::Parar;
        }
        if (rs->isEOF()) return noExiste();
        usuarioSesion_ = rs->Fields()[0].Value().toText();
        nivel_ = rs->Fields()[1].Value().cLng();
        activo_ = rs->Fields()[2].Value().cLng() != 0;
        cuenta_ = usuario_;
        claveCuenta_ = tecleada_;
        // The shared accounts are put right on every administrator's sign-in that may do it.
        if (CuentasServidor::PuedeAdministrarCuentas(admin_)) {
            const QString bd = conexion_.nombreBD();
            CuentasServidor::ExisteCtaMySQL(admin_, QStringLiteral("Invitado"), ajustes_.claveInvitado, bd, ajustes_.soporte);
            CuentasServidor::ExisteCtaMySQL(admin_, QStringLiteral("Admin"), ajustes_.claveAdmin, bd, ajustes_.soporte);
            CuentasServidor::IgualarClaveAdmin(admin_, ajustes_.claveAdmin);
            for (int i = 0; i < 4; ++i)
                CuentasServidor::ExisteCtaMySQL(admin_, QStringLiteral("Nivel%1").arg(i), ajustes_.claveNiveles[i], bd,
                                                ajustes_.soporte);
            CuentasServidor::LecturaCuentasPropias(admin_, bd);
        }
    } else {
        // The typed password travels bound, never in a statement text.
        QString respuesta;
        try {
            // The answer is left in a MySQL user variable, which exists only within one
            // connection, so all three statements must run on this same cn. The last one clears
            // it, so the answer does not stay behind on the connection.
            auto cn = admin_.CN();
            cn->executePrepared(QStringLiteral("SET @telvar_acceso = ") + QString::fromLatin1(kRutinaAcceso) +
                                    QStringLiteral("(?, ?)"),
                                {ado::ParamValue::of(Variant(usuario_)), ado::ParamValue::of(Variant(clave_))});
            respuesta = cn->scalar(QStringLiteral("SELECT @telvar_acceso"));
            cn->Execute(QStringLiteral("SET @telvar_acceso = NULL"));
        } catch (const std::exception&) {
            Aviso(QStringLiteral("Ocurrió un error consultando Usuarios"));
            if (pasos_.terminarPrograma) pasos_.terminarPrograma();
            return Paso::Parar;
        }
        // The answer has the form level|state|active|user: "2|S|1|caja1" gives level 2, an
        // accepted password, an active user and the name caja1.
        const QStringList partes = respuesta.split(QLatin1Char('|'));
        if (respuesta.isEmpty() || partes.size() < 4) return noExiste();
        nivel_ = partes[0].toInt();
        // The name comes last and may itself contain the separator, so everything from the fourth
        // part on is joined again: "1|S|1|a|b" gives the user "a|b".
        usuarioSesion_ = partes.mid(3).join(QLatin1Char('|'));
        activo_ = partes[2].toInt() != 0;
        if (partes[1] == QLatin1String("N")) {
            Aviso(QStringLiteral("El usuario [") + usuarioSesion_ + QStringLiteral("] No tiene un Password Asignado"));
            return Paso::Parar;
        }
        if (partes[1] == QLatin1String("B")) {
            Aviso(QStringLiteral("Demasiados intentos con un Password errado para el usuario [") + usuarioSesion_ +
                      QStringLiteral("]: espere un minuto y vuelva a intentarlo"),
                  vbOKOnly | vbInformation, QStringLiteral("Error en Password"));
            return Paso::Parar;
        }
        // S means that the routine accepted the password. C leaves the verdict to the server, when
        // AbrirPrograma opens the user's account. Any other state leaves both flags false and ends
        // as a wrong password below.
        claveOk_ = partes[1] == QLatin1String("S");
        pruebaCuenta_ = partes[1] == QLatin1String("C");
        const auto c = CuentasServidor::CuentaSesion(usuarioSesion_, nivel_, tecleada_,
                                                     ClavesCuentas{ajustes_.claveInvitado,
                                                                   {ajustes_.claveNiveles[0], ajustes_.claveNiveles[1],
                                                                    ajustes_.claveNiveles[2], ajustes_.claveNiveles[3]},
                                                                   ajustes_.claveAdmin});
        // This may be a shared account or the user's own one; ClaveInicial later tells them apart
        // by comparing cuenta_ with the typed name.
        cuenta_ = c.cuenta;
        claveCuenta_ = c.clave;
    }
    encontrado_ = true;
    Sesion().nivelUsuario = nivel_;
    Sesion().usuario = usuarioSesion_;
    if (!claveOk_ && !pruebaCuenta_) {
        Aviso(QStringLiteral("El Password esta errado"), vbOKOnly | vbInformation, QStringLiteral("Error en Password"));
        return Paso::Parar;
    }
    if (!activo_) {
        Aviso(QStringLiteral("El usuario [") + usuarioSesion_ + QStringLiteral("] no está activo"), vbOKOnly | vbInformation,
              QStringLiteral("Error en Nombre de Usuario"));
        return Paso::Parar;
    }
    return Paso::Seguir;
}

// Opens the working connection with the account chosen by BuscarUsuario and then does what needs
// it open: the mail profile, the registration of the session and the application's data source.
InicioSesion::Paso InicioSesion::AbrirPrograma() {
    fmED_.setTsrUsuario(usuarioSesion_);
    ado::ConnectionPtr cn;
    if (fmED_.CN()) fmED_.CerrarCN();
    if (!fmED_.AbrirCN(cn, conexion_.tipoBD, conexion_.host, conexion_.nombreBD(), cuenta_, claveCuenta_, conexion_.puerto)) {
        // The name was set before opening; a refused sign-in must not leave it on the connection
        // object.
        fmED_.setTsrUsuario(QString());
        // The same access-denied number has two meanings. When the routine left the check to the
        // account, it is the user who mistyped; when a reserved shared account is refused, the
        // installation's password no longer matches the server's, and the user is told to ask for
        // an administrator's sign-in.
        if (pruebaCuenta_ && fmED_.LastNativeError() == kAccesoNegado)
            Aviso(QStringLiteral("El Password esta errado"), vbOKOnly | vbInformation, QStringLiteral("Error en Password"));
        else if (fmED_.LastNativeError() == kAccesoNegado && CuentasServidor::NombreReservado(cuenta_))
            Aviso(CuentaCompartidaRechazada(cuenta_, fmED_.LastErrorDesc()));
        else if (fmED_.LastNativeError() == kSinDerechoBD)
            Aviso(SinDerechos(cuenta_, conexion_.nombreBD()), vbOKOnly | vbExclamation);
        else
            Aviso(QStringLiteral("No se pudo establecer conexion a << ") + conexion_.host +
                  QStringLiteral(" >> La Base de Datos << ") + conexion_.nombreBD() + QStringLiteral(" >> No se Abrio") +
                  Causa(fmED_, conexion_));
        return Paso::Parar;
    }
    // The session keeps a plain pointer and does not own the connection, so fmED_ must outlive any
    // use made of it through the session.
    Sesion().fmED = &fmED_;
    // What killed restores left goes at the sign-in of an account that may remove it; any
    // other account leaves it without a word.
    schema::LimpiarSobrantes(*fmED_.CN());
    // Having no mail profile does not stop the sign-in; the result is only noted in HayPerfil.
    HayPerfil = comms::PerfilCorreo::Cargar(fmED_, usuarioSesion_, clave_, ajustes_.servidorCorreo, oMail);
    // The lambda is called on the spot, so the last argument is the disk serial as text and not a
    // function. A false result stops the sign-in without a message from this step.
    if (!RegistroSesion::Registrar(fmED_, admin_, cuenta_, Sesion().nombrePC, [] {
            QString s;
            GeneralBD::SerialDisco(s);
            return s;
        }()))
        return Paso::Parar;
    // Points the application object at the connection just opened, which forms and reports will
    // read from; without an application object there is nothing to do.
    if (Sesion().objAplicacion) Sesion().objAplicacion->setEntornoDatos(std::make_shared<appdef::EntornoTsrADO>(fmED_));
    if (nivel_ > 3) {
        // Keeps the program's copy of the digest in step with the user's own account.
        // An account without the right keeps the older digest; the sign-in goes on.
        CuentasServidor::GuardarClaveUsuario(fmED_, usuarioSesion_, clave_);
    }
    if (pasos_.mostrarSoporte) pasos_.mostrarSoporte(usuario_ == QLatin1String("root"));
    // The folder of the program itself (not its data folder): the updater replaces the program there.
    UserSettings::saveSetting(QCoreApplication::applicationName(), QStringLiteral("Opciones"), QStringLiteral("Ruta"),
                              QDir::cleanPath(QCoreApplication::applicationDirPath()));
    // Last check before going on: State() is 0 for a closed connection, and the work above could
    // have lost it since it was opened.
    if (!fmED_.CN() || fmED_.CN()->State() == 0) {
        Aviso(QStringLiteral("Ha ocurrido un error.\rLa Base de Datos del Programa no se abrió"));
        return Paso::Parar;
    }
    return Paso::Seguir;
}

// Asks for a new password when the one used is still an installation password, and refuses the
// session if it stays the same. Without configured passwords, or without the window that changes
// them, the step is skipped.
InicioSesion::Paso InicioSesion::ClaveInicial() {
    // Admin's account, and a program user (the starter's cashier) whose password is still the one
    // of the installation file every workstation reads, change it before the session opens.
    if ((ajustes_.claveAdmin.isEmpty() && ajustes_.claveCaja.isEmpty()) || !pasos_.cambiarClaveInicial) return Paso::Seguir;
    // Only the Admin account is tested, by its exact name; root is never asked here. The test for
    // empty keeps an unset installation password from matching.
    const bool admin = administrador_ && !ajustes_.claveAdmin.isEmpty() && usuario_ == QLatin1String("Admin") &&
                       claveCuenta_ == ajustes_.claveAdmin;
    // The cashier's own initial password, or Admin's, which an older starter gave it.
    const bool deCaja = !ajustes_.claveCaja.isEmpty() && clave_ == ajustes_.claveCaja.trimmed();
    // clave_ was trimmed in Entrar, so the installation password is trimmed as well; otherwise a
    // space at its end would hide the match.
    const bool usuario = !administrador_ && (deCaja || (!ajustes_.claveAdmin.isEmpty() && clave_ == ajustes_.claveAdmin.trimmed()));
    if (!admin && !usuario) return Paso::Seguir;
    const QString quien = admin ? QStringLiteral("Admin") : usuarioSesion_;
    // Admin and levels 4-5 sign in on their own account, whose password the window changes too.
    const bool cuentaPropia = cuenta_ == usuario_;
    SesionPrg& s = Sesion();
    // The current passwords go into the session before the change window runs, and the session is
    // also where the new ones are looked for afterwards. The server password is set only when the
    // user signs in on an own account.
    s.claveTecleada = tecleada_;
    if (cuentaPropia) s.claveServidor = claveCuenta_;
    Aviso(quien + QStringLiteral(" entró con la clave inicial de la instalación, que está en el archivo de configuración de "
                                 "todas las estaciones.\r\nCámbiela ahora para continuar."),
          vbOKOnly | vbExclamation, QStringLiteral("Cambiar Password"));
    // The function receives the initial password that was actually used: the cashier's for a
    // cashier, Admin's in the other cases.
    const bool cambiada = pasos_.cambiarClaveInicial(!admin && deCaja ? ajustes_.claveCaja : ajustes_.claveAdmin);
    // A true result is not enough. The password in the session must also differ from the one used
    // to sign in, so choosing the same one again falls through to the refusal below.
    if (cambiada && cuentaPropia && !s.claveServidor.isEmpty() && s.claveServidor != claveCuenta_) {
        // The session and its reconnections go on with the new password.
        claveCuenta_ = tecleada_ = s.claveServidor;
        clave_ = tecleada_.trimmed();
        return Paso::Seguir;
    }
    if (cambiada && !cuentaPropia && s.claveTecleada != tecleada_) {
        // The level's shared account is unchanged; only the user's own password is new.
        tecleada_ = s.claveTecleada;
        // claveCuenta_ stays as it was, because it belongs to the level's shared account and the
        // server still expects it.
        clave_ = tecleada_.trimmed();
        return Paso::Seguir;
    }
    // Records that the refusal came from the unchanged initial password, apart from the other
    // reasons for stopping.
    claveInicial_ = true;
    Aviso(QStringLiteral("La clave de ") + quien +
              QStringLiteral(" no se cambió: la sesión no se abre con la clave inicial de la instalación."),
          vbOKOnly | vbInformation, QStringLiteral("Cambiar Password"));
    return Paso::Parar;
}

// Publishes the result of the sign-in in the shared session and runs the window's functions in
// order: parameters, session date, schema checks and, last, the menu. A function that was not
// supplied counts as a success.
InicioSesion::Paso InicioSesion::ValoresSesion(const QString& txtFecha) {
    SesionPrg& s = Sesion();
    s.usuario = usuarioSesion_;
    s.cuentaServidor = cuenta_;
    s.claveServidor = claveCuenta_;
    s.claveTecleada = tecleada_;
    fmED_.setTsrUsuario(usuarioSesion_);
    Estado(QStringLiteral("//Conexión establecida con: ") + conexion_.host + QStringLiteral("  //  Base de Datos: ") +
               conexion_.baseDatos + AnioDe(conexion_.sufijo),
           1);
    FicherosINI::EscribirINI(ProgramFolder::filePath(QStringLiteral("vbTelvarMnu.ini")), QStringLiteral("CONEXION"),
                             QStringLiteral("Usuario"), Variant(usuarioSesion_));
    // The login panel offers this user again after "Cerrar la Sesion", as the next start does.
    ConexionPrg().Usuario = usuarioSesion_;
    if (s.objAplicacion) {
        if (auto p = s.objAplicacion->ParametrosAPP()) {
            const QString texto = QStringLiteral("Texto"), numero = QStringLiteral("Numero");
            // Entries added without a value are only declared here; the user, the server and
            // branch 1 are the ones that get a value now.
            p->Add(QStringLiteral("MesAbierto"), texto);
            p->Add(QStringLiteral("CentroCostos"), numero);
            p->Add(QStringLiteral("Puesto"), numero);
            p->Add(QStringLiteral("NombrePuesto"), texto);
            p->Add(QStringLiteral("IdUsuario"), texto, QString(), Variant(), QString(), Variant(usuarioSesion_));
            p->Add(QStringLiteral("NombreUsuario"), texto);
            // Never the password: the parameters are shown and written into statements.
            p->Add(QStringLiteral("ClaveUsuario"), texto);
            p->Add(QStringLiteral("ServerIP"), texto, QString(), Variant(), QString(), Variant(conexion_.host));
            p->Add(QStringLiteral("Sucursal"), numero, QString(), Variant(), QString(), Variant(1));
        }
    }

    // A date that cannot be read is replaced by today's instead of stopping the sign-in.
    const std::optional<double> leida = VbConvert::parseDate(txtFecha);
    const QDate fecha = leida ? VbDate::toQDate(*leida) : QDate::currentDate();
    // The earlier date and year are kept because the new ones must already be in the session when
    // the functions below run, and they are put back if the month turns out not to exist.
    const double fechaAntes = s.fechaProg;
    const QString anioAntes = s.anioFiscal;
    // The year is padded to four digits, as it is in the database name: 987 would become "0987".
    s.anioFiscal = QString::number(fecha.year()).rightJustified(4, QLatin1Char('0'));
    if (conexion_.anioEnNombre) conexion_.sufijo = s.anioFiscal;
    s.fechaProg = VbDate::fromQDate(fecha);

    if (pasos_.cargarParametros && !pasos_.cargarParametros()) {
        Aviso(QStringLiteral("No se pudieron cargar parametros, Consulte a Soporte Tecnico"));
        return Paso::Parar;
    }
    // The answer is kept and acted on only after the schema checks, which have to run either way.
    const bool mesExiste = !pasos_.fijarFechaSesion || pasos_.fijarFechaSesion(s.fechaProg);
    if (pasos_.revisarEsquema && !pasos_.revisarEsquema()) return Paso::Parar;
    // The session never opens on a month without its row: the date object has said so and kept
    // no date, nor does the session. The schema checks still run, so that the months an upgrade
    // adds are there for the next try.
    if (!mesExiste) {
        // Undoes both values together, so that the session does not hold the year of a date it
        // rejected.
        s.fechaProg = fechaAntes;
        s.anioFiscal = anioAntes;
        mesInexistente_ = true;
        return Paso::Parar;
    }

    // Read back from the session and not taken from fecha, so the month, the warning and the
    // status bar follow the date the session holds after the functions above.
    const QDate trabajo = VbDate::toQDate(s.fechaProg);
    // The month is text of year and month, so 15 March 2024 gives "2403". Both sides have the same
    // fixed width, so comparing them as text gives date order within a century: "2403" is less
    // than "2405". The result is only a warning, and the sign-in goes on.
    s.mesACT = trabajo.toString(QStringLiteral("yyMM"));
    if (!s.mesINI.isEmpty() && s.mesACT < s.mesINI)
        Aviso(QStringLiteral("El Mes Actual es Menor que el Mes Inicial. No podra ingresar ningun documento con esta "
                             "Fecha a menos que cambie el Mes Inicial"));
    // The menu comes last because its view is filtered by the session's user and read through the
    // working connection, both settled by now.
    if (pasos_.crearMenu) pasos_.crearMenu();
    Estado(QString::number(s.puesto) + QStringLiteral(": ") + s.nombrePuesto, 2);
    Estado(usuarioSesion_ + QLatin1Char('@') + conexion_.host, 3);
    Estado(QStringLiteral("Fecha: ") + trabajo.toString(QStringLiteral("dd/MM/yyyy")), 4);
    return Paso::Seguir;
}

}  // namespace telvar::shell
