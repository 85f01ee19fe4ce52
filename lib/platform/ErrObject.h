#pragma once
// The runtime's error object (Err): number, description and source of the last error trapped,
// Raise and Clear. One per thread; Err() gives the current thread's. Errors travel as VbError.
#include "VbError.h"

#include <QString>
#include <exception>

namespace telvar {

class ErrObject {
public:
    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    void setNumber(int n) { number_ = n; }
    void setDescription(const QString& d) { description_ = d; }
    void setSource(const QString& s) { source_ = s; }

    // Sets the fields and throws the error. An empty description takes the runtime's text for
    // the number ("Application-defined or object-defined error" when it has none).
    [[noreturn]] void raise(int number, const QString& source = QString(), const QString& description = QString());
    void clear();

    // Takes the fields from a caught error: a VbError as it is, running out of memory as 7,
    // anything else as 51 with its message.
    void set(const std::exception& error);

    // The runtime's text for an error number; empty when it has none.
    static QString standardDescription(int number);

private:
    int number_ = 0;
    QString description_;
    QString source_;
};

ErrObject& Err();

} // namespace telvar
