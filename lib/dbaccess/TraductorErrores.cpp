/*
 * Maps a failed statement's native number and server text to the code that callers test and a
 * Spanish message. Traducir expects a text already stripped by TextoServidor, and decides in a
 * fixed order: the markers in the statement's comments, then some phrases of the text, then the
 * number. The helpers before it find names and values by the server's English wording and return
 * empty when a phrase is missing, so the message loses a detail instead of failing. Nothing is
 * kept between calls.
 */
#include "TraductorErrores.h"

#include <QList>
#include <QStringList>

#include "SqlLexer.h"

namespace telvar::dbaccess {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Every "/*...*/" comment of the statement that stands outside literals, as its inner text.
QList<QString> Comentarios(const QString& s) {
    QList<QString> out;
    for (const ado::SqlToken& t : ado::sqlTokens(s))
        if (t.region == ado::SqlRegion::BlockComment)
            out.append(s.mid(t.start + 2, t.length - (t.closed ? 4 : 2)));
    return out;
}

// Works on its own copy of the text; a phrase that is not there leaves it as it was.
QString ReemplazarTodo(QString texto, const QString& frase, const QString& por,
                       Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return texto.replace(frase, por, cs);
}

// The column a refusal names ("for column 'c'" or "for column `d`.`t`.`c`"), unquoted; empty
// when the text names none.
QString ColumnaRechazo(const QString& t) {
    // "Data too long for column 'Nota' at row 1" is cut after the phrase, then before " at row",
    // and ends as Nota once the quotes go.
    const QString frase = QStringLiteral("for column ");
    const int p = t.indexOf(frase);
    if (p < 0) return QString();
    QString resto = t.mid(p + frase.size());
    const int fila = resto.indexOf(QStringLiteral(" at row"));
    if (fila >= 0) resto.truncate(fila);
    resto = resto.trimmed();
    const int punto = resto.lastIndexOf(QStringLiteral("`.`"));
    // The match starts at the quote that closes the table's name, so two characters on stands the
    // quote that opens the column's: "`d`.`t`.`c`" leaves "`c`".
    if (punto >= 0) resto = resto.mid(punto + 2);
    return resto.remove(u'`').remove(u'\'').trimmed();
}

// The value a refusal quotes ("Incorrect integer value: 'abc' for ..."), quotes included.
QString ValorRechazo(const QString& t) {
    const int p = t.indexOf(QStringLiteral("value: '"));
    if (p < 0) return QString();
    // Seven characters past the start of the phrase is the opening quote itself, which stays in
    // the result.
    const int inicio = p + 7;
    // The end is sought by "' for column" and not by the next quote, so a value with an apostrophe
    // inside, such as 'O'Neil', comes out whole. When no column follows, the rest of the text is
    // taken.
    const int fin = t.indexOf(QStringLiteral("' for column"), inicio + 1);
    return fin > inicio ? t.mid(inicio, fin - inicio + 1) : t.mid(inicio).trimmed();
}

// The child table of a parent row refused for its children ("fails (`d`.`hijo`, CONSTRAINT").
QString TablaHija(const QString& t) {
    const QString frase = QStringLiteral("constraint fails (");
    const int p = t.indexOf(frase);
    if (p < 0) return QString();
    const int inicio = p + frase.size();
    const int coma = t.indexOf(u',', inicio);
    if (coma < 0) return QString();
    // The name keeps its back quotes, unlike the column helpers' results: "`d`.`hijo`" gives
    // "`hijo`", and so it appears in the message.
    QString nombre = t.mid(inicio, coma - inicio).trimmed();
    const int punto = nombre.lastIndexOf(QStringLiteral("`.`"));
    if (punto >= 0) nombre = nombre.mid(punto + 2);
    return nombre;
}

// The foreign key's column a refusal names ("FOREIGN KEY (`c`) REFERENCES"), unquoted.
QString ColumnaLlave(const QString& t) {
    const int p = t.indexOf(QStringLiteral("FOREIGN KEY ("));
    if (p < 0) return QString();
    // The phrase with its parenthesis is 13 characters long, so this is the first one of the
    // column list.
    const int inicio = p + 13;
    const int fin = t.indexOf(u')', inicio);
    if (fin < 0) return QString();
    const QString c = t.mid(inicio, fin - inicio).remove(u'`').trimmed();
    // A key of several columns gives empty, because the message can name only one field with one
    // value.
    return c.contains(u',') ? QString() : c;
}

// The statement's words in order: code cut into names and signs, a literal or back-quoted name
// as one word (a literal keeps its quotes), comments left out.
QStringList Palabras(const QString& sentencia) {
    QStringList out;
    for (const ado::SqlToken& t : ado::sqlTokens(sentencia)) {
        const QString texto = sentencia.mid(t.start, t.length);
        switch (t.region) {
        // The quotes go so that the word can be compared with a column name taken from the
        // server's text.
        case ado::SqlRegion::BackQuoted: out << QString(texto).remove(u'`'); break;
        case ado::SqlRegion::SingleQuoted:
        case ado::SqlRegion::DoubleQuoted: out << texto; break;
        case ado::SqlRegion::Code: {
            QString palabra;
            for (QChar c : texto) {
                // The period, the minus sign and the at sign belong to the word, so "precio=-5.50"
                // gives precio, = and -5.50, and "t.c" stays a single word.
                if (c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c == u'@') {
                    palabra += c;
                    continue;
                }
                if (!palabra.isEmpty()) out << palabra;
                palabra.clear();
                if (!c.isSpace()) out << QString(c);
            }
            if (!palabra.isEmpty()) out << palabra;
            break;
        }
        // Comments fall here and add no word, so a parenthesis or comma inside one cannot upset
        // Lista.
        default: break;
        }
    }
    return out;
}

// The items of the parenthesised list that opens at word `i` ("("), split at its own commas;
// `i` ends after its ")".
QStringList Lista(const QStringList& w, qsizetype& i) {
    // nivel counts the parentheses opened inside the list. For ( 1 , IF ( a , b ) ) the comma
    // between a and b is met at level 1 and does not split, so the items are "1" and "IF ( a , b
    // )".
    QStringList items;
    QString item;
    int nivel = 0;
    for (++i; i < w.size(); ++i) {
        if (w[i] == u"(") ++nivel;
        // The level is lowered after the comparison: a parenthesis met at level 0 closes the list
        // itself, and one met deeper only closes an inner pair and is added to the item.
        if (w[i] == u")" && nivel-- == 0) {
            items << item.trimmed();
            ++i;
            return items;
        }
        if (w[i] == u"," && nivel == 0) {
            items << item.trimmed();
            item.clear();
            continue;
        }
        item += (item.isEmpty() ? QString() : QStringLiteral(" ")) + w[i];
    }
    // The words ran out before the closing parenthesis, so no partial list is handed back.
    return {};
}

// The value the statement gives `columna` as written (INSERT ... (columns) VALUES (values), or
// UPDATE ... SET columna = value); empty when it does not say.
QString ValorEnSentencia(const QString& sentencia, const QString& columna) {
    const QStringList w = Palabras(sentencia);
    if (w.isEmpty()) return QString();
    const QString verbo = w[0].toUpper();
    if (verbo == u"INSERT" || verbo == u"REPLACE") {
        // The first parenthesis is taken for the column list. In an INSERT without one it belongs
        // to the values, and the test for VALUES after it fails, which gives empty.
        qsizetype i = w.indexOf(QStringLiteral("("));
        if (i < 0) return QString();
        const QStringList columnas = Lista(w, i);
        if (i >= w.size() || (w[i].toUpper() != u"VALUES" && w[i].toUpper() != u"VALUE")) return QString();
        ++i;
        if (i >= w.size() || w[i] != u"(") return QString();
        const QStringList valores = Lista(w, i);
        // Columns and values pair by position, up to the shorter list. A column written as
        // t.IdCliente is compared by its last part, without regard to case.
        for (qsizetype k = 0; k < columnas.size() && k < valores.size(); ++k)
            if (columnas[k].section(u'.', -1).compare(columna, Qt::CaseInsensitive) == 0) return valores[k];
        return QString();
    }
    if (verbo == u"UPDATE") {
        // Looks for the column followed by "=" and collects words until a comma or WHERE outside
        // parentheses. In "UPDATE t SET a = 1, b = CONCAT('x', c) WHERE id = 5" the column b gives
        // "CONCAT ( 'x' , c )".
        for (qsizetype i = 1; i + 2 < w.size(); ++i) {
            if (w[i].section(u'.', -1).compare(columna, Qt::CaseInsensitive) != 0 || w[i + 1] != u"=") continue;
            QString valor;
            int nivel = 0;
            for (qsizetype k = i + 2; k < w.size(); ++k) {
                if (nivel == 0 && (w[k] == u"," || w[k].toUpper() == u"WHERE")) break;
                if (w[k] == u"(") ++nivel;
                if (w[k] == u")") --nivel;
                valor += (valor.isEmpty() ? QString() : QStringLiteral(" ")) + w[k];
            }
            return valor;
        }
    }
    return QString();
}

// Starts with a blank of its own, so callers append it directly, and an unnamed column adds
// nothing.
QString ParaCampo(const QString& columna) {
    return columna.isEmpty() ? QString() : QStringLiteral(" para el campo << ") + columna + QStringLiteral(" >>");
}

}  // namespace

QString TraductorErrores::TextoServidor(const QString& descripcion) {
    QString t = descripcion.trimmed();
    // Takes off one group a turn: "[a][b]Table full" becomes "[b]Table full" and then "Table
    // full".
    while (t.startsWith(u'[')) {
        const int fin = t.indexOf(u']');
        // Without this break an unclosed bracket would give position -1, mid(0) would return the
        // same text, and the loop would never end.
        if (fin < 0) break;
        t = t.mid(fin + 1);
    }
    return t.trimmed();
}

bool TraductorErrores::MarcaIgnorarTodo(const QString& sentencia) {
    // A plain search spares the lexer's work for statements without the marker. The match is
    // exact, so blanks inside the comment make it an ordinary one.
    if (!sentencia.contains(QStringLiteral("/*IGNOREERROR*/"))) return false;
    for (const QString& c : Comentarios(sentencia))
        if (c == QStringLiteral("IGNOREERROR")) return true;
    return false;
}

bool TraductorErrores::MarcaIgnorarNumero(const QString& sentencia, int nativo) {
    const QString marca = QStringLiteral("IGNOREERROR") + QString::number(nativo);
    if (!sentencia.contains(QStringLiteral("/*") + marca + QStringLiteral("*/"))) return false;
    // The whole comment is compared, so a marker for 106 does not cover error 1062.
    for (const QString& c : Comentarios(sentencia))
        if (c == marca) return true;
    return false;
}

// Takes the server's number or the translated code. Traducir turns 1054 into CampoInexistente but
// leaves 1064 and 1146 as they are, hence both forms of the unknown column.
QString TraductorErrores::RechazoConsola(int numero) {
    switch (numero) {
    case 1064:
    case 1054:
    case 1149:
    case CodigoError::CampoInexistente:
        return QStringLiteral("La Sentencia se ejecuto con errores, Revise las Palabras Reservadas o los Nombres de Campo");
    case 1146:
        return QStringLiteral("Nombre de tabla o consulta incorrecto");
    default:
        return QString();
    }
}

// One sign is enough, so a loss is still recognised by its SQLSTATE or its wording when the driver
// gives no useful number.
bool TraductorErrores::EsConexionPerdida(int nativo, const QString& sqlState, const QString& texto) {
    return nativo == 2006 || nativo == 2013 || nativo == 2055 || sqlState == QStringLiteral("08S01") ||
           texto.contains(QStringLiteral("has gone away")) ||
           texto.contains(QStringLiteral("Lost connection to MySQL server")) ||
           texto.contains(QStringLiteral("Lost connection to server"));
}

ErrorTraducido TraductorErrores::Traducir(int nativo, const QString& textoServidor,
                                          const QString& sentencia, const QString& usuario) {
    const QString& t = textoServidor;
    // The markers come before everything else, so a declared error gets the code Previsto whatever
    // its number, a lost connection included.
    if (MarcaIgnorarTodo(sentencia))
        return {CodigoError::Previsto, QStringLiteral("Error previsto por /*IGNOREERROR*/") + kCrLf + t};
    if (MarcaIgnorarNumero(sentencia, nativo))
        return {CodigoError::Previsto, QStringLiteral("Error previsto por /*IGNOREERROR") +
                                           QString::number(nativo) + QStringLiteral("*/") + kCrLf + t};
    // Recognised by its wording, whatever number comes with it.
    if (t.contains(QStringLiteral("Incorrect number of arguments for")))
        return {CodigoError::NumeroArgumentos,
                ReemplazarTodo(t, QStringLiteral("Incorrect number of arguments for"),
                               QStringLiteral("Numero de argumentos incorrectos para"))};
    const QString perdio = QStringLiteral("Perdio Conexión con el Servidor");
    const QString perdioConsulta = QStringLiteral("Perdio Conexión con el Servidor durante una Consulta");
    // The wording wins over the number: "has gone away" always gives ConexionPerdida and the
    // lost-connection text PerdidaEnConsulta. Cases 2006 and 2013 below catch the same losses when
    // the text reads otherwise.
    if (t.contains(QStringLiteral("has gone away"))) return {CodigoError::ConexionPerdida, perdio};
    if (t.contains(QStringLiteral("Lost connection to MySQL server")))
        return {CodigoError::PerdidaEnConsulta, perdioConsulta};

    switch (nativo) {
    // These keep their own number as the code, where the default branch would turn them into
    // NoTraducido.
    case 1005:
    case 1136:
    case 1146:
    case 1164:
    case 1235:
    case 1267:
        return {nativo, t};
    // The refusals a user meets while typing and saving read in the user's words; the codes
    // stay the server's, which callers test.
    case 1205:
        return {1205, QStringLiteral("El registro está bloqueado por otro usuario. Intente de nuevo en un momento")};
    case 1213:
        return {CodigoError::NoTraducido,
                QStringLiteral("Otro usuario estaba cambiando los mismos registros. Intente de nuevo")};
    case 1451: {
        const QString hija = TablaHija(t);
        return {1451, QStringLiteral("No se puede eliminar o cambiar este registro: otros registros ") +
                          (hija.isEmpty() ? QString() : QStringLiteral("de la tabla (") + hija + QStringLiteral(") ")) +
                          QStringLiteral("dependen de él")};
    }
    case 1406:
        return {CodigoError::NoTraducido, QStringLiteral("El texto es demasiado largo") + ParaCampo(ColumnaRechazo(t))};
    case 1264:
        return {CodigoError::NoTraducido,
                QStringLiteral("El número está fuera del rango permitido") + ParaCampo(ColumnaRechazo(t))};
    case 1265:
        return {CodigoError::NoTraducido, QStringLiteral("El valor no es válido") + ParaCampo(ColumnaRechazo(t))};
    case 1292:
    case 1366: {
        // Value and column are looked for separately, and either may be missing: with neither, the
        // text is just "El valor no es válido".
        const QString valor = ValorRechazo(t);
        return {CodigoError::NoTraducido, QStringLiteral("El valor ") +
                                              (valor.isEmpty() ? QString() : QStringLiteral("<< ") + valor + QStringLiteral(" >> ")) +
                                              QStringLiteral("no es válido") + ParaCampo(ColumnaRechazo(t))};
    }
    // The numbers cross here: the server's 1046 leaves as SinBaseDatos, which is 1048, while the
    // server's own 1048 leaves as CampoNoNulo, 115. A caller that tests 1048 is asking about the
    // missing database.
    case 1046:
        return {CodigoError::SinBaseDatos, QStringLiteral("No hay una Base de Datos Activa")};
    case 1048: {
        QString d = ReemplazarTodo(t, QStringLiteral("Column"), QStringLiteral("El Campo"));
        d = ReemplazarTodo(d, QStringLiteral("cannot be null"), QStringLiteral("No puede ser NULL"));
        return {CodigoError::CampoNoNulo, d};
    }
    case 1050:
        return {1050, QStringLiteral("El Objeto que esta intentando crear ya Existe")};
    case 1054: {
        // "Unknown column 'x' in 'field list'" becomes "No existe el Campo << 'x'  >> especificado
        // en la lista". In another clause the second phrase is not found and the server's words
        // stay.
        QString d = ReemplazarTodo(t, QStringLiteral("Unknown column "), QStringLiteral("No existe el Campo << "));
        d = ReemplazarTodo(d, QStringLiteral("in 'field list'"), QStringLiteral(" >> especificado en la lista"));
        d = ReemplazarTodo(d, QStringLiteral("'Primary'"), QStringLiteral("Llave"), Qt::CaseInsensitive);
        return {CodigoError::CampoInexistente, d};
    }
    case 1060: {
        const QString frase = QStringLiteral("Duplicate column name");
        const int p = t.indexOf(frase);
        // The extra one skips the blank after the phrase; without the phrase the whole text goes
        // between the signs.
        const QString resto = p >= 0 ? t.mid(p + frase.size() + 1) : t;
        return {CodigoError::ColumnaDuplicada, QStringLiteral("Columna < ") + resto + QStringLiteral(" > Duplicada")};
    }
    case 1062: {
        QString d = ReemplazarTodo(t, QStringLiteral("Duplicate entry"), QStringLiteral("Entrada duplicada << "));
        d = ReemplazarTodo(d, QStringLiteral("for key"), QStringLiteral(" >> para el campo: "));
        // The primary key's name is matched without regard to case, since the server writes it as
        // 'PRIMARY'.
        d = ReemplazarTodo(d, QStringLiteral("'Primary'"), QStringLiteral("Llave"), Qt::CaseInsensitive);
        return {CodigoError::EntradaDuplicada, d};
    }
    case 1064:
        return {1064, QStringLiteral("Hay un error de sintaxis, revise los datos ingresados.")};
    case 1091: {
        QString d = ReemplazarTodo(t, QStringLiteral("Can't DROP"), QStringLiteral("No se puede eliminar << "));
        d = ReemplazarTodo(d, QStringLiteral("check that column/key exists"),
                           QStringLiteral(" >> Verifique si la Columna existe "));
        return {1091, d};
    }
    case 1142:
        return {1142, QStringLiteral("El usuario [") + usuario +
                          QStringLiteral("] No tiene suficientes Privilegios en el Servidor")};
    case 1356:
        return {1356, QStringLiteral("La sentencia incluye una referencia a Tabla, Vista o Funcion no válida")};
    case 1452: {
        const int p = t.indexOf(QStringLiteral("REFERENCES"));
        if (p < 0) return {CodigoError::PadreFaltante, QStringLiteral("Se necesita un registro relacionado en otra tabla")};
        // The word and its blank take 11 characters, and the table's name runs to the next blank:
        // "REFERENCES `cliente` (`Id`)" gives "`cliente`".
        const int inicio = p + 11;
        const int blanco = t.indexOf(u' ', inicio);
        const QString nombre = blanco > inicio ? t.mid(inicio, blanco - inicio) : QString();
        if (blanco >= 0 && !nombre.isEmpty()) {
            // Which value of which field the table lacks, when the refusal and the statement say.
            const QString columna = ColumnaLlave(t);
            // The server's text names the column but not the value, so the value is looked up in
            // the statement that failed.
            QString valor = columna.isEmpty() ? QString() : ValorEnSentencia(sentencia, columna);
            // Quoted literals are shown as their plain text, expressions as written. An INSERT
            // with '007' for IdCliente ends in "el valor << 007 >> del campo << IdCliente >>".
            if (valor.size() > 1 && (valor.startsWith(u'\'') || valor.startsWith(u'"'))) valor = ado::sqlLiteralText(valor);
            const QString falta = columna.isEmpty() ? QString()
                                  : valor.isEmpty()
                                      ? QStringLiteral(": no existe en ella el valor del campo << ") + columna + QStringLiteral(" >>")
                                      : QStringLiteral(": no existe en ella el valor << ") + valor +
                                            QStringLiteral(" >> del campo << ") + columna + QStringLiteral(" >>");
            return {CodigoError::PadreFaltanteTabla,
                    QStringLiteral("Se necesita un registro relacionado en la tabla (") + nombre + QStringLiteral(")") + falta};
        }
        return {CodigoError::PadreFaltanteTabla, QStringLiteral("Se necesita un registro relacionado en otra tabla")};
    }
    case 2003:
        return {2003, QStringLiteral("No se pudo conectar al Servidor")};
    case 2006:
        return {CodigoError::ConexionPerdida, perdio};
    case 2013:
        return {CodigoError::PerdidaEnConsulta, perdioConsulta};
    default:
        // The code no longer tells which error it was; the caller has to keep the native number
        // beside it, as TsrADO does.
        return {CodigoError::NoTraducido, t};
    }
}

}  // namespace telvar::dbaccess
