/*
 * Keeps key and value pairs in a list that is searched from the front, ignoring the case of keys.
 * Since write() looks for a match before it appends, a key occurs once at most.
 */
#include "TsrPropertyBag.h"

namespace telvar {

void TsrPropertyBag::write(const QString& key, const QVariant& value) {
    for (auto& e : entries_) {
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and first spelling: writing "CAPTION" after "Caption"
            // changes the value alone.
            e.second = value;
            return;
        }
    }
    entries_.append({key, value});
}

QVariant TsrPropertyBag::read(const QString& key, const QVariant& defaultValue) const {
    for (const auto& e : entries_)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) return e.second;
    return defaultValue;
}

bool TsrPropertyBag::contains(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList TsrPropertyBag::keys() const {
    QStringList out;
    for (const auto& e : entries_) out << e.first;
    return out;
}

void TsrPropertyBag::remove(const QString& key) {
    entries_.removeIf([&key](const QPair<QString, QVariant>& e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; });
}

} // namespace telvar
