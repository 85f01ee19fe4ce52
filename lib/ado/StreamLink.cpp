/*
 * Runs SQL over one client-library connection and turns its answer into typed columns of a
 * RecordStore or into raw text values. run leaves an unbuffered text result open, runQuery a
 * prepared statement in binary form; readRows and readText take whichever is open and drop it at
 * the end. The state shared by the methods is St: the connection, the open result and a finished
 * statement still waiting to be closed. Every command first calls dropRows and then settle,
 * because unread rows occupy the socket and the library refuses a new command until they are gone.
 * Library and server failures are thrown as AdoError.
 */
#include "StreamLink.h"

#include <mysql.h>

#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ConnectionString.h"
#include "Fetch.h"
#include "RecordStore.h"

namespace telvar::ado {
namespace {

// These bits are tested one by one against the OPTION number: OPTION=2050 is 2048 + 2, so it turns
// on both compression and found-row counting. Other bits have no effect here.
constexpr unsigned long long CompressedProtocol = 2048;   // the driver's option bits
constexpr unsigned long long FoundRows = 2;
// The character set number the server gives to columns of raw bytes. BLOB and TEXT arrive with the
// same type code, and so do BINARY and CHAR; this number is what tells them apart in describe.
constexpr unsigned BinaryCharset = 63;

// The keys a stream honours; any other setting of a text keeps it with the driver.
const QSet<QString>& carriedKeys() {
    // Keys are held in upper case, so a caller must upper-case and trim a key before looking it
    // up, as carries does.
    static const QSet<QString> k = {"DRIVER", "PROVIDER", "SERVER", "HOST", "PORT", "SOCKET", "DATABASE", "DB",
                                    "UID", "USER", "PWD", "PASSWORD", "OPTION", "OPTIONS", "CHARSET", "DSN"};
    return k;
}

// OPTION wins over OPTIONS when both are set. A missing or non-numeric value reads as 0, which
// leaves each optional behaviour off.
unsigned long long optionBits(const ConnectionString& cs) {
    QString o = cs.value(QStringLiteral("OPTION"));
    if (o.isEmpty()) o = cs.value(QStringLiteral("OPTIONS"));
    return o.trimmed().toULongLong();
}

// The field as the ODBC driver describes the same column, so both paths give one recordset.
FieldInfo describe(const MYSQL_FIELD& m) {
    // Chooses the ADO type from the column's type code, then its unsigned flag and character set.
    // The storage picked from that type decides which vectors of the Column appendValue fills, so
    // a type changed here also changes how values are stored.
    FieldInfo f;
    f.name = QString::fromUtf8(m.name, int(m.name_length));
    const bool isUnsigned = m.flags & UNSIGNED_FLAG;
    const bool binary = m.charsetnr == BinaryCharset;
    // Characters of a text column: its bytes over the widest character of its set.
    const unsigned maxLen = [&] {
        const MARIADB_CHARSET_INFO* c = mariadb_get_charset_by_nr(m.charsetnr);
        return c && c->char_maxlen > 0 ? c->char_maxlen : 1u;
    }();
    // The server gives lengths in bytes: a VARCHAR(50) sent as utf8mb4 has length 200, and 200 / 4
    // gives back 50 characters. Byte columns keep the length as it is.
    const long long chars = binary ? (long long)m.length : (long long)(m.length / maxLen);
    bool fixed = true, isLong = false;
    switch (m.type) {
    case MYSQL_TYPE_BIT:
        if (m.length == 1) { f.type = adBoolean; f.definedSize = 2; }
        else { f.type = adBinary; f.definedSize = (long long)m.length; }
        break;
    case MYSQL_TYPE_TINY: f.type = isUnsigned ? adUnsignedTinyInt : adTinyInt; f.definedSize = 1; f.precision = 3; break;
    case MYSQL_TYPE_SHORT: case MYSQL_TYPE_YEAR:
        f.type = isUnsigned ? adUnsignedSmallInt : adSmallInt; f.definedSize = 2; f.precision = 5; break;
    case MYSQL_TYPE_INT24: case MYSQL_TYPE_LONG:
        f.type = isUnsigned ? adUnsignedInt : adInteger; f.definedSize = 4; f.precision = 10; break;
    case MYSQL_TYPE_LONGLONG:
        f.type = isUnsigned ? adUnsignedBigInt : adBigInt; f.definedSize = 8; f.precision = isUnsigned ? 20 : 19; break;
    case MYSQL_TYPE_FLOAT: f.type = adSingle; f.definedSize = 4; f.precision = 7; break;
    case MYSQL_TYPE_DOUBLE: f.type = adDouble; f.definedSize = 8; f.precision = 15; break;
    case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
        // For a signed DECIMAL(10,2) the length is 12, and 12 - 1 for the point - 1 for the sign
        // gives precision 10. An unsigned one has length 11 and loses the point only.
        f.type = adNumeric; f.definedSize = 19;
        // The length counts the sign and the point.
        f.precision = int(m.length) - (m.decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1);
        f.numericScale = int(m.decimals);
        break;
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE: f.type = adDBDate; f.definedSize = 6; f.precision = 10; f.numericScale = 0; break;
    case MYSQL_TYPE_TIME: f.type = adDBTime; f.definedSize = 6; f.precision = 8; f.numericScale = 0; break;
    case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP:
        f.type = adDBTimeStamp; f.definedSize = 16; f.precision = 19; f.numericScale = int(m.decimals); break;
    case MYSQL_TYPE_STRING: case MYSQL_TYPE_ENUM: case MYSQL_TYPE_SET:
        f.type = binary ? adBinary : adChar; f.definedSize = chars; break;
    case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY: case MYSQL_TYPE_JSON:
        f.type = binary ? adLongVarBinary : adLongVarChar; f.definedSize = chars; fixed = false; isLong = true; break;
    case MYSQL_TYPE_NULL: f.type = adVarChar; f.definedSize = 0; fixed = false; break;
    default:   // VARCHAR and anything else readable as text
        f.type = binary ? adVarBinary : adVarChar; f.definedSize = chars; fixed = false; break;
    }
    // A LONGBLOB reports 4294967295 bytes, more than a signed 32-bit size can hold, so it is cut
    // to 2147483647.
    if (f.definedSize > INT32_MAX) f.definedSize = INT32_MAX;
    // A text column must not end up with size 0, as an untyped NULL column or an expression of no
    // length would; it gets at least 255.
    if (isTextType(f.type) && f.definedSize <= 0) f.definedSize = std::max<long long>((long long)m.length, 255);
    f.storage = storageFor(f.type);
    // The driver calls a counter nullable: an insert may leave it to the server.
    if (!(m.flags & NOT_NULL_FLAG) || (m.flags & AUTO_INCREMENT_FLAG)) f.attributes |= adFldIsNullable | adFldMayBeNull;
    if (fixed) f.attributes |= adFldFixed;
    if (isLong) f.attributes |= adFldLong;
    // These are the names behind the aliases: for "SELECT id AS x FROM t AS u" the field is named
    // x, while the base column is id and the base table t. A computed column has no base column,
    // which is why it is marked as of unknown updatability below.
    f.baseTable = QString::fromUtf8(m.org_table, int(m.org_table_length));
    f.baseColumn = QString::fromUtf8(m.org_name, int(m.org_name_length));
    f.baseCatalog = QString::fromUtf8(m.db, int(m.db_length));
    f.autoIncrement = m.flags & AUTO_INCREMENT_FLAG;
    f.attributes |= f.baseColumn.isEmpty() ? adFldUnknownUpdatable : adFldUpdatable;
    return f;
}

// The server's error as the connection's error list holds it.
AdoError serverError(unsigned number, const char* state, const char* text) {
    // The texts are copied into QStrings here, so the error outlives the connection or statement
    // it came from. Callers rely on this when they close the handle before throwing.
    ErrorItem e;
    e.nativeError = int(number);
    e.sqlState = QString::fromLatin1(state);
    e.description = QString::fromUtf8(text);
    e.source = QStringLiteral("MariaDB");
    return AdoError(adErrProviderFailed, e.description, {e});
}

// A statement's failure; a row that did not arrive leaves it on the connection only.
AdoError statementError(MYSQL_STMT* s) {
    // The statement's own error comes first, and is also used when the statement no longer has a
    // connection to ask.
    if (mysql_stmt_errno(s) != 0 || !s->mysql) return serverError(mysql_stmt_errno(s), mysql_stmt_sqlstate(s), mysql_stmt_error(s));
    MYSQL* m = s->mysql;
    return serverError(mysql_errno(m), mysql_sqlstate(m), mysql_error(m));
}

// Appends one value of a row to its column.
void appendValue(RecordStore& store, int c, const char* p, unsigned long n) {
    // Each path adds exactly one entry to nulls and one to the value vector, Nulls included, so
    // that a row number indexes all vectors of a column alike. A null `p` means Null; an empty
    // text has a non-null `p` and n = 0.
    Column& col = store.cols[std::size_t(c)];
    const FieldInfo& f = store.fields[std::size_t(c)];
    switch (col.storage) {
    case Storage::Text: case Storage::Bytes:
        col.nulls.push_back(p ? 0 : 1);
        col.off.push_back(col.place(p, p ? n : 0));
        col.len.push_back(std::uint32_t(p ? n : 0));
        return;
    case Storage::Decimal:
        col.nulls.push_back(p ? 0 : 1);
        if (p) appendDecimalText(col.dec, f, p, n);
        else col.dec.push_back(Decimal());
        return;
    default:
        break;
    }
    std::int64_t i = 0;
    double x = 0;
    // A false result from textNumber stores a Null, with 0 as the placeholder value that keeps the
    // vectors aligned.
    const bool null = !textNumber(f, p, n, i, x);
    col.nulls.push_back(null ? 1 : 0);
    switch (col.storage) {
    case Storage::Int32: col.i32.push_back(null ? 0 : std::int32_t(i)); break;
    case Storage::Single: case Storage::Double: col.f64.push_back(null ? 0 : x); break;
    default: col.i64.push_back(null ? 0 : i); break;
    }
}

// Makes the row whose values were appended a record; hands on a full block.
void endRow(RecordStore& store, std::size_t& inBlock, std::size_t blockRows, const std::function<void()>& each) {
    // To be called once per row, after a value was appended to every column: the record's number
    // is the position of those values. With blockRows 0 the counter, already raised to 1 or more,
    // never matches, so no block is handed on here and the caller does it at the end.
    Record rec;
    rec.cur = rec.orig = store.physRows++;
    store.records.push_back(rec);
    if (++inBlock == blockRows) {
        each();
        inBlock = 0;
    }
}

// The files the library may send: none, or on a loader's connection the one stream it names.
// The library asks here for every file a server requests, whatever the statement's text or the
// option files say about LOCAL.
struct LocalFiles {
    // The name as bytes in the file system's encoding, compared exactly with the name the server
    // asks for. Empty refuses every file.
    QByteArray allowed;
};

// State of one file transfer, created by localInit and deleted by localEnd. An fd of -1 means no
// file was opened, so there is nothing to close.
struct LocalRead {
    int fd = -1;
    int error = 0;
    std::string message;
};

int localInit(void** ptr, const char* filename, void* userdata) {
    // Handed to the library before the checks, so that a refusal too has its number and message
    // ready for localError and is freed by localEnd. A return of 1 means failure, 0 that reading
    // may begin.
    auto* r = new LocalRead;
    *ptr = r;
    const auto* files = static_cast<const LocalFiles*>(userdata);
    // The name comes from the server, so it is compared before anything is opened. Without this
    // check the server could ask for any file this process can read.
    if (!files || files->allowed.isEmpty() || files->allowed != QByteArray(filename)) {
        r->error = 1148;
        r->message = "LOAD DATA LOCAL no está permitido en esta conexión";
        return 1;
    }
    r->fd = ::open(filename, O_RDONLY | O_CLOEXEC);
    if (r->fd < 0) {
        r->error = 29;
        r->message = std::string("No se pudo abrir ") + filename + ": " + std::strerror(errno);
        return 1;
    }
    return 0;
}

// Returns the bytes read, 0 at the end of the file and -1 on an error. A read interrupted by a
// signal is simply tried again, otherwise it would abort the whole load.
int localRead(void* ptr, char* buf, unsigned int len) {
    auto* r = static_cast<LocalRead*>(ptr);
    for (;;) {
        const ssize_t n = ::read(r->fd, buf, len);
        if (n >= 0) return int(n);
        if (errno == EINTR) continue;
        r->error = 2;
        r->message = std::string("Error leyendo el archivo: ") + std::strerror(errno);
        return -1;
    }
}

// Closes the file if one was opened and frees the state; accepts a null pointer.
void localEnd(void* ptr) {
    auto* r = static_cast<LocalRead*>(ptr);
    if (!r) return;
    if (r->fd >= 0) ::close(r->fd);
    delete r;
}

// Copies the message into the library's buffer and returns the error number. Without a state, or
// without an error recorded in it, the answer is the refusal, number 1148.
int localError(void* ptr, char* buf, unsigned int len) {
    const auto* r = static_cast<const LocalRead*>(ptr);
    if (len > 0) {
        const std::string m = r ? r->message : std::string("LOAD DATA LOCAL no está permitido en esta conexión");
        // One byte is kept for the terminating zero: a buffer of 512 takes at most 511 bytes of
        // message, and a longer one is cut.
        const std::size_t n = std::min<std::size_t>(m.size(), len - 1);
        std::memcpy(buf, m.data(), n);
        buf[n] = 0;
    }
    return r && r->error ? r->error : 1148;
}

}  // namespace

// At most one of `res` and `stmt` is set at a time, and `meta` goes with `stmt`. Both null means
// no rows are waiting and the connection can take a command.
struct StreamLink::St {
    MYSQL* m = nullptr;
    MYSQL_RES* res = nullptr;     // the result being read as text
    MYSQL_STMT* stmt = nullptr;   // or in binary form, with its fields
    MYSQL_RES* meta = nullptr;
    // A statement done with: its close has no answer, so it goes out just before the next
    // command instead of costing a send of its own.
    MYSQL_STMT* spent = nullptr;

    // The pointer is cleared as the statement is closed, so a second call does nothing.
    void settle() {
        if (spent) mysql_stmt_close(std::exchange(spent, nullptr));
    }
    // The library holds the address of this member for as long as the connection lives, so St must
    // stay in one place and be deleted after mysql_close.
    LocalFiles files;
};

// Keys are compared trimmed and in upper case, so " server" passes. One unknown key is enough to
// refuse the text, since its setting would otherwise be lost without a word. A DSN key is accepted
// only while its value is empty.
bool StreamLink::carries(const ConnectionString& cs) {
    for (const auto& p : cs.pairs())
        if (!carriedKeys().contains(p.first.trimmed().toUpper())) return false;
    // A data source name stands for settings kept elsewhere.
    return cs.value(QStringLiteral("DSN")).isEmpty();
}

StreamLink::StreamLink(const ConnectionString& cs, const QString& user, const QString& password, int timeoutSeconds,
                       bool localFileLoader)
    : st_(new St) {
    // The library's globals are set up once, before connections open on several threads.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
    st_->m = mysql_init(nullptr);
    // The destructor does not run when a constructor throws, so St is deleted by hand here and
    // again when the connection fails to open.
    if (!st_->m) {
        delete st_;
        raise(adErrProviderFailed, QStringLiteral("sin memoria para la conexión"));
    }
    MYSQL* m = st_->m;
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (timeoutSeconds > 0) {
        const unsigned t = unsigned(timeoutSeconds);
        mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &t);
    }
    // LOCAL stays off but on a loader's connection, and even there the handler sends nothing
    // but the stream the loader names (allowFile).
    const unsigned local = localFileLoader ? 1 : 0;
    mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &local);
    // Registered on every connection, loader or not, in place of the library's default handler,
    // which would open whatever file was named. The address of `files` is passed, so a later
    // allowFile takes effect without registering again.
    mysql_set_local_infile_handler(m, localInit, localRead, localEnd, localError, &st_->files);
    const unsigned long long bits = optionBits(cs);
    const QString server = cs.value(QStringLiteral("SERVER"));
    if ((bits & CompressedProtocol) && !isLocalServer(server)) mysql_options(m, MYSQL_OPT_COMPRESS, nullptr);
    const QByteArray host = server.trimmed().toUtf8();
    const QByteArray uid = (user.isEmpty() ? cs.value(QStringLiteral("UID")) : user).toUtf8();
    // PWD is used only when neither a user nor a password was given. A given user with an empty
    // password logs in with an empty one, never with the password that belongs to the text's UID.
    const QByteArray pwd = (user.isEmpty() && password.isEmpty() ? cs.value(QStringLiteral("PWD")) : password).toUtf8();
    const QByteArray db = cs.value(QStringLiteral("DATABASE")).toUtf8();
    const QByteArray socket = cs.value(QStringLiteral("SOCKET")).toUtf8();
    // A missing or unreadable port becomes 0, which makes the library use its default; likewise an
    // empty host, database or socket is passed as null below.
    const unsigned port = cs.value(QStringLiteral("PORT")).trimmed().toUInt();
    // With this flag an UPDATE reports the rows it matched, not just those it changed: setting a
    // column to the value it already has counts 1 instead of 0.
    const unsigned long flags = (bits & FoundRows) ? CLIENT_FOUND_ROWS : 0;
    if (!mysql_real_connect(m, host.isEmpty() ? nullptr : host.constData(), uid.constData(), pwd.constData(),
                            db.isEmpty() ? nullptr : db.constData(), port, socket.isEmpty() ? nullptr : socket.constData(),
                            flags)) {
        try {
            fail(QStringLiteral("open"));
        } catch (...) {
            // Closed only after fail has read the error from the connection, which mysql_close
            // frees.
            mysql_close(m);
            delete st_;
            throw;
        }
    }
}

// Replaces the previous name and holds until the next call; an empty path refuses every file
// again.
void StreamLink::allowFile(const QString& path) { st_->files.allowed = QFile::encodeName(path); }

StreamLink::~StreamLink() {
    // The order matters: dropRows frees the result and moves an open statement to `spent`, settle
    // closes that statement, and only then can the connection they both use be closed.
    dropRows();
    st_->settle();
    mysql_close(st_->m);
    delete st_;
}

void StreamLink::fail(const QString& context) {
    // Must be called before any other library call on the connection, which could overwrite the
    // error. When the library has no text for it, `context` names the step that failed so that the
    // message is not empty.
    AdoError e = serverError(mysql_errno(st_->m), mysql_sqlstate(st_->m), mysql_error(st_->m));
    if (QString::fromUtf8(mysql_error(st_->m)).isEmpty())
        throw AdoError(adErrProviderFailed, QStringLiteral("Error de la conexión (") + context + u')', e.errors());
    throw e;
}

// Leaves the statement in `stmt` and its column descriptions in `meta` when it returns true. When
// it falls back to run, the rows are in `res` instead; the reading methods handle both.
bool StreamLink::runQuery(const QByteArray& sql, long long* affected) {
    dropRows();
    st_->settle();
    MYSQL_STMT* s = mysql_stmt_init(st_->m);
    if (!s) return run(sql, affected);
    // Prepared and run in one send: the rows come in binary form, FLOAT and DOUBLE exact.
    if (mariadb_stmt_execute_direct(s, sql.constData(), std::size_t(sql.size())) != 0) {
        // A statement the server would not prepare did not run: the text form gives its rows or its
        // error. One that failed once prepared may have started, and is never sent again.
        enum_mysqlnd_stmt_state state = MYSQL_STMT_INITTED;
        mysql_stmt_attr_get(s, STMT_ATTR_STATE, &state);
        // Numbers from 2000 up are the client library's own, such as a lost connection. After one
        // of those it is unknown whether the server ran the statement, so only a server error on a
        // statement still unprepared leads to a second send.
        if (state == MYSQL_STMT_INITTED && mysql_stmt_errno(s) < 2000) {
            mysql_stmt_close(s);
            return run(sql, affected);
        }
        const AdoError e = statementError(s);
        mysql_stmt_close(s);
        throw e;
    }
    // No fields means the statement returns no rows by nature, such as an UPDATE. A SELECT that
    // matches nothing still has fields and returns true.
    if (mysql_stmt_field_count(s) == 0) {
        if (affected) *affected = (long long)mysql_stmt_affected_rows(s);
        mysql_stmt_close(s);
        return false;
    }
    st_->stmt = s;
    st_->meta = mysql_stmt_result_metadata(s);
    if (!st_->meta) {
        const AdoError e = statementError(s);
        // Moves the statement to `spent`, so the link is ready for another command after the
        // error.
        dropRows();
        throw e;
    }
    if (affected) *affected = -1;
    return true;
}

bool StreamLink::run(const QByteArray& sql, long long* affected) {
    dropRows();
    st_->settle();
    if (mysql_real_query(st_->m, sql.constData(), sql.size()) != 0) fail(QStringLiteral("query"));
    if (mysql_field_count(st_->m) == 0) {
        if (affected) *affected = (long long)mysql_affected_rows(st_->m);
        return false;
    }
    if (affected) *affected = -1;
    // Rows stay on the server's side of the socket until fetched, so memory does not grow with the
    // result, but nothing else can run on this connection until they are read or dropped.
    st_->res = mysql_use_result(st_->m);
    if (!st_->res) fail(QStringLiteral("result"));
    return true;
}

bool StreamLink::readsExactly() const {
    // No text result is open: after runQuery in binary form, FLOAT values come as they are, so
    // they are exact.
    if (!st_->res) return true;
    const MYSQL_FIELD* f = mysql_fetch_fields(st_->res);
    for (unsigned c = 0; c < mysql_num_fields(st_->res); ++c)
        if (f[c].type == MYSQL_TYPE_FLOAT) return false;
    return true;
}

void StreamLink::dropRows() {
    // Freeing an unread result reads its rows off the socket first.
    if (st_->res) mysql_free_result(std::exchange(st_->res, nullptr));
    // The metadata is freed here at once, while the statement is only set aside in `spent` for the
    // next command or the destructor to close.
    if (st_->meta) mysql_free_result(std::exchange(st_->meta, nullptr));
    if (st_->stmt) {
        // `spent` has room for one statement; an earlier one is closed first, or its handle would
        // be lost.
        st_->settle();
        st_->spent = std::exchange(st_->stmt, nullptr);
    }
}

namespace {

// The rows of a result in binary form: FLOAT and DOUBLE as they are, anything else as the text
// the library makes of it (what the text form sends).
class BinaryRows {
public:
    // Describes the fields if the store has none, then binds one Cell per column. The object keeps
    // pointers to the statement and must not outlive it; it can be built again on the same
    // statement as long as no row was fetched.
    BinaryRows(MYSQL_STMT* s, MYSQL_RES* meta, RecordStore& store) : s_(s), n_(int(mysql_num_fields(meta))) {
        const MYSQL_FIELD* mf = mysql_fetch_fields(meta);
        if (store.fields.empty()) {
            store.reserveFields(std::size_t(n_));
            for (int c = 0; c < n_; ++c) store.addField(describe(mf[c]));
        }
        // A store that already has fields must match by count, as values are appended by column
        // position: three fields against four columns raises before a row is read.
        if (int(store.fields.size()) != n_) raise(adErrInvalidArgument, QStringLiteral("el resultado no tiene los campos esperados"));
        // Sized once and never again: the binds below hold addresses inside the cells, which a
        // reallocation would leave dangling.
        cells_.resize(std::size_t(n_));
        binds_.resize(std::size_t(n_));
        for (int c = 0; c < n_; ++c) {
            Cell& x = cells_[std::size_t(c)];
            MYSQL_BIND& b = binds_[std::size_t(c)];
            std::memset(&b, 0, sizeof b);
            b.length = &x.length;
            b.is_null = &x.isNull;
            b.error = &x.error;
            if (mf[c].type == MYSQL_TYPE_FLOAT) {
                b.buffer_type = MYSQL_TYPE_FLOAT;
                b.buffer = &x.f;
            } else if (mf[c].type == MYSQL_TYPE_DOUBLE) {
                b.buffer_type = MYSQL_TYPE_DOUBLE;
                b.buffer = &x.d;
            } else {
                // Between 64 and 4096 bytes per column: a length of 40 gives 64, and a LONGTEXT
                // gives 4096 instead of the 4 GB it declares. Longer values are fetched a second
                // time by text().
                x.text.resize(std::clamp<std::size_t>(mf[c].length + 1, 64, 4096));
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = x.text.data();
                b.buffer_length = (unsigned long)x.text.size();
            }
            allText_ = allText_ && b.buffer_type == MYSQL_TYPE_STRING;
        }
        if (mysql_stmt_bind_result(s, binds_.data()) != 0) raise(adErrProviderFailed, QString::fromUtf8(mysql_stmt_error(s)));
    }

    int columns() const { return n_; }
    bool allText() const { return allText_; }

    // The next row; false after the last.
    bool next() {
        const int rc = mysql_stmt_fetch(s_);
        if (rc == MYSQL_NO_DATA) return false;
        // A cut value gives another code, MYSQL_DATA_TRUNCATED, which is no failure here: text()
        // sees it by the length and reads the value whole.
        if (rc == 1) throw statementError(s_);
        // text() takes a matching size as proof that the long value was already read, so a value
        // left from the previous row would be returned again for a new one of the same length.
        for (int c = 0; c < n_; ++c) cells_[std::size_t(c)].whole.clear();
        return true;
    }

    bool isNull(int c) const { return cells_[std::size_t(c)].isNull; }
    // A FLOAT or DOUBLE column's value.
    bool number(int c, double& x) const {
        // Returns false for a column bound as text and leaves `x` alone. It does not look at Null,
        // so isNull must be asked first.
        const Cell& v = cells_[std::size_t(c)];
        const enum_field_types t = binds_[std::size_t(c)].buffer_type;
        if (t != MYSQL_TYPE_FLOAT && t != MYSQL_TYPE_DOUBLE) return false;
        x = t == MYSQL_TYPE_FLOAT ? double(v.f) : v.d;
        return true;
    }
    // Any other column's text, read whole when longer than its buffer.
    const char* text(int c) {
        Cell& x = cells_[std::size_t(c)];
        // `length` is the value's full length even when the buffer got just a part: 10000 in a
        // buffer of 4096 goes on to the second fetch. The text is not zero-terminated for the
        // caller; length() tells where it ends.
        if (x.length <= binds_[std::size_t(c)].buffer_length) return x.text.data();
        if (x.whole.size() != x.length) {
            x.whole.resize(x.length);
            MYSQL_BIND w;
            std::memset(&w, 0, sizeof w);
            w.buffer_type = MYSQL_TYPE_STRING;
            w.buffer = x.whole.data();
            w.buffer_length = x.length;
            unsigned long got = 0;
            w.length = &got;
            // Fetches this one column of the current row again from offset 0, into a buffer of the
            // exact size. It works only until the next call of next().
            if (mysql_stmt_fetch_column(s_, &w, unsigned(c), 0) != 0) raise(adErrProviderFailed, QString::fromUtf8(mysql_stmt_error(s_)));
        }
        return x.whole.data();
    }
    unsigned long length(int c) const { return cells_[std::size_t(c)].length; }

private:
    struct Cell {
        float f = 0;
        double d = 0;
        std::vector<char> text;
        std::string whole;
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool error = 0;
    };
    MYSQL_STMT* s_;
    int n_;
    bool allText_ = true;
    std::vector<Cell> cells_;
    std::vector<MYSQL_BIND> binds_;
};

}  // namespace

void StreamLink::readRows(RecordStore& store, std::size_t blockRows, const std::function<void()>& each) {
    // Counts the rows since `each` last ran, over either form of result.
    std::size_t inBlock = 0;
    if (st_->stmt) {
        try {
            BinaryRows rows(st_->stmt, st_->meta, store);
            while (rows.next()) {
                for (int c = 0; c < rows.columns(); ++c) {
                    double x = 0;
                    if (rows.isNull(c)) {
                        appendValue(store, c, nullptr, 0);
                    } else if (rows.number(c, x)) {
                        // The number goes straight into f64, the vector appendValue uses for
                        // Single and Double storage, without passing through text and losing
                        // digits.
                        Column& col = store.cols[std::size_t(c)];
                        col.nulls.push_back(0);
                        col.f64.push_back(x);
                    } else {
                        appendValue(store, c, rows.text(c), rows.length(c));
                    }
                }
                // `each` runs here while the result is still open, so it must not send a command
                // on this link: that would drop the rows being read.
                endRow(store, inBlock, blockRows, each);
            }
        } catch (...) {
            dropRows();
            throw;
        }
        dropRows();
    } else {
        readText(store, [&](const char* const* values, const unsigned long* lengths) {
            for (int c = 0; c < store.fieldCount(); ++c) appendValue(store, c, values[c], lengths[c]);
            endRow(store, inBlock, blockRows, each);
        });
    }
    // Hands on the last, partly filled block: with blockRows 1000, 2500 rows give calls after
    // 1000, 2000 and 2500, while 2000 rows give two calls and none here. With blockRows 0 there is
    // a single call after all rows, even when there were none.
    if (inBlock > 0 || blockRows == 0) each();
}

bool StreamLink::readText(RecordStore& store, const std::function<void(const char* const*, const unsigned long*)>& row) {
    if (st_->stmt) {
        try {
            BinaryRows rows(st_->stmt, st_->meta, store);
            // FLOAT and DOUBLE have no text here: readRows reads them.
            if (!rows.allText()) return false;
            // The two arrays are reused for every row. The pointers in them lead into the cells
            // and hold until the next row is fetched, so `row` must copy whatever it wants to
            // keep.
            std::vector<const char*> values(std::size_t(rows.columns()));
            std::vector<unsigned long> lengths(std::size_t(rows.columns()));
            while (rows.next()) {
                for (int c = 0; c < rows.columns(); ++c) {
                    values[std::size_t(c)] = rows.isNull(c) ? nullptr : rows.text(c);
                    lengths[std::size_t(c)] = rows.isNull(c) ? 0 : rows.length(c);
                }
                row(values.data(), lengths.data());
            }
        } catch (...) {
            // Reached also when `row` itself throws; the result is dropped either way, so the
            // connection can take the next command.
            dropRows();
            throw;
        }
        dropRows();
        return true;
    }
    MYSQL_RES* res = st_->res;
    // Neither form of result is open: the last statement returned no rows, or they were already
    // read or dropped.
    if (!res) raise(adErrIllegalOperation, QStringLiteral("la instrucción no devuelve filas"));
    try {
        const int ncols = int(mysql_num_fields(res));
        const MYSQL_FIELD* mf = mysql_fetch_fields(res);
        if (store.fields.empty()) {
            store.reserveFields(std::size_t(ncols));
            for (int c = 0; c < ncols; ++c) store.addField(describe(mf[c]));
        }
        if (int(store.fields.size()) != ncols)
            raise(adErrInvalidArgument, QStringLiteral("el resultado no tiene los campos esperados"));
        while (MYSQL_ROW values = mysql_fetch_row(res)) row(values, mysql_fetch_lengths(res));
        // A row that did not arrive ends the result with the socket's error.
        if (mysql_errno(st_->m) != 0) fail(QStringLiteral("fetch"));
    } catch (...) {
        dropRows();
        throw;
    }
    dropRows();
    return true;
}

// Like commit and rollback, it gives up any rows not yet read, since the command needs the socket
// free.
void StreamLink::setAutocommit(bool on) {
    dropRows();
    st_->settle();
    if (mysql_autocommit(st_->m, on ? 1 : 0) != 0) fail(QStringLiteral("autocommit"));
}

void StreamLink::commit() {
    dropRows();
    st_->settle();
    if (mysql_commit(st_->m) != 0) fail(QStringLiteral("commit"));
}

void StreamLink::rollback() {
    dropRows();
    st_->settle();
    if (mysql_rollback(st_->m) != 0) fail(QStringLiteral("rollback"));
}

}  // namespace telvar::ado
