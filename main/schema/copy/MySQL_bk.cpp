#include "MySQL_bk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "AdoEnums.h"
#include "Ask.h"
#include "Cp1252.h"
#include "Field.h"
#include "Fields.h"
#include "LecturaParalela.h"
#include "GeneralPRG.h"
#include "InvariantText.h"
#include "LargeBlocks.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RowFile.h"
#include "SentenciasSincro.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbDate.h"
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
    // A bit as a bit literal: a quoted text would be its characters' bytes.
    if (tipo == ado::adBoolean) return v.cBool() ? QStringLiteral("b'1'") : QStringLiteral("b'0'");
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

// A file written through its descriptor; the first failure is kept and stops the writing.
// A link is never followed: the chosen file is refused when it is one, and a working file
// (`nuevo`) is made afresh, so one planted under its name makes the dump fail, not write
// elsewhere.
class Archivo {
public:
    explicit Archivo(const QString& ruta, bool nuevo = false) {
        const QByteArray n = QFile::encodeName(ruta);
        if (nuevo) ::unlink(n.constData());
        fd_ = ::open(n.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (nuevo ? O_EXCL : O_TRUNC), 0666);
        if (fd_ < 0) error_ = errno;
    }
    ~Archivo() {
        if (fd_ >= 0) ::close(fd_);
    }
    Archivo(const Archivo&) = delete;
    Archivo& operator=(const Archivo&) = delete;
    void linea(const QString& texto) { bytes(texto.toUtf8() + "\r\n"); }
    void bytes(const QByteArray& b) { bytes(b.constData(), b.size()); }
    void bytes(const char* b, qint64 n) {
        while (ok() && n > 0) {
            const ssize_t k = ::write(fd_, b, std::size_t(n));
            if (k < 0) {
                if (errno != EINTR) error_ = errno;
                continue;
            }
            b += k;
            n -= k;
        }
    }
    // Appends the whole of another file, copied by the kernel where it can.
    void anexar(const QString& ruta) {
        if (!ok()) return;
        const int p = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
        if (p < 0) {
            error_ = errno;
            return;
        }
        bool kernel = true;
        std::vector<char> b;
        while (ok()) {
            ssize_t k = kernel ? ::copy_file_range(p, nullptr, fd_, nullptr, 1 << 30, 0) : ::read(p, b.data(), b.size());
            if (k < 0 && errno == EINTR) continue;
            if (k < 0 && kernel && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernel = false;
                b.resize(1 << 18);
                continue;
            }
            if (k < 0) error_ = errno;
            if (k <= 0) break;
            if (!kernel) bytes(b.data(), k);
        }
        ::close(p);
    }
    bool cerrar() {
        if (fd_ < 0) return false;
        if (::close(fd_) != 0 && ok()) error_ = errno;
        fd_ = -1;
        return ok();
    }
    bool ok() const { return error_ == 0; }
    QString error() const { return QString::fromLocal8Bit(std::strerror(error_)); }

private:
    int fd_ = -1;
    int error_ = 0;
};

// The text of rows as it is made: one block of plain bytes, grown by doubling and kept from one
// statement to the next. A writer asks for room, writes at the pointer and hands back its end.
class Bytes {
public:
    explicit Bytes(std::size_t inicial = 1 << 16) { crecer(inicial); }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { std::free(p_); }
    char* sitio(std::size_t n) {
        if (cap_ - n_ < n) crecer(n);
        return p_ + n_;
    }
    void hasta(const char* fin) { n_ = std::size_t(fin - p_); }
    void append(const char* s, std::size_t n) {
        std::memcpy(sitio(n), s, n);
        n_ += n;
    }
    void append(char c) {
        *sitio(1) = c;
        ++n_;
    }
    void append(const QByteArray& b) { append(b.constData(), std::size_t(b.size())); }
    void insert(std::size_t en, const QByteArray& b) {
        const std::size_t n = std::size_t(b.size());
        sitio(n);
        std::memmove(p_ + en + n, p_ + en, n_ - en);
        std::memcpy(p_ + en, b.constData(), n);
        n_ += n;
    }
    char* data() { return p_; }
    std::size_t size() const { return n_; }
    void recortar(std::size_t n) { n_ = n; }

private:
    void crecer(std::size_t n) {
        std::size_t c = std::max<std::size_t>(cap_, 1 << 16);
        while (c - n_ < n) c *= 2;
        if (c == cap_) return;
        char* p = static_cast<char*>(std::realloc(p_, c));
        if (!p) throw std::bad_alloc();
        p_ = p;
        cap_ = c;
    }
    char* p_ = nullptr;
    std::size_t n_ = 0, cap_ = 0;
};

// How a column's values are written, chosen once per table from its type and storage: the
// forms of Valor, made straight from the stored column. Anything else goes through Valor.
// DecimalTexto: a decimal wider than the runtime's, read as the server's text. FechaTexto: a date
// read as the server's text, which holds what a calendar cannot (a zero day or month).
enum class Forma { Variante, Entero, Decimal, DecimalTexto, FechaTexto, Doble, Sencillo, Fecha, FechaHora, Hora, Texto, Bytes };

Forma FormaDe(const ado::FieldInfo& campo, ado::Storage guardado) {
    using ado::Storage;
    const int tipo = campo.type;
    if (tipo == ado::adNumeric || tipo == ado::adDecimal) return guardado == Storage::Decimal ? Forma::Decimal : Forma::Variante;
    using C = SentenciasSincro::Clase;
    const auto si = [&](Storage s, Forma f) { return guardado == s ? f : Forma::Variante; };
    switch (SentenciasSincro::ClaseDe(tipo)) {
    case C::Bytes: return si(Storage::Bytes, Forma::Bytes);
    case C::Fecha: return si(Storage::DateTime, Forma::Fecha);
    case C::FechaHora: return si(Storage::DateTime, Forma::FechaHora);
    case C::Hora: return si(Storage::DateTime, Forma::Hora);
    case C::Texto: return si(Storage::Text, Forma::Texto);
    case C::Numero:
        switch (guardado) {
        case Storage::Int32: case Storage::Int64: return Forma::Entero;
        case Storage::Double: return Forma::Doble;
        case Storage::Single: return Forma::Sencillo;
        default: return Forma::Variante;
        }
    default: return Forma::Variante;
    }
}

char* Digitos(char* p, unsigned valor, int ancho) {
    for (int i = ancho - 1; i >= 0; --i, valor /= 10) p[i] = char('0' + valor % 10);
    return p + ancho;
}

// Three numbers between `separador`s, the first of `ancho` digits and the others of two.
char* Tres(char* p, int a, int ancho, int b, int c, char separador) {
    p = Digitos(p, unsigned(a), ancho);
    *p++ = separador;
    p = Digitos(p, unsigned(b), 2);
    *p++ = separador;
    return Digitos(p, unsigned(c), 2);
}

// The calendar of the last day a date column wrote: rows in key order mostly share their day.
struct Dia {
    std::int64_t numero = std::numeric_limits<std::int64_t>::min();
    int year = 0, month = 0, day = 0;
};

// A date, date and time or time value exactly as the server keeps it: fractions of a second
// as read, a time as a duration (beyond a day, or negative). False for a year outside four
// digits, left to Valor.
bool FechaValor(Bytes& out, std::int64_t micros, Forma forma, Dia& dia) {
    constexpr std::int64_t kDia = 86400000000;
    char* w = out.sitio(48);
    *w++ = '\'';
    std::int64_t resto = micros;
    if (forma == Forma::Hora) {
        std::uint64_t u = micros < 0 ? 0 - std::uint64_t(micros) : std::uint64_t(micros);
        if (micros < 0) *w++ = '-';
        const std::uint64_t horas = u / 3600000000u;
        w = horas < 100 ? Digitos(w, unsigned(horas), 2) : std::to_chars(w, w + 20, horas).ptr;
        resto = std::int64_t(u % 3600000000u);
        *w++ = ':';
        w = Digitos(w, unsigned(resto / 60000000), 2);
        *w++ = ':';
        w = Digitos(w, unsigned(resto / 1000000 % 60), 2);
    } else {
        std::int64_t dias = micros / kDia;
        resto = micros % kDia;
        if (resto < 0) {
            resto += kDia;
            --dias;
        }
        if (dias != dia.numero) {
            VbDate::civilFromDays(dias, dia.year, dia.month, dia.day);
            dia.numero = dias;
        }
        if (dia.year < 0 || dia.year > 9999) return false;
        w = Tres(w, dia.year, 4, dia.month, dia.day, '-');
        if (forma == Forma::FechaHora) {
            const int s = int(resto / 1000000);
            *w++ = ' ';
            w = Tres(w, s / 3600, 2, s / 60 % 60, s % 60, ':');
        }
    }
    if (forma != Forma::Fecha && resto % 1000000 != 0) {
        // The fraction's digits without the zeros at its end.
        unsigned f = unsigned(resto % 1000000);
        int n = 6;
        while (f % 10 == 0) {
            f /= 10;
            --n;
        }
        *w++ = '.';
        w = Digitos(w, f, n);
    }
    *w++ = '\'';
    out.hasta(w);
    return true;
}

// An exact numeric between quotes with at least two decimals.
void DecimalValor(Bytes& out, const ado::DecimalColumn& columna, std::size_t fila) {
    std::int64_t v = 0;
    int escala = 0;
    if (columna.scaledAt(fila, v, escala)) {
        char b[24];
        const std::uint64_t m = v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v);
        const int n = int(std::to_chars(b, b + sizeof b, m).ptr - b);
        char* w = out.sitio(std::size_t(n + escala + 8));
        *w++ = '\'';
        if (v < 0) *w++ = '-';
        const int enteros = n - escala;
        if (escala == 0) {
            w = std::copy_n(b, n, w);
            *w++ = '.';
        } else if (enteros <= 0) {
            *w++ = '0';
            *w++ = '.';
            w = std::fill_n(w, -enteros, '0');
            w = std::copy_n(b, n, w);
        } else {
            w = std::copy_n(b, enteros, w);
            *w++ = '.';
            w = std::copy_n(b + enteros, escala, w);
        }
        if (escala < 2) w = std::fill_n(w, 2 - escala, '0');
        *w++ = '\'';
        out.hasta(w);
        return;
    }
    out.append('\'');
    const std::size_t inicio = out.size();
    out.append(columna[fila].toString().toLatin1());
    const char* punto = static_cast<const char*>(std::memchr(out.data() + inicio, '.', out.size() - inicio));
    if (!punto) out.append(".00", 3);
    else if (const std::size_t decimales = std::size_t(out.data() + out.size() - punto - 1); decimales < 2)
        out.append("00", 2 - decimales);
    out.append('\'');
}

// Whether a text is plain ASCII, eight bytes at a time.
bool Ascii(std::string_view t) {
    std::uint64_t o = 0;
    std::size_t i = 0;
    for (; i + 8 <= t.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, t.data() + i, 8);
        o |= w;
    }
    for (; i < t.size(); ++i) o |= static_cast<unsigned char>(t[i]);
    return (o & 0x8080808080808080ull) == 0;
}

void TextoValor(Bytes& out, std::string_view t) {
    out.hasta(ado::writeSqlLiteralUtf8(out.sitio(2 * t.size() + 2), t, true));
}

// Value f of a stored row, in the dump's layout, appended to `out`.
void Escribir(Bytes& out, const ado::RecordStore& s, int f, std::uint32_t fila, Forma forma, Dia& dia) {
    if (s.isNull(f, fila)) {
        out.append("Null", 4);
        return;
    }
    const ado::Column& c = s.cols[std::size_t(f)];
    switch (forma) {
    case Forma::Entero: {
        char* w = out.sitio(24);
        *w++ = '\'';
        w = std::to_chars(w, w + 21, c.storage == ado::Storage::Int32 ? std::int64_t(c.i32[fila]) : c.i64[fila]).ptr;
        *w++ = '\'';
        out.hasta(w);
        return;
    }
    case Forma::Doble: case Forma::Sencillo: {
        const double v = forma == Forma::Doble ? c.f64[fila] : double(float(c.f64[fila]));
        if (!std::isfinite(v)) break;
        char* w = out.sitio(40);
        *w++ = '\'';
        w = invariant::shortestDouble(w, v);
        *w++ = '\'';
        out.hasta(w);
        return;
    }
    case Forma::Decimal: DecimalValor(out, c.dec, fila); return;
    case Forma::Fecha: case Forma::FechaHora: case Forma::Hora:
        if (FechaValor(out, c.i64[fila], forma, dia)) return;
        break;
    case Forma::Texto: {
        const std::string_view t(c.arena.data() + c.off[fila], c.len[fila]);
        // Text that is not plain UTF-8 goes as the runtime's string reads it.
        if (Ascii(t) || Cp1252::isValidUtf8(QByteArrayView(t.data(), qsizetype(t.size())))) {
            TextoValor(out, t);
        } else {
            const QByteArray u = QString::fromUtf8(t.data(), qsizetype(t.size())).toUtf8();
            TextoValor(out, std::string_view(u.constData(), std::size_t(u.size())));
        }
        return;
    }
    case Forma::DecimalTexto: {
        if (c.storage != ado::Storage::Text) break;
        const std::string_view t(c.arena.data() + c.off[fila], c.len[fila]);
        out.append('\'');
        out.append(t.data(), t.size());
        const auto punto = t.find('.');
        if (punto == std::string_view::npos) out.append(".00", 3);
        else if (const std::size_t decimales = t.size() - punto - 1; decimales < 2) out.append("00", 2 - decimales);
        out.append('\'');
        return;
    }
    case Forma::FechaTexto: {
        if (c.storage != ado::Storage::Text) break;
        std::string_view t(c.arena.data() + c.off[fila], c.len[fila]);
        // The fraction's digits without the zeros at its end.
        if (t.find('.') != std::string_view::npos) {
            while (t.back() == '0') t.remove_suffix(1);
            if (t.back() == '.') t.remove_suffix(1);
        }
        out.append('\'');
        out.append(t.data(), t.size());
        out.append('\'');
        return;
    }
    case Forma::Bytes: {
        const std::string_view b(c.arena.data() + c.off[fila], c.len[fila]);
        if (b.empty()) {
            out.append("''", 2);
            return;
        }
        static constexpr char hex[] = "0123456789abcdef";
        char* w = out.sitio(2 * b.size() + 3);
        *w++ = 'X';
        *w++ = '\'';
        for (unsigned char ch : b) {
            *w++ = hex[ch >> 4];
            *w++ = hex[ch & 15];
        }
        *w++ = '\'';
        out.hasta(w);
        return;
    }
    case Forma::Variante: break;
    }
    out.append(Valor(s.value(f, fila), s.fields[std::size_t(f)].type).toUtf8());
}

// The rows of a table (or of one range of its key) as INSERT statements, one line a row, a new
// statement whenever the next row would not fit the server's packet.
class Inserciones {
public:
    Inserciones(Archivo& f, const QString& tabla, qint64 paquete)
        : f_(f), cabeza_((QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" VALUES ")).toUtf8() + "\r\n"),
          paquete_(paquete) {}
    // `escribir` appends the row's text to the buffer it is given.
    template <class F>
    void fila(F&& escribir) {
        // A row goes straight into the buffer; the one before it is taken to continue the
        // statement, and mended in the rare case that this one does not fit.
        if (pendiente_) buffer_.append(",\r\n", 3);
        else buffer_.append(cabeza_);
        const std::size_t inicio = buffer_.size();
        escribir(buffer_);
        const qint64 largo = qint64(buffer_.size() - inicio) + 3;
        if (!pendiente_) {
            tamano_ = cabeza_.size() - 2;
        } else if (tamano_ + largo > paquete_ - kMargenPaquete) {
            // The statement would not fit the server's packet: it ends here, another begins.
            buffer_.data()[inicio - 3] = ';';
            buffer_.insert(inicio, cabeza_);
            tamano_ = cabeza_.size() - 2;
        }
        pendiente_ = true;
        tamano_ += largo;
        if (buffer_.size() >= kBloque) {
            f_.bytes(buffer_.data(), qint64(buffer_.size()));
            buffer_.recortar(0);
        }
    }
    void fin() {
        if (pendiente_) buffer_.append(";\r\n", 3);
        pendiente_ = false;
        if (buffer_.size()) f_.bytes(buffer_.data(), qint64(buffer_.size()));
        buffer_.recortar(0);
    }

private:
    // The file is written in blocks of about this size.
    static constexpr std::size_t kBloque = 1 << 18;
    Archivo& f_;
    const QByteArray cabeza_;  // with its line's end
    const qint64 paquete_;
    qint64 tamano_ = 0;
    bool pendiente_ = false;  // a row waits for its statement's end
    Bytes buffer_{2 * kBloque};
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
    // Each page's result and text blocks come back for the next page instead of fresh pages.
    keepLargeBlocks();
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
    f.linea(QStringLiteral("# Base datos: ") + ado::sqlCommentText(base));
    if (auto v = ed.OpenRS(QStringLiteral("SHOW VARIABLES LIKE 'version';")); v && v->RecordCount() > 0)
        f.linea(QStringLiteral("# DBMS: MySQL v") + ado::sqlCommentText((*v)[1].Value().toText()));
    f.linea(QStringLiteral("#"));
    // The file is UTF-8 whatever the client's default.
    f.linea(QString());
    f.linea(QStringLiteral("SET NAMES utf8mb4;"));
    // Rows as the server holds them: a key of 0 stays 0, a zero date stays.
    if (IncludeStructure || IncludeData) f.linea(QStringLiteral("SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO';"));
    if (IncludeData) {
        f.linea(QString());
        f.linea(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;"));
    }
    f.linea(QString());
    // Without the database's part the file loads into whatever database its user chose.
    if (IncludeCreateDB) {
        QString juego = QStringLiteral(" CHARACTER SET utf8mb4");
        if (auto c = ed.OpenRS(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                              "WHERE SCHEMA_NAME = ") + TsrADO::Literal(base));
            c && !c->isEOF())
            juego = QStringLiteral(" CHARACTER SET ") + (*c)[0].Value().toText() + QStringLiteral(" COLLATE ") + (*c)[1].Value().toText();
        f.linea(QStringLiteral("DROP DATABASE IF EXISTS ") + q + QLatin1Char(';'));
        f.linea(QStringLiteral("CREATE DATABASE ") + q + juego + QLatin1Char(';'));
        f.linea(QStringLiteral("USE ") + q + QLatin1Char(';'));
    }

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
        QString columnas = QStringLiteral("*");  // the select list
        QString insertadas;  // the INSERT's column list, when not every column of "*"
        QHash<QString, Forma> comoTexto;  // columns read as the server's text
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
        f.linea(QStringLiteral("# Estructura de la tabla ") + ado::sqlCommentText(t.nombre));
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
        // Every table's primary key comes with the keys the ranges go by, in one statement.
        QHash<QString, QStringList> primarias;
        const QHash<QString, dbaccess::ClavePiezas> claves = dbaccess::ClavesPorPiezas(ed, &primarias);
        QHash<QString, QPair<QString, long long>> estado;  // engine and the server's estimate of rows
        if (auto st = ed.OpenRS(QStringLiteral("SELECT TABLE_NAME, ENGINE, TABLE_ROWS FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                                TsrADO::Literal(ed.BaseDatosActiva())))
            for (; !st->isEOF(); st->MoveNext())
                estado.insert((*st)[0].Value().toText(), {(*st)[1].Value().toText(), (*st)[2].Value().toText().toLongLong()});
        // Decimals of more digits than the runtime keeps, dates, and years (a YEAR 0 read back as
        // the number 0 would load as 2000) come as the server's text, exact. Generated columns are left to the server; invisible ones are named, since "*"
        // leaves them out.
        struct Columnas {
            QStringList lista, nombres;
            QHash<QString, Forma> comoTexto;
            bool propia = false;  // the list is not "*"
            bool todas = true;    // the rows hold every column, in order
        };
        QHash<QString, Columnas> listas;
        if (auto c = ed.OpenRS(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE = 'decimal' AND NUMERIC_PRECISION > 28, "
                                              "DATA_TYPE IN ('date', 'datetime', 'timestamp', 'year'), IS_GENERATED <> 'NEVER', "
                                              "EXTRA LIKE '%INVISIBLE%' FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
                               TsrADO::Literal(ed.BaseDatosActiva()) + QStringLiteral(" ORDER BY TABLE_NAME, ORDINAL_POSITION")))
            for (; !c->isEOF(); c->MoveNext()) {
                const QString tabla = (*c)[0].Value().toText(), columna = (*c)[1].Value().toText();
                const auto si = [&](int k) { return (*c)[k].Value().toText() == QLatin1String("1"); };
                Columnas& l = listas[tabla];
                const QString qc = TsrADO::Nombre(columna);
                if (si(4)) {
                    l.propia = true;
                    l.todas = false;
                    continue;
                }
                if (si(5)) l.propia = l.todas = false;
                l.nombres << qc;
                if (si(2) || si(3)) {
                    l.lista << QStringLiteral("CAST(") + qc + QStringLiteral(" AS CHAR) AS ") + qc;
                    l.comoTexto.insert(columna, si(2) ? Forma::DecimalTexto : Forma::FechaTexto);
                    l.propia = true;
                } else {
                    l.lista << qc;
                }
            }
        std::vector<dbaccess::TablaPorLeer> porLeer;
        for (auto& t : tablas) {
            const Columnas cols = listas.value(t.nombre);
            if (cols.propia || !cols.todas) {
                t.columnas = cols.lista.join(QStringLiteral(", "));
                t.comoTexto = cols.comoTexto;
            }
            if (!cols.todas) t.insertadas = QStringLiteral(" (") + cols.nombres.join(QStringLiteral(", ")) + u')';
            t.columnasClave = primarias.value(t.nombre);
            // Named with their table: a key column read as text is ordered as the column, not as its text.
            for (const QString& c : t.columnasClave) t.clave << TsrADO::Nombre(t.nombre) + u'.' + TsrADO::Nombre(c);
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
                Archivo parte(ruta, true);
                QString error;
                try {
                    Inserciones filas(parte, TsrADO::Nombre(t.nombre) + t.insertadas, paquete);
                    const QString orden = t.clave.isEmpty() ? QString()
                                                            : QStringLiteral(" ORDER BY ") + t.clave.join(QStringLiteral(", ")) +
                                                                  QStringLiteral(" LIMIT ") + QString::number(kFilasPorPagina);
                    QString desde;  // past the last key read
                    ado::RecordStore pagina;  // one page's rows, its room kept for the next
                    std::vector<Forma> formas;
                    std::vector<Dia> dias;
                    std::vector<int> enClave;
                    Bytes valor;
                    for (;;) {
                        QStringList donde;
                        if (!p.rango.isEmpty()) donde << u'(' + p.rango + u')';
                        if (!desde.isEmpty()) donde << desde;
                        pagina.clearRows();
                        cn.fetchQuery(QStringLiteral("SELECT ") + t.columnas + QStringLiteral(" FROM ") + TsrADO::Nombre(t.nombre) +
                                          (donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + donde.join(QStringLiteral(" AND "))) +
                                          orden,
                                      pagina);
                        const int columnas = pagina.fieldCount();
                        if (formas.empty()) {
                            for (int c = 0; c < columnas; ++c)
                                formas.push_back(t.comoTexto.value(pagina.fields[std::size_t(c)].name,
                                                                   FormaDe(pagina.fields[std::size_t(c)],
                                                                           pagina.cols[std::size_t(c)].storage)));
                            dias.resize(std::size_t(columnas));
                            for (const QString& c : t.columnasClave) {
                                const int k = pagina.fieldIndex(c);
                                if (k < 0) throw std::runtime_error(("falta la columna " + c + " de la clave").toStdString());
                                enClave.push_back(k);
                            }
                        }
                        for (const ado::Record& r : pagina.records)
                            filas.fila([&](Bytes& out) {
                                out.append('(');
                                for (int c = 0; c < columnas; ++c) {
                                    if (c) out.append(", ", 2);
                                    Escribir(out, pagina, c, r.cur, formas[std::size_t(c)], dias[std::size_t(c)]);
                                }
                                out.append(')');
                            });
                        const long enPagina = long(pagina.records.size());
                        t.filas += enPagina;
                        if (t.clave.isEmpty() || enPagina < kFilasPorPagina) break;
                        QStringList valores;
                        for (const int k : enClave) {
                            valor.recortar(0);
                            Escribir(valor, pagina, k, pagina.records.back().cur, formas[std::size_t(k)], dias[std::size_t(k)]);
                            QString v = QString::fromUtf8(valor.data(), qsizetype(valor.size()));
                            // A wide decimal compares as a number literal, exact; as text it would
                            // be compared as a double.
                            if (formas[std::size_t(k)] == Forma::DecimalTexto && v.size() > 2 && v.startsWith(u'\'') &&
                                v.endsWith(u'\'') && ado::isSqlNumber(QStringView(v).mid(1, v.size() - 2)))
                                v = v.mid(1, v.size() - 2);
                            valores << v;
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
                f.linea(QStringLiteral("# Datos de la tabla ") + ado::sqlCommentText(t.nombre));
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
    else
        GeneralPRG::AvisoEstado(QStringLiteral("Respaldo guardado en: ") + QDir::toNativeSeparators(strFileName));
}

}  // namespace telvar::schema::MySQL_bk
