// The structure copy of the year closing: the new database on the destination server, every
// table, view, routine and trigger of the origin as the origin server writes them, and the rights
// of the program's accounts on it.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include "AdoRunner.h"
#include "Ask.h"
#include "CompanyDatabase.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "TsrADO.h"
#include "CuentasBaseNueva.h"
#include "SchemaFiles.h"
#include "SqlScript.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

// Names read from the origin pass through here before they are joined into a statement; a value
// compared in a WHERE, such as the schema name, goes through TsrADO::Literal instead.
QString Q(const QString& nombre) { return TsrADO::Nombre(nombre); }

}  // namespace

// Replaces the destination connection with a fresh one, so anything tied to the old session, such
// as user variables or FOREIGN_KEY_CHECKS, is gone afterwards. An empty baseDatos is used to reach
// the server before the new database exists. BdNueva holds the open connection and ED_Destino the
// runner that opened it, and both are renewed together.
bool cCrearBD::AbrirDestino(const QString& baseDatos) {
    if (BdNueva) BdNueva->Close();
    BdNueva.reset();
    ED_Destino = std::make_unique<TsrADO>();
    // The destination is reached on the origin's port; 3306 stands in when there is no origin
    // runner.
    const QString puerto = ED_Origen ? ED_Origen->Puerto() : QStringLiteral("3306");
    return ED_Destino->AbrirCN(BdNueva, dbaccess::MYSQL50, IPdestino, baseDatos, Usuario, PassWord, puerto);
}

// Gives no return value: a run that cannot start, or that the user declines, is told by Cancelar
// being set before the return. Failures of single objects do not stop the run; they are gathered
// in Warnings and shown once at the end.
void cCrearBD::CrearEstructura(const QString& /*TipoObj*/) {
    // The first connection names no database, because the one to be created may not be there yet.
    if (!AbrirDestino(QString())) {
        Ask::msgBox(QStringLiteral("No hay Acceso al Servidor ") + IPdestino);
        Cancelar = true;
        return;
    }
    const QString nombre = NombreNuevaBD();
    // A missing database is created without asking. For an existing one the user must agree first,
    // since the steps below drop and rebuild the objects whose names match those of the origin.
    if (!ED_Destino->ExisteBD(nombre)) {
        if (!Ejecutar(QStringLiteral("CREATE DATABASE ") + Q(nombre) + QLatin1Char(';'))) {
            Ask::msgBox(QStringLiteral("No se pudo Crear Base de Datos [") + nombre + QLatin1Char(']'));
            Cancelar = true;
            return;
        }
    } else if (Ask::msgBox(QStringLiteral("Ya existe la Base de Datos [") + nombre +
                               QStringLiteral("]\r\nSus tablas y registros serán reemplazados.\r\n¿Desea Continuar?"),
                           vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
        // No leaves the existing database as it is and ends the closing here.
        Cancelar = true;
        return;
    }
    // Connects again with the new database as the default one. The statements that follow use bare
    // object names, so they land in it only because of this second opening.
    if (!AbrirDestino(nombre)) {
        const QString msg = QStringLiteral("No se pudo establecer conexion a << ") + IPdestino +
                            QStringLiteral(" >> La Base de Datos << ") + nombre + QStringLiteral(" >> No se Abrio");
        Ask::msgBox(msg);
        emit MsgStatus(msg);
        Cancelar = true;
        return;
    }

    // Starts the report afresh. Each kind of object has its own counter, but the counts are not
    // shown: errVistas decides whether the views are tried again, and the text the user sees comes
    // from Warnings.
    Warnings.clear();
    long errTablas = 0, errTemporales = 0, errFunciones = 0, errVistas = 0, errProc = 0, errTrig = 0;
    CrearObjs(QStringLiteral("TABLE"), true, errTablas);
    CrearObjs(QStringLiteral("TABLETMP"), true, errTemporales);
    CrearObjs(QStringLiteral("FUNCTION"), true, errFunciones);
    const QString previas = Warnings;
    // Views are tried at most twice. A view refused in the first pass because of another view may
    // succeed once the rest exist. Clearing Warnings drops the first pass's messages, so a view
    // that fails and then succeeds is not reported. errVistas keeps adding up over both passes,
    // which does no harm because two passes are the limit anyway.
    for (int pasada = 0; pasada < 2; ++pasada) {
        Warnings.clear();
        CrearObjs(QStringLiteral("VIEW"), true, errVistas);
        if (errVistas == 0) break;
    }
    Warnings = previas + Warnings;
    // Triggers follow the tables they hang on, and a routine or view used in a trigger body is in
    // place by then.
    CrearObjs(QStringLiteral("PROCEDURE"), true, errProc);
    CrearObjs(QStringLiteral("TRIGGERS"), true, errTrig);
    // The closed-month guards come from the program's own schema, whatever the origin held; in
    // a restored company's new year they run as its objects' account, as the copied objects do.
    try {
        AdoRunner destino(*ED_Destino->CN());
        // cuentaObjetosLista_ becomes true when ConDefinidor has met a restored object and
        // prepared the account, so this test must come after the copies above. For other companies
        // definidor stays empty and the script runs unchanged.
        const QString definidor = cuentaObjetosLista_ ? QStringLiteral("CREATE DEFINER=") + Q(CuentaObjetos(NombreNuevaBD())) +
                                                            QStringLiteral("@`localhost` ")
                                                      : QString();
        // The lookahead matches CREATE and its spaces but leaves the next word alone: CREATE
        // TRIGGER x becomes CREATE DEFINER=... TRIGGER x. A CREATE TABLE, or a CREATE already
        // followed by DEFINER, does not match.
        static const QRegularExpression crear(QStringLiteral("\\bCREATE\\s+(?=PROCEDURE\\b|FUNCTION\\b|TRIGGER\\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
        // The statements run in script order inside one try, so the first that throws ends the
        // loop and the whole script is reported as a single TRIGGERS failure under its file name.
        for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(kClosedMonthsFile)))) {
            QString texto = s.text;
            if (!definidor.isEmpty()) texto.replace(crear, definidor);
            destino.execute(texto);
        }
    } catch (const std::exception& e) {
        FalloObjeto(QStringLiteral("TRIGGERS"), QString::fromLatin1(kClosedMonthsFile), errTrig, QString::fromUtf8(e.what()));
    }

    Estado(QStringLiteral("Actualizando Privilegios de Usuarios..."));
    // Runs before Warnings is examined, so that notes about accounts can be part of the closing
    // message.
    AplicarPrivilegios();

    if (!Warnings.isEmpty()) {
        const QString linea = QStringLiteral("# ") + QString(51, QLatin1Char('-'));
        Ask::msgBox(linea + QStringLiteral("\r\n#          ERRORES CREANDO OBJETOS\r\n") + Warnings + QStringLiteral("\r\n") +
                        linea,
                    vbInformation, QStringLiteral("La Base de Datos << ") + nombre + QStringLiteral(" >> se ha creado con errores"));
    } else {
        // From here on a row added to these two tables without an IdPeriodo takes the new year's
        // opening period. The origin's definition, copied as it was, carries whatever default the
        // old year had.
        for (const char* tabla : {"documentossalida", "documentosentrada"})
            Ejecutar(QStringLiteral("ALTER TABLE ") + QLatin1String(tabla) +
                     QStringLiteral(" CHANGE COLUMN IdPeriodo IdPeriodo VarChar(5) DEFAULT '") + PeriodoInicial() +
                     QStringLiteral("';"));
        Ask::msgBox(QStringLiteral("La base de datos se ha Creado Correctamente"));
    }
    // CrearTablasVistas raises this flag for each object it handles. The early returns above all
    // come before that point, so they have nothing to lower.
    Procesando = false;
}

// Counts the failure in the caller's own counter and notes one line for it. An empty causa leaves
// the line without a reason, for cases where no statement reached the server.
void cCrearBD::FalloObjeto(const QString& tipo, const QString& nombre, long& Errores, const QString& causa) {
    ++Errores;
    QString linea = QStringLiteral("Error creando el Objeto << ") + tipo + QStringLiteral(": ") + nombre + QStringLiteral(" >>");
    if (!causa.isEmpty()) linea += QStringLiteral(" ") + causa;
    Anotar(linea);
}

// Sends each kind of object to the method that can copy it. TABLE, TABLETMP and VIEW share one, as
// they share the listing. An unknown word, or a missing connection, does nothing and counts no
// error.
void cCrearBD::CrearObjs(const QString& TipoObj, bool /*Replace*/, long& Errores) {
    if (!ED_Origen || !ED_Destino) return;
    if (TipoObj == QLatin1String("TABLE") || TipoObj == QLatin1String("TABLETMP") || TipoObj == QLatin1String("VIEW"))
        CrearTablasVistas(TipoObj, Errores);
    else if (TipoObj == QLatin1String("FUNCTION") || TipoObj == QLatin1String("PROCEDURE"))
        CrearRutinas(TipoObj, Errores);
    else if (TipoObj == QLatin1String("TRIGGERS"))
        CrearTriggers(Errores);
}

void cCrearBD::CrearTablasVistas(const QString& TipoObj, long& Errores) {
    const bool tabla = TipoObj == QLatin1String("TABLE");
    const bool temporal = TipoObj == QLatin1String("TABLETMP");
    const QString lista = QStringLiteral("SELECT * FROM information_schema.TABLES WHERE TABLE_TYPE = '") +
                          (tabla ? QStringLiteral("BASE TABLE") : QStringLiteral("VIEW")) +
                          QStringLiteral("' AND TABLE_SCHEMA = ") + TsrADO::Literal(NombreBdMaster) +
                          QStringLiteral(" ORDER BY TABLE_NAME;");
    auto rs = ED_Origen->OpenRS(lista);
    if (!rs) {
        ++Errores;
        Ask::msgBox(QStringLiteral("No se pudo Obtener la Estructura de la Base de Datos Origen"));
        return;
    }
    if (rs->RecordCount() == 0) return;
    // Tables are created in name order, so one may refer to another that comes later in the
    // alphabet; with the checks on, MySQL would refuse it. The setting belongs to this session,
    // and its former value is kept in a user variable of the same session.
    Ejecutar(QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS"));
    Ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;"));
    for (; !rs->isEOF(); rs->MoveNext()) {
        QCoreApplication::processEvents();
        Procesando = true;
        const QString nombre = (*rs)["TABLE_NAME"].Value().toText();
        const QString tipo = temporal ? TipoObj : (tabla ? QStringLiteral("TABLE") : QStringLiteral("VIEW"));
        const QString aviso = QStringLiteral("Creando ") + TipoObj + QStringLiteral(" [") + nombre + QLatin1Char(']');
        Estado(aviso);
        emit MsgStatus(aviso);
        if (temporal) {
            // DESCRIBE makes the origin resolve the view, so it fails when a table or column
            // beneath it has gone. That is how obsolete views are found.
            auto campos = ED_Origen->OpenRS(QStringLiteral("DESCRIBE ") + Q(nombre));
            if (!campos) {
                // Remembered for the VIEW mode, where creating this same view is expected to fail
                // and is then not reported again.
                VistasErr.insert(nombre);
                ++Errores;
                if (Ask::msgBox(QStringLiteral("No se pudo obtener la estructura de la Vsita [") + nombre +
                                    QStringLiteral("]\r\nEs muy probable que se trate de una Vista Obsoleta; Se \r\nsugiere "
                                                   "omitir este error\r\n¿Deasea continuar de todas maneras?"),
                                vbYesNo, QStringLiteral("Error Obteniendo vista")) != vbYes)
                    return;
                continue;
            }
            QStringList columnas;
            for (; !campos->isEOF(); campos->MoveNext())
                columnas << Q((*campos)["Field"].Value().toText()) + QLatin1Char(' ') + (*campos)["Type"].Value().toText();
            SentenciaSQL = QStringLiteral("CREATE TABLE ") + Q(nombre) + QStringLiteral(" ( \r\n") +
                           columnas.join(QStringLiteral(", \r\n")) + QStringLiteral("\r\n) ENGINE=InnoDB");
            Ejecutar(QStringLiteral("DROP TABLE IF EXISTS ") + Q(nombre) + QLatin1Char(';'));
            Ejecutar(QStringLiteral("DROP VIEW  IF EXISTS ") + Q(nombre) + QLatin1Char(';'));
            if (!Ejecutar(SentenciaSQL)) {
                ++Errores;
                if (Ask::msgBox(QStringLiteral("No se pudo crear la Tabla Temporal [ ") + nombre +
                                    QStringLiteral(" ] en la Base de Datos Nueva\r\n¿Desea continuar de todas maneras?"),
                                vbYesNo, QStringLiteral("Error Creando Objetos...")) != vbYes)
                    return;
            }
            continue;
        }
        auto def = ED_Origen->OpenRS(QStringLiteral("SHOW CREATE ") + tipo + QLatin1Char(' ') + Q(nombre));
        if (!def || def->RecordCount() == 0) {
            ++Errores;
            Ask::msgBox(QStringLiteral("No se pudo obtener la estructura del Objeto [") + tipo + QStringLiteral("].[") + nombre +
                        QLatin1Char(']'));
            return;
        }
        if (!tabla) Ejecutar(QStringLiteral("DROP TABLE IF EXISTS ") + Q(nombre) + QLatin1Char(';'));
        Ejecutar(QStringLiteral("DROP ") + tipo + QStringLiteral(" IF EXISTS ") + Q(nombre) + QLatin1Char(';'));
        // Column 0 of SHOW CREATE TABLE or SHOW CREATE VIEW is the name and column 1 the
        // definition. A table has no definer, so its text skips ConDefinidor.
        const QString texto = tabla ? CampoBlob(*def, 1) : ConDefinidor(CampoBlob(*def, 1));
        // A view over a vanished table was reported when its columns could not be read.
        if ((texto.isEmpty() || !Ejecutar(texto)) && !(tipo == QLatin1String("VIEW") && ExisteVistaErr(nombre)))
            FalloObjeto(tipo, nombre, Errores, ED_Destino->LastErrorDesc());
    }
    Ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS"));
    emit MsgStatus(QStringLiteral("Proceso terminado."));
}

// TipoObj serves both as the ROUTINE_TYPE to look for and as the keyword in SHOW CREATE and DROP,
// so it must be exactly FUNCTION or PROCEDURE.
void cCrearBD::CrearRutinas(const QString& TipoObj, long& Errores) {
    auto rs = ED_Origen->OpenRS(QStringLiteral("SELECT * FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = ") +
                                TsrADO::Literal(NombreBdMaster) + QStringLiteral(" AND ROUTINE_TYPE = '") + TipoObj +
                                QStringLiteral("' ORDER BY ROUTINE_NAME;"));
    if (!rs) {
        ++Errores;
        Ask::msgBox(QStringLiteral("No se pudo obtener la estructura de [") + TipoObj +
                    QStringLiteral("S] de la Base de Datos Origen"));
        return;
    }
    for (; !rs->isEOF(); rs->MoveNext()) {
        // The name as the origin keeps it: the definition takes the letter case of the request.
        const QString nombre = (*rs)["ROUTINE_NAME"].Value().toText();
        auto def = ED_Origen->OpenRS(QStringLiteral("SHOW CREATE ") + TipoObj + QLatin1Char(' ') + Q(nombre));
        if (!def || def->RecordCount() == 0) {
            ++Errores;
            Ask::msgBox(QStringLiteral("No se pudo obtener la estructura del Objeto [") + TipoObj + QStringLiteral("].[") +
                        nombre + QLatin1Char(']'));
            return;
        }
        // CREATE does not overwrite a routine, so one left by an earlier run has to be dropped
        // first.
        Ejecutar(QStringLiteral("DROP ") + TipoObj + QStringLiteral(" IF EXISTS ") + Q(nombre) + QLatin1Char(';'));
        // The whole definition as the server writes it: never cut and pieced together.
        const QString texto = ConDefinidor(CampoBlob(*def, 2));
        // The trim matters because CampoBlob puts a line break before long values, so an empty
        // definition can arrive as a bare line break. In that case no CREATE ran, and
        // LastErrorDesc would speak of some other statement, so no cause is given.
        if (texto.trimmed().isEmpty() || !Ejecutar(texto))
            FalloObjeto(TipoObj, nombre, Errores, texto.trimmed().isEmpty() ? QString() : ED_Destino->LastErrorDesc());
    }
}

void cCrearBD::CrearTriggers(long& Errores) {
    // Without a FROM clause this lists the triggers of the origin connection's current database.
    // Unlike the routines, each one is put together again from the columns of this list.
    auto rs = ED_Origen->OpenRS(QStringLiteral("SHOW TRIGGERS;"));
    if (!rs) {
        ++Errores;
        Ask::msgBox(QStringLiteral("No se pudo obtener la estructura de [TRIGGERS] de la Base de Datos Origen"));
        return;
    }
    for (; !rs->isEOF(); rs->MoveNext()) {
        const QString nombre = (*rs)["Trigger"].Value().toText();
        // A restored company's trigger runs as its objects' account: the new year's does so as
        // the new year's, never as the account that closes the year.
        static const QRegularExpression objetos(QStringLiteral("^(tvobj_[0-9a-f]{24})@localhost$"));
        // The Definer column reads account@host without quotes. For tvobj_ plus 24 hex digits and
        // @localhost, captured(1) is the account without its host. Any other definer gives no
        // match and the CREATE gets no DEFINER clause, so MySQL makes the account that runs it the
        // definer.
        const QRegularExpressionMatch restaurado = objetos.match((*rs)["Definer"].Value().toText());
        const QString sql = ConDefinidor(
            QStringLiteral("CREATE ") +
            (restaurado.hasMatch() ? QStringLiteral("DEFINER=") + Q(restaurado.captured(1)) + QStringLiteral("@`localhost` ") : QString()) +
            QStringLiteral("TRIGGER ") + Q(nombre) + QLatin1Char(' ') + (*rs)["Timing"].Value().toText() + QLatin1Char(' ') +
            (*rs)["Event"].Value().toText() + QStringLiteral(" ON ") + Q((*rs)["Table"].Value().toText()) +
            QStringLiteral(" \r\nFOR EACH ROW ") + (*rs)["Statement"].Value().toText());
        Ejecutar(QStringLiteral("DROP TRIGGER IF EXISTS ") + Q(nombre) + QLatin1Char(';'));
        if (!Ejecutar(sql)) FalloObjeto(QStringLiteral("TRIGGERS"), nombre, Errores, ED_Destino->LastErrorDesc());
    }
}

// A restored company's views, routines and triggers run as the locked account of its database
// alone, which holds no right on the new year: there they run as the new year's, made with its
// rights at the first object that needs it.
QString cCrearBD::ConDefinidor(const QString& texto) {
    // ConCuentaObjetos gives the text back unchanged when there is no account to exchange, and
    // that equality is the test for whether this object needs the new account at all.
    const QString r = ConCuentaObjetos(texto, NombreNuevaBD());
    if (r == texto || cuentaObjetosLista_) return r;
    try {
        // Done before the text is returned, because the caller executes it at once and the definer
        // should exist with its rights by then.
        PrepararCuentaObjetos(*BdNueva, NombreNuevaBD());
        // Set after the preparation has succeeded, so a failure leaves it false and the next
        // restored object tries again. CrearEstructura also reads it to choose the definer of the
        // closed-month guards.
        cuentaObjetosLista_ = true;
    } catch (const std::exception& e) {
        Anotar(QStringLiteral("No se pudo preparar la cuenta de los objetos restaurados: ") + QString::fromUtf8(e.what()));
    }
    return r;
}

// Every user of the origin gets rights on the new database by GRANT, as on the company it
// came from.
void cCrearBD::AplicarPrivilegios() {
    auto usuarios = ED_Origen->OpenRS(QStringLiteral("SELECT IdUsuario FROM usuarios"));
    if (!usuarios) return;
    QStringList lista;
    for (; !usuarios->isEOF(); usuarios->MoveNext()) lista << (*usuarios)["IdUsuario"].Value().toText();
    QStringList omitidas;
    // Account problems come back in two ways, as one text and as a list of omitted accounts. Both
    // are noted and neither stops the closing.
    const QString notas = DerechosCuentas(*ED_Destino, lista, NombreNuevaBD(), &omitidas);
    if (!notas.isEmpty()) Anotar(notas);
    for (const QString& o : omitidas) Anotar(o);
}

bool cCrearBD::ExisteVistaErr(const QString& StrTabla) const { return VistasErr.contains(StrTabla); }

// Reads one column as text and answers with an empty string for anything it cannot give: an index
// out of range, a null, an empty value or an exception. Callers take empty to mean there is no
// definition to run.
QString cCrearBD::CampoBlob(ado::Recordset& rs, int IdxCampoRet, const QString& CampoRet) {
    try {
        const ado::Fields campos = rs.Fields();
        // With two columns the valid indexes are 0 and 1, so asking for 2 returns empty instead of
        // throwing.
        if (IdxCampoRet < 0 || IdxCampoRet >= campos.Count()) return {};
        const ado::Field f = campos.Item(IdxCampoRet);
        const int tipo = f.Type();
        const Variant v = CampoRet.isEmpty() ? f.Value() : campos.Item(CampoRet).Value();
        if (v.isNull() || v.isEmpty()) return {};
        if (tipo == ado::adLongVarChar || tipo == ado::adLongVarWChar || tipo == ado::adVarBinary ||
            tipo == ado::adLongVarBinary) {
            // Long values are read whole; the text starts on a line of its own.
            const QString texto = v.type() == VarType::ByteArray ? QString::fromUtf8(v.bytesValue()) : v.toText();
            return QStringLiteral("\r\n") + texto;
        }
        return v.toText();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace telvar::schema
