/*
 * Ties a connection's transaction to a scope: active_ is cleared before each commit or rollback
 * call, so one that throws is not followed by another rollback in the destructor.
 */
#include "TransactionGuard.h"

namespace telvar::ado {

// cn must already be owned by a shared_ptr, or shared_from_this() throws.
TransactionGuard::TransactionGuard(Connection& cn) : cn_(cn.shared_from_this()) {
    cn_->BeginTrans();
    active_ = true;
}

TransactionGuard::~TransactionGuard() {
    if (!active_) return;
    active_ = false;
    try {
        cn_->RollbackTrans();
    } catch (...) {
        // A dead connection has lost the work already; the destructor must not throw.
    }
}

void TransactionGuard::commit() {
    if (!active_) raise(adErrIllegalOperation, QStringLiteral("no hay transacción"));
    active_ = false;
    cn_->CommitTrans();
}

void TransactionGuard::rollback() {
    if (!active_) return;
    active_ = false;
    cn_->RollbackTrans();
}

bool TransactionGuard::pendingOnServer() {
    // A closed guard answers without a query, so a later transaction on this connection is not
    // reported as its own.
    if (!active_) return false;
    return cn_->scalar(QStringLiteral("SELECT @@in_transaction")) == QStringLiteral("1");
}

}  // namespace telvar::ado
