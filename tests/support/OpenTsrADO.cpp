#include "OpenTsrADO.h"

#include "TestSupport.h"

namespace telvar::test {

std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database) {
    const auto s = serverInfo();
    return openTsrADO(database, s.user, s.password);
}

std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database, const ServerInfo& server) {
    return openTsrADO(database, server.user, server.password, server);
}

std::unique_ptr<telvar::dbaccess::TsrADO> openTsrADO(const QString& database, const QString& user,
                                                     const QString& password, const ServerInfo& s) {
    auto ed = std::make_unique<telvar::dbaccess::TsrADO>();
    telvar::ado::ConnectionPtr cn;
    if (!ed->AbrirCN(cn, telvar::dbaccess::MYSQL50, s.host, database, user, password, QString::number(s.port)))
        return nullptr;
    return ed;
}

}  // namespace telvar::test
