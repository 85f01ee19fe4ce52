/*
 * Turns the environment's server details into connection texts, client program arguments and
 * scratch databases. The environment is read again at each call to serverInfo(), so nothing is
 * cached between calls. A scratch database uses two connections: one with no database selected,
 * which creates and drops it, and one inside it, opened on demand for the tests. Suites ask
 * serverProblem() first and build the database only when it returns an empty text.
 */
#include "TestSupport.h"

#include <QProcess>

#include "ClienteServidor.h"

#include "DropDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>
#include <cstdio>

namespace telvar::test {

ServerInfo serverInfo() {
    ServerInfo s;
    s.host = qEnvironmentVariable("TELVAR_DB_HOST");
    s.port = qEnvironmentVariableIntValue("TELVAR_DB_PORT");
    s.socket = qEnvironmentVariable("TELVAR_DB_SOCKET");
    s.user = qEnvironmentVariable("TELVAR_DB_USER");
    s.password = qEnvironmentVariable("TELVAR_DB_PASSWORD");
    s.driver = qEnvironmentVariable("TELVAR_DB_DRIVER", QStringLiteral("MySQL ODBC 5.1 Driver"));
    // An unset or non-numeric port reads as 0 and so counts as not configured. Socket and password
    // may be empty.
    s.configured = !s.host.isEmpty() && s.port > 0 && !s.user.isEmpty();
    return s;
}

// Returns an empty text on success, otherwise the program's error output with its exit code.
QString runServerClient(const QString& program, QStringList args, const QString& input, const QString& output) {
    const ServerInfo s = serverInfo();
    QProcess p;
    // Prepending reverses the order: the list begins with user, password and character set, so
    // position 3 is just before the caller's own arguments. The socket, or else host and port,
    // goes there.
    args.prepend(QStringLiteral("--default-character-set=utf8mb4"));
    args.prepend(QStringLiteral("--password=") + s.password);
    args.prepend(QStringLiteral("--user=") + s.user);
    if (!s.socket.isEmpty()) args.insert(3, QStringLiteral("--socket=") + s.socket);
    else args.insert(3, QStringLiteral("--host=") + s.host), args.insert(4, QStringLiteral("--port=") + QString::number(s.port));
    if (!input.isEmpty()) p.setStandardInputFile(input);
    if (!output.isEmpty()) p.setStandardOutputFile(output);
    p.start(program, args);
    p.waitForFinished(300000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
               ? QString()
               : QString::fromUtf8(p.readAllStandardError() + " (exit ") + QString::number(p.exitCode()) + QStringLiteral(")");
}

bool underCI() {
    const QString ci = qEnvironmentVariable("CI").toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

QString connectionString(const QString& database) { return connectionString(serverInfo(), database); }

QString connectionString(const ServerInfo& s, const QString& database) {
    // The port has its own arg() call because the call that takes several values at once accepts
    // only strings.
    QString cs = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;OPTION=3;CHARSET=utf8mb4;")
                     .arg(s.driver, s.host)
                     .arg(s.port)
                     .arg(s.user, s.password);
    if (!database.isEmpty()) cs += QStringLiteral("DATABASE=%1;").arg(database);
    return cs;
}

QString serverProblem() {
    const ServerInfo s = serverInfo();
    if (!s.configured) return QStringLiteral("TELVAR_DB_* not set (run the suite through scripts/test)");
    try {
        // Connecting and running a trivial query shows that the server answers, beyond the
        // settings being present.
        RawOdbc probe(connectionString());
        probe.scalar(QStringLiteral("SELECT 1"));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void dropDatabase(RawOdbc& admin, const QString& name) {
    const QString drop = QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name);
    try {
        admin.exec(drop);
        return;
    } catch (const OdbcError& e) {
        // Only this error leads to the clean-up below; any other goes to the caller.
        if (e.native != 1010) throw;
        // The data directory is a path on the server's machine. When the folder cannot be found
        // from here, the original error is thrown again.
        const QDir carpeta(QDir(admin.scalar(QStringLiteral("SELECT @@datadir"))).filePath(name));
        if (!carpeta.exists()) throw;
        QStringList quitados;
        for (const QFileInfo& f : carpeta.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const bool quitado = f.isDir() ? QDir(f.filePath()).removeRecursively() : QFile::remove(f.filePath());
            // Only what was really removed is listed in the message.
            if (quitado) quitados << f.fileName();
        }
        std::fprintf(stderr, "dropDatabase %s: %s; removed what was left: %s\n", qPrintable(name), e.what(),
                     qPrintable(quitados.join(QStringLiteral(", "))));
    }
    // Second and last try, with a failure passed on to the caller.
    admin.exec(drop);
}

ScratchDatabase::ScratchDatabase(const QString& prefix) {
    QString base = prefix.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString suffix = QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    // The prefix part is cut, never the process id, so names of parallel processes stay distinct.
    // MyTest in process 1234 gives t_mytest_1234, with 59 characters available before the suffix.
    name_ = (QStringLiteral("t_") + base).left(64 - suffix.size()) + suffix;
    admin_ = std::make_unique<RawOdbc>(telvar::test::connectionString());
    // Process ids are reused, so a database of this name may remain from an earlier run.
    admin_->exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
    admin_->exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name_));
}

ScratchDatabase::~ScratchDatabase() {
    // Closed before the drop, since an open transaction on this connection could hold a lock that
    // makes DROP DATABASE wait.
    raw_.reset();
    try {
        if (admin_) dropDatabase(*admin_, name_);
    } catch (...) {
    }
}

RawOdbc& ScratchDatabase::raw() {
    // Kept after the first call, so session settings made through it last for later calls. The
    // member connectionString() is the one called here, which selects the scratch database.
    if (!raw_) raw_ = std::make_unique<RawOdbc>(connectionString());
    return *raw_;
}

}  // namespace telvar::test
