/*
 * Implements string functions with positions counted from 1 on top of QString, whose indexes count
 * from 0. Each search or slice checks its arguments first, then shifts the position by one on the
 * way in and back on the way out, which leaves 0 free to mean "not found". Pattern matching is a
 * recursive walk over text and pattern, with a helper that reads bracket lists. No state is kept
 * between calls.
 */
#include "VbStrings.h"

#include "Cp1252.h"
#include "VbError.h"

namespace telvar {

namespace {

Qt::CaseSensitivity cs(bool textCompare) { return textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive; }

void requireNonNegative(qsizetype v) {
    // Qt's left and right return the whole string for a negative length, so the check must come
    // before them.
    if (v < 0) throw VbError::invalidProcedureCall();
}

bool sameChar(QChar a, QChar b, bool textCompare) {
    return textCompare ? a.toCaseFolded() == b.toCaseFolded() : a == b;
}

VbError badPattern() { return VbError(93, QStringLiteral("Invalid pattern string")); }

// Matches one bracket list starting after "[" at p; returns the index after "]".
qsizetype matchList(const QString& pat, qsizetype p, QChar c, bool textCompare, bool& matched) {
    bool negate = false;
    if (p < pat.size() && pat[p] == u'!') {
        negate = true;
        ++p;
    }
    bool found = false;
    // A "]" in first place is an ordinary list character: "[]a]" matches "]" or "a", while "[]"
    // alone never closes and raises error 93.
    bool first = true;
    while (true) {
        if (p >= pat.size()) throw badPattern();
        QChar lo = pat[p];
        if (lo == u']' && !first) break;
        first = false;
        ++p;
        // A "-" just before the closing bracket is no range, so "[a-]" lists "a" and "-".
        if (p + 1 < pat.size() && pat[p] == u'-' && pat[p + 1] != u']') {
            QChar hi = pat[p + 1];
            p += 2;
            if (hi < lo) throw badPattern();
            QChar x = c;
            if (textCompare) {
                QChar l = lo.toCaseFolded(), h = hi.toCaseFolded(), f = c.toCaseFolded();
                // Both the folded and the raw range count. "[A-z]" folds to a..z, which leaves out
                // "_", but the raw range from "A" to "z" still contains it.
                if ((f >= l && f <= h) || (c >= lo && c <= hi)) found = true;
            } else if (x >= lo && x <= hi) {
                found = true;
            }
        } else if (sameChar(lo, c, textCompare)) {
            found = true;
        }
    }
    // The scan goes on to the closing bracket even after a hit, so the rest of the list is still
    // validated and the returned index is right.
    matched = found != negate;
    return p + 1;
}

// Length of one pattern element at p (for skipping), validating brackets.
bool likeFrom(const QString& s, qsizetype si, const QString& pat, qsizetype pi, bool textCompare) {
    while (pi < pat.size()) {
        QChar pc = pat[pi];
        if (pc == u'*') {
            while (pi < pat.size() && pat[pi] == u'*') ++pi;
            if (pi == pat.size()) return true;
            // Tries the rest of the pattern at every later position: "a*c" on "abcc" fails at
            // "bcc" and "cc", then succeeds at the last "c". k runs up to s.size() so that a list
            // right after the star is checked even when no text is left.
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeFrom(s, k, pat, pi, textCompare)) return true;
            return false;
        }
        if (pc == u'[') {
            if (si >= s.size()) {
                // still check the pattern is well formed
                bool dummy;
                matchList(pat, pi + 1, QChar(u'\0'), textCompare, dummy);
                return false;
            }
            bool matched = false;
            qsizetype next = matchList(pat, pi + 1, s[si], textCompare, matched);
            if (!matched) return false;
            pi = next;
            ++si;
            continue;
        }
        if (si >= s.size()) return false;
        // Any character will do, and the end of the text was ruled out above; the shared steps
        // below consume it.
        if (pc == u'?') {
        } else if (pc == u'#') {
            if (s[si] < u'0' || s[si] > u'9') return false;
        } else if (!sameChar(pc, s[si], textCompare)) {
            return false;
        }
        ++pi;
        ++si;
    }
    // The match must cover the whole text, so "ab" does not match "abc", and an empty pattern
    // matches only an empty text.
    return si == s.size();
}

} // namespace

QString VbStrings::left(const QString& s, qsizetype length) {
    requireNonNegative(length);
    return s.left(length);
}

QString VbStrings::right(const QString& s, qsizetype length) {
    requireNonNegative(length);
    return s.right(length);
}

QString VbStrings::mid(const QString& s, qsizetype start, qsizetype length) {
    if (start < 1) throw VbError::invalidProcedureCall();
    if (start > s.size()) return {};
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

qsizetype VbStrings::inStr(qsizetype start, const QString& s, const QString& find, bool textCompare) {
    if (start < 1) throw VbError::invalidProcedureCall();
    if (start > s.size()) return 0;
    // Comes after the range check, so an empty search text in an empty string gives 0, not 1.
    if (find.isEmpty()) return start;
    qsizetype i = s.indexOf(find, start - 1, cs(textCompare));
    return i < 0 ? 0 : i + 1;
}

qsizetype VbStrings::inStrRev(const QString& s, const QString& find, qsizetype start, bool textCompare) {
    if (start == 0 || start < -1) throw VbError::invalidProcedureCall();
    if (start == -1) start = s.size();
    if (start > s.size()) return 0;
    if (find.isEmpty()) return start;
    // the match must end at or before `start`
    qsizetype from = start - find.size();
    // Qt reads a negative start index as counting from the end, so a search text longer than the
    // allowed stretch must stop here. For "bc" in "abcabc" with start 5, from is 3; the match at
    // index 4 would end too late, so index 1 is found and 2 returned.
    if (from < 0) return 0;
    qsizetype i = s.lastIndexOf(find, from, cs(textCompare));
    return i < 0 ? 0 : i + 1;
}

QString VbStrings::replace(const QString& s, const QString& find, const QString& with, qsizetype start,
                           qsizetype count, bool textCompare) {
    if (start < 1 || count < -1) throw VbError::invalidProcedureCall();
    if (start > s.size()) return {};
    // Text before `start` is dropped from the result: replacing "b" by "x" in "abcabc" from 3
    // gives "caxc".
    QString src = s.mid(start - 1);
    if (find.isEmpty() || count == 0) return src;
    QString out;
    qsizetype pos = 0, done = 0;
    while (count < 0 || done < count) {
        qsizetype i = src.indexOf(find, pos, cs(textCompare));
        if (i < 0) break;
        out += QStringView(src).mid(pos, i - pos);
        out += with;
        // Continues behind the match in the source, so inserted text is not searched again and
        // replacing "a" by "aa" ends.
        pos = i + find.size();
        ++done;
    }
    out += QStringView(src).mid(pos);
    return out;
}

QStringList VbStrings::split(const QString& s, const QString& delimiter, qsizetype limit, bool textCompare) {
    if (limit < -1) throw VbError::invalidProcedureCall();
    if (s.isEmpty() || limit == 0) return {};
    if (delimiter.isEmpty()) return {s};
    QStringList parts;
    qsizetype pos = 0;
    // Stops one short of the limit because the remainder becomes the last part: "a,b,c" with limit
    // 2 gives "a" and "b,c". A trailing delimiter yields an empty last part.
    while (limit < 0 || parts.size() < limit - 1) {
        qsizetype i = s.indexOf(delimiter, pos, cs(textCompare));
        if (i < 0) break;
        parts << s.mid(pos, i - pos);
        pos = i + delimiter.size();
    }
    parts << s.mid(pos);
    return parts;
}

QString VbStrings::join(const QStringList& parts, const QString& delimiter) { return parts.join(delimiter); }

QString VbStrings::lTrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.mid(i);
}

QString VbStrings::rTrim(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ') --e;
    return s.left(e);
}

QString VbStrings::trim(const QString& s) { return lTrim(rTrim(s)); }

QString VbStrings::strConv(const QString& s, int conversion) {
    switch (conversion) {
    case UpperCase: return s.toUpper();
    case LowerCase: return s.toLower();
    case ProperCase: {
        QString out = s.toLower();
        bool startOfWord = true;
        for (qsizetype i = 0; i < out.size(); ++i) {
            QChar c = out[i];
            // words begin after blanks, tabs, line breaks and the null character
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == u'\0') {
                startOfWord = true;
            } else {
                // Punctuation does not start a word, so "o'neil-smith" becomes "O'neil-smith".
                if (startOfWord) out[i] = c.toUpper();
                startOfWord = false;
            }
        }
        return out;
    }
    default: throw VbError::invalidProcedureCall();
    }
}

QString VbStrings::space(qsizetype count) {
    requireNonNegative(count);
    return QString(count, u' ');
}

QString VbStrings::string(qsizetype count, QChar ch) {
    requireNonNegative(count);
    return QString(count, ch);
}

QString VbStrings::string(qsizetype count, const QString& first) {
    if (first.isEmpty()) throw VbError::invalidProcedureCall();
    return string(count, first[0]);
}

int VbStrings::asc(const QString& s) {
    if (s.isEmpty()) throw VbError::invalidProcedureCall();
    QByteArray b = Cp1252::encode(QStringView(s).left(1));
    // The cast keeps codes above 127 positive where char is signed: "€" gives 128, not -128.
    return static_cast<unsigned char>(b.at(0));
}

int VbStrings::ascW(const QString& s) {
    if (s.isEmpty()) throw VbError::invalidProcedureCall();
    return s[0].unicode();
}

QString VbStrings::chr(int code) {
    if (code < 0 || code > 255) throw VbError::invalidProcedureCall();
    char b = static_cast<char>(code);
    return Cp1252::decode(QByteArrayView(&b, 1));
}

QString VbStrings::chrW(int code) {
    if (code < -32768 || code > 65535) throw VbError::invalidProcedureCall();
    // Negative codes are the signed 16-bit form of the upper half; the mask turns -1 into 65535.
    return QString(QChar(static_cast<char16_t>(code & 0xFFFF)));
}

int VbStrings::strComp(const QString& a, const QString& b, bool textCompare) {
    int c = QString::compare(a, b, cs(textCompare));
    // Qt promises only the sign of the comparison, so it is reduced to exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString VbStrings::strReverse(const QString& s) {
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) out[s.size() - 1 - i] = s[i];
    return out;
}

bool VbStrings::like(const QString& s, const QString& pattern, bool textCompare) {
    return likeFrom(s, 0, pattern, 0, textCompare);
}

} // namespace telvar
