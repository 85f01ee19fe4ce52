/*
 * Keeps a workbook's style sheet as a pugixml tree and tells, by the style index a cell carries,
 * which number format, font and alignment apply. load parses the XML and fills lookup tables that
 * reindex rebuilds when an xf is added. derive makes new formatting: it copies the xf of an index,
 * applies an XfChange to the copy and returns the index of an equal or newly appended entry.
 * Existing xfs, fonts and borders are left unaltered and in place, so indexes already stored in
 * cells keep their meaning. xml writes the tree out again.
 */
#include "Book.h"

#include <cstring>
#include <sstream>

namespace telvar::xl::detail {

namespace {

// Whitespace-only text is kept as nodes, so children() can yield more than elements; counting and
// indexing filter on node_element for that reason. Keeping the declaration lets xml() write it out
// as it was read.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// The printed text serves derive as the identity of an xf. Raw output adds no indentation, but
// attribute order counts: the same attributes in another order make a different entry.
QByteArray nodeText(const pugi::xml_node& n)
{
    std::ostringstream os;
    n.print(os, "", pugi::format_raw);
    const std::string s = os.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

int elementCount(const pugi::xml_node& n)
{
    int k = 0;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element)
            ++k;
    return k;
}

// Counts from 0 over elements alone, as style indexes do: the type test comes first, so k skips
// text nodes. A negative or too large index gives a null node.
pugi::xml_node elementAt(const pugi::xml_node& n, int index)
{
    int k = 0;
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && k++ == index)
            return c;
    return {};
}

void setAttr(pugi::xml_node n, const char* name, const char* value)
{
    if (pugi::xml_attribute a = n.attribute(name))
        a.set_value(value);
    else
        n.append_attribute(name) = value;
}

void setCount(pugi::xml_node n)
{
    if (n.attribute("count") || true)
        setAttr(n, "count", QByteArray::number(elementCount(n)).constData());
}

// The child of a styles section, created at its place in the schema order when missing.
pugi::xml_node section(pugi::xml_node root, const char* local)
{
    if (pugi::xml_node n = childByLocal(root, local))
        return n;
    // The schema fixes this order, and the new section's place is derived from it. For a missing
    // cellXfs the search goes back through cellStyleXfs, borders and so on, and inserts after the
    // first one present; numFmts has no predecessor and is prepended.
    static const char* const order[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs",
                                        "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
    int mine = 0;
    for (int i = 0; i < 11; ++i)
        if (std::strcmp(order[i], local) == 0)
            mine = i;
    pugi::xml_node after;
    for (int i = mine - 1; i >= 0 && !after; --i)
        after = childByLocal(root, order[i]);
    const QByteArray tag = prefixOf(root) + local;
    return after ? root.insert_child_after(tag.constData(), after) : root.prepend_child(tag.constData());
}

} // namespace

// Describes the change for derive's cache; unset fields add nothing, so bold on style 3 becomes
// "3|b1" with the index in front. An edge set to an empty style still adds its marker, which keeps
// "remove the line" apart from "leave it alone". A new XfChange field must be added here too, or
// different changes would share one cached result.
QByteArray XfChange::key() const
{
    QByteArray k;
    if (bold) k += *bold ? "|b1" : "|b0";
    if (fontSize) k += "|sz" + QByteArray::number(*fontSize);
    if (wrap) k += *wrap ? "|w1" : "|w0";
    if (numberFormat) k += "|nf" + numberFormat->toUtf8();
    if (left) k += "|l" + left->toUtf8();
    if (right) k += "|r" + right->toUtf8();
    if (top) k += "|t" + top->toUtf8();
    if (bottom) k += "|o" + bottom->toUtf8();
    if (!borderColor.isEmpty()) k += "|c" + borderColor.toUtf8();
    return k;
}

// The default xf points at entry 0 of fonts, fills and borders, so each needs one. Excel reserves
// the first two fills for none and gray125, which is why both are present.
QByteArray Styles::templateXml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

// The caches hold indexes into one particular tree, so they are emptied for a new one. numFmts_
// has to be complete before reindex, which reads it to set the date flags.
void Styles::load(const QByteArray& xml)
{
    doc_.reset();
    const pugi::xml_parse_result r = doc_.load_buffer(xml.constData(), size_t(xml.size()), kParseFlags, pugi::encoding_utf8);
    if (!r)
        fail(kErrApp, QStringLiteral("El libro está dañado: la parte de estilos no se puede leer (%1).").arg(QString::fromUtf8(r.description())));
    numFmts_.clear();
    derived_.clear();
    xfIndex_.clear();
    dirty_ = false;
    pugi::xml_node root = doc_.document_element();
    for (pugi::xml_node n : childByLocal(root, "numFmts").children())
        if (n.type() == pugi::node_element)
            numFmts_[n.attribute("numFmtId").as_int()] = QString::fromUtf8(n.attribute("formatCode").value());
    reindex();
}

// Fills three parallel lists in document order, one entry per xf element, so the position is the
// style index. Lookups for single cells then need no walk through the tree.
void Styles::reindex()
{
    xfNumFmt_.clear();
    xfDate_.clear();
    xfQuote_.clear();
    for (pugi::xml_node n : childByLocal(doc_.document_element(), "cellXfs").children()) {
        if (n.type() != pugi::node_element)
            continue;
        const int id = n.attribute("numFmtId").as_int();
        xfNumFmt_.push_back(id);
        xfQuote_.push_back(n.attribute("quotePrefix").as_bool() ? 1 : 0);
        // A code defined in the workbook wins over the built-in one of the same id. The count test
        // keeps operator[] from inserting an empty code for an unknown id.
        const QString code = numFmts_.count(id) ? numFmts_[id] : builtinNumberFormat(id);
        xfDate_.push_back(isDateFormat(code) ? 1 : 0);
    }
}

QString Styles::formatCode(int xf) const
{
    if (xf < 0 || xf >= int(xfNumFmt_.size()))
        return QStringLiteral("General");
    const int id = xfNumFmt_[size_t(xf)];
    if (auto it = numFmts_.find(id); it != numFmts_.end())
        return it->second;
    const QString b = builtinNumberFormat(id);
    return b.isEmpty() ? QStringLiteral("General") : b;
}

bool Styles::isDate(int xf) const
{
    return xf >= 0 && xf < int(xfDate_.size()) && xfDate_[size_t(xf)];
}

bool Styles::quotePrefix(int xf) const
{
    return xf >= 0 && xf < int(xfQuote_.size()) && xfQuote_[size_t(xf)];
}

pugi::xml_node Styles::cellXf(int xf)
{
    return elementAt(childByLocal(doc_.document_element(), "cellXfs"), xf);
}

pugi::xml_node Styles::fontOf(int xf)
{
    const int id = cellXf(xf).attribute("fontId").as_int(0);
    return elementAt(childByLocal(doc_.document_element(), "fonts"), id);
}

// A b element without val means bold, while val="0" means not bold. derive relies on the same rule
// when it removes val to switch bold on.
bool Styles::bold(int xf)
{
    pugi::xml_node b = childByLocal(fontOf(xf), "b");
    if (!b)
        return false;
    pugi::xml_attribute v = b.attribute("val");
    return !v || v.as_bool();
}

double Styles::fontSize(int xf)
{
    pugi::xml_node sz = childByLocal(fontOf(xf), "sz");
    return sz ? sz.attribute("val").as_double(11) : 11;
}

bool Styles::wrap(int xf)
{
    return childByLocal(cellXf(xf), "alignment").attribute("wrapText").as_bool();
}

// Reuses an id where it can: first the built-in ones from 0 to 49, then the workbook's own. Custom
// ids start at 164, hence 163 as the lower bound; with 164 and 170 taken, a new code gets 171.
int Styles::numFmtIdFor(const QString& code)
{
    for (int id = 0; id <= 49; ++id)
        if (builtinNumberFormat(id) == code)
            return id;
    if (code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return 0;
    int max = 163;
    for (const auto& [id, c] : numFmts_) {
        if (c == code)
            return id;
        max = std::max(max, id);
    }
    const int id = max + 1;
    pugi::xml_node fmts = section(doc_.document_element(), "numFmts");
    pugi::xml_node n = fmts.append_child((prefixOf(fmts) + "numFmt").constData());
    n.append_attribute("numFmtId") = id;
    n.append_attribute("formatCode") = code.toUtf8().constData();
    setCount(fmts);
    numFmts_[id] = code;
    return id;
}

// The style xf itself is not changed, as other cells may use it. A result is sought twice: by
// index and change in derived_ before any work, then by the finished copy's text in xfIndex_.
int Styles::derive(int xf, const XfChange& ch)
{
    const QByteArray cacheKey = QByteArray::number(xf) + ch.key();
    if (auto it = derived_.constFind(cacheKey); it != derived_.constEnd())
        return *it;
    pugi::xml_node root = doc_.document_element();
    pugi::xml_node cellXfs = section(root, "cellXfs");
    // Has to be filled before the copy is appended below, or the copy would find itself and be
    // taken for an existing entry.
    if (xfIndex_.isEmpty()) {
        int i = 0;
        for (pugi::xml_node n : cellXfs.children())
            if (n.type() == pugi::node_element)
                xfIndex_.insert(nodeText(n), i++);
    }
    pugi::xml_node base = cellXf(xf);
    pugi::xml_node nx;
    if (base) {
        nx = cellXfs.append_copy(base);
    } else {
        nx = cellXfs.append_child((prefixOf(cellXfs) + "xf").constData());
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            nx.append_attribute(a) = 0;
    }

    // Several xfs can share one font, so the change goes into a copy appended at the end, and nx
    // is pointed at it by the element count less one.
    if (ch.bold || ch.fontSize) {
        pugi::xml_node fonts = section(root, "fonts");
        pugi::xml_node baseFont = elementAt(fonts, nx.attribute("fontId").as_int(0));
        pugi::xml_node f = baseFont ? fonts.append_copy(baseFont) : fonts.append_child((prefixOf(fonts) + "font").constData());
        const QByteArray p = prefixOf(f);
        if (ch.bold) {
            pugi::xml_node b = childByLocal(f, "b");
            if (*ch.bold && !b)
                f.prepend_child((p + "b").constData());
            else if (*ch.bold && b)
                b.remove_attribute("val");
            else if (!*ch.bold && b)
                f.remove_child(b);
        }
        if (ch.fontSize) {
            pugi::xml_node sz = childByLocal(f, "sz");
            if (!sz) {
                // The schema puts sz ahead of color and name, so a new one goes before whichever
                // of them exists.
                pugi::xml_node before = childByLocal(f, "color");
                if (!before)
                    before = childByLocal(f, "name");
                sz = before ? f.insert_child_before((p + "sz").constData(), before) : f.append_child((p + "sz").constData());
            }
            setAttr(sz, "val", QByteArray::number(*ch.fontSize, 'g', 6).constData());
        }
        setCount(fonts);
        setAttr(nx, "fontId", QByteArray::number(elementCount(fonts) - 1).constData());
        setAttr(nx, "applyFont", "1");
    }
    if (ch.wrap) {
        pugi::xml_node al = childByLocal(nx, "alignment");
        if (!al)
            al = nx.prepend_child((prefixOf(nx) + "alignment").constData());
        if (*ch.wrap)
            setAttr(al, "wrapText", "1");
        else
            al.remove_attribute("wrapText");
        if (!al.first_attribute())
            nx.remove_child(al);
        setAttr(nx, "applyAlignment", "1");
    }
    if (ch.numberFormat) {
        setAttr(nx, "numFmtId", QByteArray::number(numFmtIdFor(*ch.numberFormat)).constData());
        setAttr(nx, "applyNumberFormat", "1");
    }
    if (ch.left || ch.right || ch.top || ch.bottom) {
        pugi::xml_node borders = section(root, "borders");
        pugi::xml_node baseBorder = elementAt(borders, nx.attribute("borderId").as_int(0));
        pugi::xml_node bd = baseBorder ? borders.append_copy(baseBorder) : borders.append_child((prefixOf(borders) + "border").constData());
        const QByteArray p = prefixOf(bd);
        // Rebuild the edges in schema order, keeping what was there.
        static const char* const order[] = {"left", "right", "top", "bottom", "diagonal"};
        const std::optional<QString>* wanted[] = {&ch.left, &ch.right, &ch.top, &ch.bottom, nullptr};
        // The edges are assembled in a separate document because bd's own are removed before the
        // new set goes in. If only top changes, the other edges are copied as they were, and
        // missing ones are created empty.
        pugi::xml_document scratch;
        pugi::xml_node holder = scratch.append_child("h");
        for (int i = 0; i < 5; ++i) {
            pugi::xml_node old = childByLocal(bd, order[i]);
            if (!old && i == 0)
                old = childByLocal(bd, "start");
            if (!old && i == 1)
                old = childByLocal(bd, "end");
            pugi::xml_node e = old ? holder.append_copy(old) : holder.append_child((p + order[i]).constData());
            if (wanted[i] && *wanted[i]) {
                // Old colour and style go first; with an empty style nothing is put back, which
                // leaves an edge without a line.
                e.remove_children();
                e.remove_attribute("style");
                const QString& style = **wanted[i];
                if (!style.isEmpty()) {
                    e.append_attribute("style") = style.toUtf8().constData();
                    pugi::xml_node col = e.append_child((p + "color").constData());
                    if (ch.borderColor.isEmpty() || ch.borderColor == u"auto")
                        col.append_attribute("auto") = "1";
                    else
                        col.append_attribute("rgb") = ch.borderColor.toUtf8().constData();
                }
            }
        }
        for (const char* name : order) {
            pugi::xml_node old = childByLocal(bd, name);
            if (old)
                bd.remove_child(old);
        }
        for (const char* name : {"start", "end"})
            if (pugi::xml_node old = childByLocal(bd, name))
                bd.remove_child(old);
        // Whatever remains in bd has to follow the five edges. Each one is inserted before this
        // same node, so they keep the order they have in holder.
        pugi::xml_node firstRest = bd.first_child();
        for (pugi::xml_node e : holder.children())
            firstRest ? bd.insert_copy_before(e, firstRest) : bd.append_copy(e);
        setCount(borders);
        setAttr(nx, "borderId", QByteArray::number(elementCount(borders) - 1).constData());
        setAttr(nx, "applyBorder", "1");
    }

    int result;
    const QByteArray sig = nodeText(nx);
    // With an equal entry present the copy is dropped and the section's count still holds.
    // Otherwise reindex runs before returning, so that isDate and formatCode know the new index.
    if (auto it = xfIndex_.constFind(sig); it != xfIndex_.constEnd()) {
        cellXfs.remove_child(nx);
        result = *it;
    } else {
        result = elementCount(cellXfs) - 1;
        xfIndex_.insert(sig, result);
        setCount(cellXfs);
        reindex();
    }
    derived_.insert(cacheKey, result);
    dirty_ = true;
    return result;
}

QByteArray Styles::xml() const
{
    std::ostringstream os;
    doc_.save(os, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string s = os.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace telvar::xl::detail
