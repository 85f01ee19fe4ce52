#include "MySQL_bk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include "AdoEnums.h"
#include "Ask.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VersionApp.h"

namespace telvar::schema::MySQL_bk {

using dbaccess::TsrADO;
using sync::SentenciasSincro;

namespace {

// Room left in a statement for its last row's end and the server's own framing.
constexpr qint64 kMargenPaquete = 1024;
// A table with a primary key is read this many rows at a time, in the key's order, so that a
// large table never sits whole in memory.
constexpr int kFilasPorPagina = 5000;

// A text between single quotes with the server's escapes; line breaks as escapes so that each
// row stays on one line.
QString Entrecomillado(const QString& texto) {
    QString t = ado::sqlEscape(texto, ado::SqlQuote::Escaped);
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString Valor(const ado::Field& f) {
    const Variant v = f.Value();
    if (v.isNull() || v.isEmpty()) return QStringLiteral("Null");
    const int tipo = f.Type();
    if (tipo == ado::adNumeric || tipo == ado::adDecimal) {
        // At least two decimals, and every one the column keeps.
        QString n = SentenciasSincro::TextoNumero(v);
        const int punto = n.indexOf(QLatin1Char('.'));
        if (punto < 0) n += QStringLiteral(".00");
        else if (n.size() - punto - 1 < 2) n += QString(2 - (n.size() - punto - 1), QLatin1Char('0'));
        return QLatin1Char('\'') + n + QLatin1Char('\'');
    }
    const auto clase = SentenciasSincro::ClaseDe(tipo);
    switch (clase) {
    case SentenciasSincro::Clase::Bytes:
    case SentenciasSincro::Clase::Fecha:
    case SentenciasSincro::Clase::FechaHora:
    case SentenciasSincro::Clase::Hora: return SentenciasSincro::ValorSQL(v, clase);
    case SentenciasSincro::Clase::Numero: {
        const QString n = SentenciasSincro::TextoNumero(v);
        return Entrecomillado(n.isEmpty() ? v.toText() : n);
    }
    default: return Entrecomillado(v.toText());
    }
}

class Archivo {
public:
    explicit Archivo(const QString& ruta) : f_(ruta) { ok_ = f_.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    void linea(const QString& texto) {
        if (!ok_) return;
        const QByteArray b = texto.toUtf8() + "\r\n";
        ok_ = f_.write(b) == b.size();
    }
    bool cerrar() {
        if (!f_.isOpen()) return false;
        const bool escrito = ok_ && f_.flush();
        f_.close();
        return escrito && f_.error() == QFileDevice::NoError;
    }
    bool ok() const { return ok_; }
    QString error() const { return f_.errorString(); }

private:
    QFile f_;
    bool ok_ = false;
};

}  // namespace

QString ArchivoEventos() {
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return QDir(ProgramFolder::path()).filePath(QStringLiteral("BackUP_%1_%2_%3_%4_%5_%6.sql")
                                                    .arg(d.day())
                                                    .arg(d.month())
                                                    .arg(d.year())
                                                    .arg(h.hour())
                                                    .arg(h.minute())
                                                    .arg(h.second()));
}

bool RespaldarBD(TsrADO& ed, const QString& strFileName, bool IncludeCreateDB, bool IncludeStructure, bool IncludeData,
                 QString* error, qint64 limitePaquete) {
    QString problema;
    auto anotar = [&](const QString& p) { problema += (problema.isEmpty() ? QString() : QStringLiteral("\r\n")) + p; };
    const QString cadena = ed.CadenaConexion();
    const int i = cadena.indexOf(QLatin1String("DATABASE="));
    QString base = i < 0 ? QString() : cadena.mid(i + 9, cadena.indexOf(QLatin1Char(';'), i + 9) - i - 9);
    if (base.isEmpty()) base = ed.BaseDatosActiva();
    const QString q = TsrADO::Nombre(base);

    Archivo f(strFileName);
    f.linea(QString());
    f.linea(QStringLiteral("#"));
    f.linea(QStringLiteral("# Respaldo creado por: ") + GeneralPRG::TituloPrograma() + QStringLiteral(" v") +
            shell::VersionApp().Ejecutable);
    f.linea(QStringLiteral("# Base datos: ") + base);
    if (auto v = ed.OpenRS(QStringLiteral("SHOW VARIABLES LIKE 'version';")); v && v->RecordCount() > 0)
        f.linea(QStringLiteral("# DBMS: MySQL v") + (*v)[1].Value().toText());
    f.linea(QStringLiteral("#"));
    // The file is UTF-8 whatever the client's default.
    f.linea(QString());
    f.linea(QStringLiteral("SET NAMES utf8mb4;"));
    if (IncludeData) {
        f.linea(QString());
        f.linea(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;"));
    }
    f.linea(QString());
    if (IncludeCreateDB) {
        f.linea(QStringLiteral("DROP DATABASE IF EXISTS ") + q + QLatin1Char(';'));
        f.linea(QStringLiteral("CREATE DATABASE ") + q + QLatin1Char(';'));
    }
    f.linea(QStringLiteral("USE ") + q + QLatin1Char(';'));

    qint64 paquete = limitePaquete > 0 ? limitePaquete : 1 << 24;
    if (limitePaquete <= 0)
        if (auto p = ed.OpenRS(QStringLiteral("SELECT @@max_allowed_packet")); p && p->RecordCount() > 0)
            paquete = std::max<qint64>((*p)[0].Value().cLngLng(), 64 * 1024);

    // A table's pages all from one moment, as its single read was.
    const bool instantanea = IncludeData && !ed.TransaccionIniciada() &&
                             ed.ExecuteSQL(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
    auto tablas = ed.OpenRS(QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"));
    if (!tablas) anotar(QStringLiteral("No se pudo leer la lista de tablas: ") + ed.LastErrorDesc());
    for (; tablas && !tablas->isEOF(); tablas->MoveNext()) {
        const QString nombre = (*tablas)[0].Value().toText();
        const QString qn = TsrADO::Nombre(nombre);
        if (IncludeStructure) {
            auto def = ed.OpenRS(QStringLiteral("SHOW CREATE TABLE ") + qn);
            f.linea(QString());
            f.linea(QStringLiteral("#"));
            f.linea(QStringLiteral("# Estructura de la tabla ") + nombre);
            f.linea(QStringLiteral("#"));
            if (!IncludeCreateDB) f.linea(QStringLiteral("DROP TABLE IF EXISTS ") + qn + QLatin1Char(';'));
            if (def && def->RecordCount() > 0)
                f.linea((*def)[1].Value().toText() + QLatin1Char(';'));
            else
                anotar(QStringLiteral("No se pudo leer la estructura de la tabla ") + nombre + QStringLiteral(": ") + ed.LastErrorDesc());
        }
        if (IncludeData) {
            f.linea(QString());
            f.linea(QStringLiteral("#"));
            f.linea(QStringLiteral("# Datos de la tabla ") + nombre);
            f.linea(QStringLiteral("#"));
            QStringList columnasClave, clave;  // as named, and quoted
            if (auto k = ed.OpenRS(QStringLiteral("SHOW KEYS FROM ") + qn + QStringLiteral(" WHERE Key_name = 'PRIMARY'")))
                for (; !k->isEOF(); k->MoveNext()) {
                    columnasClave << (*k)["Column_name"].Value().toText();
                    clave << TsrADO::Nombre(columnasClave.last());
                }
            const QString orden = clave.isEmpty() ? QString()
                                                  : QStringLiteral(" ORDER BY ") + clave.join(QStringLiteral(", ")) +
                                                        QStringLiteral(" LIMIT ") + QString::number(kFilasPorPagina);
            const QString cabeza = QStringLiteral("INSERT INTO ") + qn + QStringLiteral(" VALUES ");
            qint64 tamano = 0;
            QString fila;
            QString desde;  // past the last key read
            long n = 0;
            for (;;) {
                auto rs = ed.OpenRS(QStringLiteral("SELECT * FROM ") + qn + desde + orden);
                if (!rs) {
                    anotar(QStringLiteral("No se pudieron leer los datos de la tabla ") + nombre + QStringLiteral(": ") +
                           ed.LastErrorDesc());
                    break;
                }
                const ado::Fields campos = rs->Fields();
                long enPagina = 0;
                for (; !rs->isEOF(); rs->MoveNext(), ++enPagina) {
                    if ((++n & 1023) == 1) {
                        QCoreApplication::processEvents();
                        GeneralPRG::AvisoEstado(QStringLiteral("Salvando Tabla ") + nombre + QStringLiteral(" Reg. ") +
                                                QString::number(n));
                    }
                    QStringList valores;
                    for (int c = 0; c < campos.Count(); ++c) valores << Valor(campos.Item(c));
                    const QString siguiente = QLatin1Char('(') + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
                    const qint64 largo = siguiente.toUtf8().size() + 3;
                    if (fila.isEmpty()) {
                        f.linea(cabeza);
                        tamano = cabeza.toUtf8().size();
                    } else if (tamano + largo > paquete - kMargenPaquete) {
                        // The statement would not fit the server's packet: it ends here, another begins.
                        f.linea(fila + QLatin1Char(';'));
                        f.linea(cabeza);
                        tamano = cabeza.toUtf8().size();
                    } else {
                        f.linea(fila + QLatin1Char(','));
                    }
                    fila = siguiente;
                    tamano += largo;
                }
                if (clave.isEmpty() || enPagina < kFilasPorPagina) break;
                rs->MoveLast();
                QStringList valores;
                for (const QString& c : columnasClave) valores << Valor(campos.Item(c));
                desde = QStringLiteral(" WHERE (") + clave.join(QStringLiteral(", ")) + QStringLiteral(") > (") +
                        valores.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            if (!fila.isEmpty()) f.linea(fila + QLatin1Char(';'));
            f.linea(QStringLiteral("#") + QString(44, QLatin1Char('-')));
        }
    }
    if (instantanea) ed.ExecuteSQL(QStringLiteral("COMMIT"));
    f.linea(QString());
    f.linea(QStringLiteral("SET FOREIGN_KEY_CHECKS=1;"));
    f.linea(QString());
    if (!f.cerrar()) anotar(QStringLiteral("No se pudo escribir el archivo << ") + strFileName + QStringLiteral(" >>: ") + f.error());
    GeneralPRG::AvisoEstado(QStringLiteral("Proceso terminado"));
    if (error) *error = problema;
    return problema.isEmpty();
}

void RespaldarBD(QString& strFileName, bool& IncludeCreateDB, bool& IncludeStructure, bool& IncludeData) {
    QString error;
    if (!RespaldarBD(SesionED(), strFileName, IncludeCreateDB, IncludeStructure, IncludeData, &error))
        Ask::msgBox(QStringLiteral("El respaldo << ") + strFileName + QStringLiteral(" >> no se completó:\r\n") + error,
                    vbExclamation);
}

}  // namespace telvar::schema::MySQL_bk
