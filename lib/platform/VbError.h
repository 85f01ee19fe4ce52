#pragma once

#include <QString>
#include <exception>
#include <string>

namespace telvar {

// A runtime error with the number and description the error trap shows
// ("Ocurrio el error " + number + ": " + description).
class VbError : public std::exception {
public:
    VbError(int number, QString description, QString source = {});

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // The runtime's own errors, with their usual texts.
    static VbError invalidProcedureCall();   // 5
    static VbError overflow();               // 6
    static VbError divisionByZero();         // 11
    static VbError typeMismatch();           // 13
    static VbError invalidUseOfNull();       // 94

private:
    int number_;
    QString description_;
    QString source_;
    std::string what_;
};

} // namespace telvar
