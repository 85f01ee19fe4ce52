#include "AdoRunner.h"

#include "Connection.h"

namespace telvar::schema {

void AdoRunner::execute(const QString& sql) {
    cn_.Execute(sql, nullptr, int(telvar::ado::adCmdText) | int(telvar::ado::adExecuteNoRecords));
}

QString AdoRunner::scalar(const QString& sql) { return cn_.scalar(sql); }

}  // namespace telvar::schema
