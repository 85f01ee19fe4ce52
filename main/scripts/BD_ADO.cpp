/*
 * Builds connection strings, opens connections, names field kinds, and runs or lists scripts of
 * many statements. The runner prepares the text first: byte-order marks go, the additional script
 * is appended and a temporary table's name is redirected. It then reads line by line, collecting
 * text until a line ends in ";" or a routine block closes, and passes each statement to one lambda
 * that either lists it in the grid or sends it. In all-or-nothing mode the first failure stops the
 * run, and a transaction opened here is rolled back.
 */
#include "BD_ADO.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

#include "AdoEnums.h"
#include "Ask.h"
#include "ConfirmadasScript.h"
#include "ServerGrants.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "DlgPersonal.h"
#include "Field.h"
#include "Fields.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

namespace telvar::scripts::BD_ADO {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kMaxLineas = 32768;

// Trimming of script lines removes blanks only.
QString recortar(const QString& s) {
    int a = 0, b = int(s.size());
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.mid(a, b - a);
}

// Statements whose effect no rollback undoes on the server.
bool identificadorValido(const QString& nombre) {
    // The name is later pasted into SQL between backquotes, so letters, digits, "_" and "$" alone
    // are accepted; an empty name fails too.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_$]+$"));
    return re.match(nombre).hasMatch();
}

}  // namespace

QString ComillasSQL(const QString& texto) { return ado::sqlEscape(texto); }

QString TipoDato(int t) {
    switch (t) {
    case 0: case 2: case 3: case 4: case 5: case 6: case 14:
    case 16: case 17: case 18: case 19: case 20: case 21: case 131:
        return QStringLiteral("Numero");
    case 7: case 133: return QStringLiteral("Fecha");
    case 11: return QStringLiteral("Logico");
    case 134: return QStringLiteral("Hora");
    case 135: return QStringLiteral("Fecha/Hora");
    // Any code not listed above counts as text, so an unknown type is handled as text rather than
    // refused.
    default: return QStringLiteral("TextoSL");
    }
}

QString TipoCampo(int t) {
    const QString d = TipoDato(t);
    return d == u"TextoSL" ? QStringLiteral("TEXTO") : d.toUpper();
}

QString CadenaConexion(int tipo, const QString& servidor, const QString& baseDatos, const QString& usuario,
                       const QString& clave, const QString& driver) {
    // Shared by kinds 2 and 3. Each value is trimmed and passed through odbcValue; Conectar
    // repeats exactly that for the password when it masks the string, so both must change
    // together.
    const QString cola = QStringLiteral("SERVER=") + ado::odbcValue(servidor.trimmed()) + QStringLiteral(";") +
                         QStringLiteral("DATABASE=") + ado::odbcValue(baseDatos.trimmed()) + QStringLiteral(";") +
                         QStringLiteral("UID=") + ado::odbcValue(usuario.trimmed()) + QStringLiteral(";PWD=") +
                         ado::odbcValue(clave.trimmed()) + QStringLiteral(";OPTION=3");
    switch (tipo) {
    case 1: {
        // Folder and file name are joined with nothing between them, so the folder must bring its
        // own final separator: "C:\Datos\" and "ventas" give "C:\Datos\ventas.mdb". A name already
        // ending in .mdb, in any case, is left as it is.
        QString fuente = servidor.trimmed() + baseDatos.trimmed();
        if (baseDatos.trimmed().right(4).toUpper() != u".MDB") fuente += QStringLiteral(".mdb");
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fuente +
               QStringLiteral(";Persist Security Info=False");
    }
    case 2: return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};") + cola;
    case 3: {
        const QString d = driver.isEmpty() ? Sesion().driverODBC : driver;
        return d + QStringLiteral(";") + cola;
    }
    default: return QString();
    }
}

bool Conectar(ado::Connection& cn, int tipo, const QString& servidor, const QString& baseDatos,
              const QString& usuario, const QString& clave) {
    QString cadena = CadenaConexion(tipo, servidor, baseDatos, usuario, clave);
    if (tipo == 1) {
        // Access files are read through the MDB Tools ODBC driver.
        QString fuente = cadena.section(QStringLiteral("Data Source="), 1).section(u';', 0, 0);
        fuente.replace(u'\\', u'/');
        cadena = QStringLiteral("DRIVER={MDBTools};DBQ=") + fuente + u';';
    }
    if (Sesion().modoDepuracion) {
        QString visible = cadena;
        if (!clave.trimmed().isEmpty()) visible.replace(QStringLiteral("PWD=") + ado::odbcValue(clave.trimmed()), QStringLiteral("PWD=****"));
        DlgPersonal::MostrarTexto(visible);
    }
    // An unknown kind leaves the string empty and ends here, before the connection is touched.
    if (cadena.isEmpty()) return false;
    try {
        cn.Open(cadena);
        return cn.State() != 0;
    } catch (const VbError&) {
        // In debug mode the driver's error reaches the caller; otherwise the caller learns only
        // that the opening failed.
        if (Sesion().modoDepuracion) throw;
        return false;
    }
}

int PosicionCampo(ado::Recordset& rs, const QString& nombre, QString* sep) {
    const int i = rs.Fields().indexOf(nombre);
    // `sep` is left untouched when the field is not found, so callers must look at the position
    // first.
    if (i >= 0 && sep) *sep = ado::isTextType(rs.Fields().Item(i).Type()) ? QStringLiteral("'") : QString();
    return i;
}

void ListarSentencia(RejillaSentencias& rejilla, const QString& sentencia) {
    const QString s = sentencia.trimmed();
    if (s.isEmpty()) return;
    if (rejilla.Filas() < 2) {
        rejilla.PonerTexto(1, 0, QStringLiteral("1"));
    } else if (!rejilla.Texto(rejilla.Filas() - 1, 1).isEmpty()) {
        // Row 0 holds no statement, so the row count before adding is also the new row's index and
        // number: with 4 rows (0 to 3) the new one is row 4, numbered 4. A last row whose text is
        // still empty is reused instead.
        const int antes = rejilla.Filas();
        rejilla.AgregarFila();
        rejilla.PonerTexto(rejilla.Filas() - 1, 0, QString::number(antes));
    }
    const int ultima = rejilla.Filas() - 1;
    rejilla.PonerTexto(ultima, 1, s);
    // The row is made as many lines high as the statement has, counted by CR LF.
    rejilla.AltoFila(ultima, int(s.split(kCrLf).size()));
}

QString EjecutarScript(dbaccess::ConexionScript& cn, const QString& archivo, bool& finalizadoOk,
                       const OpcionesEjecucion& op) {
    // A missing file counts as a successful run of no statements, and the additional script is not
    // run either. A caller that depends on the file must check for it beforehand.
    if (archivo.isEmpty() || !TsrSistemaArchivos::ExisteArchivo(archivo, QStringLiteral("FILE"))) {
        if (op.rejilla) op.rejilla->Reiniciar();
        finalizadoOk = true;
        return QStringLiteral("Sentencias Ejecutadas: 0") + kCrLf;
    }
    return EjecutarTextoScript(cn, TsrSistemaArchivos::LeerTextoCompleto(archivo), finalizadoOk, op);
}

QString EjecutarTextoScript(dbaccess::ConexionScript& cn, const QString& textoArchivo, bool& finalizadoOk,
                            const OpcionesEjecucion& op) {
    const bool listar = op.rejilla != nullptr;
    if (listar) op.rejilla->Reiniciar();

    QString script = textoArchivo;
    script.remove(QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBF"));  // a byte-order mark read as three characters
    script.remove(QChar(0xFEFF));
    // The line break keeps the file's last line from merging with the first line of the additional
    // text.
    script += kCrLf + op.scriptAdicional;

    finalizadoOk = true;
    int ejecutadas = 0;
    QString errores;
    // Counts every statement sent, failed ones included, and numbers them for the confirmed list;
    // `ejecutadas` counts only those that succeeded.
    int enviadas = 0;
    std::optional<dbaccess::ConfirmadasScript> confirmadas;  // while the run is inside a transaction

    const QString tabla = op.tablaTemporal.trimmed();
    if (!tabla.isEmpty()) {
        if (!identificadorValido(tabla)) {
            finalizadoOk = false;
            return QStringLiteral("Nombre de tabla temporal no valido: ") + tabla;
        }
        // Only the name between backquotes is matched, in any case. With "ventas", `ventas`
        // becomes `ventas_tmp` in the scratch database, while a bare ventas or `ventas_det` stays
        // as written.
        const QRegularExpression uso(QStringLiteral("`") + QRegularExpression::escape(tabla) + QStringLiteral("`"),
                                     QRegularExpression::CaseInsensitiveOption);
        // The session's copy lives in the scratch database: no workstation account makes tables here.
        const QString copia = QStringLiteral("`") + QLatin1String(ado::kScratchDatabase) + QStringLiteral("`.`") + tabla +
                              QStringLiteral("_tmp`");
        script.replace(uso, copia);
        // Applies to each CREATE TABLE in the script, not just the one for the named table.
        script.replace(QRegularExpression(QStringLiteral("CREATE\\s+TABLE"), QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("CREATE TEMPORARY TABLE"));
        // Only the session table of this run is dropped, never the real one.
        if (!listar) {
            QString drop = QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copia;
            cn.EjecutarSentencia(drop);
        }
    }
    // The text already holds the CR LF added above, so an empty script has length 2. It ends here,
    // before any transaction is opened.
    if (script.size() <= 5) return QStringLiteral("Sentencias Ejecutadas: 0") + kCrLf;

    const QStringList lineas = script.split(kCrLf);
    bool propia = false;

    // "No se afecto ningun Registro" only when true: a statement that commits implicitly made
    // itself and what came before it permanent, and those are named.
    auto fallar = [&](const QString& titulo) {
        finalizadoOk = false;
        if (propia) cn.DeshacerTransaccion();
        if (confirmadas && confirmadas->Alguna())
            return QStringLiteral("Error Ejecutando Script (quedaron confirmadas las sentencias que siguen; "
                                  "lo demas se deshizo): ") +
                   kCrLf + confirmadas->Lista(kCrLf) + errores;
        return titulo + kCrLf + errores;
    };

    if (lineas.size() > kMaxLineas) {
        errores = kCrLf + QStringLiteral("El script tiene mas de ") + QString::number(kMaxLineas) + QStringLiteral(" lineas");
        if (op.todoOnada) return fallar(QStringLiteral("Error en Transaccion (No se afecto ningun Registro): "));
        finalizadoOk = false;
        return QString();
    }

    // `propia` marks a transaction begun by this run, the only kind it may commit or roll back;
    // one the caller already had open is joined and left to the caller.
    if (op.todoOnada && !listar && !cn.HayTransaccion()) {
        if (!cn.IniciarTransaccion()) {
            finalizadoOk = false;
            return QStringLiteral("Error en Transaccion (No se afecto ningun Registro): ") + kCrLf;
        }
        propia = true;
    }
    // Asked again after the start, so both an own and a joined transaction are watched for
    // statements that commit implicitly.
    if (op.todoOnada && !listar && cn.HayTransaccion()) confirmadas.emplace(cn);

    // The terminator doubles as the reading mode: ";" for plain statements, "~!~" while inside a
    // #RUTINA block.
    QString terminador = QStringLiteral(";");
    QString sentencia;
    bool comentario = false;

    // Answers false only for a failure in all-or-nothing mode, which makes the callers stop.
    // Otherwise the failure is added to `errores` and the run goes on.
    auto correr = [&](const QString& texto, int i, bool rutina) -> bool {
        if (listar) {
            ListarSentencia(*op.rejilla, texto);
            return true;
        }
        // A copy is sent, so the confirmed list and the error entry quote the statement as it was
        // collected.
        QString s = texto;
        cn.FijarLinea(i);
        ++enviadas;
        const bool corrio = cn.EjecutarSentencia(s);
        if (confirmadas) confirmadas->Enviada(enviadas, texto, corrio);
        if (corrio) {
            ++ejecutadas;
            return true;
        }
        // `i` is the zero-based index of the line that closed the statement, not of the one where
        // it began.
        errores += kCrLf + QStringLiteral("/****  ") +
                   (rutina ? QStringLiteral("Error [#RUTINA] en linea: ") : QStringLiteral("Error en linea: ")) +
                   QString::number(i) + QStringLiteral("    *****/") + kCrLf + texto;
        return !op.todoOnada;
    };

    for (int i = 0; i < lineas.size(); ++i) {
        // Routine bodies keep their indentation; plain lines lose their outer blanks, so a ";"
        // followed by blanks still ends a statement.
        QString linea = terminador == u";" ? recortar(lineas[i]) : lineas[i];
        linea.remove(u'\r');
        linea.remove(u'\n');
        if (comentario) {
            const int fin = linea.indexOf(QStringLiteral("*/"));
            if (fin < 0) continue;
            comentario = false;
            linea = linea.mid(fin + 2);
        }
        // Must stay ahead of front() and back(), which need at least one character.
        if (linea.isEmpty()) continue;
        const QChar primero = linea.front();
        const QChar ultimo = linea.back();
        const QString recortada = recortar(linea);
        const QString palabra = recortada.section(u' ', 0, 0);
        // From here semicolons no longer end a statement, so a body with many of them is collected
        // whole. Text left from an unfinished statement is dropped.
        if (palabra == u"#RUTINA") {
            terminador = QStringLiteral("~!~");
            sentencia.clear();
            continue;
        }
        if (palabra == u"#FINRUTINA") {
            // The whole body goes to the server as one statement, without the two marker lines.
            if (!correr(sentencia, i, true)) return fallar(QStringLiteral("Error Ejecutando Script (No se afecto ningun Registro): "));
            sentencia.clear();
            terminador = QStringLiteral(";");
            continue;
        }
        // Comments are stripped only outside routines; inside a body they are part of the text
        // sent.
        if (terminador == u";" && palabra.startsWith(QStringLiteral("/*"))) {
            const int fin = linea.indexOf(QStringLiteral("*/"));
            if (fin >= 0) {
                linea = linea.mid(fin + 2);
            } else {
                linea.clear();
                comentario = true;
            }
        }
        // Only a ";" that closes the line ends a statement. "UPDATE a" then "SET b=1;" are joined
        // by CR LF and sent at the second line, while "x; y;" on one line goes as a single send.
        if (terminador == u";" && ultimo == u';') {
            sentencia += kCrLf + linea;
            if (!correr(sentencia, i, false)) return fallar(QStringLiteral("Error Ejecutando Script (No se afecto ningun Registro): "));
            sentencia.clear();
        } else if (primero == u'#') {
            if (terminador == u";") sentencia.clear();
        } else if (!linea.isEmpty()) {
            sentencia += (sentencia.isEmpty() ? QString() : kCrLf) + linea;
        }
    }
    if (propia && !cn.ConfirmarTransaccion()) {
        propia = false;  // the failed COMMIT ended the transaction
        return fallar(QStringLiteral("Error en Transaccion (No se afecto ningun Registro): "));
    }
    finalizadoOk = true;
    return QStringLiteral("Sentencias Ejecutadas: ") + QString::number(ejecutadas) + kCrLf + errores;
}

}  // namespace telvar::scripts::BD_ADO
