/*
 * Forwards statements to the connection, asking for no rows when executing and gathering a query's
 * first column into a list.
 */
#include "AdoRunner.h"

#include "Connection.h"
#include "RecordStore.h"

namespace telvar::ado {

void AdoRunner::execute(const QString& sql) { cn_.Execute(sql, nullptr, int(adCmdText) | int(adExecuteNoRecords)); }

QString AdoRunner::scalar(const QString& sql) { return cn_.scalar(sql); }

QStringList AdoRunner::column(const QString& sql) {
    RecordStore store;
    cn_.fetchQuery(sql, store);
    QStringList out;
    if (store.fields.empty()) return out;
    // A Null becomes a null string, so the list keeps one entry per row.
    for (const Record& r : store.records) out << (store.isNull(0, r.cur) ? QString() : store.text(0, r.cur));
    return out;
}

}  // namespace telvar::ado
