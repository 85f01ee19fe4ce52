#pragma once
// Header and footer lines: free-text lines above and below the pages and the body of a report,
// one ";"-separated definition line each, read through a header line as column lines are.
#include "Collection.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace telvar::reportctl {

enum EnumTipoVar { Sistema = 0, Campo = 1 };

class cCmp {
public:
    QString Tipo;
    QString Texto;
    std::uint8_t Alin = 0;
    float PosX = 0;
    float Posy = 0;
    float Ancho = 0;
    float Alto = 0;
    QString Formato;
    QString Font = QStringLiteral("F1");
    std::int16_t Size = 10;
    bool TieneVariable = false;
    QString NombreVariable;
    int TipoVariable = Sistema;
};

// Standard header line of header and footer lines.
inline const QString kOrdenLineas = QStringLiteral("Texto; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño");

// What the report's lines and a section's lines share.
class LineList {
public:
    QString FontPred;
    float FontSizePred = 0;

    // Null for an empty key; OrdenVar comes back in capitals. Errors 6, 9 and 457 reach the
    // caller with nothing added.
    std::shared_ptr<cCmp> Add(const QString& StrDef, const QString& sKey, QString& OrdenVar);
    std::shared_ptr<cCmp> Add(const QString& StrDef, const QString& sKey = QString()) {
        QString none;
        return Add(StrDef, sKey, none);
    }
    std::shared_ptr<cCmp> Item(const CollectionIndex& vntIndexKey) const { return items_.item(vntIndexKey); }
    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& vntIndexKey) { items_.remove(vntIndexKey); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // A spare item held beside the list; created on first read.
    std::shared_ptr<cCmp> spare();
    void setSpare(std::shared_ptr<cCmp> item) { spare_ = std::move(item); }

protected:
    LineList(int maxFields, QString tipo, QString fontPred, float sizePred)
        : FontPred(std::move(fontPred)), FontSizePred(sizePred), maxFields_(maxFields), tipo_(std::move(tipo)) {}

private:
    int maxFields_;
    QString tipo_;
    Collection<std::shared_ptr<cCmp>> items_;
    std::shared_ptr<cCmp> spare_;
};

// The header and footer lines of a whole report (page header and footer, report header and footer).
class EncPie : public LineList {
public:
    EncPie() : LineList(12, QStringLiteral("TEXTO"), QStringLiteral("F1"), 10) {}
    float PosX = 0;
    float Posy = 0;
    // As Item, but a missing line gives null unless the debug flag is on.
    std::shared_ptr<cCmp> LineaTexto(const CollectionIndex& vntIndexKey) const;
};

// Header and footer lines of one section.
class EncabezadoSec : public LineList {
public:
    EncabezadoSec() : LineList(8, QString(), QString(), 0) {}
};

class PieSec : public LineList {
public:
    PieSec() : LineList(8, QString(), QString(), 0) {}
};

} // namespace telvar::reportctl
