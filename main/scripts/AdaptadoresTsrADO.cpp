/*
 * Lets the script code work through the session's connection object: the SQL console runs its
 * statements and script files on it, and the table model gets its table definitions from it. Two
 * definition readers share one process-wide map guarded by a mutex. The plain reader asks the
 * server at each call and removes the kept text, while the keeping one answers from the map and
 * fills it on a miss.
 */
#include "AdaptadoresTsrADO.h"

#include "BD_ADO.h"
#include "ClassFactory.h"
#include "SesionPrg.h"
#include "frmClienteSQL.h"
#include "FilaRecordset.h"
#include "Field.h"
#include "Fields.h"
#include "Recordset.h"
#include "SqlText.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"

#include <QHash>
#include <QMutex>

namespace telvar::scripts {

namespace {

QMutex mutexDefiniciones;
QHash<QString, QString>& Definiciones() {
    static QHash<QString, QString> d;
    return d;
}

// Server, port, database and table; empty when the connection names no database.
QString LlaveDefinicion(const dbaccess::TsrADO& ed, const QString& tabla) {
    const QString base = ed.BaseDatosActiva().trimmed();
    if (base.isEmpty()) return QString();
    // Lower-cased as a whole, so names that differ only in case share one entry.
    return (ed.DireccionIP() + u':' + ed.Puerto() + u'/' + base + u'/' + tabla.trimmed()).toLower();
}

std::optional<QString> LeerDefinicion(dbaccess::TsrADO& ed, const QString& nombre) {
    return TextoDefinicion([&] { return ed.OpenRS(SentenciaShowCreate(nombre)); });
}

// The console window with the connection it works through, which lives as long as it.
struct ConexionDeConsola {
    explicit ConexionDeConsola(dbaccess::TsrADO& ed) : conexion(ed) {}
    ConexionConsolaTsrADO conexion;
};
// The order of the bases matters: the connection holder is built first, so frmClienteSQL receives
// a finished object, and it is destroyed last.
class ConsolaSesion : private ConexionDeConsola, public frmClienteSQL {
public:
    explicit ConsolaSesion(dbaccess::TsrADO& ed) : ConexionDeConsola(ed), frmClienteSQL(conexion) {}
};

}  // namespace

void RegistrarConsola() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmClienteSQL"), []() -> std::unique_ptr<QWidget> {
        // Checked when a window is made, not at registration, so the class can be registered
        // before anyone signs in.
        if (!Sesion().fmED) throw VbError(91, QStringLiteral("La consola SQL trabaja sobre la sesión: ingrese primero"));
        return std::make_unique<ConsolaSesion>(*Sesion().fmED);
    });
}

bool ConexionConsolaTsrADO::ExecuteSQL(const QString& sql, long long& filasAfectadas) {
    QString s = sql;
    int n = 0;
    const bool ok = ed_.ExecuteSQL(s, n);
    filasAfectadas = n;
    return ok;
}

QString ConexionConsolaTsrADO::ExecuteScript(const QString& archivo, bool& finalizadoOk) {
    if (!ed_.CN()) throw VbError(ed_.LastErrorNumber(), QStringLiteral("No se pudo abrir una conexión para el Script"));
    return EjecutarArchivoEnSesion(*ed_.CN(), archivo, finalizadoOk);
}

Tablas::LectorDefinicion LectorDefinicion(dbaccess::TsrADO& ed) {
    return [&ed](const QString& nombre) -> std::optional<QString> {
        const std::optional<QString> texto = LeerDefinicion(ed, nombre);
        // Removed even when the read gave no text, so the keeping reader goes to the server next
        // time.
        if (const QString llave = LlaveDefinicion(ed, nombre); !llave.isEmpty()) {
            QMutexLocker l(&mutexDefiniciones);
            Definiciones().remove(llave);
        }
        return texto;
    };
}

Tablas::LectorDefinicion LectorDefinicionGuardada(dbaccess::TsrADO& ed) {
    return [&ed](const QString& nombre) -> std::optional<QString> {
        const QString llave = LlaveDefinicion(ed, nombre);
        if (!llave.isEmpty()) {
            QMutexLocker l(&mutexDefiniciones);
            // The lock ends with this block and is not held during the server read; two threads
            // that both miss each read, and the later insert stays.
            if (const auto i = Definiciones().constFind(llave); i != Definiciones().constEnd()) return *i;
        }
        const std::optional<QString> texto = LeerDefinicion(ed, nombre);
        // A failed read is not kept, so the next call tries again.
        if (texto && !llave.isEmpty()) {
            QMutexLocker l(&mutexDefiniciones);
            Definiciones().insert(llave, *texto);
        }
        return texto;
    };
}

void OlvidarDefiniciones() {
    QMutexLocker l(&mutexDefiniciones);
    Definiciones().clear();
}

}  // namespace telvar::scripts
