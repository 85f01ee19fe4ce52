#include "SheetScanner.h"

#include "FormulaRefs.h"

#include <QDateTime>
#include <charconv>
#include <cstring>
#include <map>

namespace telvar::xl::detail {

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Span {
    const char* b = nullptr;
    const char* e = nullptr;
    bool empty() const { return b == e; }
    bool is(const char* s) const
    {
        const size_t n = std::strlen(s);
        return size_t(e - b) == n && std::memcmp(b, s, n) == 0;
    }
};

struct Attr {
    Span name, value;
    char quote = '"';
};

// Local part of a (possibly prefixed) name.
Span localOf(Span n)
{
    for (const char* p = n.b; p < n.e; ++p)
        if (*p == ':')
            n.b = p + 1;
    return n;
}

void appendUtf8(QByteArray& out, uint cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Character data with its entities resolved, then the workbook's _xHHHH_ escapes.
QString textOf(const char* b, const char* e)
{
    const char* amp = static_cast<const char*>(std::memchr(b, '&', size_t(e - b)));
    if (!amp) {
        QString s = QString::fromUtf8(b, e - b);
        return s.contains(QStringLiteral("_x")) ? decodeOoxmlText(s.toUtf8().constData()) : s;
    }
    QByteArray out;
    out.reserve(e - b);
    for (const char* p = b; p < e; ++p) {
        if (*p != '&') {
            out += *p;
            continue;
        }
        const char* semi = static_cast<const char*>(std::memchr(p, ';', size_t(e - p)));
        if (!semi) {
            out += *p;
            continue;
        }
        const Span ent{p + 1, semi};
        if (ent.is("amp")) out += '&';
        else if (ent.is("lt")) out += '<';
        else if (ent.is("gt")) out += '>';
        else if (ent.is("quot")) out += '"';
        else if (ent.is("apos")) out += '\'';
        else if (ent.b < ent.e && *ent.b == '#') {
            uint cp = 0;
            const bool hex = ent.b + 1 < ent.e && (ent.b[1] == 'x' || ent.b[1] == 'X');
            std::from_chars(ent.b + (hex ? 2 : 1), ent.e, cp, hex ? 16 : 10);
            appendUtf8(out, cp);
        } else {
            out.append(p, semi - p + 1);
        }
        p = semi;
    }
    const QString s = QString::fromUtf8(out);
    return s.contains(QStringLiteral("_x")) ? decodeOoxmlText(out.constData()) : s;
}

class Scanner {
public:
    Scanner(const char* b, const char* e, const QString& where) : p_(b), end_(e), where_(where) {}

    [[noreturn]] void broken() const
    {
        fail(kErrApp, QStringLiteral("El libro está dañado: la hoja '%1' no se puede leer.").arg(where_));
    }

    // Moves to the next tag; false at the end. Text before it is returned in `text`.
    bool nextTag(Span& text)
    {
        const char* lt = static_cast<const char*>(std::memchr(p_, '<', size_t(end_ - p_)));
        if (!lt) {
            text = {p_, end_};
            p_ = end_;
            return false;
        }
        text = {p_, lt};
        p_ = lt;
        return true;
    }

    // At '<': reads one tag. Kinds: 's' start, 'e' end, 'x' comment/PI/CDATA (skipped).
    char readTag(Span& name, std::vector<Attr>& attrs, bool& selfClosing, Span& cdata)
    {
        attrs.clear();
        selfClosing = false;
        cdata = {};
        const char* p = p_ + 1;
        if (p >= end_)
            broken();
        if (*p == '!') {
            if (end_ - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) {
                const char* s = p + 8;
                const char* q = s;
                while (q + 2 < end_ && !(q[0] == ']' && q[1] == ']' && q[2] == '>'))
                    ++q;
                if (q + 2 >= end_)
                    broken();
                cdata = {s, q};
                p_ = q + 3;
                return 'c';
            }
            const char* q = p;
            while (q + 2 < end_ && !(q[0] == '-' && q[1] == '-' && q[2] == '>'))
                ++q;
            if (q + 2 >= end_)
                broken();
            p_ = q + 3;
            return 'x';
        }
        if (*p == '?') {
            const char* q = p;
            while (q + 1 < end_ && !(q[0] == '?' && q[1] == '>'))
                ++q;
            if (q + 1 >= end_)
                broken();
            p_ = q + 2;
            return 'x';
        }
        const bool closing = *p == '/';
        if (closing)
            ++p;
        const char* ns = p;
        while (p < end_ && !isSpace(*p) && *p != '>' && *p != '/')
            ++p;
        name = {ns, p};
        if (name.empty())
            broken();
        for (;;) {
            while (p < end_ && isSpace(*p))
                ++p;
            if (p >= end_)
                broken();
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 >= end_ || p[1] != '>')
                    broken();
                selfClosing = true;
                p += 2;
                break;
            }
            Attr a;
            const char* an = p;
            while (p < end_ && *p != '=' && !isSpace(*p) && *p != '>' && *p != '/')
                ++p;
            a.name = {an, p};
            while (p < end_ && isSpace(*p))
                ++p;
            if (p >= end_ || *p != '=')
                broken();
            ++p;
            while (p < end_ && isSpace(*p))
                ++p;
            if (p >= end_ || (*p != '"' && *p != '\''))
                broken();
            a.quote = *p++;
            const char* vb = p;
            const char* q = static_cast<const char*>(std::memchr(p, a.quote, size_t(end_ - p)));
            if (!q)
                broken();
            a.value = {vb, q};
            p = q + 1;
            attrs.push_back(a);
        }
        p_ = p;
        return closing ? 'e' : 's';
    }

    // Skips the content of an element just opened (not self-closing), nested ones included.
    void skipElement()
    {
        int depth = 1;
        Span text, name, cdata;
        std::vector<Attr> attrs;
        bool self;
        while (depth > 0) {
            if (!nextTag(text))
                broken();
            const char k = readTag(name, attrs, self, cdata);
            if (k == 's' && !self)
                ++depth;
            else if (k == 'e')
                --depth;
        }
    }

    // Text content of an element just opened, up to its end tag (nested tags not expected).
    QString textUntilEnd(bool raw, Span* rawSpan = nullptr)
    {
        Span text, name, cdata;
        std::vector<Attr> attrs;
        bool self;
        QString out;
        for (;;) {
            if (!nextTag(text))
                broken();
            if (rawSpan)
                *rawSpan = text;
            if (!raw && !text.empty())
                out += textOf(text.b, text.e);
            const char k = readTag(name, attrs, self, cdata);
            if (k == 'e')
                return out;
            if (k == 'c')
                out += QString::fromUtf8(cdata.b, cdata.e - cdata.b);
            else if (k == 's' && !self)
                skipElement();
        }
    }

    // Plain text of an inline or rich string element just opened: its <t> texts, without
    // phonetic runs.
    QString stringItem()
    {
        Span text, name, cdata;
        std::vector<Attr> attrs;
        bool self;
        QString out;
        int depth = 1;
        while (depth > 0) {
            if (!nextTag(text))
                broken();
            const char k = readTag(name, attrs, self, cdata);
            if (k == 's' && !self) {
                const Span ln = localOf(name);
                if (ln.is("t"))
                    out += textUntilEnd(false);
                else if (ln.is("rPh"))
                    skipElement();
                else
                    ++depth;
            } else if (k == 'e') {
                --depth;
            }
        }
        return out;
    }

    const char* position() const { return p_; }

private:
    const char* p_;
    const char* end_;
    QString where_;
};

int intOf(Span s, int def)
{
    if (s.empty())
        return def;
    int v = def;
    std::from_chars(s.b, s.e, v);
    return v;
}

bool parseRef(Span s, int& row, int& col)
{
    int c = 0, r = 0;
    const char* p = s.b;
    while (p < s.e && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) {
        c = c * 26 + ((*p | 0x20) - 'a' + 1);
        ++p;
        if (c > kMaxColumns)
            return false;
    }
    while (p < s.e && *p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        ++p;
        if (r > kMaxRows)
            return false;
    }
    if (p != s.e || c == 0 || r == 0)
        return false;
    row = r;
    col = c;
    return true;
}

void appendRawAttr(QByteArray& out, const Attr& a)
{
    out += ' ';
    out.append(a.name.b, a.name.e - a.name.b);
    out += '=';
    out += a.quote;
    out.append(a.value.b, a.value.e - a.value.b);
    out += a.quote;
}

struct SharedFormula {
    int row = 0, col = 0;
    QString text;
};

} // namespace

std::vector<QString> scanStringItems(const char* begin, const char* end)
{
    Scanner sc(begin, end, QStringLiteral("sharedStrings"));
    std::vector<QString> items;
    Span text, name, cdata;
    std::vector<Attr> attrs;
    bool self = false;
    while (sc.nextTag(text)) {
        const char k = sc.readTag(name, attrs, self, cdata);
        if (k != 's')
            continue;
        const Span ln = localOf(name);
        if (ln.is("si"))
            items.push_back(self ? QString() : sc.stringItem());
        else if (!ln.is("sst") && !self)
            sc.skipElement();
    }
    return items;
}

SheetXmlParts splitSheetXml(const QByteArray& xml)
{
    SheetXmlParts parts;
    // The start tag of the cell area: "<sheetData" or "<prefix:sheetData".
    qsizetype at = 0;
    qsizetype tagStart = -1;
    while ((at = xml.indexOf("sheetData", at)) >= 0) {
        qsizetype b = at - 1;
        while (b >= 0 && xml[b] != '<' && xml[b] != '>' && !isSpace(xml[b]) && xml[b] != '/')
            --b;
        const char after = at + 9 < xml.size() ? xml[at + 9] : '\0';
        if (b >= 0 && xml[b] == '<' && (after == '>' || after == '/' || isSpace(after))) {
            tagStart = b;
            break;
        }
        at += 9;
    }
    if (tagStart < 0) {
        parts.rest = xml;
        return parts;
    }
    const QByteArray qname = xml.mid(tagStart + 1, at + 9 - tagStart - 1);
    const qsizetype tagEnd = xml.indexOf('>', at);
    if (tagEnd < 0) {
        parts.rest = xml;
        return parts;
    }
    parts.found = true;
    const bool selfClosing = xml[tagEnd - 1] == '/';
    qsizetype afterArea;
    if (selfClosing) {
        parts.cellsBegin = parts.cellsEnd = tagEnd + 1;
        afterArea = tagEnd + 1;
    } else {
        const QByteArray close = "</" + qname;
        const qsizetype c = xml.lastIndexOf(close);
        if (c < tagEnd) {
            parts.found = false;
            parts.rest = xml;
            return parts;
        }
        parts.cellsBegin = tagEnd + 1;
        parts.cellsEnd = c;
        afterArea = xml.indexOf('>', c) + 1;
        if (afterArea <= 0)
            afterArea = xml.size();
    }
    parts.rest.reserve(tagStart + (xml.size() - afterArea) + qname.size() + 4);
    parts.rest.append(xml.constData(), tagStart);
    parts.rest += '<' + qname + "/>";
    parts.rest.append(xml.constData() + afterArea, xml.size() - afterArea);
    return parts;
}

std::vector<Row> scanCells(const char* begin, const char* end, const SharedStrings& sst, bool date1904,
                           const QString& where)
{
    Scanner sc(begin, end, where);
    std::vector<Row> rows;
    std::map<int, SharedFormula> shared;
    bool rowsSorted = true;
    int lastRow = 0;
    size_t expectCells = 4;
    Span text, name, cdata;
    std::vector<Attr> attrs;
    std::vector<Attr> cellAttrs;
    bool self = false;

    while (sc.nextTag(text)) {
        const char k = sc.readTag(name, attrs, self, cdata);
        if (k != 's' || !localOf(name).is("row")) {
            if (k == 's' && !self)
                sc.skipElement();
            continue;
        }
        Row row;
        row.r = lastRow + 1;
        for (const Attr& a : attrs) {
            if (a.name.is("r"))
                row.r = intOf(a.value, lastRow + 1);
            else if (!a.name.is("spans"))
                appendRawAttr(row.attrs, a);
        }
        if (row.r < 1 || row.r > kMaxRows)
            sc.broken();
        if (row.r <= lastRow)
            rowsSorted = false;
        lastRow = row.r;
        bool cellsSorted = true;
        int lastCol = 0;
        row.cells.reserve(expectCells);
        if (!self) {
            for (;;) {
                if (!sc.nextTag(text))
                    sc.broken();
                const char kc = sc.readTag(name, cellAttrs, self, cdata);
                if (kc == 'e')
                    break;   // </row>
                if (kc != 's')
                    continue;
                if (!localOf(name).is("c")) {
                    if (!self)
                        sc.skipElement();
                    continue;
                }
                int rr = row.r, cc = lastCol + 1;
                Span t;
                Cell cell;
                QByteArray other;
                for (const Attr& a : cellAttrs) {
                    if (a.name.is("r")) {
                        if (!parseRef(a.value, rr, cc))
                            sc.broken();
                    } else if (a.name.is("s")) {
                        cell.style = intOf(a.value, 0);
                    } else if (a.name.is("t")) {
                        t = a.value;
                    } else {
                        appendRawAttr(other, a);
                    }
                }
                cell.col = cc;
                if (cc <= lastCol)
                    cellsSorted = false;
                lastCol = cc;
                if (!other.isEmpty())
                    cell.ext().attrs = other;
                Span v;
                bool haveV = false;
                QString inlineStr;
                
                if (!self) {
                    for (;;) {
                        if (!sc.nextTag(text))
                            sc.broken();
                        const char kk = sc.readTag(name, attrs, self, cdata);
                        if (kk == 'e')
                            break;   // </c>
                        if (kk != 's')
                            continue;
                        const Span ln = localOf(name);
                        if (ln.is("v")) {
                            if (!self) {
                                Span raw{text.e, text.e};
                                sc.textUntilEnd(true, &raw);
                                v = raw;
                                haveV = true;
                            }
                        } else if (ln.is("f")) {
                            Span ft, si;
                            QByteArray fattrs;
                            for (const Attr& a : attrs) {
                                if (a.name.is("t"))
                                    ft = a.value;
                                else if (a.name.is("si"))
                                    si = a.value;
                                appendRawAttr(fattrs, a);
                            }
                            QString ftext = self ? QString() : sc.textUntilEnd(false);
                            if (ft.is("shared")) {
                                const int id = intOf(si, -1);
                                if (!ftext.isEmpty())
                                    shared[id] = {rr, cc, ftext};
                                else if (auto it = shared.find(id); it != shared.end())
                                    ftext = translateFormula(it->second.text, rr - it->second.row, cc - it->second.col);
                                if (!ftext.isEmpty())
                                    cell.ext().formula = ftext;
                            } else {
                                cell.ext().formula = ftext;
                                cell.ext().formulaAttrs = fattrs;
                            }
                        } else if (ln.is("is")) {
                            if (!self) {
                                inlineStr = sc.stringItem();

                            }
                        } else if (!self) {
                            sc.skipElement();
                        }
                    }
                }
                self = false;
                // The value by its type.
                if (t.is("s")) {
                    cell.kind = CellKind::String;
                    cell.sst = haveV ? intOf(v, -1) : -1;
                    if (cell.sst < 0 || cell.sst >= sst.count())
                        fail(kErrApp, QStringLiteral("El libro está dañado: texto compartido no válido en la hoja '%1'.").arg(where));
                } else if (t.is("str")) {
                    cell.kind = CellKind::String;
                    cell.ext().text = haveV ? textOf(v.b, v.e) : QString();
                } else if (t.is("inlineStr")) {
                    cell.kind = CellKind::String;
                    cell.ext().text = inlineStr;
                } else if (t.is("b")) {
                    if (haveV) {
                        cell.kind = CellKind::Boolean;
                        cell.num = (!v.empty() && (*v.b == '1' || *v.b == 't')) ? 1 : 0;
                    }
                } else if (t.is("e")) {
                    cell.kind = CellKind::Error;
                    cell.ext().text = haveV ? textOf(v.b, v.e) : QStringLiteral("#N/A");
                } else if (t.is("d")) {
                    const QString iso = haveV ? textOf(v.b, v.e) : QString();
                    const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
                    // A time alone is a fraction of a day, as the same cell stored as a number.
                    const QTime hora = dt.isValid() ? QTime() : QTime::fromString(iso, Qt::ISODateWithMs);
                    if (dt.isValid()) {
                        cell.kind = CellKind::Number;
                        cell.num = dateTimeToSerial(dt, date1904);
                    } else if (hora.isValid()) {
                        cell.kind = CellKind::Number;
                        cell.num = hora.msecsSinceStartOfDay() / 86400000.0;
                    }
                } else if (haveV && !v.empty()) {
                    const char* p = v.b;
                    while (p < v.e && isSpace(*p))
                        ++p;
                    double d = 0;
                    auto r = std::from_chars(p, v.e, d);
                    if (r.ec == std::errc() && r.ptr != p) {
                        cell.kind = CellKind::Number;
                        cell.num = d;
                    } else {
                        cell.kind = CellKind::String;   // not a number after all: keep its text
                        cell.ext().text = textOf(v.b, v.e);
                    }
                }
                row.cells.push_back(std::move(cell));
            }
        }
        if (!cellsSorted) {
            std::stable_sort(row.cells.begin(), row.cells.end(), [](const Cell& a, const Cell& c) { return a.col < c.col; });
            std::vector<Cell> uniq;
            for (auto& c : row.cells) {
                if (!uniq.empty() && uniq.back().col == c.col)
                    uniq.back() = std::move(c);   // the last of two cells at one place wins
                else
                    uniq.push_back(std::move(c));
            }
            row.cells = std::move(uniq);
        }
        expectCells = std::max<size_t>(row.cells.size(), 1);
        if (rows.size() == rows.capacity() && rows.size() >= 64) {
            // Grow by the rows the rest of the area probably holds.
            const double perRow = double(sc.position() - begin) / double(rows.size());
            rows.reserve(rows.size() + size_t(double(end - sc.position()) / perRow) + 16);
        }
        rows.push_back(std::move(row));
        self = false;
    }
    if (!rowsSorted) {
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& c) { return a.r < c.r; });
        std::vector<Row> uniq;
        for (auto& r : rows) {
            if (!uniq.empty() && uniq.back().r == r.r) {
                for (auto& c : r.cells)
                    uniq.back().cells.push_back(std::move(c));
                std::stable_sort(uniq.back().cells.begin(), uniq.back().cells.end(),
                                 [](const Cell& a, const Cell& c) { return a.col < c.col; });
            } else {
                uniq.push_back(std::move(r));
            }
        }
        rows = std::move(uniq);
    }
    return rows;
}

} // namespace telvar::xl::detail
