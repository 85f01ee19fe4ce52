#pragma once
// The connection object opened on a database of the private server the way the program opens a
// company database (kind MYSQL50).
#include <QString>
#include <memory>

#include "TsrADO.h"

namespace telvar::test {

// As the server's administrative account of the tests; nullptr when the server refuses the connection.
std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database);
// As the given server account.
std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database, const QString& user,
                                                     const QString& password);

}  // namespace telvar::test
