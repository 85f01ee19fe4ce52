/*
 * Applies the typing rules of a DD/MM/YYYY box to a plain state of text, caret and selection.
 * Fixed positions carry the logic: day at 0, month at 3, year at 6, separators at 2 and 5.
 * TeclaAbajo handles the arrows, using AjustarFecha to see which parts are missing, and
 * TeclaPresionada decides what becomes of a typed character. Both may change the state, so the
 * caller must read it back after the call.
 */
#include "CajaFecha.h"

#include <QDate>
#include <algorithm>
#include <QStringList>

#include "VbConvert.h"
#include "Variant.h"

namespace telvar::shell {
namespace {

QString Derecha(const QString& s, int n) { return s.size() <= n ? s : s.right(n); }

}  // namespace

bool CajaFecha::EsSeparador(QChar c) {
    return c == u'-' || c == u' ' || c == u'=' || c == u'.' || c == u',' || c == u'/';
}

void CajaFecha::AjustarFecha(QString& TextoFecha, QString& DiaTexto, QString& MesTexto, QString& AnioTexto,
                             bool& FechaValida) {
    FechaValida = false;
    DiaTexto = QStringLiteral("00");
    MesTexto = QStringLiteral("00");
    AnioTexto = QStringLiteral("0000");
    if (TextoFecha.isEmpty()) return;
    QString t = TextoFecha;
    t.replace(u'-', u'/').replace(u' ', u'/');
    QStringList partes = t.split(u'/');
    if (partes.size() > 3) partes = QStringList{partes[0], partes[1], partes.mid(2).join(u'/')};
    DiaTexto = Derecha(QStringLiteral("00") + partes[0].trimmed(), 2);
    if (partes.size() > 1) MesTexto = Derecha(QStringLiteral("00") + partes[1].trimmed(), 2);
    // The current century goes in front and the last four characters are kept: in a year 20xx, 27
    // becomes 2027, and 2027 becomes 202027 and then 2027.
    if (partes.size() > 2)
        AnioTexto = Derecha(QString::number(QDate::currentDate().year()).left(2) + partes[2].trimmed(), 4);
    TextoFecha = DiaTexto + u'/' + MesTexto + u'/' + AnioTexto;
    FechaValida = VbConvert::isDate(Variant(TextoFecha));
}

bool CajaFecha::TeclaAbajo(Estado& caja, int tecla) {
    constexpr int kIzquierda = 37, kDerecha = 39;
    if (tecla != kIzquierda && tecla != kDerecha) return false;
    // Parsed on a copy, so that moving between parts already filled in leaves the text as typed.
    QString copia = caja.texto, dia, mes, anio;
    bool valida = false;
    AjustarFecha(copia, dia, mes, anio, valida);
    dia = dia.leftJustified(2, u' ', true);
    mes = mes.leftJustified(2, u' ', true);
    anio = anio.leftJustified(4, u' ', true);
    const int c = caja.inicio;
    auto seleccionar = [&](int inicio, int largo) {
        caja.inicio = inicio;
        caja.largo = largo;
        return true;
    };
    if (tecla == kIzquierda) {
        if (c >= 6) return seleccionar(3, 2);
        if (c >= 3) return seleccionar(0, 2);
        return false;
    }
    if (c < 3) {
        // With no month yet, the text is cut back to the day: 5 becomes 05/ with the caret at 3,
        // ready for the month.
        if (mes == QLatin1String("00")) {
            caja.texto = dia + u'/';
            return seleccionar(3, 0);
        }
        return seleccionar(3, 2);
    }
    if (c < 6) {
        if (anio == QLatin1String("0000")) {
            caja.texto = dia + u'/' + mes + u'/';
            return seleccionar(6, 0);
        }
        return seleccionar(6, 4);
    }
    return false;
}

CajaFecha::Accion CajaFecha::TeclaPresionada(Estado& caja, QChar& c) {
    if (c == u'\r' || c == u'\n') return Accion::Siguiente;
    if (c.isDigit() && c.unicode() < 128) {
        // Typed on past a whole day or month ("04012027"): the digit starts the next part, so a
        // date typed without separators reads as one.
        const int p = caja.inicio;
        if (caja.largo == 0 && (p == 2 || p == 5) && p < caja.texto.size() && EsSeparador(caja.texto.at(p))) {
            caja.inicio = p + 1;
            // In 04/01/2027 with the caret at 2, a digit selects positions 3 and 4 and so replaces
            // the month; min keeps the selection inside a shorter text.
            caja.largo = int(std::min<qsizetype>(p == 2 ? 2 : 4, caja.texto.size() - caja.inicio));
        }
        return Accion::Escribir;
    }
    if (EsSeparador(c)) {
        const int p = caja.inicio;
        if (p != 2 && p != 5) return Accion::Descartar;
        // A blank at the caret counts as no separator, so the key is written there as a slash.
        const QString despues = caja.texto.mid(p, 1).trimmed();
        if (!despues.isEmpty() && EsSeparador(despues.at(0))) {
            caja.inicio = p + 1;
            caja.largo = caja.inicio < 4 ? 2 : 4;
            return Accion::Descartar;
        }
        c = u'/';
        return Accion::Escribir;
    }
    if (c == QChar(8)) return Accion::Escribir;
    if (c == QChar(27)) return Accion::Salir;
    return Accion::Descartar;
}

}  // namespace telvar::shell
