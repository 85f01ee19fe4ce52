/*
 * Turns a column's server type and options into a value kind, lengths and a default, then uses
 * them to check edited values and write them as SQL text. setTipo must run before setOpciones,
 * because the default is read according to TipoTsr and LargoDecimales. A loaded row enters through
 * setValorOld, which makes old and new equal; edits enter through setValorNew, which compares
 * against that old value. ValorSQL formats the value it is handed and changes nothing in the
 * column.
 */
#include "CampoBD.h"

#include <QDate>
#include <cmath>

#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "ValoresSQL.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::scripts {

namespace {

// Blanks around the digits are accepted; an empty or non-numeric size raises error 13.
std::int16_t tamano(const QString& s) {
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (!ok) throw VbError(13, QStringLiteral("No coinciden los tipos"));
    return std::int16_t(n);
}

// The number at the start of the text, as Val reads it ("12abc" is 12, "x" is 0).
double numeroInicial(const QString& t) {
    // Takes one sign and one decimal point at most, so "-3.5.2" stops at the second point and
    // gives -3.5.
    int i = 0;
    QString n;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) n += t[i++];
    bool punto = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit()) n += t[i];
        else if (t[i] == u'.' && !punto) {
            punto = true;
            n += t[i];
        } else
            break;
    }
    return n.toDouble();
}

// The kinds the values are read by; any other is taken as text.
enum class Clase { Texto, Numero, Logico, Fecha, Blob };

// Compared without case and without an upper-cased copy: it is asked for every value set.
Clase ClaseDe(const QString& tipo) {
    const auto es = [&](const char* k) { return tipo.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0; };
    if (es("NUMERO")) return Clase::Numero;
    if (es("LOGICO")) return Clase::Logico;
    if (es("FECHA")) return Clase::Fecha;
    if (es("BLOB")) return Clase::Blob;
    return Clase::Texto;
}

// Whether the value reads as empty text; a number never does, and is not written out to tell.
bool TextoVacio(const Variant& v) { return !v.isNumber() && v.toText().isEmpty(); }

}  // namespace

// Both parentheses become one separator, so DECIMAL(10,2) splits into DECIMAL and 10,2, and what
// follows the closing one is not used. A type that matches no branch leaves TipoTsr, Sep and the
// lengths as they were.
void CampoBD::setTipo(const QString& tipo) {
    tipo_ = tipo;
    QString t = tipo;
    t.replace(u'(', u'\xAC').replace(u')', u'\xAC');
    const QStringList piezas = t.split(u'\xAC');
    const QString base = piezas[0].trimmed().toUpper();
    const bool conTamano = piezas.size() > 1;
    const QString tam = conTamano ? piezas[1] : QString();
    if (base == u"VARCHAR" || base == u"CHAR" || base == u"TEXT" || base == u"VARBINARY") {
        TipoTsr = QStringLiteral("TEXTOSL");
        Sep = QStringLiteral("'");
        LargoMax = conTamano ? tamano(tam) : 255;
    } else if (base == u"LONGTEXT" || base == u"MEDIUMTEXT") {
        TipoTsr = QStringLiteral("TEXTOML");
        Sep = QStringLiteral("'");
        LargoMax = -1;
    } else if (base == u"TINYINT" || base == u"INT" || base == u"SMALLINT" || base == u"BIGINT" || base == u"MEDIUMINT") {
        LargoMax = conTamano ? tamano(tam) : 255;
        // TINYINT(1) is the truth value; TINYINT(4), or TINYINT without a size, which gets 255, is
        // a number.
        TipoTsr = base == u"TINYINT" && LargoMax == 1 ? QStringLiteral("LOGICO") : QStringLiteral("NUMERO");
        Sep.clear();
        LargoEnteros = LargoMax;
        LargoDecimales = 0;
    } else if (base == u"DOUBLE" || base == u"DECIMAL") {
        TipoTsr = QStringLiteral("NUMERO");
        Sep.clear();
        if (conTamano) {
            const QStringList p = tam.split(u',');
            LargoEnteros = tamano(p[0]);
            LargoDecimales = p.size() > 1 ? tamano(p[1]) : 0;
            // The extra 1 leaves room for the decimal point: DECIMAL(10,2) gives 10, 2 and 13.
            LargoMax = std::int16_t(LargoEnteros + LargoDecimales + 1);
        } else {
            LargoMax = 255;
        }
    } else if (base == u"FLOAT") {
        TipoTsr = QStringLiteral("NUMERO");
        Sep.clear();
        LargoMax = 31;
        LargoEnteros = 20;
        LargoDecimales = 10;
    } else if (base == u"DATETIME" || base == u"TIMESTAMP" || base == u"DATE") {
        TipoTsr = QStringLiteral("FECHA");
        Sep = QStringLiteral("'");
        LargoMax = 20;
    } else if (base == u"MEDIUMBLOB" || base == u"LONGBLOB") {
        TipoTsr = QStringLiteral("BLOB");
        Sep.clear();
        LargoMax = -1;
    } else if (base == u"ENUM" || base == u"SET") {
        TipoTsr = base;
        Sep = QStringLiteral("'");
        LargoMax = -1;
        ListaEnum = tam.trimmed().remove(u'\'');
    }
}

void CampoBD::setOpciones(const QString& opciones) {
    opciones_ = opciones.trimmed();
    QString c = opciones_.toUpper();
    if (c.contains(QStringLiteral("NOT NULL"))) {
        aceptaNulos_ = false;
        c.remove(QStringLiteral("NOT NULL"));
        c = c.trimmed();
    }
    const int d = c.indexOf(QStringLiteral("DEFAULT"));
    if (d < 0) return;
    // d + 7 is just past the word DEFAULT. The token runs from the blank there to the next one or
    // the end, so DEFAULT '0' COMMENT 'x' yields '0'.
    const int b1 = c.indexOf(u' ', d + 7);
    if (b1 < 0) return;
    int b2 = c.indexOf(u' ', b1 + 1);
    if (b2 < 0) b2 = c.size();
    QString token = c.mid(b1, b2 - b1).trimmed();
    // This and the NULL test come before the quotes are stripped, so an empty default stays text
    // even for a number column, and a quoted 'NULL' is not mistaken for null.
    if (token == u"''") {
        ValorPred = Variant(QString());
        return;
    }
    if (token == u"NULL") {
        ValorPred = Variant::null();
        return;
    }
    token = token.remove(u'\'').trimmed();
    if (TipoTsr == u"NUMERO") {
        if (LargoDecimales <= 0) {
            ValorPred = Variant(numeroInicial(token));
        } else {
            const QString n = GeneralPRG::NormalizarNumero(token);
            ValorPred = Variant(!n.isEmpty() ? n.toDouble() : numeroInicial(token));
        }
    } else if (TipoTsr == u"LOGICO") {
        ValorPred = Variant(token == u"1" || token == u"-1");
    } else {
        ValorPred = Variant(token);
    }
}

// A LOGICO value is stored as a truth value, and ValorNew receives that converted form, so a
// freshly loaded row starts with equal values.
void CampoBD::setValorOld(const Variant& v) {
    if (v.isNull() || TipoTsr != u"LOGICO")
        valorOld_ = v;
    else
        valorOld_ = Variant(v.cBool());
    valorNew_ = valorOld_;
    change_ = false;
}

// Works in three steps: refuse while Locked, pick the value to store by kind, then compare it with
// the old value to settle Change.
void CampoBD::setValorNew(const Variant& v) {
    if (Locked) {
        GeneralPRG::AvisoEstado(QStringLiteral("No se puede modificar sin INSERT o UPDATE"));
        return;
    }
    change_ = true;
    const Clase kind = ClaseDe(TipoTsr);
    if (v.isNull()) {
        // A date column takes null even when the column refuses nulls; other kinds then fall back
        // to ValorPred.
        if (aceptaNulos_) valorNew_ = Variant::null();
        else if (kind == Clase::Fecha) valorNew_ = Variant::null();
        else valorNew_ = ValorPred;
    } else if (TextoVacio(v)) {
        // Empty text picks a value by column name: SUCURSAL, PUESTO and MES come from the session,
        // and FECHA, if of the date kind, gets the session date. Other dates become null and other
        // columns take ValorPred.
        if (kind != Clase::Fecha) {
            const QString n = Nombre.toUpper();
            const SesionPrg& s = Sesion();
            if (n == u"SUCURSAL") valorNew_ = Variant(s.sucursal);
            else if (n == u"PUESTO") valorNew_ = Variant(s.puesto);
            else if (n == u"MES") valorNew_ = Variant(MesCodigo(FechaSesion()));
            else valorNew_ = ValorPred;
        } else {
            valorNew_ = Nombre.toUpper() == u"FECHA" ? Variant::fromDate(FechaSesion()) : Variant::null();
        }
    } else if (kind == Clase::Fecha) {
        if (const auto f = LeerFecha(v)) valorNew_ = Variant::fromDate(*f);
    } else if (kind == Clase::Numero) {
        if (LeerNumero(v)) {
            // The value is kept as given, not as the number read, so text keeps its own digits for
            // ValorSQL.
            valorNew_ = v;
        } else {
            GeneralPRG::AvisoEstado(QStringLiteral("El valor < ") + v.toText() + QStringLiteral(" > No es válido para el campo [") +
                          Nombre + QStringLiteral("].") + QStringLiteral("\r\n") + QStringLiteral("Este campo exige un ") +
                          TipoTsr);
            valorNew_ = Variant(0);
        }
    } else if (kind == Clase::Logico) {
        (void)v.cBool();  // a value that is no truth value is the caller's error
        valorNew_ = v;
    } else {
        valorNew_ = v;
    }

    // Change test against the old value.
    if (valorOld_.isNull() && valorNew_.isNull()) {
        change_ = false;
        return;
    }
    // One null against one value is a change without comparing; past this test neither side is
    // null.
    if (valorOld_.isNull() != valorNew_.isNull()) {
        change_ = true;
        return;
    }
    if (kind == Clase::Logico) {
        change_ = valorOld_.cBool() != valorNew_.cBool();
        return;
    }
    if (kind == Clase::Blob) {
        change_ = valorOld_.toText() != valorNew_.toText();
        return;
    }
    if (kind == Clase::Numero) {
        const auto antes = LeerNumero(valorOld_), ahora = LeerNumero(valorNew_);
        // Compared as numbers, so two spellings of one number are no change; when either cannot be
        // read, the trimmed texts at the end decide.
        if (antes && ahora) {
            change_ = *antes != *ahora;
            return;
        }
    } else if (kind == Clase::Fecha) {
        const auto antes = LeerFecha(valorOld_), ahora = LeerFecha(valorNew_);
        if (antes && ahora) {
            change_ = *antes != *ahora;
            return;
        }
    }
    change_ = valorOld_.toText().trimmed() != valorNew_.toText().trimmed();
}

QString CampoBD::ValorSQL(const Variant& v) const {
    if (v.isNull()) return QStringLiteral("NULL");
    const Clase kind = ClaseDe(TipoTsr);
    if (kind == Clase::Numero) {
        const auto n = LeerNumero(v);
        if (!n) return QStringLiteral("NULL");
        // A whole number below 1e15 reads the same in both formats: its digits, written without
        // the general formatting of a double (most of a save's values are such).
        const auto entero = [](double d) {
            // Negative zero is left out because the integer cast would drop its sign.
            return std::abs(d) < 1e15 && d == std::trunc(d) && !(d == 0 && std::signbit(d));
        };
        if (LargoDecimales < 1) {
            // Ties go to the even neighbour in the default rounding mode: 2.5 is written as 2 and
            // 3.5 as 4.
            const double r = std::nearbyint(*n);
            return entero(r) ? QString::number(qint64(r)) : QString::number(r, 'f', 0);
        }
        // Text is normalised as text, so its decimals are not cut to the 15 digits used for a
        // double.
        if (v.isString()) return GeneralPRG::NormalizarNumero(v.stringValue());
        return entero(*n) ? QString::number(qint64(*n)) : QString::number(*n, 'g', 15);
    }
    if (kind == Clase::Logico) {
        try {
            return v.cBool() ? QStringLiteral("-1") : QStringLiteral("0");
        } catch (const VbError&) {
            return QStringLiteral("NULL");
        }
    }
    if (kind == Clase::Fecha) {
        const auto f = LeerFecha(v);
        return f ? LiteralTexto(GeneralPRG::FechaSQL(*f)) : QStringLiteral("NULL");
    }
    if (v.type() == VarType::ByteArray) {
        // Bytes 41 42 in hex become 0x4142; no bytes give '' because a bare 0x would carry no
        // digits.
        const QByteArray b = v.bytesValue();
        return b.isEmpty() ? QStringLiteral("''") : QStringLiteral("0x") + QString::fromLatin1(b.toHex());
    }
    return LiteralTexto(v.toText());
}

}  // namespace telvar::scripts
