#pragma once
// Fixtures shared by every test executable.
//
// The private server's details come from the environment that scripts/test exports
// (TELVAR_DB_HOST, TELVAR_DB_PORT, TELVAR_DB_SOCKET, TELVAR_DB_USER, TELVAR_DB_PASSWORD,
// TELVAR_DB_DRIVER, ODBCSYSINI). Without them a database test is skipped, except under CI
// (CI=true), where a missing server fails the run.
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "RawOdbc.h"

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace telvar::test {

struct ServerInfo {
    QString host;
    int port = 0;
    QString socket;
    QString user;
    QString password;
    QString driver;
    bool configured = false;
};

ServerInfo serverInfo();
bool underCI();

// ODBC connection string for the private server (or another one); empty database means none selected.
QString connectionString(const QString& database = QString());
QString connectionString(const ServerInfo& server, const QString& database);

// A database created for one test suite and dropped when the object dies.
class ScratchDatabase {
public:
    // The name is "t_" + prefix + process id, lower case, cut to the server's limit.
    explicit ScratchDatabase(const QString& prefix);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& name() const { return name_; }
    QString connectionString() const { return telvar::test::connectionString(name_); }
    // Independent connection to the scratch database, for setting up and checking data.
    RawOdbc& raw();

private:
    QString name_;
    std::unique_ptr<RawOdbc> admin_;
    std::unique_ptr<RawOdbc> raw_;
};

// Why a scratch database could not be made (server not configured or not reachable).
// Empty when the server is there.
QString serverProblem();

// Base for suites that share one scratch database:
//   class MyTest : public telvar::test::ScratchDbSuite<MyTest> {};
// The database lives from the first test of the suite to the last.
template <class Derived>
class ScratchDbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        problem_ = serverProblem();
        if (!problem_.isEmpty()) return;
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        try {
            db_ = std::make_unique<ScratchDatabase>(QString::fromUtf8(suite ? suite->name() : "suite"));
        } catch (const std::exception& e) {
            problem_ = QString::fromUtf8(e.what());
        }
    }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        if (!db_) {
            if (underCI()) FAIL() << "database server needed: " << problem_.toStdString();
            GTEST_SKIP() << "no database server: " << problem_.toStdString();
        }
    }
    static ScratchDatabase& db() { return *db_; }

    inline static std::unique_ptr<ScratchDatabase> db_;
    inline static QString problem_;
};

}  // namespace telvar::test
