/*
 * Turns the text of a filter, such as "nombre LIKE 'a%' AND saldo > 10", into a tree of nodes that
 * test one record of a RecordStore at a time. Criteria::parse runs a recursive descent parser,
 * which pulls tokens from the lexer one by one, finds each field in the store and converts each
 * literal to the terms of that field's column. The costly work and the errors about names, syntax
 * and literals thus come before the first record is tested. Nodes hold column numbers instead of
 * names, so a tree fits stores with the same column layout as the one it was parsed against.
 */
#include "Criteria.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "AdoError.h"

namespace telvar::ado {
namespace {

// The comparison signs share the kind Op and are told apart by the token's text; the keywords have
// kinds of their own. End is the default, so a token nobody filled in reads as the end of the
// text.
enum class Tok { End, Ident, String, Date, Number, Op, LParen, RParen, And, Or, Not, Like, Is, Null, True, False };

// The text comes without its quotes, brackets or # marks, and a number stays as it was written.
// The position counts from 0; messages add 1 to it.
struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// Raises and never returns, so callers need no return or break after it. An unknown field is the
// exception in this parser: it raises adErrItemNotFound instead.
[[noreturn]] void bad(const QString& why) { raise(adErrInvalidArgument, why); }

// Cuts the text into tokens on demand. It keeps a reference to the text, not a copy, so the text
// must outlive it.
class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    Token next() {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
        Token t;
        t.pos = int(i_);
        // At the end nothing advances, so further calls keep giving End.
        if (i_ >= s_.size()) return t;
        const QChar c = s_[i_];
        if (c == QLatin1Char('(')) { ++i_; t.kind = Tok::LParen; return t; }
        if (c == QLatin1Char(')')) { ++i_; t.kind = Tok::RParen; return t; }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i_;
            QString v;
            for (;;) {
                if (i_ >= s_.size()) bad(QStringLiteral("texto sin cerrar en el criterio"));
                if (s_[i_] == c) {
                    // A quote of the same kind written twice stands for one: 'O''Brien' gives
                    // O'Brien. The other kind of quote is an ordinary character inside the text.
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == c) { v += c; i_ += 2; continue; }
                    ++i_;
                    break;
                }
                v += s_[i_++];
            }
            t.kind = Tok::String;
            t.text = v;
            return t;
        }
        // What stands between the # marks is not checked here; makeCompare reads it as a date once
        // it knows the field.
        if (c == QLatin1Char('#')) {
            qsizetype end = s_.indexOf(QLatin1Char('#'), i_ + 1);
            if (end < 0) bad(QStringLiteral("fecha sin cerrar en el criterio"));
            t.kind = Tok::Date;
            t.text = s_.mid(i_ + 1, end - i_ - 1).trimmed();
            i_ = end + 1;
            return t;
        }
        // A name in brackets or backquotes is taken literally up to the closing mark, so it may
        // hold spaces or be a keyword: [And] is a field name, AND is not.
        if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            qsizetype end = s_.indexOf(close, i_ + 1);
            if (end < 0) bad(QStringLiteral("nombre de campo sin cerrar"));
            t.kind = Tok::Ident;
            t.text = s_.mid(i_ + 1, end - i_ - 1);
            i_ = end + 1;
            return t;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=') || c == QLatin1Char('!')) {
            QString op(c);
            ++i_;
            // Takes a second character when it is "=", or ">" after "<". So "<=" is one token,
            // while "=<" gives "=" and then "<", which the parser refuses.
            if (i_ < s_.size() && (s_[i_] == QLatin1Char('=') || (c == QLatin1Char('<') && s_[i_] == QLatin1Char('>')))) op += s_[i_++];
            if (op == QLatin1String("!")) bad(QStringLiteral("operador desconocido"));
            if (op == QLatin1String("!=")) op = QStringLiteral("<>");
            if (op == QLatin1String("==")) op = QStringLiteral("=");
            t.kind = Tok::Op;
            t.text = op;
            return t;
        }
        // The grammar has no arithmetic, so a sign before a digit or a point belongs to the
        // number.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) && i_ + 1 < s_.size() &&
                            (s_[i_ + 1].isDigit() || s_[i_ + 1] == QLatin1Char('.')))) {
            // Digits and points are gathered without counting the points: "1.2.3" is one token. A
            // numeric field refuses it in parseNumber, while a text field compares it as text.
            qsizetype start = i_++;
            while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == QLatin1Char('.'))) ++i_;
            if (i_ < s_.size() && (s_[i_] == QLatin1Char('e') || s_[i_] == QLatin1Char('E'))) {
                qsizetype save = i_++;
                if (i_ < s_.size() && (s_[i_] == QLatin1Char('+') || s_[i_] == QLatin1Char('-'))) ++i_;
                if (i_ < s_.size() && s_[i_].isDigit()) {
                    while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
                } else {
                    // An "e" without digits after it is not an exponent. Going back leaves the "e"
                    // unread, and the letter check below then refuses a text like "2e".
                    i_ = save;
                }
            }
            t.kind = Tok::Number;
            t.text = s_.mid(start, i_ - start);
            // Without this check "12abc" would fall apart into a number and a name.
            if (i_ < s_.size() && (s_[i_].isLetter() || s_[i_] == QLatin1Char('_'))) bad(QStringLiteral("número mal escrito"));
            return t;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            // Points are part of a name, so "t.campo" reaches the field search as one name.
            qsizetype start = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == QLatin1Char('_') || s_[i_] == QLatin1Char('.'))) ++i_;
            t.text = s_.mid(start, i_ - start);
            // Keywords are recognised in any case. A field with such a name has to be written in
            // brackets.
            const QString u = t.text.toUpper();
            if (u == QLatin1String("AND")) t.kind = Tok::And;
            else if (u == QLatin1String("OR")) t.kind = Tok::Or;
            else if (u == QLatin1String("NOT")) t.kind = Tok::Not;
            else if (u == QLatin1String("LIKE")) t.kind = Tok::Like;
            else if (u == QLatin1String("IS")) t.kind = Tok::Is;
            else if (u == QLatin1String("NULL")) t.kind = Tok::Null;
            else if (u == QLatin1String("TRUE")) t.kind = Tok::True;
            else if (u == QLatin1String("FALSE")) t.kind = Tok::False;
            else t.kind = Tok::Ident;
            return t;
        }
        bad(QStringLiteral("carácter inesperado '%1'").arg(c));
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

// --- nodes ---

class AndNode : public Criteria {
public:
    AndNode(std::shared_ptr<Criteria> a, std::shared_ptr<Criteria> b) : a_(std::move(a)), b_(std::move(b)) {}
    // The right side is not tested when the left one already fails.
    bool matches(const RecordStore& s, std::uint32_t r) const override { return a_->matches(s, r) && b_->matches(s, r); }

private:
    std::shared_ptr<Criteria> a_, b_;
};

class OrNode : public Criteria {
public:
    OrNode(std::shared_ptr<Criteria> a, std::shared_ptr<Criteria> b) : a_(std::move(a)), b_(std::move(b)) {}
    bool matches(const RecordStore& s, std::uint32_t r) const override { return a_->matches(s, r) || b_->matches(s, r); }

private:
    std::shared_ptr<Criteria> a_, b_;
};

// Serves IS NULL and IS NOT NULL, and also "= NULL" and "<> NULL". A want_ of true matches the
// records whose field is null.
class NullNode : public Criteria {
public:
    NullNode(int f, bool wantNull) : f_(f), want_(wantNull) {}
    bool matches(const RecordStore& s, std::uint32_t r) const override { return s.isNull(f_, r) == want_; }

private:
    int f_;
    bool want_;
};

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Turns a three-way result into the answer of the operator; just the sign of cmp counts. For 3 <=
// 5 the cmp is -1, so Le gives true and Ge false.
bool test(Op op, int cmp) {
    switch (op) {
    case Op::Eq: return cmp == 0;
    case Op::Ne: return cmp != 0;
    case Op::Lt: return cmp < 0;
    case Op::Gt: return cmp > 0;
    case Op::Le: return cmp <= 0;
    case Op::Ge: return cmp >= 0;
    }
    return false;
}

template <class T>
int cmp3(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares one field with a literal. makeCompare fills the members, and the storage decides which
// form of the literal is read: text for text, i for dates, dec for currency and decimals, d for
// floating columns, and i or ld for integers.
class CompareNode : public Criteria {
public:
    int field = 0;
    Op op = Op::Eq;
    Storage storage = Storage::Text;
    // The literal in the field's terms.
    std::int64_t i = 0;
    // Set when the literal is a whole number that fits i. Integer columns of 32 and 64 bits then
    // compare as integers, with no rounding of large values.
    bool integral = false;
    long double ld = 0;
    double d = 0;
    Decimal dec;
    int beyond = 0;  // the literal lies above (1) or below (-1) every decimal
    QString text;

    bool matches(const RecordStore& s, std::uint32_t r) const override {
        const Column& c = s.cols[std::size_t(field)];
        // A null fails each comparison, <> included: "campo <> 5" leaves out the records where
        // campo is null. NullNode is the way to ask for them.
        if (c.nulls[r]) return false;
        int k = 0;
        switch (storage) {
        case Storage::Int32:
            // A literal with a fraction compares as floating point: 2 against 2.5 gives -1, so "n
            // < 2.5" holds and "n = 2.5" matches no integer.
            k = integral ? cmp3<std::int64_t>(c.i32[r], i) : cmp3<long double>(c.i32[r], ld);
            break;
        case Storage::Int64:
            k = integral ? cmp3<std::int64_t>(c.i64[r], i) : cmp3<long double>(c.i64[r], ld);
            break;
        case Storage::UInt64:
            // Unsigned values share the signed i64 array. Without the cast back, those from 2^63
            // up would compare as negative.
            k = cmp3<long double>(static_cast<long double>(std::uint64_t(c.i64[r])), ld);
            break;
        // A literal above every decimal makes each value smaller, hence the changed sign: with
        // 1e308 beyond is 1 and k is -1, so "<" holds and ">" does not.
        case Storage::Currency: k = beyond ? -beyond : Currency::fromRaw(c.i64[r]).toDecimal().compare(dec); break;
        case Storage::Decimal: k = beyond ? -beyond : c.dec[r].compare(dec); break;
        case Storage::Single: case Storage::Double: k = cmp3<double>(c.f64[r], d); break;
        case Storage::DateTime: k = cmp3<std::int64_t>(c.i64[r], i); break;
        case Storage::Text: {
            auto b = s.bytes(field, r);
            k = QString::fromUtf8(b.data(), qsizetype(b.size())).compare(text, Qt::CaseInsensitive);
            k = k < 0 ? -1 : (k > 0 ? 1 : 0);
            break;
        }
        // makeCompare refuses byte columns, so a parsed tree does not get here. Returning at once
        // keeps k = 0 from passing as equal.
        case Storage::Bytes: return false;
        }
        return test(op, k);
    }
};

// These pairs give both kinds of view the same calls, so that match() can be written once for
// UTF-16 and for plain bytes.
bool empiezaCon(QStringView v, QStringView p) { return v.startsWith(p); }
bool empiezaCon(std::string_view v, std::string_view p) { return v.starts_with(p); }
bool terminaCon(QStringView v, QStringView p) { return v.endsWith(p); }
bool terminaCon(std::string_view v, std::string_view p) { return v.ends_with(p); }
qsizetype buscar(QStringView v, QStringView p, qsizetype at) { return v.indexOf(p, at); }
qsizetype buscar(std::string_view v, std::string_view p, qsizetype at) {
    const auto i = v.find(p, std::size_t(at));
    // Maps npos to -1, the "not found" that QStringView gives and match() tests for.
    return i == std::string_view::npos ? -1 : qsizetype(i);
}

// LIKE and NOT LIKE without regard to case. "*" and "%" both stand for any run of characters, even
// an empty one; other characters, "_" and "?" among them, stand for themselves. The pattern is cut
// up once: "ab*cd%" gives the pieces "ab" and "cd", with startsWild_ false and endsWild_ true.
class LikeNode : public Criteria {
public:
    LikeNode(int f, const QString& pattern, bool negate) : f_(f), negate_(negate) {
        // Runs of wildcards collapse; the pieces between them are matched in order.
        QString cur;
        startsWild_ = false;
        endsWild_ = false;
        for (int k = 0; k < pattern.size(); ++k) {
            const QChar c = pattern[k];
            if (c == QLatin1Char('*') || c == QLatin1Char('%')) {
                if (k == 0) startsWild_ = true;
                if (k == pattern.size() - 1) endsWild_ = true;
                // Pieces are case folded here and values in matches(); both sides need it for the
                // comparison to ignore case. Skipping empty pieces is what collapses "a**b" into
                // "a" and "b".
                if (!cur.isEmpty()) pieces_.push_back(cur.toCaseFolded());
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.isEmpty()) pieces_.push_back(cur.toCaseFolded());
        anyWild_ = pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('%'));
        // Tested after folding, on the pieces that are really compared. A pattern of nothing but
        // wildcards has no pieces and counts as ASCII.
        ascii_ = std::all_of(pieces_.begin(), pieces_.end(), [](const QString& p) {
            return std::all_of(p.begin(), p.end(), [](QChar c) { return c.unicode() < 0x80; });
        });
        if (ascii_)
            for (const QString& p : pieces_) asciiPieces_.push_back(p.toStdString());
    }

    bool matches(const RecordStore& s, std::uint32_t r) const override {
        // A null matches neither LIKE nor NOT LIKE, so this comes before negate_ is applied.
        if (s.isNull(f_, r)) return false;
        // Folding plain ASCII text is lower-casing its letters: such a value is matched on its
        // stored bytes, with no string made for each record.
        if (ascii_ && s.cols[std::size_t(f_)].storage == Storage::Text) {
            const std::string_view b = s.bytes(f_, r);
            std::array<char, 256> buf;
            // The shortcut is for values of up to 256 bytes. A longer one, or one with a byte from
            // 0x80 up, leaves ascii false and goes the general way below.
            bool ascii = b.size() <= buf.size();
            for (std::size_t k = 0; ascii && k < b.size(); ++k) {
                const auto c = static_cast<unsigned char>(b[k]);
                ascii = c < 0x80;
                buf[k] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            }
            if (ascii) return match(std::string_view(buf.data(), b.size()), asciiPieces_) != negate_;
        }
        // Fields that are not text also come here and are matched on the text that the store gives
        // for them.
        const QString v = s.text(f_, r).toCaseFolded();
        return match(QStringView(v), pieces_) != negate_;
    }

private:
    template <class V, class P>
    bool match(V v, const std::vector<P>& pieces) const {
        // Without wildcards the whole value must equal the pattern. An empty pattern has no pieces
        // and matches just the empty text.
        if (!anyWild_) return pieces.empty() ? v.empty() : v == V(pieces.front());
        if (pieces.empty()) return true;
        qsizetype at = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const V p(pieces[k]);
            const bool first = k == 0, last = k == pieces.size() - 1;
            // With no wildcard in front, the first piece is tied to the start of the value.
            if (first && !startsWild_) {
                if (!empiezaCon(v, p)) return false;
                at = qsizetype(p.size());
                if (last && !endsWild_) return v.size() == p.size();
                continue;
            }
            // With no wildcard at the end, the last piece is tied to the end and may not reuse
            // characters already matched. For "ab*ba" against "aba", at is 2 and one character is
            // left for a piece of two, so it fails although "aba" ends with "ba".
            if (last && !endsWild_) return qsizetype(v.size()) - at >= qsizetype(p.size()) && terminaCon(v, p);
            // The leftmost place leaves the most text for the later pieces, so no other place has
            // to be tried. For "a*b*c" against "abbc", "b" is found at 1, at becomes 2, and "c"
            // still closes the value.
            const qsizetype found = buscar(v, p, at);
            if (found < 0) return false;
            at = found + qsizetype(p.size());
        }
        return true;
    }

    int f_;
    bool negate_;
    std::vector<QString> pieces_;
    std::vector<std::string> asciiPieces_;
    bool startsWild_ = false, endsWild_ = false, anyWild_ = false, ascii_ = false;
};

// --- literal conversion ---

struct Literal {
    // Kept beside the text because it changes the reading: #1/2/2020# is month first, 2 January,
    // while '1/2/2020' is day first, 1 February.
    Tok kind = Tok::End;
    QString text;
};

// Reads a date with an optional time, or a time alone, into microseconds. On false, out is left as
// it was. Day and month are not swapped to rescue a text: #25/12/2020# has month 25 and is
// refused.
bool parseDateText(const QString& raw, bool usOrder, std::int64_t& out) {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,4})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,6}))?)?\\s*([AaPp][Mm])?)?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?$"));
    const QString s = raw.trimmed();
    // A time alone keeps this day, 30 December 1899, the zero of OLE Automation dates.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, se = 0;
    long long micro = 0;
    QString ampm;
    auto m = re.match(s);
    if (m.hasMatch()) {
        int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
        // Three or more digits in front mean the year comes first, whatever usOrder says.
        if (m.captured(1).size() >= 3) { y = a; mo = b; d = c; }
        else if (usOrder) { mo = a; d = b; y = c; }
        else { d = a; mo = b; y = c; }
        // Years of one or two digits fall between 1930 and 2029: 29 gives 2029 and 30 gives 1930.
        // The second condition keeps this from touching a year written first, where the third
        // group is the day.
        if (m.captured(3).size() <= 2 && m.captured(1).size() < 3) y += y < 30 ? 2000 : 1900;
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        se = m.captured(6).toInt();
        // Padding on the right makes the digits a fraction: ".5" becomes 500000 microseconds, not
        // 5.
        if (!m.captured(7).isEmpty()) micro = (m.captured(7) + QStringLiteral("000000")).left(6).toLongLong();
        ampm = m.captured(8).toUpper();
    } else {
        auto t = timeOnly.match(s);
        if (!t.hasMatch()) return false;
        h = t.captured(1).toInt();
        mi = t.captured(2).toInt();
        se = t.captured(3).toInt();
        ampm = t.captured(4).toUpper();
    }
    // 12 is the odd hour of this clock: 12 PM stays 12 and 12 AM becomes 0. An hour like 15 PM is
    // left at 15.
    if (ampm == QLatin1String("PM") && h < 12) h += 12;
    if (ampm == QLatin1String("AM") && h == 12) h = 0;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return false;
    // The ranges above let 31 April through; the calendar check refuses it.
    if (!QDate(y, mo, d).isValid()) return false;
    out = microsFromParts(y, mo, d, h, mi, se, micro);
    return true;
}

// `beyond` gets 1 or -1 for a number above or below every decimal (1e308), 0 otherwise.
bool parseNumber(const QString& raw, Decimal& dec, double& d, int* beyond = nullptr) {
    const QString s = raw.trimmed();
    static const QRegularExpression re(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (!re.match(s).hasMatch()) return false;
    bool ok = false;
    d = s.toDouble(&ok);
    if (!ok) return false;
    if (beyond) *beyond = 0;
    // The text is read as a decimal first, to keep its digits exact; the double is the way out
    // when that gives nothing.
    auto p = Decimal::parseColumn(s);
    if (p) {
        dec = *p;
    } else {
        try {
            dec = Decimal::fromDouble(d);
        } catch (const VbError&) {
            // No decimal column holds it: it is above or below every value.
            if (beyond) *beyond = d > 0 ? 1 : -1;
            // Zero is a mere placeholder here; beyond is what the decimal comparisons go by.
            dec = Decimal();
        }
    }
    return true;
}

// Builds the comparison of one field, converting the literal to the column's storage. A literal
// that does not suit the field raises here, while the filter is parsed.
std::shared_ptr<Criteria> makeCompare(const RecordStore& store, int f, Op op, const Literal& lit) {
    auto n = std::make_shared<CompareNode>();
    n->field = f;
    n->op = op;
    n->storage = store.cols[std::size_t(f)].storage;
    const FieldInfo& fi = store.fields[std::size_t(f)];
    const QString& name = fi.name;
    switch (n->storage) {
    case Storage::Text:
        // A text field compares with the literal as written, so the number 5 does not equal a
        // stored "5.0".
        n->text = lit.kind == Tok::True ? QStringLiteral("True") : lit.kind == Tok::False ? QStringLiteral("False") : lit.text;
        break;
    case Storage::Bytes:
        bad(QStringLiteral("el campo %1 no se puede comparar").arg(name));
    case Storage::DateTime: {
        std::int64_t m = 0;
        bool ok = false;
        if (lit.kind == Tok::Date) ok = parseDateText(lit.text, true, m);
        else if (lit.kind == Tok::String) ok = parseDateText(lit.text, false, m);
        else if (lit.kind == Tok::Number) {
            // A plain number is taken as a date serial. TRUE and FALSE match none of these
            // branches, leave ok false and are refused.
            Decimal dd;
            double serial = 0;
            ok = parseNumber(lit.text, dd, serial);
            if (ok) m = microsFromSerial(serial);
        }
        if (!ok) bad(QStringLiteral("'%1' no es una fecha válida para %2").arg(lit.text, name));
        n->i = m;
        break;
    }
    default: {
        Decimal dec;
        double d = 0;
        if (lit.kind == Tok::True || lit.kind == Tok::False) {
            // Outside boolean columns TRUE is -1, the value Visual Basic gives it.
            d = lit.kind == Tok::True ? (fi.type == adBoolean ? 1 : -1) : 0;
            dec = Decimal::fromInt(std::int64_t(d));
        } else if (lit.kind == Tok::Date) {
            // Quoted texts go on to parseNumber, so "campo = '12'" works on a numeric field.
            bad(QStringLiteral("una fecha no se compara con el campo numérico %1").arg(name));
        } else if (!parseNumber(lit.text, dec, d, &n->beyond)) {
            const QString u = lit.text.trimmed().toUpper();
            if (fi.type == adBoolean && (u == QLatin1String("TRUE") || u == QLatin1String("FALSE"))) {
                d = u == QLatin1String("TRUE") ? 1 : 0;
                dec = Decimal::fromInt(std::int64_t(d));
            } else {
                bad(QStringLiteral("'%1' no es un número válido para %2").arg(lit.text, name));
            }
        }
        if (fi.type == adBoolean) {
            // Any non-zero truth value means true in the column's 1/0.
            d = d != 0 ? 1 : 0;
            dec = Decimal::fromInt(std::int64_t(d));
        }
        n->d = d;
        n->dec = dec;
        n->ld = static_cast<long double>(d);
        const Decimal whole = dec.fix();
        // The limit keeps toInt64 in range, as an int64 ends near 9.22e18. It also stops a literal
        // beyond every decimal, whose placeholder zero would otherwise pass as a whole number.
        if (whole == dec && std::fabs(d) < 9.2e18) {
            n->integral = true;
            n->i = dec.toInt64();
        }
        break;
    }
    }
    return n;
}

// One method for each level of precedence, from parseOr, the loosest, down to parseFactor. tok_ is
// the next token not yet used; the constructor reads the first one, and each method leaves tok_
// just after what it took.
class Parser {
public:
    Parser(const QString& text, const RecordStore& store) : lex_(text), store_(store) { advance(); }

    std::shared_ptr<Criteria> parseAll() {
        auto e = parseOr();
        // The grammar stops at the first token it cannot use; without this check "a = 1 b = 2"
        // would quietly become "a = 1".
        if (tok_.kind != Tok::End) bad(QStringLiteral("texto sobrante en el criterio (posición %1)").arg(tok_.pos + 1));
        return e;
    }

private:
    void advance() { tok_ = lex_.next(); }

    // AND binds tighter because each side of an OR is a whole parseAnd: "a = 1 OR b = 2 AND c = 3"
    // groups as a = 1 OR (b = 2 AND c = 3).
    std::shared_ptr<Criteria> parseOr() {
        auto left = parseAnd();
        while (tok_.kind == Tok::Or) {
            advance();
            left = std::make_shared<OrNode>(left, parseAnd());
        }
        return left;
    }

    std::shared_ptr<Criteria> parseAnd() {
        auto left = parseFactor();
        while (tok_.kind == Tok::And) {
            advance();
            left = std::make_shared<AndNode>(left, parseFactor());
        }
        return left;
    }

    // A parenthesised criterion or one condition on a field. The field comes on the left, and NOT
    // is accepted after IS or before LIKE, not in front of a condition.
    std::shared_ptr<Criteria> parseFactor() {
        if (tok_.kind == Tok::LParen) {
            advance();
            auto e = parseOr();
            if (tok_.kind != Tok::RParen) bad(QStringLiteral("falta ')' en el criterio"));
            advance();
            return e;
        }
        if (tok_.kind != Tok::Ident) bad(QStringLiteral("se esperaba un nombre de campo (posición %1)").arg(tok_.pos + 1));
        const QString name = tok_.text;
        const int f = store_.fieldIndex(name);
        if (f < 0) raise(adErrItemNotFound, name);
        advance();
        if (tok_.kind == Tok::Is) {
            advance();
            bool negate = false;
            if (tok_.kind == Tok::Not) { negate = true; advance(); }
            if (tok_.kind != Tok::Null) bad(QStringLiteral("se esperaba NULL"));
            advance();
            return std::make_shared<NullNode>(f, !negate);
        }
        bool negateLike = false;
        if (tok_.kind == Tok::Not) {
            advance();
            if (tok_.kind != Tok::Like) bad(QStringLiteral("se esperaba LIKE"));
            negateLike = true;
        }
        if (tok_.kind == Tok::Like) {
            advance();
            // A number serves as a pattern too: LIKE 12 reads like LIKE '12'.
            if (tok_.kind != Tok::String && tok_.kind != Tok::Number) bad(QStringLiteral("LIKE necesita un texto"));
            if (store_.fields[std::size_t(f)].storage == Storage::Bytes)
                bad(QStringLiteral("el campo %1 no se puede comparar").arg(name));
            auto n = std::make_shared<LikeNode>(f, tok_.text, negateLike);
            advance();
            return n;
        }
        if (tok_.kind != Tok::Op) bad(QStringLiteral("se esperaba un operador después de %1").arg(name));
        const QString opText = tok_.text;
        // The lexer hands out six spellings, with "!=" and "==" already rewritten, so what is left
        // at the end is ">=".
        Op op = opText == QLatin1String("=")    ? Op::Eq
                : opText == QLatin1String("<>") ? Op::Ne
                : opText == QLatin1String("<")  ? Op::Lt
                : opText == QLatin1String(">")  ? Op::Gt
                : opText == QLatin1String("<=") ? Op::Le
                                                : Op::Ge;
        advance();
        Literal lit;
        // Copied because advance() overwrites tok_ before the literal is converted.
        lit.kind = tok_.kind;
        lit.text = tok_.text;
        // Unlike in SQL, "= NULL" finds the nulls and "<> NULL" the rest, just as IS NULL and IS
        // NOT NULL do.
        if (tok_.kind == Tok::Null) {
            if (op != Op::Eq && op != Op::Ne) bad(QStringLiteral("NULL solo admite = y <>"));
            advance();
            return std::make_shared<NullNode>(f, op == Op::Eq);
        }
        if (tok_.kind != Tok::String && tok_.kind != Tok::Number && tok_.kind != Tok::Date && tok_.kind != Tok::True &&
            tok_.kind != Tok::False)
            bad(QStringLiteral("se esperaba un valor después de %1 %2").arg(name, opText));
        advance();
        return makeCompare(store_, f, op, lit);
    }

    Lexer lex_;
    const RecordStore& store_;
    Token tok_;
};

}  // namespace

// The text and the store are needed during the call alone, since the nodes keep references to
// neither; matches() is given its store each time.
std::shared_ptr<Criteria> Criteria::parse(const QString& text, const RecordStore& store) {
    // A blank text is an error, not a criterion that lets all records pass.
    if (text.trimmed().isEmpty()) bad(QStringLiteral("criterio vacío"));
    Parser p(text, store);
    return p.parseAll();
}

}  // namespace telvar::ado
