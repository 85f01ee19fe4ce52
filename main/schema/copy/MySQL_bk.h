#pragma once
// The single-file dump: the active database as one SQL script a client can run (a commented
// header, optionally the database's DROP and CREATE, and per base table its CREATE TABLE and
// its rows as multi-row INSERTs that stay under the server's packet limit).
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::schema::MySQL_bk {

// Dumps the database of the session's connection. Failures of the file are told at the end.
void RespaldarBD(QString& strFileName, bool& IncludeCreateDB, bool& IncludeStructure, bool& IncludeData);
// The same over a given connection; false (with the reason in `error`) when the file could
// not be written whole or a table could not be read. An INSERT stays under `limitePaquete`
// bytes (0: the server's max_allowed_packet).
bool RespaldarBD(dbaccess::TsrADO& ed, const QString& strFileName, bool IncludeCreateDB, bool IncludeStructure,
                 bool IncludeData, QString* error = nullptr, qint64 limitePaquete = 0);
// The file name of the menu's test command: the program folder, "BackUP_", day, month, year,
// hour, minute and second (no leading zeros) and ".sql".
QString ArchivoEventos();

}  // namespace telvar::schema::MySQL_bk
