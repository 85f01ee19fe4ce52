#pragma once
// Internal: a connection through the server's own client library, for the bulk reads. The
// installed ODBC driver keeps every result whole and copies each row again before the program
// sees it; here the rows come off the socket as they are read (a large result costs no memory
// of its own), each value parsed once into the record store. A Connection opened with
// setStreaming talks through this object instead of the driver.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>

#include "AdoError.h"

namespace telvar::ado {

class ConnectionString;
class RecordStore;

class StreamLink {
public:
    // Whether every setting of the text can be carried over (server, port, socket, database,
    // account, compression, row counting): a text with others stays with the driver.
    static bool carries(const ConnectionString& cs);

    // Opens with the text's settings, `user` and `password` in place of UID and PWD when given,
    // and the session's character set; throws AdoError with the server's numbers. The library
    // sends no file of this workstation; a `localFileLoader` connection sends the one allowFile
    // names.
    StreamLink(const ConnectionString& cs, const QString& user, const QString& password, int timeoutSeconds,
               bool localFileLoader = false);
    ~StreamLink();
    StreamLink(const StreamLink&) = delete;
    StreamLink& operator=(const StreamLink&) = delete;

    // Runs one statement. True when it returns rows: they must be read (readRows) or dropped
    // (dropRows) before the next statement. `affected` gets the rows changed (-1 for rows).
    bool run(const QByteArray& sql, long long* affected);
    // The same for a statement whose rows are wanted, prepared and run in one send: its rows come
    // in the server's binary form (a FLOAT's text has six digits only). One the server cannot
    // prepare goes as text; one that failed once prepared is never sent again.
    bool runQuery(const QByteArray& sql, long long* affected);
    // Whether the rows of the statement just run read exactly as text (no FLOAT column).
    bool readsExactly() const;
    // Reads the rows of the statement just run into `store` (its fields described when it has
    // none), calling `each` after every `blockRows` rows and after the last; `each` may empty
    // the store's rows. A failure drops the rest of the result.
    void readRows(RecordStore& store, std::size_t blockRows, const std::function<void()>& each);
    // The same without a store: each row's values as the server's text (a Null's pointer is
    // null) with their lengths, valid during the call; `store` only gets the fields described.
    // False, reading nothing, for a result with FLOAT or DOUBLE columns (readRows reads them).
    bool readText(RecordStore& store, const std::function<void(const char* const*, const unsigned long*)>& row);
    void dropRows();

    // The one file a LOAD DATA LOCAL may read (empty: none).
    void allowFile(const QString& path);

    void setAutocommit(bool on);
    void commit();
    void rollback();

    // The last failure as the connection's error list.
    [[noreturn]] void fail(const QString& context);

private:
    struct St;
    St* st_;
};

}  // namespace telvar::ado
