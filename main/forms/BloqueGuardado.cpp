#include "BloqueGuardado.h"

#include "NumeracionGuardado.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"

#include <QStringMatcher>

#include <utility>

namespace telvar::forms {

namespace {

// The one statement of a text, without its delimiter; nullopt for none or several.
std::optional<QString> Una(const QString& sql) {
    const QStringList partes = ado::splitSqlStatements(sql);
    if (partes.size() != 1 || partes.first().trimmed().isEmpty()) return std::nullopt;
    return partes.first().trimmed();
}

// A write that answers no rows: rows a statement answered would come to the client before the
// block's own and be read as its answer.
bool SinFilas(const QString& sql) {
    const QString verbo = ado::sqlStatementKind(sql).verb;
    if (verbo != u"INSERT" && verbo != u"UPDATE" && verbo != u"DELETE" && verbo != u"REPLACE") return false;
    // Not in the text at all, in none of its code: the cut into regions is spared. The matcher
    // skips along the text, where a plain search folds the case of every character.
    static const QStringMatcher kReturning(QStringLiteral("returning"), Qt::CaseInsensitive);
    if (kReturning.indexIn(sql) < 0) return true;
    for (const ado::SqlToken& t : ado::sqlTokens(sql))
        if (t.region == ado::SqlRegion::Code &&
            QStringView(sql).mid(t.start, t.length).contains(QLatin1String("returning"), Qt::CaseInsensitive))
            return false;
    return true;
}

QString Aviso(const QString& valor) {
    return QStringLiteral("SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = ") + QString::number(kAvisoBloque) +
           QStringLiteral(", MESSAGE_TEXT = ") + valor + QStringLiteral(";\n");
}

}  // namespace

std::optional<QString> BloqueGuardado::Componer(scripts::cScriptSQL& lista, const QStringList& despues,
                                                const QString& marca, QList<ado::ParamValue>* valores) const {
    static const QString kNumero = QStringLiteral("telvar_numero");
    if (valores) valores->clear();
    QString cuerpo;
    bool tomado = false, propios = false;
    // A statement with its values as markers, where it can be; the whole block written as it is
    // once one cannot.
    const auto marcar = [&](const QString& s) {
        if (!valores || propios) return s;
        const std::optional<QString> m = ado::sqlValuesAsMarkers(s, *valores);
        propios = !m;
        return m.value_or(s);
    };
    // `marcados`: the values of a statement the list gives marked already.
    const auto poner = [&](const QString& sql, const QList<ado::ParamValue>* marcados = nullptr) {
        const std::optional<QString> s = Una(sql);
        if (!s || !SinFilas(*s)) return false;
        if (marcados) *valores << *marcados;
        // On a line of its own: a comment closing the statement's last line would hide it.
        cuerpo += (marcados ? *s : marcar(*s)) + QStringLiteral("\n;\n");
        return true;
    };
    const auto tomar = [&](const QString& variable, const QString& expresion, const QString& sinValor) {
        cuerpo += QStringLiteral("SET ") + variable + QStringLiteral(" = ") + expresion + QStringLiteral(";\nIF ") + variable +
                  QStringLiteral(" IS NULL OR ") + variable + QStringLiteral(" < 1 THEN ") + Aviso(ado::sqlLiteral(sinValor)) +
                  QStringLiteral("END IF;\n");
    };
    bool otrasTomadas = false;
    const auto otras = [&] {
        if (std::exchange(otrasTomadas, true)) return;
        for (const Toma& t : tomas) tomar(t.variable, t.expresion, t.sinValor);
    };
    QString variables;
    for (const Toma& t : tomas) {
        if (!t.variable.startsWith(QLatin1String("telvar_")) || ado::splitSqlStatements(t.expresion).size() != 1) return std::nullopt;
        variables += QStringLiteral("DECLARE ") + t.variable + QStringLiteral(" BIGINT;\n");
    }
    if (!registro.isEmpty() && !poner(registro)) return std::nullopt;
    const std::optional<QString> sube = subida.isEmpty() ? std::optional<QString>(QString()) : Una(subida);
    if (!sube) return std::nullopt;
    NumeracionGuardado numeracion(marca, [&](QString&) {
        if (tomado) return QString();
        tomado = true;
        // Written as it stands: its values are the type's, the same at every save.
        if (!sube->isEmpty()) cuerpo += *sube + QStringLiteral("\n;\n");
        tomar(QStringLiteral("telvar_valor"), toma, sinNumero);
        cuerpo += QStringLiteral("SET ") + kNumero + QStringLiteral(" = ") + texto(QStringLiteral("telvar_valor")) + QStringLiteral(";\n");
        otras();
        return kNumero;
    });
    numeracion.EnSql();
    bool numera = false;
    for (const auto& item : lista) numera = numera || MarcasParametros(item->Parametros()).contains(marca);
    if (!numera) otras();
    // Lines whose document is summed once after them: the totals triggers are held off around
    // them. A session that holds them off already writes them as it would without the block.
    bool difiere = false;
    QString totales;
    const auto sumar = [&] {
        if (totales.isEmpty()) return;
        cuerpo += QStringLiteral("IF telvar_diferir THEN\nSET @totales_diferidos = NULL;\n") + marcar(std::exchange(totales, {})) +
                  QStringLiteral(";\nEND IF;\n");
    };
    for (const auto& item : lista) {
        const QStringList marcas = MarcasParametros(item->Parametros());
        if (marcas.contains(QStringLiteral("NUMERO")) && !tomado && !marcas.contains(marca)) return std::nullopt;
        QString mensaje;
        // Marked by the list where it can: the same text and values as marking it here gives.
        const bool marcada = valores && !propios && !item->Marcada.isNull();
        const std::optional<QString> sql =
            numeracion.Numerar(marcada ? item->Marcada : item->Sentencia, item->Parametros(), mensaje);
        if (!sql) return std::nullopt;
        QString suma;
        if (!item->Totales.isEmpty()) {
            const std::optional<QString> c = Una(item->Totales);
            if (!c || ado::sqlStatementKind(*c).verb != u"CALL") return std::nullopt;
            suma = *c;
        }
        if (suma != totales) {
            sumar();
            if (!suma.isEmpty()) cuerpo += QStringLiteral("IF telvar_diferir THEN SET @totales_diferidos = 1; END IF;\n");
        }
        if (!suma.isEmpty()) {
            difiere = true;
            totales = suma;
        }
        if (!poner(*sql, marcada ? &item->Valores : nullptr)) return std::nullopt;
        if (!marcas.contains(QStringLiteral("UNAFILA"))) continue;
        // The reason is the first column of the SinFila read's first row, read only when it stops.
        cuerpo += QStringLiteral("IF ROW_COUNT() <> 1 THEN\n");
        if (!item->SinFila.isEmpty()) {
            const std::optional<QString> porque = Una(item->SinFila);
            if (!porque) return std::nullopt;
            cuerpo += QStringLiteral("BEGIN\nDECLARE telvar_c CURSOR FOR ") + marcar(*porque) +
                      QStringLiteral(";\nDECLARE CONTINUE HANDLER FOR NOT FOUND SET telvar_motivo = NULL;\n"
                                     "OPEN telvar_c;\nFETCH telvar_c INTO telvar_motivo;\nCLOSE telvar_c;\nEND;\n");
        }
        // An empty reason says nothing: the default's words, as the steps give them.
        cuerpo += QStringLiteral("SET telvar_motivo = IF(CHAR_LENGTH(telvar_motivo) > 0, telvar_motivo, ") + ado::sqlLiteral(sinFila) +
                  QStringLiteral(");\n") +
                  Aviso(QStringLiteral("telvar_motivo")) + QStringLiteral("END IF;\n");
    }
    sumar();
    for (const QString& s : despues)
        if (!poner(s)) return std::nullopt;
    if (propios) {
        valores->clear();
        return Componer(lista, despues, marca, nullptr);
    }
    QString fin = QStringLiteral("SELECT ") + kNumero + QStringLiteral(" AS ") + kNumero;
    if (!respuesta.isEmpty()) {
        const std::optional<QString> r = Una(respuesta);
        if (!r) return std::nullopt;
        fin = *r;
    }
    // LAST_INSERT_ID is the session's: the value it had is put back, whatever the block wrote.
    return QStringLiteral("BEGIN NOT ATOMIC\n"
                          "DECLARE telvar_lid BIGINT UNSIGNED DEFAULT LAST_INSERT_ID();\n"
                          "DECLARE telvar_valor BIGINT;\n"
                          "DECLARE telvar_numero VARCHAR(255);\n"
                          "DECLARE telvar_motivo VARCHAR(512);\n") +
           variables +
           (difiere ? QStringLiteral("DECLARE telvar_diferir BOOLEAN DEFAULT @totales_diferidos IS NULL;\n") : QString()) +
           QStringLiteral("DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; ") +
           (difiere ? QStringLiteral("IF telvar_diferir THEN SET @totales_diferidos = NULL; END IF; ") : QString()) +
           QStringLiteral("DO LAST_INSERT_ID(telvar_lid); RESIGNAL; END;\n"
                          "START TRANSACTION;\n") +
           cuerpo +
           QStringLiteral("COMMIT;\nDO LAST_INSERT_ID(telvar_lid);\n") + fin + QStringLiteral("\n;\nEND");
}

}  // namespace telvar::forms
