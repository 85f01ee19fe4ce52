#pragma once
// Shared pieces of the database tests: an open TsrADO on the suite's scratch database and the
// few tables of the numbering.
#include <memory>

#include "ScriptedAnswers.h"
#include "TestSupport.h"
#include "TsrADO.h"

namespace prueba {

inline QString Puerto() { return QString::number(telvar::test::serverInfo().port); }

inline std::unique_ptr<telvar::dbaccess::TsrADO> Abrir(const QString& base) {
    auto ed = std::make_unique<telvar::dbaccess::TsrADO>();
    telvar::ado::ConnectionPtr cn;
    const auto s = telvar::test::serverInfo();
    if (!ed->AbrirCN(cn, telvar::dbaccess::MYSQL50, s.host, base, s.user, s.password, Puerto())) return nullptr;
    return ed;
}

// Tables of document types and numbering, as the program database has them (keys and types).
inline void CrearTablasNumeracion(telvar::test::RawOdbc& raw) {
    const char* ddl[] = {
        "CREATE TABLE IF NOT EXISTS `comprobantes` (`IdComprobante` varchar(2) NOT NULL DEFAULT '', `Descripcion` "
        "varchar(60) DEFAULT NULL, `SubModulo` varchar(30) DEFAULT '', `VistaContab` varchar(50) DEFAULT '', "
        "`GrupoContab` varchar(50) DEFAULT '', `ManejaKardex` tinyint(1) DEFAULT '0', `ManejaResoluciones` tinyint(1) "
        "DEFAULT '0', `ManejaPuntos` tinyint(1) DEFAULT '0', `ConsecutivoManual` tinyint(1) DEFAULT '0', "
        "`ManejaPendientes` tinyint(1) DEFAULT '0', `TIMP` tinyint(1) DEFAULT '0', `AfectaCostos` tinyint(1) DEFAULT "
        "'0', `Interface` tinyint(1) DEFAULT '0', `FormEspecifico` tinyint(1) DEFAULT '0', `IniPC` tinyint(1) DEFAULT "
        "'0', PRIMARY KEY (`IdComprobante`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `sucursales` (`IdSucursal` tinyint(3) unsigned NOT NULL DEFAULT '1', `Nombre` "
        "varchar(60) NOT NULL DEFAULT '', `Prefijo` varchar(4) NOT NULL DEFAULT '', `Formato` varchar(10) NOT NULL "
        "DEFAULT '', PRIMARY KEY (`IdSucursal`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `comprobantes_consec` (`Comprobante` varchar(2) NOT NULL DEFAULT '', `Sucursal` "
        "tinyint(3) unsigned NOT NULL DEFAULT '1', `ValorInicial` int(10) DEFAULT '0', `ValorActual` int(10) DEFAULT "
        "'0', PRIMARY KEY (`Comprobante`,`Sucursal`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `consecutivos` (`Tabla` varchar(40) NOT NULL DEFAULT '', `Consecutivo` int(10) NOT "
        "NULL DEFAULT '0', `UsuarioPC` varchar(100) DEFAULT '', PRIMARY KEY (`Tabla`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `resoluciones` (`ID` int(10) NOT NULL AUTO_INCREMENT, `TipDoc` varchar(2) NOT NULL "
        "DEFAULT '', `Activa` tinyint(1) DEFAULT '-1', `Prefijo` varchar(6) NOT NULL DEFAULT '', `Formato` varchar(15) "
        "NOT NULL DEFAULT '000000000', `Consecutivo` int(10) DEFAULT NULL, PRIMARY KEY (`ID`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `cajas_res` (`CodCaja` tinyint(3) unsigned NOT NULL DEFAULT '0', `CodRes` int(10) "
        "NOT NULL, `TipDoc` varchar(2) NOT NULL DEFAULT '', `ID` int(10) NOT NULL AUTO_INCREMENT, PRIMARY KEY (`ID`)) "
        "ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `documentos` (`IdDocumento` varchar(15) NOT NULL DEFAULT '', `Tabla` varchar(30) "
        "NOT NULL DEFAULT '', `Orden` int(10) DEFAULT NULL, `CodTercero` varchar(15) DEFAULT NULL, `HechoPor` "
        "varchar(15) DEFAULT NULL, `HechoElDia` datetime DEFAULT NULL, PRIMARY KEY (`IdDocumento`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `interface` (`TD` varchar(2) NOT NULL DEFAULT '', `Campo` varchar(30) NOT NULL "
        "DEFAULT '', `Cuenta` varchar(12) DEFAULT '', `Partida` varchar(1) DEFAULT 'D', `IdItem` int(10) NOT NULL "
        "AUTO_INCREMENT, PRIMARY KEY (`IdItem`)) ENGINE=InnoDB",
        "CREATE TABLE IF NOT EXISTS `meses` (`IdMes` varchar(4) NOT NULL DEFAULT '', `Mes` varchar(15) DEFAULT NULL, "
        "`Estado` varchar(1) DEFAULT NULL, PRIMARY KEY (`IdMes`)) ENGINE=InnoDB",
    };
    for (const char* s : ddl) raw.exec(QString::fromUtf8(s));
}

}  // namespace prueba
