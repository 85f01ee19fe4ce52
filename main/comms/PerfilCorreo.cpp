/*
 * Gets a user's mail account from the database, or the installation's own from its settings, and
 * turns an account into a configured mail sender. Cargar runs the whole path for a user: it
 * creates the table when that is absent, otherwise has Leer fill a CuentaCorreo and Remitente
 * build the sender from it. Leer takes the plain columns in one query and the password separately
 * through ClaveGuardada. Both sources hold the password encoded, and it is decoded as it enters
 * the CuentaCorreo.
 */
#include "PerfilCorreo.h"

#include "Cifrar.h"
#include "InstallationSettings.h"
#include "Connection.h"
#include "TsrADO.h"
#include "clsCDOmail.h"

namespace telvar::comms {

using dbaccess::TsrADO;

QString PerfilCorreo::TextoCreacion(const QString& servidor) {
    // IdPerfil is both the primary key and a foreign key to the users, so a user has at most one
    // profile, and a changed user id carries over to it.
    return QStringList{
        QStringLiteral("CREATE TABLE `perfiles_correo` ("),
        QStringLiteral("  `IdPerfil` varchar(20) NOT NULL,"),
        QStringLiteral("  `Servidor` varchar(100) DEFAULT ") + TsrADO::Literal(servidor) + QLatin1Char(','),
        QStringLiteral("  `Puerto` int(10) unsigned DEFAULT '465',"),
        QStringLiteral("  `Usuario` VarChar(60) DEFAULT '',"),
        QStringLiteral("  `Clave` Varchar(40) DEFAULT '',"),
        QStringLiteral("  `Nombre` Varchar(80) DEFAULT '',"),
        QStringLiteral("  `RequiereAut` tinyint(1) DEFAULT '-1',"),
        QStringLiteral("  `SSL` tinyint(1) DEFAULT '-1',"),
        QStringLiteral("  `UsoExclusivo` tinyint(1) DEFAULT '-1',"),
        QStringLiteral("  PRIMARY KEY (`IdPerfil`),"),
        QStringLiteral("  KEY `Usuario` (`Usuario`),"),
        QStringLiteral("  CONSTRAINT `Usuarios_PerfilesCorreo_fky` FOREIGN KEY (`IdPerfil`) REFERENCES `usuarios` "
                       "(`IdUsuario`) ON UPDATE CASCADE"),
        QStringLiteral(") ENGINE=InnoDB")}
        .join(QStringLiteral("\r\n"));
}

std::unique_ptr<clsCDOmail> CuentaCorreo::Remitente() const {
    auto m = std::make_unique<clsCDOmail>();
    m->Servidor = Servidor;
    m->Puerto = Puerto;
    m->UseAuntentificacion = RequiereAut;
    m->SSL = SSL;
    m->Usuario = Usuario;
    m->PassWord = PassWord;
    m->de = Usuario;
    return m;
}

namespace {

// The routine that gives the profile's stored password to the user it belongs to: no
// workstation account reads the column.
const QString kRutinaClave = QStringLiteral("fn_clave_correo");

// The stored password of `usuario`'s profile: through the routine, with the password he typed
// (bound, never in a statement's text); an account that reads the column itself (the company's
// administrator, or a database from before the routine) reads it there.
QString ClaveGuardada(TsrADO& fmED, const QString& usuario, const QString& clave) {
    auto cn = fmED.CN();
    if (!cn) return QString();
    try {
        // The answer goes into a session variable that the next statement reads, so both must run
        // on this same connection.
        cn->executePrepared(QStringLiteral("SET @telvar_correo = ") + kRutinaClave + QStringLiteral("(?, ?)"),
                            {ado::ParamValue::of(Variant(usuario)), ado::ParamValue::of(Variant(clave))});
        const QString guardada = cn->scalar(QStringLiteral("SELECT @telvar_correo"));
        // A session variable lives as long as its connection, so the password is cleared from it
        // once read.
        cn->Execute(QStringLiteral("SET @telvar_correo = NULL"));
        // An empty answer is not final: the column is tried next, just as after an exception.
        if (!guardada.isEmpty()) return guardada;
    } catch (const std::exception&) {
        // No routine: the column, where this account may read it.
    }
    try {
        return cn->scalar(QStringLiteral("SELECT Clave FROM perfiles_correo WHERE IdPerfil = ") + TsrADO::Literal(usuario));
    } catch (const std::exception&) {
        // An unreadable column gives an empty text instead of an error, so the other fields Leer
        // has read are kept.
        return QString();
    }
}

}  // namespace

PerfilCorreo::Lectura PerfilCorreo::Leer(TsrADO& fmED, const QString& usuario, const QString& clave, CuentaCorreo& cuenta) {
    // Named columns: the password's is not readable to the workstation accounts.
    auto rs = fmED.OpenRS(QStringLiteral("SELECT Servidor, Puerto, Usuario, RequiereAut, `SSL` FROM perfiles_correo "
                                         "WHERE IdPerfil = ") +
                              TsrADO::Literal(usuario),
                          ado::adLockReadOnly, ado::adOpenStatic, false, true);
    // A null recordset means the query failed; Fallo keeps that apart from a user who has no row.
    if (!rs) return Lectura::Fallo;
    if (rs->isEOF()) return Lectura::SinFila;
    cuenta.Servidor = rs->Fields()["Servidor"].Value().toText();
    cuenta.Puerto = rs->Fields()["Puerto"].Value().toText();
    // The flags are numbers whose default is -1, so anything but zero is true: "-1" gives true,
    // while "0" or an empty text gives false.
    cuenta.RequiereAut = rs->Fields()["RequiereAut"].Value().toText().toInt() != 0;
    cuenta.SSL = rs->Fields()["SSL"].Value().toText().toInt() != 0;
    cuenta.Usuario = rs->Fields()["Usuario"].Value().toText();
    // The recordset is released before ClaveGuardada runs its own statements.
    rs.reset();
    cuenta.PassWord = Cifrar::DescifrarClave(ClaveGuardada(fmED, usuario, clave));
    return Lectura::Fila;
}

bool PerfilCorreo::CuentaInstalacion(CuentaCorreo& cuenta) {
    const QString seccion = QStringLiteral("Correo");
    const QString servidor = InstallationSettings::read(seccion, QStringLiteral("Servidor")).trimmed();
    // Nothing in cuenta has been touched yet, so the caller's values survive a false answer.
    if (servidor.isEmpty()) return false;
    cuenta.Servidor = servidor;
    cuenta.Puerto = QStringLiteral("465");
    cuenta.RequiereAut = true;
    cuenta.SSL = true;
    cuenta.Usuario = InstallationSettings::read(seccion, QStringLiteral("Usuario"));
    cuenta.PassWord = Cifrar::DescifrarClave(InstallationSettings::read(seccion, QStringLiteral("Clave")));
    return true;
}

bool PerfilCorreo::Cargar(TsrADO& fmED, const QString& usuario, const QString& clave, const QString& servidorPredeterminado,
                          std::unique_ptr<clsCDOmail>& oMail) {
    // A table just created has no rows, so the answer is false without a read. Its name is added
    // to fmED only when the creation succeeded.
    if (!fmED.ExisteTabla(QStringLiteral("perfiles_correo"))) {
        if (fmED.ExecuteSQL(TextoCreacion(servidorPredeterminado))) fmED.AddNombreTabla(QStringLiteral("perfiles_correo"));
        return false;
    }
    CuentaCorreo cuenta;
    // SinFila and Fallo both count as no profile here; oMail is replaced only past this point.
    if (Leer(fmED, usuario, clave, cuenta) != Lectura::Fila) return false;
    oMail = cuenta.Remitente();
    return true;
}

}  // namespace telvar::comms
