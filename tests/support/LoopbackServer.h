#pragma once
// A second MariaDB server for the tests that need one of their own (a branch node, the central
// configuration server): another loopback address on the main server's port, with its own data
// folder and socket, started by scripts/lib/server.sh. The test process owns it: the server dies
// with the process whatever happens, and may be killed and started again on the same data.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "TestSupport.h"

namespace telvar::test {

class LoopbackServer {
public:
    explicit LoopbackServer(QString address);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Starts the server (creating its data folder on first use) and returns when it takes
    // connections; throws std::runtime_error with the server's log when it cannot start.
    void start();
    // As a crash would: no shutdown, the data folder left as it is.
    void kill();
    // A clean shutdown.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // The main server's details with this server's address and socket.
    ServerInfo info() const;

private:
    QString address_;
    QTemporaryDir folder_;
    QProcess process_;
};

// The node's server (127.0.0.2) and the configuration server (127.0.0.3) of this test process,
// each started at its first use; every one still running is stopped when the tests end. They take
// the main server's port, so two programs on one server share their addresses: such a program
// takes the CTest resource lock telvar_loopback_servers or runs on a server of its own
// (telvar_test OWN_SERVER). 127.0.0.4 is the documents tests' second database, owned by its one
// suite, 127.0.0.5 the backup tests' server that goes away.
LoopbackServer& nodeServer();
LoopbackServer& configurationServer();
void stopLoopbackServers();

}  // namespace telvar::test
