#pragma once
// The connection object opened on a database of the private server the way the program opens a
// company database (kind MYSQL50).
#include <QString>
#include <memory>

#include "TestSupport.h"
#include "TsrADO.h"

namespace telvar::test {

// As the server's administrative account of the tests; nullptr when the server refuses the connection.
std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database);
// As the given server account, on the private server or another one.
std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database, const QString& user,
                                                     const QString& password, const ServerInfo& server = serverInfo());
// As the administrative account, on another server.
std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database, const ServerInfo& server);

}  // namespace telvar::test
