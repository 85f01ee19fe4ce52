#include "Book.h"

#include "FormulaRefs.h"
#include "SheetScanner.h"

#include <QDateTime>
#include <cmath>
#include <charconv>
#include <cstring>
#include <sstream>

namespace telvar::xl::detail {

namespace {

constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

const char* kSheetTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
    "</worksheet>";

QByteArray serialize(const pugi::xml_document& doc)
{
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = os.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

void appendInt(QByteArray& out, long long v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

void appendDouble(QByteArray& out, double v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr - buf);
}

void appendRef(QByteArray& out, int row, int col)
{
    char buf[4];
    int n = 0;
    while (col > 0) {
        buf[n++] = char('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    while (n > 0)
        out.append(buf[--n]);
    appendInt(out, row);
}

} // namespace

void Sheet::load()
{
    if (loaded)
        return;
    Book& b = owner();
    b.ensureSharedStrings();
    QByteArray bytes;
    QString err;
    if (!b.pkg.read(part, bytes, err))
        fail(kErrApp, QStringLiteral("El libro '%1' está dañado: la hoja '%2' no se puede leer (%3).").arg(b.name, name, err));
    const SheetXmlParts parts = splitSheetXml(bytes);
    std::vector<Row> cells;
    if (parts.found)
        cells = scanCells(bytes.constData() + parts.cellsBegin, bytes.constData() + parts.cellsEnd, b.sst, b.date1904, name);
    bytes.clear();
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result pr = doc->load_buffer(parts.rest.constData(), size_t(parts.rest.size()), kParseFlags, pugi::encoding_utf8);
    if (!pr || !doc->document_element())
        fail(kErrApp, QStringLiteral("El libro '%1' está dañado: la hoja '%2' no se puede leer (%3).")
                          .arg(b.name, name, QString::fromUtf8(pr.description())));
    rows = std::move(cells);
    dom = std::move(doc);
    loaded = true;
}

Row* Sheet::findRow(int r)
{
    load();
    if (!rows.empty() && rows.back().r == r)
        return &rows.back();
    auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row& a, int v) { return a.r < v; });
    return it != rows.end() && it->r == r ? &*it : nullptr;
}

Row& Sheet::obtainRow(int r)
{
    load();
    if (rows.empty() || rows.back().r < r) {
        const size_t width = rows.empty() ? 0 : rows.back().cells.size();
        rows.push_back(Row{r, {}, {}});
        rows.back().cells.reserve(width);
        return rows.back();
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), r, [](const Row& a, int v) { return a.r < v; });
    if (it != rows.end() && it->r == r)
        return *it;
    return *rows.insert(it, Row{r, {}, {}});
}

Cell* Sheet::findCell(int r, int c)
{
    Row* row = findRow(r);
    if (!row)
        return nullptr;
    auto& cells = row->cells;
    if (!cells.empty() && cells.back().col == c)
        return &cells.back();
    auto it = std::lower_bound(cells.begin(), cells.end(), c, [](const Cell& a, int v) { return a.col < v; });
    return it != cells.end() && it->col == c ? &*it : nullptr;
}

Cell& Sheet::obtainCell(int r, int c)
{
    auto& cells = obtainRow(r).cells;
    if (cells.empty() || cells.back().col < c) {
        cells.emplace_back(c);
        return cells.back();
    }
    auto it = std::lower_bound(cells.begin(), cells.end(), c, [](const Cell& a, int v) { return a.col < v; });
    if (it != cells.end() && it->col == c)
        return *it;
    return *cells.emplace(it, c);
}

void Sheet::dropIfBlank(int r, int c)
{
    Row* row = findRow(r);
    if (!row)
        return;
    auto it = std::lower_bound(row->cells.begin(), row->cells.end(), c, [](const Cell& a, int v) { return a.col < v; });
    if (it != row->cells.end() && it->col == c && it->blank())
        row->cells.erase(it);
}

std::optional<CellBox> Sheet::usedBox() const
{
    const_cast<Sheet*>(this)->load();
    CellBox box;
    bool any = false;
    for (const Row& r : rows) {
        if (r.cells.empty())
            continue;
        if (!any) {
            box.firstRow = r.r;
            box.firstColumn = r.cells.front().col;
            box.lastColumn = r.cells.back().col;
            any = true;
        }
        box.lastRow = r.r;
        box.firstColumn = std::min(box.firstColumn, r.cells.front().col);
        box.lastColumn = std::max(box.lastColumn, r.cells.back().col);
    }
    if (!any)
        return std::nullopt;
    return box;
}

namespace {

// Shifts a reference list ("A1:B3 C5") after deleting rows; entries wholly inside go away.
QString shiftSqref(const QString& sqref, int first, int last)
{
    QStringList out;
    const int count = last - first + 1;
    for (const QString& part : sqref.split(u' ', Qt::SkipEmptyParts)) {
        CellBox b;
        if (!parseRangeRef(part, b)) {
            out << part;
            continue;
        }
        if (b.firstRow >= first && b.lastRow <= last)
            continue;
        auto shift = [&](int v, bool bottom) {
            if (v < first)
                return v;
            if (v > last)
                return v - count;
            return bottom ? first - 1 : first;
        };
        b.firstRow = shift(b.firstRow, false);
        b.lastRow = shift(b.lastRow, true);
        out << boxAddress(b);
    }
    return out.join(u' ');
}

} // namespace

void Sheet::deleteRows(int first, int last)
{
    load();
    Book& b = owner();
    const int count = last - first + 1;
    std::vector<Row> kept;
    kept.reserve(rows.size());
    for (Row& r : rows) {
        if (r.r >= first && r.r <= last)
            continue;
        if (r.r > last)
            r.r -= count;
        kept.push_back(std::move(r));
    }
    rows = std::move(kept);
    for (Row& r : rows)
        for (Cell& c : r.cells)
            if (c.hasFormula())
                c.extra->formula = formulaAfterRowDelete(c.extra->formula, name, true, first, last);

    pugi::xml_node root = dom->document_element();
    if (pugi::xml_node merges = childByLocal(root, "mergeCells")) {
        for (pugi::xml_node m = merges.first_child(); m;) {
            pugi::xml_node next = m.next_sibling();
            if (m.type() == pugi::node_element) {
                const QString ref = shiftSqref(QString::fromUtf8(m.attribute("ref").value()), first, last);
                if (ref.isEmpty() || !ref.contains(u':'))
                    merges.remove_child(m);
                else
                    m.attribute("ref").set_value(ref.toUtf8().constData());
            }
            m = next;
        }
        int n = 0;
        for (pugi::xml_node m : merges.children())
            if (m.type() == pugi::node_element)
                ++n;
        if (n == 0)
            root.remove_child(merges);
        else if (pugi::xml_attribute a = merges.attribute("count"))
            a.set_value(n);
    }
    // Names of the workbook that point into this sheet.
    pugi::xml_node names = childByLocal(b.workbookXml_.document_element(), "definedNames");
    for (pugi::xml_node n : names.children()) {
        if (n.type() != pugi::node_element)
            continue;
        const QString text = QString::fromUtf8(n.child_value());
        const QString moved = formulaAfterRowDelete(text, name, false, first, last);
        if (moved != text) {
            n.text().set(moved.toUtf8().constData());
            b.wbDirty_ = true;
        }
    }
    b.touchCells(*this);
}

namespace {

// Widths are stored with the cell padding of the default font (7 pixels a digit, 5 pixels
// of padding); the interface speaks in characters.
double charsFromStored(double stored)
{
    const double px = std::round(stored * 7);
    return px <= 12 ? std::round(px / 12 * 100) / 100 : std::round((px - 5) / 7 * 100) / 100;
}

double storedFromChars(double chars)
{
    if (chars <= 0)
        return 0;
    const double px = chars < 1 ? std::round(chars * 12) : std::round(chars * 7 + 5);
    return std::trunc(px / 7 * 256) / 256;
}

} // namespace

double Sheet::defaultColumnWidth()
{
    load();
    pugi::xml_node fmt = childByLocal(dom->document_element(), "sheetFormatPr");
    if (pugi::xml_attribute a = fmt.attribute("defaultColWidth"))
        return charsFromStored(a.as_double(8.43));
    if (pugi::xml_attribute a = fmt.attribute("baseColWidth"))
        return a.as_double(8) + 0.71;
    return 8.43;
}

double Sheet::columnWidth(int column)
{
    load();
    pugi::xml_node cols = childByLocal(dom->document_element(), "cols");
    for (pugi::xml_node c : cols.children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (column >= c.attribute("min").as_int() && column <= c.attribute("max").as_int()) {
            if (c.attribute("hidden").as_bool())
                return 0;
            if (pugi::xml_attribute w = c.attribute("width"))
                return charsFromStored(w.as_double());
        }
    }
    return defaultColumnWidth();
}

void Sheet::setColumnWidth(int first, int last, double width)
{
    load();
    pugi::xml_node root = dom->document_element();
    pugi::xml_node cols = childByLocal(root, "cols");
    if (!cols) {
        pugi::xml_node sd = childByLocal(root, "sheetData");
        cols = root.insert_child_before((prefixOf(root) + "cols").constData(), sd);
    }
    struct Span {
        int min, max;
        pugi::xml_node node;   // the original element whose attributes a piece copies
    };
    std::vector<std::pair<Span, bool>> pieces;   // (piece, is the new width)
    std::vector<pugi::xml_node> originals;
    for (pugi::xml_node c : cols.children())
        if (c.type() == pugi::node_element)
            originals.push_back(c);
    int covered = first;   // next column of [first,last] not yet given a piece
    std::vector<std::pair<int, int>> gaps;
    for (pugi::xml_node c : originals) {
        const int mn = c.attribute("min").as_int(), mx = c.attribute("max").as_int();
        if (mx < first || mn > last) {
            pieces.push_back({{mn, mx, c}, false});
            continue;
        }
        if (mn < first)
            pieces.push_back({{mn, first - 1, c}, false});
        const int a = std::max(mn, first), z = std::min(mx, last);
        if (a > covered)
            gaps.push_back({covered, a - 1});
        pieces.push_back({{a, z, c}, true});
        covered = z + 1;
        if (mx > last)
            pieces.push_back({{last + 1, mx, c}, false});
    }
    if (covered <= last)
        gaps.push_back({covered, last});
    for (auto [a, z] : gaps)
        pieces.push_back({{a, z, pugi::xml_node()}, true});
    std::sort(pieces.begin(), pieces.end(), [](const auto& x, const auto& y) { return x.first.min < y.first.min; });

    pugi::xml_document scratch;
    pugi::xml_node holder = scratch.append_child("holder");
    const QByteArray tag = prefixOf(cols) + "col";
    for (auto& [p, isNew] : pieces) {
        pugi::xml_node n = p.node ? holder.append_copy(p.node) : holder.append_child(tag.constData());
        auto set = [&](const char* attr, const char* v) {
            if (pugi::xml_attribute a = n.attribute(attr))
                a.set_value(v);
            else
                n.append_attribute(attr) = v;
        };
        set("min", QByteArray::number(p.min).constData());
        set("max", QByteArray::number(p.max).constData());
        if (isNew) {
            set("width", QByteArray::number(storedFromChars(width), 'g', 12).constData());
            set("customWidth", "1");
            n.remove_attribute("hidden");
            if (width <= 0)
                set("hidden", "1");
        }
    }
    for (pugi::xml_node c : originals)
        cols.remove_child(c);
    for (pugi::xml_node c : holder.children())
        cols.append_copy(c);
    owner().touchCells(*this);
}

QByteArray Sheet::writeXml()
{
    load();
    Book& b = owner();
    if (!dom) {
        dom = std::make_unique<pugi::xml_document>();
        dom->load_string(kSheetTemplate, kParseFlags);
    }
    pugi::xml_node root = dom->document_element();
    const auto box = usedBox();
    if (pugi::xml_node dim = childByLocal(root, "dimension")) {
        const QByteArray ref = box ? boxAddress(*box).toUtf8() : QByteArray("A1");
        if (pugi::xml_attribute a = dim.attribute("ref"))
            a.set_value(ref.constData());
        else
            dim.append_attribute("ref") = ref.constData();
    }
    pugi::xml_node sd = childByLocal(root, "sheetData");
    sd.remove_children();
    sd.append_child(pugi::node_comment).set_value("TELVAR-SHEETDATA");
    const QByteArray shell = serialize(*dom);
    sd.remove_children();
    const QByteArray marker = "<!--TELVAR-SHEETDATA-->";
    const qsizetype at = shell.indexOf(marker);

    const QByteArray p = prefixOf(sd);
    const QByteArray rowOpen = '<' + p + "row r=\"", rowClose = "</" + p + "row>";
    const QByteArray cOpen = '<' + p + "c r=\"", cClose = "</" + p + "c>";
    const QByteArray vOpen = '<' + p + "v>", vClose = "</" + p + "v>";
    const QByteArray fOpen = '<' + p + 'f', fClose = "</" + p + "f>";
    // The stack buffer of a plain cell holds its tags with a prefix of this length at most.
    const bool shortPrefix = p.size() <= 8;
    // One buffer for the whole part, sized from the cells so that it is not copied as it grows.
    qsizetype estimate = shell.size() + 64;
    for (const Row& r : rows)
        estimate += 40 + qsizetype(r.cells.size()) * (48 + 3 * p.size()) + r.attrs.size();
    QByteArray cells;
    cells.reserve(estimate);
    cells.append(shell.constData(), at < 0 ? shell.size() : at);

    for (Row& r : rows) {
        if (r.cells.empty() && r.attrs.isEmpty())
            continue;
        cells += rowOpen;
        appendInt(cells, r.r);
        cells += '"';
        cells += r.attrs;
        if (r.cells.empty()) {
            cells += "/>";
            continue;
        }
        cells += '>';
        for (Cell& c : r.cells) {
            if (shortPrefix && !c.extra && c.kind != CellKind::Error && (c.kind != CellKind::String || c.sst >= 0)) {
                // A plain cell (no formula, no kept attributes) is built on the stack and
                // appended once: several small appends a cell were most of this loop.
                char buf[160];
                char* o = buf;
                auto put = [&o](const QByteArray& t) {
                    std::memcpy(o, t.constData(), size_t(t.size()));
                    o += t.size();
                };
                auto putInt = [&o](long long v) { o = std::to_chars(o, o + 24, v).ptr; };
                put(cOpen);
                char letters[4];
                int n = 0;
                for (int col = c.col; col > 0; col = (col - 1) / 26)
                    letters[n++] = char('A' + (col - 1) % 26);
                while (n > 0)
                    *o++ = letters[--n];
                putInt(r.r);
                *o++ = '"';
                if (c.style > 0) {
                    std::memcpy(o, " s=\"", 4);
                    o += 4;
                    putInt(c.style);
                    *o++ = '"';
                }
                switch (c.kind) {
                case CellKind::Empty:
                    *o++ = '/';
                    *o++ = '>';
                    cells.append(buf, o - buf);
                    continue;
                case CellKind::String: std::memcpy(o, " t=\"s\">", 7); o += 7; break;
                case CellKind::Boolean: std::memcpy(o, " t=\"b\">", 7); o += 7; break;
                default: *o++ = '>'; break;
                }
                put(vOpen);
                if (c.kind == CellKind::Number)
                    o = std::to_chars(o, o + 32, c.num).ptr;
                else if (c.kind == CellKind::String)
                    putInt(c.sst);
                else
                    *o++ = c.num != 0 ? '1' : '0';
                put(vClose);
                put(cClose);
                cells.append(buf, o - buf);
                continue;
            }
            cells += cOpen;
            appendRef(cells, r.r, c.col);
            cells += '"';
            if (c.style > 0) {
                cells += " s=\"";
                appendInt(cells, c.style);
                cells += '"';
            }
            const bool formula = c.hasFormula();
            switch (c.kind) {
            case CellKind::String:
                if (formula) {
                    cells += " t=\"str\"";
                } else {
                    if (c.sst < 0)
                        c.setText(b.sst, c.extra ? c.extra->text : QString());
                    cells += " t=\"s\"";
                }
                break;
            case CellKind::Boolean: cells += " t=\"b\""; break;
            case CellKind::Error: cells += " t=\"e\""; break;
            default: break;
            }
            if (c.extra)
                cells += c.extra->attrs;
            if (c.kind == CellKind::Empty && !formula) {
                cells += "/>";
                continue;
            }
            cells += '>';
            if (formula) {
                cells += fOpen;
                cells += c.extra->formulaAttrs;
                cells += '>';
                appendEscaped(cells, c.extra->formula, false);
                cells += fClose;
            }
            switch (c.kind) {
            case CellKind::Number:
                cells += vOpen;
                appendDouble(cells, c.num);
                cells += vClose;
                break;
            case CellKind::String:
                cells += vOpen;
                if (formula)
                    appendEscaped(cells, c.textIn(b.sst), false);
                else
                    appendInt(cells, c.sst);
                cells += vClose;
                break;
            case CellKind::Boolean:
                cells += vOpen;
                cells += c.num != 0 ? '1' : '0';
                cells += vClose;
                break;
            case CellKind::Error:
                cells += vOpen;
                appendEscaped(cells, c.textIn(b.sst), false);
                cells += vClose;
                break;
            case CellKind::Empty:
                break;
            }
            cells += cClose;
        }
        cells += rowClose;
    }
    if (at >= 0)
        cells.append(shell.constData() + at + marker.size(), shell.size() - at - marker.size());
    return cells;
}

} // namespace telvar::xl::detail
