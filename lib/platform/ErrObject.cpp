#include "ErrObject.h"

#include <new>

namespace telvar {

ErrObject& Err() {
    thread_local ErrObject err;
    return err;
}

QString ErrObject::standardDescription(int number) {
    switch (number) {
    case 3: return QStringLiteral("Return without GoSub");
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 51: return QStringLiteral("Internal error");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 70: return QStringLiteral("Permission denied");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 94: return QStringLiteral("Invalid use of Null");
    case 380: return QStringLiteral("Invalid property value");
    case 424: return QStringLiteral("Object required");
    case 429: return QStringLiteral("ActiveX component can't create object");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 440: return QStringLiteral("Automation error");
    case 457: return QStringLiteral("This key is already associated with an element of this collection");
    default: return QString();
    }
}

void ErrObject::raise(int number, const QString& source, const QString& description) {
    number_ = number;
    source_ = source;
    description_ = description;
    if (description_.isEmpty()) description_ = standardDescription(number);
    if (description_.isEmpty()) description_ = QStringLiteral("Application-defined or object-defined error");
    throw VbError(number_, description_, source_);
}

void ErrObject::clear() {
    number_ = 0;
    description_.clear();
    source_.clear();
}

void ErrObject::set(const std::exception& error) {
    if (const auto* vb = dynamic_cast<const VbError*>(&error)) {
        number_ = vb->number();
        description_ = vb->description();
        source_ = vb->source();
    } else if (dynamic_cast<const std::bad_alloc*>(&error)) {
        number_ = 7;
        description_ = standardDescription(7);
        source_.clear();
    } else {
        number_ = 51;
        description_ = QString::fromUtf8(error.what());
        source_.clear();
    }
}

}  // namespace telvar
