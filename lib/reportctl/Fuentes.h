#pragma once
// Named fonts of a report: definition lines name a font by a short identifier ("F1") instead of
// repeating typeface and style.
#include "Collection.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace telvar::reportctl {

enum eStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
enum eType { TrueType = 0, Type1 = 1 };

class cFont {
public:
    QString ID;
    QString Nombre;
    bool FontBold = false;
    bool FontItalic = false;
    int Tipo = TrueType;

    // Writing the style sets bold and italic; a value outside 1..3 clears both and reads back as written.
    int Estilo() const { return estilo_; }
    void setEstilo(int value);

private:
    int estilo_ = Normal;
};

// Font line: identifier; typeface; style; kind.
inline const QString kFuentePredeterminada = QStringLiteral("F1; Arial; Normal; TrueType");

class Fuentes {
public:
    Fuentes();
    // Builds a font from its line and stores it under its identifier, which comes back in sKey.
    // Error 9 for an empty line, 457 for an identifier already there.
    std::shared_ptr<cFont> Add(const QString& StrDef, QString& sKey);
    // The font at a position or with an identifier; "F1" when there is none.
    std::shared_ptr<cFont> Item(const CollectionIndex& vntIndexKey) const;
    int Count() const { return items_.count(); }
    void Remove(const CollectionIndex& vntIndexKey);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    Collection<std::shared_ptr<cFont>> items_;
    // Taken anew at every change, from a counter of the whole program: a lookup kept for one
    // stamp answers for no other collection or state.
    std::uint64_t stamp_;
};

} // namespace telvar::reportctl
