#pragma once
// A plain SQL script as the command-line client reads it (a server dump, a maintenance script):
// statements cut where the server would cut them, DELIMITER lines obeyed, and each statement
// sent as the file's bytes in the character set the script declares. The restore of a plain
// file and the SQL console's script loader read scripts through it.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "Connection.h"
#include "SqlStatementCheck.h"

namespace telvar::dbaccess {

class ScriptSql {
public:
    // Throws VbError 53 when the file cannot be read, 62 when its last statement has no end.
    static ScriptSql Leer(const QString& archivo);

    // The statements without the comments before them, one character a byte of the file.
    const QStringList& Sentencias() const { return sentencias_; }
    const QList<ado::SqlStatementKind>& Tipos() const { return tipos_; }
    // Some statement makes, changes or locks objects (not rows alone; the statements that only
    // speed a load do not count).
    bool HaceObjetos() const { return objetos_; }
    // Statement k only speeds a load: LOCK or UNLOCK TABLES, ALTER TABLE ... DISABLE or ENABLE
    // KEYS, as a dump writes around its rows. Inside a transaction they would end it.
    bool AyudaDeCarga(qsizetype k) const { return ayudas_.contains(k); }
    // Some statement picks or makes a database.
    bool EligeBase() const { return eligeBase_; }

    // Runs statement k: SET NAMES as the variables it stands for (the driver refuses the
    // statement itself), the rest as their bytes; a file that sets no character set and is not
    // UTF-8 is the older system's, read as Windows-1252.
    void Ejecutar(ado::Connection& cn, qsizetype k) const;

private:
    QStringList sentencias_;
    QList<ado::SqlStatementKind> tipos_;
    QSet<qsizetype> ayudas_;
    bool objetos_ = false, eligeBase_ = false, antiguo_ = false;
};

// The session settings a script may change (character sets, time zone, SQL mode, key checks,
// notes) and the database, as they were when this was made; Restaurar puts them back.
class SesionScript {
public:
    explicit SesionScript(ado::Connection& cn);
    // The database of the session, empty when none.
    const QString& Base() const { return base_; }
    // The statement that puts the settings back.
    const QString& Sentencia() const { return sentencia_; }
    void Restaurar(ado::Connection& cn) const;

private:
    QString base_, sentencia_;
};

}  // namespace telvar::dbaccess
