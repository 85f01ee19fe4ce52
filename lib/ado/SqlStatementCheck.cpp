#include "SqlStatementCheck.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

#include "SqlLexer.h"
#include "SqlText.h"

namespace telvar::ado {

namespace {

// The word in upper case is `w` (ASCII upper case), as the upper-cased text would compare.
bool upperIs(QStringView code, const char* w) {
    qsizetype i = 0;
    for (; i < code.size() && w[i]; ++i) {
        const char16_t c = code[i].unicode();
        if (c >= 0x80) return code.toString().toUpper() == QLatin1String(w);
        if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != char16_t(w[i])) return false;
    }
    if (i < code.size()) {
        for (; i < code.size(); ++i)
            if (code[i].unicode() >= 0x80) return code.toString().toUpper() == QLatin1String(w);
        return false;
    }
    return w[i] == 0;
}

// A statement as the server reads it: words and marks of its code, back-quoted names and
// literals (their texts); comments and blanks left out.
struct Piece {
    enum Kind { Word, Name, Literal, Mark } kind;
    QString text;  // words in upper case; none for words and literals read as they stand
    qsizetype start = 0, end = 0;  // where it stands in the statement
    bool quotedText = false;       // a literal in single quotes, closed
    QStringView code;              // its text in the statement
    bool word(const char* w) const { return kind == Word && (text.isNull() ? upperIs(code, w) : text == QLatin1String(w)); }
    bool mark(char16_t c) const { return kind == Mark && text.size() == 1 && text[0] == c; }
    bool named() const { return kind == Word || kind == Name; }
};

// "infile" in any case of its ASCII letters, the only way the server reads the word; a plain
// scan, since every statement the connection runs passes here.
bool mentionsInfile(QStringView s) {
    static constexpr char w[] = "infile";
    for (qsizetype i = 0; i + 6 <= s.size(); ++i) {
        if ((s[i].unicode() | 0x20) != 'i') continue;
        qsizetype k = 1;
        while (k < 6 && (s[i + k].unicode() | 0x20) == w[k]) ++k;
        if (k == 6) return true;
    }
    return false;
}

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// A mark's text: one shared string for each ASCII mark, so that a long statement's marks
// (every comma and parenthesis of a block) cost no text of their own.
QString markText(QChar c) {
    static const std::array<QString, 128> ascii = [] {
        std::array<QString, 128> a;
        for (char16_t i = 0; i < 128; ++i) a[i] = QString(QChar(i));
        return a;
    }();
    return c.unicode() < 128 ? ascii[c.unicode()] : QString(c);
}

// With `asTheyStand`, words and literals keep no text of their own (`code` only): a long
// block's pieces then cost no string each.
std::vector<Piece> pieces(QStringView s, bool asTheyStand = false) {
    std::vector<Piece> out;
    out.reserve(std::size_t(s.size() / 4));
    SqlLexer lx(s);
    while (!lx.atEnd()) {
        const SqlToken t = lx.next();
        const QStringView text = s.mid(t.start, t.length);
        switch (t.region) {
        case SqlRegion::LineComment:
        case SqlRegion::BlockComment: break;
        case SqlRegion::SingleQuoted:
        case SqlRegion::DoubleQuoted:
            out.push_back({Piece::Literal, asTheyStand ? QString() : sqlLiteralText(text), t.start, t.start + t.length,
                           t.region == SqlRegion::SingleQuoted && t.closed, text});
            break;
        case SqlRegion::BackQuoted: {
            QString n;
            if (!asTheyStand) {
                n = text.mid(1, text.size() - (t.closed ? 2 : 1)).toString();
                n.replace(QStringLiteral("``"), QStringLiteral("`"));
            }
            out.push_back({Piece::Name, n, t.start, t.start + t.length, false, text});
            break;
        }
        case SqlRegion::Code:
            for (qsizetype i = 0; i < text.size();) {
                if (text[i].isSpace()) {
                    ++i;
                } else if (wordChar(text[i])) {
                    qsizetype j = i;
                    while (j < text.size() && wordChar(text[j])) ++j;
                    const QStringView w = text.mid(i, j - i);
                    out.push_back({Piece::Word, asTheyStand ? QString() : w.toString().toUpper(), t.start + i, t.start + j, false, w});
                    i = j;
                } else {
                    out.push_back({Piece::Mark, markText(text[i]), t.start + i, t.start + i + 1, false, text.mid(i, 1)});
                    ++i;
                }
            }
            break;
        }
    }
    return out;
}

bool anyOf(const Piece& p, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (p.word(w)) return true;
    return false;
}

// Statements that act beyond the database's own objects wherever they stand, a routine's body
// included: accounts and rights, files, the server itself, statement text built at run time.
QString forbidden(const std::vector<Piece>& p) {
    static const QSet<QString> alone{"GRANT",  "REVOKE", "PREPARE",   "EXECUTE", "LOAD_FILE", "OUTFILE",
                                     "DUMPFILE", "INFILE", "SHUTDOWN", "KILL",    "FLUSH",     "INSTALL",
                                     "UNINSTALL", "DIRECTORY", "PURGE", "BINLOG"};
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i].kind != Piece::Word) continue;
        if (alone.contains(p[i].text)) return p[i].text;
        const Piece* next = i + 1 < p.size() ? &p[i + 1] : nullptr;
        if (!next) continue;
        if (anyOf(p[i], {"CREATE", "DROP", "ALTER", "RENAME"})) {
            std::size_t k = i + 1;
            if (p[k].word("OR") && k + 2 < p.size() && p[k + 1].word("REPLACE")) k += 2;
            if (anyOf(p[k], {"USER", "ROLE", "DATABASE", "SCHEMA", "SERVER"})) return p[i].text + u' ' + p[k].text;
        }
        // SET PASSWORD as a statement of its own; an UPDATE's "SET PassWord = ..." names a column.
        const bool inicio = i == 0 || p[i - 1].mark(u';') || p[i - 1].mark(u':') ||
                            anyOf(p[i - 1], {"BEGIN", "THEN", "ELSE", "DO", "LOOP", "REPEAT"});
        if (p[i].word("SET") && (anyOf(*next, {"GLOBAL", "ROLE", "DEFAULT"}) || (inicio && next->word("PASSWORD"))))
            return p[i].text + u' ' + next->text;
        if (p[i].word("GLOBAL") && i >= 2 && p[i - 1].mark(u'@') && p[i - 2].mark(u'@')) return QStringLiteral("@@GLOBAL");
    }
    return {};
}

// The session settings a backup's script may change.
bool sessionSetting(const QString& name) {
    static const QSet<QString> allowed{"FOREIGN_KEY_CHECKS",   "UNIQUE_CHECKS",         "SQL_MODE",
                                       "TIME_ZONE",            "NAMES",                 "CHARACTER_SET_CLIENT",
                                       "CHARACTER_SET_RESULTS", "COLLATION_CONNECTION", "SQL_NOTES"};
    return allowed.contains(name);
}

QString checkSet(const std::vector<Piece>& p) {
    std::size_t i = 1;
    while (i < p.size()) {
        if (p[i].word("SESSION") || p[i].word("LOCAL")) ++i;
        if (i + 1 < p.size() && p[i].mark(u'@') && p[i + 1].mark(u'@')) {
            i += 2;
            if (i + 1 < p.size() && (p[i].word("SESSION") || p[i].word("LOCAL")) && p[i + 1].mark(u'.')) i += 2;
        }
        if (i >= p.size() || p[i].kind != Piece::Word || !sessionSetting(p[i].text))
            return QStringLiteral("ajuste no admitido: ") + (i < p.size() ? p[i].text : QString());
        const bool names = p[i].word("NAMES");
        ++i;
        if (!names) {
            if (i < p.size() && p[i].mark(u':')) ++i;
            if (i >= p.size() || !p[i].mark(u'=')) return QStringLiteral("ajuste sin valor");
            ++i;
        }
        // A plain value: words, literals, numbers; nothing computed.
        const std::size_t from = i;
        for (; i < p.size() && !p[i].mark(u','); ++i)
            if (p[i].mark(u'(') || p[i].word("SELECT")) return QStringLiteral("ajuste con un valor calculado");
        if (i == from) return QStringLiteral("ajuste sin valor");
        if (i < p.size()) ++i;  // the comma
    }
    return {};
}

QString checkCreate(const std::vector<Piece>& p) {
    std::size_t i = 1;
    auto at = [&](std::size_t k) -> const Piece* { return k < p.size() ? &p[k] : nullptr; };
    if (at(i) && p[i].word("OR") && at(i + 1) && p[i + 1].word("REPLACE")) i += 2;
    while (at(i)) {
        if (p[i].word("ALGORITHM") && at(i + 2) && p[i + 1].mark(u'=')) {
            i += 3;
        } else if (p[i].word("DEFINER") && at(i + 2) && p[i + 1].mark(u'=')) {
            i += 2;
            if (p[i].word("CURRENT_USER")) {
                ++i;
                if (at(i + 1) && p[i].mark(u'(') && p[i + 1].mark(u')')) i += 2;
            } else {
                ++i;
                if (at(i + 1) && p[i].mark(u'@')) i += 2;
            }
        } else if (p[i].word("SQL") && at(i + 2) && p[i + 1].word("SECURITY")) {
            i += 3;
        } else if (anyOf(p[i], {"UNIQUE", "FULLTEXT", "SPATIAL", "AGGREGATE"})) {
            ++i;
        } else {
            break;
        }
    }
    if (at(i) && anyOf(p[i], {"TABLE", "VIEW", "FUNCTION", "PROCEDURE", "TRIGGER", "INDEX"})) return {};
    return QStringLiteral("no crea una tabla, índice, vista, rutina o trigger");
}

QString checkDrop(const std::vector<Piece>& p) {
    std::size_t i = 1;
    if (i < p.size() && p[i].word("TEMPORARY")) ++i;
    if (i < p.size() && anyOf(p[i], {"TABLE", "VIEW", "FUNCTION", "PROCEDURE", "TRIGGER", "INDEX"})) return {};
    return QStringLiteral("no borra una tabla, índice, vista, rutina o trigger");
}

}  // namespace

bool sqlLoadsLocalFile(QStringView statement, QString* file) {
    // Only a statement holding the word reads a file; most never need lexing.
    if (!mentionsInfile(statement)) return false;
    const auto p = pieces(statement);
    for (std::size_t i = 0; i + 2 < p.size(); ++i) {
        if (!p[i].word("LOAD") || !(p[i + 1].word("DATA") || p[i + 1].word("XML"))) continue;
        std::size_t k = i + 2;
        if (p[k].word("LOW_PRIORITY") || p[k].word("CONCURRENT")) ++k;
        if (k >= p.size() || !p[k].word("LOCAL")) continue;
        if (file) {
            file->clear();
            if (k + 2 < p.size() && p[k + 1].word("INFILE") && p[k + 2].kind == Piece::Literal) *file = p[k + 2].text;
        }
        return true;
    }
    return false;
}

QString sqlBackupStatementRefusal(QStringView statement, const SqlBackupScope& scope) {
    auto p = pieces(statement);
    while (!p.empty() && p.back().mark(u';')) p.pop_back();
    if (p.empty()) return {};

    // A name before "." is a database's when it names one: only the restored one may stand there.
    QSet<QString> others{QStringLiteral("mysql"), QStringLiteral("information_schema"),
                         QStringLiteral("performance_schema"), QStringLiteral("sys")};
    for (const QString& d : scope.otherDatabases) others.insert(d.toLower());
    others.remove(scope.database.toLower());
    for (std::size_t i = 0; i + 2 < p.size(); ++i) {
        if (!p[i].named() || !p[i + 1].mark(u'.') || !p[i + 2].named()) continue;
        if (i > 0 && (p[i - 1].mark(u'.') || p[i - 1].mark(u'@'))) continue;
        if (others.contains(p[i].text.toLower()))
            return QStringLiteral("nombra otra base de datos: ") + p[i].text;
    }
    if (const QString f = forbidden(p); !f.isEmpty()) return QStringLiteral("pide ") + f;

    if (p[0].word("SET")) return checkSet(p);
    if (p[0].word("CREATE")) return checkCreate(p);
    if (p[0].word("DROP")) return checkDrop(p);
    return QStringLiteral("no es una sentencia de un respaldo");
}

bool sqlPlainRead(QStringView statement) {
    auto p = pieces(statement);
    while (!p.empty() && p.back().mark(u';')) p.pop_back();
    if (p.empty() || !p[0].word("SELECT")) return false;
    for (const Piece& x : p)
        if (x.mark(u';')) return false;
    return forbidden(p).isEmpty();
}

namespace {

// A column of a read's select list as an ORDER BY of it can name it: the output name (empty
// when the list does not tell it) and, for a plain column, its table's name and its own.
struct SelectColumn {
    QString output, table, column;
    bool star = false;
};

bool nameLike(const Piece& p) { return p.kind == Piece::Name || (p.kind == Piece::Word && !p.text[0].isDigit()); }

bool digitsOnly(const QString& t) {
    for (QChar c : t)
        if (!c.isDigit()) return false;
    return !t.isEmpty();
}

QString nameOf(QStringView s, const Piece& p) { return p.kind == Piece::Word ? s.mid(p.start, p.end - p.start).toString() : p.text; }

SelectColumn selectItem(QStringView s, const std::vector<Piece>& p, std::size_t a, std::size_t b) {
    SelectColumn c;
    if (b <= a) return c;
    if (p[b - 1].mark(u'*')) {
        c.star = true;
        return c;
    }
    const auto plainColumn = [&](std::size_t x, std::size_t y) {
        return (y == x + 1 && nameLike(p[x])) || (y == x + 3 && nameLike(p[x]) && p[x + 1].mark(u'.') && nameLike(p[x + 2]));
    };
    std::size_t end = b;
    if (b - a >= 3 && p[b - 2].word("AS") && (nameLike(p[b - 1]) || p[b - 1].kind == Piece::Literal)) {
        c.output = nameOf(s, p[b - 1]);
        end = b - 2;
    } else if (b - a >= 2 && nameLike(p[b - 1]) && (plainColumn(a, b - 1) || p[b - 2].mark(u')'))) {
        c.output = nameOf(s, p[b - 1]);
        end = b - 1;
    }
    if (plainColumn(a, end)) {
        c.column = nameOf(s, p[end - 1]);
        if (end == a + 3) c.table = nameOf(s, p[a]);
        if (c.output.isEmpty()) c.output = c.column;
    }
    return c;
}

}  // namespace

std::optional<SqlDerivedRead> sqlDerivedRead(QStringView statement, bool liftOrder) {
    // Code in a comment the server runs would be cut with the comment's own end left behind.
    if (statement.contains(u"/*!") || statement.contains(u"/*M!", Qt::CaseInsensitive)) return std::nullopt;
    qsizetype end = 0;
    for (const SqlToken& t : sqlTokens(statement)) {
        if (!t.closed) return std::nullopt;
        if (t.region != SqlRegion::LineComment && t.region != SqlRegion::BlockComment) end = t.start + t.length;
    }
    if (!sqlPlainRead(statement)) return std::nullopt;
    auto p = pieces(statement.left(end));
    while (!p.empty() && p.back().mark(u';')) p.pop_back();
    if (p.empty()) return std::nullopt;
    end = p.back().end;
    // The pieces at the read's top level, outside any parenthesis.
    std::vector<std::size_t> top;
    int depth = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i].mark(u'(')) ++depth;
        else if (p[i].mark(u')') && --depth < 0) return std::nullopt;
        else if (depth == 0) top.push_back(i);
    }
    if (depth != 0) return std::nullopt;
    std::optional<std::size_t> orderAt;
    for (std::size_t k = 0; k < top.size(); ++k) {
        const Piece& x = p[top[k]];
        if (anyOf(x, {"UNION", "EXCEPT", "INTERSECT"})) return std::nullopt;
        if (x.word("ORDER") && k + 1 < top.size() && top[k + 1] == top[k] + 1 && p[top[k] + 1].word("BY")) orderAt = top[k];
    }
    SqlDerivedRead d;
    if (!liftOrder || !orderAt) {
        d.read = statement.left(end).toString();
        return d;
    }
    // The select list: its columns between SELECT (and its options) and the first clause.
    std::vector<SelectColumn> columns;
    std::size_t i = 1;
    while (i < p.size() && anyOf(p[i], {"ALL", "DISTINCT", "DISTINCTROW", "HIGH_PRIORITY", "STRAIGHT_JOIN", "SQL_SMALL_RESULT",
                                        "SQL_BIG_RESULT", "SQL_BUFFER_RESULT", "SQL_CACHE", "SQL_NO_CACHE", "SQL_CALC_FOUND_ROWS"}))
        ++i;
    depth = 0;
    for (std::size_t from = i;; ++i) {
        const bool listEnds = i >= p.size() || (depth == 0 && anyOf(p[i], {"FROM", "WHERE", "GROUP", "HAVING", "WINDOW", "ORDER",
                                                                             "LIMIT", "INTO", "FOR", "LOCK", "PROCEDURE"}));
        if (listEnds || (depth == 0 && p[i].mark(u','))) {
            columns.push_back(selectItem(statement, p, from, i));
            from = i + 1;
            if (listEnds) break;
            continue;
        }
        if (p[i].mark(u'(')) ++depth;
        else if (p[i].mark(u')')) --depth;
    }
    const bool anyStar = std::any_of(columns.begin(), columns.end(), [](const SelectColumn& c) { return c.star; });
    // Each key: a place, a column by its output name, or a table's column the list selects.
    for (std::size_t k = *orderAt + 2; k <= p.size();) {
        std::size_t e = k;
        while (e < p.size() && !p[e].mark(u',')) ++e;
        std::size_t n = e - k;
        SqlOutputOrder o;
        if (n >= 2 && anyOf(p[e - 1], {"ASC", "DESC"})) {
            o.descending = p[e - 1].word("DESC");
            --n;
        }
        const auto single = [&](const auto& es) {
            const SelectColumn* found = nullptr;
            for (const SelectColumn& c : columns) {
                if (!es(c)) continue;
                if (found) return false;
                found = &c;
            }
            if (!found) return false;
            o.column = found->output;
            return true;
        };
        if (n == 1 && p[k].kind == Piece::Word && digitsOnly(p[k].text)) {
            o.position = p[k].text.toInt();
            if (anyStar || o.position < 1 || o.position > int(columns.size())) return std::nullopt;
        } else if (n == 1 && nameLike(p[k])) {
            const QString name = nameOf(statement, p[k]);
            if (!single([&](const SelectColumn& c) { return !c.output.isEmpty() && c.output.compare(name, Qt::CaseInsensitive) == 0; }))
                return std::nullopt;
        } else if (n == 3 && nameLike(p[k]) && p[k + 1].mark(u'.') && nameLike(p[k + 2])) {
            const QString table = nameOf(statement, p[k]), column = nameOf(statement, p[k + 2]);
            if (!single([&](const SelectColumn& c) {
                    return !c.column.isEmpty() && c.table == table && c.column.compare(column, Qt::CaseInsensitive) == 0;
                }))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        d.order.push_back(o);
        k = e + 1;
    }
    d.read = statement.left(p[*orderAt].start).toString();
    // A comment that ends the text left ends at its line.
    const QList<SqlToken> tail = sqlTokens(d.read);
    if (!tail.isEmpty() && tail.back().region == SqlRegion::LineComment) d.read += u'\n';
    return d;
}

namespace {
const QLatin1String kReadOnlyRead("SET STATEMENT tx_read_only = 1 FOR ");
}

QString sqlReadOnlyRead(const QString& read) { return kReadOnlyRead + read; }

std::optional<QString> sqlReadOnlyInner(const QString& statement) {
    if (!statement.startsWith(kReadOnlyRead, Qt::CaseInsensitive)) return std::nullopt;
    return statement.mid(kReadOnlyRead.size());
}

std::optional<QString> sqlOwnName(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('.'))) return std::nullopt;
    return sqlIdentifier(n);
}

SqlStatementKind sqlStatementKind(QStringView statement) {
    static const QSet<QString> objects{"TABLE",    "INDEX",     "VIEW",   "TRIGGER",  "PROCEDURE", "FUNCTION",
                                       "EVENT",    "DATABASE",  "SCHEMA", "SEQUENCE", "USER",      "ROLE",
                                       "SERVER",   "PACKAGE",   "TABLES"};
    SqlStatementKind k;
    // Only the words up to the answer are read: a save's statements are told on every save, and
    // most end the walk at their first word.
    SqlLexer lx(statement);
    while (!lx.atEnd()) {
        const SqlToken t = lx.next();
        if (t.region != SqlRegion::Code) continue;
        const QStringView code = statement.mid(t.start, t.length);
        for (qsizetype i = 0; i < code.size();) {
            if (!wordChar(code[i])) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < code.size() && wordChar(code[j])) ++j;
            const QStringView w = code.mid(i, j - i);
            i = j;
            // A versioned comment's number ("/*!50003") is no word of the statement.
            if (w[0].isDigit()) continue;
            const QString word = w.toString().toUpper();
            if (k.verb.isEmpty()) {
                k.verb = word;
                if (word != QLatin1String("CREATE") && word != QLatin1String("DROP") && word != QLatin1String("ALTER") &&
                    word != QLatin1String("RENAME"))
                    return k;
            } else if (objects.contains(word)) {
                k.object = word == QLatin1String("TABLES") ? QStringLiteral("TABLE") : word;
                return k;
            }
        }
    }
    return k;
}

std::optional<QString> sqlValuesAsMarkers(QStringView statement, QList<ParamValue>& values) {
    // Read as they stand: only the values taken need their texts.
    const std::vector<Piece> p = pieces(statement, true);
    const auto at = [&](std::size_t i) -> const Piece* { return i < p.size() ? &p[i] : nullptr; };
    const auto mark = [&](std::size_t i, char16_t c) { return at(i) && p[i].mark(c); };
    const auto integer = [&](std::size_t i) {
        if (!at(i) || p[i].kind != Piece::Word || p[i].code.size() > 18) return false;
        return std::all_of(p[i].code.begin(), p[i].code.end(), [](QChar c) { return c.isDigit(); });
    };
    for (const Piece& x : p)
        if (x.mark(u'?')) return std::nullopt;
    // The pieces [a, b) as one literal value (a text, a whole number or a negative one): its
    // first and last piece.
    struct Value {
        std::size_t first = 0, last = 0;
    };
    const auto value = [&](std::size_t a, std::size_t b) -> std::optional<Value> {
        if (b == a + 1 && (p[a].quotedText || integer(a))) return Value{a, a};
        if (b == a + 2 && mark(a, u'-') && integer(a + 1)) return Value{a, a + 1};
        return std::nullopt;
    };
    std::vector<Value> chosen;
    // Whole items of a VALUES row or a CALL's arguments.
    int depth = 0;
    bool rows = false, arguments = at(0) && p[0].word("CALL");
    // The first piece of the item being read; none outside a row's or a call's parentheses.
    constexpr std::size_t ninguno = std::size_t(-1);
    std::size_t item = ninguno;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i].mark(u'(')) {
            if (depth == 0 && (rows || arguments)) item = i + 1;
            ++depth;
            continue;
        }
        if (p[i].mark(u')') || p[i].mark(u',')) {
            if (depth == 1 && item != ninguno)
                if (const auto v = value(item, i)) chosen.push_back(*v);
            if (p[i].mark(u')')) {
                if (--depth == 0) {
                    item = ninguno;
                    arguments = false;
                }
            } else if (item != ninguno && depth == 1) {
                item = i + 1;
            }
            continue;
        }
        if (depth == 0) rows = p[i].word("VALUES") || p[i].word("VALUE") || (rows && p[i].mark(u','));
    }
    // The whole right side of `name =` ("=" alone: not part of <=, >=, !=, :=, <=>).
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        if (!p[i].mark(u'=') || !p[i - 1].named()) continue;
        const bool joined = p[i + 1].kind == Piece::Mark && p[i + 1].start == p[i].end && p[i + 1].text == u">";
        if (joined) continue;
        std::size_t b = i + 1;
        while (b < p.size() && !p[b].mark(u',') && !p[b].mark(u')') && !p[b].mark(u';') &&
               !anyOf(p[b], {"AND", "OR", "XOR", "WHERE", "LIMIT", "ORDER"}))
            ++b;
        if (const auto v = value(i + 1, b)) chosen.push_back(*v);
    }
    std::sort(chosen.begin(), chosen.end(), [](const Value& a, const Value& b) { return a.first < b.first; });
    QString out;
    out.reserve(statement.size());
    qsizetype from = 0;
    std::optional<std::size_t> lastTaken;
    for (const Value& v : chosen) {
        if (lastTaken && v.first <= *lastTaken) continue;
        lastTaken = v.last;
        out += statement.mid(from, p[v.first].start - from);
        out += u'?';
        from = p[v.last].end;
        const Piece& last = p[v.last];
        if (last.quotedText) values << ParamValue::of(Variant(sqlLiteralText(last.code)));
        else values << ParamValue::of(Variant((v.first != v.last ? -1LL : 1LL) * last.code.toLongLong()));
    }
    out += statement.mid(from);
    return out;
}

}  // namespace telvar::ado
