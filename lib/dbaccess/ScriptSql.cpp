/*
 * Cuts a SQL script into statements and runs them one by one on a connection, and keeps a copy of
 * the session settings such a script may alter. Leer fills the statement list, the kinds and the
 * flags in a single pass, so that one index k means the same statement in all of them, and
 * Ejecutar only reads that state. SesionScript takes its values when it is constructed, so it has
 * to be made before the first statement runs and Restaurar called after the last.
 */
#include "ScriptSql.h"

#include <QFile>
#include <iterator>
#include <QRegularExpression>

#include "Cp1252.h"
#include "ExecuteUtf8.h"
#include "Field.h"
#include "Fields.h"
#include "Recordset.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "VbError.h"

namespace telvar::dbaccess {

namespace {

// The session settings a dump's statements change.
const char* const kSesionScript[] = {"character_set_client", "character_set_connection", "character_set_results",
                                     "collation_connection", "time_zone", "sql_mode", "foreign_key_checks",
                                     "unique_checks", "sql_notes"};

// The statement from its first word: the comments before it are the script's, not its.
QString SinComentariosDelante(const QString& sentencia) {
    ado::SqlLexer lx(sentencia);
    while (!lx.atEnd()) {
        const ado::SqlToken t = lx.next();
        if (t.region == ado::SqlRegion::LineComment || t.region == ado::SqlRegion::BlockComment) continue;
        qsizetype i = t.start;
        while (i < t.start + t.length && sentencia[i].isSpace()) ++i;
        if (i < t.start + t.length || t.region != ado::SqlRegion::Code) return sentencia.mid(i);
    }
    // Nothing but comments and blanks: Leer drops such a statement.
    return QString();
}

// "SET NAMES x [COLLATE y]", also inside a versioned comment, as the variables it stands for.
// Empty for any other statement.
QString NombresComoVariables(const QString& sentencia) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:/\*M?!\d*\s*)?SET\s+NAMES\s+'?(\w+)'?(?:\s+COLLATE\s+'?(\w+)'?)?\s*(?:\*/)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sentencia);
    if (!m.hasMatch()) return QString();
    const QString juego = m.captured(1);
    QString r = QStringLiteral("SET character_set_client = ") + juego + QStringLiteral(", character_set_results = ") + juego +
                QStringLiteral(", character_set_connection = ") + juego;
    // The collation goes last because assigning character_set_connection resets it to that
    // character set's default.
    if (!m.captured(2).isEmpty()) r += QStringLiteral(", collation_connection = ") + m.captured(2);
    return r;
}

// ALTER TABLE is told by its text, since the verb alone would also take in real changes of
// structure.
bool SoloAyudaCarga(const ado::SqlStatementKind& k, const QString& sentencia) {
    static const QRegularExpression llaves(QStringLiteral(R"(^(?:/\*M?!\d*\s*)?ALTER\s+TABLE\s+\S+\s+(?:DISABLE|ENABLE)\s+KEYS\s*(?:\*/)?$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return k.verb == QStringLiteral("LOCK") || k.verb == QStringLiteral("UNLOCK") || llaves.match(sentencia).hasMatch();
}

bool CambiaEstructura(const ado::SqlStatementKind& k) {
    return !k.object.isEmpty() || k.verb == QStringLiteral("LOCK") || k.verb == QStringLiteral("TRUNCATE");
}

bool EligeLaBase(const ado::SqlStatementKind& k) {
    return k.verb == QStringLiteral("USE") || k.object == QStringLiteral("DATABASE") || k.object == QStringLiteral("SCHEMA");
}

}  // namespace

ScriptSql ScriptSql::Leer(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) throw VbError(53, QStringLiteral("File not found"));
    QByteArray bytes = f.readAll();
    // Left in, the mark would become three characters in front of the first statement's first
    // word.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // The client's own command a dump may open with: nothing for the server.
    if (bytes.startsWith("/*M!999999\\- enable the sandbox mode */")) bytes.remove(0, bytes.indexOf('\n') + 1);
    // One character a byte: statements are cut where the server would cut them, and their
    // bytes reach it untouched, read in the character set the script sets.
    const QString texto = QString::fromLatin1(bytes);
    ScriptSql s;
    bool nombres = false;
    for (const auto& st : ado::sqlStatements(texto, ado::SqlDelimiterLines::Client)) {
        // An unfinished last statement refuses the whole script here, before any of it has run.
        if (!st.terminated) throw VbError(62, QStringLiteral("Input past end of file"));
        if (QString t = SinComentariosDelante(st.text); !t.isEmpty()) {
            s.tipos_ << ado::sqlStatementKind(t);
            // The statement is appended further down, so the size is still its own index: with two
            // kept so far, this one is 2.
            if (SoloAyudaCarga(s.tipos_.last(), t)) s.ayudas_.insert(s.sentencias_.size());
            else s.objetos_ = s.objetos_ || CambiaEstructura(s.tipos_.last());
            s.eligeBase_ = s.eligeBase_ || EligeLaBase(s.tipos_.last());
            nombres = nombres || !NombresComoVariables(t).isEmpty();
            s.sentencias_ << t;
        }
    }
    // Plain ASCII is valid UTF-8 too, so only a file with other bytes can count as old.
    s.antiguo_ = !nombres && !Cp1252::isValidUtf8(bytes);
    return s;
}

// Expects k from 0 to the count of statements less one. toLatin1 undoes the reading in Leer
// exactly and gives back the file's own bytes.
void ScriptSql::Ejecutar(ado::Connection& cn, qsizetype k) const {
    const QString& sentencia = sentencias_[k];
    if (const QString n = NombresComoVariables(sentencia); !n.isEmpty()) cn.Execute(n);
    else if (antiguo_) cn.Execute(Cp1252::decode(sentencia.toLatin1()));
    else ado::executeUtf8(cn, sentencia.toLatin1());
}

SesionScript::SesionScript(ado::Connection& cn) {
    QStringList leer, volver;
    for (const char* v : kSesionScript) leer << QStringLiteral("@@") + QLatin1String(v);
    leer << QStringLiteral("DATABASE()");
    const auto valores = cn.Execute(QStringLiteral("SELECT ") + leer.join(QStringLiteral(", ")));
    for (int k = 0; valores && k < int(std::size(kSesionScript)); ++k) {
        const QString v = (*valores)[k].Value().toText();
        // The array's order is kept in the SET: character_set_connection comes before
        // collation_connection, which it would otherwise reset. Numbers go bare and other values
        // as literals, as in foreign_key_checks = 1.
        volver << QLatin1String(kSesionScript[k]) + QStringLiteral(" = ") + (ado::isSqlNumber(v) ? v : ado::sqlLiteral(v));
    }
    if (valores && !(*valores)[int(std::size(kSesionScript))].Value().isNull())
        base_ = (*valores)[int(std::size(kSesionScript))].Value().toText();
    sentencia_ = QStringLiteral("SET ") + volver.join(QStringLiteral(", "));
}

void SesionScript::Restaurar(ado::Connection& cn) const {
    cn.Execute(sentencia_);
    // A session that began with no database has none to return to.
    if (!base_.isEmpty()) cn.Execute(QStringLiteral("USE ") + ado::sqlIdentifier(base_));
}

}  // namespace telvar::dbaccess
