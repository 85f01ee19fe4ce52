// The data export of the year closing: the tables that continue into the new year, listed in
// the program's resource "DOCUMENTADOR", copied in one server-side statement each on the same
// server or row by row across servers; then what starts fresh is reset.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSet>
#include <QTemporaryDir>

#include "Ask.h"
#include "DlgPersonal.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "Provisional.h"
#include "TsrADO.h"
#include "cCrearBD.h"

namespace telvar::schema {

using dbaccess::TsrADO;

namespace {

// Decides which listed tables take part, both in the emptying and in the copy. Letter case is
// ignored, and a null or any other word leaves the table alone.
bool AccionCopia(const Variant& accion) {
    if (accion.isNull()) return false;
    const QString a = accion.toText().toUpper();
    return a == QLatin1String("EXPORTAR") || a == QLatin1String("INSERT") || a == QLatin1String("REPLACE");
}

// The list of continuing tables as a recordset, sorted by its order; nullptr when the resource
// is missing or unreadable.
ado::RecordsetPtr ListaTablas(QTemporaryDir& dir) {
    QByteArray bytes;
    if (!Provisional::LeerRecursoBytes(bytes, QStringLiteral("Documentador"), QStringLiteral("XML"))) return nullptr;
    // The recordset is opened from a path, so the resource's bytes are first written to a file in
    // the caller's temporary directory.
    const QString ruta = dir.filePath(QStringLiteral("documentador.xml"));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return nullptr;
    // Closing flushes what QFile still buffers; the recordset could otherwise read a file cut
    // short.
    f.close();
    try {
        auto rs = ado::Recordset::create();
        rs->Open(ruta);
        rs->setSort(QStringLiteral("Orden"));
        return rs;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

// Reuses the connection left by CrearEstructura when there is one. Otherwise it opens the new
// database, so the export can also run by itself, provided the database already exists.
bool cCrearBD::DestinoAbierto() {
    if (BdNueva && ED_Destino) return true;
    if (AbrirDestino(NombreNuevaBD())) return true;
    Ask::msgBox(QStringLiteral("No se pudo Abrir la Base de Datos << ") + NombreNuevaBD() + QStringLiteral(" >>"));
    return false;
}

// Runs in four stages: empty the listed tables if asked, copy them, put back the counters already
// in use, and reset what belongs to a single year. False means the closing must not go on, either
// because something essential failed or because the user said so at the end.
bool cCrearBD::ExportarDatos(bool BorrarDatos, bool /*REEMPLAZAR*/) {
    // Drops notes left by the structure copy, so the question at the end names data problems
    // alone.
    Warnings.clear();
    if (!DestinoAbierto()) return false;
    // Declared before lista so that it is destroyed after it: the directory with the XML file
    // outlives the recordset read from it.
    QTemporaryDir dir;
    auto lista = dir.isValid() ? ListaTablas(dir) : nullptr;
    if (!lista) {
        Ask::msgBox(QStringLiteral("No se pudo leer la lista de tablas a exportar (recurso XML DOCUMENTADOR)"));
        return false;
    }
    if (lista->RecordCount() == 0) return true;

    if (BorrarDatos) {
        lista->MoveLast();
        // Walks the list backwards, so a table with a later Orden is emptied before those it
        // follows.
        for (; !lista->isBOF(); lista->MovePrevious()) {
            QCoreApplication::processEvents();
            if (!AccionCopia((*lista)["Accion"].Value())) continue;
            const QString nombre = (*lista)["NombreObj"].Value().toText().toLower();
            Estado(QStringLiteral("Borrando datos de la tabla ") + nombre);
            if (!nombre.isEmpty()) Ejecutar(QStringLiteral("TRUNCATE ") + TsrADO::Nombre(nombre));
        }
    }

    // The list's order is not that of the foreign keys: they are checked again after the copy.
    Ejecutar(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    // A guard object, so the checks come back on at every way out, including the return in the
    // middle of the copy. It lives until the method ends, which also covers the TRUNCATE
    // statements of the reset; MySQL refuses to truncate a table that a foreign key refers to
    // while checks are on. Turning them on again does not examine rows already written.
    struct Revisar {
        cCrearBD* b;
        ~Revisar() { b->ED_Destino->ExecuteSQL(QStringLiteral("SET FOREIGN_KEY_CHECKS=1")); }
    } revisar{this};
    // A closing run again finds the new year's counters in use: the old year's copied over them
    // would hand out numbers the new year already gave. Each keeps the greater.
    const struct {
        const char* tabla;
        // An SQL expression rather than a plain column, so that a key of two columns can be read
        // and compared as one text: Comprobante 5 in Sucursal 2 gives 5|2.
        const char* llave;
        const char* valor;
    } contadores[] = {{"consecutivos", "Tabla", "Consecutivo"},
                      {"comprobantes_consec", "CONCAT(Comprobante, '|', Sucursal)", "ValorActual"},
                      {"resoluciones", "ID", "Consecutivo"}};
    // Runs parallel to contadores: enUso[i] holds the key and value pairs of contadores[i]. It
    // must be filled before the copy, which may overwrite these values.
    QList<QList<QPair<QString, qlonglong>>> enUso;
    for (const auto& c : contadores) {
        // Appended before the table is looked for, so a missing table still takes its place and
        // the later indexes stay aligned.
        enUso.append(QList<QPair<QString, qlonglong>>());
        const QString tabla = QString::fromLatin1(c.tabla);
        if (!ED_Destino->ExisteTabla(tabla)) continue;
        auto rs = ED_Destino->OpenRS(QStringLiteral("SELECT ") + QString::fromLatin1(c.llave) + QStringLiteral(" AS K, ") +
                                     QString::fromLatin1(c.valor) + QStringLiteral(" AS V FROM ") + tabla + QStringLiteral(" WHERE ") +
                                     QString::fromLatin1(c.valor) + QStringLiteral(" > 0"));
        if (rs)
            for (; !rs->isEOF(); rs->MoveNext()) enUso.last().append({(*rs)["K"].Value().toText(), (*rs)["V"].Value().toText().toLongLong()});
    }
    // Used when the servers differ, where tables go row by row.
    QSet<QString> copiadas;
    // The new database's guards read `meses`: the old year's closed months copied before the
    // rows would refuse them (a second close, a restored copy's). The calendar goes last.
    const auto calendario = [](const QString& nombre) { return nombre == QLatin1String("meses"); };
    // The first pass takes all but the calendar and the second takes the calendar alone.
    for (const bool ultimas : {false, true}) {
        for (lista->MoveFirst(); !lista->isEOF(); lista->MoveNext()) {
            QCoreApplication::processEvents();
            const QString listado = (*lista)["NombreObj"].Value().toText();
            const Variant accion = (*lista)["Accion"].Value();
            if (listado.isEmpty() || !AccionCopia(accion)) continue;
            const QString palabra = accion.toText().toUpper();
            // EXPORTAR becomes REPLACE, so a repeated closing overwrites rows with the same key; a
            // plain INSERT would stop at the first duplicate.
            const QString verbo = palabra == QLatin1String("EXPORTAR") ? QStringLiteral("REPLACE") : palabra;
            const QString nombre = listado.toLower();
            // For meses the test gives true, so it is skipped while ultimas is false and copied
            // when it is true; any other table goes the opposite way.
            if (calendario(nombre) != ultimas) continue;
            // A table this database never had has nothing to carry.
            if (!ED_Origen->ExisteTabla(nombre)) continue;
            Estado(QStringLiteral("Exportando tabla ") + listado);
            // One statement can read both databases only if they live on the same server;
            // otherwise the rows have to travel through the program.
            if (IPmaster != IPdestino) {
                // A table listed twice is copied once: its rows are there already.
                if (copiadas.contains(nombre)) continue;
                copiadas.insert(nombre);
                bool error = false;
                ExportarTabla(*lista, error);
                if (error) return false;
                continue;
            }
            // The target is the connection's default database and the source is qualified with the
            // old one. SELECT * pairs columns by position, so both tables need the same columns in
            // the same order, as CrearEstructura leaves them.
            const bool ok = Ejecutar(verbo + QStringLiteral(" INTO ") + TsrADO::Nombre(nombre) + QStringLiteral(" \r\nSELECT * FROM ") +
                                     TsrADO::Nombre(NombreBdMaster) + QLatin1Char('.') + TsrADO::Nombre(nombre));
            Estado((ok ? QStringLiteral("Exportando datos de la tabla ") : QStringLiteral("Error Exportando datos de la tabla ")) +
                   nombre);
            // A failed table is noted and the next one is tried; the user decides at the end
            // whether to go on without it.
            if (!ok)
                Anotar(QStringLiteral("Error Exportando datos de la tabla ") + nombre + QStringLiteral(": ") + ED_Destino->LastErrorDesc());
        }
    }

    // Raises each copied counter to the value the new year had reached. If the new year was at 57
    // and the copy brought 40, it returns to 57; if the copy brought 80, 80 stays. A key with no
    // row after the copy is not created again.
    for (int i = 0; i < int(enUso.size()); ++i) {
        const QString valor = QString::fromLatin1(contadores[i].valor);
        for (const auto& [llave, usado] : enUso[i])
            if (!Ejecutar(QStringLiteral("UPDATE ") + QString::fromLatin1(contadores[i].tabla) + QStringLiteral(" SET ") + valor +
                          QStringLiteral(" = GREATEST(IFNULL(") + valor + QStringLiteral(", 0), ") + QString::number(usado) +
                          QStringLiteral(") WHERE ") +
                          QString::fromLatin1(contadores[i].llave) + QStringLiteral(" = ") + TsrADO::Literal(llave)))
                Anotar(QStringLiteral("No se pudo conservar el consecutivo << ") + llave + QStringLiteral(" >> de la tabla ") +
                       QString::fromLatin1(contadores[i].tabla) + QStringLiteral(": ") + ED_Destino->LastErrorDesc());
    }

    // For the year 2025 anio is 25 and mesInicial is 2500, the opening month that comes before
    // 2501.
    const QString anio = AnoNuevo().right(2);
    const QString mesInicial = anio + QStringLiteral("00");
    // Used twice in the list below. Each use follows a TRUNCATE of periodos, so the table ends
    // with a single active period that spans the whole year.
    const QString periodo = QStringLiteral("INSERT INTO periodos(IdPeriodo, FechaInicial, FechaFinal, Estado) VALUES('") +
                            PeriodoInicial() + QStringLiteral("', '") + AnoNuevo() + QStringLiteral("-01-01', '") + AnoNuevo() +
                            QStringLiteral("-12-31', 'A')");
    const struct {
        QString sql;
        // The text noted when the statement fails; nullptr lets that failure pass without a note.
        const char* fallo;
    } cierre[] = {
        {QStringLiteral("TRUNCATE existencias"), "No se eliminaron Existencias"},
        {QStringLiteral("TRUNCATE periodos"), "No se eliminaron los registros de la Tabla Periodos"},
        {periodo + QStringLiteral(" /*IGNOREERROR*/ ;"), "No se creo un periodo Activo para el Nuevo Año"},
        {QStringLiteral("UPDATE parametros SET Valor = '' WHERE Variable = 'FechaProg';"),
         "No se pudo Actualizar la Variable FechaSesion para la Base de Datos Nueva"},
        {QStringLiteral("UPDATE campos SET ValorPredeterminado = '") + PeriodoInicial() +
             QStringLiteral("', Tipo = 'TEXTO' WHERE NomCampo = 'IdPeriodo';"),
         nullptr},
        {QStringLiteral("TRUNCATE periodos"), "No se eliminaron los registros de la Tabla Periodos"},
        {periodo, "No se creo un periodo Activo para el Nuevo Año"},
        // The copied calendar is the old year's: the new year's months, all open, and its opening
        // month, or the first sign-in would work in the old year.
        {QStringLiteral("DELETE m FROM meses m JOIN meses o ON o.CodMes = m.CodMes AND o.IdMes > m.IdMes"),
         "No se pudieron crear los Meses del Nuevo Año"},
        {QStringLiteral("UPDATE meses SET IdMes = CONCAT('") + anio + QStringLiteral("', CodMes), Estado = 'A' ORDER BY IdMes DESC"),
         "No se pudieron crear los Meses del Nuevo Año"},
        {QStringLiteral("UPDATE parametros SET Valor = '") + mesInicial + QStringLiteral("' WHERE Variable = 'MesInicial'"),
         "No se pudo Actualizar la Variable MesInicial para la Base de Datos Nueva"},
        {QStringLiteral("UPDATE empresas SET MesIni = '") + mesInicial + QStringLiteral("'"),
         "No se pudo Actualizar el Mes Inicial de la Empresa en la Base de Datos Nueva"},
    };
    // The order of the list counts. For meses, the DELETE keeps the lowest IdMes of each CodMes,
    // so of 2401 and 2501 with CodMes 01 the first remains. The UPDATE then builds IdMes from the
    // year and CodMes, which would give two equal ids had both rows stayed.
    for (const auto& c : cierre)
        if (!Ejecutar(c.sql) && c.fallo) Anotar(QString::fromUtf8(c.fallo));
    // Warnings holds what the copy, the counters and the reset have noted since the start of this
    // method.
    if (Warnings.isEmpty()) return true;
    // The rows named were not copied: going on carries the balances without them.
    return Ask::msgBox(QStringLiteral("Ocurrieron los siguientes errores Exportando Datos\r\n") + Warnings +
                           QStringLiteral("\r\nLos datos nombrados no quedaron en la Base de Datos Nueva << ") + NombreNuevaBD() +
                           QStringLiteral(" >>.\r\n¿Desea continuar el Cierre del Año sin ellos? (No: el cierre se detiene; "
                                          "corrija la causa y ejecute de nuevo \"Cerrar Año\")"),
                       vbYesNo | vbQuestion, QStringLiteral("Cerrar Año")) == vbYes;
}

// Copies one table row by row, for servers that cannot see each other. HayError is raised when the
// fields cannot be read or the user stops at a failed row; the other early returns leave it false,
// and the export continues with the next table.
void cCrearBD::ExportarTabla(ado::Recordset& lista, bool& HayError) {
    if (lista["TipoObj"].Value().toText().toUpper() != QLatin1String("TABLE")) return;
    const QString nombre = lista["NombreObj"].Value().toText().toLower();
    const QString accion = lista["Accion"].Value().toText().toUpper();
    auto campos = ED_Origen->OpenRS(QStringLiteral("SHOW FIELDS FROM ") + TsrADO::Nombre(nombre) + QLatin1Char(';'));
    if (!campos) {
        Ask::msgBox(QStringLiteral("No se pudo obtener la Structura de la Tabla << ") + nombre + QStringLiteral(" >>"));
        HayError = true;
        return;
    }
    if (campos->RecordCount() == 0) return;
    // Maps each column name to its kind as given by TipoColumna; SentenciaInsert receives it to
    // write the values of a row.
    QHash<QString, QString> tipos;
    bool llave = false;
    for (; !campos->isEOF(); campos->MoveNext()) {
        tipos.insert((*campos)["Field"].Value().toText(), TipoColumna((*campos)["Type"].Value().toText()));
        const QString k = (*campos)["Key"].Value().toText();
        // One column marked PRI or UNI is enough; llave stays true once it has been found.
        llave = llave || k == QLatin1String("PRI") || k == QLatin1String("UNI");
    }
    // REPLACE finds the row to overwrite through a primary or unique key. Without one it would add
    // the same rows again at each closing, so the table is left out.
    if (accion == QLatin1String("REPLACE") && !llave) {
        Ask::msgBox(QStringLiteral("La tabla << ") + nombre + QStringLiteral(" >> No tiene una Llave Unica"));
        return;
    }
    auto filas = ED_Origen->OpenRS(QStringLiteral("SELECT * FROM ") + TsrADO::Nombre(nombre));
    if (!filas || filas->RecordCount() == 0) return;
    QStringList nombres;
    const ado::Fields fs = filas->Fields();
    for (int i = 0; i < fs.Count(); ++i) nombres << TsrADO::Nombre(fs.Item(i).Name());
    // Built once from the recordset itself and reused for each row, so the names follow the order
    // in which the values are read.
    const QString columnas = QLatin1Char('(') + nombres.join(QStringLiteral(", ")) + QLatin1Char(')');
    long saltadas = 0;
    for (; !filas->isEOF(); filas->MoveNext()) {
        const QString sql = SentenciaInsert(*filas, TsrADO::Nombre(nombre), columnas, tipos);
        QCoreApplication::processEvents();
        if (ModoDepuracion && !sql.isEmpty()) DlgPersonal::MostrarTexto(sql);
        // No statement could be made for this row, so it is counted as not copied and nothing is
        // sent.
        if (sql.isEmpty()) {
            ++saltadas;
        } else if (!Ejecutar(sql)) {
            const int r = DlgPersonal::MensajePersonal(
                QString(), QStringLiteral("No se pudo insertar un Registro.\r\nSi desea ver la Sentencia haga click en el logo"),
                QStringLiteral("Ignorar; Cancelar"), 1, 0, 6000, 0, ED_Destino->LastErrorSQL());
            // Answer 1 ends the whole export through HayError. Any other answer counts the row as
            // skipped and goes on with the next.
            if (r == 1) {
                HayError = true;
                return;
            }
            ++saltadas;
        }
        // processEvents above lets the window react during a long copy, so Cancelar can change
        // between rows. Leaving by break still reaches the note on skipped rows.
        if (Cancelar) break;
    }
    // One note per table with the total, instead of one per row, keeps the final question
    // readable.
    if (saltadas > 0)
        Anotar(QStringLiteral("Tabla << ") + nombre + QStringLiteral(" >>: ") + QString::number(saltadas) +
               QStringLiteral(" registro(s) no copiados"));
}

}  // namespace telvar::schema
