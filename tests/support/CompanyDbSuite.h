#pragma once
// Test fixture for suites that need a company database: like ScratchDbSuite, but the
// scratch database is made from the schema and the starter company.
//   class MyTest : public telvar::test::CompanyDbSuite<MyTest> {};
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "CompanyDatabase.h"
#include "TestSupport.h"

namespace telvar::test {

class CompanyDb {
public:
    // The name is "t_" + prefix + process id, lower case, cut to the server's limit.
    // The options' database is replaced by that name. Made on the private server unless another
    // is given.
    explicit CompanyDb(const QString& prefix, telvar::schema::CompanyOptions options = defaultOptions(),
                       ServerInfo server = serverInfo());
    ~CompanyDb();
    CompanyDb(const CompanyDb&) = delete;
    CompanyDb& operator=(const CompanyDb&) = delete;

    const QString& name() const { return name_; }
    QString connectionString() const { return telvar::test::connectionString(server_, name_); }
    const ServerInfo& server() const { return server_; }
    // Independent connection to the company database, for setting up and checking data.
    RawOdbc& raw();
    // After its server was killed: the next raw() opens a new connection.
    void reconnect() { raw_.reset(); }

    // Starter data without its sample vouchers, fiscal year 2026, fixed test passwords, no server
    // accounts.
    static telvar::schema::CompanyOptions defaultOptions();

private:
    QString name_;
    ServerInfo server_;
    bool accounts_ = false;
    std::unique_ptr<RawOdbc> raw_;
};

template <class Derived>
class CompanyDbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        problem_ = serverProblem();
        serverMissing_ = !problem_.isEmpty();
        if (serverMissing_) return;
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        try {
            db_ = std::make_unique<CompanyDb>(QString::fromUtf8(suite ? suite->name() : "suite"), Derived::companyOptions());
        } catch (const std::exception& e) {
            problem_ = QString::fromUtf8(e.what());
        }
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        if (!db_) {
            // A schema that does not load is a failure; only a missing server may skip.
            if (!serverMissing_ || underCI()) FAIL() << "company database not made: " << problem_.toStdString();
            GTEST_SKIP() << "no database server: " << problem_.toStdString();
        }
    }
    static CompanyDb& db() { return *db_; }
    // The suite's company; a suite that needs another shadows it.
    static telvar::schema::CompanyOptions companyOptions() { return CompanyDb::defaultOptions(); }

    inline static std::unique_ptr<CompanyDb> db_;
    inline static QString problem_;
    inline static bool serverMissing_ = false;
};

// Two company databases: the suite's and another one (a branch node, a central configuration
// database), both made once per suite. The other database's name starts with
// Derived::otherPrefix(); it lives on Derived::otherServer(), the private server unless the
// suite names another.
template <class Derived>
class CompanyPairSuite : public CompanyDbSuite<Derived> {
    using Base = CompanyDbSuite<Derived>;

protected:
    static void SetUpTestSuite() {
        Base::SetUpTestSuite();
        if (!Base::db_) return;
        try {
            other_ = std::make_unique<CompanyDb>(Derived::otherPrefix() + Base::db_->name().mid(2, 20),
                                                 CompanyDb::defaultOptions(), Derived::otherServer());
        } catch (const std::exception& e) {
            Base::problem_ = QString::fromUtf8(e.what());
            Base::db_.reset();
        }
    }
    static void TearDownTestSuite() {
        other_.reset();
        Base::TearDownTestSuite();
    }
    static CompanyDb& other() { return *other_; }
    static ServerInfo otherServer() { return serverInfo(); }

    inline static std::unique_ptr<CompanyDb> other_;
};

}  // namespace telvar::test
