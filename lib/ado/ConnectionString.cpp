#include "ConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace telvar::ado {
namespace {

// The driver's option bit for the compressed protocol.
constexpr qulonglong CompressedProtocol = 2048;
// The driver's option bit that has its client library read option files (group "odbc").
constexpr qulonglong ReadOptionFiles = 65536;

QStringList aliases(const QString& key) {
    const QString k = key.toUpper();
    if (k == QLatin1String("SERVER") || k == QLatin1String("HOST")) return {QStringLiteral("SERVER"), QStringLiteral("HOST")};
    if (k == QLatin1String("DATABASE") || k == QLatin1String("DB")) return {QStringLiteral("DATABASE"), QStringLiteral("DB")};
    if (k == QLatin1String("UID") || k == QLatin1String("USER")) return {QStringLiteral("UID"), QStringLiteral("USER")};
    if (k == QLatin1String("PWD") || k == QLatin1String("PASSWORD")) return {QStringLiteral("PWD"), QStringLiteral("PASSWORD")};
    return {k};
}

}  // namespace

bool isLocalServer(const QString& server) {
    const QString s = server.trimmed().toLower();
    if (s.isEmpty() || s == QLatin1String("localhost") || s == QLatin1String("::1") || s == QLatin1String("[::1]") ||
        s == QLatin1String("0:0:0:0:0:0:0:1") || s.startsWith(QLatin1String("127.")))
        return true;
    return s == QSysInfo::machineHostName().toLower();
}

QString odbcValue(const QString& v) {
    static const QString special = QStringLiteral(";{}=");
    bool plain = v.trimmed() == v;
    for (QChar c : v)
        if (special.contains(c)) plain = false;
    if (plain) return v;
    QString s = v;
    s.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + s + QLatin1Char('}');
}

ConnectionString::ConnectionString(const QString& text) : text_(text) {
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(';') || text[i].isSpace())) ++i;
        if (i >= n) break;
        int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0) break;
        QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' ')) ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('{')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('}')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i] != QLatin1Char(';')) ++i;
        } else {
            int semi = text.indexOf(QLatin1Char(';'), i);
            if (semi < 0) semi = n;
            value = text.mid(i, semi - i).trimmed();
            i = semi;
        }
        if (!key.isEmpty()) pairs_.append({key, value});
    }
}

bool ConnectionString::contains(const QString& key) const {
    const QStringList names = aliases(key);
    for (const auto& p : pairs_)
        if (names.contains(p.first.toUpper())) return true;
    return false;
}

QString ConnectionString::value(const QString& key) const {
    const QStringList names = aliases(key);
    QString found;
    for (const auto& p : pairs_)
        if (names.contains(p.first.toUpper())) found = p.second;  // the last one wins
    return found;
}

void useClientOptionFile() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A folder of this process only. The library reads the file of $MYSQL_HOME or
        // $MARIADB_HOME after the system's: ours takes in the user's own first and then says its
        // last word on LOCAL. ~/.my.cnf is read after all of them, so a connection never relies
        // on this alone (Connection::Open asks the server what the library announced).
        static std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/telvar-client-XXXXXX"));
        if (!folder->isValid()) return;
        const QString mine = folder->filePath(QStringLiteral("my.cnf"));
        QByteArray text;
        QStringList theirs;
        for (const char* name : {"MYSQL_HOME", "MARIADB_HOME"}) {
            const QString dir = qEnvironmentVariable(name);
            if (dir.isEmpty()) continue;
            const QString file = QDir(dir).filePath(QStringLiteral("my.cnf"));
            if (!theirs.contains(file) && QFileInfo(file).isReadable()) theirs << file;
        }
        for (const QString& file : theirs) text += "!include " + QFile::encodeName(file) + '\n';
        text += "[odbc]\nlocal-infile=0\n";
        QFile f(mine);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return;
        f.close();
        const QByteArray path = QFile::encodeName(folder->path());
        ::setenv("MYSQL_HOME", path.constData(), 1);
        ::setenv("MARIADB_HOME", path.constData(), 1);
    });
}

QString ConnectionString::driverText() const {
    QString out;
    const bool local = isLocalServer(value(QStringLiteral("SERVER")));
    const QString driver = value(QStringLiteral("DRIVER"));
    const bool mysql = driver.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
                       driver.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
    bool option = false;
    for (const auto& p : pairs_) {
        const QString k = p.first.toUpper();
        // The provider keys of the original texts mean nothing to an ODBC driver.
        // The session always talks utf8mb4: the quoting of every statement relies on it.
        if (k == QLatin1String("PROVIDER") || k == QLatin1String("CHARSET")) continue;
        // LOCAL and the option files are the program's to set.
        if (mysql && (k == QLatin1String("USE_MYCNF") || k == QLatin1String("NOLOCALINFILE"))) continue;
        QString v = odbcValue(p.second);
        if (k == QLatin1String("OPTION") || k == QLatin1String("OPTIONS")) {
            bool ok = false;
            qulonglong bits = p.second.trimmed().toULongLong(&ok);
            // Compression costs both ends CPU on every packet and saves nothing on this
            // machine's own server: it stays a setting for remote ones.
            if (ok && local) bits &= ~CompressedProtocol;
            if (mysql) {
                bits |= ReadOptionFiles;
                option = true;
            }
            if (ok || mysql) v = QString::number(bits);
        }
        if (k == QLatin1String("DRIVER") && !v.startsWith(QLatin1Char('{'))) v = QLatin1Char('{') + v + QLatin1Char('}');
        out += p.first + QLatin1Char('=') + v + QLatin1Char(';');
    }
    if (mysql && !option) out += QStringLiteral("OPTION=") + QString::number(ReadOptionFiles) + u';';
    // Drivers that know the key turn LOCAL off before any option file is read; the installed
    // one takes it from the program's option file.
    if (mysql) out += QStringLiteral("NOLOCALINFILE=1;");
    out += QStringLiteral("CHARSET=utf8mb4;");
    return out;
}

}  // namespace telvar::ado
