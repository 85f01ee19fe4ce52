#include "PasswordDigest.h"

#include <QCryptographicHash>

namespace telvar::ado {

QString passwordDigest(const QString& password) {
    if (password.isEmpty()) return QString();
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return QLatin1Char('*') + QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
}

}  // namespace telvar::ado
