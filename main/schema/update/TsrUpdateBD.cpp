#include "TsrUpdateBD.h"

#include <QSet>
#include <QStringList>

#include "Ask.h"
#include "CompanyDatabase.h"
#include "Connection.h"
#include "Recordset.h"
#include "SchemaFiles.h"
#include "SqlScript.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbError.h"

namespace telvar::schema {
namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kMuyAntigua = QStringLiteral("Versión muy antigua");

QString Lineas(const QStringList& l) { return l.join(kCRLF); }

// A version entry "3.5.5 ¬ -1 ¬ Provisional": version, forced flag, comment.
struct Entrada {
    QString version;
    bool forzada = false;
    QString comentario;
};

Entrada LeerEntrada(const QString& texto) {
    const QStringList c = texto.split(QChar(0x00AC));
    Entrada e;
    e.version = c.value(0).trimmed();
    if (c.size() >= 2 && !c[1].trimmed().isEmpty()) e.forzada = c[1].trimmed().toDouble() != 0;
    if (c.size() >= 3) e.comentario = c[2].trimmed();
    return e;
}

}  // namespace

TsrUpdateBD::TsrUpdateBD(dbaccess::TsrADO* ed, Sesion sesion) : ED(ed), sesion_(std::move(sesion)) {}

void TsrUpdateBD::Terminar() {
    terminado_ = true;
    if (sesion_.terminarPrograma) sesion_.terminarPrograma();
}

QString TsrUpdateBD::StrObjDef(const QString& NombreObj) {
    if (NombreObj.toLower() != QLatin1String("check_update")) return QString();
    return Lineas({QStringLiteral("CREATE TABLE `check_update` ( "), QStringLiteral("  `ID` Int(10) NOT NULL DEFAULT 0, "),
                   QStringLiteral("  `Descripcion` varchar(100) NOT NULL DEFAULT '', "),
                   QStringLiteral("  `Usuario` varchar(15) NOT NULL DEFAULT '', "),
                   QStringLiteral("  `FechaHora` datetime  DEFAULT NULL, "), QStringLiteral("  PRIMARY KEY (`ID`) "),
                   QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1 ")});
}

bool TsrUpdateBD::CrearTablasVistas(const QString& NombreObj, const QString&) {
    if (!NombreObj.isEmpty()) return true;
    existeCheck_ = ED->ExisteTabla(QStringLiteral("check_update"));
    if (!existeCheck_) {
        if (!ED->ExecuteSQL(StrObjDef(QStringLiteral("check_update")))) {
            Ask::msgBox(QStringLiteral("No se pudo crear la tabla check_update"));
            return true;
        }
        ED->AddNombreTabla(QStringLiteral("check_update"));
        existeCheck_ = true;
    }
    if (ED->ExisteTabla(QStringLiteral("configuracion"))) return true;
    if (sesion_.nivel < 5) {
        Ask::msgBox(QStringLiteral("Debe ingresar con una cuenta de Nivel 5 para poder crear la tabla << configuracion >>. ") +
                    kCRLF + QStringLiteral("Esto es necesario para poder crear Articulos."));
        return true;
    }
    // The configuration script: the table, the product-code scheme and the wider names of
    // third parties; the last two may fail without stopping it.
    ED->ExecuteSQL(QStringLiteral("CREATE TABLE `configuracion` (`Opcion` varchar(20) NOT NULL, "
                                  "`Descripcion` varchar(100) DEFAULT '', `datos` longtext, PRIMARY KEY (`Opcion`)) "
                                  "ENGINE=InnoDB DEFAULT CHARSET=latin1"));
    ED->AddNombreTabla(QStringLiteral("configuracion"));
    ED->ExecuteSQL(Lineas({QStringLiteral("INSERT INTO configuracion (Opcion, Descripcion, datos) VALUES ('CodProd', "
                                          "'Metodo de Codificacion para Articulos', '[GENERAL]"),
                           QStringLiteral("ForGenCodigo = PERSONALIZADO"), QStringLiteral("LargoCons = 3"),
                           QStringLiteral("LargoCodigo = 6"), QStringLiteral("[FINSECCION]"), QStringLiteral("[Grupo1]"),
                           QStringLiteral("Origen = Descripcion"), QStringLiteral("IdxCampo = 5"), QStringLiteral("Largo = 3"),
                           QStringLiteral("[FINSECCION]"), QStringLiteral("[Grupo2]"), QStringLiteral("Origen = Campo"),
                           QStringLiteral("IdxCampo = 1"), QStringLiteral("Largo = 3"), QStringLiteral("[FINSECCION]"),
                           QStringLiteral("[Grupo3]"), QStringLiteral("Origen = Consecutivo"), QStringLiteral("Largo = 3"),
                           QStringLiteral("[FINSECCION]"),
                           QStringLiteral("Origen: Descripcion, Campo o Consecutivo')")}));
    ED->ExecuteSQL(QStringLiteral("ALTER TABLE `terceros` CHANGE COLUMN `Nombre` `Nombre` varchar(35) DEFAULT '', "
                                  "CHANGE COLUMN `Apellido` `Apellido` varchar(60) DEFAULT ''"));
    return true;
}

bool TsrUpdateBD::RevisarVersion30() {
    if (ED->ExisteTabla(QStringLiteral("controlversion"))) return true;
    Mensaje = Lineas({QStringLiteral("Esta Base de Datos pertenece a Una version Anterior a la 3.0"),
                      QStringLiteral("Si desea Actualizar a esta Nueva Version primero Actualize a Version 3.0"),
                      QStringLiteral("Si tiene dudas respecto al procedimiento consulte a Soporte Tecnico")});
    Ask::msgBox(Mensaje, vbInformation, kMuyAntigua);
    Terminar();
    return false;
}

bool TsrUpdateBD::Refusar(const QString& version) {
    Mensaje = Lineas({QStringLiteral("Esta Base de Datos pertenece a Una version ") + version,
                      QStringLiteral("Si desea Actualizar a esta Nueva Version primero Actualize a ") +
                          (version.startsWith(QLatin1String("Anterior")) ? QStringLiteral("Version 3.2")
                                                                          : QStringLiteral("una Version 3.2 mas reciente")),
                      QStringLiteral("Si tiene dudas respecto al procedimiento consulte a Soporte Tecnico")});
    Ask::msgBox(Mensaje, vbInformation, kMuyAntigua);
    Terminar();
    return false;
}

bool TsrUpdateBD::RevisarVersion32() {
    if (!ED->ExisteTabla(QStringLiteral("check_update"))) return Refusar(QStringLiteral("Anterior a la 3.2"));
    auto rs = ED->OpenRS(QStringLiteral("SELECT ID FROM check_update ORDER BY ID DESC LIMIT 1;"));
    if (!rs) {
        Ask::msgBox(QStringLiteral("No fué posible tener acceso a la tabla [check_update] para validar opciones de "
                                   "actualización\nIntente mas tarde o consulte a ") +
                    sesion_.soporte);
        Terminar();
        return false;
    }
    if (rs->RecordCount() == 1 && rs->Fields()[0].Value().cLng() >= 5) {
        rs->Close();
        return true;
    }
    return Refusar(QStringLiteral("3.2 incompleta"));
}

bool TsrUpdateBD::CompararVersiones() {
    TextoAdvertencia.clear();
    Mensaje.clear();
    const char* const tipos[] = {"Ejecutable", "BaseDatos", "Formularios"};
    for (const char* t : tipos) {
        QString tipo = QString::fromLatin1(t);
        const bool ok = CompararVersion(tipo, TextoAdvertencia);
        // A check that ended the program has said why.
        if (terminado_) return false;
        if (!ok) {
            Ask::msgBox(TextoAdvertencia, vbCritical, QStringLiteral("Consulte a Soporte Tecnico"));
            Terminar();
            return false;
        }
        if (tipo != QLatin1String("EJECUTABLE") && !TextoAdvertencia.trimmed().isEmpty())
            Mensaje += QStringLiteral("\n\n") + TextoAdvertencia;
    }
    if (!Mensaje.isEmpty()) Ask::msgBox(Mensaje, vbInformation, QStringLiteral("Actualización Pendiente"));
    return true;
}

bool TsrUpdateBD::CompararVersion(QString& Variable, QString& Advertencia) {
    Variable = Variable.toUpper();
    const Entrada prg = LeerEntrada(sesion_.versiones.value(Variable));
    const QString comentario = prg.comentario.left(100);
    auto cn = ED->CN();
    QString actual;
    bool hayFila = false;
    try {
        auto rs = cn->Execute(QStringLiteral("SELECT Version FROM controlversion WHERE Tipo = ") +
                              ado::sqlLiteral(Variable, ado::SqlQuote::Escaped));
        hayFila = rs && !rs->isEOF();
        if (hayFila) actual = rs->Fields()[0].Value().toText();
    } catch (const std::exception&) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Comprando la Version Actual del Sistema"));
        return false;
    }
    const QList<ado::ParamValue> valores{ado::ParamValue::of(Variant(prg.version)),
                                         ado::ParamValue::of(Variant(prg.forzada ? -1 : 0)),
                                         ado::ParamValue::of(Variant(comentario)), ado::ParamValue::of(Variant(Variable))};
    auto preguntaForzada = [&](const QString& texto) {
        const int r = Ask::buttons(QStringLiteral("Actualizar ") + Variable,
                                   prg.comentario + QLatin1Char('\n') + texto + QStringLiteral("\n¿Qué desea hacer?"),
                                   QStringLiteral("Solo Probar; Actualizar; Cancelar"), 0, 2, 3000);
        if (r == 0) soloProbar_ = true;
        else if (r != 1) Terminar();
        return r;
    };
    if (hayFila) {
        if (actual == prg.version) return true;
        if (actual < prg.version) {
            if (Variable == QLatin1String("FORMULARIOS") && !ActualizarForms()) return true;
            if (actual < QLatin1String("3.5.4")) {
                const QString pregunta = Lineas(
                    {QStringLiteral("Bienvenido a la Versión final 3.5.4 de TelvarSQL"),
                     QStringLiteral("Si continúa con el proceso, deberá Actualizar los binarios en todas las estaciones de trabajo."),
                     QStringLiteral("Si tiene dudas con respecto a los cambios incluidos en ésta actualización, consulte a ") +
                         sesion_.soporte,
                     QStringLiteral("¿Desea continuar?")});
                if (Ask::msgBox(pregunta, vbYesNo, QStringLiteral("ADVERTENCIA!!!")) != vbYes) {
                    Terminar();
                    return false;
                }
                // This build carries no upgrade to 3.5.4: the database stays as it is.
                Ask::msgBox(QStringLiteral("Falló la actualización consulte a ") + sesion_.soporte);
                Terminar();
                return false;
            }
            if (prg.forzada) {
                const int r = preguntaForzada(QStringLiteral("Si Actualiza forzará a todos los Usuarios a Actualizar e esta "
                                                             "version (Si tiene dudas << Solo Probar >>)"));
                if (r == 0) return true;
                if (r != 1) return false;
            }
            cn->executePrepared(QStringLiteral("UPDATE controlversion SET Version = ?, ForzarAct = ?, Comentario = ? "
                                               "WHERE Tipo = ?"),
                                valores);
            return true;
        }
        if (prg.forzada) {
            Advertencia = QStringLiteral("Usted esta usando una version de << ") + Variable +
                          QStringLiteral(" >> incompatible con version actual\nConsulte a Soporte Tecnico");
            return false;
        }
        Advertencia = QStringLiteral("Usted esta usando una version de << ") + Variable +
                      QStringLiteral(" >> anterior puede continuar pero podra experimentar comportamientos inesperados...\n") +
                      prg.comentario;
        return true;
    }
    if (Variable == QLatin1String("FORMULARIOS") && !ActualizarForms()) return false;
    if (prg.forzada) {
        const int r = preguntaForzada(QStringLiteral("Si Actualiza forzará a todos los Usuarios a Actualizar e esta "
                                                     "version(Si tiene dudas << Solo Probar >>)"));
        if (r == 0) return true;
        if (r != 1) return false;
    }
    cn->executePrepared(QStringLiteral("INSERT INTO controlversion (Version, ForzarAct, Comentario, Tipo) VALUES (?, ?, ?, ?)"),
                        valores);
    if (prg.forzada)
        Advertencia = QStringLiteral("Esta actualización exige que todos los PCs de la Red actualizen a la version: ") +
                      prg.version + QStringLiteral(" de [") + Variable + QLatin1Char(']');
    return true;
}

bool TsrUpdateBD::ActualizarForms() {
    try {
        if (ED->ExisteTabla(QStringLiteral("menu")) && ED->ExisteTabla(QStringLiteral("menup"))) return true;
        const int r = Ask::buttons(QStringLiteral("Error TelvarUpdate"),
                                   QStringLiteral("Parece que un intento anterior de actualización Fallo"),
                                   QStringLiteral("Revertir; Solicitar Soporte"), 0, 1, 3500);
        if (r == 0) {
            for (const char* t : {"controlversion", "privilegios", "menu", "menup"})
                ED->ExecuteSQL(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(QLatin1String(t)));
            Ask::msgBox(QStringLiteral("El programa finalizará. Intente de nuevo y si el problema persiste Consulte a Soporte Tecnico"));
            Terminar();
            return false;
        }
        Ask::msgBox(Lineas({QStringLiteral("Consulte a ") + sesion_.soporte + QStringLiteral(": "),
                            QStringLiteral("Modulo: TelvarUpdate"), QStringLiteral("CodigoError: 3001"),
                            QStringLiteral("Descripcion: Fallo Intento de Actualización Anterior")}));
        return true;
    } catch (const VbError&) {
        if (sesion_.depuracion) throw;
        return false;
    }
}

bool TsrUpdateBD::Actualizar(int, const QString& Script, const QString& Descripcion, int NivelReq, bool Mudo) {
    if (sesion_.nivel < NivelReq && !Mudo) {
        Ask::msgBox(QStringLiteral("Debe ingresar con una cuenta de Nivel ") + QString::number(NivelReq) +
                    QStringLiteral(" para poder Actualizar"));
        return false;
    }
    if (!Mudo && Ask::msgBox(QStringLiteral("Esta a punto de Efectuar una Actualización en su Sistema para \n") + Descripcion +
                                 QStringLiteral("\n\n¿Desea Continuar...?"),
                             vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes)
        return false;
    // The scripts of the numbered steps before 3.5 are not part of this build: the step is
    // not run and not recorded.
    Ask::msgBox(QStringLiteral("Ocurrio un error Ejecutando el Script ") + Script);
    return false;
}

bool TsrUpdateBD::CheckUpdate(bool) {
    auto cuerpo = [&]() -> bool {
        auto rs = ED->OpenRS(QStringLiteral("SELECT * FROM check_update;"));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio el Error ") + QString::number(ED->LastErrorNumber()) + QStringLiteral(": ") +
                            ED->LastErrorDesc(),
                        vbCritical, QStringLiteral("Error inexperado"));
            return false;
        }
        QSet<int> hechos;
        for (; !rs->isEOF(); rs->MoveNext()) hechos.insert(rs->Fields()[QStringLiteral("ID")].Value().cLng());
        if (!hechos.contains(1) &&
            !Actualizar(1, QStringLiteral("ActSucursales32"), QStringLiteral("Implementar Sucursales"), 5, false)) {
            Terminar();
            return false;
        }
        if (!hechos.contains(2)) {
            if (!Actualizar(2, QStringLiteral("ActInventario32"), QStringLiteral("actualización inventario Version 3.2"), 5,
                            false)) {
                Terminar();
                return false;
            }
        }
        if (!hechos.contains(4)) {
            if (Actualizar(4, QStringLiteral("06Contabilidad321"), QStringLiteral("Implementar Anulación de Documentos"), 5,
                           false))
                Ask::msgBox(QStringLiteral("Es necesario Ejecutar actualizaciónes Automaticas "));
            else
                Ask::msgBox(QStringLiteral("No se ha podido implementar correctamente la Opcion para Anular Documentos\n"
                                           "Puede continuar pero es posible que obtenga resultados impredecibles"));
        }
        bool menu = hechos.contains(5);
        if (!menu && !MenuOcultable(menu)) return false;
        // Step 6 follows step 5, so that the 3.2 gate still sees a database without step 5.
        if (menu && !hechos.contains(6)) ColumnasEstadoResultados();
        if (menu && !hechos.contains(7)) ColumnasDocumentos();
        if (menu && !hechos.contains(8)) RutinasCuentas();
        if (menu && !hechos.contains(9)) ColumnasCartera();
        return true;
    };
    if (sesion_.depuracion) return cuerpo();
    try {
        return cuerpo();
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description() +
                    QStringLiteral("\nEste no es un Error grave pero debe consultar a ") + sesion_.soporte);
        return false;
    }
}

bool TsrUpdateBD::MenuOcultable(bool& hecho) {
    if (Ask::msgBox(QStringLiteral("Esta a punto de Efectuar una Actualización en su Sistema para \n"
                                   "Implementar opción de ocultar elementos del Menu Principal\n\n¿Desea Continuar...?"),
                    vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes)
        return true;
    const QString fallo = QStringLiteral("No fué posible Actualizar en Menú Principal. \nConsulte a soporte.");
    ED->BEGIN();
    if (!ED->ExecuteSQL(QStringLiteral("ALTER TABLE `menup` ADD COLUMN `VerEnMenu` tinyint(3) unsigned NOT NULL DEFAULT "
                                       "'1' AFTER NombreRpt;")) &&
        !ED->ExisteCampo(QStringLiteral("menup"), QStringLiteral("VerEnMenu"))) {
        ED->ROLLBACK();
        Ask::msgBox(fallo, vbCritical);
        return false;
    }
    try {
        ED->CN()->executePrepared(QStringLiteral("REPLACE INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES "
                                                 "(5, 'Implementar opcion de ocultar opciones del Menu Ppal', ?, Now())"),
                                  {ado::ParamValue::of(Variant(sesion_.usuario))});
    } catch (const std::exception&) {
        ED->ROLLBACK();
        Ask::msgBox(fallo, vbCritical);
        return false;
    }
    hecho = ED->COMMIT();
    Ask::msgBox(hecho ? QStringLiteral("actualización Ok") : QStringLiteral("Fallo actualización"));
    return true;
}

namespace {
// The five credit plans a company starts with (flags: quota, cash first, zero balance, zero
// arrears, authorisation).
const char* const kPlanesCartera =
    "INSERT IGNORE INTO planescartera (IdPlan, Descripcion, ControlCupo, PrimeroContado, ExigirSaldoCero, "
    "ExigirMoraCero, RequiereAut) VALUES ('P01', 'CLIENTES NUEVOS', 0, -1, -1, -1, -1), "
    "('P02', 'CLIENTE RECOMENDADO', -1, 0, 0, -1, -1), ('P03', 'CLIENTE DE CONFIANZA', -1, 0, 0, -1, 0), "
    "('P04', 'VINCULADO COMERCIAL', 0, 0, 0, 0, 0), ('P05', 'EMPLEADO', 0, -1, 0, 0, 0);";
}  // namespace

void TsrUpdateBD::ColumnasEstadoResultados() {
    AgregarColumnas(6, QStringLiteral("Columnas del Estado de Resultados"),
                    {{"estres", "Funcion", "varchar(255) DEFAULT NULL"},
                     {"estres", "CODIGO", "varchar(20) DEFAULT NULL"},
                     {"periodos", "Tipo", "varchar(10) NOT NULL DEFAULT 'ANUAL'"}},
                    QStringLiteral("No fué posible agregar las columnas del Estado de Resultados.\nConsulte a soporte."));
}

void TsrUpdateBD::ColumnasDocumentos() {
    const bool sinNaturaleza = !ED->ExisteCampo(QStringLiteral("subcuentas"), QStringLiteral("Naturaleza"));
    const bool ok = AgregarColumnas(
        7, QStringLiteral("Columnas de documentos, traslados, items y comprobantes"),
        {{"formularios", "IdxSubMod", "tinyint(3) unsigned DEFAULT '0'"},
         {"subcuentas", "Naturaleza", "varchar(7) NOT NULL DEFAULT 'DEBITO'"},
         {"puestos", "PerExNe", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"terceros", "PuestoProd", "tinyint(3) unsigned DEFAULT NULL"},
         {"documentossalida", "Destino", "varchar(15) DEFAULT NULL"},
         {"itemsentradas", "IdSal", "varchar(30) DEFAULT NULL"},
         {"itemssalidas", "Faltante", "float NOT NULL DEFAULT '0'"},
         // An entry transfer stores the sending workstation's name here.
         {"documentosentrada", "CodTercero", "varchar(60) DEFAULT NULL", true},
         {"documentos", "CodTercero", "varchar(60) DEFAULT NULL", true},
         {"comprobantes", "Contrapartida", "varchar(10) DEFAULT NULL"},
         // Journal lines typed in the voucher grid leave empty cells as NULL.
         {"diario", "Debito", "decimal(19,4) DEFAULT '0.0000'", true},
         {"diario", "Credito", "decimal(19,4) DEFAULT '0.0000'", true},
         {"diario", "Cambio", "decimal(19,4) DEFAULT '1.0000'", true},
         {"diario", "Plazo", "smallint(5) unsigned DEFAULT '0'", true},
         {"diario", "CruzarCon", "varchar(30) DEFAULT ''", true}},
        QStringLiteral("No fué posible agregar las columnas de documentos.\nConsulte a soporte."));
    // A new nature column takes each sub-account's nature from the chart, as a new company has it.
    if (ok && sinNaturaleza)
        ED->ExecuteSQL(QStringLiteral(
            "UPDATE subcuentas s JOIN puc p ON p.Codigo = s.IdSubCuenta SET s.Naturaleza = p.NaturalezaCta;"));
}

void TsrUpdateBD::RutinasCuentas() {
    // Only a level-5 account may create routines; the routines act with its rights. The shared
    // accounts get their table-by-table rights at the next administrator's sign-in.
    if (sesion_.nivel < 5) return;
    bool ok = true;
    for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(kSecurityRoutinesFile))))
        ok = ok && ED->ExecuteSQL(s.text);
    if (ok) {
        try {
            ED->CN()->executePrepared(QStringLiteral("REPLACE INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES "
                                                     "(8, 'Rutinas de claves para las cuentas compartidas', ?, Now())"),
                                      {ado::ParamValue::of(Variant(sesion_.usuario))});
            return;
        } catch (const std::exception&) {
        }
    }
    Ask::msgBox(QStringLiteral("No fué posible crear las rutinas de claves de los usuarios.\nConsulte a soporte."), vbCritical);
}

void TsrUpdateBD::ColumnasCartera() {
    const bool ok = AgregarColumnas(
        9, QStringLiteral("Planes de cartera y autorizaciones de crédito"),
        {{"planescartera", "ControlCupo", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"planescartera", "PrimeroContado", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"planescartera", "ExigirSaldoCero", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"planescartera", "ExigirMoraCero", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"planescartera", "RequiereAut", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"clientes", "Cartera", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"documentossal_aut", "FormaPago", "int(10) DEFAULT NULL"},
         {"documentossal_aut", "ValorAut", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
         {"documentossal_aut", "FechaAut", "timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp()"},
         {"documentossal_aut", "Comentario", "varchar(200) NOT NULL DEFAULT ''"}},
        QStringLiteral("No fué posible agregar las columnas de cartera.\nConsulte a soporte."));
    if (!ok) return;
    ED->ExecuteSQL(QString::fromUtf8(kPlanesCartera));
    // Credit forms of older companies are told by their type; the check reads their kind.
    ED->ExecuteSQL(QStringLiteral("UPDATE formaspago SET VariableFP = 'CREDITO' WHERE VariableFP = '' AND "
                                  "UPPER(TipoFormaPago) = 'CREDITO';"));
}

bool TsrUpdateBD::AgregarColumnas(int id, const QString& descripcion, const std::vector<Columna>& columnas,
                                  const QString& fallo) {
    // Databases made before these columns lack them; only an account of level 5 may alter
    // tables, the others leave the step for it.
    if (sesion_.nivel < 5) return false;
    bool ok = true;
    for (const auto& c : columnas) {
        const QString tabla = QString::fromLatin1(c.tabla), campo = QString::fromLatin1(c.campo);
        const bool existe = ED->ExisteCampo(tabla, campo);
        if (existe && !c.ampliar) continue;
        ok = ED->ExecuteSQL(QStringLiteral("ALTER TABLE `") + tabla +
                            (existe ? QStringLiteral("` MODIFY COLUMN `") : QStringLiteral("` ADD COLUMN `")) + campo +
                            QStringLiteral("` ") + QString::fromLatin1(c.definicion) + u';') &&
             ok;
    }
    if (ok) {
        try {
            ED->CN()->executePrepared(QStringLiteral("REPLACE INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES "
                                                     "(?, ?, ?, Now())"),
                                      {ado::ParamValue::of(Variant(id)), ado::ParamValue::of(Variant(descripcion)),
                                       ado::ParamValue::of(Variant(sesion_.usuario))});
            return true;
        } catch (const std::exception&) {
        }
    }
    Ask::msgBox(fallo, vbCritical);
    return false;
}

}  // namespace telvar::schema
