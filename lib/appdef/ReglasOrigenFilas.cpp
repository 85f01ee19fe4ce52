/*
 * Works on its arguments alone and keeps no state, so the calls can come in any order. LeerAnchos
 * supplies the total that the window width functions take and, through NumCol, the limit that
 * TeclaRejilla needs to keep the search column inside the list.
 */
#include "ReglasOrigenFilas.h"

#include <algorithm>

#include "VbError.h"

namespace telvar::appdef {

bool ReglasOrigenFilas::EsComodin(const QString& texto) {
    if (texto.isEmpty() || texto.size() > 4) return false;
    // The length test above has to come first, since an empty text has no first character. Mixed
    // marks such as "*%" are refused.
    const QChar c = texto[0];
    if (c != u'*' && c != u'%') return false;
    return std::all_of(texto.begin(), texto.end(), [c](QChar x) { return x == c; });
}

int ReglasOrigenFilas::AltoGrid(long long filas) {
    // Clamping comes before the multiplication, so a huge count cannot overflow the int: 15 rows
    // give 3950, 16 or more give 4200, and zero or fewer give 200.
    const long long r = filas > 15 ? 16 : std::max<long long>(filas, 0);
    return int(250 * r + 200);
}

ReglasOrigenFilas::ListaAnchos ReglasOrigenFilas::LeerAnchos(const QString& AncColS) {
    ListaAnchos l;
    l.anchos.push_back(0);
    const auto fuera = [] { throw VbError(9, QStringLiteral("Subscript out of range")); };
    for (QChar ch : AncColS) {
        if (ch.isDigit()) {
            int& a = l.anchos.back();
            a = a * 10 + ch.digitValue();
        } else if (ch == u';') {
            l.total += l.anchos.back();
            // Tested before the push, so an eleventh ";" fails even with nothing after it.
            if (int(l.anchos.size()) >= MaxAnchos) fuera();
            l.anchos.push_back(0);
        }
    }
    l.total += l.anchos.back();
    return l;
}

bool ReglasOrigenFilas::TeclaRejilla(int key, int& colBus, int numCol, QString& texto) {
    switch (key) {
    case Qt::Key_Left:
        if (colBus > 0) --colBus;
        break;
    case Qt::Key_Right:
        if (colBus < numCol - 1) ++colBus;
        break;
    case Qt::Key_Tab: case Qt::Key_Delete: case Qt::Key_Up: case Qt::Key_Down:
        break;
    default:
        return false;
    }
    texto.clear();
    return true;
}

QString ReglasOrigenFilas::TituloBusqueda(const QString& texto, const QString& campo) {
    return QStringLiteral("Buscando: << ") + texto.toUpper() + QStringLiteral(" >> - Buscando por: ") + campo;
}

QString ReglasOrigenFilas::TituloCarga(const QString& texto, const QString& campo) {
    return QStringLiteral("Buscando: <<  ") + texto.toUpper() + QStringLiteral(" >>- Buscando por: ") + campo;
}

QString ReglasOrigenFilas::NoEncontrado(const QString& texto) {
    return QStringLiteral("No se encontro: ") + texto.toUpper() + QChar(13) +
           QStringLiteral(" << F4 = SIGUIENTE >>   << F5 = ANTERIOR >>");
}

}  // namespace telvar::appdef
