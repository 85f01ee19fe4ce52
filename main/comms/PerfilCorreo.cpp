#include "PerfilCorreo.h"

#include "Cifrar.h"
#include "InstallationSettings.h"
#include "TsrADO.h"
#include "clsCDOmail.h"

namespace telvar::comms {

using dbaccess::TsrADO;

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

PerfilCorreo::Lectura PerfilCorreo::Leer(TsrADO& fmED, const QString& usuario, CuentaCorreo& cuenta) {
    auto rs = fmED.OpenRS(QStringLiteral("SELECT * FROM perfiles_correo WHERE IdPerfil = ") + TsrADO::Literal(usuario),
                          ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) return Lectura::Fallo;
    if (rs->isEOF()) return Lectura::SinFila;
    cuenta.Servidor = rs->Fields()["Servidor"].Value().toText();
    cuenta.Puerto = rs->Fields()["Puerto"].Value().toText();
    cuenta.RequiereAut = rs->Fields()["RequiereAut"].Value().toText().toInt() != 0;
    cuenta.SSL = rs->Fields()["SSL"].Value().toText().toInt() != 0;
    cuenta.Usuario = rs->Fields()["Usuario"].Value().toText();
    cuenta.PassWord = Cifrar::DescifrarClave(rs->Fields()["Clave"].Value().toText());
    return Lectura::Fila;
}

bool PerfilCorreo::CuentaInstalacion(CuentaCorreo& cuenta) {
    const QString seccion = QStringLiteral("Correo");
    const QString servidor = InstallationSettings::read(seccion, QStringLiteral("Servidor")).trimmed();
    if (servidor.isEmpty()) return false;
    cuenta.Servidor = servidor;
    cuenta.Puerto = QStringLiteral("465");
    cuenta.RequiereAut = true;
    cuenta.SSL = true;
    cuenta.Usuario = InstallationSettings::read(seccion, QStringLiteral("Usuario"));
    cuenta.PassWord = Cifrar::DescifrarClave(InstallationSettings::read(seccion, QStringLiteral("Clave")));
    return true;
}

bool PerfilCorreo::Cargar(TsrADO& fmED, const QString& usuario, const QString& servidorPredeterminado,
                          std::unique_ptr<clsCDOmail>& oMail) {
    if (!fmED.ExisteTabla(QStringLiteral("perfiles_correo"))) {
        if (fmED.ExecuteSQL(TextoCreacion(servidorPredeterminado))) fmED.AddNombreTabla(QStringLiteral("perfiles_correo"));
        return false;
    }
    CuentaCorreo cuenta;
    if (Leer(fmED, usuario, cuenta) != Lectura::Fila) return false;
    oMail = cuenta.Remitente();
    return true;
}

}  // namespace telvar::comms
