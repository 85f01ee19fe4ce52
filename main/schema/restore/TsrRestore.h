#pragma once
// Restores a backup folder (script.sql, the table index and one row file per table) into a new
// database: tables in the order of their foreign keys, level by level, their rows by the data
// layer's bulk loader, then the script's sections of temporary tables, functions, views,
// procedures and triggers. It works on a connection of its own: the caller's stays where it is.
// Progress goes out in the "#000¬" / "#001¬" / "#002¬" protocol: stages through MsgStatusP,
// items through MsgStatusS.
#include <QObject>
#include <QString>

namespace telvar::ado {
class Connection;
}
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::schema {

class TsrRestore : public QObject {
    Q_OBJECT
public:
    explicit TsrRestore(QObject* parent = nullptr);

    // The caller's connection: its server, port and account are the restore's.
    dbaccess::TsrADO* ED = nullptr;

    // NombreBD empty: the backup's own. Returns the name used in NombreBD.
    void Restore(const QString& RutaBackUP, bool FormatoXML, QString& NombreBD, bool IncluyeCreateDB, bool IncluyeDatos,
                 bool IncluyeTablas = true, bool IncluyeVistas = true, bool IncluyeProcedimientos = true,
                 bool IncluyeFunciones = true, bool IncluyeTriggers = true);
    // The CREATE TABLE text of one table in the tables block, up to its "#FILE" line or the
    // next statement; empty when it is not there.
    static QString StrDT(const QString& datos, const QString& tabla);
    // The text between a block's header and the next header present (or the end).
    static QString Bloque(const QString& script, const QString& encabezado);

    // Seconds the server may take over one statement of the restore. A full disk (or a lock
    // held elsewhere) makes a statement wait without end: past this the restore stops, says
    // so and leaves nothing of itself.
    int LimiteSentencia = 1200;

    // What the last run reported (also shown to the user).
    QString Reporte;
    // The last run restored every table, row and object it was asked for.
    bool Restaurado = false;

private:
    // The scratch database's tables into `destino` by RENAME; its views, routines and triggers
    // made again there by the program's statements from the server's own texts, their definer
    // (`definidorTemporal`, the restore's account) put to a locked account holding the company
    // account's rights on `destino` only ("tvobj_" and a digest of the name). False, with the
    // report in `informe`, when something did not come; `movida` when every step was tried
    // (the tables moved and the objects' account ready), whatever of the objects failed.
    static bool Trasladar(ado::Connection& cn, const QString& temporal, const QString& destino, const QString& definidorTemporal,
                          QString& informe, bool& movida);

signals:
    void MsgStatusP(const QString& Msg);
    void MsgStatusS(const QString& Msg);
};

}  // namespace telvar::schema
