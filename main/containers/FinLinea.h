#pragma once

#include <QString>

namespace telvar::containers {

// Line end of the messages and files these tools write, as the users' other programs read them.
inline const QString kCrLf = QStringLiteral("\r\n");

}  // namespace telvar::containers
