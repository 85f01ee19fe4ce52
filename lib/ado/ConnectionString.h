#pragma once
// "KEY=value;KEY={value with ; inside};..." as the connection texts of the system are written.
// Keys compare without regard to case; the text is kept as given. A braced value ends at a
// single "}"; "}}" inside stands for "}".
#include <QList>
#include <QPair>
#include <QString>

namespace telvar::ado {

// A value as it goes into a connection text: as it is when plain, else between braces with "}"
// doubled, so no value can end itself or add a key. Every builder of connection texts uses it.
QString odbcValue(const QString& value);

// Points the MariaDB client library at the program's own option file, once per process, before
// its first connection of any kind (the library looks for its option files once, when it
// starts). The user's own MYSQL_HOME or MARIADB_HOME file is still read, from ours; after it,
// group "odbc" (read by driver connections that ask for option files) turns LOCAL off.
void useClientOptionFile();

// Whether a SERVER value names this machine (empty, localhost, a loopback address, its host name).
bool isLocalServer(const QString& server);

class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const QString& text);

    const QString& text() const { return text_; }
    bool contains(const QString& key) const;
    // Value of the key (braces removed), or of its usual alias (SERVER/HOST, DATABASE/DB,
    // UID/USER, PWD/PASSWORD); empty when absent.
    QString value(const QString& key) const;
    const QList<QPair<QString, QString>>& pairs() const { return pairs_; }

    // The text handed to the driver: the caller's keys, each value braced when it needs it, and
    // always CHARSET=utf8mb4 (a CHARSET of the caller's text never reaches the driver). A local
    // server gets the OPTION bits without the compressed protocol. For the MySQL family the
    // driver's client library reads the program's own option file and LOCAL is off.
    QString driverText() const;

private:
    QString text_;
    QList<QPair<QString, QString>> pairs_;
};

}  // namespace telvar::ado
