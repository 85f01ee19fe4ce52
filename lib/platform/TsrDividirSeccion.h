#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace telvar {

// Reader of one section of "key = value" lines. Keys match in any case and a key that occurs
// twice takes its later line. The line of key "DefCmp" names, split at "¬", the columns that
// the other lines carry in the same order.
class TsrDividirSeccion {
public:
    TsrDividirSeccion() = default;
    explicit TsrDividirSeccion(const QString& seccion) { ConfigSeccion(seccion); }

    void ConfigSeccion(const QString& seccion);
    const QString& ConfigSeccion() const { return texto_; }

    // Number of distinct keys.
    int Count() const { return int(valores_.size()); }

    // The trimmed value of Key, or ValDef when the key is missing or its value blank.
    QString ValorClave(const QString& Key, const QString& ValDef = QString()) const;
    // One named column of Key's line, or ValDef (no such key or column, too few parts, blank part).
    QString ValorCol(const QString& Key, const QString& Columna, const QString& ValDef = QString()) const;

private:
    QString texto_;
    QHash<QString, QString> valores_;   // upper-cased key -> value
    QStringList columnas_;              // upper-cased names from DefCmp
};

} // namespace telvar
