#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>

struct zip;

namespace telvar::xl::detail {

// The zip package of a workbook. Parts are read from the original bytes; writing copies
// every part that was not replaced as it stands (compressed bytes included) and stores
// only the replaced and added ones anew.
class Package {
public:
    Package();
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Opens a package held in memory; false with a reason when it is no zip archive.
    bool open(QByteArray bytes, QString& error);
    void reset();   // back to an empty package
    // What the original's parts take unpacked, as the archive gives it, in bytes.
    quint64 unpackedSize() const { return unpacked_; }
    // The most a book may unpack to: its sheets are read whole into memory, parsed at some
    // three times that.
    static constexpr quint64 kMaxUnpacked = quint64(256) << 20;

    bool has(const QString& part) const;
    // The part's current bytes (replaced or original); false when it does not exist or
    // cannot be read.
    bool read(const QString& part, QByteArray& out, QString& error) const;
    QStringList parts() const;

    void put(const QString& part, QByteArray data);
    void remove(const QString& part);
    bool changed(const QString& part) const { return replaced_.count(key(part)) > 0; }

    // The whole package as zip bytes; false with a reason on failure.
    bool write(QByteArray& out, QString& error) const;

private:
    static QString key(const QString& part) { return part.toLower(); }

    QByteArray original_;
    quint64 unpacked_ = 0;
    zip* zip_ = nullptr;
    QHash<QString, qint64> index_;          // lower-cased name -> entry of the original
    QHash<QString, QString> names_;         // lower-cased name -> name as stored
    std::map<QString, QByteArray> replaced_;  // lower-cased name -> new bytes
    std::set<QString> removed_;
};

} // namespace telvar::xl::detail
