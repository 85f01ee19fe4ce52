#include "MySQL_bk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <atomic>
#include <deque>
#include <mutex>

#include "AdoEnums.h"
#include "Ask.h"
#include "Field.h"
#include "Fields.h"
#include "LecturaParalela.h"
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

// A text between single quotes with the server's escapes; line breaks as escapes so that each
// row stays on one line.
QString Entrecomillado(const QString& texto) {
    QString t = ado::sqlEscape(texto, ado::SqlQuote::Escaped);
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString Valor(const Variant& v, int tipo) {
    if (v.isNull() || v.isEmpty()) return QStringLiteral("Null");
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
    void linea(const QString& texto) { bytes(texto.toUtf8() + "\r\n"); }
    void bytes(const QByteArray& b) {
        if (ok_) ok_ = f_.write(b) == b.size();
    }
    // Appends the whole of another file.
    void anexar(const QString& ruta) {
        QFile p(ruta);
        if (!ok_ || !p.open(QIODevice::ReadOnly)) {
            ok_ = false;
            return;
        }
        QByteArray b;
        while (ok_ && !p.atEnd()) {
            b = p.read(1 << 18);
            if (b.isEmpty() && p.error() != QFileDevice::NoError) ok_ = false;
            else bytes(b);
        }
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

// The rows of a table (or of one range of its key) as INSERT statements, one line a row, a new
// statement whenever the next row would not fit the server's packet.
class Inserciones {
public:
    Inserciones(Archivo& f, const QString& tabla, qint64 paquete)
        : f_(f), cabeza_((QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" VALUES ")).toUtf8()), paquete_(paquete) {}
    void fila(QByteArray siguiente) {
        const qint64 largo = siguiente.size() + 3;
        if (fila_.isEmpty()) {
            linea(cabeza_);
            tamano_ = cabeza_.size();
        } else if (tamano_ + largo > paquete_ - kMargenPaquete) {
            // The statement would not fit the server's packet: it ends here, another begins.
            linea(fila_ + ';');
            linea(cabeza_);
            tamano_ = cabeza_.size();
        } else {
            linea(fila_ + ',');
        }
        fila_ = std::move(siguiente);
        tamano_ += largo;
    }
    void fin() {
        if (!fila_.isEmpty()) linea(fila_ + ';');
        fila_.clear();
        if (!buffer_.isEmpty()) f_.bytes(buffer_);
        buffer_.clear();
    }

private:
    void linea(const QByteArray& b) {
        buffer_ += b;
        buffer_ += "\r\n";
        if (buffer_.size() >= (1 << 18)) {
            f_.bytes(buffer_);
            buffer_.clear();
        }
    }
    Archivo& f_;
    const QByteArray cabeza_;
    const qint64 paquete_;
    qint64 tamano_ = 0;
    QByteArray fila_;
    QByteArray buffer_;
};

// A table is read this many rows at a time, in its key's order, so that a large table never
// sits whole in memory.
constexpr int kFilasPorPagina = 5000;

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
    std::mutex mProblema;  // readers note their failures from their threads
    auto anotar = [&](const QString& p) {
        std::lock_guard l(mProblema);
        problema += (problema.isEmpty() ? QString() : QStringLiteral("\r\n")) + p;
    };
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

    struct Tabla {
        QString nombre;
        QString definicion;  // empty when it could not be read
        QString error;
        QStringList columnasClave, clave;  // the primary key as named, and quoted
        QStringList partes;  // the files of its rows' ranges, joined in order
        std::atomic<long long> filas{0};
    };
    auto lista = ed.OpenRS(QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"));
    if (!lista) anotar(QStringLiteral("No se pudo leer la lista de tablas: ") + ed.LastErrorDesc());
    std::deque<Tabla> tablas;
    for (; lista && !lista->isEOF(); lista->MoveNext()) tablas.emplace_back().nombre = (*lista)[0].Value().toText();
    for (auto& t : tablas) {
        if (!IncludeStructure) break;
        if (auto def = ed.OpenRS(QStringLiteral("SHOW CREATE TABLE ") + TsrADO::Nombre(t.nombre)); def && def->RecordCount() > 0)
            t.definicion = (*def)[1].Value().toText();
        else
            t.error = QStringLiteral("No se pudo leer la estructura de la tabla ") + t.nombre + QStringLiteral(": ") + ed.LastErrorDesc();
    }
    auto estructura = [&](Tabla& t) {
        if (!IncludeStructure) return;
        const QString qn = TsrADO::Nombre(t.nombre);
        f.linea(QString());
        f.linea(QStringLiteral("#"));
        f.linea(QStringLiteral("# Estructura de la tabla ") + t.nombre);
        f.linea(QStringLiteral("#"));
        if (!IncludeCreateDB) f.linea(QStringLiteral("DROP TABLE IF EXISTS ") + qn + QLatin1Char(';'));
        if (!t.definicion.isEmpty()) f.linea(t.definicion + QLatin1Char(';'));
        else anotar(t.error);
    };
    if (!IncludeData) {
        for (auto& t : tablas) estructura(t);
    } else {
        // The rows of every table side by side on connections of their own, all from one moment
        // (inside an open transaction, on the session's connection, which sees its own changes);
        // each range of a key into a file of its own, joined in the tables' order.
        const QHash<QString, dbaccess::ClavePiezas> claves = dbaccess::ClavesPorPiezas(ed);
        QHash<QString, QPair<QString, long long>> estado;  // engine and the server's estimate of rows
        if (auto st = ed.OpenRS(QStringLiteral("SELECT TABLE_NAME, ENGINE, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                                TsrADO::Literal(ed.BaseDatosActiva())))
            for (; !st->isEOF(); st->MoveNext())
                estado.insert((*st)[0].Value().toText(), {(*st)[1].Value().toText(), (*st)[2].Value().toText().toLongLong()});
        std::vector<dbaccess::TablaPorLeer> porLeer;
        for (auto& t : tablas) {
            if (auto k = ed.OpenRS(QStringLiteral("SHOW KEYS FROM ") + TsrADO::Nombre(t.nombre) +
                                   QStringLiteral(" WHERE Key_name = 'PRIMARY'")))
                for (; !k->isEOF(); k->MoveNext()) {
                    t.columnasClave << (*k)["Column_name"].Value().toText();
                    t.clave << TsrADO::Nombre(t.columnasClave.last());
                }
            dbaccess::TablaPorLeer l;
            l.nombre = t.nombre;
            l.columnas = QStringLiteral("*");
            const auto e = estado.value(t.nombre);
            // Ranges of a whole-number key may go to several connections.
            if (claves.contains(t.nombre)) {
                l.clave = claves.value(t.nombre).columnas;
                l.porRangos = claves.value(t.nombre).entera && e.first.compare(QStringLiteral("InnoDB"), Qt::CaseInsensitive) == 0;
                l.filas = e.second;
            }
            porLeer.push_back(l);
        }
        std::mutex m;
        dbaccess::LecturaParalela lectura(ed, porLeer, ed.TransaccionIniciada() ? 0 : dbaccess::kConexionesFilas);
        lectura.Leer(
            [&](const dbaccess::ParteTabla& p) {
                Tabla& t = tablas[std::size_t(p.tabla)];
                GeneralPRG::AvisoEstado(QStringLiteral("Salvando Tabla ") + t.nombre + QStringLiteral(" Reg. ") +
                                        QString::number(t.filas + 1));
            },
            [&](const dbaccess::ParteTabla& p, ado::Connection& cn) {
                Tabla& t = tablas[std::size_t(p.tabla)];
                const QString ruta = strFileName + QStringLiteral(".%1.%2.parte").arg(p.tabla).arg(p.parte);
                {
                    std::lock_guard l(m);
                    if (t.partes.size() < p.partes) t.partes.resize(p.partes);
                    t.partes[p.parte] = ruta;
                }
                Archivo parte(ruta);
                QString error;
                try {
                    Inserciones filas(parte, TsrADO::Nombre(t.nombre), paquete);
                    const QString orden = t.clave.isEmpty() ? QString()
                                                            : QStringLiteral(" ORDER BY ") + t.clave.join(QStringLiteral(", ")) +
                                                                  QStringLiteral(" LIMIT ") + QString::number(kFilasPorPagina);
                    QString desde;  // past the last key read
                    for (;;) {
                        QStringList donde;
                        if (!p.rango.isEmpty()) donde << u'(' + p.rango + u')';
                        if (!desde.isEmpty()) donde << desde;
                        auto rs = cn.Execute(QStringLiteral("SELECT * FROM ") + TsrADO::Nombre(t.nombre) +
                                             (donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde.join(QStringLiteral(" AND "))) +
                                             orden);
                        if (!rs) break;
                        const ado::Fields campos = rs->Fields();
                        long enPagina = 0;
                        for (; !rs->isEOF(); rs->MoveNext(), ++enPagina) {
                            QString fila = QStringLiteral("(");
                            for (int c = 0; c < campos.Count(); ++c) {
                                if (c) fila += QStringLiteral(", ");
                                const ado::Field campo = campos.Item(c);
                                fila += Valor(campo.Value(), campo.Type());
                            }
                            fila += u')';
                            filas.fila(fila.toUtf8());
                        }
                        t.filas += enPagina;
                        if (t.clave.isEmpty() || enPagina < kFilasPorPagina) break;
                        rs->MoveLast();
                        QStringList valores;
                        for (const QString& c : t.columnasClave) {
                            const ado::Field campo = campos.Item(c);
                            valores << Valor(campo.Value(), campo.Type());
                        }
                        desde = QStringLiteral("(") + t.clave.join(QStringLiteral(", ")) + QStringLiteral(") > (") +
                                valores.join(QStringLiteral(", ")) + QLatin1Char(')');
                    }
                    filas.fin();
                } catch (const std::exception& e) {
                    const auto* a = dynamic_cast<const ado::AdoError*>(&e);
                    error = QStringLiteral("No se pudieron leer los datos de la tabla ") + t.nombre + QStringLiteral(": ") +
                            (a && !a->errors().isEmpty() ? a->errors().first().description : QString::fromUtf8(e.what()));
                }
                if (!parte.cerrar() && error.isEmpty())
                    error = QStringLiteral("No se pudo escribir el archivo << ") + ruta + QStringLiteral(" >>: ") + parte.error();
                if (!error.isEmpty()) anotar(error);
                return true;
            },
            [&](int k) {
                Tabla& t = tablas[std::size_t(k)];
                estructura(t);
                f.linea(QString());
                f.linea(QStringLiteral("#"));
                f.linea(QStringLiteral("# Datos de la tabla ") + t.nombre);
                f.linea(QStringLiteral("#"));
                for (const QString& parte : t.partes) {
                    f.anexar(parte);
                    QFile::remove(parte);
                }
                f.linea(QStringLiteral("#") + QString(44, QLatin1Char('-')));
            },
            true);
        for (const auto& t : tablas)
            for (const QString& parte : t.partes) QFile::remove(parte);
    }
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
