#pragma once
// The rows of a saved recordset file (".DAT" or ".XML") as SQL value lists, built straight from
// the stored columns without Variants: for loading them back into a table with multi-row INSERTs.
// A ".DAT" file is read as its rows are asked for, so a large one is never held whole.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace telvar::ado {

class RecordStore;

class SavedRows {
public:
    // Opens the file and reads its fields; one that is not a saved recordset, or is damaged,
    // is error 3003 (a damaged ".DAT" may be found only when its last row is read).
    explicit SavedRows(const QString& path);
    ~SavedRows();
    SavedRows(const SavedRows&) = delete;
    SavedRows& operator=(const SavedRows&) = delete;

    QStringList fieldNames() const;
    std::uint64_t count() const;
    bool atEnd() const;
    // Appends "(v1,v2,...)" of the next row in UTF-8: NULL; numbers in invariant form (truth values
    // 1 and 0; a float as the shortest text the server reads back as that float); dates and
    // times exact to the micro-second, a time with its sign and its hours
    // beyond a day; texts between single quotes with backslash escapes (\\ \' \0 \Z, as
    // sqlLiteral escapes them); bytes as 0x and hex ('' when empty).
    void appendNext(QByteArray& sql);
    // Appends the next row as one line of the server's default LOAD DATA form: fields by tabs,
    // "\N" for NULL, backslash, tab, line feed, carriage return and NUL escaped, a line feed at the
    // end; numbers, dates and times as above without quotes, bytes as their hex digits alone.
    void appendNextLine(std::string& line);

    // What each field's values are, for matching them to a table's columns.
    enum class Kind { Number, Text, Bytes, Date, Time };
    QList<Kind> fieldKinds() const;

private:
    std::uint32_t readNext();  // the next row's number in the store
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace telvar::ado
