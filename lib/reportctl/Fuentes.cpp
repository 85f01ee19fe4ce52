/*
 * Keeps a report's fonts by identifier and answers lookups, falling back to "F1". Add and Remove
 * renew the collection's stamp, and Item trusts its per-thread memory of the last key only while
 * the stamp matches. Any new method that changes items_ must renew the stamp too.
 */
#include "Fuentes.h"

#include "VbStrings.h"

#include <atomic>

namespace telvar::reportctl {

namespace {

// The first stamp is 1, so the 0 in a thread's unused Ultima matches no collection.
std::uint64_t nuevoSello() {
    static std::atomic<std::uint64_t> sellos{0};
    return ++sellos;
}

} // namespace

Fuentes::Fuentes() : stamp_(nuevoSello()) {}

void Fuentes::Remove(const CollectionIndex& vntIndexKey) {
    items_.remove(vntIndexKey);
    stamp_ = nuevoSello();
}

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
    // Set before the insertion, so the caller has the identifier even when error 457 follows.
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
    // Needed after adding as well: an "F2" looked up earlier may be remembered as the fallback
    // "F1".
    stamp_ = nuevoSello();
    return font;
}

std::shared_ptr<cFont> Fuentes::Item(const CollectionIndex& vntIndexKey) const {
    // A report names one font for most of its texts: the last key looked up is kept, per thread
    // (pages print on several).
    struct Ultima {
        std::uint64_t stamp = 0;
        QString key;
        std::shared_ptr<cFont> font;
    };
    thread_local Ultima ultima;
    const QString* key = std::get_if<QString>(&vntIndexKey);
    if (key && ultima.stamp == stamp_ && ultima.key == *key) return ultima.font;
    std::shared_ptr<cFont> font;
    try {
        font = items_.item(vntIndexKey);
    } catch (const VbError&) {
        // If "F1" is missing too, this error reaches the caller.
        font = items_.item(QStringLiteral("F1"));
    }
    if (key) ultima = {stamp_, *key, font};
    return font;
}

} // namespace telvar::reportctl
