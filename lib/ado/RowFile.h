#pragma once
// Internal: writes a saved-recordset file (the XML rowset format or our ".DAT" format) block
// by block, so that rows never have to be held all at once. Recordset::Save writes through
// it too, so both give the same bytes for the same rows.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string_view>

#include "RecordStore.h"

namespace telvar::ado {

// While one lives on a thread, the row files written on that thread take their names without
// waiting for the disk: for pieces that are joined into a file of their own and then removed, or
// files their writer has synced afterwards.
class ScratchRowFiles {
public:
    ScratchRowFiles();
    ~ScratchRowFiles();
    ScratchRowFiles(const ScratchRowFiles&) = delete;
    ScratchRowFiles& operator=(const ScratchRowFiles&) = delete;
};

class RowFileWriter {
public:
    // Opens the file for writing (it must not exist yet); nothing appears at `path` before
    // finish(). format: adPersistXML or adPersistADTG.
    RowFileWriter(const QString& path, int format);
    ~RowFileWriter();
    RowFileWriter(const RowFileWriter&) = delete;
    RowFileWriter& operator=(const RowFileWriter&) = delete;

    // Writes the records given (record numbers of s, in that order). The fields of the
    // file are those of the store of the first call; every later store has the same fields.
    void write(const RecordStore& s, const std::uint32_t* recs, std::size_t n);
    // Writes every record of s that is not dropped, in order.
    void writeAll(const RecordStore& s);
    // Whether a row can go in as the server's text of its values (the ".DAT" format only).
    bool takesText() const;
    // Writes one row from the server's text of its values (a Null's pointer is null): the bytes
    // write() gives for a store read from that text, without the store.
    void writeText(const RecordStore& s, const char* const* values, const unsigned long* lengths);
    // Completes the file and puts it in place (s gives the fields when no row was written).
    void finish(const RecordStore& s);
    std::uint64_t rowsWritten() const;

private:
    void begin(const RecordStore& s);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Joins ".DAT" files of the same fields, written in pieces, into one file at `path` (which must
// not exist): the rows of each in the order given, with one count and one checksum, byte for
// byte the file of all the rows written at once. Each piece's checksum is checked on the way.
void joinRowFiles(const QStringList& parts, const QString& path);

// The same join a piece at a time, so that it can follow the pieces as they are written: the
// pieces appended in order, then finish() puts the file in place. Left unfinished, no file appears.
class RowFileJoin {
public:
    explicit RowFileJoin(const QString& path);  // `path` must not exist
    ~RowFileJoin();
    RowFileJoin(const RowFileJoin&) = delete;
    RowFileJoin& operator=(const RowFileJoin&) = delete;
    void append(const QString& part);
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Appends the values of one row as SQL literals separated by commas (the forms SavedRows
// describes): every field, or the `count` fields numbered in `fields`.
void appendSqlValues(const RecordStore& s, std::uint32_t row, const int* fields, int count, QByteArray& out);
// Writes UTF-8 text between single quotes with backslash escapes (\\ \' \0 \Z: the bytes of
// sqlLiteral(text, SqlQuote::Escaped)) at `out`, which has room for 2 * size + 2 bytes; returns
// the end. With `lineBreaks` also CR and LF as \r and \n, so that a value stays on its line of
// a script.
char* writeSqlLiteralUtf8(char* out, std::string_view utf8, bool lineBreaks = false);

}  // namespace telvar::ado
