/*
 * Rebuilds a MySQL database from a backup folder that holds a script with named sections, an index
 * of table names and one row file per table. Restore cuts the script into blocks at their header
 * lines, picks each table's CREATE statement out of the tables block, ranks the tables by their
 * foreign keys, then creates and loads them over a connection of its own. The other blocks run
 * afterwards as scripts on that same connection. Progress leaves through two signals as coded
 * text, and notes on tables and blocks gather in Reporte. ED has to be set first, since the
 * server's address and port come from it.
 */
#include "TsrRestore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <vector>

#include "Ask.h"
#include "CierreAnio.h"
#include "Constrain.h"
#include "Constrains.h"
#include "DlgPersonal.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "Tabla.h"
#include "Tablas.h"
#include "TextoArchivo.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;
using dbaccess::TsrBackUP;

namespace {

// Separates the parts of a progress message: "#000" goes out with a title, "#001" with a count,
// and "#002" with a position and a text.
const QString kSep = QStringLiteral("\u00AC");
const QString kCrLf = QStringLiteral("\r\n");
const QString kTablas = QStringLiteral("#  DEFINICION DE TABLAS");
// The headers at which Bloque may end a block. A header left out of this list would not stop the
// search, and its definitions would run on as part of the block before it.
const QStringList kEncabezados = {
    QStringLiteral("#  DEFINICION DE TABLAS"),         QStringLiteral("#  DEFINICION DE TABLAS TEMPORALES"),
    QStringLiteral("#  DEFINICION DE FUNCIONES"),      QStringLiteral("#  DEFINICION DE VISTAS"),
    QStringLiteral("#  DEFINICION DE PROCEDIMIENTOS"), QStringLiteral("#  DEFINICION DE TRIGGERS"),
};

// Where a header line begins (the whole line, so that "TABLAS" is not "TABLAS TEMPORALES").
qsizetype Encabezado(const QString& script, const QString& encabezado) {
    // Blanks after the header are accepted, other words are not. Looking for "#  DEFINICION DE
    // TABLAS" in "#  DEFINICION DE TABLAS TEMPORALES", the next character is a space, but the rest
    // of the line is "TEMPORALES", so the search goes on from the following character.
    for (qsizetype i = script.indexOf(encabezado); i >= 0; i = script.indexOf(encabezado, i + 1)) {
        const qsizetype fin = i + encabezado.size();
        if (fin >= script.size() || script[fin] == u'\r' || script[fin] == u'\n' || script[fin] == u' ') {
            // On a last line without a line feed the length comes out negative, which mid takes as
            // everything up to the end.
            const QString resto = script.mid(fin, script.indexOf(u'\n', fin) - fin).trimmed();
            if (resto.isEmpty()) return i;
        }
    }
    return -1;
}

}  // namespace

TsrRestore::TsrRestore(QObject* parent) : QObject(parent) {}

// The text from a header line up to the nearest later header, or to the end of the script; empty
// when the header is absent. The headers may stand in any order: with others at 900 and 500, a
// block starting at 100 ends at 500. The header line stays in the result, where MySQL reads its
// "#" as a comment.
QString TsrRestore::Bloque(const QString& script, const QString& encabezado) {
    const qsizetype inicio = Encabezado(script, encabezado);
    if (inicio < 0) return {};
    qsizetype fin = script.size();
    for (const QString& otro : kEncabezados) {
        const qsizetype j = Encabezado(script, otro);
        if (j > inicio && j < fin) fin = j;
    }
    // The line that turns the key checks back on closes the script as a whole, so it must not
    // travel with whichever block happens to be last.
    const qsizetype cierre = script.indexOf(QStringLiteral("SET FOREIGN_KEY_CHECKS=1;"), inicio);
    if (cierre > inicio && cierre < fin) fin = cierre;
    return script.mid(inicio, fin - inicio);
}

// Cuts one table's CREATE statement out of the tables block, or returns empty when it is not there
// or has no closing semicolon. The closing backquote is part of the search, so that `cli` does not
// match `clientes`, and a backquote inside the name is doubled as it is in the script.
QString TsrRestore::StrDT(const QString& datos, const QString& tabla) {
    if (datos.isEmpty()) return {};
    const QString nombre = QString(tabla).replace(u'`', QStringLiteral("``"));
    const qsizetype inicio = datos.indexOf(QStringLiteral("CREATE TABLE `") + nombre + u'`');
    if (inicio < 0) return {};
    // Up to the table's row file line, or to the end of its statement when it has none.
    qsizetype fin = datos.indexOf(QStringLiteral("#FILE = ") + TsrBackUP::ArchivoDeTabla(tabla) + u'.', inicio);
    const qsizetype siguiente = datos.indexOf(QStringLiteral("CREATE TABLE `"), inicio + 1);
    // A row file line beyond the next CREATE TABLE does not delimit this table. With this table at
    // 0, the next at 300 and the file line at 700, the statement ends at the last semicolon found
    // backwards from 300; without a next table the search starts at the end of the block.
    if (fin < 0 || (siguiente >= 0 && siguiente < fin)) {
        const qsizetype pyc = datos.lastIndexOf(u';', siguiente < 0 ? datos.size() - 1 : siguiente);
        if (pyc <= inicio) return {};
        return datos.mid(inicio, pyc + 1 - inicio).trimmed();
    }
    return datos.mid(inicio, fin - inicio).trimmed();
}

// NombreBD works both ways: when empty it is filled from the CONFIG section or by asking, and it
// changes when the user picks another name because the first exists. The caller therefore finds
// the name really used in it. There is no return value; the outcome is told by message boxes, the
// signals and Reporte, which is cleared at the start.
void TsrRestore::Restore(const QString& RutaBackUP, bool FormatoXML, QString& NombreBD, bool IncluyeCreateDB, bool IncluyeDatos,
                         bool IncluyeTablas, bool IncluyeVistas, bool IncluyeProcedimientos, bool IncluyeFunciones,
                         bool IncluyeTriggers) {
    // P reports the main steps and S the detail within the current step; each S title and count
    // starts a new detail run.
    auto P = [this](const QString& m) { emit MsgStatusP(m); };
    auto S = [this](const QString& m) { emit MsgStatusS(m); };
    Reporte.clear();
    P(QStringLiteral("#000") + kSep + QStringLiteral("Preparando datos..."));
    // The main steps are numbered up to 9, the triggers.
    P(QStringLiteral("#001") + kSep + QStringLiteral("9"));
    if (RutaBackUP.isEmpty() || !QFileInfo::exists(RutaBackUP) || !ED) return;
    bool leido = false;
    const QString script = dbaccess::TextoArchivo::Leer(RutaBackUP, &leido);
    if (!leido || script.isEmpty()) return;
    // The index and the row files are looked for beside the script, so a backup has to be moved as
    // a whole folder.
    const QString carpeta = QFileInfo(RutaBackUP).absolutePath();

    // The name comes from the caller, else from the backup's own CONFIG section, else from the
    // user; a blank answer ends the restore before the server is used.
    const TsrDividirSeccion config(TsrCadenas::MidSeccion(script, QStringLiteral("CONFIG")));
    if (NombreBD.isEmpty()) NombreBD = config.ValorClave(QStringLiteral("NombreBD"), QString());
    if (NombreBD.isEmpty())
        NombreBD = Ask::inputBox(QStringLiteral("Es necesario un nombre para la Base de Datos"), QStringLiteral("NombreDB"));
    if (NombreBD.trimmed().isEmpty()) return;

    // Headers are searched inside the SCRIPT section alone, so the same words elsewhere in the
    // file cannot start a block.
    const QString seccion = TsrCadenas::MidSeccion(script, QStringLiteral("SCRIPT"));
    const QString bloqueTablas = Bloque(seccion, kTablas);
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(bloqueTablas);

    // FormatoXML is a preference: if the index with that extension is missing, the other one is
    // tried, and with neither there is nothing to restore.
    QString indice = carpeta + QStringLiteral("/001IndexTableBackUP") + (FormatoXML ? QStringLiteral(".XML") : QStringLiteral(".DAT"));
    if (!QFileInfo::exists(indice)) indice = carpeta + QStringLiteral("/001IndexTableBackUP") + (FormatoXML ? QStringLiteral(".DAT") : QStringLiteral(".XML"));
    if (!QFileInfo::exists(indice)) return;
    ado::RecordsetPtr lista;
    // A damaged index is told here and ends the restore while the server is still untouched.
    try {
        lista = ado::Recordset::create();
        lista->Open(indice);
    } catch (const std::exception& e) {
        Ask::msgBox(QStringLiteral("No se pudo leer el indice de tablas del respaldo: ") + QString::fromUtf8(e.what()));
        return;
    }
    P(QStringLiteral("#002") + kSep + QStringLiteral("1") + kSep + QStringLiteral("Preparando datos"));
    if (lista->RecordCount() == 0) return;

    // The model of the tables the backup defines, and those still waiting for a level.
    scripts::Tablas modelo, pendientes;
    S(QStringLiteral("#000") + kSep + QStringLiteral("Preparando TABLAS"));
    S(QStringLiteral("#001") + kSep + QString::number(lista->RecordCount()));
    for (lista->MoveFirst(); !lista->isEOF(); lista->MoveNext()) {
        const QString nombre = (*lista)[0].Value().toText();
        S(QStringLiteral("#002") + kSep + QString::number(lista->AbsolutePosition()) + kSep + nombre);
        // A name in the index without a definition in the script is skipped, and so is a repeated
        // one, which would otherwise be created twice. The same TablaPtr goes to both collections,
        // because the level given through pendientes is read later from modelo.
        const QString def = StrDT(bloqueTablas, nombre);
        if (def.isEmpty() || modelo.Existe(nombre)) continue;
        if (auto t = modelo.Add(nombre, def)) pendientes.AddTbl(t);
    }

    // Levels: a table is ready when every table it references (within the backup) has one.
    P(QStringLiteral("#002") + kSep + QStringLiteral("2") + kSep + QStringLiteral("Clasificando dependencias"));
    // NIVEL 0 means that no level has been given yet. A key to the table itself or to a table
    // outside the backup does not hold it back, since neither will ever be ranked ahead of it.
    auto listo = [&](const scripts::TablaPtr& t) {
        for (const auto& fk : t->Constrains()) {
            scripts::TablaPtr ref;
            if (modelo.Existe(fk->ReferenceTable, &ref) && ref != t && ref->NIVEL == 0) return false;
        }
        return true;
    };
    std::uint8_t nivel = 1;
    // The first pass walks the whole model and takes the tables without constraints; the following
    // ones walk those still pending and take what listo accepts. The loop ends when none are
    // pending or when a pass makes no progress.
    for (;; ++nivel) {
        S(QStringLiteral("#000") + kSep + QStringLiteral("Clasificando Nivel ") + QString::number(nivel));
        S(QStringLiteral("#001") + kSep + QString::number(nivel == 1 ? modelo.Count() : pendientes.Count()));
        QStringList dados;
        int i = 0;
        for (const auto& t : (nivel == 1 ? modelo : pendientes)) {
            S(QStringLiteral("#002") + kSep + QString::number(++i) + kSep + QStringLiteral("Nivel: ") + QString::number(nivel) +
              QStringLiteral(" - ") + t->Nombre());
            if (nivel == 1 ? t->Constrains().Count() == 0 : listo(t)) {
                t->NIVEL = nivel;
                dados << t->Nombre();
            }
        }
        // Names are collected during the pass and removed here, because removing them inside the
        // loop would alter the collection being walked.
        for (const QString& n : dados) pendientes.Remove(n);
        if (pendientes.Count() == 0 && nivel >= 2) break;
        // Tables in a cycle never become ready: they go last, their keys unchecked while loading.
        if (dados.isEmpty() && nivel >= 2) {
            ++nivel;
            for (const auto& t : pendientes) t->NIVEL = nivel;
            break;
        }
        // The counter is an 8-bit value: stopping here keeps it from wrapping round to 0, which
        // stands for no level.
        if (nivel == 254) break;
    }

    // The restore's own connection: the caller's stays on its database.
    QString usuario = Sesion().cuentaServidor.isEmpty() ? ED->UsuarioCN() : Sesion().cuentaServidor;
    QString clave = Sesion().claveServidor;
    const QString host = ED->DireccionIP(), puerto = ED->Puerto();
    // Creating a database goes first through CuentaDestino with the account to be used; a false
    // answer ends the restore before its own connection is opened.
    if (IncluyeCreateDB && !CierreAnio::CuentaDestino(host, puerto, usuario, clave, QStringLiteral("Restaurar Copia de Seguridad")))
        return;
    TsrADO propia;
    ado::ConnectionPtr cn;
    // Opened without a database, because the target may not exist yet; this first connection
    // serves to look for it and create it.
    if (!propia.AbrirCN(cn, dbaccess::MYSQL50, host, QString(), usuario, clave, puerto)) {
        Ask::msgBox(QStringLiteral("No hay Acceso al Servidor ") + host);
        return;
    }
    if (IncluyeCreateDB) {
        // An existing database is not overwritten by a restore that creates one: the user gives
        // another name or the restore ends. A name differing just in case is refused, as it may be
        // the same database to the server.
        if (propia.ExisteBD(NombreBD)) {
            if (Ask::msgBox(QStringLiteral("Ya existe una Base de Datos con el nombre ") + NombreBD +
                                QStringLiteral("\r\n¿Desea digitar un Nombre nuevo?"),
                            vbYesNo) != vbYes)
                return;
            const QString nuevo = Ask::inputBox(QStringLiteral("Digite un nombre para la Base de Datos"),
                                                QStringLiteral("Nombre para crear nueva Base de Datos"), NombreBD);
            if (nuevo.trimmed().isEmpty() || nuevo.compare(NombreBD, Qt::CaseInsensitive) == 0) {
                Ask::msgBox(QStringLiteral("El nombre digitado no es válido"));
                return;
            }
            NombreBD = nuevo.trimmed();
        }
        // There is no IF NOT EXISTS, so a new name that is also taken makes the statement fail and
        // stops the restore here.
        if (!propia.ExecuteSQL(QStringLiteral("CREATE DATABASE ") + TsrADO::Nombre(NombreBD))) {
            Ask::msgBox(QStringLiteral("No fué posible crear la Base de Datos"));
            return;
        }
    }
    P(QStringLiteral("#002") + kSep + QStringLiteral("4") + kSep + QStringLiteral("Restaurando tablas"));
    // Without IncluyeCreateDB the restore goes into a database that must already be there.
    if (!propia.ExisteBD(NombreBD)) {
        Ask::msgBox(QStringLiteral("No existe una Base de Datos llamada [") + NombreBD + u']');
        return;
    }
    // The connection is opened again with the target as its current database, because later
    // statements such as the Regimen query and its UPDATE name no database.
    propia.CerrarCN();
    cn.reset();
    if (!propia.AbrirCN(cn, dbaccess::MYSQL50, host, NombreBD, usuario, clave, puerto)) {
        Ask::msgBox(QStringLiteral("No se pudo abrir la Base de Datos [") + NombreBD +
                    QStringLiteral("]; no se restauró nada para no tocar otra Base de Datos"));
        return;
    }

    if (IncluyeTablas) {
        TsrBackUP filas;
        filas.ED = &propia;
        // This setting belongs to the connection. It lets a CREATE TABLE retried below refer to a
        // table that does not exist yet, as happens in a cycle of keys.
        propia.ExecuteSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
        S(QStringLiteral("#000") + kSep + QStringLiteral("Restaurando Tablas"));
        S(QStringLiteral("#001") + kSep + QString::number(modelo.Count()));
        // Each table's lines of the report, in the order the tables were created.
        struct Creada {
            QString nombre;
            // Lines to print under the table's name, each opening with CR LF and "#"; empty when
            // there is nothing to tell.
            QString informe;
            QString progreso;  // its level and number
            // Turns false when the second attempt also fails, which keeps the table out of the row
            // loading and of the Regimen update.
            bool creada = true;
        };
        // creadas, definiciones and niveles grow together, so one index means the same table in
        // all three, and in fallas too.
        std::vector<Creada> creadas;
        QStringList definiciones;
        std::vector<int> niveles;
        int k = 1;
        const std::uint8_t maximo = modelo.MaximoNivel();
        // The test for 0 ends the loop if the highest level were 255, where the 8-bit counter
        // wraps from 255 to 0 and would stay below the maximum for good.
        for (std::uint8_t l = 1; l <= maximo && l != 0; ++l)
            for (const auto& t : modelo) {
                if (t->NIVEL != l) continue;
                const QString progreso = QStringLiteral("#002") + kSep + QString::number(k++) + kSep + QStringLiteral("Nivel: ") +
                                         QString::number(l) + QStringLiteral(" - ");
                creadas.push_back({t->Nombre(), QString(), progreso});
                definiciones << t->TableDef();
                niveles.push_back(l);
            }
        // A level's tables are created side by side on the connections that then load the rows.
        std::vector<QString> fallas;
        // fallas is read by table index afterwards: an empty text means the table was created,
        // anything else sends it to the second attempt. The callback lets the window handle its
        // events while the tables are being made.
        filas.CrearTablas(NombreBD, definiciones, niveles, fallas, [&](int c) {
            QCoreApplication::processEvents();
            S(creadas[std::size_t(c)].progreso + creadas[std::size_t(c)].nombre);
        });
        QList<QPair<QString, QString>> cargar;  // table and row file
        std::vector<std::size_t> deCarga;       // the created table of each load
        for (std::size_t c = 0; c < creadas.size(); ++c) {
            Creada& t = creadas[c];
            // A refused table is tried once more on this connection, which tells the refusal in
            // the session's words (and asks to reconnect when the connection was lost).
            if (!fallas[c].isEmpty() && !propia.ExecuteSQL(definiciones[qsizetype(c)])) {
                const QString error = QStringLiteral("Ocurrió un error creando la tabla: ") + t.nombre +
                                      QStringLiteral("\r\n# Sentencia enviada: \r\n") + definiciones[qsizetype(c)] +
                                      QStringLiteral("\r\n# Error devuelto: ") + propia.LastErrorDesc();
                t.informe = kCrLf + QStringLiteral("# ") + error;
                // The loop goes on with the next table, so one refused definition does not stop
                // the others.
                t.creada = false;
                DlgPersonal::MostrarTexto(error);
                continue;
            }
            if (!IncluyeDatos) continue;
            const QString base = carpeta + u'/' + TsrBackUP::ArchivoDeTabla(t.nombre);
            // The .DAT file is preferred and .XML is the fallback, whatever FormatoXML says. A
            // table with neither stays empty and the report does not mention it.
            const QString archivo = QFileInfo::exists(base + QStringLiteral(".DAT")) ? base + QStringLiteral(".DAT")
                                                                                     : base + QStringLiteral(".XML");
            if (!QFileInfo::exists(archivo)) continue;
            // Loads have their own numbering, since tables without rows are left out. With tables
            // 0, 1 and 2 and no file for 1, deCarga holds 0 and 2, so an error in load 1 is
            // written under table 2.
            cargar.append({t.nombre, archivo});
            deCarga.push_back(c);
        }
        // The rows of the created tables side by side on connections of their own.
        std::vector<QString> errores;
        filas.CargarTablas(
            NombreBD, cargar, errores,
            [&](int c) {
                const Creada& t = creadas[deCarga[std::size_t(c)]];
                S(t.progreso + QStringLiteral("Insertando registros en: ") + t.nombre);
            },
            false);
        for (std::size_t c = 0; c < errores.size(); ++c)
            if (!errores[c].isEmpty())
                creadas[deCarga[c]].informe += kCrLf + QStringLiteral("# No se cargaron los registros de ") +
                                               creadas[deCarga[c]].nombre + QStringLiteral(": ") + errores[c];
        // The tables with a tax regime column, asked once (the server's names in any case).
        QSet<QString> conRegimen;
        if (IncluyeDatos) {
            // BINARY makes the comparison exact, so a column spelled with other capitals does not
            // count. The table names are case-folded instead, because the server may return them
            // in lower case.
            auto rs = propia.OpenRS(QStringLiteral("SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                                   "DATABASE() AND BINARY COLUMN_NAME = 'Regimen'"));
            // If the query fails the set stays empty, and no table gets the update below.
            for (; rs && !rs->isEOF(); rs->MoveNext()) conRegimen.insert((*rs)[0].Value().toText().toCaseFolded());
        }
        for (const Creada& t : creadas) {
            // Tables restored without trouble are listed too, by their bare name.
            Reporte += kCrLf + t.nombre + t.informe;
            if (!IncluyeDatos || !t.creada || !conRegimen.contains(t.nombre.toCaseFolded())) continue;
            // A tax regime saved with words after "SIN REGIMEN" or with blanks around it.
            propia.ExecuteSQL(QStringLiteral("UPDATE ") + TsrADO::Nombre(t.nombre) +
                              QStringLiteral(" SET Regimen = IF(Regimen LIKE 'SIN REGIMEN%', 'SIN REGIMEN', TRIM(Regimen)) "
                                             "WHERE Regimen IS NOT NULL"));
        }
        // MySQL does not go back over the rows already stored when the checks return, so this does
        // not validate what was loaded.
        propia.ExecuteSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
    }
    // Shown before the other blocks run, so it covers the tables; notes added further down remain
    // in Reporte for the caller.
    if (!Reporte.isEmpty())
        DlgPersonal::MostrarTexto(QStringLiteral("# Tablas restauradas en la Base de Datos << ") + NombreBD + QStringLiteral(" >>") +
                                  Reporte);

    // The order matters: the temporary tables and the functions come before the views, which can
    // then refer to them. The temporary tables follow the views' flag, having none of their own.
    const struct {
        // Step number and text already joined by the separator; read as UTF-8 because of that
        // character.
        const char* paso;
        const char* encabezado;
        bool incluir;
    } secciones[] = {
        {"5\u00ACCreando tablas temporales", "#  DEFINICION DE TABLAS TEMPORALES", IncluyeVistas},
        {"6\u00ACRestaurando funciones", "#  DEFINICION DE FUNCIONES", IncluyeFunciones},
        {"7\u00ACRestaurando vistas", "#  DEFINICION DE VISTAS", IncluyeVistas},
        {"8\u00ACRestaurando procedimientos", "#  DEFINICION DE PROCEDIMIENTOS", IncluyeProcedimientos},
        {"9\u00ACRestaurando triggers", "#  DEFINICION DE TRIGGERS", IncluyeTriggers},
    };
    for (const auto& s : secciones) {
        // Announced even when the block is left out, so that the main progress still reaches 9.
        P(QStringLiteral("#002") + kSep + QString::fromUtf8(s.paso));
        if (!s.incluir) continue;
        const QString texto = Bloque(seccion, QString::fromLatin1(s.encabezado));
        if (texto.isEmpty()) continue;
        // The server's own texts keep LF line ends; the script runner reads lines by CR LF.
        QString guion = QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
        QString informe;
        bool terminado = false;
        informe = propia.ExecuteScript(QString(), guion, terminado, false);
        // A block that did not finish leaves its note and the next one is still tried. mid(3)
        // drops the leading "#  ", giving "DEFINICION DE VISTAS" for the views.
        if (!terminado) {
            Reporte += kCrLf + QStringLiteral("# ") + QString::fromLatin1(s.encabezado).mid(3) + QStringLiteral(": ") + informe;
            if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(texto);
        }
    }
    // The program's accounts enter the restored company as they entered the one it came from.
    if (IncluyeCreateDB) {
        // The accounts are read from the restored usuarios table, so this has to come after the
        // rows are loaded. It is done for a newly created database, not when restoring into an
        // existing one.
        QStringList usuarios;
        auto rs = propia.OpenRS(QStringLiteral("SELECT IdUsuario FROM usuarios"));
        for (; rs && !rs->isEOF(); rs->MoveNext()) usuarios << (*rs)[0].Value().toText();
        const QString notas = cCrearBD::DerechosCuentas(propia, usuarios, NombreBD);
        if (!notas.isEmpty()) Reporte += kCrLf + QStringLiteral("# ") + notas;
    }
}

}  // namespace telvar::schema
