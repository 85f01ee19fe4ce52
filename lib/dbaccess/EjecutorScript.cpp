#include "EjecutorScript.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <exception>
#include <optional>

#include "ConfirmadasScript.h"
#include "ServerGrants.h"
#include "SqlLexer.h"
#include "TextoArchivo.h"
#include "StepRunner.h"
#include "UnansweredQuestion.h"
#include "VbError.h"

namespace telvar::dbaccess {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kGuiones = QString(51, u'-');

// Trimming of this format removes blanks (spaces) only.
QString Recortar(const QString& s) {
    int a = 0, b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    return s.mid(a, b - a);
}

QString Num(qint64 n) { return QString::number(n); }

}  // namespace

struct EjecutorScript::Estado {
    OpcionesScript op;
    QString* resultado = nullptr;
    bool* finalizadoOk = nullptr;
    QString errores;
    int enviadas = 0;
    int ejecutadas = 0;
    bool propia = false;      // the runner opened the transaction itself
    bool huboFallo = false;   // any statement failed: the run never reports success
    bool detenida = false;    // an all-or-nothing run stopped
    QString recogida;         // statement being gathered
    int lineaRecogida = -1;   // last line added to it
    QString terminador = QStringLiteral(";");
    std::optional<ConfirmadasScript> confirmadas;  // kept while the run holds its own transaction
};

QString EjecutorScript::Reporte(const Estado& e) const {
    return QStringLiteral("Cantidad de Sentencias Ejecutadas: ") + Num(e.ejecutadas) + kCrLf + kCrLf +
           QStringLiteral("SENTENCIAS EJECUTADAS: ") + kCrLf + *e.resultado + kCrLf + kCrLf + kCrLf +
           QStringLiteral("ERRERES ENCONTRADOS: ") + kCrLf + e.errores;
}

// Rolls back the run's own transaction; the log names what a statement that commits implicitly
// had already made permanent.
void EjecutorScript::Deshacer(Estado& e) {
    if (!e.propia) return;
    cn_.DeshacerTransaccion();
    if (!e.confirmadas || !e.confirmadas->Alguna()) return;
    *e.resultado += kCrLf + QStringLiteral("# Se deshizo lo ejecutado despues de la ultima sentencia confirmada. ") +
                    QStringLiteral("Estas sentencias ya habian quedado confirmadas y no se deshicieron:") + kCrLf +
                    e.confirmadas->Lista(kCrLf);
}

void EjecutorScript::Enviada(Estado& e, const QString& sentencia, bool corrio) {
    if (e.confirmadas) e.confirmadas->Enviada(e.enviadas, sentencia, corrio);
}

// An all-or-nothing run stops: roll back its own transaction, close the log, show it to root.
QString EjecutorScript::Detener(Estado& e) {
    *e.finalizadoOk = false;
    e.detenida = true;
    Deshacer(e);
    *e.resultado += kGuiones;
    if (cn_.UsuarioConexion() == QStringLiteral("root")) cn_.MostrarTexto(*e.resultado);
    return *e.resultado;
}

bool EjecutorScript::EjecutarOrdinaria(Estado& e, const QString& texto, int i) {
    QString sentencia = texto;
    if (e.op.pasoApaso) cn_.MostrarTexto(QStringLiteral("Linea: ") + Num(i) + kCrLf + sentencia);
    ++e.enviadas;
    *e.resultado += kGuiones;
    const bool ok = cn_.EjecutarSentencia(sentencia);
    Enviada(e, sentencia, ok);
    if (ok) {
        ++e.ejecutadas;
        *e.resultado += kCrLf + QStringLiteral("# SENTENCIA ") + Num(e.enviadas) + kCrLf + sentencia + kCrLf +
                        QStringLiteral("# Se ejecutó correctamente") + kCrLf;
        return true;
    }
    e.huboFallo = true;
    e.errores += kCrLf + QStringLiteral("/**** Filename: ") + e.op.FileName + QStringLiteral(" Error en linea: ") +
                 Num(i) + QStringLiteral("    *****/") + kCrLf + sentencia;
    *e.resultado += kCrLf + QStringLiteral("# SENTENCIA ") + Num(e.enviadas) + kCrLf + sentencia + kCrLf + kCrLf +
                    QStringLiteral("# ") + QStringLiteral(" LINEA: ") + Num(i) + QStringLiteral("   Error No. ") +
                    Num(cn_.UltimoErrorNumero()) + QStringLiteral(": ") + cn_.UltimoErrorDescripcion() + kCrLf;
    if (e.op.TodoOnada) {
        Detener(e);
        return false;
    }
    return true;
}

bool EjecutorScript::EjecutarRutina(Estado& e, const QString& texto, int i) {
    QString rutina = texto;
    if (e.op.pasoApaso) cn_.MostrarTexto(rutina);
    ++e.enviadas;
    const bool ok = cn_.EjecutarSentencia(rutina);
    Enviada(e, rutina, ok);
    if (ok) {
        ++e.ejecutadas;
        *e.resultado += kCrLf + QStringLiteral("# SENTENCIA ") + Num(e.enviadas) + kCrLf + rutina + kCrLf +
                        QStringLiteral("# Se ejecutó correctamente");
        return true;
    }
    e.huboFallo = true;
    if (cn_.ModoDepuracion()) cn_.MostrarTexto(rutina);
    e.errores += kCrLf + QStringLiteral("/****  ") + QStringLiteral("Error [#RUTINA] en linea: ") + Num(i) +
                 QStringLiteral("    *****/") + kCrLf + rutina;
    *e.resultado += kCrLf + QStringLiteral("# SENTENCIA ") + Num(e.enviadas) + kCrLf + rutina + kCrLf +
                    QStringLiteral("# ") + QStringLiteral(" LINEA: ") + Num(i) + QStringLiteral("  Error No. ") +
                    Num(cn_.UltimoErrorNumero()) + QStringLiteral(": ") + cn_.UltimoErrorDescripcion();
    if (e.op.TodoOnada) {
        Detener(e);
        return false;
    }
    return true;
}

namespace {

// A statement's text as sent: the comments and blanks before its code are left out, but for a
// /*IGNOREERROR*/ marker.
QString SinComentariosIniciales(const QString& sentencia) {
    for (const ado::SqlToken& t : ado::sqlTokens(sentencia)) {
        if (t.region == ado::SqlRegion::LineComment) continue;
        if (t.region == ado::SqlRegion::BlockComment &&
            !sentencia.mid(t.start, t.length).contains(QStringLiteral("IGNOREERROR")))
            continue;
        if (t.region == ado::SqlRegion::Code) {
            qsizetype k = t.start;
            while (k < t.start + t.length && sentencia[k].isSpace()) ++k;
            if (k == t.start + t.length) continue;
            return sentencia.mid(k);
        }
        return sentencia.mid(t.start);
    }
    return {};
}

// Whether gathered text holds code (more than blanks and comments).
bool TieneCodigo(const QString& texto) { return !ado::sqlStatements(texto).isEmpty(); }

}  // namespace

// What was gathered and never ended is reported, never dropped. Returns false when the run stopped.
bool EjecutorScript::SinTerminar(Estado& e, int i) {
    const bool enRutina = e.terminador != QStringLiteral(";");
    if (enRutina ? Recortar(e.recogida).isEmpty() : !TieneCodigo(e.recogida)) {
        e.recogida.clear();
        return true;
    }
    const int linea = e.lineaRecogida < 0 ? i : e.lineaRecogida;
    const QString texto = enRutina ? e.recogida : SinComentariosIniciales(e.recogida.trimmed());
    e.recogida.clear();
    e.huboFallo = true;
    const QString falta = enRutina ? QStringLiteral("falta la linea \"#FINRUTINA\"") : QStringLiteral("falta el \";\" final");
    e.errores += kCrLf + QStringLiteral("/**** Filename: ") + e.op.FileName + QStringLiteral(" Error en linea: ") +
                 Num(linea) + QStringLiteral("    *****/") + kCrLf + texto;
    *e.resultado += kCrLf + QStringLiteral("# SENTENCIA SIN TERMINAR") + kCrLf + texto + kCrLf + QStringLiteral("# ") +
                    QStringLiteral(" LINEA: ") + Num(linea) + QStringLiteral("   ") + falta +
                    QStringLiteral(", no se ejecutó") + kCrLf;
    if (e.op.TodoOnada && !e.op.Desglosar) {
        Detener(e);
        return false;
    }
    return true;
}

// One line of the working text. Returns false when the run stopped.
bool EjecutorScript::Linea(Estado& e, const QString& linea, int i) {
    const QString limpia = Recortar(linea);
    const int blanco = limpia.indexOf(u' ');
    const QString palabra = blanco < 0 ? limpia : limpia.left(blanco);

    if (palabra == QStringLiteral("#RUTINA")) {
        if (e.terminador == QStringLiteral(";") && !SinTerminar(e, i)) return false;
        e.terminador = QStringLiteral("~!~");
        e.recogida.clear();
        e.lineaRecogida = -1;
        return true;
    }
    if (palabra == QStringLiteral("#FINRUTINA")) {
        if (e.op.Desglosar) return true;
        const QString rutina = e.recogida;
        e.recogida.clear();
        e.lineaRecogida = -1;
        e.terminador = QStringLiteral(";");
        return EjecutarRutina(e, rutina, i);
    }
    if (e.terminador != QStringLiteral(";")) {
        // A routine's body goes whole; its "#" lines and blank lines are left out.
        if (limpia.isEmpty() || limpia.front() == u'#') return true;
        e.recogida = e.recogida.isEmpty() ? linea : e.recogida + kCrLf + linea;
        e.lineaRecogida = i;
        return true;
    }

    // Statements end at a ";" the server reads as code, wherever it stands on the line.
    if (e.recogida.isEmpty() && limpia.isEmpty()) return true;
    e.recogida = e.recogida.isEmpty() ? linea : e.recogida + kCrLf + linea;
    if (!linea.contains(u';')) {
        if (!limpia.isEmpty()) e.lineaRecogida = i;
        return true;
    }
    const QList<ado::SqlStatementText> partes = ado::sqlStatements(e.recogida);
    qsizetype resto = 0;
    QStringList listas;
    for (const ado::SqlStatementText& p : partes) {
        if (!p.terminated) break;
        // The ";" on a line of its own after a closing line comment, which would swallow it.
        const QString texto = SinComentariosIniciales(p.text);
        const QList<ado::SqlToken> piezas = ado::sqlTokens(texto);
        const bool comentarioAlFinal = !piezas.isEmpty() && piezas.last().region == ado::SqlRegion::LineComment;
        listas << texto + (comentarioAlFinal ? kCrLf + u';' : QStringLiteral(";"));
    }
    // Past the last ";" of code, blank statements included.
    for (const ado::SqlToken& t : ado::sqlTokens(e.recogida))
        if (t.region == ado::SqlRegion::Code)
            for (qsizetype k = t.start + t.length - 1; k >= t.start; --k)
                if (e.recogida[k] == u';') {
                    resto = qMax(resto, k + 1);
                    break;
                }
    e.recogida = e.recogida.mid(resto);
    if (TieneCodigo(e.recogida)) e.lineaRecogida = i;
    else if (Recortar(e.recogida).isEmpty()) e.recogida.clear();
    for (const QString& sentencia : listas) {
        if (e.op.Desglosar) continue;
        if (!EjecutarOrdinaria(e, sentencia, i)) return false;
    }
    return true;
}

QString EjecutorScript::Ejecutar(const OpcionesScript& op, QString& StrScript, bool& FinalizadoOk,
                                 QString& Resultado) {
    Estado e;
    e.op = op;
    e.resultado = &Resultado;
    e.finalizadoOk = &FinalizadoOk;
    Resultado.clear();
    FinalizadoOk = false;
    e.propia = !cn_.HayTransaccion();

    if (!op.FileName.isEmpty() && QFileInfo(op.FileName).isFile()) {
        StrScript = TextoArchivo::Leer(op.FileName);
        FinalizadoOk = true;
        return Reporte(e);
    }
    if (Recortar(StrScript).isEmpty()) {
        cn_.Avisar(QStringLiteral("El Script esta vacio o no existe"));
        return Reporte(e);
    }

    QString trabajo = StrScript;
    trabajo.remove(QStringLiteral("ï»¿"));
    trabajo.remove(QChar(0xFEFF));
    trabajo += kCrLf + op.AddScript;
    const QString temporal = Recortar(op.TablaTemporal);
    // The session's copy lives in the scratch database: no workstation account makes tables here.
    const QString copia = QStringLiteral("`") + QLatin1String(ado::kScratchDatabase) + QStringLiteral("`.`") + temporal +
                          QStringLiteral("_tmp`");
    if (!temporal.isEmpty()) {
        trabajo.replace(u'`' + temporal + u'`', copia, Qt::CaseInsensitive);
        trabajo.replace(QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE TEMPORARY TABLE"), Qt::CaseInsensitive);
    }
    if (trabajo.size() < 6) {
        FinalizadoOk = true;
        return Reporte(e);
    }
    // Any line end counts: CR LF, LF alone or CR alone.
    static const QRegularExpression finDeLinea(QStringLiteral("\r\n|\n|\r"));
    const QStringList lineas = trabajo.split(finDeLinea);

    if (!temporal.isEmpty() && !op.Desglosar) {
        // Only the temporary copy is dropped: the table the caller named is never touched.
        QString drop = QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + copia + u';';
        cn_.EjecutarSentencia(drop);
    }
    if (op.TodoOnada && !op.Desglosar && e.propia) {
        if (!cn_.IniciarTransaccion()) {
            FinalizadoOk = false;
            e.huboFallo = true;
            e.errores += kCrLf + QStringLiteral("/**** No se pudo iniciar la transacción: Error No. ") +
                         Num(cn_.UltimoErrorNumero()) + QStringLiteral(": ") + cn_.UltimoErrorDescripcion() +
                         QStringLiteral("    *****/");
            e.propia = false;
            return Reporte(e);
        }
        e.confirmadas.emplace(cn_);
    }

    // An unexpected failure of a line: broken-down runs go on, all-or-nothing runs undo and
    // stop, any other run asks whether to abort, retry the line or go on.
    StepRunner run(cn_.ModoDepuracion());
    run.setTitle(QStringLiteral("TelvarScript"));
    run.setMessageSuffix(kCrLf + QStringLiteral("¿Que desea hacer?"));
    const bool pregunta = !op.Desglosar && !op.TodoOnada;
    for (int i = 0; i < lineas.size(); ++i) {
        cn_.FijarLinea(i);
        bool sigue = true;
        const auto linea = [&] {
            try {
                sigue = Linea(e, lineas[i], i);
            } catch (const UnansweredQuestion&) {
                throw;
            } catch (const std::exception&) {
                if (cn_.ModoDepuracion()) throw;
                FinalizadoOk = false;
                e.huboFallo = true;
                throw VbError(cn_.UltimoErrorNumero(), cn_.UltimoErrorDescripcion());
            }
        };
        if (pregunta) {
            if (!run.step(QStringLiteral("linea"), linea)) return QString();
        } else if (!StepRunner::skipOnError(cn_.ModoDepuracion(), linea) && !op.Desglosar) {
            Deshacer(e);
            Resultado += kGuiones;
            if (cn_.UsuarioConexion() == QStringLiteral("root")) cn_.MostrarTexto(Resultado);
            return QString();
        }
        if (!sigue) return Resultado;
    }
    cn_.FijarLinea(lineas.size());

    // A statement left without its terminator is reported, never silently dropped.
    if (!SinTerminar(e, int(lineas.size()) - 1)) return *e.resultado;
    if (op.TodoOnada && !op.Desglosar && e.propia) {
        if (!cn_.ConfirmarTransaccion()) {
            e.errores += kCrLf + QStringLiteral("/**** No se pudo confirmar la transacción: Error No. ") +
                         Num(cn_.UltimoErrorNumero()) + QStringLiteral(": ") + cn_.UltimoErrorDescripcion() +
                         QStringLiteral("    *****/");
            Resultado += kCrLf + QStringLiteral("# COMMIT   Error No. ") + Num(cn_.UltimoErrorNumero()) +
                         QStringLiteral(": ") + cn_.UltimoErrorDescripcion() + kCrLf;
            return Detener(e);
        }
    }
    FinalizadoOk = !e.huboFallo;
    return Reporte(e);
}

}  // namespace telvar::dbaccess
