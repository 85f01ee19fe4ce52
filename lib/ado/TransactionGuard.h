#pragma once
// The one way a multi-statement write holds a transaction: everything written between
// construction and commit() is one unit, and leaving the scope any other way (an early
// return, an exception) rolls it back.
//
// The connection stays in autocommit-off mode for the guard's whole life (never a "BEGIN"
// text the server may end). A statement that commits implicitly (DDL) does end the server's
// transaction, but the next statement is again inside a new one; `pendingOnServer()` tells a
// caller running such statements which of them already stay.
#include "Connection.h"

namespace telvar::ado {

class TransactionGuard {
public:
    // Starts the transaction (throws as Connection::BeginTrans does).
    // The guard keeps the connection object alive until it is done with it.
    explicit TransactionGuard(Connection& cn);
    explicit TransactionGuard(const ConnectionPtr& cn) : TransactionGuard(*cn) {}
    // Rolls back unless committed or rolled back already; never throws.
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Makes the work permanent. A COMMIT that fails (refused, or lost with the connection)
    // throws the AdoError; the guard is closed either way and what the server had not
    // committed is gone.
    void commit();
    // Undoes the work now; throws when the server could not be told (the work is lost anyway
    // when the connection is).
    void rollback();
    bool active() const { return active_; }
    // Whether the server holds uncommitted work of this guard: false right after a statement
    // that committed implicitly, and before the first statement that touched a table.
    bool pendingOnServer();

private:
    ConnectionPtr cn_;
    bool active_ = false;
};

}  // namespace telvar::ado
