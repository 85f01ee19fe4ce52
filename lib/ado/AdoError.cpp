/*
 * Turns the data layer's failure numbers into exceptions with a fixed Spanish text, and answers
 * questions about the server diagnostics an exception carries. raise() looks up the text, adds the
 * caller's detail and throws without diagnostics; a failure that has them builds the exception
 * directly. The single-value accessors look at the first diagnostic alone, while the
 * lost-connection test goes through the whole list.
 */
#include "AdoError.h"

namespace telvar::ado {
namespace {

QString standardText(int number) {
    switch (number) {
    case adErrInvalidArgument:
        return QStringLiteral("Los argumentos son del tipo equivocado, están fuera del intervalo aceptable o están en conflicto unos con otros.");
    case adErrNoCurrentRecord:
        return QStringLiteral("BOF o EOF es True, o el actual registro se eliminó. La operación solicitada requiere un registro actual.");
    case adErrIllegalOperation:
        return QStringLiteral("La operación solicitada no está permitida en este contexto.");
    case adErrFeatureNotAvailable:
        return QStringLiteral("El objeto o el proveedor no puede realizar la operación solicitada.");
    case adErrItemNotFound:
        return QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre o al ordinal solicitado.");
    case adErrDataConversion:
        return QStringLiteral("El valor no es del tipo adecuado para la operación.");
    case adErrObjectInCollection:
        return QStringLiteral("El objeto ya está en la colección. No se puede agregar.");
    case adErrObjectClosed:
        return QStringLiteral("No se permite realizar esta operación si el objeto está cerrado.");
    case adErrObjectOpen:
        return QStringLiteral("No se permite realizar esta operación si el objeto está abierto.");
    case adErrInvalidConnection:
        return QStringLiteral("La conexión no se puede usar para realizar esta operación. Está cerrada o no es válida en este contexto.");
    case adErrFileExists:
        return QStringLiteral("No se puede crear el archivo: ya existe.");
    case adErrFileFormat:
        return QStringLiteral("El archivo no contiene un conjunto de registros válido.");
    case adErrConnectionLost:
        return QStringLiteral("Se perdió la conexión con el servidor.");
    case adErrRowNotLocated:
        return QStringLiteral("No se encuentra la fila para su actualización. Algunos valores pueden haber cambiado desde la última vez que se leyeron.");
    // Any number without a text of its own ends here, the provider failure among them, so raise()
    // accepts every number.
    default:
        return QStringLiteral("Error de la capa de datos.");
    }
}

}  // namespace

// The list is taken by value and moved in, so the exception owns its diagnostics and they outlive
// the handle they were read from.
AdoError::AdoError(int number, const QString& description, QList<ErrorItem> items)
    : VbError(number, description, QStringLiteral("TelvarADO")), items_(std::move(items)) {}

// Zero also for errors thrown by raise(), so it means "no server number", not success.
int AdoError::nativeError() const { return items_.isEmpty() ? 0 : items_.first().nativeError; }

QString AdoError::sqlState() const { return items_.isEmpty() ? QString() : items_.first().sqlState; }

// The number is tested first because an error from raise() has no diagnostics to search. A
// provider failure whose second diagnostic is 2013 counts as lost too, though nativeError() gives
// the first one's number.
bool AdoError::connectionLost() const {
    if (number() == adErrConnectionLost) return true;
    for (const auto& e : items_)
        if (isConnectionLost(e.nativeError, e.sqlState)) return true;
    return false;
}

// Either sign is enough: state 08S01 with native number 0 is a lost connection. It takes bare
// values so that driver diagnostics can be judged before an exception is built from them.
bool isConnectionLost(int nativeError, const QString& sqlState) {
    // 2006/2013/2055: server gone or lost; 5013/5014: the client library could not read or
    // write the socket; 1927: this connection was killed; 4031: dropped for inactivity.
    return nativeError == 2006 || nativeError == 2013 || nativeError == 2055 || nativeError == 5013 ||
           nativeError == 5014 || nativeError == 1927 || nativeError == 4031 ||
           sqlState == QLatin1String("08S01") || sqlState == QLatin1String("08003");
}

// Does not return. With 3265 and the detail "codigo" the message is the standard sentence followed
// by " (codigo)"; an empty detail adds no brackets.
void raise(int number, const QString& detail) {
    QString text = standardText(number);
    if (!detail.isEmpty()) text += QStringLiteral(" (") + detail + QLatin1Char(')');
    throw AdoError(number, text);
}

}  // namespace telvar::ado
