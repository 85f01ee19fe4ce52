#pragma once
// Readable gtest output for Qt text values (QString's printer comes with the test support).
#include <QStringList>
#include <ostream>

#include "TestSupport.h"

inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
