#include "ConnectionString.h"

#include <QSysInfo>

namespace telvar::ado {
namespace {

// The driver's option bit for the compressed protocol.
constexpr qulonglong CompressedProtocol = 2048;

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

QString ConnectionString::driverText() const {
    QString out;
    const bool local = isLocalServer(value(QStringLiteral("SERVER")));
    for (const auto& p : pairs_) {
        const QString k = p.first.toUpper();
        // The provider keys of the original texts mean nothing to an ODBC driver.
        // The session always talks utf8mb4: the quoting of every statement relies on it.
        if (k == QLatin1String("PROVIDER") || k == QLatin1String("CHARSET")) continue;
        QString v = odbcValue(p.second);
        // Compression costs both ends CPU on every packet and saves nothing on this machine's own
        // server: it stays a setting for remote ones.
        if ((k == QLatin1String("OPTION") || k == QLatin1String("OPTIONS")) && local) {
            bool ok = false;
            const qulonglong bits = p.second.trimmed().toULongLong(&ok);
            if (ok) v = QString::number(bits & ~CompressedProtocol);
        }
        if (k == QLatin1String("DRIVER") && !v.startsWith(QLatin1Char('{'))) v = QLatin1Char('{') + v + QLatin1Char('}');
        out += p.first + QLatin1Char('=') + v + QLatin1Char(';');
    }
    out += QStringLiteral("CHARSET=utf8mb4;");
    return out;
}

}  // namespace telvar::ado
