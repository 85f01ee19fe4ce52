// Rules of the database module that are computed without the database.
#include "GeneralBD.h"
#include "TsrADO.h"
#include "TsrADO.h"
#include "TsrDividirSeccion.h"

namespace telvar::GeneralBD {

// Levels Nivel1, Nivel2 and so on are tried in order and the first that applies gives the rounding
// step. With Nivel1 "<" 1000 in steps of 50 and Nivel2 ">" in steps of 100, 700 uses 50 and 1230
// uses 100, giving 1300.
Currency RedondearConNiveles(Currency monto, const TsrDividirSeccion& niveles) {
    const int cuantos = niveles.ValorClave(QStringLiteral("Niveles"), QStringLiteral("0")).toInt();
    long long paso = 0;
    bool aplica = false;
    for (int i = 1; i <= cuantos && !aplica; ++i) {
        const QString clave = QStringLiteral("Nivel%1").arg(i);
        const QString oper = niveles.ValorCol(clave, QStringLiteral("Oper"), QStringLiteral(">"));
        // Only "<" is tested against a limit. Any other operator applies to every amount, so the
        // levels after it are not reached.
        if (oper == QStringLiteral("<")) {
            const double limite = niveles.ValorCol(clave, QStringLiteral("Limite"), QStringLiteral("10000000")).toDouble();
            if (!(monto.toDouble() < limite)) continue;
        }
        paso = niveles.ValorCol(clave, QStringLiteral("RedA"), QStringLiteral("1")).toLongLong();
        aplica = true;
    }
    // A step of zero or less leaves the amount as it is, which also keeps the division below from
    // a zero divisor.
    if (!aplica || paso <= 0) return monto;
    const Currency cociente = Currency::fromDouble(monto.toDouble() / double(paso));
    Currency r = cociente.round(0) * paso;
    // Rounding the quotient to the nearest whole can fall below the amount. In steps of 50, 1210
    // gives 24.2, then 24, then 1200, and one more step makes 1250; 1230 gives 24.6, then 25, and
    // is already 1250.
    if (r < monto) r += Currency::fromInt(paso);
    return r;
}

// The result does not tell whether `t` was filled. Modules 1, 2, 3 and 7 return true even when the
// submodule is in neither list and `t` stays as it came; 4, 5 and 6 fill `t` and return false; any
// other module empties it.
bool TablasPorModulo(int modulo, const QString& subModulo, TablasDoc& t) {
    static const QStringList entradas{QStringLiteral("ENTRADAS"), QStringLiteral("PEDIDOS"), QStringLiteral("PEDIDOS_PROV"),
                                      QStringLiteral("CONTEOFISICO"), QStringLiteral("ENTRADAS_BLT")};
    static const QStringList salidas{QStringLiteral("SALIDAS"),   QStringLiteral("COTIZACIONES"), QStringLiteral("PEDIDOS_CLT"),
                                     QStringLiteral("*********"), QStringLiteral("SALIDAS_BLT"),  QStringLiteral("CARTAPORTE"),
                                     QStringLiteral("CUENTASCOBRO")};
    switch (modulo) {
    case 1:
    case 2:
    case 3:
    case 7: {
        const QString g = subModulo.toUpper();
        if (entradas.contains(g))
            t = {QStringLiteral("documentosentrada"), QStringLiteral("itemsentradas"), QStringLiteral("IdDocEnt"),
                 QStringLiteral("IdEntrada")};
        else if (salidas.contains(g))
            t = {QStringLiteral("documentossalida"), QStringLiteral("itemssalidas"), QStringLiteral("IdDocSal"),
                 QStringLiteral("IdSalida")};
        return true;
    }
    case 4:
    case 5:
    case 6:
        t = {QStringLiteral("transacciones"), QStringLiteral("diario"), QStringLiteral("IdTransaccion"),
             QStringLiteral("CodTransaccion")};
        return false;
    default:
        t = {};
        return false;
    }
}

QString Literal(const QString& texto) { return dbaccess::TsrADO::Literal(texto); }

// Each word becomes one LIKE condition and all must hold. "juan per" searches for the patterns
// "juan%" and "%per%": the first word must start the field unless `modo` is "CONTIENE", the later
// ones may stand anywhere.
QString ClausulaBusqueda(const QString& busqueda, const QString& campo, const QString& modo) {
    // The added "*" ends the last word, so the loop needs no step after it. A blank search leaves
    // only that mark and gives no clause.
    const QString t = busqueda.trimmed() + u'*';
    if (t.size() < 2) return QString();
    QStringList palabras;
    QString actual;
    for (QChar c : t) {
        if (c == u' ' || c == u'*') {
            if (!actual.isEmpty()) palabras << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    // A search made only of "*" has no words; the empty one put here gives the pattern "%".
    if (palabras.isEmpty()) palabras << QString();
    QStringList condiciones;
    for (int i = 0; i < palabras.size(); ++i) {
        const bool contiene = i > 0 || modo == QStringLiteral("CONTIENE");
        // A backslash typed is one: the server's LIKE reads it as its escape otherwise.
        QString palabra = palabras[i];
        palabra.replace(u'\\', QStringLiteral("\\\\"));
        const QString patron = (contiene ? QStringLiteral("%") : QString()) + palabra + u'%';
        condiciones << u'(' + campo + QStringLiteral(" LIKE ") + Literal(patron) + u')';
    }
    return QStringLiteral("WHERE ") + condiciones.join(QStringLiteral(" and "));
}

} // namespace telvar::GeneralBD
