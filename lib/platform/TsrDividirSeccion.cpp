/*
 * Cuts a section's text into a table of upper-cased keys and a list of column names, then answers
 * lookups from the two. ConfigSeccion rebuilds both from scratch; the lookups only read them, so
 * their answers reflect the last text given.
 */
#include "TsrDividirSeccion.h"

namespace telvar {

namespace {
const QChar kSeparadorColumnas(0x00AC);   // "¬"
}

void TsrDividirSeccion::ConfigSeccion(const QString& seccion)
{
    texto_ = seccion;
    valores_.clear();
    columnas_.clear();

    // Lines end in CR LF; lone LF or CR are taken as line ends too.
    QString normal = seccion;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    const auto lineas = QStringView(normal).split(u'\n');
    for (QStringView linea : lineas) {
        linea = linea.trimmed();
        // The first "=" splits the line, so later ones stay in the value. Lines without one, or
        // with nothing before it, give no entry.
        const qsizetype igual = linea.indexOf(u'=');
        if (linea.isEmpty() || igual < 0) continue;
        if (igual == 0) continue;
        valores_.insert(linea.left(igual).trimmed().toString().toUpper(),
                        linea.mid(igual + 1).trimmed().toString());
    }

    const auto def = valores_.constFind(QStringLiteral("DEFCMP"));
    if (def != valores_.constEnd()) {
        for (const QString& nombre : def->split(kSeparadorColumnas))
            columnas_.append(nombre.trimmed().toUpper());
    }
}

QString TsrDividirSeccion::ValorClave(const QString& Key, const QString& ValDef) const
{
    const auto it = valores_.constFind(Key.trimmed().toUpper());
    if (it == valores_.constEnd() || it->isEmpty()) return ValDef;
    return *it;
}

QString TsrDividirSeccion::ValorCol(const QString& Key, const QString& Columna, const QString& ValDef) const
{
    const auto it = valores_.constFind(Key.trimmed().toUpper());
    if (it == valores_.constEnd() || it->isEmpty()) return ValDef;
    // With DefCmp=A¬B and X=1¬2, key x and column b find position 1 and return 2. A column name
    // listed twice resolves to its first position.
    const qsizetype posicion = columnas_.indexOf(Columna.trimmed().toUpper());
    if (posicion < 0) return ValDef;
    const auto partes = QStringView(*it).split(kSeparadorColumnas);
    if (partes.size() <= posicion) return ValDef;
    const QString parte = partes[posicion].trimmed().toString();
    return parte.isEmpty() ? ValDef : parte;
}

} // namespace telvar
