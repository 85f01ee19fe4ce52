/*
 * Holds a recordset's rows in typed columns and converts values on their way in and out. A field's
 * type code picks its Storage, which in turn picks the vectors its column fills; each physical row
 * has one entry there and one in nulls, so a row number indexes all columns alike. appendRow and
 * copyRow add physical rows, addRecord points a record at one, setValue converts into a cell, and
 * value and text convert back out. Text and bytes sit in an arena, found by offset and length,
 * while decimals stay scaled integers until one does not fit. Two per-thread caches serve repeated
 * reads: emptied small columns of destroyed stores, and fieldIndex answers keyed by the stamp that
 * ownNames renews.
 */
#include "RecordStore.h"

#include <array>
#include <atomic>
#include <cstring>

#include <QRegularExpression>
#include <cmath>
#include <new>

#include "AdoError.h"
#include "InvariantText.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::ado {

namespace {
constexpr std::int64_t MicrosPerDay = 86400LL * 1000000LL;

// Text numbers in invariant form ("12.50") are read as such whatever the regional
// settings say: the system writes numbers into fields that way.
bool invariantNumber(const Variant& v) {
    if (!v.isString()) return false;
    // Needs digits before the point and takes no exponent or group separator, so ".5", "1e3" and
    // "1,234" are left to the Variant conversions.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d+)?\\s*$"));
    return re.match(v.stringValue()).hasMatch();
}

Decimal toDecimal(const Variant& v) {
    if (invariantNumber(v)) {
        // A text that matches the pattern but that parseColumn turns down falls through to cDec.
        if (auto d = Decimal::parseColumn(v.stringValue().trimmed())) return *d;
    }
    return v.cDec();
}

double toDouble(const Variant& v) {
    if (invariantNumber(v)) return v.stringValue().trimmed().toDouble();
    return v.cDbl();
}

std::int64_t toInt64(const Variant& v) {
    if (invariantNumber(v)) return toDecimal(v).toInt64();
    // True becomes -1 here, so it is stored as -1 in an integer column and overflows in an
    // unsigned one, whose range starts at 0. A Boolean column does not take this path for a
    // Boolean value.
    if (v.type() == VarType::Boolean) return v.boolValue() ? -1 : 0;
    return v.cLngLng();
}

// ISO text with micro-seconds is read exactly; anything else goes through the runtime.
std::int64_t toMicros(const Variant& v) {
    // Groups that did not match are captured as empty and read as 0, so a date without a time is
    // midnight. Text of another form falls through to cDate, whose serial is rounded to the
    // millisecond.
    if (v.isString()) {
        static const QRegularExpression re(QStringLiteral(
            "^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?)?\\s*$"));
        auto m = re.match(v.stringValue());
        if (m.hasMatch()) {
            QString frac = m.captured(7);
            // The fraction is padded on the right to six digits: ".5" becomes "5000000", cut to
            // "500000", which is 500000 micro-seconds and not 5.
            long long micro = frac.isEmpty() ? 0 : (frac + QStringLiteral("000000")).left(6).toLongLong();
            return microsFromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                   m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), micro);
        }
    }
    return microsFromSerial(v.cDate());
}

void checkRange(std::int64_t x, std::int64_t lo, std::int64_t hi) {
    if (x < lo || x > hi) throw VbError::overflow();
}

}  // namespace

// The narrowest storage that holds the whole range of the type: unsigned 32-bit values pass the
// top of Int32 and so go to Int64. A code not listed counts as text.
Storage storageFor(int t) {
    switch (t) {
    case adBoolean: case adTinyInt: case adUnsignedTinyInt: case adSmallInt: case adUnsignedSmallInt: case adInteger:
        return Storage::Int32;
    case adBigInt: case adUnsignedInt: return Storage::Int64;
    case adUnsignedBigInt: return Storage::UInt64;
    case adSingle: return Storage::Single;
    case adDouble: return Storage::Double;
    case adCurrency: return Storage::Currency;
    case adDecimal: case adNumeric: case adVarNumeric: return Storage::Decimal;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: return Storage::DateTime;
    case adBinary: case adVarBinary: case adLongVarBinary: return Storage::Bytes;
    default: return Storage::Text;
    }
}

bool isTextType(int t) { return storageFor(t) == Storage::Text; }
bool isBinaryType(int t) { return storageFor(t) == Storage::Bytes; }
bool isDateType(int t) { return storageFor(t) == Storage::DateTime; }
bool isNumericType(int t) {
    Storage s = storageFor(t);
    // Decided by exclusion, so adBoolean, kept as Int32, counts as numeric too.
    return s != Storage::Text && s != Storage::Bytes && s != Storage::DateTime;
}

// Plain arithmetic with no range check: parts beyond their usual range carry over, so hour 25
// lands at 01:00 of the next day.
std::int64_t microsFromParts(int y, int mo, int d, int h, int mi, int s, long long micro) {
    return VbDate::daysFromCivil(y, mo, d) * MicrosPerDay + ((h * 60LL + mi) * 60LL + s) * 1000000LL + micro;
}

std::int64_t microsFromSerial(double serial, bool toMillisecond) {
    // Negative serials count the day backwards but the time forwards (-1.25 is 29 Dec 06:00).
    double dayPart = std::trunc(serial);
    // The time is the distance from the whole day, whatever the sign. For -1.25 the day is -1 and
    // frac 0.25, giving -86,400,000,000 + 21,600,000,000 = -64,800,000,000 micro-seconds.
    double frac = std::fabs(serial - dayPart);
    std::int64_t time = std::llround(frac * double(MicrosPerDay));
    // A date value carries whole milliseconds at best; drop the floating-point noise.
    if (toMillisecond) time = (time + 500) / 1000 * 1000;
    return std::int64_t(dayPart) * MicrosPerDay + time;
}

double serialFromMicros(std::int64_t micros) {
    // Division rounds towards zero, so negative values are rounded down by hand to keep rest
    // within 0 and one day. For -64,800,000,000 days is -1 and rest 21,600,000,000, a fraction of
    // 0.25; subtracting it below gives -1.25 again, the inverse of microsFromSerial.
    std::int64_t days = micros >= 0 ? micros / MicrosPerDay : -((-micros + MicrosPerDay - 1) / MicrosPerDay);
    std::int64_t rest = micros - days * MicrosPerDay;
    double frac = double(rest) / double(MicrosPerDay);
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

namespace {

// A stored text's value: ASCII, as nearly every stored text is, widened as it stands.
QString storedText(const char* p, qsizetype n) {
    // One byte of 0x80 or more sends the whole value to the UTF-8 decoder; below that, each byte
    // is its own UTF-16 unit and can be copied one for one.
    for (qsizetype i = 0; i < n; ++i)
        if ((unsigned char)p[i] >= 0x80) return QString::fromUtf8(p, n);
    if (n == 0) return QString::fromUtf8(p, 0);
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) d[i] = char16_t((unsigned char)p[i]);
    return out;
}

}  // namespace

// Unlike RecordStore::clearRows, this also resets the decimals' scale and wide mode, so the column
// can serve a field of another scale. The storage kind stays, as the spare pool files columns by
// it.
void Column::clearValues() {
    i32.clear();
    i64.clear();
    f64.clear();
    dec.reset();
    arena.clear();
    off.clear();
    len.clear();
    nulls.clear();
}

namespace {

// Small columns of stores gone, by kind, for the thread's next stores: a result's dozens of
// vectors otherwise cost an allocation each at every read and a free at every close.
constexpr std::size_t SpareColumnBytes = 4 << 10;
// With ten kinds and 4 KB a column, this bounds the value room a thread holds back to 10 * 64 *
// 4096 bytes, about 2.5 MB.
constexpr std::size_t SpareColumnsOfAKind = 64;

// The array is indexed by the Storage value itself, so its size must follow when that enum grows.
struct SpareColumns {
    std::array<std::vector<Column>, 10> kinds;   // by Storage
    ~SpareColumns();
};
// Without a destructor of its own: readable while the thread's objects go, after the spares.
thread_local bool spareGone = false;
thread_local SpareColumns spare;
// The body runs before the member array is destroyed, so the flag is already set when the spare
// columns are freed, and a store destroyed later on the thread gets no pool.
SpareColumns::~SpareColumns() { spareGone = true; }

// The thread's spare columns, none once they went; taken once for a store's columns, as each
// look at a thread's own object is a call into the loader.
SpareColumns* spareColumns() { return spareGone ? nullptr : &spare; }

// A spare taken from the pool needs no storage set: keepColumn filed it under its own kind. With
// no pool, or none of that kind left, a fresh column is made.
Column newColumn(Storage s, SpareColumns* pool = spareColumns()) {
    if (pool) {
        std::vector<Column>& kind = pool->kinds[std::size_t(s)];
        if (!kind.empty()) {
            Column c = std::move(kind.back());
            kind.pop_back();
            return c;
        }
    }
    Column c;
    c.storage = s;
    return c;
}

// Takes c over only when it has some room, at most 4 KB of it, and its kind is not full; otherwise
// c is left as it was. Size is judged by capacity, not by the values held, since the room is what
// gets reused. After the call the caller may only destroy or drop c.
void keepColumn(Column& c, SpareColumns* pool) {
    if (!pool) return;
    const std::size_t bytes = c.memoryBytes();
    if (bytes == 0 || bytes > SpareColumnBytes) return;
    std::vector<Column>& kind = pool->kinds[std::size_t(c.storage)];
    if (kind.size() >= SpareColumnsOfAKind) return;
    c.clearValues();
    kind.push_back(std::move(c));
}

}  // namespace

RecordStore::~RecordStore() {
    // Also the way out for a store whose columns were moved away, without touching the thread's
    // pool.
    if (cols.empty()) return;
    SpareColumns* pool = spareColumns();
    for (Column& c : cols) keepColumn(c, pool);
}

void Column::reserve(std::size_t n) {
    nulls.reserve(n);
    switch (storage) {
    case Storage::Int32: i32.reserve(n); break;
    case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: i64.reserve(n); break;
    case Storage::Single: case Storage::Double: f64.reserve(n); break;
    case Storage::Decimal: dec.reserve(n); break;
    // Only the offsets and lengths can be sized from a row count; the arena grows as the values
    // arrive.
    case Storage::Text: case Storage::Bytes: off.reserve(n); len.reserve(n); break;
    }
}

std::size_t Column::memoryBytes() const {
    return i32.capacity() * 4 + i64.capacity() * 8 + f64.capacity() * 8 + dec.capacityBytes() + arena.capacity() +
           off.capacity() * 4 + len.capacity() * 4 + nulls.capacity();
}

// The ranges point into the present buffers, so they hold only until one of these grows or is
// freed.
void Column::addRoom(std::vector<PageWarmer::Range>& out) {
    addVectorRoom(nulls, out);
    addVectorRoom(i32, out);
    addVectorRoom(i64, out);
    addVectorRoom(f64, out);
    dec.addRoom(out);
    out.push_back(arena.room());
    addVectorRoom(off, out);
    addVectorRoom(len, out);
}

ByteArena::ByteArena(const ByteArena& o) {
    // A copy gets room for the bytes in use, not for the source's spare capacity. An empty source
    // allocates nothing and leaves p_ null, hence the test before memcpy.
    reserve(o.n_);
    if (o.n_) std::memcpy(p_, o.p_, o.n_);
    n_ = o.n_;
}

void ByteArena::reserve(std::size_t n) {
    if (n <= cap_) return;
    // When realloc fails the old block is still valid and p_ still owns it, so throwing before the
    // assignment leaves the arena unchanged. Growth by doubling is append's business; here the
    // size is exact.
    char* p = static_cast<char*>(std::realloc(p_, n));
    if (!p) throw std::bad_alloc();
    p_ = p;
    cap_ = n;
}

std::uint32_t Column::place(const char* data, std::size_t n) {
    const std::size_t at = arena.size();
    // Offsets and lengths are 32 bits wide, so the end of the value may not pass 4,294,967,295.
    // The check comes before the append, so a refused value leaves the arena as it was.
    if (n > UINT32_MAX || at + n > UINT32_MAX)
        raise(adErrDataConversion, QStringLiteral("los valores de una columna pasan de 4 GB"));
    arena.append(data, n);
    return std::uint32_t(at);
}

Decimal DecimalColumn::operator[](std::size_t i) const {
    if (isWide_) return wide_[i];
    const std::int64_t v = scaled_[i];
    Decimal d;
    // Widened to 128 bits before the sign is turned, because INT64_MIN, which pushScaled can
    // store, has no positive counterpart in 64 bits.
    const unsigned __int128 m = v < 0 ? (unsigned __int128)(-(__int128)v) : (unsigned __int128)v;
    Decimal::make(m, scale_ < 0 ? 0 : scale_, v < 0, d);
    return d;
}

// The scale must be the column's exactly: 1.5 does not fit a column of scale 2, even though 150
// would hold its amount, because it would read back as 1.50.
bool DecimalColumn::fits(const Decimal& d, std::int64_t& scaled) const {
    if (d.isWide() || d.scale() != scale_) return false;
    const unsigned __int128 m = d.magnitude();
    if (m > (unsigned __int128)INT64_MAX) return false;
    // A negative zero keeps its sign only as it is.
    if (m == 0 && d.isNegative()) return false;
    scaled = d.isNegative() ? -std::int64_t(m) : std::int64_t(m);
    return true;
}

// Goes one way: the column stays wide until reset. The values are rebuilt through operator[],
// which reads scaled_ only while isWide_ is false, so the flag may change only after the loop.
void DecimalColumn::widen() {
    wide_.reserve(scaled_.capacity());
    for (std::size_t i = 0; i < scaled_.size(); ++i) wide_.push_back((*this)[i]);
    isWide_ = true;
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<std::int64_t>().swap(scaled_);
}

// Replaces a value that already exists. One value that does not fit turns the whole column wide,
// at the cost of converting all of its values.
void DecimalColumn::set(std::size_t i, const Decimal& d) {
    std::int64_t v = 0;
    if (!isWide_ && fits(d, v)) {
        scaled_[i] = v;
        return;
    }
    if (!isWide_) widen();
    wide_[i] = d;
}

void DecimalColumn::push_back(const Decimal& d) {
    if (isWide_) {
        wide_.push_back(d);
        return;
    }
    // The first value pushed fixes the scale, the placeholder of an appended Null row included.
    // After a first value of scale 2, 12.50 is kept as 1250; a later 3.125 makes the column wide.
    if (scaled_.empty() && scale_ < 0) scale_ = d.scale();
    std::int64_t v = 0;
    if (fits(d, v)) {
        scaled_.push_back(v);
        return;
    }
    widen();
    wide_.push_back(d);
}

// Unlike push_back it never widens: when the scale differs or the column is wide, the caller has
// to push a Decimal instead. With scale 2, v = 1250 stands for 12.50.
bool DecimalColumn::pushScaled(std::int64_t v, int scale) {
    if (isWide_) return false;
    if (scaled_.empty() && scale_ < 0) scale_ = scale;
    if (scale != scale_) return false;
    scaled_.push_back(v);
    return true;
}

// The scale and the wide mode outlive the values, so a column emptied between blocks carries on in
// the same form; reset forgets both.
void DecimalColumn::clear() {
    scaled_.clear();
    wide_.clear();
}

void DecimalColumn::reserve(std::size_t n) {
    if (isWide_) wide_.reserve(n);
    else scaled_.reserve(n);
}

int DecimalColumn::compare(std::size_t a, std::size_t b) const {
    if (isWide_) return wide_[a].compare(wide_[b]);
    // All the integers share one scale, so their order is that of the decimals. Nulls are not
    // looked at; their placeholders compare like values.
    return scaled_[a] < scaled_[b] ? -1 : scaled_[a] > scaled_[b] ? 1 : 0;
}

void DecimalColumn::addRoom(std::vector<PageWarmer::Range>& out) {
    addVectorRoom(scaled_, out);
    addVectorRoom(wide_, out);
}

std::size_t DecimalColumn::capacityBytes() const { return scaled_.capacity() * 8 + wide_.capacity() * sizeof(Decimal); }

void RecordStore::addField(const FieldInfo& f) {
    fields.push_back(f);
    Column c = newColumn(f.storage);
    // A field added when rows already exist gets a Null with a placeholder for each, so that its
    // vectors are as long as those of the other columns.
    for (std::uint32_t i = 0; i < physRows; ++i) {
        c.nulls.push_back(1);
        switch (c.storage) {
        case Storage::Int32: c.i32.push_back(0); break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: c.i64.push_back(0); break;
        case Storage::Single: case Storage::Double: c.f64.push_back(0); break;
        case Storage::Decimal: c.dec.push_back(Decimal()); break;
        case Storage::Text: case Storage::Bytes: c.off.push_back(0); c.len.push_back(0); break;
        }
    }
    cols.push_back(std::move(c));
    // The first field of a name wins.
    const QString& name = fields.back().name;
    QString b;
    const QString* r = invariant::lowerAscii(name, b);
    const QString k = r ? *r : name.toLower();
    FieldNames& names = ownNames();
    // The index holds lower-cased names, matching what fieldIndex looks up. A later field of the
    // same name is reachable only by its number.
    if (!names.index.contains(k)) names.index.insert(k, int(fields.size()) - 1);
}

// Copy on write: stores of one shape share names_, and a store about to change them first gets its
// own copy. The new stamp makes answers cached for the old names unreachable, so each round of
// changes must go through a fresh call.
RecordStore::FieldNames& RecordStore::ownNames() {
    // Counted across all threads and starting at 1, so no two sets of names share a stamp and the
    // 0 of an unused cache entry matches none. Only uniqueness matters, which is why relaxed order
    // is enough.
    static std::atomic<std::uint64_t> stamps{0};
    if (!names_) names_ = std::make_shared<FieldNames>();
    else if (names_.use_count() > 1) names_ = std::make_shared<FieldNames>(*names_);
    names_->stamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
    return *names_;
}

void RecordStore::reserveFields(std::size_t n) {
    fields.reserve(fields.size() + n);
    cols.reserve(cols.size() + n);
    ownNames().index.reserve(qsizetype(fields.size() + n));
}

void RecordStore::takeFields(const RecordStore& src) {
    fields = src.fields;
    // Sharing the names with their stamp lets answers cached by fieldIndex for src serve this
    // store as well.
    names_ = src.names_;
    SpareColumns* pool = spareColumns();
    // The old columns go to the pool before the new ones are asked for, so the loop below can pick
    // up the same room again.
    for (Column& c : cols) keepColumn(c, pool);
    cols.clear();
    cols.reserve(src.cols.size());
    for (const Column& c : src.cols) cols.push_back(newColumn(c.storage, pool));
    records.clear();
    physRows = 0;
}

bool RecordStore::reuseAs(const RecordStore& shape) {
    // All refusals come before the first change, so false leaves the store intact. Fewer columns
    // than the shape are accepted and the rest added below; a read still in flight is not.
    if (inFlight || cols.size() > shape.cols.size()) return false;
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (cols[c].storage != shape.cols[c].storage) return false;
    clearRows();
    // clearRows keeps a decimal column's scale and wide mode for the next block; a new result must
    // be free to choose its own.
    for (auto& c : cols)
        if (c.storage == Storage::Decimal) c.dec.reset();
    if (cols.size() < shape.cols.size()) {
        SpareColumns* pool = spareColumns();
        for (std::size_t c = cols.size(); c < shape.cols.size(); ++c) cols.push_back(newColumn(shape.cols[c].storage, pool));
    }
    // The store of the shape's last run mostly holds its very fields still.
    const auto same = [](const FieldInfo& a, const FieldInfo& b) {
        // Compares the text's address, not its characters: copies of a QString share their data,
        // so the same address and size mean the same text. Equal text at another address only
        // costs a needless copy of the fields.
        const auto one = [](const QString& x, const QString& y) { return x.constData() == y.constData() && x.size() == y.size(); };
        return one(a.name, b.name) && one(a.baseTable, b.baseTable) && one(a.baseColumn, b.baseColumn) &&
               one(a.baseCatalog, b.baseCatalog) && a.type == b.type && a.definedSize == b.definedSize &&
               a.precision == b.precision && a.numericScale == b.numericScale && a.attributes == b.attributes &&
               a.storage == b.storage && a.autoIncrement == b.autoIncrement && a.key == b.key;
    };
    if (!std::equal(fields.begin(), fields.end(), shape.fields.begin(), shape.fields.end(), same)) fields = shape.fields;
    names_ = shape.names_;
    // Back to the defaults of a new store, so nothing of the previous result's table, keys or read
    // mode carries over.
    baseTable.clear();
    baseCatalog.clear();
    keyFields.clear();
    keysUnread = false;
    readOnAfterFirstBlock = false;
    return true;
}

// Each thread keeps 32 answers, one per slot; a name that falls in a taken slot replaces what was
// there. Answers are kept by the exact spelling, so "id" and "ID" are separate entries with the
// same index, and -1 is remembered like any other answer.
int RecordStore::fieldIndex(const QString& name) const {
    if (!names_) return -1;
    // Callers ask for the same few names as written, of the same shape's stores, again and
    // again: the thread keeps the last answers by names' stamp and the text as asked.
    struct Answer {
        std::uint64_t stamp = 0;
        QString name;
        int index = -1;
    };
    struct Lookups {
        QString lowered;   // the name lowered, without a new text for each
        std::array<Answer, 32> answers;
    };
    thread_local Lookups t;
    const std::uint64_t stamp = names_->stamp;
    const qsizetype n = name.size();
    // Mixes the stamp, the length and the outer characters: stamp 1 and "ID" give 7 + 62 + 73 +
    // 204 = 346, slot 26. A clash is harmless, since stamp and name are both compared before an
    // answer is used.
    const std::size_t slot =
        (std::size_t(stamp) * 7 + std::size_t(n) * 31 + (n ? name.front().unicode() + name.back().unicode() * 3 : 0)) %
        t.answers.size();
    Answer& a = t.answers[slot];
    if (a.stamp == stamp && a.name == name) return a.index;
    const QHash<QString, int>& index = names_->index;
    // r may point into t.lowered, which the recursive call below overwrites, so it must not be
    // read after that call.
    const QString* r = invariant::lowerAscii(name, t.lowered);
    auto it = r ? index.constFind(*r) : index.constFind(name.toLower());
    // The name is tried as written first, brackets included; only when that fails are they
    // stripped, "[Name]" being looked up again as "Name".
    int found = -1;
    if (it != index.constEnd()) found = *it;
    // Names written as [Name] in criteria and by callers.
    else if (n > 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        found = fieldIndex(name.mid(1, n - 2));
    Answer& b = t.answers[slot];
    b.stamp = stamp;
    b.name = name;
    b.index = found;
    return found;
}

// An n outside 0 to fieldCount() - 1 changes nothing.
void RecordStore::dropFieldsFrom(int n) {
    if (n < 0 || n >= fieldCount()) return;
    QHash<QString, int>& index = ownNames().index;
    for (std::size_t f = std::size_t(n); f < fields.size(); ++f) {
        QString b;
        const QString* r = invariant::lowerAscii(fields[f].name, b);
        const auto it = index.constFind(r ? *r : fields[f].name.toLower());
        // A dropped field may share its name with one that stays. With ID, Name, ID and n = 2,
        // "id" maps to 0 and has to remain; only entries pointing at dropped fields go.
        if (it != index.constEnd() && *it >= n) index.erase(it);
    }
    fields.resize(std::size_t(n));
    cols.resize(std::size_t(n));
    std::erase_if(keyFields, [n](int f) { return f >= n; });
}

// Capacity is kept throughout, so the next block fills the same memory. Row numbers, record
// numbers and views from bytes() taken earlier no longer hold.
void RecordStore::clearRows() {
    for (auto& c : cols) {
        c.i32.clear();
        c.i64.clear();
        c.f64.clear();
        c.dec.clear();
        c.arena.clear();
        c.off.clear();
        c.len.clear();
        c.nulls.clear();
    }
    records.clear();
    physRows = 0;
    ++generation;
}

// The placeholders keep each column's vectors indexable by the new row, which setValue relies on,
// as it assigns and never appends a row. The row belongs to no record until addRecord or a
// record's cur points at it.
std::uint32_t RecordStore::appendRow() {
    for (auto& c : cols) {
        c.nulls.push_back(1);
        switch (c.storage) {
        case Storage::Int32: c.i32.push_back(0); break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: c.i64.push_back(0); break;
        case Storage::Single: case Storage::Double: c.f64.push_back(0); break;
        case Storage::Decimal: c.dec.push_back(Decimal()); break;
        case Storage::Text: case Storage::Bytes: c.off.push_back(0); c.len.push_back(0); break;
        }
    }
    return physRows++;
}

// Text and bytes are not duplicated: the new row takes the same offset and length. That holds
// because changing a cell writes its new value at the arena's end and leaves the shared bytes
// alone.
std::uint32_t RecordStore::copyRow(std::uint32_t src) {
    for (auto& c : cols) {
        c.nulls.push_back(c.nulls[src]);
        switch (c.storage) {
        case Storage::Int32: c.i32.push_back(c.i32[src]); break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: c.i64.push_back(c.i64[src]); break;
        case Storage::Single: case Storage::Double: c.f64.push_back(c.f64[src]); break;
        case Storage::Decimal: c.dec.push_back(c.dec[src]); break;
        case Storage::Text: case Storage::Bytes: c.off.push_back(c.off[src]); c.len.push_back(c.len[src]); break;
        }
    }
    return physRows++;
}

std::uint32_t RecordStore::addRecord(std::uint32_t phys) {
    Record r;
    // Current and original values start as the same row, so the record reads as unchanged.
    r.cur = r.orig = phys;
    records.push_back(r);
    ++generation;
    return std::uint32_t(records.size() - 1);
}

// For Text and Bytes columns only. The view points into the arena and lasts until that grows or is
// cleared; nulls are not checked, and a cell set to Null still shows its former bytes.
std::string_view RecordStore::bytes(int f, std::uint32_t row) const {
    const Column& c = cols[f];
    return std::string_view(c.arena.data() + c.off[row], c.len[row]);
}

QString RecordStore::text(int f, std::uint32_t row) const {
    const Column& c = cols[f];
    // Null gives a null QString, so isNull tells it from a stored empty text only where that one
    // is not null itself; isNull(f, row) is the sure test.
    if (c.nulls[row]) return QString();
    switch (c.storage) {
    case Storage::Text: {
        auto b = bytes(f, row);
        // A leading byte-order mark is part of the value: the UTF-8 decoder would drop it.
        if (b.size() >= 3 && std::memcmp(b.data(), "\xEF\xBB\xBF", 3) == 0)
            return QChar(0xFEFF) + QString::fromUtf8(b.data() + 3, qsizetype(b.size() - 3));
        return storedText(b.data(), qsizetype(b.size()));
    }
    default:
        return value(f, row).toText();
    }
}

Variant RecordStore::value(int f, std::uint32_t row) const {
    const Column& c = cols[f];
    if (c.nulls[row]) return Variant::null();
    const int t = fields[f].type;
    switch (c.storage) {
    case Storage::Int32: {
        std::int32_t x = c.i32[row];
        switch (t) {
        case adBoolean: return Variant(x != 0);
        case adUnsignedTinyInt: return Variant(std::uint8_t(x));
        case adTinyInt: case adSmallInt: return Variant(std::int16_t(x));
        // adUnsignedSmallInt comes here as well as adInteger: 65535 would not fit the 16-bit value
        // used for adSmallInt.
        default: return Variant(int(x));
        }
    }
    case Storage::Int64: return Variant::fromLongLong(c.i64[row]);
    case Storage::UInt64: {
        // The column holds the bit pattern in a signed integer: 18446744073709551615 is stored as
        // -1 and turned back here. Values above INT64_MAX do not fit a LongLong and leave as a
        // Decimal.
        std::uint64_t u = std::uint64_t(c.i64[row]);
        if (u <= std::uint64_t(INT64_MAX)) return Variant::fromLongLong(std::int64_t(u));
        Decimal d;
        Decimal::make(u, 0, false, d);
        return Variant(d);
    }
    case Storage::Currency: return Variant(Currency::fromRaw(c.i64[row]));
    case Storage::Single: return Variant(float(c.f64[row]));
    case Storage::Double: return Variant(c.f64[row]);
    case Storage::Decimal: return Variant(c.dec[row]);
    case Storage::DateTime: return Variant::fromDate(serialFromMicros(c.i64[row]));
    case Storage::Text: {
        const char* p = c.arena.data() + c.off[row];
        const std::uint32_t n = c.len[row];
        // text() puts the byte-order mark back in front, so both ways of reading give the same
        // characters.
        if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) return Variant(text(f, row));
        return Variant(storedText(p, qsizetype(n)));
    }
    case Storage::Bytes: {
        auto b = bytes(f, row);
        return Variant(QByteArray(b.data(), qsizetype(b.size())));
    }
    }
    return Variant::null();
}

// Always appends, so a replaced value's bytes stay in the arena until the rows are cleared. The
// null flag is left to the caller.
void RecordStore::putBytes(int f, std::uint32_t row, const char* data, std::size_t n) {
    Column& c = cols[f];
    if (n > UINT32_MAX) throw VbError::overflow();
    c.off[row] = c.place(data, n);
    c.len[row] = std::uint32_t(n);
}

// Only the flag changes; the old value stays in place behind it.
void RecordStore::setNull(int f, std::uint32_t row) { cols[f].nulls[row] = 1; }

void RecordStore::setValue(int f, std::uint32_t row, const Variant& v) {
    if (v.isNull() || v.isEmpty()) {
        setNull(f, row);
        return;
    }
    Column& c = cols[f];
    const FieldInfo& fi = fields[f];
    switch (c.storage) {
    case Storage::Int32: {
        std::int64_t x;
        if (fi.type == adBoolean) {
            // A text number is true when it is not 0, so "0" is False; other values go through
            // cBool. True is stored as 1, not as the -1 of an integer column.
            x = v.isString() && invariantNumber(v) ? (toInt64(v) != 0) : v.cBool();
        } else {
            x = toInt64(v);
            switch (fi.type) {
            case adTinyInt: checkRange(x, -128, 127); break;
            case adUnsignedTinyInt: checkRange(x, 0, 255); break;
            case adSmallInt: checkRange(x, -32768, 32767); break;
            case adUnsignedSmallInt: checkRange(x, 0, 65535); break;
            default: checkRange(x, INT32_MIN, INT32_MAX); break;
            }
        }
        c.i32[row] = std::int32_t(x);
        break;
    }
    case Storage::Int64: {
        std::int64_t x = toInt64(v);
        if (fi.type == adUnsignedInt) checkRange(x, 0, UINT32_MAX);
        c.i64[row] = x;
        break;
    }
    case Storage::UInt64: {
        Decimal d = toDecimal(v).round(0);
        // A small negative that rounds to zero is accepted as 0; any other negative value
        // overflows.
        if (d.isNegative() && !d.isZero()) throw VbError::overflow();
        unsigned __int128 m = d.magnitude();
        if (m > UINT64_MAX) throw VbError::overflow();
        c.i64[row] = std::int64_t(std::uint64_t(m));
        break;
    }
    case Storage::Currency:
        c.i64[row] = (invariantNumber(v) ? Currency::fromDecimal(toDecimal(v)) : v.cCur()).raw();
        break;
    // Rounded to float before it is stored, so the cell holds what value() returns and sameValue
    // compares at that precision.
    case Storage::Single: c.f64[row] = double(float(toDouble(v))); break;
    case Storage::Double: c.f64[row] = toDouble(v); break;
    case Storage::Decimal: {
        Decimal d = toDecimal(v);
        // Only surplus decimals are rounded away; a shorter scale is kept as given. A numericScale
        // outside 0 to ColumnMaxScale means no rounding.
        if (fi.numericScale >= 0 && fi.numericScale <= Decimal::ColumnMaxScale && d.scale() > fi.numericScale)
            d = d.round(fi.numericScale);
        c.dec.set(row, d);
        break;
    }
    case Storage::DateTime: {
        std::int64_t m = toMicros(v);
        // Both cuts must hold for moments before 1899-12-30. For -64,800,000,000, floor gives day
        // -1 and so -86,400,000,000, where truncation would give day 0; the time of day comes out
        // as 21,600,000,000, or 06:00.
        if (fi.type == adDBDate) m = std::int64_t(std::floor(double(m) / double(MicrosPerDay))) * MicrosPerDay;
        else if (fi.type == adDBTime) m = ((m % MicrosPerDay) + MicrosPerDay) % MicrosPerDay;
        c.i64[row] = m;
        break;
    }
    case Storage::Text: {
        QByteArray u = v.cStr().toUtf8();
        putBytes(f, row, u.constData(), std::size_t(u.size()));
        break;
    }
    case Storage::Bytes: {
        QByteArray b = v.type() == VarType::ByteArray ? v.bytesValue() : v.cStr().toUtf8();
        putBytes(f, row, b.constData(), std::size_t(b.size()));
        break;
    }
    }
    // Cleared last: a conversion that throws above leaves the cell with its former value and its
    // former null flag.
    c.nulls[row] = 0;
}

bool RecordStore::sameValue(int f, std::uint32_t a, std::uint32_t b) const {
    const Column& c = cols[f];
    // Two Nulls are the same and a Null differs from any value; placeholders are never compared.
    if (c.nulls[a] || c.nulls[b]) return c.nulls[a] && c.nulls[b];
    switch (c.storage) {
    case Storage::Int32: return c.i32[a] == c.i32[b];
    case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: return c.i64[a] == c.i64[b];
    case Storage::Single: case Storage::Double: return c.f64[a] == c.f64[b];
    // The scale counts too, so 1.5 and 1.50 are different values here although they are equal as
    // numbers.
    case Storage::Decimal: return c.dec[a] == c.dec[b] && c.dec[a].scale() == c.dec[b].scale();
    case Storage::Text: case Storage::Bytes: return bytes(f, a) == bytes(f, b);
    }
    return false;
}

void RecordStore::copyCell(const RecordStore& src, int sf, std::uint32_t from, int f, std::uint32_t to) {
    const Column& a = src.cols[std::size_t(sf)];
    Column& b = cols[std::size_t(f)];
    b.nulls[to] = a.nulls[from];
    // The source's storage picks the vector on both sides, so the target field must be of the same
    // kind. A Null's placeholder is copied along with its flag.
    switch (a.storage) {
    case Storage::Int32: b.i32[to] = a.i32[from]; break;
    case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: b.i64[to] = a.i64[from]; break;
    case Storage::Single: case Storage::Double: b.f64[to] = a.f64[from]; break;
    // Goes through set, so a value of another scale turns the target column wide.
    case Storage::Decimal: b.dec.set(to, a.dec[from]); break;
    case Storage::Text: case Storage::Bytes: {
        auto v = src.bytes(sf, from);
        putBytes(f, to, v.data(), v.size());
        break;
    }
    }
}

std::size_t RecordStore::memoryBytes() const {
    // Counts reserved room, not just what is filled; the field descriptions and the name index are
    // left out.
    std::size_t n = records.capacity() * sizeof(Record);
    for (const auto& c : cols) n += c.memoryBytes();
    return n;
}

}  // namespace telvar::ado
