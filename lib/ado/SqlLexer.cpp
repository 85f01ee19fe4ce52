/*
 * Cuts SQL text in the MySQL and MariaDB dialect into stretches of code, quoted text, backquoted
 * names and comments, and does on top of that the work that must not mistake one for another. The
 * lexer walks the text once, keeping its position and whether it is inside an executable comment
 * between calls. The functions that lower-case code, split value lists, split scripts into
 * statements and fill in markers each run their own lexer over the text and treat a token by its
 * region. A comma, a delimiter or a marker therefore counts only where its region lets it.
 */
#include "SqlLexer.h"

namespace telvar::ado {

namespace {

// A `what` that would run past the end is simply no match, so callers may probe close to the end
// of the text without a bounds check of their own.
bool startsWith(QStringView text, qsizetype at, QStringView what) {
    return at + what.size() <= text.size() && text.mid(at, what.size()) == what;
}

// "--" opens a comment only before a blank, a control character or the end of the text.
bool dashComment(QStringView t, qsizetype i) {
    // Because of the blank rule, "5--3" stays code (5 minus -3) while "5-- 3" is a 5 followed by a
    // comment.
    if (!(startsWith(t, i, u"--"))) return false;
    if (i + 2 >= t.size()) return true;
    const char16_t c = t[i + 2].unicode();
    return c <= 0x20 || c == 0x7f;
}

// Letters and digits of any script count, so a marker name may hold "ñ"; a "$", a "." or a "-"
// ends it.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

// Returns the stretch that starts at the current position and moves past it. Tokens follow each
// other without gaps, so joining them gives the text back, and each call before the end consumes
// at least one character, which is what lets the atEnd() loops finish. At the end it returns a
// token with no length.
SqlToken SqlLexer::next() {
    const QStringView t = text_;
    const qsizetype n = t.size();
    SqlToken tok;
    tok.start = pos_;
    if (pos_ >= n) return tok;
    qsizetype i = pos_;
    const QChar c = t[i];

    if (c == u'\'' || c == u'"') {
        tok.region = c == u'\'' ? SqlRegion::SingleQuoted : SqlRegion::DoubleQuoted;
        // Stays false unless the closing quote is found; an unclosed literal then runs to the end
        // of the text.
        tok.closed = false;
        ++i;
        while (i < n) {
            // The character after a backslash is skipped unread, so the quote in 'it\'s' does not
            // close the literal. With a backslash as the last character this steps one past the
            // end, which the std::min below takes back.
            if (t[i] == u'\\') {
                i += 2;
            } else if (t[i] == c) {
                // A doubled quote is one quote of the content: 'it''s' is a single token, not two.
                if (i + 1 < n && t[i + 1] == c) {
                    i += 2;
                } else {
                    ++i;
                    tok.closed = true;
                    break;
                }
            } else {
                ++i;
            }
        }
    } else if (c == u'`') {
        tok.region = SqlRegion::BackQuoted;
        tok.closed = false;
        ++i;
        // Inside backquotes a backslash is an ordinary character; only a doubled backquote stands
        // for itself.
        while (i < n) {
            if (t[i] == u'`') {
                if (i + 1 < n && t[i + 1] == u'`') {
                    i += 2;
                } else {
                    ++i;
                    tok.closed = true;
                    break;
                }
            } else {
                ++i;
            }
        }
    } else if (c == u'#' || dashComment(t, i)) {
        // The newline is left out of the comment and begins the next token.
        tok.region = SqlRegion::LineComment;
        while (i < n && t[i] != u'\n') ++i;
    } else if (startsWith(t, i, u"/*") && !startsWith(t, i, u"/*!") && !startsWith(t, i, u"/*M!")) {
        tok.region = SqlRegion::BlockComment;
        const qsizetype end = t.indexOf(u"*/", i + 2);
        tok.closed = end >= 0;
        i = end >= 0 ? end + 2 : n;
    } else {
        tok.region = SqlRegion::Code;
        while (i < n) {
            const QChar d = t[i];
            // Most of a statement is plain code: only these characters can open or close anything.
            if (d != u'/' && d != u'*' && d != u'-' && d != u'\'' && d != u'"' && d != u'`' && d != u'#') {
                ++i;
                continue;
            }
            if (startsWith(t, i, u"/*!") || startsWith(t, i, u"/*M!")) {
                // An executable comment: its marks are code and so is what it holds.
                i += t[i + 2] == u'!' ? 3 : 4;
                inExecutableComment_ = true;
                continue;
            }
            if (inExecutableComment_ && startsWith(t, i, u"*/")) {
                i += 2;
                inExecutableComment_ = false;
                continue;
            }
            // The opening character is left unread for the next call, which picks its region from
            // it.
            if (d == u'\'' || d == u'"' || d == u'`' || d == u'#' || dashComment(t, i) || startsWith(t, i, u"/*"))
                break;
            ++i;
        }
    }
    i = std::min(i, n);
    tok.length = i - tok.start;
    pos_ = i;
    return tok;
}

QList<SqlToken> sqlTokens(QStringView text) {
    QList<SqlToken> out;
    SqlLexer lx(text);
    while (!lx.atEnd()) out.append(lx.next());
    return out;
}

// Only code is lowered: literals, backquoted names and comments keep their case, so keywords can
// be searched for without altering data.
QString sqlLowerCode(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const SqlToken& t : sqlTokens(text)) {
        const QStringView piece = text.mid(t.start, t.length);
        if (t.region == SqlRegion::Code) out += piece.toString().toLower();
        else out += piece;
    }
    return out;
}

// Takes the literal with its quotes and gives the text it stands for: 'it''s' gives it's, and
// 'a\tb' gives an a, a tab and a b.
QString sqlLiteralText(QStringView literal) {
    if (literal.isEmpty()) return QString();
    const QChar q = literal.front();
    qsizetype end = literal.size();
    // The size test keeps a lone quote from being taken for its own closing one. A literal cut
    // short, with another last character, is read to its end.
    if (end > 1 && literal.back() == q) --end;
    // Most literals hold no doubled quote and no escape: their text as it stands.
    const QStringView inner = literal.mid(1, end - 1);
    if (!inner.contains(q) && !inner.contains(u'\\')) return inner.toString();
    QString out;
    out.reserve(end);
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = literal[i];
        if (c == q && i + 1 < end && literal[i + 1] == q) {
            out += q;
            ++i;
        } else if (c == u'\\' && i + 1 < end) {
            const QChar e = literal[++i];
            switch (e.unicode()) {
            case u'0': out += QChar(0); break;
            case u'b': out += u'\b'; break;
            case u'n': out += u'\n'; break;
            case u'r': out += u'\r'; break;
            case u't': out += u'\t'; break;
            case u'Z': out += QChar(0x1a); break;
            case u'%': case u'_': out += u'\\'; out += e; break;  // kept for LIKE patterns
            default: out += e;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at the commas found in code. " ' a ' , 5" gives " a " marked as quoted and "5" unquoted,
// so a caller can tell '5' from 5. An empty text gives one empty item, and an unclosed literal
// gives nullopt.
std::optional<QList<SqlListItem>> sqlValueList(QStringView text) {
    QList<SqlListItem> out;
    QString texto;
    bool citado = false;
    qsizetype primero = 0, ultimo = 0;  // where the item's literal texts begin and end
    auto cerrar = [&] {
        // Blanks at the item's ends are not part of it; inside a literal they are.
        qsizetype a = 0, b = texto.size();
        while (a < (citado ? primero : b) && texto[a].isSpace()) ++a;
        while (b > (citado ? ultimo : a) && texto[b - 1].isSpace()) --b;
        out << SqlListItem{texto.mid(a, b - a), citado};
        texto.clear();
        citado = false;
    };
    for (const SqlToken& t : sqlTokens(text)) {
        const QStringView parte = text.mid(t.start, t.length);
        if (t.region == SqlRegion::SingleQuoted || t.region == SqlRegion::DoubleQuoted) {
            if (!t.closed) return std::nullopt;
            // The first literal of an item fixes where trimming from the left must stop; every
            // literal moves the stop for the right. In " ' a ' " these are 1 and 4, so the outer
            // blanks go and the inner ones stay.
            if (!citado) primero = texto.size();
            texto += sqlLiteralText(parte);
            ultimo = texto.size();
            citado = true;
        } else if (t.region != SqlRegion::Code) {
            // Backquoted names and comments go in whole, marks included, and a comma inside them
            // splits nothing.
            texto += parte;
        } else {
            for (const QChar c : parte) {
                if (c == u',') cerrar();
                else texto += c;
            }
        }
    }
    // The last item has no comma after it; "1," therefore gives "1" and an empty item.
    cerrar();
    return out;
}

namespace {

// "DELIMITER x" as the command-line client reads it on a line of its own: the new delimiter,
// empty when the line is no such command.
QString delimiterCommand(QStringView line) {
    const QStringView t = line.trimmed();
    // The text is already trimmed, so a blank at position 9 means a delimiter follows it;
    // "DELIMITER" alone falls out here. Only the first word after it counts.
    if (t.size() <= 9 || !t.startsWith(u"DELIMITER", Qt::CaseInsensitive) || !t[9].isSpace()) return {};
    QStringView d = t.mid(10).trimmed();
    qsizetype end = 0;
    while (end < d.size() && !d[end].isSpace()) ++end;
    return d.first(end).toString();
}

}  // namespace

// Each statement comes with its text, where it begins in the script, whether a delimiter ended it
// and where it ends. Delimiters are looked for in code alone, so a ";" in a literal or a comment
// splits nothing.
QList<SqlStatementText> sqlStatements(QStringView script, SqlDelimiterLines lines) {
    QList<SqlStatementText> out;
    qsizetype from = 0;       // where the current statement's text begins
    bool hasCode = false;     // it holds more than blanks and comments
    QString delimiter = QStringLiteral(";");
    const bool client = lines == SqlDelimiterLines::Client;

    auto finish = [&](qsizetype end, qsizetype next, bool terminated) {
        // Stretches of blanks and comments, as between the two marks of ";;", yield no statement,
        // yet `from` still moves past them. Comments before a statement's code stay in its text.
        if (hasCode) {
            QStringView s = script.mid(from, end - from);
            qsizetype lead = 0;
            while (lead < s.size() && s[lead].isSpace()) ++lead;
            out.append({s.mid(lead).trimmed().toString(), from + lead, terminated, end});
        }
        from = next;
        hasCode = false;
    };
    // Whether only blanks stand between the line's start and `i`.
    auto lineStart = [&](qsizetype i) {
        while (i > 0 && (script[i - 1] == u' ' || script[i - 1] == u'\t' || script[i - 1] == u'\r')) --i;
        return i == 0 || script[i - 1] == u'\n';
    };

    SqlLexer lx(script);
    while (!lx.atEnd()) {
        const SqlToken tok = lx.next();
        if (tok.region == SqlRegion::LineComment || tok.region == SqlRegion::BlockComment) continue;
        if (tok.region != SqlRegion::Code) {
            // Quoted text makes a statement even with no code around it, and its characters are
            // never compared with the delimiter.
            hasCode = true;
            continue;
        }
        for (qsizetype i = tok.start; i < tok.start + tok.length; ++i) {
            const QChar c = script[i];
            if (client && !hasCode && !c.isSpace() && (c == u'd' || c == u'D') && lineStart(i)) {
                // A command of the client between statements: it is read, never sent.
                qsizetype eol = script.indexOf(u'\n', i);
                if (eol < 0) eol = script.size();
                if (const QString d = delimiterCommand(script.mid(i, eol - i)); !d.isEmpty()) {
                    delimiter = d;
                    from = std::min(eol + 1, script.size());
                    // The rest of the line is jumped over without lexing, so a quote or "#" in it
                    // cannot open a region. After "DELIMITER $$", a ";" in a routine's body no
                    // longer ends anything.
                    lx.setPosition(from);
                    break;
                }
            }
            if (c == delimiter[0] && script.mid(i).startsWith(delimiter)) {
                finish(i, i + delimiter.size(), true);
                // A one-character delimiter is passed by the loop's own step. A longer one has to
                // be jumped whole, or its second character would count as code of the next
                // statement.
                if (delimiter.size() > 1) {
                    lx.setPosition(i + delimiter.size());
                    break;
                }
            } else if (!c.isSpace()) {
                hasCode = true;
            }
        }
    }
    // What follows the last delimiter is a statement too, marked as not terminated.
    finish(script.size(), script.size(), false);
    return out;
}

QStringList splitSqlStatements(QStringView script) {
    QStringList out;
    for (const auto& s : sqlStatements(script)) out << s.text;
    return out;
}

// Accepts an optional minus, digits, and a point only with digits on both sides: "-12.50" passes;
// "", "+5", ".5", "5." and "1e3" do not.
bool isSqlNumber(QStringView t) {
    qsizetype i = 0;
    if (i < t.size() && t[i] == u'-') ++i;
    const qsizetype digits = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    if (i == digits) return false;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype frac = ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
        if (i == frac) return false;
    }
    return i == t.size();
}

// Copies the text, putting the resolver's value in place of each marker found in code or in a
// quoted literal; backquoted names and comments go out untouched. One value that cannot be used
// ends the whole call with nullopt and the reason in `error`, if given, so no half-filled
// statement is returned.
std::optional<QString> substituteSqlMarkers(QStringView text, const SqlMarkerOptions& options,
                                            const SqlMarkerResolver& resolver, QString* error) {
    QString out;
    out.reserve(text.size() + 64);
    QString why;

    // The marker of form `f` at `i`, ending before `end`: its name and where it stops.
    auto markerAt = [&](const SqlMarkerForm& f, qsizetype i, qsizetype end, QString* name) -> qsizetype {
        // Cutting the text at `end` keeps a marker from reaching beyond its token or over the
        // closing quote.
        if (f.open.isEmpty() || !startsWith(text.first(end), i, f.open)) return -1;
        const qsizetype from = i + f.open.size();
        qsizetype stop;
        if (f.close.isEmpty()) {
            stop = from;
            while (stop < end && isNameChar(text[stop])) ++stop;
            if (stop == from) return -1;
            *name = text.mid(from, stop - from).toString();
            return stop;
        }
        stop = text.first(end).indexOf(f.close, from);
        // Covers both a missing closing mark (-1) and an empty name.
        if (stop <= from) return -1;
        *name = text.mid(from, stop - from).toString();
        return stop + f.close.size();
    };

    // The replacement of one marker, or nullopt (with `why`) when it cannot stand there.
    auto replacement = [&](const SqlMarker& m, const SqlMarkerValue& v) -> std::optional<QString> {
        const SqlMarkerForm& f = options.forms[m.form];
        const QString shown = f.open + m.name + f.close;
        QString r;
        switch (v.kind) {
        case SqlMarkerValue::Kind::NotMarker: return std::nullopt;
        case SqlMarkerValue::Kind::Refused: why = v.value; return std::nullopt;
        case SqlMarkerValue::Kind::Number:
            if (!isSqlNumber(v.value)) {
                why = QStringLiteral("El valor de ") + shown + QStringLiteral(" no es un numero valido");
                return std::nullopt;
            }
            r = v.value;
            break;
        case SqlMarkerValue::Kind::Text:
            // In code the value becomes a complete literal with its quotes; inside a literal the
            // quotes are already there, so it is only escaped for that kind of quote.
            if (m.region == SqlRegion::Code) r = sqlLiteral(v.value, options.quote);
            else r = sqlEscapeInside(m.region == SqlRegion::SingleQuoted ? u'\'' : u'"', v.value, options.quote);
            break;
        case SqlMarkerValue::Kind::ProgramClause:
            // A clause is SQL and goes in as it stands; within quotes it would turn into data.
            if (m.region != SqlRegion::Code) {
                why = QStringLiteral("La condicion de ") + shown + QStringLiteral(" no puede ir dentro de un texto");
                return std::nullopt;
            }
            r = v.value;
            break;
        }
        // The blanks keep the value from running into the words beside it. In a literal they would
        // become part of the data, so none are added.
        if (f.pad && m.region == SqlRegion::Code) r = u' ' + r + u' ';
        return r;
    };

    SqlLexer lx(text);
    while (!lx.atEnd()) {
        const SqlToken tok = lx.next();
        const qsizetype tokEnd = tok.start + tok.length;
        if (tok.region != SqlRegion::Code && tok.region != SqlRegion::SingleQuoted &&
            tok.region != SqlRegion::DoubleQuoted) {
            out += text.mid(tok.start, tok.length);
            continue;
        }
        // Inside a literal markers are looked for between its quotes only.
        const bool literal = tok.region != SqlRegion::Code;
        qsizetype i = tok.start;
        qsizetype end = tokEnd;
        if (literal) {
            out += text[i++];
            if (tok.closed) --end;
        }
        // Only a marker's first character, or an escape inside a literal, can start anything: the
        // run before the next such character goes out at once.
        const auto opens = [&](QChar c) {
            if (literal && c == u'\\') return true;
            for (const SqlMarkerForm& f : options.forms)
                if (!f.open.isEmpty() && f.open.front() == c) return true;
            return false;
        };
        while (i < end) {
            if (!opens(text[i])) {
                qsizetype j = i + 1;
                while (j < end && !opens(text[j])) ++j;
                out += text.mid(i, j - i);
                i = j;
                continue;
            }
            // An escape is copied as a pair, so its second character can never begin a marker.
            if (literal && text[i] == u'\\') {
                out += text.mid(i, std::min<qsizetype>(2, end - i));
                i += 2;
                continue;
            }
            bool replaced = false;
            // Forms are tried in their order in the options and the first whose name the resolver
            // recognises wins; a NotMarker answer lets the next form try.
            for (int f = 0; f < options.forms.size() && !replaced; ++f) {
                SqlMarker m;
                const qsizetype stop = markerAt(options.forms[f], i, end, &m.name);
                if (stop < 0) continue;
                m.form = f;
                m.region = tok.region;
                const SqlMarkerValue v = resolver(m);
                if (v.kind == SqlMarkerValue::Kind::NotMarker) continue;
                const auto r = replacement(m, v);
                if (!r) {
                    if (error) *error = why;
                    return std::nullopt;
                }
                out += *r;
                // Scanning resumes after the marker in the source text, so marker-like text inside
                // an inserted value is not replaced again.
                i = stop;
                replaced = true;
            }
            if (!replaced) out += text[i++];
        }
        // Writes the closing quote that was held back from the search.
        if (i < tokEnd) out += text.mid(i, tokEnd - i);
    }
    return out;
}

}  // namespace telvar::ado
