#include "Fuentes.h"

#include "VbStrings.h"

namespace telvar::reportctl {

void cFont::setEstilo(int value) {
    estilo_ = value;
    FontBold = value == Bold || value == BoldItalic;
    FontItalic = value == Italic || value == BoldItalic;
}

std::shared_ptr<cFont> Fuentes::Add(const QString& StrDef, QString& sKey) {
    const QStringList parts = VbStrings::split(StrDef, QStringLiteral(";"), 8);
    if (parts.isEmpty()) throw VbError(9, QStringLiteral("Subscript out of range"));
    auto font = std::make_shared<cFont>();
    font->ID = VbStrings::trim(parts[0]);
    sKey = font->ID;
    if (parts.size() > 1) font->Nombre = VbStrings::trim(parts[1]);
    int style = Normal;
    if (parts.size() > 2) {
        const QString word = VbStrings::trim(parts[2]).toUpper();
        if (word == u"BOLD") style = Bold;
        else if (word == u"ITALIC") style = Italic;
        else if (word == u"BOLDITALIC") style = BoldItalic;
    }
    font->setEstilo(style);
    font->Tipo = parts.size() > 3 && VbStrings::trim(parts[3]).toUpper() == u"TYPE1" ? Type1 : TrueType;
    items_.add(font, font->ID);
    return font;
}

std::shared_ptr<cFont> Fuentes::Item(const CollectionIndex& vntIndexKey) const {
    try {
        return items_.item(vntIndexKey);
    } catch (const VbError&) {
        return items_.item(QStringLiteral("F1"));
    }
}

} // namespace telvar::reportctl
