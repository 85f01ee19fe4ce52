#include "Fetch.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace telvar::ado {
namespace {

constexpr SQLLEN LongBufferCap = 4096;   // bytes kept per long value in a block
constexpr std::size_t BlockBytes = 1 << 20;
constexpr SQLULEN PipelineBlocks = 8;
constexpr std::size_t KeptBytes = 64 << 10;   // the most a kept statement's bound buffers hold

SQLLEN colAttr(SQLHSTMT h, SQLUSMALLINT c, SQLUSMALLINT id) {
    SQLLEN v = 0;
    SQLColAttribute(h, c, id, nullptr, 0, nullptr, &v);
    return v;
}

// The base table, base column and catalog a column tells (`slot` 0, 1, 2): the text the
// column before told is taken again when it is the same (one catalog, a few tables), so most
// columns make no new string.
QString colText(SQLHSTMT h, SQLUSMALLINT c, SQLUSMALLINT id, int slot) {
    struct Told {
        bool set = false;
        std::string bytes;
        QString text;
    };
    thread_local Told last[3];
    char buf[512] = {0};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(h, c, id, buf, sizeof buf, &len, nullptr))) return QString();
    buf[sizeof buf - 1] = 0;
    const std::string_view told(buf);
    Told& t = last[slot];
    if (!t.set || t.bytes != told) {
        t.text = QString::fromUtf8(buf);
        t.bytes.assign(told);
        t.set = true;
    }
    return t.text;
}

}  // namespace

std::int64_t parseTime(const char* s, std::ptrdiff_t n) {
    bool neg = false;
    std::ptrdiff_t i = 0;
    if (i < n && s[i] == '-') { neg = true; ++i; }
    long long parts[3] = {0, 0, 0};
    int p = 0;
    long long micro = 0;
    for (; i < n; ++i) {
        char ch = s[i];
        if (ch >= '0' && ch <= '9') parts[p] = parts[p] * 10 + (ch - '0');
        else if (ch == ':' && p < 2) ++p;
        else if (ch == '.') {
            int digits = 0;
            for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
                if (digits < 6) { micro = micro * 10 + (s[i] - '0'); ++digits; }
            while (digits++ < 6) micro *= 10;
            break;
        }
    }
    std::int64_t v = ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000000LL + micro;
    return neg ? -v : v;
}

namespace {

int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

}  // namespace

bool textDateTime(const char* p, std::size_t n, std::int64_t& out) {
    if (n < 10) return false;
    const int y = digits(p, 4), mo = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y == 0 && mo == 0 && d == 0) return false;
    int h = 0, mi = 0, s = 0;
    long long micro = 0;
    if (n >= 19) {
        h = digits(p + 11, 2);
        mi = digits(p + 14, 2);
        s = digits(p + 17, 2);
        int places = 0;
        for (std::size_t i = 20; i < n && places < 6; ++i, ++places) micro = micro * 10 + (p[i] - '0');
        while (places++ < 6 && n > 19) micro *= 10;
    }
    out = microsFromParts(y, mo, d, h, mi, s, micro);
    return true;
}

void appendDecimalText(DecimalColumn& dec, const FieldInfo& f, const char* p, std::size_t n) {
    std::int64_t scaled = 0;
    int scale = 0;
    if (plainDecimal(p, int(n), scaled, scale) && dec.pushScaled(scaled, scale)) return;
    auto parsed = Decimal::parseColumn(p, int(n));
    if (!parsed) raise(adErrDataConversion, f.name + QStringLiteral(": ") + QString::fromLatin1(p, int(n)));
    dec.push_back(*parsed);
}

bool plainDecimal(const char* s, int n, std::int64_t& scaled, int& scale) {
    int i = 0;
    const bool negative = n > 0 && s[0] == '-';
    if (negative) ++i;
    std::int64_t v = 0;
    int digits = 0, point = -1;
    for (; i < n; ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            if (++digits > 18) return false;
            v = v * 10 + (ch - '0');
        } else if (ch == '.' && point < 0) {
            point = digits;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    scaled = negative ? -v : v;
    scale = point < 0 ? 0 : digits - point;
    return true;
}

FieldInfo describeColumn(SQLHSTMT h, SQLUSMALLINT c) {
    SQLCHAR name[512] = {0};
    SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLRETURN rc = SQLDescribeCol(h, c, name, sizeof name, &nameLen, &sqlType, &size, &digits, &nullable);
    odbc::check(rc, SQL_HANDLE_STMT, h, QStringLiteral("describe"));
    FieldInfo f;
    f.name = QString::fromUtf8(reinterpret_cast<char*>(name));
    // Each attribute is a call through the driver manager into the driver: only those the
    // column's type reads are asked (the sign of whole numbers, auto-increment of the numbers
    // that can take it, the octet length of a text told without a size).
    const bool whole = sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER || sqlType == SQL_BIGINT;
    const bool isUnsigned = whole && colAttr(h, c, SQL_DESC_UNSIGNED) == SQL_TRUE;
    bool fixed = true;
    bool isLong = false;
    switch (sqlType) {
    case SQL_BIT: f.type = adBoolean; f.definedSize = 2; break;
    case SQL_TINYINT: f.type = isUnsigned ? adUnsignedTinyInt : adTinyInt; f.definedSize = 1; f.precision = 3; break;
    case SQL_SMALLINT: f.type = isUnsigned ? adUnsignedSmallInt : adSmallInt; f.definedSize = 2; f.precision = 5; break;
    case SQL_INTEGER: f.type = isUnsigned ? adUnsignedInt : adInteger; f.definedSize = 4; f.precision = 10; break;
    case SQL_BIGINT: f.type = isUnsigned ? adUnsignedBigInt : adBigInt; f.definedSize = 8; f.precision = isUnsigned ? 20 : 19; break;
    case SQL_REAL: f.type = adSingle; f.definedSize = 4; f.precision = 7; break;
    case SQL_FLOAT: case SQL_DOUBLE: f.type = adDouble; f.definedSize = 8; f.precision = 15; break;
    case SQL_DECIMAL: case SQL_NUMERIC:
        f.type = adNumeric; f.definedSize = 19; f.precision = int(size); f.numericScale = digits; break;
    case SQL_TYPE_DATE: case SQL_DATE: f.type = adDBDate; f.definedSize = 6; f.precision = 10; f.numericScale = 0; break;
    case SQL_TYPE_TIME: case SQL_TIME: f.type = adDBTime; f.definedSize = 6; f.precision = 8; f.numericScale = 0; break;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
        f.type = adDBTimeStamp; f.definedSize = 16; f.precision = 19; f.numericScale = digits; break;
    case SQL_CHAR: case SQL_WCHAR: f.type = adChar; f.definedSize = qint64(size); break;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
        f.type = adLongVarChar; f.definedSize = qint64(size); fixed = false; isLong = true; break;
    case SQL_BINARY: f.type = adBinary; f.definedSize = qint64(size); break;
    case SQL_VARBINARY: f.type = adVarBinary; f.definedSize = qint64(size); fixed = false; break;
    case SQL_LONGVARBINARY:
        f.type = adLongVarBinary; f.definedSize = qint64(size); fixed = false; isLong = true; break;
    case SQL_GUID: f.type = adGUID; f.definedSize = 16; break;
    default:  // SQL_VARCHAR, SQL_WVARCHAR and anything else readable as text
        f.type = adVarChar; f.definedSize = qint64(size); fixed = false; break;
    }
    if (f.definedSize > INT32_MAX) f.definedSize = INT32_MAX;
    if (isTextType(f.type) && f.definedSize <= 0) f.definedSize = std::max<qint64>(colAttr(h, c, SQL_DESC_OCTET_LENGTH), 255);
    f.storage = storageFor(f.type);
    if (nullable != SQL_NO_NULLS) f.attributes |= adFldIsNullable | adFldMayBeNull;
    if (fixed) f.attributes |= adFldFixed;
    if (isLong) f.attributes |= adFldLong;
    f.baseTable = colText(h, c, SQL_DESC_BASE_TABLE_NAME, 0);
    f.baseColumn = colText(h, c, SQL_DESC_BASE_COLUMN_NAME, 1);
    f.baseCatalog = colText(h, c, SQL_DESC_CATALOG_NAME, 2);
    f.autoIncrement = (whole || sqlType == SQL_REAL || sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE) &&
                      colAttr(h, c, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
    f.attributes |= f.baseColumn.isEmpty() ? adFldUnknownUpdatable : adFldUpdatable;
    return f;
}

void prepareForFetch(SQLHSTMT h) {
    // A static cursor lets a long value that overflowed its block buffer be read again.
    SQLSetStmtAttr(h, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
}

namespace {

// Reads one long value of the current row whole, in pieces.
void readLong(SQLHSTMT h, Column& col, int c, std::uint32_t phys) {
    const SQLSMALLINT cType = col.storage == Storage::Text ? SQL_C_CHAR : SQL_C_BINARY;
    std::string value;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN g = SQLGetData(h, SQLUSMALLINT(c + 1), cType, chunk.data(), SQLLEN(chunk.size()), &ind);
        if (g == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(g)) odbc::fail(SQL_HANDLE_STMT, h, QStringLiteral("long value"));
        if (ind == SQL_NULL_DATA) break;
        std::size_t room = chunk.size() - (cType == SQL_C_CHAR ? 1 : 0);
        std::size_t got = (ind == SQL_NO_TOTAL || std::size_t(ind) > room) ? room : std::size_t(ind);
        value.append(chunk.data(), got);
        if (g == SQL_SUCCESS) break;
    }
    if (value.size() > UINT32_MAX) raise(adErrDataConversion, QStringLiteral("valor demasiado largo"));
    col.off[phys] = col.place(value.data(), value.size());
    col.len[phys] = std::uint32_t(value.size());
}

}  // namespace

BlockFetch::BlockFetch(SQLHSTMT h, RecordStore& store, bool forwardOnly, SQLLEN expectedRows, KeptBinding* keep)
    : h_(h), store_(store), forwardOnly_(forwardOnly), expected_(expectedRows) {
    SQLSMALLINT ncols = 0;
    odbc::check(SQLNumResultCols(h, &ncols), SQL_HANDLE_STMT, h, QStringLiteral("columns"));
    const bool described = store.fields.empty();
    if (described) {
        store.reserveFields(std::size_t(std::max<SQLSMALLINT>(ncols, 0)));
        for (SQLUSMALLINT c = 1; c <= ncols; ++c) store.addField(describeColumn(h, c));
    }
    if (int(store.fields.size()) != ncols)
        raise(adErrInvalidArgument, QStringLiteral("el resultado no tiene los campos esperados"));
    ncols_ = ncols;
    arenaStart_.reserve(store.cols.size());
    for (const Column& col : store.cols) arenaStart_.push_back(col.arena.size());

    // Rows of one block for rows of `rowBytes`, as many as the result has at most.
    const auto blockRows = [expectedRows](std::size_t rowBytes) {
        const SQLULEN n = std::clamp<SQLULEN>(BlockBytes / std::max<std::size_t>(rowBytes, 1), 1, 1024);
        // Most results are a row or a few: a block sized for a thousand would cost its allocation
        // and first touches on every one of them. A count the driver gets wrong only adds blocks.
        return expectedRows >= 0 ? std::min<SQLULEN>(n, SQLULEN(std::max<SQLLEN>(expectedRows, 1))) : n;
    };
    // Below some blocks and a megabyte of rows a second thread costs more than it hides.
    const auto large = [&](SQLULEN rows, std::size_t storedBytes) {
        return !forwardOnly && expectedRows >= SQLLEN(PipelineBlocks * rows) &&
               std::size_t(expectedRows) * storedBytes >= PageWarmer::MinBytes;
    };
    if (keep && keep->bound) {
        // The columns a run before bound, for these fields: a result that fits them reads there.
        const SQLULEN rows = blockRows(keep->rowBytes);
        if (!described && !forwardOnly && keep->columns.size() == std::size_t(ncols) && rows <= keep->arraySize &&
            !large(rows, keep->storedBytes)) {
            b_ = std::move(keep->columns);
            buffers_ = std::move(keep->buffers);
            rowStatus_ = std::move(keep->rowStatus);
            setBytes_ = keep->setBytes;
            arraySize_ = keep->arraySize;
            keep->bound = false;
            keep_ = keep;
            // The statement still points at the kept row count and statuses (a vector's move keeps its data).
            fetchedAt_ = &keep->fetched;
            return;
        }
    }
    if (keep) {
        // Whatever a run before left bound goes, a binding cut short by an error too.
        SQLFreeStmt(h, SQL_UNBIND);
        keep->clear();
    }

    b_.resize(std::size_t(ncols));
    std::size_t rowBytes = 0;
    std::size_t storedBytes = sizeof(Record);
    bool capped = false;   // some value may not fit its block buffer
    for (int c = 0; c < ncols; ++c) {
        const FieldInfo& f = store.fields[c];
        Binding& x = b_[c];
        switch (f.storage) {
        case Storage::Int32: x.cType = SQL_C_SLONG; x.elem = 4; break;
        case Storage::Int64: case Storage::Currency: x.cType = SQL_C_SBIGINT; x.elem = 8; break;
        case Storage::UInt64: x.cType = SQL_C_UBIGINT; x.elem = 8; break;
        // The driver puts FLOAT values into the wrong places of a row array of SQL_C_FLOAT
        // (a row after the first reads as garbage); as doubles they arrive whole and exact.
        case Storage::Single: case Storage::Double: x.cType = SQL_C_DOUBLE; x.elem = 8; break;
        case Storage::Decimal: x.cType = SQL_C_CHAR; x.elem = std::max(f.precision, 1) + 4; break;
        case Storage::DateTime:
            if (f.type == adDBTime) { x.cType = SQL_C_CHAR; x.elem = 32; }
            else { x.cType = SQL_C_TYPE_TIMESTAMP; x.elem = sizeof(SQL_TIMESTAMP_STRUCT); }
            break;
        case Storage::Text: case Storage::Bytes: {
            x.cType = f.storage == Storage::Text ? SQL_C_CHAR : SQL_C_BINARY;
            SQLLEN want = colAttr(h, SQLUSMALLINT(c + 1), SQL_DESC_OCTET_LENGTH);
            if (want <= 0) want = std::max<SQLLEN>(SQLLEN(f.definedSize) * 4, 256);
            if (want > LongBufferCap) capped = true;
            x.elem = std::min(want, LongBufferCap) + (f.storage == Storage::Text ? 1 : 0);
            break;
        }
        }
        rowBytes += std::size_t(x.elem) + sizeof(SQLLEN);
        // What a row takes in the store at least: its null flag and the value or the text's
        // offset and length (the text itself is not known yet).
        storedBytes += 1 + (f.storage == Storage::Int32 ? 4 : 8);
    }
    arraySize_ = blockRows(rowBytes);
    // A forward-only cursor cannot go back for a long value, and the driver does not stand on
    // a row inside a block of such a cursor reliably: read those results a row at a time
    // (with this driver no slower than blocks) and take long values from the row itself.
    if (forwardOnly && capped) arraySize_ = 1;
    pipelined_ = large(arraySize_, storedBytes);
    // A kept statement's buffers take a few rows more than this result's, so that the next
    // run's result of one row more still fits them; a large block is not kept.
    const SQLULEN keptRows = std::clamp<SQLULEN>(KeptBytes / std::max<std::size_t>(rowBytes, 1), 1, 16);
    if (keep && !forwardOnly && !pipelined_ && std::size_t(arraySize_) * rowBytes <= KeptBytes) {
        arraySize_ = std::max(arraySize_, keptRows);
        keep_ = keep;
        keep->rowBytes = rowBytes;
        keep->storedBytes = storedBytes;
    }
    rowStatus_.resize(arraySize_);
    if (keep_) fetchedAt_ = &keep->fetched;
    SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    odbc::check(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize_), 0),
                SQL_HANDLE_STMT, h, QStringLiteral("block"));
    SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, fetchedAt_, 0);
    SQLSetStmtAttr(h, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0);
    if (pipelined_ && !SQL_SUCCEEDED(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_OFFSET_PTR, &bindOffset_, 0))) pipelined_ = false;
    for (Binding& x : b_) {
        x.indicatorsAt = setBytes_;
        x.valuesAt = setBytes_ + sizeof(SQLLEN) * arraySize_;
        setBytes_ = (x.valuesAt + std::size_t(x.elem) * arraySize_ + 15) & ~std::size_t(15);
    }
    buffers_.reset(new char[setBytes_ * (pipelined_ ? 2 : 1)]);
    for (int c = 0; c < ncols; ++c) {
        Binding& x = b_[c];
        odbc::check(SQLBindCol(h, SQLUSMALLINT(c + 1), x.cType, buffers_.get() + x.valuesAt, x.elem,
                               reinterpret_cast<SQLLEN*>(buffers_.get() + x.indicatorsAt)),
                    SQL_HANDLE_STMT, h, QStringLiteral("bind"));
    }
}

// Copies the blocks of a pipelined read on a thread of its own, one at a time.
class BlockFetch::BlockCopier {
public:
    BlockCopier(BlockFetch& fetch, RowsInFlight* flight) : fetch_(fetch), flight_(flight), thread_([this] { run(); }) {}
    ~BlockCopier() {
        {
            std::lock_guard lock(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void start(Block& b) {
        {
            std::lock_guard lock(m_);
            block_ = &b;
        }
        cv_.notify_all();
    }
    // Waits for the block started last; throws what its copy threw.
    void wait() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return block_ == nullptr; });
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void run() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return block_ != nullptr || quit_; });
            if (!block_) return;
            lock.unlock();
            std::exception_ptr error;
            try {
                fetch_.storeBlock(*block_, flight_);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = error;
            block_ = nullptr;
            cv_.notify_all();
        }
    }
    BlockFetch& fetch_;
    RowsInFlight* flight_;
    std::mutex m_;
    std::condition_variable cv_;
    Block* block_ = nullptr;
    bool quit_ = false;
    std::exception_ptr error_;
    std::thread thread_;   // last: starts once the rest is ready
};

BlockFetch::~BlockFetch() {
    if (pipelined_) SQLSetStmtAttr(h_, SQL_ATTR_ROW_BIND_OFFSET_PTR, nullptr, 0);
    if (keep_) {
        // Still bound to these buffers, row count and statuses: the statement's next run reads there.
        keep_->columns = std::move(b_);
        keep_->buffers = std::move(buffers_);
        keep_->rowStatus = std::move(rowStatus_);
        keep_->setBytes = setBytes_;
        keep_->arraySize = arraySize_;
        keep_->bound = true;
        return;
    }
    SQLSetStmtAttr(h_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(h_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLFreeStmt(h_, SQL_UNBIND);
    SQLSetStmtAttr(h_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
}

bool BlockFetch::fetchBlock(Block& b) {
    if (done_) return false;
    bindOffset_ = SQLLEN(setBytes_) * b.set;
    SQLRETURN rc = SQLFetchScroll(h_, orientation_, orientation_ == SQL_FETCH_ABSOLUTE ? nextRow_ : 0);
    if (rc == SQL_NO_DATA) {
        done_ = true;
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) odbc::fail(SQL_HANDLE_STMT, h_, QStringLiteral("fetch"));
    b.rows = *fetchedAt_;
    for (SQLULEN r = 0; r < b.rows; ++r)
        if (rowStatus_[r] == SQL_ROW_ERROR) odbc::fail(SQL_HANDLE_STMT, h_, QStringLiteral("fetch row"));
    b.start = nextRow_;
    nextRow_ += SQLLEN(b.rows);
    orientation_ = SQL_FETCH_NEXT;
    b.overflow.clear();
    b.moves = b.stopped = false;
    return true;
}

bool BlockFetch::next() {
    Block b;
    if (!fetchBlock(b)) return false;
    copyBlock(b);
    readOverflow(b);
    return true;
}

// No ODBC call here: a large result copies its blocks on a second thread.
void BlockFetch::copyBlock(Block& b) {
    RecordStore& store = store_;
    const int ncols = ncols_;
    growArenas(b);
    std::vector<Overflow>& overflow = b.overflow;
    const SQLULEN n = b.rows;
    const std::uint32_t first = store.physRows;
    // Column by column: one decision per column and block, not per value.
    for (int c = 0; c < ncols; ++c) {
        Binding& x = b_[c];
        Column& col = store.cols[c];
        const SQLLEN* ind = indicators(x, b.set);
        const char* buf = values(x, b.set);
        const std::size_t elem = std::size_t(x.elem);
        const std::size_t base = col.nulls.size();
        col.nulls.resize(base + n);
        std::uint8_t* nulls = col.nulls.data() + base;
        for (SQLULEN r = 0; r < n; ++r) nulls[r] = ind[r] == SQL_NULL_DATA ? 1 : 0;
        switch (col.storage) {
        case Storage::Int32: {
            const std::size_t at = col.i32.size();
            col.i32.resize(at + n);
            std::int32_t* out = col.i32.data() + at;
            for (SQLULEN r = 0; r < n; ++r)
                if (!nulls[r]) std::memcpy(out + r, buf + elem * r, 4);
            break;
        }
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: {
            const std::size_t at = col.i64.size();
            col.i64.resize(at + n);
            std::int64_t* out = col.i64.data() + at;
            for (SQLULEN r = 0; r < n; ++r)
                if (!nulls[r]) std::memcpy(out + r, buf + elem * r, 8);
            break;
        }
        case Storage::Single: case Storage::Double: {
            const bool single = col.storage == Storage::Single;
            const std::size_t at = col.f64.size();
            col.f64.resize(at + n);
            double* out = col.f64.data() + at;
            for (SQLULEN r = 0; r < n; ++r) {
                if (nulls[r]) continue;
                double v;
                std::memcpy(&v, buf + elem * r, 8);
                out[r] = single ? double(float(v)) : v;
            }
            break;
        }
        case Storage::Decimal:
            for (SQLULEN r = 0; r < n; ++r) {
                if (nulls[r]) {
                    col.dec.push_back(Decimal());
                    continue;
                }
                const char* p = buf + elem * r;
                const int len = int(std::min<SQLLEN>(ind[r], x.elem - 1));
                std::int64_t scaled = 0;
                int scale = 0;
                if (plainDecimal(p, len, scaled, scale) && col.dec.pushScaled(scaled, scale)) continue;
                auto parsed = Decimal::parseColumn(p, len);
                if (!parsed)
                    raise(adErrDataConversion, store.fields[c].name + QStringLiteral(": ") + QString::fromLatin1(p, len));
                col.dec.push_back(*parsed);
            }
            break;
        case Storage::DateTime: {
            const std::size_t at = col.i64.size();
            col.i64.resize(at + n);
            std::int64_t* out = col.i64.data() + at;
            for (SQLULEN r = 0; r < n; ++r) {
                if (nulls[r]) continue;
                const char* p = buf + elem * r;
                if (x.cType == SQL_C_CHAR) {
                    out[r] = parseTime(p, std::min<SQLLEN>(ind[r], x.elem - 1));
                } else {
                    SQL_TIMESTAMP_STRUCT ts;
                    std::memcpy(&ts, p, sizeof ts);
                    out[r] = microsFromParts(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction / 1000);
                }
            }
            break;
        }
        case Storage::Text: case Storage::Bytes: {
            const std::size_t room = elem - (col.storage == Storage::Text ? 1 : 0);
            const std::size_t at = col.off.size();
            col.off.resize(at + n);
            col.len.resize(at + n);
            for (SQLULEN r = 0; r < n; ++r) {
                std::size_t len = 0;
                if (!nulls[r]) {
                    if (ind[r] == SQL_NO_TOTAL || std::size_t(ind[r]) > room) overflow.push_back({first + std::uint32_t(r), c, r});
                    else len = std::size_t(ind[r]);
                }
                col.off[at + r] = col.place(buf + elem * r, len);
                col.len[at + r] = std::uint32_t(len);
            }
            break;
        }
        }
    }
    store.physRows = first + std::uint32_t(n);
    for (SQLULEN r = 0; r < n; ++r) {
        Record rec;
        rec.cur = rec.orig = first + std::uint32_t(r);
        store.records.push_back(rec);
    }
    copied_ += SQLLEN(n);
    // Long values are read back in row order, each row's columns in order.
    std::sort(overflow.begin(), overflow.end(),
              [](const Overflow& a, const Overflow& b) { return a.blockRow != b.blockRow ? a.blockRow < b.blockRow : a.col < b.col; });
}

void BlockFetch::readOverflow(const Block& b) {
    if (b.overflow.empty()) return;
    if (forwardOnly_) {
        // Blocks of one row: the cursor stands on it.
        for (const auto& o : b.overflow) readLong(h_, store_.cols[o.col], o.col, o.phys);
        return;
    }
    // Read the long values whole, one row at a time, then resume after the last block read. The
    // rows land in the block's own buffers, which are copied already.
    bindOffset_ = SQLLEN(setBytes_) * b.set;
    SQLSetStmtAttr(h_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    for (const auto& o : b.overflow) {
        SQLRETURN r2 = SQLFetchScroll(h_, SQL_FETCH_ABSOLUTE, b.start + SQLLEN(o.blockRow));
        if (!SQL_SUCCEEDED(r2)) odbc::fail(SQL_HANDLE_STMT, h_, QStringLiteral("fetch long"));
        readLong(h_, store_.cols[o.col], o.col, o.phys);
    }
    SQLSetStmtAttr(h_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize_), 0);
    orientation_ = SQL_FETCH_ABSOLUTE;
}

// A text column's arena grows to what the rows read so far foretell for the whole result, so a
// large result does not end with up to twice the memory its texts need.
void BlockFetch::growArenas(const Block& b) {
    if (expected_ <= 0) return;
    const SQLLEN before = copied_;   // rows of this result already copied
    for (int c = 0; c < ncols_; ++c) {
        Column& col = store_.cols[c];
        if (col.storage != Storage::Text && col.storage != Storage::Bytes) continue;
        const Binding& x = b_[c];
        const SQLLEN* ind = indicators(x, b.set);
        const std::size_t room = std::size_t(x.elem) - (col.storage == Storage::Text ? 1 : 0);
        std::size_t add = 0;
        for (SQLULEN r = 0; r < b.rows; ++r)
            if (ind[r] > 0 && std::size_t(ind[r]) <= room) add += std::size_t(ind[r]);
        const std::size_t need = col.arena.size() + add;
        if (need <= col.arena.capacity()) continue;
        const double perRow = double(need - arenaStart_[c]) / double(before + SQLLEN(b.rows));
        const std::size_t foretold =
            arenaStart_[c] + std::size_t(perRow * double(std::max(expected_, before + SQLLEN(b.rows))) * 1.02);
        col.arena.reserve(std::max(need, foretold));
    }
}

void BlockFetch::readAll() {
    if (!pipelined_) {
        while (next()) {
        }
        return;
    }
    if (!next()) return;
    readRest(nullptr);
}

void BlockFetch::readRest(RowsInFlight* flight) {
    Block blocks[2];
    blocks[1].set = 1;
    Block* copying = &blocks[0];
    Block* filling = &blocks[1];
    // The first block sized the text arenas for the whole result: what is left of every column
    // is the fresh memory the rest of the rows go to.
    std::vector<PageWarmer::Range> room;
    addVectorRoom(store_.records, room);
    for (auto& col : store_.cols) col.addRoom(room);
    PageWarmer warmer(room);
    if (!fetchBlock(*copying)) return;
    std::optional<BlockCopier> copier;
    try {
        copier.emplace(*this, flight);
    } catch (const std::system_error&) {
        // No thread to be had: the same blocks, one after the other.
    }
    for (;;) {
        if (copier) copier->start(*copying);
        else storeBlock(*copying, flight);
        const bool more = fetchBlock(*filling);   // the driver fills the other buffers meanwhile
        if (copier) copier->wait();
        if (copying->stopped) return;
        if (!copying->overflow.empty()) {
            readOverflow(*copying);
            storedBlock(*copying, flight);
        }
        warmer.progress(double(nextRow_ - 1) / double(expected_));
        if (!more || (flight && flight->stopping())) return;
        std::swap(copying, filling);
    }
}

// The copier's part of a block: the check, the copy and, unless long values are still to be read
// into it, its publication. Keeps the thread that calls the driver free of all three.
void BlockFetch::storeBlock(Block& b, RowsInFlight* flight) {
    b.moves = flight && !fitsInPlace(b);
    if (b.moves && !flight->holdReader()) {
        b.stopped = true;
        return;
    }
    copyBlock(b);
    if (b.overflow.empty()) storedBlock(b, flight);
}

void BlockFetch::storedBlock(const Block& b, RowsInFlight* flight) {
    if (b.moves) flight->releaseReader();
    if (flight) flight->publish(store_.records.size());
}

// Whether copying the block leaves every stored row where it is: no column outgrows its room,
// no long value is read back, every decimal goes in as the column keeps the others.
bool BlockFetch::fitsInPlace(const Block& b) const {
    const SQLULEN n = b.rows;
    const auto fits = [n](const auto& v) { return v.size() + n <= v.capacity(); };
    if (!fits(store_.records)) return false;
    for (int c = 0; c < ncols_; ++c) {
        const Column& col = store_.cols[c];
        const Binding& x = b_[c];
        const SQLLEN* ind = indicators(x, b.set);
        if (!fits(col.nulls)) return false;
        switch (col.storage) {
        case Storage::Int32: if (!fits(col.i32)) return false; break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime:
            if (!fits(col.i64)) return false;
            break;
        case Storage::Single: case Storage::Double: if (!fits(col.f64)) return false; break;
        case Storage::Decimal: {
            if (col.dec.takesAsTheyAre(n)) break;
            const char* buf = values(x, b.set);
            for (SQLULEN r = 0; r < n; ++r) {
                if (ind[r] == SQL_NULL_DATA) return false;
                std::int64_t scaled = 0;
                int scale = 0;
                if (!plainDecimal(buf + std::size_t(x.elem) * r, int(std::min<SQLLEN>(ind[r], x.elem - 1)), scaled, scale) ||
                    !col.dec.takesScaled(scale, n))
                    return false;
            }
            break;
        }
        case Storage::Text: case Storage::Bytes: {
            if (!fits(col.off) || !fits(col.len)) return false;
            const std::size_t room = std::size_t(x.elem) - (col.storage == Storage::Text ? 1 : 0);
            std::size_t add = 0;
            for (SQLULEN r = 0; r < n; ++r) {
                if (ind[r] == SQL_NULL_DATA) continue;
                if (ind[r] == SQL_NO_TOTAL || std::size_t(ind[r]) > room) return false;
                add += std::size_t(ind[r]);
            }
            if (col.arena.size() + add > col.arena.capacity()) return false;
            break;
        }
        }
    }
    return true;
}

namespace {

// Room for the rows the driver counts, so that a large result is not moved while it grows.
void reserveRows(RecordStore& store, SQLLEN expected) {
    if (expected <= 0) return;
    store.records.reserve(store.records.size() + std::size_t(expected));
    for (auto& col : store.cols) col.reserve(store.physRows + std::size_t(expected));
}

SQLLEN rowCount(SQLHSTMT h) {
    SQLLEN expected = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(h, &expected))) expected = -1;
    return expected;
}

}  // namespace

void fetchResult(SQLHSTMT h, RecordStore& store, KeptBinding* keep) {
    const SQLLEN expected = rowCount(h);
    BlockFetch fetch(h, store, false, expected, keep);
    reserveRows(store, expected);
    fetch.readAll();
    ++store.generation;
}

std::unique_ptr<odbc::Statement> fetchResult(std::unique_ptr<odbc::Statement> stmt, RecordStore& store, const void* owner,
                                             std::function<void(const AdoError&)> failed) {
    const SQLHSTMT h = stmt->handle();
    const SQLLEN expected = rowCount(h);
    auto fetch = std::make_unique<BlockFetch>(h, store, false, expected);
    reserveRows(store, expected);
    if (!store.readOnAfterFirstBlock || !fetch->pipelined()) {
        fetch->readAll();
        fetch.reset();
        ++store.generation;
        return stmt;
    }
    if (!fetch->next()) {
        fetch.reset();
        ++store.generation;
        return stmt;
    }
    store.inFlight = std::make_shared<RowsInFlight>(std::move(stmt), std::move(fetch), store, owner, std::move(failed));
    return nullptr;
}

// --- the rest of a result read on a thread of its own ---

namespace {

std::mutex flightsMutex;
std::vector<std::pair<const void*, RowsInFlight*>> flights;

}  // namespace

RowsInFlight::RowsInFlight(std::unique_ptr<odbc::Statement> stmt, std::unique_ptr<BlockFetch> fetch, RecordStore& store,
                           const void* owner, std::function<void(const AdoError&)> failed)
    : stmt_(std::move(stmt)), fetch_(std::move(fetch)), store_(store), owner_(owner), failed_(std::move(failed)) {
    ready_.store(std::uint32_t(store.records.size()), std::memory_order_release);
    {
        std::lock_guard lock(flightsMutex);
        flights.emplace_back(owner_, this);
    }
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the rest is read now.
        done_ = true;
        try {
            fetch_->readRest(nullptr);
        } catch (...) {
            error_ = std::current_exception();
        }
        ready_.store(std::uint32_t(store.records.size()), std::memory_order_release);
    }
}

RowsInFlight::~RowsInFlight() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
        readerAway_ = true;
    }
    cv_.notify_all();
    join();
}

void RowsInFlight::join() {
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(flightsMutex);
        std::erase_if(flights, [this](const auto& f) { return f.second == this; });
    }
    // The statement goes with the thread: the connection may use the driver again.
    fetch_.reset();
    stmt_.reset();
}

void RowsInFlight::run() {
    std::exception_ptr error;
    try {
        fetch_->readRest(this);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        std::lock_guard lock(m_);
        if (!stop_) allStored_.store(true, std::memory_order_release);
        moving_ = false;
        wantsReader_.store(false, std::memory_order_release);
    }
    cv_.notify_all();
    // The driver lets go of its copy of the result here, while the walk reads the last rows.
    fetch_.reset();
    stmt_.reset();
    {
        std::lock_guard lock(m_);
        error_ = error;
        done_ = true;
        moving_ = false;
        wantsReader_.store(false, std::memory_order_release);
    }
    cv_.notify_all();
}

bool RowsInFlight::holdReader() {
    std::unique_lock lock(m_);
    wantsReader_.store(true, std::memory_order_release);
    cv_.wait(lock, [this] { return readerAway_ || stop_; });
    if (stop_) {
        wantsReader_.store(false, std::memory_order_release);
        return false;
    }
    moving_ = true;
    return true;
}

void RowsInFlight::releaseReader() {
    {
        std::lock_guard lock(m_);
        moving_ = false;
        wantsReader_.store(false, std::memory_order_release);
    }
    cv_.notify_all();
}

void RowsInFlight::publish(std::size_t records) {
    {
        std::lock_guard lock(m_);
        ready_.store(std::uint32_t(records), std::memory_order_release);
    }
    cv_.notify_all();
}

bool RowsInFlight::stopping() {
    std::lock_guard lock(m_);
    return stop_;
}

void RowsInFlight::stepAside() {
    std::unique_lock lock(m_);
    readerAway_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return done_ || (!moving_ && !wantsReader_.load(std::memory_order_acquire)); });
    readerAway_ = false;
}

std::uint32_t RowsInFlight::waitBeyond(std::size_t have) {
    std::unique_lock lock(m_);
    readerAway_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this, have] {
        return done_ || allStored_.load(std::memory_order_relaxed) || (!moving_ && ready_.load(std::memory_order_relaxed) > have);
    });
    readerAway_ = false;
    return ready_.load(std::memory_order_relaxed);
}

void RowsInFlight::finish() {
    {
        std::lock_guard lock(m_);
        readerAway_ = true;
    }
    cv_.notify_all();
    join();
    if (!error_) return;
    std::exception_ptr error = std::exchange(error_, nullptr);
    try {
        std::rethrow_exception(error);
    } catch (const AdoError& e) {
        if (failed_) failed_(e);
        throw;
    }
}

void RowsInFlight::finishAll(const void* owner) {
    std::vector<RowsInFlight*> mine;
    {
        std::lock_guard lock(flightsMutex);
        for (const auto& f : flights)
            if (f.first == owner) mine.push_back(f.second);
    }
    for (RowsInFlight* f : mine) {
        {
            std::lock_guard lock(f->m_);
            f->readerAway_ = true;
        }
        f->cv_.notify_all();
        f->join();
    }
}

}  // namespace telvar::ado
