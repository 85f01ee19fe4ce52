#pragma once

#include <QString>
#include <QStringList>

namespace telvar {

// String functions of the runtime. Positions count from 1; comparisons are binary
// (by character code) unless textCompare asks for case-insensitive matching.
// Invalid arguments raise VbError 5, as the runtime did.
class VbStrings {
public:
    static constexpr int BinaryCompare = 0;
    static constexpr int TextCompare = 1;
    // StrConv conversions.
    static constexpr int UpperCase = 1;
    static constexpr int LowerCase = 2;
    static constexpr int ProperCase = 3;

    static qsizetype len(const QString& s) { return s.size(); }
    static QString left(const QString& s, qsizetype length);
    static QString right(const QString& s, qsizetype length);
    // length < 0 takes the rest.
    static QString mid(const QString& s, qsizetype start, qsizetype length = -1);
    // Position of `find` in `s` from `start`, 0 when absent; an empty `find` gives `start`.
    static qsizetype inStr(qsizetype start, const QString& s, const QString& find, bool textCompare = false);
    static qsizetype inStr(const QString& s, const QString& find, bool textCompare = false) {
        return inStr(1, s, find, textCompare);
    }
    // Searches backwards from `start` (-1 = end).
    static qsizetype inStrRev(const QString& s, const QString& find, qsizetype start = -1, bool textCompare = false);
    // Returns the text from `start` on with up to `count` replacements (-1 = all).
    static QString replace(const QString& s, const QString& find, const QString& with, qsizetype start = 1,
                           qsizetype count = -1, bool textCompare = false);
    // An empty text gives an empty list; an empty delimiter gives the whole text.
    static QStringList split(const QString& s, const QString& delimiter = QStringLiteral(" "), qsizetype limit = -1,
                             bool textCompare = false);
    static QString join(const QStringList& parts, const QString& delimiter = QStringLiteral(" "));
    // Trims blanks (the space character only).
    static QString trim(const QString& s);
    static QString lTrim(const QString& s);
    static QString rTrim(const QString& s);
    static QString uCase(const QString& s) { return s.toUpper(); }
    static QString lCase(const QString& s) { return s.toLower(); }
    // Upper, lower or proper case (first letter of every word upper, the rest lower).
    static QString strConv(const QString& s, int conversion);
    static QString properCase(const QString& s) { return strConv(s, ProperCase); }
    static QString space(qsizetype count);
    static QString string(qsizetype count, QChar ch);
    static QString string(qsizetype count, const QString& first) ;
    // Windows-1252 code of the first character (error 5 on an empty text).
    static int asc(const QString& s);
    static int ascW(const QString& s);
    // Character of a Windows-1252 code 0..255 (error 5 outside).
    static QString chr(int code);
    static QString chrW(int code);
    static int strComp(const QString& a, const QString& b, bool textCompare = false);
    static QString strReverse(const QString& s);

    // The Like operator: "?" one character, "*" any run, "#" one digit, "[list]" / "[!list]"
    // one character in or not in the list (ranges "a-z"); "[[]" matches "[". Error 93 on a
    // malformed pattern.
    static bool like(const QString& s, const QString& pattern, bool textCompare = false);
};

} // namespace telvar
