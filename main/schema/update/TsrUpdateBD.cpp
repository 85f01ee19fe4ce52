/*
 * Brings a company's database up to the structure the program expects and turns away databases too
 * old for that. RevisarVersion30 and RevisarVersion32 are the gates; CompararVersiones sets the
 * session's versions against the controlversion rows and may start the whole 3.5.4 upgrade;
 * CheckUpdate applies the numbered steps that check_update does not list yet. A step writes its
 * number only after its work went through, so an unfinished one is tried again on the next run.
 * The methods share one database object and the session, whose access level decides what may be
 * altered. CheckUpdate reads check_update first, so that table must exist by then.
 */
#include "TsrUpdateBD.h"

#include <optional>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "AdaptadoresTsrADO.h"
#include "Ask.h"
#include "CompanyDatabase.h"
#include "Connection.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "Provisional.h"
#include "Recordset.h"
#include "SchemaFiles.h"
#include "Scripts.h"
#include "SqlScript.h"
#include "ServerGrants.h"
#include "SqlText.h"
#include "Tablas.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrCadenas.h"
#include "VbError.h"
#include "VisorTexto.h"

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

// The script runner reads CR LF lines; texts read from files and resources may have bare LF.
QString LineasCrLf(QString texto) {
    // The two replacements must stay in this order. Folding CR LF to LF first lets mixed input
    // through unharmed: "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc". With the second
    // replacement alone, a line that already ended in CR LF would get a second CR.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\n', kCRLF);
    return texto;
}

// Splits on the character U+00AC. "3.5.5 ¬ -1 ¬ Provisional" gives version "3.5.5", forzada true
// because -1 is not zero, and comentario "Provisional". Missing pieces keep their defaults, so an
// empty text yields an empty version that is not forced. A flag that is no number converts to 0
// and also counts as not forced. Whatever follows a third separator is dropped, so a comment
// cannot contain that character.
Entrada LeerEntrada(const QString& texto) {
    const QStringList c = texto.split(QChar(0x00AC));
    Entrada e;
    e.version = c.value(0).trimmed();
    if (c.size() >= 2 && !c[1].trimmed().isEmpty()) e.forzada = c[1].trimmed().toDouble() != 0;
    if (c.size() >= 3) e.comentario = c[2].trimmed();
    return e;
}

}  // namespace

// The methods use ed without testing it, so the caller must pass an object that is not null and
// that stays alive as long as they are called. The session is taken by value and moved in: later
// changes to the caller's copy are not seen here.
TsrUpdateBD::TsrUpdateBD(dbaccess::TsrADO* ed, Sesion sesion)
    : ED(ed), TablasBD(std::make_unique<scripts::Tablas>()), sesion_(std::move(sesion)) {}
// Defaulted here and not in the header because Tablas.h is included here: destroying an object
// held by a std::unique_ptr needs its complete type. The move constructor below is kept beside it
// for the same reason.
TsrUpdateBD::~TsrUpdateBD() = default;
TsrUpdateBD::TsrUpdateBD(TsrUpdateBD&&) noexcept = default;

// Only leaves the statement text in SentenciaSQL; nothing is sent to the server. The value
// returned is a constant false and says nothing about the text.
bool TsrUpdateBD::TextoAlterTerceros() {
    SentenciaSQL = Lineas({QStringLiteral("ALTER TABLE `terceros` "),
                           QStringLiteral("CHANGE COLUMN `Nombre` `Nombre` varchar(35) DEFAULT '',"),
                           QStringLiteral("CHANGE COLUMN `Apellido` `Apellido` varchar(60) DEFAULT '';")});
    return false;
}

// The flag is raised before the callback runs, so it is set even if the callback does not come
// back. If the callback does return, or none was given, execution simply goes on after this call;
// callers therefore have to return on their own, and CompararVersiones tests terminado_ to stop
// its loop.
void TsrUpdateBD::Terminar() {
    terminado_ = true;
    if (sesion_.terminarPrograma) sesion_.terminarPrograma();
}

// Gives the CREATE TABLE text for check_update, in whatever letter case the name is asked for, and
// an empty string for other names. The primary key on ID is what lets the steps use REPLACE INTO:
// recording a step a second time overwrites its row instead of adding another.
QString TsrUpdateBD::StrObjDef(const QString& NombreObj) {
    if (NombreObj.toLower() != QLatin1String("check_update")) return QString();
    return Lineas({QStringLiteral("CREATE TABLE `check_update` ( "), QStringLiteral("  `ID` Int(10) NOT NULL DEFAULT 0, "),
                   QStringLiteral("  `Descripcion` varchar(100) NOT NULL DEFAULT '', "),
                   QStringLiteral("  `Usuario` varchar(15) NOT NULL DEFAULT '', "),
                   QStringLiteral("  `FechaHora` datetime  DEFAULT NULL, "), QStringLiteral("  PRIMARY KEY (`ID`) "),
                   QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=latin1 ")});
}

// Works only when called with an empty name; any other name returns at once. The result is true on
// every path, failures included, so it cannot be used to tell success: existeCheck_ says whether
// check_update is there, and ScriptOk receives the outcome of the configuration script.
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
    // The level is tested only now, after check_update has been dealt with: that table is created
    // at any level, while configuracion needs level 5. A lower account gets the notice on each
    // call until the table exists.
    if (sesion_.nivel < 5) {
        Ask::msgBox(QStringLiteral("Debe ingresar con una cuenta de Nivel 5 para poder crear la tabla << configuracion >>. ") +
                    kCRLF + QStringLiteral("Esto es necesario para poder crear Articulos."));
        return true;
    }
    // The configuration script: the table, the product-code scheme and the wider names of
    // third parties; the statements marked to ignore errors may fail without stopping it.
    ArchivoScript = Provisional::RutaRecurso(QStringLiteral("ActualizarConfiguracion"), QStringLiteral("CONFIGAPP"));
    QString texto =
        LineasCrLf(Provisional::LeerRecursoTexto(QStringLiteral("ActualizarConfiguracion"), QStringLiteral("CONFIGAPP")));
    ScriptOk = true;
    if (!texto.isEmpty()) ED->ExecuteScript(QString(), texto, ScriptOk);
    // The script creates tables on its own, without a call to AddNombreTabla for each, so the
    // whole list of table names is loaded again.
    ED->CargarListaTablas();
    return true;
}

// The presence of controlversion is taken as the sign of version 3.0 or later; its contents are
// not looked at here. When it is missing the program is asked to end, and the false tells the
// caller not to go on with the other checks.
bool TsrUpdateBD::RevisarVersion30() {
    if (ED->ExisteTabla(QStringLiteral("controlversion"))) return true;
    Mensaje = Lineas({QStringLiteral("Esta Base de Datos pertenece a Una version Anterior a la 3.0"),
                      QStringLiteral("Si desea Actualizar a esta Nueva Version primero Actualize a Version 3.0"),
                      QStringLiteral("Si tiene dudas respecto al procedimiento consulte a Soporte Tecnico")});
    Ask::msgBox(Mensaje, vbInformation, kMuyAntigua);
    Terminar();
    return false;
}

// The argument is both shown to the user and used to pick the advice. "Anterior a la 3.2" begins
// with "Anterior", so the user is sent to "Version 3.2"; "3.2 incompleta" does not, so the advice
// becomes "una Version 3.2 mas reciente". The result is a constant false, which lets the callers
// write return Refusar(...).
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
    // Only the highest recorded step counts. Rows 1, 2 and 4 give 4 and are refused as incomplete;
    // rows up to 6 give 6 and pass; an empty table returns no row and is refused as well. This is
    // why no step above 5 may be recorded before step 5: its number alone would open the gate.
    if (rs->RecordCount() == 1 && rs->Fields()[0].Value().cLng() >= 5) {
        rs->Close();
        return true;
    }
    return Refusar(QStringLiteral("3.2 incompleta"));
}

// Compares the executable, the database and the forms in that order and stops at the first one
// that cannot go on. A stop comes in two forms: the check ended the program itself and terminado_
// is set, or it returned false and left its reason in TextoAdvertencia, which is shown here.
// Notices that do not stop anything are gathered in Mensaje and shown together at the end.
bool TsrUpdateBD::CompararVersiones() {
    TextoAdvertencia.clear();
    Mensaje.clear();
    const char* const tipos[] = {"Ejecutable", "BaseDatos", "Formularios"};
    for (const char* t : tipos) {
        QString tipo = QString::fromLatin1(t);
        // CompararVersion takes tipo by reference and turns it into capitals, which is why the
        // test further down compares with "EJECUTABLE" although the list above spells it
        // "Ejecutable".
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

// Orders versions component by component; callers may rely on the sign only, as the text
// comparison need not return exactly -1 or 1. "3.5.10" against "3.5.4" gives 1 because 10 > 4,
// where a plain text comparison would put it first. A missing or empty component counts as 0, so
// "3.5" equals "3.5.0". "3.5.4b" against "3.5.4" compares "4b" with "4" as text and comes out
// greater.
int TsrUpdateBD::CompararNumeros(const QString& a, const QString& b) {
    const QStringList x = a.trimmed().split(u'.'), y = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const QString p = x.value(i).trimmed(), q = y.value(i).trimmed();
        bool okP = true, okQ = true;
        const qlonglong n = p.isEmpty() ? 0 : p.toLongLong(&okP), m = q.isEmpty() ? 0 : q.toLongLong(&okQ);
        // A component that is no number ("3.5.4b") still orders, as text.
        const int c = okP && okQ ? (n < m ? -1 : n > m ? 1 : 0) : QString::compare(p, q, Qt::CaseInsensitive);
        if (c) return c;
    }
    return 0;
}

// True means the program may go on, false that it may not. The row for the type is weighed against
// the session's entry: equal versions change nothing, an older row is upgraded, a newer row is
// refused or only warned about, and a missing row is inserted. Both parameters are also results:
// Variable comes back in capitals, and Advertencia is written only on the paths that have
// something to say, so its former text otherwise remains.
bool TsrUpdateBD::CompararVersion(QString& Variable, QString& Advertencia) {
    Variable = Variable.toUpper();
    const Entrada prg = LeerEntrada(sesion_.versiones.value(Variable));
    const QString comentario = prg.comentario.left(100);
    auto rsv = ED->OpenRS(QStringLiteral("SELECT * FROM controlversion WHERE Tipo = ") +
                              ado::sqlLiteral(Variable, ado::SqlQuote::Escaped),
                          ado::adLockOptimistic, ado::adOpenStatic);
    if (!rsv) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Comprando la Version Actual del Sistema"));
        return false;
    }
    const bool hayFila = !rsv->isEOF();
    const QString actual = hayFila ? rsv->Fields()[QStringLiteral("Version")].Value().toText() : QString();
    auto cn = ED->CN();
    // One list serves both statements below, so its order is fixed: Version, ForzarAct,
    // Comentario, Tipo. In the UPDATE the last value fills the WHERE, in the INSERT it is the last
    // column named. A forced version is stored as -1, not as 1.
    const QList<ado::ParamValue> valores{ado::ParamValue::of(Variant(prg.version)),
                                         ado::ParamValue::of(Variant(prg.forzada ? -1 : 0)),
                                         ado::ParamValue::of(Variant(comentario)), ado::ParamValue::of(Variant(Variable))};
    // Answer 0 (only try) sets soloProbar_ and lets the caller go on without touching
    // controlversion, so the question returns at the next start. Answer 1 lets the caller write
    // the row. Any other answer ends the program, and the callers then return false.
    auto preguntaForzada = [&](const QString& texto) {
        const int r = Ask::buttons(QStringLiteral("Actualizar ") + Variable,
                                   prg.comentario + QLatin1Char('\n') + texto + QStringLiteral("\n¿Qué desea hacer?"),
                                   QStringLiteral("Solo Probar; Actualizar; Cancelar"), 0, 2, 3000);
        if (r == 0) soloProbar_ = true;
        else if (r != 1) Terminar();
        return r;
    };
    if (hayFila) {
        // A negative value means that the database is behind the program. With "3.5.3" in the row
        // and "3.5.5" in the program the result is -1 and the upgrade branch runs; with "3.5.6" in
        // the row it is 1 and the program is the one behind.
        const int orden = CompararNumeros(actual, prg.version);
        if (orden == 0) return true;
        if (orden < 0) {
            // When ActualizarForms answers false the version row is left as it was, so the
            // comparison comes up again next time. If it ended the program, the true returned here
            // does no harm: CompararVersiones looks at terminado_ before it looks at the result.
            if (Variable == QLatin1String("FORMULARIOS") && !ActualizarForms()) return true;
            // Only rows below 3.5.4 need the structural upgrade. A row at "3.5.3" enters this
            // branch with its confirmation, backup and scripts; a row at exactly "3.5.4" compares
            // as 0 and falls through to the plain UPDATE of its version further down.
            if (CompararNumeros(actual, QStringLiteral("3.5.4")) < 0) {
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
                // Schema statements commit on the server as they run: without a copy first a
                // failure midway could not be undone.
                QString error;
                const QString respaldo = Respaldar(error);
                if (respaldo.isEmpty()) {
                    Ask::msgBox(Lineas({QStringLiteral("No fue posible hacer la copia de seguridad de la base de datos; no "
                                                       "se actualizó nada."),
                                        error, QStringLiteral("Consulte a ") + sesion_.soporte}));
                    Terminar();
                    return false;
                }
                // rsv is handed over because the upgrade reads it to choose between inserting and
                // updating the version rows, and reads it again once they are saved. From a
                // failure there is no way on: the message names the folder of the copy just taken,
                // and the program ends.
                if (ActualizarVersion354(rsv, Variable, prg.version, prg.forzada, comentario)) return true;
                Ask::msgBox(Lineas({QStringLiteral("Falló la actualización consulte a ") + sesion_.soporte,
                                    QStringLiteral("Los cambios de estructura ya hechos quedan en la base de datos; al "
                                                   "repetir la actualización se omiten."),
                                    QStringLiteral("Copia de seguridad tomada antes de actualizar: ") + respaldo}));
                Terminar();
                return false;
            }
            // From 3.5.4 on, moving to a newer version changes no structure here, only the row. A
            // forced version asks first because the row is shared by all the workstations; one
            // that is not forced is written without a question.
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
        // Here the row is newer than the program, for instance "3.5.6" against "3.5.5". A forced
        // entry makes this a refusal, whose text CompararVersiones shows before ending the
        // program; otherwise the text is only a warning and work continues. The row is not changed
        // in either case.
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
    // Without a row for the type there is nothing to compare, so the session's version is inserted
    // as the starting point. Unlike the branch for an older row, a refusal by ActualizarForms is
    // returned as false here.
    if (Variable == QLatin1String("FORMULARIOS") && !ActualizarForms()) return false;
    if (prg.forzada) {
        const int r = preguntaForzada(QStringLiteral("Si Actualiza forzará a todos los Usuarios a Actualizar e esta "
                                                     "version(Si tiene dudas << Solo Probar >>)"));
        if (r == 0) return true;
        if (r != 1) return false;
    }
    cn->executePrepared(QStringLiteral("INSERT INTO controlversion (Version, ForzarAct, Comentario, Tipo) VALUES (?, ?, ?, ?)"),
                        valores);
    // The text goes back together with true, so CompararVersiones treats it as a notice and
    // carries on.
    if (prg.forzada)
        Advertencia = QStringLiteral("Esta actualización exige que todos los PCs de la Red actualizen a la version: ") +
                      prg.version + QStringLiteral(" de [") + Variable + QLatin1Char(']');
    return true;
}

// Takes the absence of menu or menup as the trace of an upgrade that broke off. Reverting sets the
// tables aside, ends the program and returns false; asking for support shows the error details and
// returns true, so the caller goes on to its version row. A VbError gives false, except in a
// debugging session, where it is thrown on to the caller.
bool TsrUpdateBD::ActualizarForms() {
    try {
        if (ED->ExisteTabla(QStringLiteral("menu")) && ED->ExisteTabla(QStringLiteral("menup"))) return true;
        const int r = Ask::buttons(QStringLiteral("Error TelvarUpdate"),
                                   QStringLiteral("Parece que un intento anterior de actualización Fallo"),
                                   QStringLiteral("Revertir; Solicitar Soporte"), 0, 1, 3500);
        if (r == 0) {
            // The half-made tables are set aside under a dated name, never dropped: what they
            // hold may be all that is left of the menus and permissions.
            const QString sufijo = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
            // The suffix was taken once, before the loop, so the tables set aside in one go carry
            // the same stamp and can be told apart from those of another attempt. Tables that do
            // not exist are passed over, as any of the four may be the one that is missing.
            for (const char* t : {"controlversion", "privilegios", "menu", "menup"}) {
                const QString tabla = QString::fromLatin1(t);
                if (!ED->ExisteTabla(tabla)) continue;
                ED->ExecuteSQL(QStringLiteral("RENAME TABLE `") + tabla + QStringLiteral("` TO `") + tabla +
                               QStringLiteral("_respaldo_") + sufijo + QStringLiteral("`;"));
            }
            // The renames went to the server as plain statements, so the list of table names is
            // loaded again to drop the old names and take in the new ones.
            ED->CargarListaTablas();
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

// Carries out one step that has its own script: level, confirmation, parameters, execution and
// record. Mudo leaves out the level test as well as the question, but the messages at the end
// still appear. False covers a level too low, a refusal by the user and a failed script alike; the
// caller cannot tell them apart.
bool TsrUpdateBD::Actualizar(int ID, const QString& Script, const QString& Descripcion, int NivelReq, bool Mudo) {
    if (sesion_.nivel < NivelReq && !Mudo) {
        Ask::msgBox(QStringLiteral("Debe ingresar con una cuenta de Nivel ") + QString::number(NivelReq) +
                    QStringLiteral(" para poder Actualizar"));
        return false;
    }
    if (!Mudo && Ask::msgBox(QStringLiteral("Esta a punto de Efectuar una Actualización en su Sistema para \n") + Descripcion +
                                 QStringLiteral("\n\n¿Desea Continuar...?"),
                             vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes)
        return false;
    // The tables the update may alter are read afresh by whatever generates rows after it.
    scripts::OlvidarDefiniciones();
    const QString registro = QStringLiteral("REPLACE INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES(") +
                             QString::number(ID) + QStringLiteral(" , ") + ado::sqlLiteral(Descripcion, ado::SqlQuote::Escaped) +
                             QStringLiteral(", ") + ado::sqlLiteral(sesion_.usuario, ado::SqlQuote::Escaped) +
                             QStringLiteral(", NOW());");
    // A file of the program folder's SCRIPTS takes the place of the embedded script.
    const QString archivo = sesion_.carpetaPrograma.isEmpty()
                                ? QString()
                                : QDir(sesion_.carpetaPrograma).filePath(QStringLiteral("SCRIPTS/") + Script + QStringLiteral(".sql"));
    auto& scripts = scripts::Scripts::Global();
    // For the script "ActSucursales32" the file looked for is SCRIPTS/ActSucursales32.sql. With no
    // program folder in the session, or no such file in it, the embedded resource of the same name
    // is used.
    const scripts::ScriptPtr scr = !archivo.isEmpty() && QFileInfo::exists(archivo)
                                       ? scripts.IdScr(Script, QStringLiteral("FILE"), archivo)
                                       : scripts.IdScr(Script, QStringLiteral("RES"));
    // Remains false when the script is not found, when it generates only blank text and when it
    // fails, so the three cases end in the same message and leave the step unrecorded.
    bool terminado = false;
    if (scr) {
        // Parameters are set only if the script declares them; a null pointer means that it does
        // not. The fiscal year is passed as two digits: " 2024 " is trimmed, cut to its first four
        // characters "2024", and its last two, "24", are used.
        if (TsrParametro* p = scr->ObtenerParametro(QStringLiteral("ANOFISCAL")))
            p->setValor(Variant(sesion_.anioFiscal.trimmed().left(4).right(2)));
        if (TsrParametro* p = scr->ObtenerParametro(QStringLiteral("FechaCorte")))
            p->setValor(Variant(GeneralPRG::FechaSQL(sesion_.fechaProg)));
        // The text must be generated after the parameters have been set and before StrSQL is read,
        // since StrSQL is what this call leaves behind with the values in place.
        scripts.GenerarSQL(*scr);
        QString texto = LineasCrLf(scr->StrSQL);
        // The step's record commits with its script, or neither does.
        if (!texto.trimmed().isEmpty()) ED->ExecuteScript(QString(), texto, terminado, true, registro);
    }
    if (terminado) {
        GeneralPRG::AvisoEstado(QStringLiteral("Se ha ejecutado el Script << ") + Script +
                                  QStringLiteral(" >> de manera exitosa"));
        return true;
    }
    Ask::msgBox(QStringLiteral("Ocurrio un error Ejecutando el Script ") + Script);
    return false;
}

// Applies the pending steps in the order written here. Steps 1, 2 and 5 can stop the run; a
// failure in another step shows its message, leaves the step unrecorded, and the next ones still
// run. A true result therefore means that the run reached its end, not that nothing is left to do.
// The argument is not used.
bool TsrUpdateBD::CheckUpdate(bool) {
    auto cuerpo = [&]() -> bool {
        auto rs = ED->OpenRS(QStringLiteral("SELECT * FROM check_update;"));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrio el Error ") + QString::number(ED->LastErrorNumber()) + QStringLiteral(": ") +
                            ED->LastErrorDesc(),
                        vbCritical, QStringLiteral("Error inexperado"));
            return false;
        }
        RsCheck = rs;
        // The set is filled once, before any step runs, and is not refreshed. A step that needs
        // another one done in this same run must rely on the order below or look at the database
        // itself, as VistasImportacion does with step 16's column.
        QSet<int> hechos;
        for (; !rs->isEOF(); rs->MoveNext()) hechos.insert(rs->Fields()[QStringLiteral("ID")].Value().cLng());
        // Actualizar also returns false when the user declines or lacks level 5, so both cases end
        // the program here just as a failed script does. Step 2 below is treated the same way.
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
            // Step 3 hangs on step 2: it is tried only in the run that performs step 2, and only
            // for companies of type 2. The version rows are rewritten once the inventory scripts
            // have finished, which is after step 3 where it applies.
            if (sesion_.tipoEmpresa == 2) {
                if (Actualizar(3, QStringLiteral("ActInventario32_2"),
                               QStringLiteral("Complemento actualización inventario Version 3.2 Centros de Distribucion"), 5,
                               false))
                    ActualizarControlVersion();
                else
                    Ask::msgBox(QStringLiteral("No se puedo Actualizar el Menu Principal. Consulte a Soporte Tecnico"));
            } else {
                ActualizarControlVersion();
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
        // menu carries whether step 5 is done, and MenuOcultable changes it by reference. If the
        // user puts the question off, it returns true with menu still false: the method goes on,
        // but every later step is held back until a run in which step 5 is accepted. A false
        // return is a real failure and ends the run.
        bool menu = hechos.contains(5);
        if (!menu && !MenuOcultable(menu)) return false;
        // Step 6 follows step 5, so that the 3.2 gate still sees a database without step 5.
        if (menu && !hechos.contains(6)) ColumnasEstadoResultados();
        if (menu && !hechos.contains(7)) ColumnasDocumentos();
        if (menu && !hechos.contains(8)) RutinasCuentas();
        if (menu && !hechos.contains(9)) ColumnasCartera();
        if (menu && !hechos.contains(10)) ColumnasSeriales();
        if (menu && !hechos.contains(11)) TotalesDocumentos();
        if (menu && !hechos.contains(12)) ColumnasContenedores();
        if (menu && !hechos.contains(13)) ColumnasSolicitudesSincro();
        if (menu && !hechos.contains(14)) VistasListasPrecios();
        if (menu && !hechos.contains(15)) TablaFacturacionContenedores();
        if (menu && !hechos.contains(16)) ColumnasMarcaCliente();
        if (menu && !hechos.contains(17)) VistasImportacion();
        if (menu && !hechos.contains(18)) ColumnasFacturacionIMP();
        if (menu && !hechos.contains(19)) VistasTerceros();
        if (menu && !hechos.contains(20)) FuncionesMostrador();
        if (menu && !hechos.contains(21)) AjustesMostrador();
        if (menu && !hechos.contains(22)) CruceCartera();
        if (menu && !hechos.contains(24)) CombinarTerceros();
        if (menu && !hechos.contains(28)) PedidosConteo();
        // Steps 11, 29, 33, 49, 69 and 77 run the same totals file. A database that has none of
        // them recorded runs it once for each in a single pass, so every statement in the file
        // must stand being repeated. To deliver a change in such a file, a new step number is
        // added; editing the file alone would not reach databases that have recorded the earlier
        // numbers.
        if (menu && !hechos.contains(29)) TotalesDiferibles(29, QStringLiteral("Totales de documentos sumados una vez por escritura"));
        if (menu && !hechos.contains(33)) TotalesDiferibles(33, QStringLiteral("Totales de documentos en centavos"));
        if (menu && !hechos.contains(34))
            AgregarColumnas(34, QStringLiteral("Retenciones de proveedores"),
                            {{"proveedores", "AplicaRetencion", "tinyint(1) NOT NULL DEFAULT '0' AFTER `Contacto`"}},
                            QStringLiteral("No fué posible agregar las retenciones de proveedores.\nConsulte a soporte."));
        if (menu && !hechos.contains(35)) CuentaClientesTraslados();
        if (menu && !hechos.contains(40)) LimiteClaveSupervisor();
        // The same file again: the receivables leave out the lines of annulled vouchers.
        if (menu && !hechos.contains(43))
            EjecutarArchivo(43, QStringLiteral("Cartera sin comprobantes anulados"), kReceivablesViewFile,
                            QStringLiteral("No fué posible actualizar la vista de cartera.\nConsulte a soporte."));
        if (menu && !hechos.contains(44))
            AgregarColumnas(44, QStringLiteral("Historia del costo promedio de las compras"),
                            {{"itemsentradas", "ExisCosto", "decimal(19,4) DEFAULT NULL"},
                             {"itemsentradas", "AntBase", "decimal(19,4) DEFAULT NULL"},
                             {"itemsentradas", "AntImpuesto", "decimal(19,4) DEFAULT NULL"},
                             {"itemsentradas", "AntGasto", "decimal(19,4) DEFAULT NULL"},
                             {"itemsentradas", "AntDescFN", "decimal(19,4) DEFAULT NULL"},
                             {"itemsentradas", "SecCosto", "bigint(20) unsigned DEFAULT NULL"}},
                            QStringLiteral("No fué posible agregar la historia del costo promedio.\nConsulte a soporte."));
        // The numbers identify steps, they do not order them: 30 runs after 44, and 52 after 65.
        // What counts is the position in this method. Changing the number of a step makes it run
        // again everywhere, and reusing a number makes the new step be skipped wherever the old
        // one was recorded.
        if (menu && !hechos.contains(30)) DeclaracionesImportacion();
        if (menu && !hechos.contains(41)) IndicesFechaDocumentos();
        if (menu && !hechos.contains(46)) MesesCerrados(46, QStringLiteral("Meses cerrados protegidos en el servidor"));
        // The same file again: marks pass, cascades and containers are held.
        if (menu && !hechos.contains(47))
            MesesCerrados(47, QStringLiteral("Meses cerrados: marcas, cascadas y contenedores"));
        if (menu && !hechos.contains(48)) MapaSincronizacion();
        if (menu && !hechos.contains(57)) DocumentosSincronizacion();
        if (menu && !hechos.contains(63)) MarcasPorNodo();
        if (menu && !hechos.contains(65)) TrasladosEntrada();
        if (menu && !hechos.contains(52)) DescuentoEnPorcentaje();
        if (menu && !hechos.contains(53)) ClavesCorreo();
        // Sales printed in cents: their subtotal is the sum of the printed line nets. Headers
        // saved before keep the totals they were posted with.
        if (menu && !hechos.contains(49)) TotalesDiferibles(49, QStringLiteral("Ventas: subtotal de sus lineas en centavos"));
        if (menu && !hechos.contains(62)) GuardasCuentasCompartidas();
        // The same file again: every password check asks one counter of refusals.
        if (menu && !hechos.contains(64))
            EjecutarArchivo(64, QStringLiteral("Un solo contador de intentos de claves"), kSecurityRoutinesFile,
                            QStringLiteral("No fué posible actualizar las rutinas de claves de los usuarios.\nConsulte a soporte."));
        if (menu && !hechos.contains(66))
            EjecutarArchivo(66, QStringLiteral("Consecutivos tomados en una sola ida al servidor"), kCountersFile,
                            QStringLiteral("No fué posible crear las funciones de los consecutivos.\nConsulte a soporte."));
        // The same file again: the counters' procedures, whose raise holds the row no longer than its UPDATE.
        if (menu && !hechos.contains(67))
            EjecutarArchivo(67, QStringLiteral("Consecutivos tomados sin retener el contador"), kCountersFile,
                            QStringLiteral("No fué posible crear los procedimientos de los consecutivos.\nConsulte a soporte."));
        // The same file again: a header's or line's guard asks whether the account is shared only
        // when the row still says what it said, not on every total the lines write.
        if (menu && !hechos.contains(68))
            MesesCerrados(68, QStringLiteral("Meses cerrados: la cuenta compartida se pregunta solo por las marcas"));
        // The same file again: the counter's new header in one call the server keeps compiled.
        if (menu && !hechos.contains(71))
            EjecutarArchivo(71, QStringLiteral("Encabezado del mostrador en una sola rutina"), kCountersFile,
                            QStringLiteral("No fué posible crear la rutina del encabezado del mostrador.\nConsulte a soporte."));
        // The same file again: the functions a new line's INSERT answers its document's lines by.
        if (menu && !hechos.contains(69)) TotalesDiferibles(69, QStringLiteral("Lineas de un documento leidas por una funcion"));
        // Both files again: a document's guard reads its month before anything else, and the
        // counter's header routine.
        if (menu && !hechos.contains(73)) GuardasYEncabezado();
        // The same file again: the counter's header routine answers only what the window reads.
        if (menu && !hechos.contains(72))
            EjecutarArchivo(72, QStringLiteral("Encabezado del mostrador: solo las columnas que lee la ventana"), kCountersFile,
                            QStringLiteral("No fué posible crear la rutina del encabezado del mostrador.\nConsulte a soporte."));
        // The same file again: an entry header made at the counter is written without salesperson,
        // a column its table does not have.
        if (menu && !hechos.contains(78))
            EjecutarArchivo(78, QStringLiteral("Encabezado del mostrador en documentos de entrada"), kCountersFile,
                            QStringLiteral("No fué posible crear la rutina del encabezado del mostrador.\nConsulte a soporte."));
        if (menu && !hechos.contains(70)) IndiceExistencias();
        // The same file again: the totals' procedures answer a counter's new line its document's
        // lines from their own read.
        if (menu && !hechos.contains(77)) TotalesDiferibles(77, QStringLiteral("Lineas de un documento leidas con sus totales"));
        return true;
    };
    // In a debugging session errors leave the method as they were thrown. Otherwise a VbError
    // becomes a message and a false result; the steps recorded before it stay recorded, so the
    // next run takes up from the one that failed.
    if (sesion_.depuracion) return cuerpo();
    try {
        return cuerpo();
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description() +
                    QStringLiteral("\nEste no es un Error grave pero debe consultar a ") + sesion_.soporte);
        return false;
    }
}

// Writes the session's versions over the controlversion rows without comparing or asking. Each
// record is the type put in front of its entry, such as "EJECUTABLE ¬ 3.5.5 ¬ -1 ¬ Provisional".
// StringToRs stores the pieces by position, so the table's columns must come in that same order:
// type, version, forced flag, comment. The padding after the type is trimmed there.
void TsrUpdateBD::ActualizarControlVersion() {
    auto rs = ED->OpenRS(QStringLiteral("SELECT * FROM controlversion"), ado::adLockPessimistic, ado::adOpenDynamic);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Accediendo a la tabla [controlversion]"));
        return;
    }
    const QString sep = QString(QChar(0x00AC));
    const std::pair<const char*, const char*> tipos[] = {{"EJECUTABLE  ", "EJECUTABLE"},
                                                         {"BASEDATOS   ", "BASEDATOS"},
                                                         {"FORMULARIOS ", "FORMULARIOS"},
                                                         {"REPORTES    ", "REPORTES"}};
    for (const auto& [relleno, tipo] : tipos) {
        QString registro = QString::fromLatin1(relleno) + sep + sesion_.versiones.value(QString::fromLatin1(tipo));
        StringToRs(registro, *rs, 0);
    }
}

// Stores a text record into the row whose column IdxLlave equals the same piece of the record,
// ignoring case and outer blanks, or into a new row if none matches. It does what it can and
// reports nothing: each step is tried on its own, and one that throws is passed over. A record
// with fewer than two pieces is ignored, and StrRegistro comes back trimmed.
void TsrUpdateBD::StringToRs(QString& StrRegistro, ado::Recordset& rs, int IdxLlave) {
    StrRegistro = StrRegistro.trimmed();
    if (StrRegistro.isEmpty()) return;
    const QStringList valores = StrRegistro.split(QChar(0x00AC));
    if (valores.size() < 2) return;
    auto intento = [](auto&& paso) {
        try {
            paso();
        } catch (const std::exception&) {
            // A value the column cannot take leaves it as it was.
        }
    };
    const int columnas = rs.Fields().Count();
    // The shorter of the two lists sets the limit. With four columns and three pieces, ultima is 2
    // and the fourth column keeps its value; with more pieces than columns, the surplus is
    // ignored.
    const int ultima = std::min<int>(columnas, int(valores.size())) - 1;
    bool encontrada = false;
    intento([&] {
        if (rs.RecordCount() <= 0 || IdxLlave >= columnas) return;
        rs.MoveFirst();
        const QString llave = valores.value(IdxLlave).trimmed();
        for (; !rs.isEOF(); rs.MoveNext())
            if (rs.Fields()[IdxLlave].Value().toText().trimmed().compare(llave, Qt::CaseInsensitive) == 0) {
                encontrada = true;
                return;
            }
    });
    if (!encontrada) intento([&] { rs.AddNew(); });
    for (int i = 0; i <= ultima; ++i) {
        // The key already matches in a row that was found, apart from case and blanks, so it is
        // left as stored. A new row does need it written.
        if (encontrada && i == IdxLlave) continue;
        intento([&] { rs.Fields()[i].setValue(Variant(valores[i].trimmed())); });
    }
    // Both ways of saving are tried, each in its own guard, so that one throwing does not keep the
    // other from running.
    intento([&] { rs.Update(); });
    intento([&] { rs.UpdateBatch(ado::adAffectAll); });
}

// Returns the folder of the finished copy, or an empty string with the reason in error;
// CompararVersion goes no further on an empty result. Without a backup folder in the session, the
// copy goes to BackUPs inside the program folder. If the folder cannot be made, error holds its
// path.
QString TsrUpdateBD::Respaldar(QString& error) {
    QString raiz = sesion_.carpetaRespaldos;
    if (raiz.isEmpty())
        raiz = QDir(sesion_.carpetaPrograma.isEmpty() ? ProgramFolder::path() : sesion_.carpetaPrograma)
                   .filePath(QStringLiteral("BackUPs"));
    if (!QDir().mkpath(raiz)) {
        error = raiz;
        return QString();
    }
    // The time in the name goes down to the second, so a second attempt does not take the name of
    // the copy made by the first.
    const QString nombre = ED->BaseDatosActiva() + QStringLiteral("_antes354_") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    try {
        dbaccess::TsrBackUP bk;
        bk.setRutaBackUPs(raiz + u'/');
        bk.setNombreBK(nombre);
        bk.ED = ED;
        bk.NombreBD = ED->BaseDatosActiva();
        bk.dbBackup();
        // The copy can fail in two ways, with a code left in the object or with an exception, and
        // both have to end in an empty result. Without this test, a copy that stopped with a code
        // would pass for a good one and the upgrade would start.
        if (!bk.CodigoError.isEmpty()) {
            error = bk.CodigoError + QStringLiteral(": ") + bk.DescripcionError;
            return QString();
        }
        return bk.Carpeta();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return QString();
    }
}

// Runs one named section of a script, taken from StrScript if it has text and from the resource
// otherwise. A missing or blank section counts as a failure here, unlike in the table loop of
// ActualizarVersion354, which passes over it. The runner's output is shown after a failure, and
// after a success only in a debugging session.
QVariant TsrUpdateBD::ScriptACT(const QString& Seccion, const QString& Tipo, const QString& RECURSO,
                                const QString& StrScript) {
    const QString texto = LineasCrLf(!StrScript.isEmpty() ? StrScript : Provisional::LeerRecursoTexto(RECURSO, Tipo));
    if (texto.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se encontró el recurso [") + RECURSO + u']');
        return QVariant(false);
    }
    QString seccion = TsrCadenas::MidSeccion(texto, Seccion);
    if (seccion.trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("No se encontró la Seccion [") + Seccion + u']');
        return QVariant(false);
    }
    bool terminado = false;
    const QString resultado = ED->ExecuteScript(QString(), seccion, terminado, true);
    if (terminado) {
        if (sesion_.depuracion) dbaccess::VisorTexto::MostrarTexto(resultado);
        return QVariant(true);
    }
    dbaccess::VisorTexto::MostrarTexto(resultado);
    return QVariant(false);
}

// The order is fixed: tables, SCRIPT01, the numbered routines, SCRIPT02, and the version rows
// last. As long as the rows keep the old version, the next start enters the upgrade again, so they
// must not be written before everything else has succeeded.
bool TsrUpdateBD::ActualizarVersion354(const ado::RecordsetPtr& rsv, const QString&, const QString& pVersion,
                                       bool pForzarAct, const QString& pComentario) {
    ED->BEGIN();
    QString cierre;
    // Every failure before the commit leaves through here. On this kind of server schema
    // statements commit by themselves, so the ROLLBACK can only take back data changes made after
    // the last of them; what the tables already gained stays.
    auto fallo = [&] {
        if (!cierre.isEmpty()) Ask::msgBox(cierre);
        ED->ROLLBACK();
        return false;
    };
    const QString texto = LineasCrLf(Provisional::LeerRecursoTexto(QStringLiteral("ACTVERSION35"), QStringLiteral("ConfigApp")));
    if (texto.isEmpty()) {
        cierre = QStringLiteral("No se encontró el recurso [ACTVERSION35]");
        return fallo();
    }
    const char* const tablas[] = {"marcas",        "vistas350",          "forms350",
                                  "rpts350",       "script350",          "comisiones",
                                  "planescartera", "productos_facturacion", "productos_combinados",
                                  "listas",        "itemslista",         "documentossal_aut"};
    for (const char* t : tablas) {
        const QString tabla = QString::fromLatin1(t);
        // Each table has two possible sections in the script. For marcas it is "ALTER-marcas" if
        // the table exists and "CREATE-marcas" if not, which is what lets a repeated upgrade go on
        // with tables that an earlier attempt created. A section that is absent or blank means
        // that nothing is to be done for that table.
        const bool existe = ED->ExisteTabla(tabla);
        if (!existe)
            dbaccess::VisorTexto::MostrarTexto(QStringLiteral("CREATE-") + tabla + QStringLiteral("\r\n") + texto);
        QString seccion = TsrCadenas::MidSeccion(texto, (existe ? QStringLiteral("ALTER-") : QStringLiteral("CREATE-")) + tabla);
        if (seccion.trimmed().isEmpty()) continue;
        const QString original = seccion;
        bool terminado = false;
        const QString resultado = ED->ExecuteScript(QString(), seccion, terminado, true);
        if (!terminado) {
            if (existe) dbaccess::VisorTexto::MostrarTexto(original);
            dbaccess::VisorTexto::MostrarTexto(resultado);
            return fallo();
        }
        if (!existe) ED->AddNombreTabla(tabla);
    }
    if (!ScriptACT(QStringLiteral("SCRIPT01"), QString(), QString(), texto).toBool()) return fallo();
    using Rutina = bool (TsrUpdateBD::*)();
    // The routines run in the order listed, through pointers to members. The first one that
    // returns false ends the upgrade, so SCRIPT02 may count on all of them having succeeded.
    for (Rutina r : {&TsrUpdateBD::Actualizacion3501, &TsrUpdateBD::Actualizacion3502, &TsrUpdateBD::Actualizacion3503,
                     &TsrUpdateBD::Actualizacion3504, &TsrUpdateBD::Actualizacion3505, &TsrUpdateBD::Actualizacion3506,
                     &TsrUpdateBD::Actualizacion3507, &TsrUpdateBD::Actualizacion3508})
        if (!(this->*r)()) return fallo();
    if (!ScriptACT(QStringLiteral("SCRIPT02"), QString(), QString(), texto).toBool()) return fallo();
    const QString version = ado::sqlLiteral(pVersion, ado::SqlQuote::Escaped);
    const QString comentario = ado::sqlLiteral(pComentario.left(100), ado::SqlQuote::Escaped);
    // With rows present, the UPDATE has no WHERE and gives every type the same version.
    // CompararVersiones goes through several types in one run, so once the first has been upgraded
    // to 3.5.4 or later, the others no longer compare below 3.5.4 and the upgrade is not started
    // again for them.
    if (!rsv || rsv->RecordCount() <= 0) {
        for (const char* tipo : {"'BASEDATOS'   ", "'EJECUTABLE'  ", "'FORMULARIOS' ", "'REPORTES'    "})
            if (!ED->ExecuteSQL(QStringLiteral("REPLACE INTO controlversion (Tipo, Version, ForzarAct, Comentario) VALUES(") +
                                QString::fromLatin1(tipo) + QStringLiteral(", ") + version + QStringLiteral(", -1, ") +
                                comentario + QStringLiteral(");")))
                return fallo();
    } else if (!ED->ExecuteSQL(Lineas({QStringLiteral("UPDATE controlversion SET "),
                                       QStringLiteral("Version = ") + version + QStringLiteral(", "),
                                       QStringLiteral("ForzarAct = ") + (pForzarAct ? QStringLiteral("-1") : QStringLiteral("0")) +
                                           QStringLiteral(", "),
                                       QStringLiteral("Comentario = ") + comentario + QStringLiteral("; ")}))) {
        return fallo();
    }
    // The version rows tell whether a COMMIT lost with the connection got there.
    const auto fin = ED->COMMITComprobado([&](dbaccess::TsrADO& otra) -> std::optional<bool> {
        const QString v = otra.ObtenerDato(QStringLiteral("controlversion"), QStringLiteral("Tipo"), QStringLiteral("BASEDATOS"),
                                           QStringLiteral("Version"), QStringLiteral("'"), QString());
        // The check has three answers. A read that came back as "Error" proves nothing, hence
        // nullopt; a BASEDATOS row with the new version means that the commit arrived; any other
        // value means that it did not.
        if (v.compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0) return std::nullopt;
        return v == pVersion;
    });
    // comprobada separates two situations for the user: the upgrade is known not to have been
    // saved, or the connection was lost and nobody could tell. There is no ROLLBACK on this path
    // because the commit has already been attempted.
    if (!fin.guardado) {
        Ask::msgBox(fin.comprobada ? QStringLiteral("No se pudo confirmar la actualización: ") + fin.error
                                   : QStringLiteral("Se perdió la conexión con el servidor al confirmar la actualización y no "
                                                    "se pudo comprobar si quedó hecha: ") +
                                         fin.error);
        return false;
    }
    // The caller opened this recordset before the upgrade; it is queried again so that it shows
    // the version just saved.
    if (rsv) rsv->Requery();
    return true;
}

bool TsrUpdateBD::MenuOcultable(bool& hecho) {
    if (Ask::msgBox(QStringLiteral("Esta a punto de Efectuar una Actualización en su Sistema para \n"
                                   "Implementar opción de ocultar elementos del Menu Principal\n\n¿Desea Continuar...?"),
                    vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes)
        return true;
    const QString fallo = QStringLiteral("No fué posible Actualizar en Menú Principal. \nConsulte a soporte.");
    ED->BEGIN();
    // The ALTER also fails when the column is already there, for instance after a run that added
    // it but could not record step 5. ExisteCampo tells that case from a real failure: with the
    // column present the step goes on to its record.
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
    // hecho is the only sign that step 5 is done. If the commit fails, the method still returns
    // true, but hecho is false, so CheckUpdate leaves the later steps for another run.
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
    // This has to be asked before AgregarColumnas runs, as afterwards the column exists either
    // way. It separates a column just created, which holds only the default 'DEBITO', from one
    // whose values the company may have edited and which must not be overwritten.
    const bool sinNaturaleza = !ED->ExisteCampo(QStringLiteral("subcuentas"), QStringLiteral("Naturaleza"));
    // Entries that end in true are also applied to columns that already exist, which widens them
    // or lets them take NULL; the others are only added where missing.
    const bool ok = AgregarColumnas(
        7, QStringLiteral("Columnas de documentos, traslados, items y comprobantes"),
        {{"formularios", "IdxSubMod", "tinyint(3) unsigned DEFAULT '0'"},
         {"subcuentas", "Naturaleza", "varchar(7) NOT NULL DEFAULT 'DEBITO'"},
         {"puestos", "PerExNe", "tinyint(1) NOT NULL DEFAULT '0'"},
         {"terceros", "PuestoProd", "tinyint(3) unsigned DEFAULT NULL"},
         {"documentossalida", "Destino", "varchar(15) DEFAULT NULL"},
         {"itemsentradas", "IdSal", "varchar(30) DEFAULT NULL"},
         {"itemssalidas", "Faltante", "float NOT NULL DEFAULT '0'"},
         // Entries against an order: the order's supplier and the way lines are entered.
         {"documentosentrada", "Proveedor", "varchar(60) DEFAULT NULL"},
         {"documentosentrada", "Metodo", "tinyint(3) unsigned NOT NULL DEFAULT '0'"},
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
    // The routines act with the rights of the level-5 account that creates them. The shared
    // accounts get their table-by-table rights at the next administrator's sign-in.
    EjecutarArchivo(8, QStringLiteral("Rutinas de claves para las cuentas compartidas"), kSecurityRoutinesFile,
                    QStringLiteral("No fué posible crear las rutinas de claves de los usuarios.\nConsulte a soporte."));
}

void TsrUpdateBD::LimiteClaveSupervisor() {
    // The same file again: the supervisor check now counts its refusals.
    EjecutarArchivo(40, QStringLiteral("Limite de intentos de la clave de supervisor"), kSecurityRoutinesFile,
                    QStringLiteral("No fué posible actualizar la rutina de claves de supervisor.\nConsulte a soporte."));
}

void TsrUpdateBD::ClavesCorreo() {
    // The same file again: the mail profiles' passwords are read through their routine, as the
    // workstation accounts stop reading the column at the next administrator's sign-in.
    EjecutarArchivo(53, QStringLiteral("Claves de los perfiles de correo"), kSecurityRoutinesFile,
                    QStringLiteral("No fué posible actualizar la rutina de claves de correo.\nConsulte a soporte."));
}

void TsrUpdateBD::TotalesDocumentos() {
    // Headers saved before keep the totals they were saved with; lines written from now on
    // keep them.
    EjecutarArchivo(11, QStringLiteral("Totales de los documentos desde sus items"), kDocumentTotalsFile,
                    QStringLiteral("No fué posible crear los totales de los documentos.\nConsulte a soporte."));
}

// The server's TRIGGER right on this database, which a company's Admin account does not hold.
bool TsrUpdateBD::PuedeCambiarDisparadores() {
    // Reads the account's grants and looks for TRIGGER, or for all privileges, over the whole
    // server or the whole of this database; a grant on a single table does not count. If the
    // grants cannot be read the answer is false, so the steps that depend on it wait instead of
    // failing.
    auto rs = ED->OpenRS(QStringLiteral("SHOW GRANTS"), ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) return false;
    // Named as the program grants it (escaped), or bare as it did before.
    const QString activa = ED->BaseDatosActiva();
    const QString base = ado::ServerGrants::databasePattern(activa) + QStringLiteral(".*");
    const QString desnuda = ado::sqlIdentifier(activa) + QStringLiteral(".*");
    for (; !rs->isEOF(); rs->MoveNext()) {
        const QString g = rs->Fields()[0].Value().toText();
        const qsizetype on = g.indexOf(QStringLiteral(" ON "));
        if (!g.startsWith(QStringLiteral("GRANT ")) || on < 0) continue;
        // In "GRANT SELECT, TRIGGER ON *.* TO ..." the text " ON " starts at position 21, so the
        // rights are the 15 characters from position 6, "SELECT, TRIGGER". The object begins four
        // characters after that position and runs to the next blank: "*.*". Lines without " ON "
        // were skipped above, as they name no object.
        const QString derechos = g.mid(6, on - 6);
        const QString objeto = g.mid(on + 4).section(QLatin1Char(' '), 0, 0);
        if ((objeto == QStringLiteral("*.*") || objeto.compare(base, Qt::CaseInsensitive) == 0 ||
             objeto.compare(desnuda, Qt::CaseInsensitive) == 0) &&
            (derechos.contains(QStringLiteral("ALL PRIVILEGES")) || derechos.contains(QStringLiteral("TRIGGER"))))
            return true;
    }
    return false;
}

void TsrUpdateBD::TotalesDiferibles(int id, const QString& descripcion) {
    // The triggers need the right: without it the step waits for an account that holds it
    // instead of failing at every sign-in. Headers saved before keep the totals they have.
    if (sesion_.nivel < 5 || !PuedeCambiarDisparadores()) return;
    EjecutarArchivo(id, descripcion, kDocumentTotalsFile,
                    QStringLiteral("No fué posible actualizar los totales de los documentos.\nConsulte a soporte."));
}

void TsrUpdateBD::MesesCerrados(int id, const QString& descripcion) {
    // Like the totals, the guards wait for an account that may make triggers.
    if (sesion_.nivel < 5 || !PuedeCambiarDisparadores()) return;
    // The new guards are made before the old ones go: a step that stops leaves them all.
    if (CorrerArchivoGuardas(kClosedMonthsFile) && RegistrarPaso(id, descripcion)) return;
    Ask::msgBox(QStringLiteral("No fué posible proteger los meses cerrados.\nConsulte a soporte."), vbCritical);
}

void TsrUpdateBD::GuardasCuentasCompartidas() {
    // The password routines count on the server's clock and the sign-in check counts too; a
    // closed month's marks and third parties are held against the shared accounts.
    if (sesion_.nivel < 5 || !PuedeCambiarDisparadores()) return;
    // The chain stops at the first part that fails, and step 62 is recorded only when both files
    // have run. A failure in the second file therefore makes the next run repeat the first one
    // too.
    if (CorrerArchivo(kSecurityRoutinesFile) && CorrerArchivoGuardas(kClosedMonthsFile) &&
        RegistrarPaso(62, QStringLiteral("Cuentas compartidas: intentos en el reloj del servidor, marcas y terceros de meses "
                                         "cerrados")))
        return;
    Ask::msgBox(QStringLiteral("No fué posible proteger los meses cerrados.\nConsulte a soporte."), vbCritical);
}

void TsrUpdateBD::GuardasYEncabezado() {
    if (sesion_.nivel < 5) return;
    // The counter's routine needs no right over triggers: without it the routine is made once
    // (the counter then takes no block in its place) and the step waits for an account that may
    // make the guards.
    if (!PuedeCambiarDisparadores()) {
        auto rs = ED->OpenRS(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
                                            "AND ROUTINE_NAME = 'sp_nuevo_encabezado_siguiente'"));
        // The outcome of this run is not checked and no step is recorded, so the same question is
        // asked on the next run. Once the routine exists the count is 1 and the file is left alone
        // until the account can do the whole step. A count that could not be read runs nothing.
        if (rs && !rs->isEOF() && rs->Fields()[0].Value().cLng() == 0) CorrerArchivo(kCountersFile);
        return;
    }
    if (CorrerArchivoGuardas(kClosedMonthsFile) && CorrerArchivo(kCountersFile) &&
        RegistrarPaso(73, QStringLiteral("Meses cerrados leidos primero y encabezado del mostrador")))
        return;
    Ask::msgBox(QStringLiteral("No fué posible proteger los meses cerrados.\nConsulte a soporte."), vbCritical);
}

// Steps 57 and 63 run this same file again, so a database that lacks all three runs it three times
// in one pass. An account below level 5 or without the trigger right returns without a message,
// and the step stays pending.
void TsrUpdateBD::MapaSincronizacion() {
    if (sesion_.nivel < 5 || !PuedeCambiarDisparadores()) return;
    EjecutarArchivo(48, QStringLiteral("Intercambio con sucursales: mapa y productos sin codigo de barras"), kSyncMapFile,
                    QStringLiteral("No fué posible preparar el intercambio con las sucursales.\nConsulte a soporte."));
}

// The UPDATE also sees that the column is wide enough: a width of 900 becomes 1200 and one of 1500
// stays. Rows with width 0 or NULL are left out by the WHERE. Running it again changes nothing,
// because the rows it touched now have a format.
void TsrUpdateBD::DescuentoEnPorcentaje() {
    // The definitions are the administrator's to change.
    if (sesion_.nivel < 5) return;
    // Only a column left without a format is changed: one a company gave its own keeps it.
    const bool ok = ED->ExecuteSQL(QStringLiteral(
        "UPDATE campos SET Formato = '0.00%', Titulo = IF(TRIM(Titulo) = 'Descuento', 'Descuento %', Titulo), "
        "Ancho = GREATEST(IFNULL(Ancho, 0), 1200) "
        "WHERE Tabla = 'itemssalidas' AND Campo = 'DtoDir' AND TRIM(IFNULL(Formato, '')) = '' AND IFNULL(Ancho, 0) > 0;"));
    if (ok && RegistrarPaso(52, QStringLiteral("Descuento de las lineas de venta en porcentaje"))) return;
    Ask::msgBox(QStringLiteral("No fué posible mostrar en porcentaje el descuento de las lineas de venta.\nConsulte a soporte."),
                vbCritical);
}

void TsrUpdateBD::DocumentosSincronizacion() {
    if (sesion_.nivel < 5 || !PuedeCambiarDisparadores()) return;
    EjecutarArchivo(57, QStringLiteral("Intercambio con sucursales: documentos pendientes para existencias y costos"),
                    kSyncMapFile, QStringLiteral("No fué posible preparar el intercambio con las sucursales.\nConsulte a soporte."));
}

void TsrUpdateBD::MarcasPorNodo() {
    if (sesion_.nivel < 5 || !PuedeCambiarDisparadores()) return;
    EjecutarArchivo(63, QStringLiteral("Intercambio con varias sucursales: lo que tiene cada nodo"), kSyncMapFile,
                    QStringLiteral("No fué posible preparar el intercambio con las sucursales.\nConsulte a soporte."));
}

void TsrUpdateBD::TrasladosEntrada() {
    EjecutarArchivo(65, QStringLiteral("Ventana de traslados de entrada"), kEntryTransfersFile,
                    QStringLiteral("No fué posible agregar la ventana de traslados de entrada.\nConsulte a soporte."));
}

// The INSERT takes its row from 130505, so a chart without that account gets no 13050505. The
// UPDATE marks 130505 as a summary account only if 13050505 is really there, as it would otherwise
// leave no account to post to. The inner SELECT is wrapped as x because the server does not let an
// UPDATE read its own table directly in a subquery. Both statements can be repeated.
void TsrUpdateBD::CuentaClientesTraslados() {
    if (sesion_.nivel < 5) return;
    // Credit sales post to this final account once the containers' collection account has made
    // 130505 a summary one.
    const bool ok = ED->ExecuteSQL(QStringLiteral(
        "INSERT IGNORE INTO puc (Codigo, Descripcion, NaturalezaCta, Porcentaje) "
        "SELECT '13050505', 'CLIENTES NACIONALES', 'DEBITO', 0 FROM puc WHERE Codigo = '130505';")) &&
                    ED->ExecuteSQL(QStringLiteral(
                        "UPDATE puc SET Resumen = -1 WHERE Codigo = '130505' "
                        "AND EXISTS (SELECT 1 FROM (SELECT Codigo FROM puc WHERE Codigo = '13050505') x);"));
    if (!ok) {
        Ask::msgBox(QStringLiteral("No fué posible agregar la cuenta de clientes.\nConsulte a soporte."), vbCritical);
        return;
    }
    AgregarColumnas(35, QStringLiteral("Cuenta de clientes y tercero de los traslados en el diario"),
                    {{"diario", "Tercero", "varchar(60) DEFAULT NULL", true}},
                    QStringLiteral("No fué posible ampliar el tercero del diario.\nConsulte a soporte."));
}

void TsrUpdateBD::CombinarTerceros() {
    EjecutarArchivo(24, QStringLiteral("Combinación de códigos de terceros"), kThirdPartyMergeFile,
                    QStringLiteral("No fué posible crear el procedimiento para combinar terceros.\nConsulte a soporte."));
}

void TsrUpdateBD::VistasListasPrecios() {
    EjecutarArchivo(14, QStringLiteral("Vistas de las listas de precios"), kPriceListViewsFile,
                    QStringLiteral("No fué posible crear las vistas de las listas de precios.\nConsulte a soporte."));
}

void TsrUpdateBD::ColumnasContenedores() {
    if (sesion_.nivel < 5) return;
    // The rows first: the step is recorded with the columns, once both are there.
    bool ok = true;
    // The call stands before && ok, so every statement of the file is tried even after one has
    // failed, and ok only remembers that something went wrong. CorrerArchivo does the opposite and
    // stops at the first failure.
    for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(kContainersFile))))
        ok = ED->ExecuteSQL(s.text) && ok;
    const QString fallo = QStringLiteral("No fué posible agregar las columnas de contenedores.\nConsulte a soporte.");
    if (!ok) {
        Ask::msgBox(fallo, vbCritical);
        return;
    }
    AgregarColumnas(12, QStringLiteral("Columnas y permisos de los contenedores"),
                    {{"categorias", "Precio1", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"categorias", "Precio2", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"categorias", "Precio3", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"categorias", "Precio4", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"categorias", "Precio5", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"documentosentrada", "DocumentoSal", "varchar(15) DEFAULT NULL"},
                     {"itemsentradas", "VrCM", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"itemssalidas", "VrCM", "decimal(19,4) NOT NULL DEFAULT '0.0000'"},
                     {"estados", "Opcional", "tinyint(1) NOT NULL DEFAULT '0'"},
                     {"estados", "Descripcion", "varchar(150) NOT NULL DEFAULT ''"},
                     {"estados", "Usuarios", "varchar(255) DEFAULT ''"}},
                    fallo);
}

void TsrUpdateBD::FuncionesMostrador() {
    EjecutarArchivo(20, QStringLiteral("Clave de precio y clientes del mostrador"), kCounterFile,
                    QStringLiteral("No fué posible crear la función de la clave de precio.\nConsulte a soporte."));
}

namespace {
// The counter settings as a new company has them; a row already there keeps its values and
// only gains the keys it lacks, before its section's end.
const char* const kAjustesMostrador[] = {
    "INSERT INTO configuracion (Opcion, Descripcion, datos) SELECT '03VENTAS', "
    "'Ventas de mostrador: clave de precio y lista predeterminada', CONCAT_WS('\r\n', '[CONFIG]', "
    "'DEFCMP = Valor\u00ACDescripcion', "
    "'FormulaCF = ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)\u00ACExpresion de la clave de precio', "
    "'ListaPred = 1\u00ACLista de precios predeterminada (1 a 5)', '[FINSECCION]') FROM DUAL "
    "WHERE NOT EXISTS (SELECT 1 FROM configuracion WHERE Opcion = '03VENTAS')",
    "UPDATE configuracion SET datos = INSERT(datos, LOCATE('[FINSECCION]', datos), 0, "
    "'FormulaCF = ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)\u00ACExpresion de la clave de precio\r\n') "
    "WHERE Opcion = '03VENTAS' AND LOCATE('[FINSECCION]', datos) > 0 AND datos NOT REGEXP '(^|\n)[[:space:]]*FormulaCF[[:space:]]*='",
    "UPDATE configuracion SET datos = INSERT(datos, LOCATE('[FINSECCION]', datos), 0, "
    "'ListaPred = 1\u00ACLista de precios predeterminada (1 a 5)\r\n') "
    "WHERE Opcion = '03VENTAS' AND LOCATE('[FINSECCION]', datos) > 0 AND datos NOT REGEXP '(^|\n)[[:space:]]*ListaPred[[:space:]]*='",
};
}  // namespace

// The first statement adds the whole section when there is no '03VENTAS' row; the other two then
// find their keys and change nothing. A row that has ListaPred but no FormulaCF gains only
// FormulaCF, spliced in just before [FINSECCION] without overwriting any text. A row without that
// end mark is left as it is.
void TsrUpdateBD::AjustesMostrador() {
    bool ok = true;
    // The texts hold the separator U+00AC, which takes two bytes in UTF-8; read as Latin-1 it
    // would turn into two characters and the stored settings could no longer be split on it.
    for (const char* s : kAjustesMostrador) ok = ok && ED->ExecuteSQL(QString::fromUtf8(s));
    if (ok && RegistrarPaso(21, QStringLiteral("Ajustes de ventas de mostrador"))) return;
    Ask::msgBox(QStringLiteral("No fué posible completar los ajustes de ventas de mostrador.\nConsulte a soporte."), vbCritical);
}

void TsrUpdateBD::IndicesFechaDocumentos() {
    if (sesion_.nivel < 5) return;
    bool ok = true;
    // IF NOT EXISTS lets the step be repeated: if the first table got its index and the second
    // failed, step 41 is not recorded, and the next run passes over the first table without an
    // error.
    for (const char* tabla : {"documentosentrada", "documentossalida"})
        ok = ok && ED->ExecuteSQL(QStringLiteral("ALTER TABLE `") + QString::fromLatin1(tabla) +
                                  QStringLiteral("` ADD KEY IF NOT EXISTS `FechaPuesto` (`Fecha`, `Puesto`);"));
    if (ok && RegistrarPaso(41, QStringLiteral("Indices de fecha de los documentos"))) return;
    Ask::msgBox(QStringLiteral("No fué posible agregar los indices de fecha de los documentos.\nConsulte a soporte."), vbCritical);
}

// A product's stock, summed over its months and workstations, is read from the key alone: the
// key on the product alone gains the month, the workstation and both movements.
void TsrUpdateBD::IndiceExistencias() {
    if (sesion_.nivel < 5) return;
    // Dropping and adding in a single ALTER means that there is no moment between two statements
    // when the table lacks the index, and IF EXISTS allows for databases that never had it.
    // CodProducto stays first in the key, so searches by product alone still use it.
    if (ED->ExecuteSQL(QStringLiteral("ALTER TABLE `existencias` DROP INDEX IF EXISTS `CodProducto`, ADD INDEX `CodProducto` "
                                      "(`CodProducto`, `Mes`, `Puesto`, `EntPAP`, `SalPAP`);")) &&
        RegistrarPaso(70, QStringLiteral("Existencias de un producto leidas de su indice")))
        return;
    Ask::msgBox(QStringLiteral("No fué posible ampliar el indice de las existencias.\nConsulte a soporte."), vbCritical);
}

// Stops at the first statement that fails and undoes nothing, so the earlier ones remain applied
// and will run again on the next attempt. A file that yields no statements counts as success.
bool TsrUpdateBD::CorrerArchivo(const char* archivo) {
    for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(archivo))))
        if (!ED->ExecuteSQL(s.text)) return false;
    return true;
}

// Replaces triggers without leaving the tables unguarded in between. The statements in
// cambio.before go first, then the whole file, and those in cambio.after clear away the second
// set. The result is true only if all three parts succeeded, so the step is not recorded while
// second guards may still be there.
bool TsrUpdateBD::CorrerArchivoGuardas(const char* archivo) {
    const QList<SqlStatement> archivoSql = splitSqlScript(schemaFileText(QString::fromLatin1(archivo)));
    const TriggerReplacement cambio = triggerReplacement(archivoSql);
    // Tries every removal even if one fails, so that a single failure does not leave the rest
    // behind; the result still tells that something did.
    const auto quitarSegundas = [&] {
        bool ok = true;
        for (const SqlStatement& s : cambio.after) ok = ED->ExecuteSQL(s.text) && ok;
        return ok;
    };
    for (const SqlStatement& s : cambio.before) {
        if (!ED->ExecuteSQL(s.text)) {
            // A guard this database cannot take yet (a column an older company lacks): the old
            // ones stay as they are.
            quitarSegundas();
            return false;
        }
    }
    // A failure here returns without removing the second guards. The file may have stopped halfway
    // through replacing its own, and the second ones are then what still protects the tables.
    for (const SqlStatement& s : archivoSql)
        if (!ED->ExecuteSQL(s.text)) return false;
    return quitarSegundas();
}

// Runs a schema file and records its step only if every statement succeeded. False has two
// meanings: below level 5 it is silent and the step waits for another account, while a failure
// also shows the text in fallo. If only the record fails, the file is run again next time, so it
// must be repeatable.
bool TsrUpdateBD::EjecutarArchivo(int id, const QString& descripcion, const char* archivo, const QString& fallo) {
    // Only a level-5 account may create routines and triggers.
    if (sesion_.nivel < 5) return false;
    if (CorrerArchivo(archivo) && RegistrarPaso(id, descripcion)) return true;
    Ask::msgBox(fallo, vbCritical);
    return false;
}

// Turns an exception from the server into false, so that callers can chain it after their work
// with &&. The record is a separate statement here, not tied to the step's own as in Actualizar: a
// step can be applied and remain unrecorded, and must then bear being run again.
bool TsrUpdateBD::RegistrarPaso(int id, const QString& descripcion) {
    try {
        ED->CN()->executePrepared(QStringLiteral("REPLACE INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES "
                                                 "(?, ?, ?, Now())"),
                                  {ado::ParamValue::of(Variant(id)), ado::ParamValue::of(Variant(descripcion)),
                                   ado::ParamValue::of(Variant(sesion_.usuario))});
        return true;
    } catch (const std::exception&) {
        return false;
    }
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
    // The plans name flag columns that were added just above, so they can only be inserted after
    // that succeeded. IGNORE passes over a plan whose key is already taken, which leaves the
    // company's own settings for it untouched.
    ED->ExecuteSQL(QString::fromUtf8(kPlanesCartera));
    // Credit forms of older companies are told by their type; the check reads their kind.
    ED->ExecuteSQL(QStringLiteral("UPDATE formaspago SET VariableFP = 'CREDITO' WHERE VariableFP = '' AND "
                                  "UPPER(TipoFormaPago) = 'CREDITO';"));
}

void TsrUpdateBD::ColumnasSeriales() {
    if (!AgregarColumnas(10, QStringLiteral("Producto de los seriales de salida"),
                         {{"seriales_salidas", "CodProducto", "varchar(15) NOT NULL DEFAULT ''"}},
                         QStringLiteral("No fué posible agregar las columnas de seriales.\nConsulte a soporte.")))
        return;
    // A physical count records serials its purchases recorded already: the key is not unique.
    ED->ExecuteSQL(QStringLiteral("ALTER TABLE `seriales_entradas` DROP INDEX `ProductoSerial`, "
                                  "ADD INDEX `ProductoSerial` (`CodProducto`, `Serial`);"));
}

void TsrUpdateBD::ColumnasSolicitudesSincro() {
    // The order of the two entries matters: the second column is placed AFTER the first, and its
    // ALTER would fail if the first did not exist yet.
    AgregarColumnas(13, QStringLiteral("Campo llave de las solicitudes de sincronizacion"),
                    {{"sincronizar_re", "vCampoLlave", "varchar(64) NOT NULL DEFAULT '' AFTER `Tabla`"},
                     {"sincronizar_re", "AliasCampoLlave", "varchar(64) NOT NULL DEFAULT '' AFTER `vCampoLlave`"}},
                    QStringLiteral("No fué posible agregar las columnas de las solicitudes de sincronizacion.\nConsulte a soporte."));
}

void TsrUpdateBD::CruceCartera() {
    if (sesion_.nivel < 5) return;
    const QString fallo = QStringLiteral("No fué posible preparar el cruce de cartera.\nConsulte a soporte.");
    // The view file runs before the column is added, and step 22 is recorded by AgregarColumnas at
    // the very end. A failure in either part therefore leaves the step pending, and the next run
    // starts again with the file.
    if (!CorrerArchivo(kReceivablesViewFile)) {
        Ask::msgBox(fallo, vbCritical);
        return;
    }
    AgregarColumnas(22, QStringLiteral("Cruce de cartera para el cierre de año"),
                    {{"diario", "Cruzado", "tinyint(1) NOT NULL DEFAULT '0' AFTER `Revisado`"}}, fallo);
}

void TsrUpdateBD::PedidosConteo() {
    if (sesion_.nivel < 5) return;
    const QString fallo = QStringLiteral("No fué posible preparar los pedidos a proveedores y el conteo fisico.\nConsulte a soporte.");
    if (!CorrerArchivo(kToolPanelsFile)) {
        Ask::msgBox(fallo, vbCritical);
        return;
    }
    // The column is placed AFTER `MarcaClt`, which step 16 adds, so this step has to come after
    // that one in CheckUpdate, as it does.
    AgregarColumnas(28, QStringLiteral("Pedidos a proveedores y conteo fisico"),
                    {{"itemsentradas", "Sugerido", "double(19,7) NOT NULL DEFAULT '0.0000000' AFTER `MarcaClt`"}}, fallo);
}

void TsrUpdateBD::DeclaracionesImportacion() {
    if (sesion_.nivel < 5) return;
    const QString fallo = QStringLiteral("No fué posible agregar las declaraciones de importación.\nConsulte a soporte.");
    const QString tabla = QStringLiteral("declaraciones");
    // The file runs only when the table is missing. If an earlier run created the table but could
    // not add the column, the next one goes straight to the column.
    if (!ED->ExisteTabla(tabla)) {
        if (!CorrerArchivo(kImportDeclarationsFile)) {
            Ask::msgBox(fallo, vbCritical);
            return;
        }
        ED->AddNombreTabla(tabla);
    }
    AgregarColumnas(30, QStringLiteral("Declaraciones de importacion"),
                    {{"itemsentradas", "DeclaracionImp", "varchar(30) DEFAULT NULL"}}, fallo);
}

void TsrUpdateBD::TablaFacturacionContenedores() {
    if (sesion_.nivel < 5) return;
    const QString fallo =
        QStringLiteral("No fué posible actualizar las tablas de facturación de contenedores.\nConsulte a soporte.");
    // The container file again, for the views added since step 12.
    bool ok = true;
    for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(kContainersFile))))
        ok = ED->ExecuteSQL(s.text) && ok;
    if (!ED->ExisteTabla(QStringLiteral("productos_facturacion"))) {
        // Here ok stands before the call, so once something has failed, in the container file or
        // in this one, no further statement is sent. The step then stays pending and is repeated
        // as a whole.
        for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(kContainerStagingFile))))
            ok = ok && ED->ExecuteSQL(s.text);
    } else {
        // An older layout (a numbered key, links left NULL) is brought over by the upgrade
        // text's own section for the table, so that both roads end alike.
        const QString texto =
            LineasCrLf(Provisional::LeerRecursoTexto(QStringLiteral("ACTVERSION35"), QStringLiteral("ConfigApp")));
        QString seccion = TsrCadenas::MidSeccion(texto, QStringLiteral("ALTER-productos_facturacion"));
        // Only the flag decides here; the output of the runner is not shown. A false flag leads to
        // the common message below and keeps step 15 from being recorded.
        bool terminado = false;
        ED->ExecuteScript(QString(), seccion, terminado, true);
        ok = ok && terminado;
    }
    if (!ok) {
        Ask::msgBox(fallo, vbCritical);
        return;
    }
    AgregarColumnas(15, QStringLiteral("Tablas de facturacion de contenedores"),
                    {{"contenedores", "Compania", "varchar(15) DEFAULT NULL"},
                     {"contenedores", "NumContenedor", "varchar(20) NOT NULL DEFAULT ''"},
                     {"contenedores", "Sello", "varchar(20) NOT NULL DEFAULT ''"},
                     {"contenedores", "Naviera", "varchar(40) NOT NULL DEFAULT ''"},
                     {"contenedores", "Destino", "varchar(40) NOT NULL DEFAULT ''"},
                     {"contenedores", "Vapor", "varchar(40) NOT NULL DEFAULT ''"}},
                    fallo);
}

void TsrUpdateBD::ColumnasMarcaCliente() {
    AgregarColumnas(16, QStringLiteral("Marca de cliente en las lineas de documentos"),
                    {{"itemsentradas", "MarcaClt", "varchar(20) DEFAULT NULL"},
                     {"itemssalidas", "MarcaClt", "varchar(20) DEFAULT NULL"},
                     {"itemssalidas", "Disp", "double(12,2) NOT NULL DEFAULT '0.00'"}},
                    QStringLiteral("No fué posible agregar la marca de cliente a las lineas.\nConsulte a soporte."));
}

// Looks at the table and not at the recorded steps, because step 16 may have run a moment ago in
// the same pass, after the set of recorded steps was read. If the column is missing, the step
// waits without a message.
void TsrUpdateBD::VistasImportacion() {
    // The views name step 16's columns: without them the file would fail.
    if (!ED->ExisteCampo(QStringLiteral("itemsentradas"), QStringLiteral("MarcaClt"))) return;
    EjecutarArchivo(17, QStringLiteral("Vistas de importacion de documentos"), kDocumentImportViewsFile,
                    QStringLiteral("No fué posible crear las vistas de importacion de documentos.\nConsulte a soporte."));
}

void TsrUpdateBD::ColumnasFacturacionIMP() {
    // The definition is appended to the ALTER as it stands, which is how the last entry also
    // creates an index: "ALTER TABLE `itemsentradas` ADD COLUMN `IdItem` varchar(30) DEFAULT NULL
    // AFTER `IdSal`, ADD KEY `IdItem` (`IdItem`);". The columns named after AFTER must exist
    // already: PuestoProd and IdSal come from step 7, MarcaClt is expected in clientes, and
    // CodigoContrib is added by the first entry for the second.
    AgregarColumnas(18, QStringLiteral("Columnas de la facturacion de contenedores"),
                    {{"terceros", "CodigoContrib", "varchar(15) DEFAULT NULL AFTER `PuestoProd`"},
                     {"terceros", "FechaIngreso", "date DEFAULT NULL AFTER `CodigoContrib`"},
                     {"clientes", "Zona", "varchar(10) DEFAULT NULL AFTER `MarcaClt`"},
                     {"itemsentradas", "IdItem", "varchar(30) DEFAULT NULL AFTER `IdSal`, ADD KEY `IdItem` (`IdItem`)"}},
                    QStringLiteral("No fué posible agregar las columnas de la facturacion de contenedores.\nConsulte a soporte."));
}

void TsrUpdateBD::VistasTerceros() {
    if (sesion_.nivel < 5) return;
    // Only the third-party views of the container file: its tables are there already.
    bool ok = true;
    // The filter is plain text and matches every view whose name begins with 06_terceros. If the
    // file wrote those names otherwise, nothing would match, ok would stay true, and step 19 would
    // be recorded with no view made; the two must change together.
    for (const SqlStatement& s : splitSqlScript(schemaFileText(QString::fromLatin1(kContainersFile))))
        if (s.text.contains(QStringLiteral("VIEW `06_terceros")))
            ok = ok && ED->ExecuteSQL(s.text);
    if (ok && RegistrarPaso(19, QStringLiteral("Vistas de clientes y proveedores"))) return;
    Ask::msgBox(QStringLiteral("No fué posible crear las vistas de clientes y proveedores.\nConsulte a soporte."), vbCritical);
}

// Brings a list of columns into place and records the step if all went well. Below level 5 it
// returns false without a message, so callers that continue with data changes, such as
// ColumnasDocumentos and ColumnasSeriales, skip them as well. After a partial failure the step
// stays pending, and the next run passes over the columns that are already there.
bool TsrUpdateBD::AgregarColumnas(int id, const QString& descripcion, const std::vector<Columna>& columnas,
                                  const QString& fallo) {
    // Databases made before these columns lack them; only an account of level 5 may alter
    // tables, the others leave the step for it.
    if (sesion_.nivel < 5) return false;
    bool ok = true;
    for (const auto& c : columnas) {
        const QString tabla = QString::fromLatin1(c.tabla), campo = QString::fromLatin1(c.campo);
        // Three cases follow. A missing column is added. One that exists is left alone, unless
        // ampliar is set, when it is redefined: for `Tercero` in `diario` the statement becomes
        // "ALTER TABLE `diario` MODIFY COLUMN `Tercero` varchar(60) DEFAULT NULL;". MODIFY
        // replaces the whole definition, so type, nullability and default must all be written in
        // the entry.
        const bool existe = ED->ExisteCampo(tabla, campo);
        if (existe && !c.ampliar) continue;
        // The statement runs before ok is looked at, so one column that fails does not keep the
        // rest from being tried.
        ok = ED->ExecuteSQL(QStringLiteral("ALTER TABLE `") + tabla +
                            (existe ? QStringLiteral("` MODIFY COLUMN `") : QStringLiteral("` ADD COLUMN `")) + campo +
                            QStringLiteral("` ") + QString::fromLatin1(c.definicion) + u';') &&
             ok;
    }
    if (ok && RegistrarPaso(id, descripcion)) return true;
    Ask::msgBox(fallo, vbCritical);
    return false;
}

}  // namespace telvar::schema
