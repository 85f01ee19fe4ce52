#pragma once

// Fixtures the workbook tests build themselves: legacy .xls files (a compound file holding a
// small BIFF8 stream), password-protected containers, and a look into zip packages.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <vector>

namespace wbtest {

struct XlsCell {
    int row, col;        // from 0
    enum Kind { Number, Text, Date, Bool } kind;
    double number = 0;   // Date: the workbook serial
    QString text;
    bool flag = false;
};

inline XlsCell xlsNumber(int r, int c, double v) { return XlsCell{r, c, XlsCell::Number, v, {}, false}; }
inline XlsCell xlsText(int r, int c, const QString& t) { return XlsCell{r, c, XlsCell::Text, 0, t, false}; }
inline XlsCell xlsDate(int r, int c, double serial) { return XlsCell{r, c, XlsCell::Date, serial, {}, false}; }
inline XlsCell xlsBool(int r, int c, bool b) { return XlsCell{r, c, XlsCell::Bool, 0, {}, b}; }

struct XlsSheet {
    QString name;
    std::vector<XlsCell> cells;
};

// A BIFF8 workbook inside a compound file; with obfuscated true the stream carries a
// password record.
QByteArray buildXls(const std::vector<XlsSheet>& sheets, bool obfuscated = false);

// A compound file with one stream of the given name (an encrypted package looks like this).
QByteArray buildCompoundFile(const QString& streamName, const QByteArray& stream);

// Every entry of a zip file: name -> uncompressed bytes.
QMap<QString, QByteArray> zipEntries(const QString& path);

// The deflate option each entry's central directory records (general purpose bits 1-2):
// 0 normal, 1 maximum, 2 fast, 3 super fast.
QMap<QString, int> zipDeflateOptions(const QString& path);

// Replaces (or adds) one entry of a zip file in place.
void zipPut(const QString& path, const QString& entry, const QByteArray& data);

void writeFile(const QString& path, const QByteArray& data);

} // namespace wbtest
