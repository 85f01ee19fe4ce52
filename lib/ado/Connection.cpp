#include "Connection.h"

#include "Drivers.h"
#include "ExecuteUtf8.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <utility>
#include <optional>
#include <thread>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <string>

#include "Fetch.h"
#include "RowFile.h"
#include "OdbcSupport.h"
#include "Params.h"
#include "Recordset.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"
#include "StatementObserver.h"
#include "StreamLink.h"

namespace telvar::ado {

// Strict for transactional tables so that bad data is an error rather than a silent
// truncation; the schema gives defaults to the columns that statements leave out.
const char* const Connection::SessionSqlMode =
    "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION";

namespace {

// What SQLDescribeCol tells of a result's column: enough to see that another session changed it.
struct ColumnHead {
    std::string name;
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
};

std::vector<ColumnHead> columnHeads(SQLHSTMT h, SQLSMALLINT cols) {
    std::vector<ColumnHead> heads(std::size_t(std::max<SQLSMALLINT>(cols, 0)));
    for (SQLSMALLINT c = 0; c < cols; ++c) {
        SQLCHAR name[512] = {0};
        SQLSMALLINT len = 0;
        ColumnHead& x = heads[std::size_t(c)];
        if (!SQL_SUCCEEDED(SQLDescribeCol(h, SQLUSMALLINT(c + 1), name, sizeof name, &len, &x.type, &x.size, &x.digits, &x.nullable)))
            return {};
        x.name = reinterpret_cast<const char*>(name);
    }
    return heads;
}

// Whether this run's columns are told as `kept` (nullability too), asked without their names:
// the client library gives a prepared statement's result under the names it was prepared with,
// so a run's names are always the kept ones and copying them out is work for nothing.
bool sameHeads(SQLHSTMT h, SQLSMALLINT cols, const std::vector<ColumnHead>& kept) {
    if (kept.empty() || std::size_t(std::max<SQLSMALLINT>(cols, 0)) != kept.size()) return false;
    for (SQLSMALLINT c = 0; c < cols; ++c) {
        ColumnHead x;
        if (!SQL_SUCCEEDED(SQLDescribeCol(h, SQLUSMALLINT(c + 1), nullptr, 0, nullptr, &x.type, &x.size, &x.digits, &x.nullable)))
            return false;
        const ColumnHead& k = kept[std::size_t(c)];
        if (x.type != k.type || x.size != k.size || x.digits != k.digits || x.nullable != k.nullable) return false;
    }
    return true;
}

// Heads told alike but for nullability, which the server may tell otherwise from one run to
// the next (an outer join's columns) with the table as it was.
bool sameTypes(const std::vector<ColumnHead>& a, const std::vector<ColumnHead>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ColumnHead& x, const ColumnHead& y) {
        return x.name == y.name && x.type == y.type && x.size == y.size && x.digits == y.digits;
    });
}

}  // namespace

namespace {

// The most a kept read's store may take and wait for the statement's next run.
constexpr std::size_t KeptStoreBytes = 64 << 10;

// A kept read's store, handed back when the last recordset over it lets go: the next run reads
// into the same columns, whose dozens of vectors otherwise cost their allocations at every run.
// The statement holds no share of the store meanwhile, so a recordset that owns its rows alone
// still knows it (splitOff moves them then).
struct SpareStore {
    std::atomic<RecordStore*> store{nullptr};
    SpareStore() = default;
    SpareStore(const SpareStore&) = delete;
    SpareStore& operator=(const SpareStore&) = delete;
    ~SpareStore() { delete store.load(); }
    void giveBack(RecordStore* s) {
        RecordStore* none = nullptr;
        if (s->memoryBytes() > KeptStoreBytes || !store.compare_exchange_strong(none, s)) delete s;
    }
    std::unique_ptr<RecordStore> take() { return std::unique_ptr<RecordStore>(store.exchange(nullptr)); }
};

}  // namespace

struct Connection::Prepared {
    QString sql;
    bool rows = false;   // read through a static cursor
    // Its text loads a local file or may change a schema: every run passes the statement checks.
    bool checked = false;
    // Its result's columns as the driver told them, and their fields (a store without rows): a
    // result whose columns are told alike takes these fields without describing them again.
    std::vector<ColumnHead> heads;
    RecordStore shape;
    // Whether its text leaves the session's values as they were (found at its first run with
    // values known): the lexing it takes is the same at every run.
    mutable std::optional<bool> leavesSession;
    // Its columns stay bound between runs while its result keeps its fields; freed after the
    // statement, which points at them.
    KeptBinding binding;
    ParamBinder values;   // bound to the statement as its last run left them
    std::shared_ptr<SpareStore> spare = std::make_shared<SpareStore>();
    std::unique_ptr<odbc::Statement> stmt;
    int timeout = 0;      // the statement's time limit as last set (the driver's default at first)
    // The statement attribute stays as set between runs: set again only when the limit changed.
    void limitTime(int seconds) {
        if (seconds <= 0 || seconds == timeout) return;
        SQLSetStmtAttr(stmt->handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(seconds)), 0);
        timeout = seconds;
    }
    // A store for a run's result: with its columns `known`, shape's fields (the last result's
    // store again when no recordset holds it), else none to be described.
    std::shared_ptr<RecordStore> newStore(bool known) {
        std::unique_ptr<RecordStore> s;
        if (known) {
            s = spare->take();
            if (s && !s->reuseAs(shape)) s.reset();
        }
        if (!s) {
            s = std::make_unique<RecordStore>();
            if (known) s->takeFields(shape);
        }
        return std::shared_ptr<RecordStore>(s.release(), [back = spare](RecordStore* r) { back->giveBack(r); });
    }
};

namespace {

SQLHDBC dbcOf(void* p) { return static_cast<SQLHDBC>(p); }

// Runs f; a failure is kept as the connection's errors (and a lost connection noted) and thrown on.
template <class F>
void keepingFailure(QList<ErrorItem>& errors, bool& lost, F&& f) {
    try {
        f();
    } catch (const AdoError& e) {
        errors = e.errors();
        if (e.connectionLost()) lost = true;
        throw;
    }
}

// The same for a failure of another session (one opened for a read): its errors, not its loss.
template <class F>
void keepingErrors(QList<ErrorItem>& errors, F&& f) {
    try {
        f();
    } catch (const AdoError& e) {
        errors = e.errors();
        throw;
    }
}

// Rows a block of a query saved to a file through a stream: the file's writer takes them in
// blocks, as it takes a driver's row arrays. Each of a backup's readers holds one: blocks of
// 1,024 rows cost its five readers 1.2 MB more at their peak, and no time.
constexpr std::size_t StreamBlockRows = 256;

// The most a kept read's result may take and stay with the client library until the
// statement's next run.
constexpr std::size_t KeptResultBytes = 256 << 10;

void appendText(std::vector<char>& out, const QByteArray& b) { out.assign(b.constBegin(), b.constEnd()); }

// A text's UTF-8 into a value's buffer; ASCII, as nearly every value is, without a text between.
void utf8Into(std::vector<char>& out, const QString& text) {
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (c[i].unicode() >= 0x80) return appendText(out, text.toUtf8());
    out.resize(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) out[std::size_t(i)] = char(c[i].unicode());
}

// The statement's first word, past blanks and comments. Only the start is read (a growing head of
// the text), so a long statement is not lexed to its end on every run.
QStringView firstWord(QStringView sql) {
    // Nearly every statement starts with its word: blanks and letters never open a comment or
    // a quote, so no lexing is needed for it.
    qsizetype s = 0;
    while (s < sql.size() && sql[s].isSpace()) ++s;
    if (s < sql.size() && sql[s].isLetter()) {
        qsizetype e = s;
        while (e < sql.size() && sql[e].isLetter()) ++e;
        return sql.mid(s, e - s);
    }
    for (qsizetype n = 256;; n *= 4) {
        const QStringView head = sql.left(n);
        const bool whole = head.size() == sql.size();
        SqlLexer lex(head);
        while (!lex.atEnd()) {
            const SqlToken t = lex.next();
            if (t.region == SqlRegion::LineComment || t.region == SqlRegion::BlockComment) continue;
            if (t.region != SqlRegion::Code) return {};
            qsizetype i = t.start;
            const qsizetype fin = t.start + t.length;
            while (i < fin && head[i].isSpace()) ++i;
            if (i == fin) continue;
            qsizetype j = i;
            while (j < fin && head[j].isLetter()) ++j;
            if (j == head.size() && !whole) break;  // the word may go on past the head
            return head.mid(i, j - i);
        }
        if (whole) return {};
    }
}

// A statement whose first word this is may change a schema or the default database.
bool changesShape(QStringView firstWord) {
    for (const char* k : {"ALTER", "CREATE", "DROP", "RENAME", "USE"})
        if (firstWord.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The statement's code in lower case, with its quoted text, names and comments blanked.
QString codeOf(QStringView sql) {
    QString out;
    out.reserve(sql.size());
    for (const SqlToken& t : sqlTokens(sql)) {
        if (t.region == SqlRegion::Code) out += sql.mid(t.start, t.length).toString().toLower();
        else out += u' ';
    }
    return out;
}

bool anyWord(const QString& code, const QRegularExpression& words) { return words.match(code).hasMatch(); }

// A call of a company's counter procedure (19_counters.sql) with its values bound: it raises a
// row, committed by itself, and puts the session's last id back, so the session's settings and
// variables stay as they were.
bool counterCall(const QString& sql) {
    if (firstWord(sql).compare(QLatin1String("CALL"), Qt::CaseInsensitive) != 0) return false;
    // Another routine's call is told without lexing it.
    if (!sql.contains(QLatin1String("sp_tomar_"), Qt::CaseInsensitive)) return false;
    static const QRegularExpression call(
        QStringLiteral("^\\s*call\\s+sp_tomar_(consecutivo|comprobante)\\s*\\(\\s*\\?(\\s*,\\s*\\?)*\\s*\\)\\s*;?\\s*$"));
    return call.match(codeOf(sql)).hasMatch();
}

// What a statement leaves in its session that a second session of the account lacks: a
// transaction, a temporary table, a lock, another database, a procedure's doings. A SET of the
// session's settings is repeated on the second session; user variables need not be, as no
// query that names one goes there.
enum class SessionMark { None, Setting, Own };

SessionMark sessionMark(const QString& sql) {
    const QStringView w = firstWord(sql);
    const auto is = [&](const char* k) { return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (is("INSERT") || is("UPDATE") || is("DELETE") || is("REPLACE")) return SessionMark::None;
    // A query holds nothing after it but a lock it takes by name.
    if (is("SELECT") && !sql.contains(QLatin1String("get_lock"), Qt::CaseInsensitive)) return SessionMark::None;
    const QString code = codeOf(sql);
    if (is("SET")) {
        static const QRegularExpression own(
            QStringLiteral("\\b(autocommit|names|character|transaction|password|role|statement)\\b"));
        if (anyWord(code, own)) return SessionMark::Own;
        static const QRegularExpression userOnly(QStringLiteral("^\\s*set\\s+@[^@]"));
        // "SET @a = 1, time_zone = ..." sets the session too: repeated on the second session.
        return userOnly.match(code).hasMatch() && !code.contains(u',') ? SessionMark::None : SessionMark::Setting;
    }
    static const QRegularExpression held(QStringLiteral("\\b(temporary|get_lock)\\b"));
    if (anyWord(code, held)) return SessionMark::Own;
    // A counter's procedure leaves what its UPDATE leaves.
    if (counterCall(sql)) return SessionMark::None;
    for (const char* k : {"SELECT", "SHOW", "DESCRIBE", "DESC", "EXPLAIN", "ALTER", "CREATE", "DROP", "RENAME",
                          "TRUNCATE", "GRANT", "REVOKE", "ANALYZE", "OPTIMIZE", "CHECK", "CHECKSUM", "COMMIT", "ROLLBACK"})
        if (is(k)) return SessionMark::None;
    // USE, LOCK, START, BEGIN, CALL, PREPARE, HANDLER, FLUSH and anything not known.
    return SessionMark::Own;
}

// A query another session of the account answers alike: one SELECT that reads no session value
// (its variables, its last id or row count, its id, its database, its locks) and takes no lock.
bool sessionFreeQuery(const QString& sql) {
    if (firstWord(sql).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) return false;
    const QString code = codeOf(sql);
    if (code.contains(u'@')) return false;
    static const QRegularExpression session(QStringLiteral(
        "\\b(into|update|lock|share|last_insert_id|found_rows|row_count|connection_id|get_lock|release_lock|"
        "release_all_locks|is_used_lock|is_free_lock|sql_calc_found_rows|database|schema|lastval|setval|"
        "nextval|master_pos_wait|master_gtid_wait)\\b"));
    if (anyWord(code, session)) return false;
    const qsizetype end = code.indexOf(u';');
    return end < 0 || code.mid(end).trimmed().remove(u';').trimmed().isEmpty();
}

// A statement that changes none of the values a session check reads (settings, user variables,
// the transaction, the last id, the random seed): one SHOW, or one SELECT, INSERT, UPDATE, DELETE
// or REPLACE that assigns no variable, sets no last id, takes nothing from a sequence, no lock by
// name and no random number. No function of the program's sets a session value, and neither does
// a trigger of the schema (only the administrator's account may make one).
bool leavesSessionValues(const QString& sql) {
    const QStringView word = firstWord(sql);
    const auto is = [&](const char* k) { return word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    const bool show = is("SHOW");
    const bool rows = is("INSERT") || is("UPDATE") || is("DELETE") || is("REPLACE");
    if (!show && !rows && !is("SELECT")) return false;
    QString code = codeOf(sql);
    if (show) return !code.contains(u';');
    // The INTO of an INSERT or REPLACE names its table; any other assigns.
    static const QRegularExpression own(
        QStringLiteral("^\\s*(insert|replace)(\\s+(low_priority|delayed|high_priority))?(\\s+ignore)?\\s+into\\b"));
    if (rows) code.replace(own, QStringLiteral("\\1"));
    static const QRegularExpression sets(QStringLiteral(
        ":=|\\b(into|get_lock|release_lock|release_all_locks|nextval|setval|lastval|rand)\\b|"
        "\\blast_insert_id\\s*\\(\\s*[^\\s)]"));
    if (sets.match(code).hasMatch()) return false;
    const qsizetype end = code.indexOf(u';');
    return end < 0 || code.mid(end).trimmed().remove(u';').trimmed().isEmpty();
}

// A query that may run a second time unseen: a SELECT that assigns no variable, takes nothing
// from a sequence or a counter, takes or frees no lock by name and calls none of the program's
// functions (fn_...), which count refused passwords and raise counters.
bool repeatableRead(const QString& sql) {
    if (firstWord(sql).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) return false;
    const QString code = codeOf(sql);
    static const QRegularExpression effects(
        QStringLiteral("\\b(into|nextval|setval|lastval|get_lock|release_lock|release_all_locks|fn_\\w+)\\b"));
    return !code.contains(QLatin1String(":=")) && !anyWord(code, effects);
}

// The server refused to run the statement on tables changed since it was prepared (1615), or
// the client library refused its result's new columns.
constexpr int NeedReprepare = 1615;

bool tablesChanged(const AdoError& e) {
    return std::any_of(e.errors().cbegin(), e.errors().cend(), [](const ErrorItem& x) {
        return x.nativeError == NeedReprepare || x.nativeError == kNewResultColumns;
    });
}

StatementObserver& statementObserverSlot();

void observe(Connection& cn, const QString& sql) {
    if (const StatementObserver& o = statementObserverSlot()) o(cn, sql);
}

}  // namespace

void ParamBinder::bind(SQLHSTMT h, const QList<ParamValue>& params) {
    const bool again = bound_ && slots_.size() == std::size_t(params.size());
    bound_ = false;
    if (!again) {
        slots_.clear();
        slots_.resize(std::size_t(params.size()));
        SQLFreeStmt(h, SQL_RESET_PARAMS);
    }
    for (int i = 0; i < params.size(); ++i) {
        const ParamValue& p = params[i];
        Slot& s = slots_[std::size_t(i)];
        const char* const was = s.data.data();
        const std::size_t wasSize = s.data.size();
        SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
        SQLULEN colSize = 0;
        bool isNull = false;
        if (p.store) {
            const RecordStore& st = *p.store;
            const Column& c = st.cols[std::size_t(p.field)];
            const FieldInfo& f = st.fields[std::size_t(p.field)];
            isNull = c.nulls[p.row] != 0;
            if (!isNull) {
                switch (c.storage) {
                case Storage::Int32: {
                    std::int64_t v = c.i32[p.row];
                    if (f.type == adBoolean) v = v ? 1 : 0;
                    s.data.resize(8);
                    std::memcpy(s.data.data(), &v, 8);
                    cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT;
                    break;
                }
                case Storage::Int64: case Storage::UInt64:
                    s.data.resize(8);
                    std::memcpy(s.data.data(), &c.i64[p.row], 8);
                    cType = c.storage == Storage::Int64 ? SQL_C_SBIGINT : SQL_C_UBIGINT; sqlType = SQL_BIGINT;
                    break;
                case Storage::Currency:
                    appendText(s.data, Currency::fromRaw(c.i64[p.row]).toString().toLatin1());
                    sqlType = SQL_DECIMAL; colSize = 30; digits = 4;
                    break;
                case Storage::Single: case Storage::Double:
                    s.data.resize(8);
                    std::memcpy(s.data.data(), &c.f64[p.row], 8);
                    cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE;
                    break;
                case Storage::Decimal:
                    appendText(s.data, c.dec[p.row].toString().toLatin1());
                    sqlType = SQL_DECIMAL; colSize = 65; digits = SQLSMALLINT(c.dec[p.row].scale());
                    break;
                case Storage::DateTime: {
                    std::int64_t m = c.i64[p.row];
                    if (f.type == adDBTime) {
                        const bool neg = m < 0;
                        if (neg) m = -m;
                        long long secs = m / 1000000, micro = m % 1000000;
                        QString t = QStringLiteral("%1%2:%3:%4.%5").arg(neg ? QStringLiteral("-") : QString())
                                        .arg(secs / 3600, 2, 10, QLatin1Char('0')).arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(secs % 60, 2, 10, QLatin1Char('0')).arg(micro, 6, 10, QLatin1Char('0'));
                        appendText(s.data, t.toLatin1());
                        sqlType = SQL_VARCHAR;
                    } else {
                        const std::int64_t day = 86400LL * 1000000LL;
                        std::int64_t days = m >= 0 ? m / day : -((-m + day - 1) / day);
                        std::int64_t rest = m - days * day;
                        int y, mo, d;
                        VbDate::civilFromDays(days, y, mo, d);
                        SQL_TIMESTAMP_STRUCT ts{};
                        ts.year = SQLSMALLINT(y); ts.month = SQLUSMALLINT(mo); ts.day = SQLUSMALLINT(d);
                        std::int64_t secs = rest / 1000000;
                        ts.hour = SQLUSMALLINT(secs / 3600); ts.minute = SQLUSMALLINT(secs / 60 % 60); ts.second = SQLUSMALLINT(secs % 60);
                        ts.fraction = SQLUINTEGER((rest % 1000000) * 1000);
                        s.data.resize(sizeof ts);
                        std::memcpy(s.data.data(), &ts, sizeof ts);
                        cType = SQL_C_TYPE_TIMESTAMP; sqlType = SQL_TYPE_TIMESTAMP; colSize = 26; digits = 6;
                    }
                    break;
                }
                case Storage::Text: case Storage::Bytes: {
                    auto b = st.bytes(p.field, p.row);
                    s.data.assign(b.begin(), b.end());
                    if (c.storage == Storage::Bytes) { cType = SQL_C_BINARY; sqlType = SQL_LONGVARBINARY; }
                    else sqlType = b.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
                    break;
                }
                }
            }
        } else {
            const Variant& v = p.value;
            isNull = v.isNull() || v.isEmpty();
            if (!isNull) {
                switch (v.type()) {
                case VarType::Boolean: case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::LongLong: {
                    std::int64_t x = v.cLngLng();
                    s.data.resize(8);
                    std::memcpy(s.data.data(), &x, 8);
                    cType = SQL_C_SBIGINT; sqlType = SQL_BIGINT;
                    break;
                }
                case VarType::Single: case VarType::Double: {
                    double x = v.cDbl();
                    s.data.resize(8);
                    std::memcpy(s.data.data(), &x, 8);
                    cType = SQL_C_DOUBLE; sqlType = SQL_DOUBLE;
                    break;
                }
                case VarType::Currency: appendText(s.data, v.currencyValue().toString().toLatin1()); sqlType = SQL_DECIMAL; colSize = 30; digits = 4; break;
                case VarType::Decimal: appendText(s.data, v.decimalValue().toString().toLatin1()); sqlType = SQL_DECIMAL; colSize = 65; digits = SQLSMALLINT(v.decimalValue().scale()); break;
                case VarType::Date:
                    appendText(s.data, VbDate::toQDateTime(v.dateValue()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1());
                    break;
                case VarType::ByteArray: appendText(s.data, v.bytesValue()); cType = SQL_C_BINARY; sqlType = SQL_LONGVARBINARY; break;
                case VarType::String: utf8Into(s.data, v.stringValue()); break;
                default: appendText(s.data, v.cStr().toUtf8()); break;
                }
            }
        }
        if (isNull) {
            s.data.assign(1, '\0');
            s.ind = SQL_NULL_DATA;
        } else {
            s.ind = SQLLEN(s.data.size());
            if (s.data.empty()) s.data.push_back('\0');
        }
        if (colSize == 0) colSize = std::max<SQLULEN>(SQLULEN(s.ind > 0 ? s.ind : 1), 1);
        const Kind kind{cType, sqlType, digits, colSize};
        if (again && kind == s.kind && s.data.data() == was && s.data.size() == wasSize) continue;
        s.kind = Kind();
        SQLRETURN rc = SQLBindParameter(h, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType, colSize, digits,
                                        s.data.data(), SQLLEN(s.data.size()), &s.ind);
        odbc::check(rc, SQL_HANDLE_STMT, h, QStringLiteral("parameter"));
        s.kind = kind;
    }
    bound_ = true;
}

// The second session a driver connection's read-only opens stream on, and what it needs to
// follow the connection's own session; the connection's from its Open to its Close.
class ReadOnlyTwin {
public:
    QString user, password;   // as Open was given them
    std::unique_ptr<StreamLink> link;
    QStringList settings;     // the session's SET statements, repeated on the twin
    qsizetype applied = 0;
    bool allowed = true;      // false once the session holds state of its own
    bool refused = false;     // the twin could not open: reads stay on the driver
};

namespace {

// Whether the driver's own session still answers (the driver pings the server): a read goes on
// the twin only then, so that a session lost is found, and reported, as a read always found it.
bool alive(SQLHDBC dbc) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_FALSE;
}

// A read on the twin: its rows, or false for the driver to run it (a failure on the twin is
// reported in the driver's words, from its own run).
bool readTwin(ReadOnlyTwin& t, const ConnectionString& cs, int connectTimeout, const QString& sql,
              RecordStore& store) {
    if (!t.link) {
        try {
            t.link = std::make_unique<StreamLink>(cs, t.user, t.password, connectTimeout);
            long long n = 0;
            t.link->run(QStringLiteral("SET SESSION sql_mode='%1'").arg(QLatin1String(Connection::SessionSqlMode)).toUtf8(), &n);
            t.applied = 0;
        } catch (const AdoError&) {
            // An account limited in its connections, say: the session reads on.
            t.link.reset();
            t.refused = true;
            return false;
        }
    }
    try {
        long long n = 0;
        for (; t.applied < t.settings.size(); ++t.applied) {
            try {
                t.link->run(t.settings[t.applied].toUtf8(), &n);
            } catch (const AdoError&) {
                // A setting the second session cannot take: the reads stay on the driver.
                t.allowed = false;
                t.link.reset();
                return false;
            }
        }
        if (!t.link->run(sql.toUtf8(), &n)) return false;
        // FLOAT's text has six digits: such a result is read on the driver, exactly.
        if (!t.link->readsExactly()) {
            t.link->dropRows();
            return false;
        }
        t.link->readRows(store, 0, [] {});
        ++store.generation;
        return true;
    } catch (const AdoError& e) {
        if (e.connectionLost()) t.link.reset();
        const bool afterFirst = store.readOnAfterFirstBlock;
        store = RecordStore();
        store.readOnAfterFirstBlock = afterFirst;
        return false;
    }
}

}  // namespace

// The session's own settings and user variables, as a read found them.
struct SessionValues {
    struct Value {
        QString text;
        bool null = false;
        QString type;
        QString charset;  // user variables
    };
    QHash<QString, Value> settings;
    QHash<QString, Value> user;
    bool userRead = false;
    bool inTransaction = false;
    bool autocommit = true;
    long long id = 0;  // CONNECTION_ID()
    QString text;      // the settings' values in one text, when read so
};

// The session's settings as the list of every variable names them, in its order, with their
// types, and the expression that gives all their values as that list writes them, in one text.
struct SessionNames {
    QStringList names;
    QStringList types;
    QList<bool> marked;  // the value comes after a mark of a value, or is the mark of a Null
    QString values;      // empty: read from the list each time
    qsizetype autocommitAt = -2;   // AUTOCOMMIT's place in names (-2: not looked for yet)
};

std::shared_ptr<Connection> Connection::create() { return std::shared_ptr<Connection>(new Connection()); }

void Connection::setConnectionString(const QString& text) {
    if (dbc_) raise(adErrObjectOpen);
    cs_ = telvar::ado::ConnectionString(text);
}

void Connection::requireOpen() const {
    if (!dbc_ && !link_) raise(adErrObjectClosed);
    // One use of the driver at a time: a result still being read is read to its end first.
    RowsInFlight::finishAll(this);
}

void Connection::requireDriver() const {
    requireOpen();
    if (link_) raise(adErrFeatureNotAvailable, QStringLiteral("no disponible en una conexión de lectura masiva"));
}

void Connection::failed(short handleType, void* handle, const QString& context) {
    try {
        odbc::fail(handleType, handle, context);
    } catch (const AdoError& e) {
        errors_ = e.errors();
        if (e.connectionLost()) lost_ = true;
        throw;
    }
}

void Connection::Open(const QString& connectionString, const QString& user, const QString& password) {
    if (dbc_ || link_) raise(adErrObjectOpen);
    if (!connectionString.isEmpty()) cs_ = telvar::ado::ConnectionString(connectionString);
    user_ = user;
    password_ = password;
    useClientOptionFile();
    // A loader's connection goes through the client library, whose handler sends only the
    // loader's own stream; a text the library cannot carry opens through the driver, with LOCAL
    // off like any other (its rows then go as statements).
    if ((wantStream_ || localFileLoader_) && StreamLink::carries(cs_)) {
        errors_.clear();
        lost_ = false;
        keepingFailure(errors_, lost_, [&] {
            link_ = std::make_unique<StreamLink>(cs_, user, password, connectionTimeout_, localFileLoader_);
        });
        link_->allowFile(localFile_);
        serverTransactions_ = true;
        try {
            Execute(QStringLiteral("SET SESSION sql_mode='%1'").arg(QLatin1String(SessionSqlMode)), nullptr, adExecuteNoRecords);
        } catch (...) {
            Close();
            throw;
        }
        return;
    }
    QString text = cs_.driverText();
    // A driver name of older texts that this system does not have: its MariaDB driver.
    if (const QString named = cs_.value(QStringLiteral("DRIVER")); !named.isEmpty()) {
        const QString bare = named.trimmed().remove(u'{').remove(u'}');
        const QString usable = usableDriver(bare);
        if (usable != bare) text.replace(QStringLiteral("{") + bare + u'}', QStringLiteral("{") + usable + u'}');
    }
    if (!user.isEmpty()) text += QStringLiteral("UID=") + odbcValue(user) + u';';
    if (!password.isEmpty()) text += QStringLiteral("PWD=") + odbcValue(password) + u';';
    errors_.clear();
    lost_ = false;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, odbc::environment(), &dbc)))
        failed(SQL_HANDLE_ENV, odbc::environment(), QStringLiteral("connection"));
    if (connectionTimeout_ > 0)
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(connectionTimeout_)), 0);
    QByteArray c = text.toUtf8();
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, odbc::sqlText(c), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        try {
            failed(SQL_HANDLE_DBC, dbc, QStringLiteral("open"));
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            throw;
        }
    }
    dbc_ = dbc;
    try {
        setupSession();
    } catch (...) {
        Close();
        throw;
    }
    // The server's rows come whole through the driver; read-only opens stream on a second
    // session of the account, opened at the first of them.
    if (serverTransactions_ && StreamLink::carries(cs_)) {
        twin_ = std::make_unique<ReadOnlyTwin>();
        twin_->user = user;
        twin_->password = password;
    }
}

void Connection::setupSession() {
    // Only the MySQL family knows sql_mode; an Access file opened through MDB Tools refuses it.
    SQLCHAR dbms[64] = {0};
    SQLSMALLINT len = 0;
    SQLGetInfo(dbcOf(dbc_), SQL_DBMS_NAME, dbms, sizeof dbms, &len);
    const QString server = QString::fromLatin1(reinterpret_cast<const char*>(dbms));
    if (!server.contains(QLatin1String("mysql"), Qt::CaseInsensitive) &&
        !server.contains(QLatin1String("mariadb"), Qt::CaseInsensitive))
        return;
    serverTransactions_ = true;
    refuseIfLocalFiles();
    // The character set travels in the connection text (the driver refuses SET NAMES).
    Execute(QStringLiteral("SET SESSION sql_mode='%1'").arg(QLatin1String(SessionSqlMode)), nullptr, adExecuteNoRecords);
}

void Connection::refuseIfLocalFiles() {
    // The driver gives no way to install a handler, and an option file read after ours (a
    // user's ~/.my.cnf) may turn LOCAL on again: the server is asked what the library offered.
    // It refuses LOCAL first of all when the client did not offer it (4166; 1148 before 10.5);
    // offered, the statement stops at a table that is not there before any file is asked for,
    // and were it there, a file without a name is none.
    odbc::Statement st(dbcOf(dbc_));
    QByteArray probe("LOAD DATA LOCAL INFILE '' INTO TABLE telvar_sin_archivos.ninguna");
    const SQLRETURN rc = SQLExecDirect(st.handle(), odbc::sqlText(probe), SQLINTEGER(probe.size()));
    if (!SQL_SUCCEEDED(rc)) {
        const QList<ErrorItem> d = odbc::diagnostics(SQL_HANDLE_STMT, st.handle());
        if (!d.isEmpty() && (d.first().nativeError == 4166 || d.first().nativeError == 1148)) return;
        if (!d.isEmpty() && isConnectionLost(d.first().nativeError, d.first().sqlState))
            failed(SQL_HANDLE_STMT, st.handle(), QStringLiteral("open"));
    }
    ErrorItem e;
    e.nativeError = 1148;
    e.sqlState = QStringLiteral("42000");
    e.description = QStringLiteral("La biblioteca de MariaDB de este equipo tiene LOAD DATA LOCAL activo (revise "
                                   "local-infile en ~/.my.cnf y en los archivos de opciones): la conexión no se usa");
    e.source = QStringLiteral("telvar");
    errors_ = {e};
    throw AdoError(adErrProviderFailed, e.description, {e});
}

void Connection::allowLocalFile(const QString& path) {
    localFile_ = path;
    if (link_) link_->allowFile(path);
}

void Connection::freePrepared() {
    prepared_.clear();
}

void Connection::Close() {
    forgetSession();
    sessionNotes_.clear();
    // Another server may have other settings.
    names_.reset();
    if (link_) {
        keys_.clear();
        serverTransactions_ = false;
        transactionLevel_ = 0;
        // Closing ends the session: the server rolls back what it left open.
        link_.reset();
        return;
    }
    if (!dbc_) return;
    RowsInFlight::finishAll(this);
    twin_.reset();
    freePrepared();
    direct_.reset();
    spare_.reset();
    keys_.clear();
    serverTransactions_ = false;
    SQLHDBC dbc = dbcOf(dbc_);
    if (transactionLevel_ > 0) SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    transactionLevel_ = 0;
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    dbc_ = nullptr;
}

QString Connection::DefaultDatabase() {
    requireOpen();
    return scalar(QStringLiteral("SELECT DATABASE()"));
}

namespace {

// INSERT, REPLACE, UPDATE or DELETE by the first word: no rows back, no schema changed.
bool changesRows(const QByteArray& sql) {
    static const char* const kRows[] = {"INSERT", "REPLACE", "UPDATE", "DELETE"};
    const QByteArray head = sql.left(16).trimmed();
    for (const char* k : kRows) {
        const auto n = qsizetype(std::strlen(k));
        if (head.size() > n && head.left(n).compare(k, Qt::CaseInsensitive) == 0 && !std::isalpha(uchar(head[n])))
            return true;
    }
    return false;
}

// Nothing after the first statement but blanks (the driver runs a text of several one by one and
// keeps their results for the handle).
bool oneStatement(const QByteArray& sql) {
    const qsizetype end = sql.indexOf(';');
    if (end < 0) return true;
    for (qsizetype i = end; i < sql.size(); ++i)
        if (sql[i] != ';' && !std::isspace(uchar(sql[i]))) return false;
    return true;
}

// Runs a statement given in UTF-8 on the connection's direct handle; its bytes go to the driver as
// they are. A failure throws through the connection (its errors kept, a lost connection noted).
SQLRETURN execDirect(Connection& cn, SQLHSTMT h, const QByteArray& utf8, const std::function<QString()>& context) {
    const SQLRETURN rc =
        SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(utf8.constData())), SQLINTEGER(utf8.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) cn.failed(SQL_HANDLE_STMT, h, context());
    return rc;
}

}  // namespace

RecordsetPtr Connection::Execute(const QString& sql, long long* recordsAffected, int options) {
    requireOpen();
    errors_.clear();
    const bool wantRows = !(options & adExecuteNoRecords);
    if (const std::optional<QString> lectura = sqlReadOnlyInner(sql)) {
        const auto joined = joinTail(sql);
        if (!wantRows) {
            if (inAnyTransaction()) {
                keepingErrors(errors_, [&] { apart()->Execute(sql, recordsAffected, options); });
                return nullptr;
            }
            inReadOnlyTransaction([&] { Execute(*lectura, recordsAffected, options); });
            return nullptr;
        }
        // Its rows as a query's, kept under the form that reads them again in the same mode.
        auto store = std::make_shared<RecordStore>();
        fetchQuery(sql, *store);
        if (recordsAffected) *recordsAffected = -1;
        return Recordset::fromStore(store, shared_from_this(), sql, adLockReadOnly);
    }
    const QString sent = withReadOnlyClause(sql);
    if (link_) {
        noteStatement(sql);
        if (recordsAffected) *recordsAffected = 0;
        std::shared_ptr<RecordStore> store;
        keepingFailure(errors_, lost_, [&] {
            long long n = 0;
            const bool rows = wantRows ? link_->runQuery(sent.toUtf8(), &n) : link_->run(sent.toUtf8(), &n);
            if (recordsAffected) *recordsAffected = n;
            if (!rows) return;
            if (!wantRows) {
                link_->dropRows();
                return;
            }
            store = std::make_shared<RecordStore>();
            link_->readRows(*store, 0, [] {});
            ++store->generation;
        });
        if (!store) return nullptr;
        return Recordset::fromStore(store, shared_from_this(), sql, adLockReadOnly);
    }
    noteStatement(sql);
    const QByteArray utf8 = sent.toUtf8();
    // A lone row change leaves its handle as it found it: no result waiting, no column bound (so
    // does a result read whole, below).
    const bool reuse = changesRows(utf8) && oneStatement(utf8);
    const auto h = static_cast<SQLHSTMT>(directStatement(wantRows));
    bool keep = false;
    const auto done = qScopeGuard([&] { endDirect(keep); });
    const SQLRETURN rc = execDirect(*this, h, utf8, [&] { return sql.left(200); });
    if (recordsAffected) *recordsAffected = 0;
    if (rc == SQL_NO_DATA) {
        keep = reuse;
        return nullptr;
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    if (cols == 0) {
        SQLLEN n = 0;
        SQLRowCount(h, &n);
        if (recordsAffected) *recordsAffected = n;
        keep = reuse;
        return nullptr;
    }
    if (recordsAffected) *recordsAffected = -1;
    if (!wantRows) return nullptr;
    auto store = std::make_shared<RecordStore>();
    try {
        fetchResult(h, *store);
    } catch (const AdoError& e) {
        errors_ = e.errors();
        if (e.connectionLost()) lost_ = true;
        throw;
    }
    // One result read whole leaves the handle with no column bound and nothing waiting: it serves
    // the next statement, as allocating one costs the driver more than a small read. A block's
    // closing status (a result without columns) is no result waiting.
    SQLRETURN more;
    SQLSMALLINT next = 0;
    while (SQL_SUCCEEDED(more = SQLMoreResults(h)) && SQL_SUCCEEDED(SQLNumResultCols(h, &next)) && next == 0) {}
    keep = more == SQL_NO_DATA;
    return Recordset::fromStore(store, shared_from_this(), sql, adLockReadOnly);
}

long long executeUtf8(Connection& cn, const QByteArray& sql) {
    // Only statements that change rows take the short way: anything else may return rows or
    // change a schema the connection keeps facts about.
    long long n = 0;
    if (!changesRows(sql) || cn.streaming()) {
        cn.Execute(QString::fromUtf8(sql), &n, adExecuteNoRecords);
        return n;
    }
    cn.requireOpen();
    cn.clearErrors();
    if (cn.known_) cn.forgetSession(QString::fromUtf8(sql));
    const auto h = static_cast<SQLHSTMT>(cn.directStatement(false));
    bool keep = false;
    const auto done = qScopeGuard([&] { cn.endDirect(keep); });
    if (execDirect(cn, h, sql, [&] { return QString::fromUtf8(sql.left(200)); }) == SQL_NO_DATA) {
        keep = oneStatement(sql);
        return 0;
    }
    SQLLEN count = 0;
    SQLRowCount(h, &count);
    keep = oneStatement(sql);
    return count;
}

void* Connection::directStatement(bool rows) {
    if (!direct_) {
        direct_ = std::make_unique<odbc::Statement>(dbcOf(dbc_));
        directRows_ = false;
        directTimeout_ = 0;
    }
    const SQLHSTMT h = direct_->handle();
    if (rows != directRows_) {
        if (rows) prepareForFetch(h);
        else SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
        directRows_ = rows;
    }
    if (commandTimeout_ != directTimeout_) {
        SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(std::max(commandTimeout_, 0))), 0);
        directTimeout_ = commandTimeout_;
    }
    return h;
}

void Connection::endDirect(bool keep) {
    if (!direct_) return;
    // The statement failed or results wait: a fresh handle next.
    if (keep) direct_->closeCursor();
    else direct_.reset();
}

void Connection::fetchQuery(const QString& sql, RecordStore& store, const QList<ParamValue>& params, bool readOnly) {
    requireOpen();
    errors_.clear();
    if (const std::optional<QString> lectura = sqlReadOnlyInner(sql)) {
        const auto joined = joinTail(sql);
        // Read whole before its transaction ends.
        store.readOnAfterFirstBlock = false;
        if (inAnyTransaction()) {
            keepingErrors(errors_, [&] { apart()->fetchQuery(sql, store, params, false); });
            return;
        }
        inReadOnlyTransaction([&] { fetchQuery(*lectura, store, params, false); });
        return;
    }
    bool noted = false;
    // A read-only open streams on the twin while this session holds nothing of its own.
    if (readOnly && dbc_ && transactionLevel_ == 0 && params.isEmpty()) {
        ReadOnlyTwin* t = twin_.get();
        if (t && t->allowed && !t->refused && sessionFreeQuery(sql)) {
            // Noted first: whatever befalls the session as the statement goes is found below.
            noteStatement(sql);
            noted = true;
            if (!alive(dbcOf(dbc_))) {
                // The driver closes a session its ping found gone: the loss is told as a read
                // on it would have told it.
                ErrorItem e;
                e.nativeError = 2006;
                e.sqlState = QStringLiteral("08S01");
                e.description = QStringLiteral("Se perdió la conexión con el servidor.");
                errors_ = {e};
                lost_ = true;
                throw AdoError(adErrConnectionLost, e.description, errors_);
            }
            if (readTwin(*t, cs_, connectionTimeout_, sql, store)) return;
        }
    }
    const QString sent = withReadOnlyClause(sql);
    if (link_) {
        if (!params.isEmpty()) requireDriver();
        noteStatement(sql);
        keepingFailure(errors_, lost_, [&] {
            if (!link_->runQuery(sent.toUtf8(), nullptr))
                raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
            link_->readRows(store, 0, [] {});
            ++store.generation;
        });
        return;
    }
    std::unique_ptr<odbc::Statement> st;
    if (params.isEmpty() && spare_) {
        st = std::move(spare_);
        if (commandTimeout_ != spareTimeout_)
            SQLSetStmtAttr(st->handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(std::max(commandTimeout_, 0))), 0);
    } else {
        st = std::make_unique<odbc::Statement>(dbcOf(dbc_));
        if (commandTimeout_ > 0)
            SQLSetStmtAttr(st->handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(commandTimeout_)), 0);
        prepareForFetch(st->handle());
    }
    const SQLHSTMT h = st->handle();
    if (!noted) noteStatement(sql);
    QByteArray q = sent.toUtf8();
    ParamBinder binder;
    SQLRETURN rc;
    if (params.isEmpty()) {
        rc = SQLExecDirect(h, odbc::sqlText(q), SQL_NTS);
    } else {
        rc = SQLPrepare(h, odbc::sqlText(q), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) failed(SQL_HANDLE_STMT, h, sql.left(200));
        binder.bind(h, params);
        rc = SQLExecute(h);
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failed(SQL_HANDLE_STMT, h, sql.left(200));
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    if (cols == 0) raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
    try {
        // An error of a block read later is this connection's when its reader reports it.
        std::unique_ptr<odbc::Statement> back = fetchResult(std::move(st), store, this, [self = weak_from_this()](const AdoError& e) {
            if (auto cn = self.lock()) {
                cn->errors_ = e.errors();
                if (e.connectionLost()) cn->lost_ = true;
            }
        });
        // One result read whole on a handle of its own (no values bound to it): its handle,
        // closed, serves the next read, as allocating one costs the driver more than a small read.
        if (back && params.isEmpty() && SQLMoreResults(h) == SQL_NO_DATA) {
            back->closeCursor();
            spare_ = std::move(back);
            spareTimeout_ = std::max(commandTimeout_, 0);
        }
    } catch (const AdoError& e) {
        errors_ = e.errors();
        if (e.connectionLost()) lost_ = true;
        throw;
    }
}

namespace {

// Runs a query on a forward-only statement and hands each block of rows to `block`.
void fetchForwardOnly(Connection& cn, SQLHSTMT h, const QString& sql, int timeout, RecordStore& block,
                      const std::function<void()>& each) {
    if (timeout > 0) SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    QByteArray q = sql.toUtf8();
    SQLRETURN rc = SQLExecDirect(h, odbc::sqlText(q), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) cn.failed(SQL_HANDLE_STMT, h, sql.left(200));
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    if (cols == 0) raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
    BlockFetch fetch(h, block, true);
    while (fetch.next()) each();
}

}  // namespace

long long Connection::SaveQuery(const QString& sql, const QString& path, int format, const QString& plain) {
    requireOpen();
    errors_.clear();
    forgetSession();
    refuseLocalFile(sql);
    if (!plain.isEmpty()) refuseLocalFile(plain);
    RowFileWriter file(path, format);   // an existing file is refused before the query runs
    RecordStore block;
    if (link_) {
        keepingFailure(errors_, lost_, [&] {
            bool rows = false;
            if (!plain.isEmpty()) {
                // The columns as `sql` gives them, without its rows.
                if (!link_->run((sql + QStringLiteral(" LIMIT 0")).toUtf8(), nullptr))
                    raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
                link_->readRows(block, 0, [] {});
                // A FLOAT's text is not exact: such a result is read as runQuery reads it.
                const bool exact = std::none_of(block.fields.begin(), block.fields.end(),
                                                [](const FieldInfo& f) { return f.type == adSingle; });
                if (exact) rows = link_->run(plain.toUtf8(), nullptr);
                else block = RecordStore();
            }
            if (block.fields.empty()) rows = link_->runQuery(sql.toUtf8(), nullptr);
            if (!rows) raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
            // Text rows go into the file as they come, without a store between.
            const bool direct = file.takesText() &&
                                link_->readText(block, [&](const char* const* values, const unsigned long* lengths) {
                                    file.writeText(block, values, lengths);
                                });
            if (!direct)
                link_->readRows(block, StreamBlockRows, [&] {
                    file.writeAll(block);
                    block.clearRows();
                });
        });
        file.finish(block);
        return static_cast<long long>(file.rowsWritten());
    }
    odbc::Statement st(dbcOf(dbc_));
    keepingFailure(errors_, lost_, [&] {
        fetchForwardOnly(*this, st.handle(), sql, commandTimeout_, block, [&] {
            file.writeAll(block);
            block.clearRows();
        });
    });
    file.finish(block);
    return static_cast<long long>(file.rowsWritten());
}

long long Connection::SaveQuery(const KeyedQuery& q, const QString& path, int format) {
    requireOpen();
    errors_.clear();
    forgetSession();
    if (q.key.isEmpty() || q.rows <= 0) raise(adErrInvalidArgument, QStringLiteral("consulta por partes sin clave"));
    QStringList keys;
    for (const QString& k : q.key) keys << q.table + u'.' + sqlIdentifier(k);
    // A stream holds no piece: the whole query in the pieces' order is one statement.
    if (link_) {
        const QString orden = QStringLiteral(" ORDER BY ") + keys.join(u',');
        return SaveQuery(q.select + orden, path, format, q.plain.isEmpty() ? QString() : q.plain + orden);
    }
    RowFileWriter file(path, format);
    const QString orden = QStringLiteral(" ORDER BY ") + keys.join(u',') + QStringLiteral(" LIMIT ") + QString::number(q.rows);
    RecordStore block;
    std::vector<int> at;
    std::vector<QByteArray> last;  // the last row's key, one literal per column
    keepingFailure(errors_, lost_, [&] {
        for (bool first = true;; first = false) {
            QString sql = q.select;
            if (!first) {
                // Rows after the last one saved: k1 > v1 OR (k1 = v1 AND k2 > v2) OR ...
                QStringList alternatives;
                for (int i = 0; i < keys.size(); ++i) {
                    QStringList c;
                    for (int j = 0; j < i; ++j) c << keys[j] + u'=' + QString::fromUtf8(last[std::size_t(j)]);
                    c << keys[i] + u'>' + QString::fromUtf8(last[std::size_t(i)]);
                    alternatives << u'(' + c.join(QStringLiteral(" AND ")) + u')';
                }
                sql += QStringLiteral(" WHERE ") + alternatives.join(QStringLiteral(" OR "));
            }
            sql += orden;
            odbc::Statement st(dbcOf(dbc_));
            long long piece = 0;
            fetchForwardOnly(*this, st.handle(), sql, commandTimeout_, block, [&] {
                if (at.empty()) {
                    for (const QString& k : q.key) {
                        const int f = block.fieldIndex(k);
                        if (f < 0) raise(adErrItemNotFound, k);
                        at.push_back(f);
                    }
                }
                if (block.records.empty()) return;
                piece += static_cast<long long>(block.records.size());
                last.assign(at.size(), QByteArray());
                const std::uint32_t row = block.records.back().cur;
                for (std::size_t i = 0; i < at.size(); ++i) appendSqlValues(block, row, &at[i], 1, last[i]);
                file.writeAll(block);
                block.clearRows();
            });
            if (piece < q.rows) break;
        }
    });
    file.finish(block);
    return static_cast<long long>(file.rowsWritten());
}

Connection::Prepared* Connection::findPrepared(const QString& sql, bool rows) const {
    for (auto& x : prepared_)
        if (x->rows == rows && x->sql == sql) return x.get();
    return nullptr;
}

Connection::Prepared* Connection::preparedFor(const QString& sql, bool rows) {
    if (Prepared* x = findPrepared(sql, rows)) return x;
    auto np = std::make_unique<Prepared>();
    np->sql = sql;
    np->rows = rows;
    np->checked = sqlLoadsLocalFile(sql, nullptr) || changesShape(firstWord(sql));
    np->stmt = std::make_unique<odbc::Statement>(dbcOf(dbc_));
    if (rows) prepareForFetch(np->stmt->handle());
    QByteArray q = sql.toUtf8();
    SQLRETURN rc = SQLPrepare(np->stmt->handle(), odbc::sqlText(q), SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) failed(SQL_HANDLE_STMT, np->stmt->handle(), sql.left(200));
    if (prepared_.size() >= 64) prepared_.erase(prepared_.begin());
    prepared_.push_back(std::move(np));
    return prepared_.back().get();
}

void Connection::forgetPrepared(const Prepared* kept) {
    std::erase_if(prepared_, [kept](const std::unique_ptr<Prepared>& p) { return p.get() == kept; });
}

RecordsetPtr Connection::OpenPrepared(const QString& sql, const QList<ParamValue>& params, const QString& settings) {
    requireDriver();
    errors_.clear();
    if (const std::optional<QString> lectura = sqlReadOnlyInner(sql)) {
        const auto joined = joinTail(sql);
        if (inAnyTransaction()) {
            auto store = std::make_shared<RecordStore>();
            store->readOnAfterFirstBlock = false;
            keepingErrors(errors_, [&] { apart()->fetchQuery(sql, *store, params, false); });
            return Recordset::fromStore(store, shared_from_this(), sql, adLockReadOnly);
        }
        RecordsetPtr rs;
        inReadOnlyTransaction([&] { rs = OpenPrepared(*lectura, params, settings); });
        return rs;
    }
    const QString sent = withReadOnlyClause(sql, settings);
    Prepared* found = findPrepared(sent, true);
    if (!found && sent.size() != sql.size()) {
        // A read in the read-only form is kept under its clause, whose limit a run shortens:
        // the same read under another is one kept statement less to hold. A read kept under
        // this clause is the only one of its text: the others went when it was prepared.
        const QString tail = QStringLiteral(" FOR */ ") + sql;
        std::erase_if(prepared_, [&](const std::unique_ptr<Prepared>& p) {
            return p->rows && p->sql.startsWith(QLatin1String("/*! SET STATEMENT ")) && p->sql.endsWith(tail);
        });
    }
    forgetSession(sql, found);
    if (found && !found->checked) observe(*this, sql);
    else noteStatement(sql);
    // The statement checks may drop kept reads (a schema change): the found one is taken only
    // when they did not run.
    if (found && found->checked) found = nullptr;
    // Another session that alters a table leaves a kept statement as it was prepared: a result
    // of more or fewer columns is refused, one of as many comes under the columns' old names
    // (only their types are told anew). The statement is then prepared again, and a query that
    // may run twice runs again once on the table as it is.
    for (bool first = true;; first = false) {
        // A retry follows a kept statement's end: the found one is gone.
        Prepared* kept = first && found ? found : preparedFor(sent, true);
        SQLHSTMT h = kept->stmt->handle();
        kept->limitTime(commandTimeout_);
        // The cursor goes whatever happens: the statement serves the next call, which binds
        // again only the values that changed.
        const auto cerrar = [h] { SQLFreeStmt(h, SQL_CLOSE); };
        std::shared_ptr<RecordStore> store;
        bool stale = false;
        try {
            kept->values.bind(h, params);
            const SQLRETURN rc = SQLExecute(h);
            if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failed(SQL_HANDLE_STMT, h, sql.left(200));
            SQLSMALLINT cols = 0;
            SQLNumResultCols(h, &cols);
            if (cols == 0) raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
            // Fields are described in full once per kept statement, and again when its columns change.
            const bool known = sameHeads(h, cols, kept->heads);
            std::vector<ColumnHead> heads;
            if (!known) heads = columnHeads(h, cols);
            stale = !known && !heads.empty() && !kept->heads.empty() && !sameTypes(heads, kept->heads);
            if (stale && first && repeatableRead(sql)) {
                cerrar();
                forgetPrepared(kept);
                continue;
            }
            store = kept->newStore(known);
            fetchResult(h, *store, &kept->binding);
            if (!known) {
                kept->heads = std::move(heads);
                kept->shape.takeFields(*store);
            }
        } catch (const AdoError& e) {
            cerrar();
            const bool changed = tablesChanged(e);
            if (changed) forgetPrepared(kept);
            if (changed && first && repeatableRead(sql)) {
                errors_.clear();
                continue;
            }
            errors_ = e.errors();
            if (e.connectionLost()) lost_ = true;
            throw;
        }
        // A small result read to its end is ended by asking for the next one (there is none):
        // the driver then keeps its columns' records for the next run, where a close frees what
        // the next run makes again, at about the cost of the run itself. Any other is closed, so
        // that the client library lets go of its rows.
        if (stale || !kept->binding.bound || store->memoryBytes() > KeptResultBytes || SQLMoreResults(h) != SQL_NO_DATA) cerrar();
        // Its names may be the old ones: the next call prepares it again.
        if (stale) forgetPrepared(kept);
        return Recordset::fromStore(store, shared_from_this(), sql, adLockReadOnly);
    }
}

long long Connection::executePrepared(const QString& sql, const QList<ParamValue>& params) {
    requireDriver();
    errors_.clear();
    Prepared* found = findPrepared(sql, false);
    forgetSession(sql, found);
    if (found && !found->checked) observe(*this, sql);
    else noteStatement(sql);
    if (found && found->checked) found = nullptr;
    for (bool first = true;; first = false) {
        Prepared* kept = first && found ? found : preparedFor(sql, false);
        SQLHSTMT h = kept->stmt->handle();
        kept->limitTime(commandTimeout_);
        try {
            kept->values.bind(h, params);
        } catch (const AdoError& e) {
            errors_ = e.errors();
            throw;
        }
        SQLRETURN rc = SQLExecute(h);
        if (rc == SQL_NO_DATA) {
            SQLFreeStmt(h, SQL_CLOSE);
            return 0;
        }
        if (!SQL_SUCCEEDED(rc)) {
            try {
                failed(SQL_HANDLE_STMT, h, sql.left(200));
            } catch (const AdoError& e) {
                SQLFreeStmt(h, SQL_CLOSE);
                if (!tablesChanged(e)) throw;
                forgetPrepared(kept);
                // A lone row change the server refused on its tables' new shape wrote nothing: it
                // runs again; anything else may have done part of its work.
                if (first && e.nativeError() == NeedReprepare && changesRows(sql.toUtf8())) {
                    errors_.clear();
                    continue;
                }
                throw;
            }
        }
        SQLLEN n = 0;
        SQLRowCount(h, &n);
        SQLFreeStmt(h, SQL_CLOSE);
        return n;
    }
}

namespace {
StatementObserver& statementObserverSlot() {
    static StatementObserver o;
    return o;
}
}  // namespace

void setStatementObserver(StatementObserver o) { statementObserverSlot() = std::move(o); }

void Connection::refuseLocalFile(const QString& sql) {
    QString file;
    if (!sqlLoadsLocalFile(sql, &file)) return;
    if (!localFile_.isEmpty() && file == localFile_) return;
    // The server's own refusal when the client keeps its files to itself.
    ErrorItem e;
    e.nativeError = 1148;
    e.sqlState = QStringLiteral("42000");
    e.description = QStringLiteral("LOAD DATA LOCAL no está permitido en esta conexión");
    e.source = QStringLiteral("telvar");
    errors_ = {e};
    throw AdoError(adErrProviderFailed, e.description, {e});
}

void Connection::noteStatement(const QString& sql) {
    forgetSession(sql);
    refuseLocalFile(sql);
    observe(*this, sql);
    if (dbc_) {
        ReadOnlyTwin* t = twin_.get();
        if (t && t->allowed) {
            switch (sessionMark(sql)) {
            case SessionMark::None: break;
            case SessionMark::Setting:
                // A handful is what sessions set; past that the reads stay here.
                if (t->settings.size() < 32) t->settings.append(sql);
                else t->allowed = false;
                break;
            case SessionMark::Own:
                t->allowed = false;
                t->link.reset();
                break;
            }
        }
    }
    const auto lectura = [](const std::unique_ptr<Prepared>& p) { return p->rows; };
    if (!sessionNotes_.isEmpty() && firstWord(sql).compare(QLatin1String("USE"), Qt::CaseInsensitive) == 0) sessionNotes_.clear();
    if (keys_.isEmpty() && std::none_of(prepared_.cbegin(), prepared_.cend(), lectura)) return;
    if (changesShape(firstWord(sql))) {
        keys_.clear();
        // A kept query names its tables in the database and shape it was prepared for.
        std::erase_if(prepared_, lectura);
    }
}

std::shared_ptr<const RecordStore> Connection::tableKeys(const QString& qualifiedTable) {
    const QString k = qualifiedTable.toLower();
    if (auto it = keys_.constFind(k); it != keys_.constEnd()) return it.value();
    std::shared_ptr<RecordStore> keys = std::make_shared<RecordStore>();
    try {
        fetchQuery(QStringLiteral("SHOW KEYS FROM ") + qualifiedTable, *keys);
    } catch (const AdoError& e) {
        if (e.connectionLost()) return nullptr;
        keys.reset();
    }
    keys_.insert(k, keys);
    return keys;
}

QString Connection::scalar(const QString& sql) {
    RecordStore store;
    fetchQuery(sql, store);
    if (store.records.empty() || store.fields.empty()) return QString();
    return store.text(0, store.records.front().cur);
}

namespace {

// What a read might change that would make the next reads of the session's values read wrong:
// the read's statement sets each to the value it has, so the server puts it back after the read
// whatever a function the read calls set (an explicit LIMIT outdoes sql_select_limit).
// character_set_client and _connection, which SET STATEMENT refuses, need none: the server runs a
// routine in the character set it was created in and gives the caller's back after it.
const char* const kGuardSettings[] = {"sql_mode", "character_set_results", "sql_select_limit", "max_join_size",
                                      "sql_big_selects"};

// The workstation's resident size in bytes (0 when it cannot be read). The file stays open: each
// read of it from its start gives the size as it is then, and opening it cost more than the read.
qint64 residentBytes() {
    static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[128];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    buf[n] = 0;
    char* p = std::strchr(buf, ' ');
    return p ? qint64(std::strtoll(p + 1, nullptr, 10)) * qint64(::sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

// Calls a read's `stop` once the workstation has grown by its bound since the read began: the
// driver keeps a whole result before its first row is fetched, so a read's size is bounded while
// it arrives, not in the fetch loop. One thread a connection, asleep between reads: starting one
// for every read cost more than most reads.
class GrowthWatch {
public:
    GrowthWatch() = default;
    ~GrowthWatch() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    GrowthWatch(const GrowthWatch&) = delete;
    GrowthWatch& operator=(const GrowthWatch&) = delete;
    // Watches the read about to start (nothing when the workstation's size cannot be read).
    void arm(qint64 bound, std::function<void()> stop) {
        const qint64 start = residentBytes();
        if (start <= 0) return;
        {
            std::lock_guard lock(m_);
            bound_ = bound;
            start_ = start;
            stop_ = std::move(stop);
            fired_ = false;
            armed_ = true;
        }
        if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
        else cv_.notify_all();
    }
    // Stops watching once a stop under way has been sent; whether the read was stopped.
    bool finish() {
        bool fired;
        {
            std::lock_guard lock(m_);
            armed_ = false;
            stop_ = nullptr;
            fired = std::exchange(fired_, false);
        }
        cv_.notify_all();
        return fired;
    }

private:
    void watch() {
        std::unique_lock lock(m_);
        while (!quit_) {
            if (!armed_) {
                cv_.wait(lock, [this] { return armed_ || quit_; });
                continue;
            }
            if (cv_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !armed_ || quit_; })) continue;
            if (residentBytes() - start_ <= bound_) continue;
            // Sent with the lock held: finish() returns once the stop is on its way.
            armed_ = false;
            fired_ = true;
            try {
                std::exchange(stop_, nullptr)();
            } catch (...) {
            }
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    bool armed_ = false;
    bool fired_ = false;
    bool quit_ = false;
    qint64 bound_ = 0;
    qint64 start_ = 0;
    std::function<void()> stop_;
    std::thread thread_;
};

// Here, where its watcher is a whole type.
Connection::Connection() = default;

Connection::~Connection() {
    try {
        Close();
    } catch (...) {
    }
}

namespace {

// Ends the statement session `id` runs, from a session of the same account (one may end its own
// account's statements): the read's session is busy receiving it.
void stopQuery(const ConnectionString& cs, const QString& user, const QString& password, int timeout, long long id) {
    const QByteArray kill = "KILL QUERY " + QByteArray::number(id);
    if (StreamLink::carries(cs)) {
        StreamLink(cs, user, password, timeout).run(kill, nullptr);
        return;
    }
    auto cn = Connection::create();
    cn->setConnectionTimeout(timeout);
    cn->Open(cs.text(), user, password);
    cn->Execute(QString::fromLatin1(kill), nullptr, adExecuteNoRecords);
}

// The session's settings, its user variables and whether it is in a transaction, in one query:
// each read of them is a round trip. `releaseLocks` frees the named locks the session holds in
// the same query. TIMESTAMP moves by itself; setting it back would stop the session's clock.
// The list of every variable costs the server a few milliseconds: it is read once per session,
// for the settings' names and types; after it one statement (kept prepared on the driver) gives
// their values as that list writes them, joined by a separator no value holds, a Null by a mark
// of its own (the list writes it as an empty text, which such a setting refuses when it is put
// back). A value that holds the separator, or a setting the server no longer knows, reads the
// list again.
const QChar kSeparator(0x1f);
const QChar kNullMark(0x1e);

SessionValues readSession(Connection& cn, SessionNames& names, bool withUser, bool releaseLocks,
                          const SessionValues* like = nullptr) {
    QString tail;
    if (withUser)
        tail += QStringLiteral(" UNION ALL SELECT 'U', VARIABLE_NAME, VARIABLE_VALUE, VARIABLE_TYPE, CHARACTER_SET_NAME "
                               "FROM information_schema.USER_VARIABLES");
    tail += QStringLiteral(" UNION ALL SELECT 'T', 'IN_TRANSACTION', @@in_transaction, '', ''"
                           " UNION ALL SELECT 'C', 'CONNECTION_ID', CONNECTION_ID(), '', ''");
    if (releaseLocks) tail += QStringLiteral(" UNION ALL SELECT 'L', 'RELEASE_ALL_LOCKS', RELEASE_ALL_LOCKS(), '', ''");
    tail += QStringLiteral(" LIMIT 200000");
    SessionValues s;
    s.userRead = withUser;
    const auto rest = [&s](const QString& kind, const QString& name, SessionValues::Value v, const QString& charset) {
        if (kind == u"U") {
            v.charset = charset;
            s.user.insert(name, v);
        } else if (kind == u"T") s.inTransaction = v.text == u"1";
        else if (kind == u"C") s.id = v.text.toLongLong();
    };
    const auto done = [&s] {
        const auto ac = s.settings.constFind(QStringLiteral("AUTOCOMMIT"));
        s.autocommit = ac == s.settings.cend() || ac->text.compare(QLatin1String("OFF"), Qt::CaseInsensitive) != 0;
        return s;
    };
    if (!names.values.isEmpty()) {
        bool whole = false;
        // One row of the kept statement: the settings' text, or one of the rest.
        const auto row = [&](const QString& kind, const QString& name, const SessionValues::Value& v, const QString& charset) {
            if (kind != u"V") return rest(kind, name, v, charset);
            // The same text as the values read before: theirs, shared.
            if (like && !v.null && !like->text.isEmpty() && like->text == v.text) {
                whole = true;
                s.text = like->text;
                s.settings = like->settings;
                return;
            }
            const QStringList values = v.text.split(kSeparator);
            whole = !v.null && values.size() == names.names.size();
            if (!whole) return;
            s.text = v.text;
            for (qsizetype i = 0; i < values.size(); ++i) {
                SessionValues::Value x;
                x.null = names.marked[i] && values[i] == kNullMark;
                if (!x.null) x.text = names.marked[i] ? values[i].mid(1) : values[i];
                x.type = names.types[i];
                s.settings.insert(names.names[i], x);
            }
        };
        const QString sql = QStringLiteral("SELECT 'V', '', ") + names.values + QStringLiteral(", '', ''") + tail;
        try {
            if (cn.streaming()) {
                RecordStore store;
                cn.fetchQuery(sql, store);
                for (const Record& r : store.records) {
                    SessionValues::Value v;
                    v.null = store.isNull(2, r.cur);
                    v.text = v.null ? QString() : store.text(2, r.cur);
                    v.type = store.text(3, r.cur).toUpper();
                    row(store.text(0, r.cur), store.text(1, r.cur), v, store.text(4, r.cur));
                }
            } else {
                const RecordsetPtr rs = cn.OpenPrepared(sql, {});
                for (; rs && !rs->isEOF(); rs->MoveNext()) {
                    auto f = rs->Fields();
                    SessionValues::Value v;
                    const Variant value = f[2].Value();
                    v.null = value.isNull();
                    v.text = v.null ? QString() : value.toText();
                    v.type = f[3].Value().toText().toUpper();
                    row(f[0].Value().toText(), f[1].Value().toText(), v, f[4].Value().toText());
                }
            }
        } catch (const AdoError& e) {
            if (e.connectionLost()) throw;
            cn.clearErrors();
            names.values.clear();
            whole = false;
        }
        if (whole) return done();
        s = SessionValues();
        s.userRead = withUser;
    }
    const QString sql = QStringLiteral("SELECT 'S', VARIABLE_NAME, SESSION_VALUE, VARIABLE_TYPE, '' FROM information_schema.SYSTEM_VARIABLES "
                                       "WHERE VARIABLE_SCOPE <> 'GLOBAL' AND READ_ONLY = 'NO' AND VARIABLE_NAME <> 'TIMESTAMP'") +
                        tail;
    RecordStore store;
    cn.fetchQuery(sql, store);
    const bool learn = names.names.isEmpty();
    for (const Record& r : store.records) {
        SessionValues::Value v;
        v.null = store.isNull(2, r.cur);
        v.text = v.null ? QString() : store.text(2, r.cur);
        v.type = store.text(3, r.cur).toUpper();
        const QString kind = store.text(0, r.cur);
        if (kind == u"S") {
            const QString name = store.text(1, r.cur);
            if (learn) {
                names.names << name;
                names.types << v.type;
            }
            s.settings.insert(name, v);
        } else {
            rest(kind, store.text(1, r.cur), v, store.text(4, r.cur));
        }
    }
    if (learn && !names.names.isEmpty()) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
        // Values that are never Null stand as they are; the others come after a mark, a Null as its own.
        static const QSet<QString> notNull{"BIGINT", "BIGINT UNSIGNED", "INT", "INT UNSIGNED", "DOUBLE",
                                           "BOOLEAN", "ENUM", "SET", "FLAGSET"};
        QStringList parts;
        for (qsizetype i = 0; i < names.names.size(); ++i) {
            const QString& n = names.names[i];
            if (!plain.match(n).hasMatch()) {
                parts.clear();
                break;
            }
            const bool marked = !notNull.contains(names.types[i]);
            names.marked << marked;
            parts << (marked ? QStringLiteral("IFNULL(CONCAT('=', @@SESSION.") + n + QStringLiteral("), '") + kNullMark + QStringLiteral("')")
                             : QStringLiteral("@@SESSION.") + n);
        }
        if (!parts.isEmpty()) {
            names.values = QStringLiteral("CONCAT_WS('") + kSeparator + QStringLiteral("', ") + parts.join(QStringLiteral(", ")) + u')';
            // Every read after the list's, this one too, writes the values the same way.
            return readSession(cn, names, withUser, false);
        }
    }
    return done();
}

QString settingValue(const SessionValues::Value& v) {
    if (v.null) return QStringLiteral("NULL");
    static const QSet<QString> numbers{"BIGINT", "BIGINT UNSIGNED", "INT", "INT UNSIGNED", "DOUBLE"};
    if (numbers.contains(v.type)) return v.text;
    return sqlLiteral(v.text);
}

QString userValue(const SessionValues::Value& v) {
    if (v.null) return QStringLiteral("NULL");
    if (v.type == u"INT" || v.type == u"DECIMAL") return v.text;
    if (v.type == u"DOUBLE") return v.text.contains(u'e', Qt::CaseInsensitive) ? v.text : v.text + QStringLiteral("e0");
    return (v.charset == u"binary" ? QStringLiteral("_binary") : QString()) + sqlLiteral(v.text);
}

}  // namespace

namespace {
// "de" + what the message names: "de la vista X", "del formulario Y".
QString deOrigen(const QString& origin) {
    return origin.startsWith(QLatin1String("el ")) ? QStringLiteral("del ") + origin.mid(3) : QStringLiteral("de ") + origin;
}
}  // namespace

QString Connection::readOnlyLimitMessage(double seconds, const QString& origin) {
    if (!origin.isEmpty())
        return QStringLiteral("La lectura %1 pasó de %2 segundos y el Servidor la detuvo: las sentencias que la empresa guarda "
                              "para ella tardan juntas más de lo permitido. Revise esas sentencias, o pida a un administrador "
                              "(root o Admin) que las acepte en esta empresa.")
            .arg(deOrigen(origin))
            .arg(seconds);
    return QStringLiteral("La lectura pasó de %1 segundos y el Servidor la detuvo: la sentencia que la empresa guarda para "
                          "esta vista, formulario, lista o informe tarda más de lo permitido. Revise esa sentencia, o pida a "
                          "un administrador (root o Admin) que la acepte en esta empresa.")
        .arg(seconds);
}

QString Connection::readOnlyGrowthMessage(qint64 bytes, const QString& origin) {
    const QString mb = QString::number(double(bytes) / 1048576.0, 'f', 0);
    const QString que = deOrigen(origin.isEmpty() ? QStringLiteral("esta vista, formulario, lista o informe") : origin);
    return QStringLiteral("La lectura %1 trajo más de %2 MB y se detuvo antes de agotar la memoria del equipo: la sentencia "
                          "que la empresa guarda devuelve más datos de los permitidos. Revise esa sentencia, o pida a un "
                          "administrador (root o Admin) que la acepte en esta empresa.")
        .arg(que, mb);
}

Connection::ReadOnlyRun::ReadOnlyRun(Connection* cn, const QString& origin) : cn_(cn) {
    if (!cn_) return;
    if (cn_->run_.depth++ > 0) return;
    outer_ = true;
    // The same definition prepared just before (a view's GenerarSQL, then its ABRIR) goes on its clock.
    const Tail t = cn_->takeTail();
    cn_->run_.used = !origin.isEmpty() && t.origin == origin ? t.used : 0;
    cn_->run_.origin = origin;
}

Connection::ReadOnlyRun::~ReadOnlyRun() {
    if (!cn_ || --cn_->run_.depth > 0) return;
    if (!cn_->run_.then.isEmpty())
        cn_->tail_ = Tail{cn_->run_.then, cn_->run_.used, cn_->run_.origin, QDateTime::currentMSecsSinceEpoch()};
    cn_->run_ = Run();
}

void Connection::ReadOnlyRun::thenRead(const QString& sql) {
    if (cn_ && outer_) cn_->run_.then = sql;
}

Connection::Tail Connection::takeTail() {
    Tail t = std::exchange(tail_, Tail());
    // Left by a definition whose caller went on to something else: it no longer belongs to it.
    if (t.sql.isEmpty() || qAbs(QDateTime::currentMSecsSinceEpoch() - t.at) > 5000) return Tail();
    return t;
}

std::unique_ptr<Connection::ReadOnlyRun> Connection::joinTail(const QString& sql) {
    if (run_.depth > 0 || tail_.sql.isEmpty()) return nullptr;
    const Tail t = takeTail();
    if (t.sql.isEmpty() || t.sql != sql) return nullptr;
    auto r = std::make_unique<ReadOnlyRun>(this, t.origin);
    run_.used = t.used;
    return r;
}

bool Connection::inAnyTransaction() {
    // One begun by a statement of its own counts too (a read-only one would commit it).
    return transactionLevel_ > 0 || sessionNow().inTransaction;
}

const SessionValues& Connection::sessionNow() {
    if (!known_) {
        SessionValues s;
        if (userVariablesTable_) {
            try {
                s = readSession(*this, sessionNames(), true, false);
            } catch (const AdoError& e) {
                // A server without the table of user variables: those are not followed.
                if (e.connectionLost()) throw;
                clearErrors();
                userVariablesTable_ = false;
            }
        }
        if (!userVariablesTable_) s = readSession(*this, sessionNames(), false, false);
        known_ = std::make_unique<SessionValues>(std::move(s));
    }
    return *known_;
}

void Connection::forgetSession() { known_.reset(); }

QString Connection::withReadOnlyClause(const QString& sql, const QString& settings) {
    static const QLatin1String clause("/*! SET STATEMENT ");
    if (readOnlyClause_.isEmpty()) return settings.isEmpty() ? sql : clause + settings + QStringLiteral(" FOR */ ") + sql;
    QString sent = std::exchange(readOnlyClause_, QString());
    // The server takes the innermost clause alone: one clause holds them all.
    if (!settings.isEmpty()) sent.insert(clause.size(), settings + QStringLiteral(", "));
    return sent + sql;
}

SessionNames& Connection::sessionNames() {
    if (!names_) names_ = std::make_unique<SessionNames>();
    return *names_;
}

void Connection::forgetSession(const QString& sql, const Prepared* kept) {
    if (!known_) return;
    // Once each statement commits by itself, or inside a transaction of the program's whose end
    // is followed (CommitTrans, RollbackTrans). A kept statement's text is judged once.
    if (known_->autocommit || transactionLevel_ > 0) {
        const auto leaves = [&] { return leavesSessionValues(sql) || counterCall(sql); };
        if (kept && !kept->leavesSession) kept->leavesSession = leaves();
        if (kept ? *kept->leavesSession : leaves()) {
            // A row written may give the session a last id: the one known goes, so that no
            // put-back sets it to what it was before.
            const QStringView word = firstWord(sql);
            if (word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("SHOW"), Qt::CaseInsensitive) == 0)
                return;
            for (const char* n : {"LAST_INSERT_ID", "INSERT_ID", "IDENTITY"})
                if (known_->settings.contains(QLatin1String(n))) known_->settings.remove(QLatin1String(n));
            return;
        }
    }
    // The program's own SET of autocommit and ends of a transaction change what they say alone.
    // Each starts with its word: no other statement is matched against them (the first match
    // of an expression compiles it).
    const QStringView word = firstWord(sql);
    const auto is = [&](const char* k) { return word.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    static const QRegularExpression autocommit(
        QStringLiteral("^\\s*set\\s+(?:session\\s+|@@session\\.|@@)?autocommit\\s*:?=\\s*(0|1|on|off)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (is("SET"))
        if (const QRegularExpressionMatch m = autocommit.match(sql); m.hasMatch()) {
            const QString v = m.captured(1);
            return knownAutocommit(v == u"1" || v.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0);
        }
    static const QRegularExpression ends(QStringLiteral("^\\s*(commit|rollback)(\\s+work)?\\s*;?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Unless the session chains a new transaction to each end.
    const auto chain = known_->settings.constFind(QStringLiteral("COMPLETION_TYPE"));
    if ((is("COMMIT") || is("ROLLBACK")) && ends.match(sql).hasMatch() && chain != known_->settings.cend() &&
        (chain->text == u"NO_CHAIN" || chain->text == u"0")) {
        known_->inTransaction = false;
        return;
    }
    known_.reset();
}

void Connection::knownAutocommit(bool on) {
    if (!known_) return;
    SessionValues& k = *known_;
    const QString name = QStringLiteral("AUTOCOMMIT");
    // Looked up without a copy of the values (they may be shared): most calls change nothing.
    const auto c = k.settings.constFind(name);
    // Turned on it commits a transaction the session held; one it keeps may still be open.
    if (c == k.settings.cend() || (on && k.autocommit && k.inTransaction)) return known_.reset();
    if (on && !k.autocommit) k.inTransaction = false;
    k.autocommit = on;
    const QString v = on ? QStringLiteral("ON") : QStringLiteral("OFF");
    if (c->text == v) return;
    k.settings.find(name)->text = v;
    // The values' text in the list's order, as the kept statement writes it: its value alone
    // is written anew.
    if (k.text.isEmpty()) return;
    if (names_ && names_->autocommitAt == -2) names_->autocommitAt = names_->names.indexOf(name);
    const qsizetype at = names_ ? names_->autocommitAt : -1;
    if (at < 0 || k.text.count(kSeparator) + 1 != names_->names.size()) return k.text.clear();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < at; ++i) begin = k.text.indexOf(kSeparator, begin) + 1;
    qsizetype end = k.text.indexOf(kSeparator, begin);
    if (end < 0) end = k.text.size();
    k.text.replace(begin, end - begin, v);
}

std::shared_ptr<Connection> Connection::apart() {
    const QString database = DefaultDatabase();
    auto a = create();
    a->apart_ = true;
    a->readOnlyLimit_ = readOnlyLimit_;
    a->readOnlyGrowth_ = readOnlyGrowth_;
    a->sharedRun_ = &runOf();
    a->connectionTimeout_ = connectionTimeout_;
    a->commandTimeout_ = commandTimeout_;
    a->wantStream_ = link_ != nullptr;
    a->Open(cs_.text(), user_, password_);
    if (!database.isEmpty() && a->DefaultDatabase() != database)
        a->Execute(QStringLiteral("USE ") + sqlIdentifier(database), nullptr, adExecuteNoRecords);
    // The settings this session made, as its second session takes them.
    if (twin_)
        for (const QString& s : twin_->settings) a->Execute(s, nullptr, adExecuteNoRecords);
    // Its number, for ending a read that grows the workstation past its bound.
    if (readOnlyGrowth_ > 0) a->sessionId_ = a->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    return a;
}

void Connection::inReadOnlyTransaction(const std::function<void()>& read) {
    readOnlyClause_.clear();
    auto run = [this](const QString& text, bool fail) {
        const QByteArray q = text.toUtf8();
        if (link_) {
            if (fail) keepingFailure(errors_, lost_, [&] { link_->run(q, nullptr); });
            else try {
                    link_->run(q, nullptr);
                } catch (const std::exception&) {
                }
            return;
        }
        odbc::Statement st(dbcOf(dbc_));
        QByteArray c(q);
        const SQLRETURN rc = SQLExecDirect(st.handle(), odbc::sqlText(c), SQL_NTS);
        if (fail && !SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failed(SQL_HANDLE_STMT, st.handle(), text.left(200));
    };
    // A read past its bound is told as one the server ended at its time limit (1969), in the
    // user's words.
    const auto bounded = [this](int native, const QString& text) {
        ErrorItem e = errors_.value(0);
        e.nativeError = native;
        if (e.sqlState.isEmpty()) e.sqlState = QStringLiteral("70100");
        e.description = text;
        errors_ = {e};
        throw AdoError(adErrProviderFailed, text, errors_);
    };
    // The reads of one run share its time: what is left of it is this read's limit.
    Run& r = runOf();
    double limit = readOnlyLimit_;
    if (limit > 0 && r.depth > 0) {
        limit -= r.used;
        if (limit < 0.1) bounded(1969, readOnlyLimitMessage(readOnlyLimit_, r.origin));
    }
    QElapsedTimer clock;
    clock.start();
    const auto spent = qScopeGuard([&] {
        if (r.depth > 0) r.used += double(clock.elapsed()) / 1000;
    });
    // What a function the read calls may leave on the session is put back after it: a session
    // opened for the read alone ends with it.
    const bool keep = !apart_;
    const SessionValues before = keep ? SessionValues(sessionNow()) : SessionValues();
    known_.reset();
    // The read is its own transaction, read-only by its statement's setting, unless the session
    // does not commit each statement: then it is one begun and committed here. A function the
    // read calls cannot undo either before the server opens the read's tables.
    const bool ownTransaction = keep && !before.autocommit;
    const auto putBack = [&] {
        // The program takes no named lock on a session that reads definitions: any held now is
        // the read's (a session of its own frees it at once, not when the server sees it close).
        if (!keep) return run(QStringLiteral("DO RELEASE_ALL_LOCKS()"), true);
        // Read with the locks freed in the same round trip.
        SessionValues after = readSession(*this, sessionNames(), before.userRead, true, &before);
        QStringList back;
        // The same text is the same values: nothing to compare one by one.
        const bool same = !after.text.isEmpty() && after.text == before.text;
        for (auto it = after.settings.cbegin(); !same && it != after.settings.cend(); ++it) {
            const auto b = before.settings.constFind(it.key());
            if (b == before.settings.cend() || (b->null == it->null && b->text == it->text)) continue;
            back << QStringLiteral("SESSION ") + it.key() + QStringLiteral(" = ") + settingValue(*b);
        }
        for (auto it = after.user.cbegin(); it != after.user.cend(); ++it) {
            const auto b = before.user.constFind(it.key());
            if (b != before.user.cend() && b->null == it->null && b->text == it->text && b->type == it->type) continue;
            // One the read made has no way out of the session: it goes back to nothing.
            back << QStringLiteral("@") + sqlIdentifier(it.key()) + QStringLiteral(" = ") +
                        (b == before.user.cend() ? QStringLiteral("NULL") : userValue(*b));
        }
        // "SET SESSION @a" is no statement: each setting names its scope, user variables none.
        if (!back.isEmpty()) run(QStringLiteral("SET ") + back.join(QStringLiteral(", ")), true);
        // Found as it was: the next read starts from these values. One the read made, now
        // NULL, is read again.
        else if (!after.inTransaction) known_ = std::make_unique<SessionValues>(std::move(after));
    };
    // The read's settings are its statement's: the server takes them for the read alone, the
    // limit whatever a function it calls sets, and after it puts back the values it found (the
    // clock too: the program never fixes it). The driver takes a statement that starts with SET
    // for one without rows, so the clause goes in a comment every server runs ("/*!" without a
    // version).
    QStringList settings{limit > 0 ? QStringLiteral("max_statement_time = %1").arg(limit)
                                   : QStringLiteral("max_statement_time = @@max_statement_time")};
    if (!ownTransaction) settings << QStringLiteral("tx_read_only = 1");
    for (const char* n : kGuardSettings) settings << QLatin1String(n) + QStringLiteral(" = @@") + QLatin1String(n);
    settings << QStringLiteral("timestamp = DEFAULT");
    if (keep) sessionId_ = before.id;
    GrowthWatch* watch = nullptr;
    try {
        if (ownTransaction) run(QStringLiteral("START TRANSACTION READ ONLY"), true);
        if (readOnlyGrowth_ > 0 && sessionId_ > 0) {
            if (!growthWatch_) growthWatch_ = std::make_unique<GrowthWatch>();
            watch = growthWatch_.get();
            watch->arm(readOnlyGrowth_, [cs = cs_, user = user_, password = password_, id = sessionId_,
                                         timeout = connectionTimeout_] { stopQuery(cs, user, password, timeout, id); });
        }
        readOnlyClause_ = QStringLiteral("/*! SET STATEMENT ") + settings.join(QStringLiteral(", ")) + QStringLiteral(" FOR */ ");
        const auto sent = qScopeGuard([this] { readOnlyClause_.clear(); });
        read();
        if (watch && watch->finish()) bounded(1969, readOnlyGrowthMessage(readOnlyGrowth_, r.origin));
    } catch (const AdoError& e) {
        // The read's own error is the one told.
        const bool grown = watch && watch->finish();
        const QList<ErrorItem> told = errors_;
        if (ownTransaction) run(QStringLiteral("ROLLBACK"), false);
        try {
            putBack();
        } catch (const std::exception&) {
        }
        errors_ = told;
        if (grown) bounded(1969, readOnlyGrowthMessage(readOnlyGrowth_, r.origin));
        if (e.nativeError() == 1969) bounded(1969, readOnlyLimitMessage(readOnlyLimit_, r.origin));
        throw;
    } catch (...) {
        if (watch) watch->finish();
        if (ownTransaction) run(QStringLiteral("ROLLBACK"), false);
        try {
            putBack();
        } catch (const std::exception&) {
        }
        throw;
    }
    if (ownTransaction) run(QStringLiteral("COMMIT"), true);
    putBack();
}

int Connection::BeginTrans() {
    requireOpen();
    if (transactionLevel_ > 0) raise(adErrFeatureNotAvailable, QStringLiteral("transacciones anidadas"));
    // The session's values change by autocommit alone: those kept follow it, or go with a failure.
    auto forgotten = qScopeGuard([this] { forgetSession(); });
    if (link_) {
        keepingFailure(errors_, lost_, [&] { link_->setAutocommit(false); });
    } else {
        SQLRETURN rc = SQLSetConnectAttr(dbcOf(dbc_), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        if (!SQL_SUCCEEDED(rc)) failed(SQL_HANDLE_DBC, dbc_, QStringLiteral("begin"));
    }
    if (serverTransactions_) {
        forgotten.dismiss();
        knownAutocommit(false);
    }
    transactionLevel_ = 1;
    return transactionLevel_;
}

void Connection::CommitTrans() {
    requireOpen();
    if (transactionLevel_ == 0) raise(adErrIllegalOperation, QStringLiteral("no hay transacción"));
    transactionLevel_ = 0;
    // Autocommit comes back on and the transaction ends: nothing else the session's values hold
    // changes (those kept go with a failure).
    auto forgotten = qScopeGuard([this] { forgetSession(); });
    const auto ended = [&] {
        forgotten.dismiss();
        knownAutocommit(true);
    };
    if (link_) {
        keepingFailure(errors_, lost_, [&] {
            try {
                link_->commit();
            } catch (...) {
                // What the failed COMMIT left open is not committed by autocommit coming back.
                try {
                    link_->rollback();
                    link_->setAutocommit(true);
                } catch (...) {
                }
                throw;
            }
            link_->setAutocommit(true);
        });
        ended();
        return;
    }
    // The server commits the open transaction when autocommit comes back on: one round trip
    // where COMMIT and then autocommit take two.
    SQLRETURN rc = serverTransactions_
                       ? SQLSetConnectAttr(dbcOf(dbc_), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)
                       : SQLEndTran(SQL_HANDLE_DBC, dbcOf(dbc_), SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        // Turning autocommit back on would commit whatever the failed COMMIT left open.
        try {
            failed(SQL_HANDLE_DBC, dbc_, QStringLiteral("commit"));
        } catch (...) {
            const QList<ErrorItem> commitErrors = errors_;
            SQLSetConnectAttr(dbcOf(dbc_), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
            SQLEndTran(SQL_HANDLE_DBC, dbcOf(dbc_), SQL_ROLLBACK);
            SQLSetConnectAttr(dbcOf(dbc_), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
            errors_ = commitErrors;
            throw;
        }
    }
    if (serverTransactions_) return ended();
    SQLRETURN rc2 = SQLSetConnectAttr(dbcOf(dbc_), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!SQL_SUCCEEDED(rc2)) failed(SQL_HANDLE_DBC, dbc_, QStringLiteral("autocommit"));
}

void Connection::RollbackTrans() {
    requireOpen();
    if (transactionLevel_ == 0) raise(adErrIllegalOperation, QStringLiteral("no hay transacción"));
    transactionLevel_ = 0;
    // As at a commit: autocommit back on and no transaction.
    auto forgotten = qScopeGuard([this] { forgetSession(); });
    if (link_) {
        keepingFailure(errors_, lost_, [&] {
            link_->rollback();
            link_->setAutocommit(true);
        });
    } else {
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbcOf(dbc_), SQL_ROLLBACK);
        SQLRETURN rc2 = SQLSetConnectAttr(dbcOf(dbc_), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        if (!SQL_SUCCEEDED(rc)) failed(SQL_HANDLE_DBC, dbc_, QStringLiteral("rollback"));
        if (!SQL_SUCCEEDED(rc2)) failed(SQL_HANDLE_DBC, dbc_, QStringLiteral("autocommit"));
    }
    if (!serverTransactions_) return;
    forgotten.dismiss();
    knownAutocommit(true);
}

}  // namespace telvar::ado
