#pragma once
// Errors of the data layer. Every failure is thrown as AdoError, a VbError whose number is
// the platform's (3021, 3265, ...) or, for a failure reported by the server, the provider
// failure number with the server's own diagnostics in errors().
#include <QList>
#include <QString>

#include "VbError.h"

namespace telvar::ado {

enum ErrorNumber : int {
    adErrProviderFailed = -2147467259,        // the driver or server reported an error
    adErrRowNotLocated = -2147217864,         // optimistic check: the row changed or vanished
    adErrErrorsInCommand = -2147217900,       // the command text held errors
    adErrInvalidArgument = 3001,              // wrong arguments, bad criterion
    adErrNoCurrentRecord = 3021,              // BOF or EOF, or the record was deleted
    adErrIllegalOperation = 3219,
    adErrFeatureNotAvailable = 3251,
    adErrItemNotFound = 3265,
    adErrDataConversion = 3421,
    adErrObjectInCollection = 3367,
    adErrObjectClosed = 3704,
    adErrObjectOpen = 3705,
    adErrInvalidConnection = 3709,
    adErrFileExists = 3002,                   // the file could not be created (already there)
    adErrFileFormat = 3003,                   // the file could not be read (not a recordset, damaged)
    adErrConnectionLost = 3706                // the server went away (native 2006, 2013, ...; 08S01)
};

// One entry of a connection's error list, as the driver reported it.
struct ErrorItem {
    int number = adErrProviderFailed;
    QString description;
    QString sqlState;
    int nativeError = 0;
    QString source;
};

class AdoError : public telvar::VbError {
public:
    AdoError(int number, const QString& description, QList<ErrorItem> items = {});
    const QList<ErrorItem>& errors() const { return items_; }
    // Server error number of the first diagnostic (1062, 1146, 2006 ...), 0 when none.
    int nativeError() const;
    // SQLSTATE of the first diagnostic, empty when none.
    QString sqlState() const;
    bool connectionLost() const;

private:
    QList<ErrorItem> items_;
};

// The client library refused a result of other columns than its statement was prepared for
// (its table altered since); the statement's rows stay unread until it is freed.
inline constexpr int kNewResultColumns = 2057;

// The server's connection-lost numbers and states.
bool isConnectionLost(int nativeError, const QString& sqlState);

[[noreturn]] void raise(int number, const QString& detail = QString());

}  // namespace telvar::ado
