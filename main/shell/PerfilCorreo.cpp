/*
 * Reads one user's row from perfiles_correo and turns it into a configured mail sender, or creates
 * the table when the database lacks it. Cargar uses TextoCreacion only in that second case and
 * then answers false, since a table just created holds no profile.
 */
#include "PerfilCorreo.h"

#include "Cifrar.h"
#include "TsrADO.h"
#include "clsCDOmail.h"

namespace telvar::shell {

using dbaccess::TsrADO;

// The foreign key needs `usuarios` to exist first, and the primary key allows one profile per
// user. Renaming a user carries the profile along; with no delete rule, InnoDB refuses to delete a
// user who still has one.
QString PerfilCorreo::TextoCreacion(const QString& servidor) {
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

bool PerfilCorreo::Cargar(TsrADO& fmED, const QString& usuario, const QString& servidorPredeterminado,
                          std::unique_ptr<comms::clsCDOmail>& oMail) {
    if (!fmED.ExisteTabla(QStringLiteral("perfiles_correo"))) {
        // The name joins the connection's table list only when the creation succeeded, so a failed
        // CREATE is tried again at the next call.
        if (fmED.ExecuteSQL(TextoCreacion(servidorPredeterminado))) fmED.AddNombreTabla(QStringLiteral("perfiles_correo"));
        return false;
    }
    auto rs = fmED.OpenRS(QStringLiteral("SELECT * FROM perfiles_correo WHERE IdPerfil = ") + TsrADO::Literal(usuario),
                          ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs || rs->isEOF()) return false;
    // Filled apart and moved into oMail last: an exception while reading a field leaves the
    // previous sender in place.
    auto m = std::make_unique<comms::clsCDOmail>();
    m->Servidor = rs->Fields()["Servidor"].Value().toText();
    m->Puerto = rs->Fields()["Puerto"].Value().toText();
    // The flags default to -1, so the test is for nonzero, not for 1; empty text converts to 0 and
    // reads as false.
    m->UseAuntentificacion = rs->Fields()["RequiereAut"].Value().toText().toInt() != 0;
    m->SSL = rs->Fields()["SSL"].Value().toText().toInt() != 0;
    m->Usuario = rs->Fields()["Usuario"].Value().toText();
    m->PassWord = Cifrar::DescifrarClave(rs->Fields()["Clave"].Value().toText());
    m->de = m->Usuario;
    oMail = std::move(m);
    return true;
}

}  // namespace telvar::shell
