#pragma once
// A connection to the server through the ODBC driver. One object is one physical
// connection (no pooling): LAST_INSERT_ID and session variables belong to it. It is used
// by the thread that opened it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "AdoEnums.h"
#include "AdoError.h"
#include "ConnectionString.h"
#include "ParamValue.h"

namespace telvar::ado {

class Recordset;
class ReadOnlyTwin;
class GrowthWatch;
struct SessionValues;
struct SessionNames;
class RecordStore;
class StreamLink;
namespace odbc {
class Statement;
}
using RecordsetPtr = std::shared_ptr<Recordset>;


class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The session mode every connection pins on open, so statements behave the same on
    // every server whatever its configuration says.
    static const char* const SessionSqlMode;

    static std::shared_ptr<Connection> create();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString ConnectionString() const { return cs_.text(); }
    void setConnectionString(const QString& text);
    int ConnectionTimeout() const { return connectionTimeout_; }
    void setConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    int CommandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    int CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(int location) { cursorLocation_ = location; }
    int State() const { return dbc_ || link_ ? adStateOpen : adStateClosed; }
    // Set before Open: the connection talks through the server's client library and the rows
    // of its queries stream as they are read, where the driver keeps each result whole first
    // (bulk reads: a backup's, a dump's, very large opens). Statements, transactions and
    // queries without bound values work as on any connection; prepared statements, bound
    // values and schema lists are the driver's only. A text with settings the library does not
    // carry opens through the driver as always.
    void setStreaming(bool on) { wantStream_ = on; }
    // Set before Open: a loader's own connection, opened through the client library, whose
    // handler sends the one file named by allowLocalFile. Every other connection opens with
    // LOCAL off in the library, whatever its statements, its server or an option file ask for.
    void setLocalFileLoader(bool on) { localFileLoader_ = on; }
    bool streaming() const { return link_ != nullptr; }
    // A server-gone error was seen on this connection (2006, 2013, 08S01).
    bool connectionLost() const { return lost_; }
    // The database the connection works in (empty when none).
    QString DefaultDatabase();
    // Keys of the connection text as given (SERVER, PORT, DATABASE, UID, OPTION, ...).
    QString property(const QString& key) const { return cs_.value(key); }

    // Opens with the text given (or the one set before); user and password, when given,
    // take the place of UID and PWD.
    void Open(const QString& connectionString = QString(), const QString& user = QString(),
              const QString& password = QString());
    void Close();

    // Runs a statement. recordsAffected gets the rows changed (-1 for a query); a statement
    // that returns rows gives an open static recordset, otherwise nullptr.
    RecordsetPtr Execute(const QString& sql, long long* recordsAffected = nullptr, int options = adCmdText);

    // Runs a query and saves its rows to a file as Recordset::Save does (adPersistXML or
    // adPersistADTG; the file must not exist), reading them block by block on a forward-only
    // cursor, so that the program never holds all the rows. Returns the rows written.
    // `plain`, when given, is `sql` (then without LIMIT) with its columns' conversions to text
    // (CAST(... AS CHAR) of decimals and dates) left out: a stream reads the rows of `plain` as
    // the columns of `sql`, since the server sends such a value as the very text the conversion
    // gives, and the server converts nothing. The driver runs `sql`.
    long long SaveQuery(const QString& sql, const QString& path, int format, const QString& plain = QString());

    // A query saved in pieces along a unique key, so that the driver (which keeps a whole
    // result) never holds more than one piece. Every piece is its own statement: run it inside
    // a REPEATABLE READ transaction for one view of the table.
    struct KeyedQuery {
        QString select;     // without WHERE, ORDER BY or LIMIT: "SELECT ... FROM `t`"
        QString table;      // qualifies the key's columns (a result column may take a key's name)
        QStringList key;    // the key's columns, each also a column of the result by that name
        int rows = 100000;  // per piece
        QString plain;      // `select` without its conversions to text, as SaveQuery takes it
    };
    long long SaveQuery(const KeyedQuery& q, const QString& path, int format);

    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool inTransaction() const { return transactionLevel_ > 0; }

    // How long a read in the read-only form (sqlReadOnlyRead) may run before the server ends it,
    // in seconds; 0: no limit.
    static constexpr double DefaultReadOnlyLimit = 10;
    double readOnlyLimit() const { return readOnlyLimit_; }
    void setReadOnlyLimit(double seconds) { readOnlyLimit_ = seconds; }
    // The message a read ended at that limit gives; `origin` names the definition ("la vista 12RsMenu").
    static QString readOnlyLimitMessage(double seconds, const QString& origin = QString());
    // How much the workstation may grow while one read in the read-only form runs, in bytes (the
    // driver keeps a whole result before its first row is fetched): past it the read is ended at
    // the server. 0: no bound.
    static constexpr qint64 DefaultReadOnlyGrowth = qint64(512) << 20;
    qint64 readOnlyGrowth() const { return readOnlyGrowth_; }
    void setReadOnlyGrowth(qint64 bytes) { readOnlyGrowth_ = bytes; }
    static QString readOnlyGrowthMessage(qint64 bytes, const QString& origin = QString());
    // The reads in the read-only form of one user action (a view's preparation and query, a
    // form's lookups, a report's pieces) share one readOnlyLimit while a run is held, and their
    // messages name `origin`. A run begun inside another joins it; a null connection holds none.
    class ReadOnlyRun {
    public:
        ReadOnlyRun(Connection* cn, const QString& origin);
        ~ReadOnlyRun();
        ReadOnlyRun(const ReadOnlyRun&) = delete;
        ReadOnlyRun& operator=(const ReadOnlyRun&) = delete;
        // The read of `sql` that comes next, after this run ends (a view's query its caller opens
        // once the view is prepared), still belongs to it; any other read ends that.
        void thenRead(const QString& sql);

    private:
        Connection* cn_;
        bool outer_ = false;
    };

    // LOAD DATA LOCAL reads a file of this workstation: the library refuses it on every
    // connection but a loader's (setLocalFileLoader), and there sends only the one file named
    // here (empty: none again). The check of the statement's text only names the refusal first.
    void allowLocalFile(const QString& path);

    // Answers a caller keeps for this session alone (the statements of a company's definitions
    // found not accepted): forgotten when it closes or may change its database.
    bool sessionNoted(const QString& key) const { return sessionNotes_.contains(key); }
    void noteForSession(const QString& key) { sessionNotes_.insert(key); }
    void forgetForSession(const QString& key) { sessionNotes_.remove(key); }

    // The diagnostics of the last failed operation (native number, SQLSTATE, text).
    const QList<ErrorItem>& Errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }

    // adSchemaTables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE", "VIEW");
    // adSchemaColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
    // COLUMN_HASDEFAULT, COLUMN_DEFAULT, IS_NULLABLE, DATA_TYPE (type code),
    // CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE.
    // Restrictions as the platform orders them: catalog, schema, table, then type or column;
    // empty entries do not restrict.
    RecordsetPtr OpenSchema(int schema, const QStringList& restrictions = QStringList());

    // --- used by Recordset ---
    void* handle() const { return dbc_; }
    void requireOpen() const;
    // Runs a query and fills the store with its rows and fields. The rows of a `readOnly` open
    // may come over a second session of the account, where this session allows it.
    void fetchQuery(const QString& sql, RecordStore& store, const QList<ParamValue>& params = {}, bool readOnly = false);
    // Runs a prepared statement (kept for the connection's life) with bound values; returns
    // the rows affected.
    long long executePrepared(const QString& sql, const QList<ParamValue>& params);
    // The rows of a query kept prepared for the connection's life, run with bound values: run
    // again with other values it costs no preparation, no statement handle and no close. A
    // read-only recordset whose source keeps its markers (it cannot be read again by Requery).
    // A statement whose tables another session altered is prepared again, a plain query run again.
    // `settings` ("name = value, ...") hold for this statement alone, in the one settings clause
    // it is sent with (a second clause would undo the read-only form's); nothing that reads the
    // statement sees them. A read in the read-only form inside a transaction, which goes on a
    // session of its own, goes without them.
    RecordsetPtr OpenPrepared(const QString& sql, const QList<ParamValue>& params, const QString& settings = QString());
    // First column of the first row, as text; null QString when no row.
    QString scalar(const QString& sql);
    // The table's keys as SHOW KEYS lists them, read once and kept until this connection runs a
    // statement that may change a schema; nullptr when the table cannot be inspected (a view).
    std::shared_ptr<const RecordStore> tableKeys(const QString& qualifiedTable);
    [[noreturn]] void failed(short handleType, void* handle, const QString& context);

private:
    Connection();
    void setupSession();
    // Throws when the driver's client library would send a file of this workstation (Open then
    // closes the connection).
    void refuseIfLocalFiles();
    void freePrepared();
    void requireDriver() const;
    void noteStatement(const QString& sql);
    void refuseLocalFile(const QString& sql);
    // The handle a statement run directly takes, set for a query's static cursor or not.
    void* directStatement(bool rows);
    // After it ran: kept for the next when it left no rows or results behind, else freed.
    void endDirect(bool keep);
    // Runs `read` (which reads its rows whole) in a read-only transaction of its own on the
    // driver's session: the form sqlReadOnlyRead gives, which the driver reports without columns.
    // The read runs within readOnlyLimit and the session is left as it was found: its settings,
    // user variables and named locks.
    void inReadOnlyTransaction(const std::function<void()>& read);
    // Whether the session is in a transaction (begun here or by a statement of its own): a read
    // in the read-only form then runs on a session of its own (apart).
    bool inAnyTransaction();
    // The session's values as a read in the read-only form found them (read now unless kept).
    const SessionValues& sessionNow();
    // Anything run on the session may change its values: they are read again before the next read.
    void forgetSession();
    struct Prepared;
    // `kept`: the statement kept prepared for it, if any.
    void forgetSession(const QString& sql, const Prepared* kept = nullptr);
    std::shared_ptr<Connection> apart();
    friend long long executeUtf8(Connection& cn, const QByteArray& sql);

    telvar::ado::ConnectionString cs_;
    int connectionTimeout_ = 15;
    int commandTimeout_ = 30;
    int cursorLocation_ = adUseClient;
    void* dbc_ = nullptr;
    bool lost_ = false;
    int transactionLevel_ = 0;
    QList<ErrorItem> errors_;
    Prepared* findPrepared(const QString& sql, bool rows) const;
    Prepared* preparedFor(const QString& sql, bool rows);
    void forgetPrepared(const Prepared* kept);
    std::vector<std::unique_ptr<Prepared>> prepared_;
    // Allocating a statement costs the driver more than running a short one: the statements run
    // directly share one handle (with the cursor type and timeout it was last given).
    std::unique_ptr<odbc::Statement> direct_;
    bool directRows_ = false;
    int directTimeout_ = 0;
    // A read's handle (a static cursor, the timeout it was last given) whose rows were all read
    // serves the next read the same way.
    std::unique_ptr<odbc::Statement> spare_;
    int spareTimeout_ = 0;
    QHash<QString, std::shared_ptr<const RecordStore>> keys_;
    bool serverTransactions_ = false;   // COMMIT as one round trip (the MySQL family)
    QString localFile_;
    bool wantStream_ = false;
    bool localFileLoader_ = false;
    std::unique_ptr<StreamLink> link_;
    std::unique_ptr<ReadOnlyTwin> twin_;
    QString user_, password_;          // as Open was given them
    double readOnlyLimit_ = DefaultReadOnlyLimit;
    qint64 readOnlyGrowth_ = DefaultReadOnlyGrowth;
    struct Run {
        int depth = 0;
        double used = 0;  // seconds its reads took
        QString origin;
        QString then;     // thenRead
    } run_;
    struct Tail {
        QString sql;
        double used = 0;
        QString origin;
        qint64 at = 0;                 // when its run ended (ms since the epoch)
    } tail_;                           // the read a run that ended left to it
    // The tail, taken (empty when none was left in the last few seconds).
    Tail takeTail();
    std::unique_ptr<ReadOnlyRun> joinTail(const QString& sql);
    Run* sharedRun_ = nullptr;         // apart: the run of the connection it reads for
    Run& runOf() { return sharedRun_ ? *sharedRun_ : run_; }
    long long sessionId_ = 0;          // the server's number for this session (0: not known)
    std::unique_ptr<GrowthWatch> growthWatch_;  // the read-only reads' size watcher
    bool apart_ = false;               // a session opened for one read, closed after it
    // The session's values while nothing but reads in the read-only form (which put them back)
    // ran since they were read: consecutive reads read them once.
    std::unique_ptr<SessionValues> known_;
    // The session's settings by name, once the list of every variable gave them: later reads
    // take their values through one statement kept prepared.
    std::unique_ptr<SessionNames> names_;
    SessionNames& sessionNames();
    bool userVariablesTable_ = true;   // the server lists the session's user variables
    // The settings clause of the read in the read-only form under way, sent before its text by
    // the one statement that takes it; everything else (notes, checks, the observer) sees the read.
    QString readOnlyClause_;
    QString withReadOnlyClause(const QString& sql, const QString& settings = QString());
    QSet<QString> sessionNotes_;
    // The session's autocommit as the program's own statement just set it, in the values kept.
    void knownAutocommit(bool on);
};

using ConnectionPtr = std::shared_ptr<Connection>;

}  // namespace telvar::ado
