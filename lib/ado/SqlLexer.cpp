#include "SqlLexer.h"

#include <algorithm>
#include <vector>

namespace telvar::ado {

namespace {

bool startsWith(QStringView text, qsizetype at, QStringView what) {
    return at + what.size() <= text.size() && text.mid(at, what.size()) == what;
}

// "--" opens a comment only before a blank, a control character or the end of the text.
bool dashComment(QStringView t, qsizetype i) {
    if (!(startsWith(t, i, u"--"))) return false;
    if (i + 2 >= t.size()) return true;
    const char16_t c = t[i + 2].unicode();
    return c <= 0x20 || c == 0x7f;
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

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
        tok.closed = false;
        ++i;
        while (i < n) {
            if (t[i] == u'\\') {
                i += 2;
            } else if (t[i] == c) {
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

QString sqlLiteralText(QStringView literal) {
    if (literal.isEmpty()) return QString();
    const QChar q = literal.front();
    qsizetype end = literal.size();
    if (end > 1 && literal.back() == q) --end;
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
            if (!citado) primero = texto.size();
            texto += sqlLiteralText(parte);
            ultimo = texto.size();
            citado = true;
        } else if (t.region != SqlRegion::Code) {
            texto += parte;
        } else {
            for (const QChar c : parte) {
                if (c == u',') cerrar();
                else texto += c;
            }
        }
    }
    cerrar();
    return out;
}

namespace {

// "DELIMITER x" as the command-line client reads it on a line of its own: the new delimiter,
// empty when the line is no such command.
QString delimiterCommand(QStringView line) {
    const QStringView t = line.trimmed();
    if (t.size() <= 9 || !t.startsWith(u"DELIMITER", Qt::CaseInsensitive) || !t[9].isSpace()) return {};
    QStringView d = t.mid(10).trimmed();
    qsizetype end = 0;
    while (end < d.size() && !d[end].isSpace()) ++end;
    return d.first(end).toString();
}

}  // namespace

QList<SqlStatementText> sqlStatements(QStringView script, SqlDelimiterLines lines) {
    QList<SqlStatementText> out;
    qsizetype from = 0;       // where the current statement's text begins
    bool hasCode = false;     // it holds more than blanks and comments
    QString delimiter = QStringLiteral(";");
    const bool client = lines == SqlDelimiterLines::Client;

    auto finish = [&](qsizetype end, qsizetype next, bool terminated) {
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
                    lx.setPosition(from);
                    break;
                }
            }
            if (c == delimiter[0] && script.mid(i).startsWith(delimiter)) {
                finish(i, i + delimiter.size(), true);
                if (delimiter.size() > 1) {
                    lx.setPosition(i + delimiter.size());
                    break;
                }
            } else if (!c.isSpace()) {
                hasCode = true;
            }
        }
    }
    finish(script.size(), script.size(), false);
    return out;
}

QStringList splitSqlStatements(QStringView script) {
    QStringList out;
    for (const auto& s : sqlStatements(script)) out << s.text;
    return out;
}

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

std::optional<QString> substituteSqlMarkers(QStringView text, const SqlMarkerOptions& options,
                                            const SqlMarkerResolver& resolver, QString* error) {
    QString out;
    out.reserve(text.size() + 64);
    QString why;

    // The marker of form `f` at `i`, ending before `end`: its name and where it stops.
    auto markerAt = [&](const SqlMarkerForm& f, qsizetype i, qsizetype end, QString* name) -> qsizetype {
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
            if (m.region == SqlRegion::Code) r = sqlLiteral(v.value, options.quote);
            else r = sqlEscapeInside(m.region == SqlRegion::SingleQuoted ? u'\'' : u'"', v.value, options.quote);
            break;
        case SqlMarkerValue::Kind::ProgramClause:
            if (m.region != SqlRegion::Code) {
                why = QStringLiteral("La condicion de ") + shown + QStringLiteral(" no puede ir dentro de un texto");
                return std::nullopt;
            }
            r = v.value;
            break;
        }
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
            if (literal && text[i] == u'\\') {
                out += text.mid(i, std::min<qsizetype>(2, end - i));
                i += 2;
                continue;
            }
            bool replaced = false;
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
                i = stop;
                replaced = true;
            }
            if (!replaced) out += text[i++];
        }
        if (i < tokEnd) out += text.mid(i, tokEnd - i);
    }
    return out;
}


namespace {

// A piece of a statement's code, as sqlValuesAsMarkers reads it.
struct ValuePiece {
    enum class Kind { Word, Name, Integer, Text, Equals, Sign, Other };
    Kind kind = Kind::Other;
    qsizetype start = 0, length = 0;
    QChar sign;  // the character of a one-character sign
};

bool valueWordChar(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'$'; }

// The pieces of the code, blanks and comments left out; nullopt when the code has a "?".
std::optional<QList<ValuePiece>> valuePieces(QStringView s) {
    QList<ValuePiece> out;
    for (const SqlToken& t : sqlTokens(s)) {
        if (t.region == SqlRegion::LineComment || t.region == SqlRegion::BlockComment) continue;
        if (t.region != SqlRegion::Code) {
            const ValuePiece::Kind kind = t.region == SqlRegion::SingleQuoted && t.closed ? ValuePiece::Kind::Text
                                     : t.region == SqlRegion::BackQuoted             ? ValuePiece::Kind::Name
                                                                                     : ValuePiece::Kind::Other;
            out.push_back({kind, t.start, t.length, QChar()});
            continue;
        }
        const qsizetype end = t.start + t.length;
        for (qsizetype i = t.start; i < end;) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == u'?') return std::nullopt;
            qsizetype j = i + 1;
            ValuePiece p{ValuePiece::Kind::Sign, i, 1, c};
            if (valueWordChar(c)) {
                while (j < end && (valueWordChar(s[j]) || s[j].isDigit())) ++j;
                p.kind = ValuePiece::Kind::Word;
            } else if (c.isDigit()) {
                bool digits = true;
                for (; j < end && (valueWordChar(s[j]) || s[j].isDigit() || s[j] == u'.'); ++j) digits = digits && s[j].isDigit();
                p.kind = digits && j - i <= 18 ? ValuePiece::Kind::Integer : ValuePiece::Kind::Other;
            } else if (c == u'=') {
                // "=" alone: not part of <=, >=, !=, :=, <=>.
                const bool other = (i > t.start && QStringView(u"<>!:").contains(s[i - 1])) || (j < end && s[j] == u'>');
                p.kind = other ? ValuePiece::Kind::Other : ValuePiece::Kind::Equals;
            }
            p.length = j - i;
            out.push_back(p);
            i = j;
        }
    }
    return out;
}

}  // namespace

std::optional<QString> sqlValuesAsMarkers(QStringView statement, QList<ParamValue>& values) {
    const std::optional<QList<ValuePiece>> read = valuePieces(statement);
    if (!read) return std::nullopt;
    const QList<ValuePiece>& p = *read;
    using T = ValuePiece::Kind;
    const auto word = [&](qsizetype i, const char* w) {
        return i >= 0 && i < p.size() && p[i].kind == T::Word &&
               statement.mid(p[i].start, p[i].length).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    const auto sign = [&](qsizetype i, char c) { return i >= 0 && i < p.size() && p[i].kind == T::Sign && p[i].sign == QLatin1Char(c); };
    // The pieces [a, b) as one literal value: its first and last piece, or nothing.
    struct Value {
        qsizetype first = -1, last = -1;
    };
    const auto value = [&](qsizetype a, qsizetype b) -> std::optional<Value> {
        if (b - a == 1 && (p[a].kind == T::Text || p[a].kind == T::Integer)) return Value{a, a};
        if (b - a == 2 && sign(a, '-') && p[a + 1].kind == T::Integer) return Value{a, a + 1};
        return std::nullopt;
    };
    std::vector<Value> chosen;
    // Whole items of a VALUES row or a CALL's arguments.
    int depth = 0;
    bool rows = false, arguments = word(0, "CALL");
    qsizetype item = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (sign(i, '(')) {
            if (depth == 0 && (rows || arguments)) item = i + 1;
            ++depth;
            continue;
        }
        if (sign(i, ')') || sign(i, ',')) {
            if (depth == 1 && item >= 0)
                if (const auto v = value(item, i)) chosen.push_back(*v);
            if (sign(i, ')')) {
                if (--depth == 0) {
                    item = -1;
                    arguments = false;
                }
            } else if (item >= 0 && depth == 1) {
                item = i + 1;
            }
            continue;
        }
        if (depth == 0) rows = word(i, "VALUES") || word(i, "VALUE") || (rows && sign(i, ','));
    }
    // The whole right side of `name =`.
    for (qsizetype i = 1; i + 1 < p.size(); ++i) {
        if (p[i].kind != T::Equals || (p[i - 1].kind != T::Word && p[i - 1].kind != T::Name)) continue;
        qsizetype b = i + 1;
        while (b < p.size() && !sign(b, ',') && !sign(b, ')') && !sign(b, ';') && !word(b, "AND") && !word(b, "OR") &&
               !word(b, "XOR") && !word(b, "WHERE") && !word(b, "LIMIT") && !word(b, "ORDER"))
            ++b;
        if (const auto v = value(i + 1, b)) chosen.push_back(*v);
    }
    std::sort(chosen.begin(), chosen.end(), [](const Value& a, const Value& b) { return a.first < b.first; });
    QString out;
    qsizetype from = 0, lastTaken = -1;
    for (const Value& v : chosen) {
        if (v.first <= lastTaken) continue;
        lastTaken = v.last;
        const ValuePiece& last = p[v.last];
        out += statement.mid(from, p[v.first].start - from);
        out += u'?';
        from = last.start + last.length;
        const QStringView text = statement.mid(last.start, last.length);
        if (last.kind == T::Text) values << ParamValue::of(Variant(sqlLiteralText(text)));
        else values << ParamValue::of(Variant((v.first != v.last ? -1LL : 1LL) * text.toLongLong()));
    }
    out += statement.mid(from);
    return out;
}

}  // namespace telvar::ado
