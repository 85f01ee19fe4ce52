#pragma once
// The server's own command-line clients against the private server, for tests that read files
// those tools write or load files through them.
#include <QString>
#include <QStringList>

namespace telvar::test {

// Runs one of the server's clients (mariadb with a script on its input, mariadb-dump with its
// output into a file); its errors on failure, else empty.
QString runServerClient(const QString& program, QStringList args, const QString& input, const QString& output = {});

}  // namespace telvar::test
