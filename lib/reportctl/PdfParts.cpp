#include "PdfParts.h"

#include "Canvas.h"
#include "LargeBlocks.h"
#include "cDocumento.h"

#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>

namespace telvar::reportctl {

namespace {

// More threads than this gain little: the parts' engines each hold their page buffers.
constexpr int kMaxParts = 8;

// Its threads end when a print has waited for them (waitForDone lets them go).
QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kMaxParts);
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *p;
}

std::vector<DisplayList::Row> rowsOf(DisplayList* list) {
    std::vector<DisplayList::Row> rows;
    if (!list || list->recordCount() == 0) return rows;
    for (list->moveFirst(); !list->eof(); list->moveNext()) rows.push_back(list->currentRow());
    return rows;
}

// --- joining ---

bool isDelimiter(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '[' || c == ']' ||
           c == '<' || c == '>' || c == '(' || c == ')' || c == '/' || c == '{' || c == '}' || c == '%';
}

// The first number after `key` in text (a reference's object number for "/Root" and the like).
long numberAfter(const QByteArray& text, const char* key, qsizetype from = 0) {
    qsizetype at = text.indexOf(key, from);
    if (at < 0) return -1;
    at += qsizetype(qstrlen(key));
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r')) ++at;
    long v = -1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') v = (v < 0 ? 0 : v * 10) + (text[at++] - '0');
    return v;
}

// Calls f(start, end, number) for every indirect reference "n 0 R" in text.
template <class F>
void eachReference(const QByteArray& text, F&& f) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9' || (i > 0 && !isDelimiter(text[i - 1]))) continue;
        qsizetype j = i;
        long number = 0;
        while (j < n && text[j] >= '0' && text[j] <= '9') number = number * 10 + (text[j++] - '0');
        if (j + 4 <= n && text[j] == ' ' && text[j + 1] == '0' && text[j + 2] == ' ' && text[j + 3] == 'R' &&
            (j + 4 == n || isDelimiter(text[j + 4]))) {
            f(i, j + 4, number);
            i = j + 3;
        } else {
            i = j;
        }
    }
}

struct Part {
    QIODevice* file = nullptr;
    qint64 xref = 0;
    long size = 0;                 // object numbers below it
    std::vector<qint64> offsets;   // by object number, -1 for none
    long root = -1, info = -1, pages = -1;
    std::vector<long> kids;
    QByteArray pagesObject;
};

bool readAt(QIODevice& f, qint64 at, qint64 n, QByteArray& out) {
    if (!f.seek(at)) return false;
    out = f.read(n);
    return out.size() == n;
}

bool parse(Part& p) {
    QIODevice& f = *p.file;
    const qint64 total = f.size();
    QByteArray tail;
    const qint64 tailAt = std::max<qint64>(0, total - 1024);
    if (!readAt(f, tailAt, total - tailAt, tail)) return false;
    p.xref = numberAfter(tail, "startxref", tail.lastIndexOf("startxref"));
    if (p.xref <= 0 || p.xref >= total) return false;
    QByteArray table;
    if (!readAt(f, p.xref, total - p.xref, table) || !table.startsWith("xref")) return false;
    // One section from object 0, twenty bytes an entry.
    qsizetype at = 4;
    while (at < table.size() && (table[at] == '\n' || table[at] == '\r' || table[at] == ' ')) ++at;
    const qsizetype lineEnd = table.indexOf('\n', at);
    if (lineEnd < 0) return false;
    const QList<QByteArray> head = table.mid(at, lineEnd - at).trimmed().split(' ');
    if (head.size() != 2 || head[0] != "0") return false;
    p.size = head[1].toLong();
    if (p.size < 2) return false;
    at = lineEnd + 1;
    if (at + p.size * 20 > table.size()) return false;
    p.offsets.assign(static_cast<std::size_t>(p.size), -1);
    for (long i = 0; i < p.size; ++i, at += 20) {
        const QByteArray e = table.mid(at, 20);
        if (e.size() != 20 || (e[17] != 'n' && e[17] != 'f')) return false;
        if (e[17] != 'n' || i == 0) continue;
        // An object in use lies after the header and before the table.
        bool ok = false;
        const qint64 offset = e.left(10).toLongLong(&ok);
        if (!ok || offset <= 0 || offset >= p.xref) return false;
        p.offsets[static_cast<std::size_t>(i)] = offset;
    }
    const QByteArray trailer = table.mid(at);
    p.root = numberAfter(trailer, "/Root");
    p.info = numberAfter(trailer, "/Info");
    if (p.root <= 0 || p.root >= p.size || p.offsets[static_cast<std::size_t>(p.root)] < 0) return false;
    auto object = [&](long n, QByteArray& out) {
        const qint64 from = p.offsets[static_cast<std::size_t>(n)];
        qint64 to = p.xref;
        for (qint64 o : p.offsets)
            if (o > from && o < to) to = o;
        return readAt(f, from, to - from, out);
    };
    QByteArray catalog;
    if (!object(p.root, catalog)) return false;
    p.pages = numberAfter(catalog, "/Pages");
    if (p.pages <= 0 || p.pages >= p.size || p.offsets[static_cast<std::size_t>(p.pages)] < 0) return false;
    if (!object(p.pages, p.pagesObject)) return false;
    const qsizetype kids = p.pagesObject.indexOf("/Kids");
    const qsizetype open = kids < 0 ? -1 : p.pagesObject.indexOf('[', kids);
    const qsizetype close = open < 0 ? -1 : p.pagesObject.indexOf(']', open);
    if (close < 0) return false;
    eachReference(p.pagesObject.mid(open + 1, close - open - 1), [&](qsizetype, qsizetype, long n) { p.kids.push_back(n); });
    return !p.kids.empty() && numberAfter(p.pagesObject, "/Count") == static_cast<long>(p.kids.size());
}

// A font subset's name starts with six capitals and "+". Each part names its subsets by its own
// object numbers, so parts repeat one another's names for different glyph sets; a viewer that
// knows fonts by name would draw one part's text with another's glyphs.
bool subsetTagAt(const QByteArray& text, qsizetype slash) {
    if (slash + 8 > text.size() || text[slash] != '/' || text[slash + 7] != '+') return false;
    for (qsizetype j = slash + 1; j <= slash + 6; ++j)
        if (text[j] < 'A' || text[j] > 'Z') return false;
    return true;
}

struct SubsetTags {
    std::set<QByteArray> taken;
    std::map<QByteArray, QByteArray> renamed;  // this part's tag -> the joined file's
    long next = 0;

    void keep(const QByteArray& text) {
        for (qsizetype i = text.indexOf('/'); i >= 0; i = text.indexOf('/', i + 1))
            if (subsetTagAt(text, i)) taken.insert(text.mid(i + 1, 6));
    }
    void rename(QByteArray& dict) {
        for (qsizetype i = dict.indexOf('/'); i >= 0; i = dict.indexOf('/', i + 1)) {
            if (!subsetTagAt(dict, i)) continue;
            QByteArray& to = renamed[dict.mid(i + 1, 6)];
            while (to.isEmpty()) {
                QByteArray tag(6, 'A');
                long n = next++;
                for (qsizetype j = 5; j >= 0; --j, n /= 26) tag[j] = char('A' + n % 26);
                if (taken.insert(tag).second) to = tag;
            }
            dict.replace(i + 1, 6, to);
        }
    }
};

// An object's text with its number and references moved: object numbers of part k go up by
// base, the part's page tree becomes the joined one. Streams are copied as they are.
QByteArray renumber(const QByteArray& object, long base, long partPages, long pages, SubsetTags& tags) {
    const auto mapped = [&](long n) { return n == partPages ? pages : n + base; };
    const qsizetype headEnd = object.indexOf('\n');
    const long number = object.left(headEnd).split(' ').value(0).toLong();
    qsizetype dictEnd = object.size();
    for (qsizetype s = object.indexOf("stream"); s >= 0; s = object.indexOf("stream", s + 1)) {
        qsizetype b = s;
        while (b > 0 && (object[b - 1] == '\n' || object[b - 1] == '\r' || object[b - 1] == ' ')) --b;
        if (b >= 2 && object[b - 1] == '>' && object[b - 2] == '>') {
            dictEnd = s;
            break;
        }
    }
    QByteArray out = QByteArray::number(mapped(number)) + " 0 obj";
    out.reserve(object.size() + 16);
    QByteArray dict = object.mid(headEnd, dictEnd - headEnd);
    tags.rename(dict);
    qsizetype copied = 0;
    eachReference(dict, [&](qsizetype from, qsizetype to, long n) {
        out.append(dict.constData() + copied, from - copied);
        out.append(QByteArray::number(mapped(n)) + " 0 R");
        copied = to;
    });
    out.append(dict.constData() + copied, dict.size() - copied);
    out.append(object.constData() + dictEnd, object.size() - dictEnd);
    return out;
}

} // namespace

bool joinPdfParts(const std::vector<QIODevice*>& files, QIODevice& out) {
    std::vector<Part> parts(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        parts[k].file = files[k];
        if (!parse(parts[k])) return false;
    }
    if (parts.empty()) return false;
    const Part& first = parts.front();
    const long pages = first.pages;
    std::vector<long> base(parts.size(), 0);
    long size = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        base[k] = size;
        size += parts[k].size;
    }
    std::vector<qint64> offsets(static_cast<std::size_t>(size), -1);
    qint64 written = 0;
    const auto put = [&](const QByteArray& b) {
        if (out.write(b) != b.size()) return false;
        written += b.size();
        return true;
    };
    // The first part's header (version and binary marker line).
    qint64 firstObject = first.xref;
    for (qint64 o : first.offsets)
        if (o >= 0) firstObject = std::min(firstObject, o);
    QByteArray bytes;
    if (!readAt(*first.file, 0, firstObject, bytes) || !put(bytes)) return false;
    QByteArray kids;
    long count = 0;
    SubsetTags tags;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const Part& p = parts[k];
        tags.renamed.clear();
        for (long kid : p.kids) {
            kids += QByteArray::number(kid == p.pages ? pages : kid + base[k]) + " 0 R\n";
            ++count;
        }
        std::vector<std::pair<qint64, long>> order;
        for (long n = 1; n < p.size; ++n)
            if (p.offsets[static_cast<std::size_t>(n)] >= 0) order.emplace_back(p.offsets[static_cast<std::size_t>(n)], n);
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i) {
            const long n = order[i].second;
            // One catalog, information and page tree: the first part's.
            if (n == p.pages || (k > 0 && (n == p.root || n == p.info))) continue;
            const qint64 to = i + 1 < order.size() ? order[i + 1].first : p.xref;
            if (!readAt(*p.file, order[i].first, to - order[i].first, bytes)) return false;
            offsets[static_cast<std::size_t>(n + base[k])] = written;
            if (k == 0) tags.keep(bytes);
            if (!put(k == 0 ? bytes : renumber(bytes, base[k], p.pages, pages, tags))) return false;
        }
    }
    // The page tree with every part's pages.
    const QByteArray& tree = first.pagesObject;
    const qsizetype open = tree.indexOf('[', tree.indexOf("/Kids"));
    const qsizetype close = tree.indexOf(']', open);
    QByteArray joined = tree.left(open + 1) + '\n' + kids + tree.mid(close);
    const qsizetype c = joined.indexOf("/Count");
    qsizetype e = c + 6;
    while (e < joined.size() && (joined[e] == ' ' || (joined[e] >= '0' && joined[e] <= '9'))) ++e;
    joined = joined.left(c) + "/Count " + QByteArray::number(count) + joined.mid(e);
    offsets[static_cast<std::size_t>(pages)] = written;
    if (!put(joined)) return false;
    // Numbers left unused (the other parts' catalogs and trees) stand as null objects.
    for (long n = 1; n < size; ++n) {
        if (offsets[static_cast<std::size_t>(n)] >= 0) continue;
        offsets[static_cast<std::size_t>(n)] = written;
        if (!put(QByteArray::number(n) + " 0 obj\nnull\nendobj\n")) return false;
    }
    const qint64 xref = written;
    QByteArray table = "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    table.reserve(table.size() + size * 20);
    char entry[32];
    for (long n = 1; n < size; ++n) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[static_cast<std::size_t>(n)]));
        table += entry;
    }
    table += "trailer\n<<\n/Size " + QByteArray::number(size) + " \n";
    if (first.info > 0) table += "/Info " + QByteArray::number(first.info) + " 0 R\n";
    table += "/Root " + QByteArray::number(first.root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + " \n%%EOF\n";
    return put(table);
}

bool printPdfInParts(cDocumento& doc, PrinterCanvas& printer, const std::vector<std::int16_t>& pages) {
    PrinterCanvas::PdfOutput target;
    if (!printer.ended() || !printer.pdfOutput(target)) return false;
    // An archival PDF carries one document's metadata and identity, which parts would not join.
    if (target.version != QPagedPaintDevice::PdfVersion_1_4) return false;
    const int count = std::min({kMaxParts, std::max(1, QThread::idealThreadCount()),
                                static_cast<int>(pages.size() / kPagesPerPart)});
    if (count < 2) return false;
    // Read on this thread: the lists' cursors and the document's lazy members are not shared.
    const std::vector<DisplayList::Row> header = rowsOf(doc.RsEP.get());
    const std::vector<DisplayList::Row> footer = rowsOf(doc.RsPP.get());
    const std::shared_ptr<DisplayList> body = doc.Paginas()->RsObjetos;
    doc.Imagenes();
    if (!doc.Fonts) return false;
    const double dpi = printer.resolution();
    const int width = printer.device()->width(), height = printer.device()->height();

    std::vector<std::unique_ptr<QTemporaryFile>> files;
    for (int k = 0; k < count; ++k) {
        files.push_back(std::make_unique<QTemporaryFile>());
        if (!files.back()->open()) return false;
    }
    std::atomic<bool> failed = false;
    // Each part's last allocation, so that its thread's heap gives back what the part freed.
    std::vector<void*> probes(static_cast<std::size_t>(count), nullptr);
    const std::size_t share = pages.size() / static_cast<std::size_t>(count);
    for (int k = 0; k < count; ++k) {
        const std::size_t from = share * static_cast<std::size_t>(k);
        const std::size_t to = k + 1 == count ? pages.size() : from + share;
        QIODevice* file = files[static_cast<std::size_t>(k)].get();
        pool().start([&, k, from, to, file] {
            try {
                QPdfWriter writer(file);
                writer.setPdfVersion(target.version);
                writer.setResolution(static_cast<int>(dpi));
                writer.setPageLayout(target.layout);
                writer.setTitle(target.title);
                writer.setCreator(target.creator);
                // The part must paint the printer's page, or its text would fall elsewhere.
                if (writer.width() != width || writer.height() != height) {
                    failed = true;
                    return;
                }
                PrinterCanvas canvas(&writer);
                std::vector<DisplayList::Row> rows;
                for (std::size_t i = from; i < to && !failed; ++i) {
                    if (i > from) canvas.NewPage();
                    const std::int16_t p = pages[i];
                    DibujarFilas(doc, header, canvas, 1, p, true);
                    if (body) body->pageRows(p, rows);
                    else rows.clear();
                    DibujarFilas(doc, rows, canvas, 1, p, false);
                    DibujarFilas(doc, footer, canvas, 1, p, true);
                }
                canvas.EndDoc();
            } catch (...) {
                failed = true;
            }
            // The pool lets its threads go once the print is done: so do their fonts.
            releaseThreadFonts();
            probes[static_cast<std::size_t>(k)] = heapProbe();
        });
    }
    pool().waitForDone();
    // The parts' page buffers lived in the workers' own heaps.
    releaseFreeBlocks(probes);
    if (failed) return false;
    std::vector<QIODevice*> parts;
    for (auto& f : files) {
        if (!f->flush() || !f->seek(0)) return false;
        parts.push_back(f.get());
    }
    QSaveFile out(target.file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!joinPdfParts(parts, out)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace telvar::reportctl
