#include "LoopbackServer.h"

#include <QDeadlineTimer>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <sys/prctl.h>

namespace telvar::test {

LoopbackServer::LoopbackServer(QString address) : address_(std::move(address)) {}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::start() {
    if (running()) return;
    const QString script = qEnvironmentVariable("TELVAR_SERVER_SCRIPT");
    const ServerInfo main = serverInfo();
    if (script.isEmpty() || !main.configured)
        throw std::runtime_error("no server script (run the suite through scripts/test)");
    if (!folder_.isValid()) throw std::runtime_error("no temporary folder for a second server");
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // Killed with this process, even when it crashes: no server outlives its tests.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("source \"$0\" && server_exec \"$1\" \"$2\" \"$3\" \"$4\""), script,
                    folder_.filePath(QStringLiteral("data")), address_, QString::number(main.port),
                    folder_.filePath(QStringLiteral("run"))});
    QByteArray log;
    const QDeadlineTimer deadline(120000);
    while (!log.contains("ready for connections")) {
        if (!process_.waitForReadyRead(int(deadline.remainingTime())) && process_.state() == QProcess::NotRunning) {
            log += process_.readAll();
            throw std::runtime_error("server on " + address_.toStdString() + " did not start:\n" + log.right(3000).toStdString());
        }
        log += process_.readAll();
        if (deadline.hasExpired()) {
            kill();
            throw std::runtime_error("server on " + address_.toStdString() + " did not start in time");
        }
    }
}

void LoopbackServer::kill() {
    if (!running()) return;
    process_.kill();
    process_.waitForFinished(-1);
}

void LoopbackServer::stop() {
    if (!running()) return;
    process_.terminate();
    if (!process_.waitForFinished(60000)) kill();
}

ServerInfo LoopbackServer::info() const {
    ServerInfo s = serverInfo();
    s.host = address_;
    s.socket = folder_.filePath(QStringLiteral("run/mysqld.sock"));
    return s;
}

namespace {

std::unique_ptr<LoopbackServer>& slot(int i) {
    static std::unique_ptr<LoopbackServer> servers[2];
    return servers[i];
}

LoopbackServer& started(int i, const char* address) {
    auto& s = slot(i);
    if (!s) s = std::make_unique<LoopbackServer>(QString::fromLatin1(address));
    s->start();
    return *s;
}

}  // namespace

LoopbackServer& nodeServer() { return started(0, "127.0.0.2"); }
LoopbackServer& configurationServer() { return started(1, "127.0.0.3"); }

void stopLoopbackServers() {
    for (int i = 0; i < 2; ++i) slot(i).reset();
}

}  // namespace telvar::test
