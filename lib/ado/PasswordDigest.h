#pragma once
// The server's digest of a password, made here so that only the digest travels in a statement.
#include <QString>

namespace telvar::ado {

// "*" and 40 upper-case hexadecimal digits (SHA-1 of SHA-1), as PASSWORD() gives it; empty for
// an empty password, as the server gives it too.
QString passwordDigest(const QString& password);

}  // namespace telvar::ado
