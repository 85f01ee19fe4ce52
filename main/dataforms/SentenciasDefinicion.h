#pragma once
// Statements a company's definition tables hold (a view's BeforeOpen, a form's data, a field's
// lookup) run on the session's connection with the rights of whoever opens them, which may reach
// every company of the server. Only three kinds go to the server: those the program ships (its
// own view texts), those an administrator accepted on this company (table sentencias_aceptadas,
// which only the administrator's path writes and a restore empties), and plain reads, run in the
// server's read-only mode. Any other is refused, naming it; an administrator's session is asked
// first.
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

    // `plantilla`: the statement as the definition holds it (before its parameters; empty: the
    // statement itself); `sentencia`: as it is to run; `origen` names the definition in the
    // messages ("la vista 12RsMenu"). Returns the text to run (a read in its read-only form), or a
    // null QString when refused (the message was shown). Nothing to run passes as it is.
    static QString Admitir(dbaccess::TsrADO& ed, const QString& origen, const QString& plantilla, const QString& sentencia);

    // A read in the server's read-only mode, and a statement without that form (`enLectura` tells
    // whether it had it): a caller that builds a larger statement around an admitted one takes it
    // out, builds, and puts it back around the whole.
    static QString EnLectura(const QString& lectura);
    static QString SinLectura(const QString& sentencia, bool* enLectura = nullptr);
    // `antes` + the statement + `despues`, in the read-only form when the statement had it (a
    // view's query read as a derived table).
    static QString Envolver(const QString& antes, const QString& sentencia, const QString& despues);

    // One of the program's own statements.
    static bool DelPrograma(const QString& plantilla);
    // The statement's fingerprint in the table (upper-case hex SHA-256 of its normal form).
    static QString Huella(const QString& plantilla);
    // Stores the statement as accepted on `ed`'s database; false when the server refused it.
    static bool Aceptar(dbaccess::TsrADO& ed, const QString& plantilla, const QString& usuario);
};

}  // namespace telvar::dataforms
