#pragma once
// The stored properties of a control on a window: keys and values in the order they were written.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace telvar {

class TsrPropertyBag {
public:
    // Replaces the value of a key already written, else appends it.
    void write(const QString& key, const QVariant& value);
    // The value of a key, or the default when the key is missing.
    QVariant read(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    void remove(const QString& key);
    void clear() { entries_.clear(); }

private:
    QList<QPair<QString, QVariant>> entries_;
};

} // namespace telvar
