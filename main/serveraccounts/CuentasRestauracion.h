#pragma once
// The account and scratch database a folder restore runs a backup's statements with (both named
// "tvrst_<seconds>_<random>"), the rights the restoring account must hold to make them, and the
// removal of what a killed restore left.
#include <QString>
#include <QStringList>

namespace telvar::ado {
class Connection;
}

namespace telvar::schema {

// A new name for a restore's account and scratch database.
QString NombreRestauracion();

// The global rights of `derechos` ("CREATE USER", "SELECT", ...) the connection's account lacks,
// as the server lists them for it; with `conceder`, also "GRANT OPTION" when it may not grant
// them. Empty when it holds them all.
QStringList DerechosQueFaltan(ado::Connection& cn, const QStringList& derechos, bool conceder = false);

// The scratch database's name a new database carries as its comment while its restore runs;
// empty once the restore ended (or for any other database).
QString MarcaRestauracion(ado::Connection& cn, const QString& baseDatos);

// Removes what killed restores left: the scratch databases and accounts whose restore is gone
// (no connection uses them as its account or its database, nor holds the lock of their name),
// and the new databases still marked with one of them. An account that may not see every
// connection, read the accounts or drop them leaves them, quietly.
void LimpiarSobrantes(ado::Connection& cn);

}  // namespace telvar::schema
