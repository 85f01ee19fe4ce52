#pragma once
// Statements a company's definition tables hold (a view's BeforeOpen) run on the session's
// connection with the rights of whoever opens them, which may reach every company of the server.
// Only three kinds go to the server: those the program ships (its own view texts), those an
// administrator accepted on this company (table sentencias_aceptadas, which only the
// administrator's path writes and a restore empties), and plain reads, run in the server's
// read-only mode. Any other is refused, naming it; an administrator's session is asked first.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::dataforms {

class SentenciasDefinicion {
public:
    // The table of the accepted statements, and its definition for a company made before it.
    static const char* const kTabla;
    static QString DefinicionTabla();

    // `plantilla`: the statement as the definition holds it (before its parameters); `sentencia`:
    // as it is to run; `origen` names the definition in the messages ("la vista 12RsMenu").
    // Returns the text to run (a read in its read-only form), or a null QString when refused
    // (the message was shown). A caller that keeps the statement to run later, where it cannot
    // take the read-only form, passes `formaLectura` false: a read is then refused or asked like
    // any other.
    static QString Admitir(dbaccess::TsrADO& ed, const QString& origen, const QString& plantilla, const QString& sentencia,
                           bool formaLectura = true);

    // One of the program's own statements.
    static bool DelPrograma(const QString& plantilla);
    // The statement's fingerprint in the table (upper-case hex SHA-256 of its normal form).
    static QString Huella(const QString& plantilla);
    // Stores the statement as accepted on `ed`'s database; false when the server refused it.
    static bool Aceptar(dbaccess::TsrADO& ed, const QString& plantilla, const QString& usuario);
};

}  // namespace telvar::dataforms
