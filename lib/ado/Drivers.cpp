/*
 * Lists the drivers registered with unixODBC and answers two questions from that list.
 * usableDriver compares names against a copy kept for the life of the process, while
 * mariaDbDriverKnown reads the list again at each call and searches the attributes too. When no
 * ODBC environment can be had, the list is empty and no driver counts as registered.
 */
#include "Drivers.h"

#include "OdbcSupport.h"

namespace telvar::ado {

namespace {

// Each driver unixODBC knows: its name, then its attributes, one "key=value" a line.
QStringList drivers() {
    QStringList l;
    SQLHENV env = SQL_NULL_HENV;
    try {
        env = odbc::environment();
    } catch (const std::exception&) {
        return l;
    }
    SQLCHAR name[256];
    SQLCHAR attributes[2048];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes, sizeof attributes,
                                    &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        // Attributes arrive as "key=value" texts separated by NULs.
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(name));
        const char* a = reinterpret_cast<const char*>(attributes);
        // Steps from one NUL to the next until an empty text: "A=1", "B=2" add two lines. The
        // driver manager may report a length beyond the buffer when it cuts the attributes short,
        // hence the qMin.
        for (const char* end = a + qMin<int>(attributesLength, sizeof attributes); a < end && *a; a += qstrlen(a) + 1)
            text += u'\n' + QString::fromUtf8(a);
        l << text;
    }
    return l;
}

// The names unixODBC knows, read once.
bool registered(const QString& name) {
    static const QStringList names = [] {
        QStringList n;
        for (const QString& d : drivers()) n << d.section(u'\n', 0, 0);
        return n;
    }();
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

QString usableDriver(const QString& name) {
    const QString n = name.trimmed();
    // Only an unregistered name starting with "MySQL" is replaced, and only when the MariaDB
    // driver is registered; otherwise the name goes back as given, so the connection attempt
    // reports it.
    if (!n.startsWith(QLatin1String("MySQL"), Qt::CaseInsensitive) || registered(n)) return name;
    const QString mariaDb = QString::fromLatin1(kMariaDbDriver);
    return registered(mariaDb) ? mariaDb : name;
}

bool mariaDbDriverKnown() {
    for (const QString& text : drivers())
        if (text.contains(QStringLiteral("maodbc"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("MariaDB"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("MySQL"), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace telvar::ado
