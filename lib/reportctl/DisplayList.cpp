#include "DisplayList.h"

#include "VbError.h"

#include <QDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace telvar::reportctl {

namespace {

const char* const kNames[DisplayList::FieldCount] = {
    "ID", "Pagina", "Tipo", "Dato", "DatoSF", "Alin", "Font", "Ancho", "Alto", "Formato", "Size",
    "X1", "Y1", "X2", "Y2", "DrawStyle", "DrawWidth", "Color", "Radio", "Variable", "Angulo"};

// Defined sizes of the text fields.
const std::pair<DisplayList::Field, int> kSizes[] = {
    {DisplayList::ID, 10}, {DisplayList::Tipo, 20}, {DisplayList::Dato, 1000}, {DisplayList::DatoSF, 1000},
    {DisplayList::Font, 4}, {DisplayList::Formato, 40}, {DisplayList::Variable, 40}};

// How a packed field is written: one byte, then its value if any. "Same" repeats the field of
// the row before (the kind, font and size of most rows), "Prev" the field before in this row
// (a text's unformatted copy).
enum Tag : quint8 {
    kNull, kEmpty, kSame, kPrev, kFalse, kTrue, kByte, kInteger, kLong, kLongLong, kSingle, kDoubleAsFloat,
    kDouble, kCurrency, kDate, kLatin1, kUtf16, kDigits, kBytes, kOdd
};

// Writes into a buffer of its own (a byte is a store, not a call), handed over at the end.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void byte(quint8 b) { out_.push_back(static_cast<char>(b)); }
    void varint(quint64 v) {
        while (v >= 0x80) {
            byte(static_cast<quint8>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<quint8>(v));
    }
    void signedVarint(qint64 v) { varint((static_cast<quint64>(v) << 1) ^ static_cast<quint64>(v >> 63)); }
    void raw(const void* p, qsizetype n) { out_.append(static_cast<const char*>(p), static_cast<std::size_t>(n)); }

private:
    std::string& out_;
};

class Reader {
public:
    Reader(const char* p, const char* end) : p_(p), end_(end) {}
    quint8 byte() {
        if (p_ >= end_) throw corrupt();
        return static_cast<quint8>(*p_++);
    }
    quint64 varint() {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= static_cast<quint64>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw corrupt();
    }
    qint64 signedVarint() {
        const quint64 v = varint();
        return static_cast<qint64>(v >> 1) ^ -static_cast<qint64>(v & 1);
    }
    const char* take(qsizetype n) {
        if (n < 0 || end_ - p_ < n) throw corrupt();
        const char* at = p_;
        p_ += n;
        return at;
    }
    template <class T>
    T scalar() {
        T v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    bool done() const { return p_ >= end_; }
    // A packed page that does not read back: its file was changed under the list.
    static VbError corrupt() { return VbError(75, QStringLiteral("Path/File access error")); }

private:
    const char* p_;
    const char* end_;
};

// A text of plain decimal digits with no leading zero ("123"): the row numbers.
bool digits(const QString& s, quint64& value) {
    if (s.isEmpty() || s.size() > 9 || (s.size() > 1 && s[0] == u'0')) return false;
    quint64 v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    value = v;
    return true;
}

bool latin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xff) return false;
    return true;
}

void packValue(Writer& w, const Variant& v, std::vector<Variant>& odd) {
    switch (v.type()) {
    case VarType::Null: w.byte(kNull); return;
    case VarType::Empty: w.byte(kEmpty); return;
    case VarType::Boolean: w.byte(v.boolValue() ? kTrue : kFalse); return;
    case VarType::Byte: w.byte(kByte); w.byte(v.byteValue()); return;
    case VarType::Integer: w.byte(kInteger); w.signedVarint(v.integerValue()); return;
    case VarType::Long: w.byte(kLong); w.signedVarint(v.longValue()); return;
    case VarType::LongLong: w.byte(kLongLong); w.signedVarint(v.longLongValue()); return;
    case VarType::Single: {
        const float f = v.singleValue();
        w.byte(kSingle);
        w.raw(&f, sizeof f);
        return;
    }
    case VarType::Double: {
        const double d = v.doubleValue();
        const float f = static_cast<float>(d);
        if (static_cast<double>(f) == d) {
            w.byte(kDoubleAsFloat);
            w.raw(&f, sizeof f);
        } else {
            w.byte(kDouble);
            w.raw(&d, sizeof d);
        }
        return;
    }
    case VarType::Currency: {
        const qint64 r = v.currencyValue().raw();
        w.byte(kCurrency);
        w.raw(&r, sizeof r);
        return;
    }
    case VarType::Date: {
        const double d = v.dateValue();
        w.byte(kDate);
        w.raw(&d, sizeof d);
        return;
    }
    case VarType::String: {
        const QString& s = v.stringValue();
        quint64 n = 0;
        if (digits(s, n)) {
            w.byte(kDigits);
            w.varint(n);
        } else if (latin1(s)) {
            w.byte(kLatin1);
            w.varint(static_cast<quint64>(s.size()));
            for (QChar c : s) w.byte(static_cast<quint8>(c.unicode()));
        } else {
            w.byte(kUtf16);
            w.varint(static_cast<quint64>(s.size()));
            w.raw(s.constData(), s.size() * qsizetype(sizeof(QChar)));
        }
        return;
    }
    case VarType::ByteArray: {
        const QByteArray& b = v.bytesValue();
        w.byte(kBytes);
        w.varint(static_cast<quint64>(b.size()));
        w.raw(b.constData(), b.size());
        return;
    }
    default:
        w.byte(kOdd);
        w.varint(odd.size());
        odd.push_back(v);
    }
}

Variant unpackValue(Reader& r, quint8 tag, const std::vector<Variant>& odd) {
    switch (tag) {
    case kNull: return Variant::null();
    case kEmpty: return Variant();
    case kFalse: return Variant(false);
    case kTrue: return Variant(true);
    case kByte: return Variant(r.byte());
    case kInteger: return Variant(static_cast<std::int16_t>(r.signedVarint()));
    case kLong: return Variant(static_cast<int>(r.signedVarint()));
    case kLongLong: return Variant(static_cast<long long>(r.signedVarint()));
    case kSingle: return Variant(r.scalar<float>());
    case kDoubleAsFloat: return Variant(static_cast<double>(r.scalar<float>()));
    case kDouble: return Variant(r.scalar<double>());
    case kCurrency: return Variant(Currency::fromRaw(r.scalar<qint64>()));
    case kDate: return Variant::fromDate(r.scalar<double>());
    case kDigits: return Variant(QString::number(r.varint()));
    case kLatin1: {
        const auto n = static_cast<qsizetype>(r.varint());
        return Variant(QString::fromLatin1(r.take(n), n));
    }
    case kUtf16: {
        const auto n = static_cast<qsizetype>(r.varint());
        return Variant(QString(reinterpret_cast<const QChar*>(r.take(n * qsizetype(sizeof(QChar)))), n));
    }
    case kBytes: {
        const auto n = static_cast<qsizetype>(r.varint());
        return Variant(QByteArray(r.take(n), n));
    }
    case kOdd: {
        const quint64 i = r.varint();
        if (i >= odd.size()) throw Reader::corrupt();
        return odd[i];
    }
    default: throw Reader::corrupt();
    }
}

int pageOf(const DisplayList::Row& row) {
    const Variant& p = row[DisplayList::Pagina];
    return p.isNull() || p.isEmpty() ? 0 : p.cLng();
}

VbError fileError() { return VbError(75, QStringLiteral("Path/File access error")); }

} // namespace

DisplayList::DisplayList() = default;
DisplayList::~DisplayList() = default;

DisplayList::Row DisplayList::nullRow() {
    // Copied: filling a fresh row assigns each field over an empty one.
    static const Row nulls = [] {
        Row r;
        r.fill(Variant::null());
        return r;
    }();
    return nulls;
}

void DisplayList::append(Row&& row) {
    for (const auto& [field, size] : kSizes)
        if (row[field].isString() && row[field].stringValue().size() > size)
            throw VbError(-2147217887, QStringLiteral("Multiple-step operation generated errors. Check each status value."));
    const int page = pageOf(row);
    if (!open_.empty() && page != openPage_) seal();
    openPage_ = page;
    open_.push_back(std::move(row));
}

QByteArray DisplayList::pack(const std::vector<Row>& rows) {
    thread_local std::string out;
    out.clear();
    Writer w(out);
    const Row* before = nullptr;
    for (const Row& r : rows) {
        for (int f = 0; f < FieldCount; ++f) {
            const Variant& v = r[f];
            if (before && (*before)[f] == v) w.byte(kSame);
            else if (f > 0 && !v.isNull() && r[f - 1] == v) w.byte(kPrev);
            else packValue(w, v, odd_);
        }
        before = &r;
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

std::size_t DisplayList::unpack(const Chunk& c, std::vector<Row>& into, std::size_t at) const {
    QByteArray stored;
    const QByteArray* bytes = &c.bytes;
    if (c.offset >= 0) {
        // Read at its offset, not through the file's position: pages are read from several threads.
        if (!file_) throw fileError();
        stored.resize(c.size);
        if (::pread(file_->handle(), stored.data(), static_cast<std::size_t>(c.size), c.offset) != c.size) throw fileError();
        bytes = &stored;
    }
    Reader r(bytes->constData(), bytes->constData() + bytes->size());
    // Rows already there are written over: a page's rows are read again and again while printing.
    if (into.size() < at + static_cast<std::size_t>(c.count)) into.resize(at + static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
        Row& row = into[at + static_cast<std::size_t>(i)];
        for (int f = 0; f < FieldCount; ++f) {
            const quint8 tag = r.byte();
            if (tag == kSame) {
                if (i == 0) throw Reader::corrupt();
                row[f] = into[at + static_cast<std::size_t>(i) - 1][f];
            } else if (tag == kPrev) {
                if (f == 0) throw Reader::corrupt();
                row[f] = row[f - 1];
            } else {
                row[f] = unpackValue(r, tag, odd_);
            }
        }
    }
    if (!r.done()) throw Reader::corrupt();
    return at + static_cast<std::size_t>(c.count);
}

void DisplayList::seal() {
    if (open_.empty()) return;
    Chunk c;
    c.page = openPage_;
    c.first = sealedRows_;
    c.count = static_cast<int>(open_.size());
    c.bytes = pack(open_);
    c.size = static_cast<int>(c.bytes.size());
    packedInMemory_ += c.size;
    chunksOfPage_[c.page].push_back(static_cast<int>(chunks_.size()));
    chunks_.push_back(std::move(c));
    sealedRows_ += static_cast<int>(open_.size());
    open_.clear();
    if (packedInMemory_ > kMemoryBudget) spill();
}

void DisplayList::spill() {
    if (!file_) {
        auto f = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/telvar-paginas-XXXXXX"));
        if (!f->open()) throw fileError();
        file_ = std::move(f);
    }
    if (!file_->seek(fileEnd_)) throw fileError();
    for (Chunk& c : chunks_) {
        if (c.offset >= 0) continue;
        if (file_->write(c.bytes) != c.bytes.size()) throw VbError(61, QStringLiteral("Disk full"));
        c.offset = fileEnd_;
        fileEnd_ += c.size;
        c.bytes = QByteArray();
    }
    if (!file_->flush()) throw VbError(61, QStringLiteral("Disk full"));
    packedInMemory_ = 0;
}

void DisplayList::clear() {
    // Swapped with new ones: assigning {} empties a vector but keeps its capacity, the rows of a
    // page and the index of every chunk of a long report.
    const auto drop = [](auto& v) { std::remove_reference_t<decltype(v)>().swap(v); };
    drop(open_);
    openPage_ = 0;
    sealedRows_ = 0;
    drop(chunks_);
    chunksOfPage_ = {};
    packedInMemory_ = 0;
    file_.reset();
    fileEnd_ = 0;
    drop(odd_);
    drop(sources_);
    drop(view_);
    drop(viewAt_);
    filtered_ = false;
    current_ = 0;
    cached_ = -1;
    drop(cache_);
}

qint64 DisplayList::memoryBytes() const {
    const auto rows = [](const std::vector<Row>& v) { return static_cast<qint64>(v.capacity() * sizeof(Row)); };
    return packedInMemory_ + rows(open_) + rows(view_) + rows(cache_) +
           static_cast<qint64>(chunks_.capacity() * sizeof(Chunk));
}

const DisplayList::Row& DisplayList::at(int index) const {
    if (index >= sealedRows_) return open_[static_cast<std::size_t>(index - sealedRows_)];
    const auto it = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                     [](int i, const Chunk& c) { return i < c.first; });
    const int k = static_cast<int>(it - chunks_.begin()) - 1;
    if (k != cached_) {
        cached_ = -1;
        cache_.resize(unpack(chunks_[static_cast<std::size_t>(k)], cache_, 0));
        cached_ = k;
    }
    return cache_[static_cast<std::size_t>(index - chunks_[static_cast<std::size_t>(k)].first)];
}

DisplayList::Row DisplayList::row(int index) const { return at(index); }

void DisplayList::pageRows(int page, std::vector<Row>& into) const {
    std::size_t n = 0;
    const auto it = chunksOfPage_.constFind(page);
    if (it != chunksOfPage_.cend())
        for (int k : *it) n = unpack(chunks_[static_cast<std::size_t>(k)], into, n);
    into.resize(n);
    if (!open_.empty() && openPage_ == page) into.insert(into.end(), open_.begin(), open_.end());
}

void DisplayList::setPageFilter(int page) {
    filtered_ = false;
    pageRows(page, view_);
    viewAt_.clear();
    const auto it = chunksOfPage_.constFind(page);
    if (it != chunksOfPage_.cend())
        for (int k : *it) {
            const Chunk& c = chunks_[static_cast<std::size_t>(k)];
            for (int i = 0; i < c.count; ++i) viewAt_.push_back(c.first + i);
        }
    if (!open_.empty() && openPage_ == page)
        for (std::size_t i = 0; i < open_.size(); ++i) viewAt_.push_back(sealedRows_ + static_cast<int>(i));
    filtered_ = true;
    current_ = 0;
}

void DisplayList::clearFilter() {
    // The filtered rows stay allocated for the next page's filter to write over.
    filtered_ = false;
    current_ = 0;
}

std::shared_ptr<DisplayList> DisplayList::copyContaining(const QString& text) const {
    auto copy = std::make_shared<DisplayList>();
    const int n = totalCount();
    for (int i = 0; i < n; ++i) {
        const Row& r = at(i);
        const Variant& d = r[Dato];
        if (!d.isString() || !d.stringValue().contains(text, Qt::CaseInsensitive)) continue;
        copy->append(r);
        copy->sources_.push_back(sources_.empty() ? i + 1 : sources_[static_cast<std::size_t>(i)]);
    }
    return copy;
}

int DisplayList::sourcePosition() const {
    const int i = filtered_ ? viewAt_[static_cast<std::size_t>(current_)] : current_;
    return sources_.empty() ? i + 1 : sources_[static_cast<std::size_t>(i)];
}

int DisplayList::recordCount() const {
    return filtered_ ? static_cast<int>(view_.size()) : totalCount();
}

void DisplayList::setAbsolutePosition(int position) {
    if (position < 1 || position > recordCount())
        throw VbError(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    current_ = position - 1;
}

QString DisplayList::fieldName(int index) const {
    return index >= 0 && index < FieldCount ? QString::fromLatin1(kNames[index]) : QString();
}

const DisplayList::Row& DisplayList::currentRow() const {
    if (bof() || eof())
        throw VbError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
    return filtered_ ? view_[static_cast<std::size_t>(current_)] : at(current_);
}

Variant DisplayList::value(int index) const {
    if (index < 0 || index >= FieldCount)
        throw VbError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return currentRow()[index];
}

int DisplayList::fieldIndex(const QString& name) {
    for (int i = 0; i < FieldCount; ++i)
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace telvar::reportctl
