// Saving a recordset to a file and opening one from a file: the XML rowset format (".XML")
// and our own binary format (".DAT", described in docs/ado-dat-format.md).
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <string>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AdoError.h"
#include "Checksum.h"
#include "Fetch.h"
#include "RecordStore.h"
#include "Recordset.h"
#include "RowFile.h"
#include "SavedRows.h"
#include "VbDate.h"

namespace telvar::ado {

namespace {

const QString NsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString NsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString NsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString NsZ = QStringLiteral("#RowsetSchema");
const char DatMagic[8] = {'T', 'V', 'R', 'S', 'D', 'A', 'T', '1'};
constexpr std::uint32_t DatVersion = 1;
constexpr std::int64_t MicrosPerDay = 86400LL * 1000000LL;
// Rows of a ".DAT" file go out and come in pieces of about this size: each of a backup's or
// restore's threads holds one or two, and larger ones read and wrote no faster.
constexpr std::size_t BufferBytes = 1 << 16;

[[noreturn]] void badFile(const QString& why) { raise(adErrFileFormat, why); }

// A file that could not be written (a full disk, no right): the system's own words, never the
// "already there" of a name that is taken.
constexpr int kFileWriteFailed = 3004;
[[noreturn]] void writeFailed(const QString& detail) {
    throw AdoError(kFileWriteFailed, QStringLiteral("No se pudo escribir el archivo (") + detail + u')');
}

// A file that is synced before it takes its name has the kernel start writing it out a
// megabyte at a time as it grows: the sync then waits for the last piece, not the whole file
// (a backup's worker waited 50-150 ms a table for it).
class EarlyWriteback {
public:
    void wrote(QFileDevice& f) {
#ifdef Q_OS_LINUX
        const qint64 end = f.pos();
        if (end - started_ < (1 << 20) || !f.flush()) return;
        ::sync_file_range(f.handle(), started_, end - started_, SYNC_FILE_RANGE_WRITE);
        started_ = end;
#else
        Q_UNUSED(f);
#endif
    }

private:
    qint64 started_ = 0;
};


// --- XML ---

struct XmlType {
    const char* dt;
    const char* dbtype;
};

XmlType xmlTypeOf(int t) {
    switch (t) {
    case adTinyInt: return {"i1", nullptr};
    case adUnsignedTinyInt: return {"ui1", nullptr};
    case adSmallInt: return {"i2", nullptr};
    case adUnsignedSmallInt: return {"ui2", nullptr};
    case adInteger: return {"int", nullptr};
    case adUnsignedInt: return {"ui4", nullptr};
    case adBigInt: return {"i8", nullptr};
    case adUnsignedBigInt: return {"ui8", nullptr};
    case adSingle: return {"r4", nullptr};
    case adDouble: return {"float", nullptr};
    case adCurrency: return {"number", "currency"};
    case adDecimal: return {"number", "decimal"};
    case adNumeric: case adVarNumeric: return {"number", "numeric"};
    case adBoolean: return {"boolean", nullptr};
    case adDate: return {"dateTime", "variantdate"};
    case adDBDate: return {"date", nullptr};
    case adDBTime: return {"time", nullptr};
    case adDBTimeStamp: return {"dateTime", "timestamp"};
    case adChar: case adVarChar: case adLongVarChar: return {"string", "str"};
    case adBSTR: return {"string", "bstr"};
    case adGUID: return {"uuid", nullptr};
    case adBinary: case adVarBinary: case adLongVarBinary: return {"bin.hex", nullptr};
    default: return {"string", nullptr};   // the wide text types
    }
}

int typeFromXml(const QString& dt, const QString& dbtype, bool fixed, bool isLong) {
    const QString d = dt.toLower(), b = dbtype.toLower();
    if (d == QLatin1String("i1")) return adTinyInt;
    if (d == QLatin1String("ui1")) return adUnsignedTinyInt;
    if (d == QLatin1String("i2")) return adSmallInt;
    if (d == QLatin1String("ui2")) return adUnsignedSmallInt;
    if (d == QLatin1String("int") || d == QLatin1String("i4")) return adInteger;
    if (d == QLatin1String("ui4")) return adUnsignedInt;
    if (d == QLatin1String("i8")) return adBigInt;
    if (d == QLatin1String("ui8")) return adUnsignedBigInt;
    if (d == QLatin1String("r4")) return adSingle;
    if (d == QLatin1String("float") || d == QLatin1String("r8")) return adDouble;
    if (d == QLatin1String("number") || d == QLatin1String("fixed.14.4")) {
        if (b == QLatin1String("currency") || d == QLatin1String("fixed.14.4")) return adCurrency;
        if (b == QLatin1String("decimal")) return adDecimal;
        return adNumeric;
    }
    if (d == QLatin1String("boolean")) return adBoolean;
    if (d == QLatin1String("date")) return adDBDate;
    if (d == QLatin1String("time")) return adDBTime;
    if (d == QLatin1String("datetime")) return b == QLatin1String("variantdate") ? adDate : adDBTimeStamp;
    if (d == QLatin1String("uuid")) return adGUID;
    if (d == QLatin1String("bin.hex") || d == QLatin1String("bin.base64"))
        return isLong ? adLongVarBinary : (fixed ? adBinary : adVarBinary);
    if (d == QLatin1String("string") || d.isEmpty()) {
        if (b == QLatin1String("str")) return isLong ? adLongVarChar : (fixed ? adChar : adVarChar);
        if (b == QLatin1String("bstr")) return adBSTR;
        return isLong ? adLongVarWChar : (fixed ? adWChar : adVarWChar);
    }
    badFile(QStringLiteral("tipo de dato '%1' desconocido").arg(dt));
}

bool validXmlName(const QString& n) {
    if (n.isEmpty()) return false;
    if (!(n[0].isLetter() || n[0] == QLatin1Char('_'))) return false;
    for (QChar c : n)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))) return false;
    return !n.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

}  // namespace

QString microsToIso(std::int64_t m, int type) {
    const std::int64_t days = m >= 0 ? m / MicrosPerDay : -((-m + MicrosPerDay - 1) / MicrosPerDay);
    std::int64_t rest = m - days * MicrosPerDay;
    int y, mo, d;
    VbDate::civilFromDays(days, y, mo, d);
    const std::int64_t secs = rest / 1000000, micro = rest % 1000000;
    QString date = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(mo, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    QString time = QStringLiteral("%1:%2:%3").arg(secs / 3600, 2, 10, QLatin1Char('0')).arg(secs / 60 % 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (micro) time += QStringLiteral(".%1").arg(micro, 6, 10, QLatin1Char('0'));
    if (type == adDBDate) return date;
    if (type == adDBTime) {
        if (m < 0 || m >= MicrosPerDay) {   // a TIME beyond one day keeps its hours
            const bool neg = m < 0;
            std::int64_t a = neg ? -m : m;
            std::int64_t s = a / 1000000, mi = a % 1000000;
            QString t = QStringLiteral("%1%2:%3:%4").arg(neg ? QStringLiteral("-") : QString()).arg(s / 3600, 2, 10, QLatin1Char('0'))
                            .arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
            if (mi) t += QStringLiteral(".%1").arg(mi, 6, 10, QLatin1Char('0'));
            return t;
        }
        return time;
    }
    return date + QLatin1Char('T') + time;
}

namespace {

bool parseIso(const QString& s, int type, std::int64_t& out) {
    static const QRegularExpression full(QStringLiteral(
        "^(-?\\d{1,4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?)?$"));
    static const QRegularExpression timeRe(QStringLiteral("^(-?)(\\d{1,3}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?$"));
    if (type == adDBTime) {
        auto m = timeRe.match(s);
        if (!m.hasMatch()) return false;
        std::int64_t micro = m.captured(5).isEmpty() ? 0 : (m.captured(5) + QStringLiteral("000000")).left(6).toLongLong();
        std::int64_t v = ((m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong()) * 60 + m.captured(4).toLongLong()) * 1000000 + micro;
        out = m.captured(1).isEmpty() ? v : -v;
        return true;
    }
    auto m = full.match(s);
    if (!m.hasMatch()) return false;
    std::int64_t micro = m.captured(7).isEmpty() ? 0 : (m.captured(7) + QStringLiteral("000000")).left(6).toLongLong();
    out = microsFromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                          m.captured(5).toInt(), m.captured(6).toInt(), micro);
    return true;
}

bool xmlSafe(const QString& s) {
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) return false;
        if (u == 0xFFFE || u == 0xFFFF) return false;
    }
    return true;
}

// `numero`: the row's position in the file, told when its text cannot go into XML.
QString xmlValue(const RecordStore& s, int f, std::uint32_t row, std::uint64_t numero) {
    const Column& c = s.cols[std::size_t(f)];
    const FieldInfo& fi = s.fields[std::size_t(f)];
    switch (c.storage) {
    case Storage::Int32:
        if (fi.type == adBoolean) return c.i32[row] ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(c.i32[row]);
    case Storage::Int64: return QString::number(c.i64[row]);
    case Storage::UInt64: return QString::number(std::uint64_t(c.i64[row]));
    case Storage::Currency: return Currency::fromRaw(c.i64[row]).toString();
    case Storage::Single: return QString::number(float(c.f64[row]), 'g', 9);
    case Storage::Double: return QString::number(c.f64[row], 'g', 17);
    case Storage::Decimal: return c.dec[row].toString();
    case Storage::DateTime: return microsToIso(c.i64[row], fi.type);
    case Storage::Text: {
        QString t = s.text(f, row);
        if (!xmlSafe(t))
            raise(adErrDataConversion, QStringLiteral("el campo %1 de la fila %2 tiene caracteres que XML no admite (NUL o de control)")
                                           .arg(fi.name)
                                           .arg(numero));
        return t;
    }
    case Storage::Bytes: {
        auto b = s.bytes(f, row);
        return QString::fromLatin1(QByteArray(b.data(), qsizetype(b.size())).toHex());
    }
    }
    return QString();
}

void setFromXml(RecordStore& s, int f, std::uint32_t row, const QString& v) {
    Column& c = s.cols[std::size_t(f)];
    const FieldInfo& fi = s.fields[std::size_t(f)];
    bool ok = true;
    switch (c.storage) {
    case Storage::Int32:
        if (fi.type == adBoolean) {
            const QString l = v.trimmed().toLower();
            ok = l == QLatin1String("true") || l == QLatin1String("false") || l == QLatin1String("1") || l == QLatin1String("0") ||
                 l == QLatin1String("-1");
            c.i32[row] = (l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("-1")) ? 1 : 0;
        } else {
            c.i32[row] = v.trimmed().toInt(&ok);
        }
        break;
    case Storage::Int64: c.i64[row] = v.trimmed().toLongLong(&ok); break;
    case Storage::UInt64: c.i64[row] = std::int64_t(v.trimmed().toULongLong(&ok)); break;
    case Storage::Currency: {
        auto cur = Currency::parse(v.trimmed());
        ok = cur.has_value();
        if (ok) c.i64[row] = cur->raw();
        break;
    }
    case Storage::Single: case Storage::Double: c.f64[row] = v.trimmed().toDouble(&ok); break;
    case Storage::Decimal: {
        auto d = Decimal::parseColumn(v.trimmed());
        ok = d.has_value();
        if (ok) c.dec.set(row, *d);
        break;
    }
    case Storage::DateTime: ok = parseIso(v.trimmed(), fi.type, c.i64[row]); break;
    case Storage::Text: {
        c.nulls[row] = 0;
        QByteArray u = v.toUtf8();
        c.off[row] = c.place(u.constData(), std::size_t(u.size()));
        c.len[row] = std::uint32_t(u.size());
        return;
    }
    case Storage::Bytes: {
        QByteArray b = QByteArray::fromHex(v.toLatin1());
        ok = b.toHex() == v.trimmed().toLower().toLatin1();
        c.off[row] = c.place(b.constData(), std::size_t(b.size()));
        c.len[row] = std::uint32_t(b.size());
        break;
    }
    }
    if (!ok) badFile(QStringLiteral("valor '%1' no válido para el campo %2").arg(v.left(40), fi.name));
    c.nulls[row] = 0;
}

// Everything before the first row: the schema of the fields and the start of the data.
void xmlHeader(QXmlStreamWriter& w, const RecordStore& s, QStringList& attrNames) {
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1);
    w.writeStartElement(QStringLiteral("xml"));
    w.writeNamespace(NsS, QStringLiteral("s"));
    w.writeNamespace(NsDt, QStringLiteral("dt"));
    w.writeNamespace(NsRs, QStringLiteral("rs"));
    w.writeNamespace(NsZ, QStringLiteral("z"));
    w.writeStartElement(NsS, QStringLiteral("Schema"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    w.writeStartElement(NsS, QStringLiteral("ElementType"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    if (!s.baseTable.isEmpty()) w.writeAttribute(NsRs, QStringLiteral("updatable"), QStringLiteral("true"));
    attrNames.clear();
    for (int f = 0; f < s.fieldCount(); ++f) {
        const FieldInfo& fi = s.fields[std::size_t(f)];
        const QString attr = validXmlName(fi.name) ? fi.name : QStringLiteral("c%1").arg(f);
        attrNames << attr;
        w.writeStartElement(NsS, QStringLiteral("AttributeType"));
        w.writeAttribute(QStringLiteral("name"), attr);
        if (attr != fi.name) w.writeAttribute(NsRs, QStringLiteral("name"), fi.name);
        w.writeAttribute(NsRs, QStringLiteral("number"), QString::number(f + 1));
        if (fi.attributes & adFldIsNullable) w.writeAttribute(NsRs, QStringLiteral("nullable"), QStringLiteral("true"));
        if (fi.attributes & adFldUpdatable) w.writeAttribute(NsRs, QStringLiteral("write"), QStringLiteral("true"));
        else w.writeAttribute(NsRs, QStringLiteral("writeunknown"), QStringLiteral("true"));
        if (!fi.baseCatalog.isEmpty()) w.writeAttribute(NsRs, QStringLiteral("basecatalog"), fi.baseCatalog);
        if (!fi.baseTable.isEmpty()) w.writeAttribute(NsRs, QStringLiteral("basetable"), fi.baseTable);
        if (!fi.baseColumn.isEmpty()) w.writeAttribute(NsRs, QStringLiteral("basecolumn"), fi.baseColumn);
        if (fi.key) w.writeAttribute(NsRs, QStringLiteral("keycolumn"), QStringLiteral("true"));
        if (fi.autoIncrement) w.writeAttribute(NsRs, QStringLiteral("autoincrement"), QStringLiteral("true"));
        const XmlType xt = xmlTypeOf(fi.type);
        w.writeStartElement(NsS, QStringLiteral("datatype"));
        w.writeAttribute(NsDt, QStringLiteral("type"), QLatin1String(xt.dt));
        if (xt.dbtype) w.writeAttribute(NsRs, QStringLiteral("dbtype"), QLatin1String(xt.dbtype));
        w.writeAttribute(NsDt, QStringLiteral("maxLength"), QString::number(fi.definedSize));
        if (fi.precision != 255) w.writeAttribute(NsRs, QStringLiteral("precision"), QString::number(fi.precision));
        if (fi.numericScale != 255) w.writeAttribute(NsRs, QStringLiteral("scale"), QString::number(fi.numericScale));
        if (fi.attributes & adFldFixed) w.writeAttribute(NsRs, QStringLiteral("fixedlength"), QStringLiteral("true"));
        if (fi.attributes & adFldLong) w.writeAttribute(NsRs, QStringLiteral("long"), QStringLiteral("true"));
        if (!(fi.attributes & adFldMayBeNull)) w.writeAttribute(NsRs, QStringLiteral("maybenull"), QStringLiteral("false"));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeStartElement(NsS, QStringLiteral("extends"));
    w.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    w.writeEndElement();
    w.writeEndElement();   // ElementType
    w.writeEndElement();   // Schema
    w.writeStartElement(NsRs, QStringLiteral("data"));
}

// `antes`: the rows the file holds already.
void xmlRows(QXmlStreamWriter& w, const RecordStore& s, const QStringList& attrNames, const std::uint32_t* recs,
             std::size_t n, std::uint64_t antes) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t row = s.records[recs[i]].cur;
        w.writeStartElement(NsZ, QStringLiteral("row"));
        for (int f = 0; f < s.fieldCount(); ++f)
            if (!s.isNull(f, row)) w.writeAttribute(attrNames[f], xmlValue(s, f, row, antes + i + 1));
        w.writeEndElement();
    }
}

void xmlFooter(QXmlStreamWriter& w) {
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
}

std::shared_ptr<RecordStore> loadXml(const QByteArray& bytes) {
    auto s = std::make_shared<RecordStore>();
    QXmlStreamReader x(bytes);
    QHash<QString, int> byAttr;
    bool inData = false, inOriginal = false, inDelete = false, sawSchema = false;
    FieldInfo pending;
    QString pendingAttr;
    bool inAttrType = false;
    QString dt, dbtype;
    bool fixed = false, isLong = false, maybeNull = true;
    auto bool_ = [](const QStringView v) { return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QStringView ns = x.namespaceUri();
            const QStringView name = x.name();
            const auto a = x.attributes();
            if (ns == NsS && name == QLatin1String("Schema")) {
                sawSchema = true;
            } else if (ns == NsS && name == QLatin1String("AttributeType")) {
                inAttrType = true;
                pending = FieldInfo();
                pendingAttr = a.value(QStringLiteral("name")).toString();
                pending.name = a.hasAttribute(NsRs, QStringLiteral("name")) ? a.value(NsRs, QStringLiteral("name")).toString() : pendingAttr;
                pending.baseCatalog = a.value(NsRs, QStringLiteral("basecatalog")).toString();
                pending.baseTable = a.value(NsRs, QStringLiteral("basetable")).toString();
                pending.baseColumn = a.value(NsRs, QStringLiteral("basecolumn")).toString();
                pending.key = bool_(a.value(NsRs, QStringLiteral("keycolumn")));
                pending.autoIncrement = bool_(a.value(NsRs, QStringLiteral("autoincrement")));
                pending.attributes = 0;
                if (bool_(a.value(NsRs, QStringLiteral("nullable")))) pending.attributes |= adFldIsNullable;
                pending.attributes |= bool_(a.value(NsRs, QStringLiteral("write"))) ? adFldUpdatable : adFldUnknownUpdatable;
                dt.clear();
                dbtype.clear();
                fixed = isLong = false;
                maybeNull = true;
                pending.definedSize = 0;
                pending.precision = 255;
                pending.numericScale = 255;
            } else if (ns == NsS && name == QLatin1String("datatype") && inAttrType) {
                dt = a.value(NsDt, QStringLiteral("type")).toString();
                dbtype = a.value(NsRs, QStringLiteral("dbtype")).toString();
                pending.definedSize = a.value(NsDt, QStringLiteral("maxLength")).toLongLong();
                if (a.hasAttribute(NsRs, QStringLiteral("precision"))) pending.precision = a.value(NsRs, QStringLiteral("precision")).toInt();
                if (a.hasAttribute(NsRs, QStringLiteral("scale"))) pending.numericScale = a.value(NsRs, QStringLiteral("scale")).toInt();
                fixed = bool_(a.value(NsRs, QStringLiteral("fixedlength")));
                isLong = bool_(a.value(NsRs, QStringLiteral("long")));
                if (a.hasAttribute(NsRs, QStringLiteral("maybenull"))) maybeNull = bool_(a.value(NsRs, QStringLiteral("maybenull")));
            } else if (ns == NsRs && name == QLatin1String("data")) {
                if (!sawSchema) badFile(QStringLiteral("sin esquema"));
                inData = true;
            } else if (ns == NsRs && name == QLatin1String("original")) {
                inOriginal = true;
            } else if (ns == NsRs && name == QLatin1String("delete")) {
                inDelete = true;
            } else if (ns == NsZ && name == QLatin1String("row") && inData) {
                if (inOriginal || inDelete) continue;
                const std::uint32_t phys = s->appendRow();
                for (const auto& attr : a) {
                    auto it = byAttr.constFind(attr.qualifiedName().toString());
                    if (it == byAttr.constEnd()) it = byAttr.constFind(attr.name().toString());
                    if (it == byAttr.constEnd()) badFile(QStringLiteral("campo '%1' no declarado").arg(attr.name()));
                    setFromXml(*s, *it, phys, attr.value().toString());
                }
                s->addRecord(phys);
            }
        } else if (x.isEndElement()) {
            const QStringView ns = x.namespaceUri();
            const QStringView name = x.name();
            if (ns == NsS && name == QLatin1String("AttributeType")) {
                inAttrType = false;
                pending.type = typeFromXml(dt, dbtype, fixed, isLong);
                pending.storage = storageFor(pending.type);
                if (fixed) pending.attributes |= adFldFixed;
                if (isLong) pending.attributes |= adFldLong;
                if (maybeNull) pending.attributes |= adFldMayBeNull;
                if (s->fieldIndex(pending.name) >= 0) badFile(QStringLiteral("campo '%1' repetido").arg(pending.name));
                s->addField(pending);
                byAttr.insert(pendingAttr, s->fieldCount() - 1);
            } else if (ns == NsRs && name == QLatin1String("original")) {
                inOriginal = false;
            } else if (ns == NsRs && name == QLatin1String("delete")) {
                inDelete = false;
            }
        }
    }
    if (x.hasError()) badFile(QStringLiteral("XML: %1 (línea %2)").arg(x.errorString()).arg(x.lineNumber()));
    if (!sawSchema || s->fields.empty()) badFile(QStringLiteral("sin esquema de campos"));
    return s;
}

// --- DAT ---

// Bytes of a ".DAT" file being built (little-endian, as the machine is).
class Out {
public:
    std::string b;
    void raw(const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); }
    template <class T>
    void put(T v) { raw(&v, sizeof v); }
    void str(const QString& s) {
        QByteArray u = s.toUtf8();
        put<std::uint32_t>(std::uint32_t(u.size()));
        raw(u.constData(), std::size_t(u.size()));
    }
};

class In {
public:
    In(const char* p, std::size_t n) : p_(p), n_(n) {}
    // The first `body` bytes of an open file, read a buffer at a time, with their checksum.
    In(QIODevice* file, std::uint64_t body) : file_(file), left_(body), crc_(std::uint32_t(::crc32(0L, Z_NULL, 0))) {}
    void raw(void* dst, std::size_t n) {
        if (n > n_ - i_) more(n);
        std::memcpy(dst, p_ + i_, n);
        i_ += n;
    }
    template <class T>
    T get() {
        T v;
        raw(&v, sizeof v);
        return v;
    }
    // Valid until the next read.
    std::string_view bytes(std::size_t n) {
        if (n > n_ - i_) more(n);
        std::string_view v(p_ + i_, n);
        i_ += n;
        return v;
    }
    QString str() {
        const auto n = get<std::uint32_t>();
        auto v = bytes(n);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    bool atEnd() const { return i_ == n_ && left_ == 0; }
    std::uint32_t crc() const { return crc_; }

private:
    void more(std::size_t n) {
        const std::size_t have = n_ - i_;
        if (!file_ || n - have > left_) badFile(QStringLiteral("archivo incompleto"));
        buf_.erase(0, i_);
        const auto want = std::size_t(std::min<std::uint64_t>(left_, std::max(n - have, BufferBytes)));
        buf_.resize(have + want);
        if (file_->read(buf_.data() + have, qint64(want)) != qint64(want)) badFile(QStringLiteral("archivo incompleto"));
        crc_ = crc32Update(crc_, buf_.data() + have, want);
        left_ -= want;
        p_ = buf_.data();
        n_ = buf_.size();
        i_ = 0;
    }

    const char* p_ = nullptr;
    std::size_t n_ = 0;
    std::size_t i_ = 0;
    QIODevice* file_ = nullptr;
    std::string buf_;
    std::uint64_t left_ = 0;
    std::uint32_t crc_ = 0;
};

// Magic, version and the fields: everything before the row count.
void datHeader(Out& o, const RecordStore& s) {
    o.raw(DatMagic, 8);
    o.put<std::uint32_t>(DatVersion);
    o.put<std::uint32_t>(std::uint32_t(s.fieldCount()));
    for (const auto& f : s.fields) {
        o.str(f.name);
        o.put<std::int32_t>(f.type);
        o.put<std::int64_t>(f.definedSize);
        o.put<std::int32_t>(f.precision);
        o.put<std::int32_t>(f.numericScale);
        o.put<std::int32_t>(f.attributes);
        o.put<std::uint8_t>(std::uint8_t((f.key ? 1 : 0) | (f.autoIncrement ? 2 : 0)));
        o.str(f.baseCatalog);
        o.str(f.baseTable);
        o.str(f.baseColumn);
    }
}

// Scale, sign and the magnitude's 96 bits: 14 bytes at `w`; returns their end. A value wider than
// that marks its scale byte and takes four 64-bit words (34 bytes), so older files read as before.
constexpr std::size_t DatDecimalBytes = 34;
constexpr std::uint8_t DatWideDecimal = 0x80;
template <class T>
char* putAt(char* w, T v) {
    std::memcpy(w, &v, sizeof v);
    return w + sizeof v;
}
char* datDecimal(char* w, const Decimal& d) {
    if (d.isWide()) {
        std::uint64_t words[4];
        d.words(words);
        w = putAt<std::uint8_t>(w, std::uint8_t(d.scale() | DatWideDecimal));
        w = putAt<std::uint8_t>(w, d.isNegative() ? 1 : 0);
        for (auto word : words) w = putAt<std::uint64_t>(w, word);
        return w;
    }
    const unsigned __int128 m = d.magnitude();
    w = putAt<std::uint8_t>(w, std::uint8_t(d.scale()));
    w = putAt<std::uint8_t>(w, d.isNegative() ? 1 : 0);
    w = putAt<std::uint64_t>(w, std::uint64_t(m));
    return putAt<std::uint32_t>(w, std::uint32_t(m >> 64));
}

void datRow(Out& o, const RecordStore& s, std::uint32_t row, std::vector<std::uint8_t>& mask) {
    std::fill(mask.begin(), mask.end(), 0);
    const int nf = s.fieldCount();
    for (int f = 0; f < nf; ++f)
        if (s.isNull(f, row)) mask[std::size_t(f) / 8] |= std::uint8_t(1u << (f % 8));
    o.raw(mask.data(), mask.size());
    for (int f = 0; f < nf; ++f) {
        if (s.isNull(f, row)) continue;
        const Column& c = s.cols[std::size_t(f)];
        switch (c.storage) {
        case Storage::Int32: o.put<std::int32_t>(c.i32[row]); break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: o.put<std::int64_t>(c.i64[row]); break;
        case Storage::Single: o.put<float>(float(c.f64[row])); break;
        case Storage::Double: o.put<double>(c.f64[row]); break;
        case Storage::Decimal: {
            char d[DatDecimalBytes];
            o.raw(d, std::size_t(datDecimal(d, c.dec[row]) - d));
            break;
        }
        case Storage::Text: case Storage::Bytes: {
            auto v = s.bytes(f, row);
            o.put<std::uint32_t>(std::uint32_t(v.size()));
            o.raw(v.data(), v.size());
            break;
        }
        }
    }
}

// The fields after magic and version; returns the row count.
std::uint64_t readDatHeader(In& in, RecordStore& s, std::uint64_t bodyBytes) {
    char magic[8];
    in.raw(magic, 8);
    if (std::memcmp(magic, DatMagic, 8) != 0) badFile(QStringLiteral("no es un archivo de registros"));
    if (in.get<std::uint32_t>() != DatVersion) badFile(QStringLiteral("versión de archivo desconocida"));
    const auto nf = in.get<std::uint32_t>();
    if (nf == 0 || nf > 4096) badFile(QStringLiteral("número de campos"));
    for (std::uint32_t i = 0; i < nf; ++i) {
        FieldInfo f;
        f.name = in.str();
        f.type = in.get<std::int32_t>();
        f.definedSize = in.get<std::int64_t>();
        f.precision = in.get<std::int32_t>();
        f.numericScale = in.get<std::int32_t>();
        f.attributes = in.get<std::int32_t>();
        const auto flags = in.get<std::uint8_t>();
        f.key = flags & 1;
        f.autoIncrement = flags & 2;
        f.baseCatalog = in.str();
        f.baseTable = in.str();
        f.baseColumn = in.str();
        f.storage = storageFor(f.type);
        if (f.name.isEmpty() || s.fieldIndex(f.name) >= 0) badFile(QStringLiteral("nombre de campo"));
        s.addField(f);
    }
    const auto rows = in.get<std::uint64_t>();
    if (rows > bodyBytes) badFile(QStringLiteral("número de filas"));
    return rows;
}

void readDatRow(In& in, RecordStore& s, std::vector<std::uint8_t>& mask) {
    const int nf = s.fieldCount();
    in.raw(mask.data(), mask.size());
    const std::uint32_t row = s.appendRow();
    for (int f = 0; f < nf; ++f) {
        if (mask[std::size_t(f) / 8] & (1u << (f % 8))) continue;
        Column& c = s.cols[std::size_t(f)];
        c.nulls[row] = 0;
        switch (c.storage) {
        case Storage::Int32: c.i32[row] = in.get<std::int32_t>(); break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: c.i64[row] = in.get<std::int64_t>(); break;
        case Storage::Single: c.f64[row] = double(in.get<float>()); break;
        case Storage::Double: c.f64[row] = in.get<double>(); break;
        case Storage::Decimal: {
            const auto scale = in.get<std::uint8_t>();
            const auto neg = in.get<std::uint8_t>();
            Decimal d;
            if (scale & DatWideDecimal) {
                std::uint64_t words[4];
                for (auto& word : words) word = in.get<std::uint64_t>();
                if (!Decimal::fromWords(words, scale & ~DatWideDecimal, neg != 0, d)) badFile(QStringLiteral("decimal"));
            } else {
                const auto lo = in.get<std::uint64_t>();
                const auto hi = in.get<std::uint32_t>();
                if (scale > Decimal::MaxScale || !Decimal::make((static_cast<unsigned __int128>(hi) << 64) | lo, scale, neg != 0, d))
                    badFile(QStringLiteral("decimal"));
            }
            c.dec.set(row, d);
            break;
        }
        case Storage::Text: case Storage::Bytes: {
            const auto n = in.get<std::uint32_t>();
            auto v = in.bytes(n);
            c.off[row] = c.place(v.data(), v.size());
            c.len[row] = n;
            break;
        }
        }
    }
    s.addRecord(row);
}

std::shared_ptr<RecordStore> loadDat(const QByteArray& bytes) {
    if (bytes.size() < 8 + 4 + 4 + 8 + 4 || std::memcmp(bytes.constData(), DatMagic, 8) != 0)
        badFile(QStringLiteral("no es un archivo de registros"));
    const std::size_t body = std::size_t(bytes.size()) - 4;
    std::uint32_t stored;
    std::memcpy(&stored, bytes.constData() + body, 4);
    if (crc32Update(0, bytes.constData(), body) != stored) badFile(QStringLiteral("el archivo está dañado"));
    In in(bytes.constData(), body);
    auto s = std::make_shared<RecordStore>();
    const auto rows = readDatHeader(in, *s, body);
    std::vector<std::uint8_t> mask((std::size_t(s->fieldCount()) + 7) / 8);
    for (std::uint64_t r = 0; r < rows; ++r) readDatRow(in, *s, mask);
    if (!in.atEnd()) badFile(QStringLiteral("datos sobrantes"));
    return s;
}

// A saved recordset file of either format.
// Opens a saved recordset for reading: a regular file only. A FIFO would keep the open waiting
// for a writer, and a device or a link to one (/dev/zero) never ends.
void openRegular(QFile& file, const QString& path) {
    if (path.startsWith(u':')) {  // the program's own resources
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) raise(adErrFileFormat, path + QStringLiteral(": ") + file.errorString());
        return;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) raise(adErrFileFormat, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        raise(adErrFileFormat, path + QStringLiteral(": no es un archivo común"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        raise(adErrFileFormat, path + QStringLiteral(": ") + file.errorString());
    }
}

std::shared_ptr<RecordStore> loadFile(const QString& path) {
    QFile file;
    openRegular(file, path);
    const QByteArray bytes = file.readAll();
    std::shared_ptr<RecordStore> s;
    if (bytes.startsWith(QByteArray(DatMagic, 8))) {
        s = loadDat(bytes);
    } else if (bytes.trimmed().startsWith('<') || bytes.startsWith("\xEF\xBB\xBF")) {
        s = loadXml(bytes);
    } else {
        badFile(path);
    }
    return s;
}

}  // namespace

// --- writing a file block by block ---

namespace {
thread_local int scratchFiles = 0;  // ScratchRowFiles alive on this thread
}  // namespace

namespace {
// A name held by anything, a link to nothing included: the writers save under a name by
// renaming onto it, and a link would carry the file elsewhere.
bool nameTaken(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
}  // namespace

ScratchRowFiles::ScratchRowFiles() { ++scratchFiles; }
ScratchRowFiles::~ScratchRowFiles() { --scratchFiles; }

struct RowFileWriter::Impl {
    QString path;
    // A file to keep is synced before it takes its name; a scratch file only takes it.
    std::unique_ptr<QSaveFile> kept;
    std::unique_ptr<QTemporaryFile> scratch;
    QFileDevice* file = nullptr;
    int format = adPersistXML;
    bool begun = false;
    std::uint64_t rows = 0;
    // XML
    std::unique_ptr<QXmlStreamWriter> xml;
    QStringList attrNames;
    // DAT: the rows go out in pieces; the row count before them is filled in at the end and the
    // checksum of the head is joined to the running checksum of the rows.
    Out head;
    Out out;
    std::vector<std::uint8_t> mask;
    std::uint32_t rowsCrc = 0;
    std::uint64_t rowsBytes = 0;
    qint64 countAt = 0;
    EarlyWriteback writeback;
    // Rows written from text: each decimal field's column as a store would keep it (its scale,
    // or its values as they are), a value at a time.
    std::vector<DecimalColumn> decimals;

    explicit Impl(const QString& p) : path(p) {
        if (scratchFiles > 0) {
            scratch = std::make_unique<QTemporaryFile>(p + QStringLiteral(".XXXXXX"));
            file = scratch.get();
        } else {
            kept = std::make_unique<QSaveFile>(p);
            file = kept.get();
        }
    }
    bool open() { return scratch ? scratch->open() : kept->open(QIODevice::WriteOnly); }
    bool commit() {
        if (kept) return kept->commit();
        scratch->setAutoRemove(false);
        if (scratch->rename(path)) return true;
        QFile::remove(scratch->fileName());
        return false;
    }
    void flush() {
        if (out.b.empty()) return;
        rowsCrc = crc32Update(rowsCrc, out.b.data(), out.b.size());
        rowsBytes += out.b.size();
        write(out.b);
        out.b.clear();
        if (kept) writeback.wrote(*kept);
    }
    void write(const std::string& bytes) {
        if (file->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            writeFailed(file->fileName() + QStringLiteral(": ") + file->errorString());
    }
};

RowFileWriter::RowFileWriter(const QString& path, int format) : d_(std::make_unique<Impl>(path)) {
    if (format != adPersistXML && format != adPersistADTG) raise(adErrInvalidArgument, QStringLiteral("formato %1").arg(format));
    if (nameTaken(path)) raise(adErrFileExists, path);
    d_->format = format;
    if (!d_->open()) writeFailed(path + QStringLiteral(": ") + d_->file->errorString());
}

RowFileWriter::~RowFileWriter() = default;

void RowFileWriter::begin(const RecordStore& s) {
    d_->begun = true;
    if (d_->format == adPersistXML) {
        d_->xml = std::make_unique<QXmlStreamWriter>(d_->file);
        xmlHeader(*d_->xml, s, d_->attrNames);
        return;
    }
    datHeader(d_->head, s);
    d_->write(d_->head.b);
    d_->countAt = d_->file->pos();
    d_->write(std::string(sizeof(std::uint64_t), '\0'));
    d_->mask.assign((std::size_t(s.fieldCount()) + 7) / 8, 0);
    d_->rowsCrc = std::uint32_t(::crc32(0L, Z_NULL, 0));
    d_->out.b.reserve(BufferBytes + 65536);
}

void RowFileWriter::write(const RecordStore& s, const std::uint32_t* recs, std::size_t n) {
    if (!d_->begun) begin(s);
    if (d_->format == adPersistXML) {
        xmlRows(*d_->xml, s, d_->attrNames, recs, n, d_->rows);
        d_->rows += n;
        return;
    }
    d_->rows += n;
    for (std::size_t i = 0; i < n; ++i) {
        datRow(d_->out, s, s.records[recs[i]].cur, d_->mask);
        if (d_->out.b.size() >= BufferBytes) d_->flush();
    }
}

void RowFileWriter::writeAll(const RecordStore& s) {
    if (!d_->begun) begin(s);
    std::vector<std::uint32_t> recs;
    recs.reserve(s.records.size());
    for (std::uint32_t r = 0; r < s.records.size(); ++r)
        if (!s.records[r].dropped) recs.push_back(r);
    write(s, recs.data(), recs.size());
}

bool RowFileWriter::takesText() const { return d_->format == adPersistADTG; }

void RowFileWriter::writeText(const RecordStore& s, const char* const* values, const unsigned long* lengths) {
    if (!d_->begun) begin(s);
    if (d_->format != adPersistADTG) raise(adErrInvalidArgument, QStringLiteral("formato %1").arg(d_->format));
    const int nf = s.fieldCount();
    if (d_->decimals.empty()) d_->decimals.resize(std::size_t(nf));
    // Room for the row at its longest, written through a pointer and cut to its length after.
    std::size_t longest = d_->mask.size();
    for (int f = 0; f < nf; ++f) {
        // A number takes 8 bytes at most, a text its 4 of length besides its own.
        const bool decimal = s.fields[std::size_t(f)].storage == Storage::Decimal;
        longest += (decimal ? DatDecimalBytes : 8) + (values[f] ? lengths[f] : 0);
    }
    std::string& b = d_->out.b;
    const std::size_t at = b.size();
    b.resize(at + longest);
    char* const mask = b.data() + at;   // zeroed by the resize; a zero date turns Null only once read
    char* w = mask + d_->mask.size();
    for (int f = 0; f < nf; ++f) {
        const char* p = values[f];
        const std::size_t n = lengths[f];
        const FieldInfo& fi = s.fields[std::size_t(f)];
        std::int64_t i = 0;
        double x = 0;
        const bool null = fi.storage == Storage::Text || fi.storage == Storage::Bytes || fi.storage == Storage::Decimal
                              ? p == nullptr
                              : !textNumber(fi, p, n, i, x);
        if (null) {
            mask[f / 8] = char(mask[f / 8] | (1u << (f % 8)));
            continue;
        }
        switch (fi.storage) {
        case Storage::Int32: w = putAt<std::int32_t>(w, std::int32_t(i)); break;
        case Storage::Int64: case Storage::UInt64: case Storage::Currency: case Storage::DateTime: w = putAt<std::int64_t>(w, i); break;
        case Storage::Single: w = putAt<float>(w, float(x)); break;
        case Storage::Double: w = putAt<double>(w, x); break;
        case Storage::Decimal: {
            DecimalColumn& dec = d_->decimals[std::size_t(f)];
            appendDecimalText(dec, fi, p, n);
            w = datDecimal(w, dec[0]);
            dec.clear();
            break;
        }
        case Storage::Text: case Storage::Bytes:
            w = putAt<std::uint32_t>(w, std::uint32_t(n));
            std::memcpy(w, p, n);
            w += n;
            break;
        }
    }
    b.resize(std::size_t(w - b.data()));
    ++d_->rows;
    if (b.size() >= BufferBytes) d_->flush();
}

void RowFileWriter::finish(const RecordStore& s) {
    if (!d_->begun) begin(s);
    const QString& path = d_->path;
    if (d_->format == adPersistXML) {
        xmlFooter(*d_->xml);
        // The XML writer keeps a device's refusal to itself; a file cut short is no file.
        if (d_->xml->hasError() || !d_->file->flush())
            writeFailed(d_->file->fileName() + QStringLiteral(": ") + d_->file->errorString());
    } else {
        d_->flush();
        Out count;
        count.put<std::uint64_t>(d_->rows);
        d_->head.b += count.b;
        const uLong headCrc = ::crc32_z(0L, reinterpret_cast<const Bytef*>(d_->head.b.data()), d_->head.b.size());
        Out crc;
        crc.put<std::uint32_t>(std::uint32_t(::crc32_combine(headCrc, d_->rowsCrc, z_off_t(d_->rowsBytes))));
        d_->write(crc.b);
        if (!d_->file->seek(d_->countAt)) writeFailed(d_->file->fileName() + QStringLiteral(": ") + d_->file->errorString());
        d_->write(count.b);
    }
    if (!d_->commit()) writeFailed(path + QStringLiteral(": ") + d_->file->errorString());
}

std::uint64_t RowFileWriter::rowsWritten() const { return d_->rows; }

struct RowFileJoin::Impl {
    QSaveFile out;
    std::string head;  // magic, version and fields, the same in every piece
    std::uint64_t rows = 0, rowsBytes = 0;
    uLong rowsCrc = ::crc32(0L, Z_NULL, 0);
    std::string buf;
    EarlyWriteback writeback;
    explicit Impl(const QString& path) : out(path), buf(BufferBytes, '\0') {}
    void write(const char* p, std::size_t n) {
        if (out.write(p, qint64(n)) != qint64(n)) writeFailed(out.fileName() + QStringLiteral(": ") + out.errorString());
        writeback.wrote(out);
    }
};

RowFileJoin::RowFileJoin(const QString& path) : d_(std::make_unique<Impl>(path)) {
    if (nameTaken(path)) raise(adErrFileExists, path);
    if (!d_->out.open(QIODevice::WriteOnly)) writeFailed(path + QStringLiteral(": ") + d_->out.errorString());
}

RowFileJoin::~RowFileJoin() = default;

void RowFileJoin::append(const QString& part) {
    QFile f(part);
    if (!f.open(QIODevice::ReadOnly)) raise(adErrFileFormat, part + QStringLiteral(": ") + f.errorString());
    const auto size = std::uint64_t(f.size());
    std::size_t headBytes = 0;
    {
        In in(&f, size >= 4 ? size - 4 : 0);
        RecordStore s;
        readDatHeader(in, s, size);
        Out h;
        datHeader(h, s);
        headBytes = h.b.size();
        if (d_->head.empty()) d_->head = h.b;
    }
    if (!f.seek(0) || size < headBytes + 8 + 4) badFile(part);
    std::string partHead(headBytes + 8, '\0');
    if (f.read(partHead.data(), qint64(partHead.size())) != qint64(partHead.size())) badFile(part);
    if (partHead.compare(0, headBytes, d_->head) != 0) badFile(part + QStringLiteral(": campos distintos"));
    std::uint64_t count;
    std::memcpy(&count, partHead.data() + headBytes, sizeof count);
    if (d_->out.pos() == 0) {
        d_->write(d_->head.data(), d_->head.size());
        d_->write(partHead.data() + headBytes, 8);  // the count, filled in at the end
    }
    uLong partCrc = ::crc32(0L, Z_NULL, 0);
    std::uint64_t left = size - partHead.size() - 4;
    const std::uint64_t length = left;
    std::string& buf = d_->buf;
    while (left > 0) {
        const auto k = qint64(std::min<std::uint64_t>(left, buf.size()));
        if (f.read(buf.data(), k) != k) badFile(QStringLiteral("archivo incompleto"));
        partCrc = crc32Update(std::uint32_t(partCrc), buf.data(), std::size_t(k));
        d_->write(buf.data(), std::size_t(k));
        left -= std::uint64_t(k);
    }
    std::uint32_t stored;
    if (f.read(reinterpret_cast<char*>(&stored), 4) != 4) badFile(QStringLiteral("archivo incompleto"));
    const uLong headCrc = ::crc32_z(0L, reinterpret_cast<const Bytef*>(partHead.data()), partHead.size());
    if (std::uint32_t(::crc32_combine(headCrc, partCrc, z_off_t(length))) != stored)
        badFile(part + QStringLiteral(": el archivo está dañado"));
    d_->rowsCrc = ::crc32_combine(d_->rowsCrc, partCrc, z_off_t(length));
    d_->rowsBytes += length;
    d_->rows += count;
}

void RowFileJoin::finish() {
    if (d_->head.empty()) raise(adErrInvalidArgument, QStringLiteral("no hay partes que unir"));
    Out count;
    count.put<std::uint64_t>(d_->rows);
    const std::string fullHead = d_->head + count.b;
    const uLong headCrc = ::crc32_z(0L, reinterpret_cast<const Bytef*>(fullHead.data()), fullHead.size());
    Out crc;
    crc.put<std::uint32_t>(std::uint32_t(::crc32_combine(headCrc, d_->rowsCrc, z_off_t(d_->rowsBytes))));
    d_->write(crc.b.data(), crc.b.size());
    if (!d_->out.seek(qint64(d_->head.size()))) writeFailed(d_->out.fileName() + QStringLiteral(": ") + d_->out.errorString());
    d_->write(count.b.data(), count.b.size());
    if (!d_->out.commit()) writeFailed(d_->out.fileName() + QStringLiteral(": ") + d_->out.errorString());
}

void joinRowFiles(const QStringList& parts, const QString& path) {
    RowFileJoin join(path);
    for (const QString& part : parts) join.append(part);
    join.finish();
}

void Recordset::Save(const QString& path, int format) {
    requireOpen();
    if (editMode_ != adEditNone) Update();
    if (format != adPersistXML && format != adPersistADTG) raise(adErrInvalidArgument, QStringLiteral("formato %1").arg(format));
    if (nameTaken(path)) raise(adErrFileExists, path);
    syncView();
    settleDeleted(0);
    // The file marks the key columns.
    needKey();
    RowFileWriter file(path, format);
    file.write(*store_, view_.data(), view_.size());
    file.finish(*store_);
}

void Recordset::openFromFile(const QString& path) {
    std::shared_ptr<RecordStore> s = loadFile(path);
    for (int f = 0; f < s->fieldCount(); ++f) {
        const FieldInfo& fi = s->fields[std::size_t(f)];
        if (!fi.baseTable.isEmpty() && s->baseTable.isEmpty()) {
            s->baseTable = fi.baseTable;
            s->baseCatalog = fi.baseCatalog;
        }
        if (fi.key) s->keyFields.push_back(f);
    }
    store_ = s;
    conn_ = nullptr;
}

// --- rows of a file as SQL values ---

namespace {

// Between single quotes for a statement, bare for a loaded line.
template <class Out>
void appendMicros(Out& out, std::int64_t m, int type, bool quoted) {
    char buf[64];
    int n = 0;
    if (quoted) buf[n++] = '\'';
    if (type == adDBTime) {
        const bool neg = m < 0;
        const std::uint64_t a = neg ? std::uint64_t(-m) : std::uint64_t(m);
        const std::uint64_t s = a / 1000000, us = a % 1000000;
        n += std::snprintf(buf + n, sizeof buf - std::size_t(n), "%s%02llu:%02llu:%02llu", neg ? "-" : "", (unsigned long long)(s / 3600),
                          (unsigned long long)(s / 60 % 60), (unsigned long long)(s % 60));
        if (us) n += std::snprintf(buf + n, sizeof buf - std::size_t(n), ".%06llu", (unsigned long long)us);
    } else {
        const std::int64_t days = m >= 0 ? m / MicrosPerDay : -((-m + MicrosPerDay - 1) / MicrosPerDay);
        const std::int64_t rest = m - days * MicrosPerDay;
        int y, mo, d;
        VbDate::civilFromDays(days, y, mo, d);
        n += std::snprintf(buf + n, sizeof buf - std::size_t(n), "%04d-%02d-%02d", y, mo, d);
        if (type != adDBDate) {
            const std::int64_t s = rest / 1000000, us = rest % 1000000;
            n += std::snprintf(buf + n, sizeof buf - std::size_t(n), " %02d:%02d:%02d", int(s / 3600), int(s / 60 % 60),
                               int(s % 60));
            if (us) n += std::snprintf(buf + n, sizeof buf - std::size_t(n), ".%06d", int(us));
        }
    }
    if (quoted) buf[n++] = '\'';
    out.append(buf, n);
}

template <class Out, class T>
void appendInt(Out& out, T v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, int(r.ptr - buf));
}

// The shortest text that reads back as the same float. The server reads it as a double first and
// refuses one beyond the float range, so the largest floats take the digits that stay inside it.
template <class Out>
void appendFloat(Out& out, float f) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    for (int p = 9; std::fabs(d) > double(std::numeric_limits<float>::max()) && p <= 17; ++p) {
        r = std::to_chars(buf, buf + sizeof buf, double(f), std::chars_format::general, p);
        std::from_chars(buf, r.ptr, d);
        if (float(d) != f) d = HUGE_VAL;
    }
    out.append(buf, int(r.ptr - buf));
}

// The shortest text that reads back as the same double (fewer digits for the server to read).
template <class Out>
void appendDouble(Out& out, double d) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, int(r.ptr - buf));
}

// Appends the text with each character that `escape` names replaced by its two-character escape.
template <class Out, class Escape>
void appendEscaped(Out& out, std::string_view t, Escape escape) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char* esc = escape(t[i]);
        if (!esc) continue;
        out.append(t.data() + from, std::size_t(i - from));
        out.append(esc, 2);
        from = i + 1;
    }
    out.append(t.data() + from, std::size_t(t.size() - from));
}

// The escape of a character between single quotes, or null when it stays as it is.
inline const char* quotedEscape(char c, bool lineBreaks) {
    switch (c) {
    case '\\': return "\\\\";
    case '\'': return "\\'";
    case '\0': return "\\0";
    case 26: return "\\Z";
    case '\r': return lineBreaks ? "\\r" : nullptr;
    case '\n': return lineBreaks ? "\\n" : nullptr;
    default: return nullptr;
    }
}

template <class Out>
void appendQuoted(Out& out, std::string_view t) {
    out += '\'';
    appendEscaped(out, t, [](char c) { return quotedEscape(c, false); });
    out += '\'';
}

// A text as a field of a loaded line: the backslash, tab, line feed, carriage return and NUL
// escaped as the server's default line format reads them back.
template <class Out>
void appendField(Out& out, std::string_view t) {
    appendEscaped(out, t, [](char c) -> const char* {
        switch (c) {
        case '\\': return "\\\\";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\0': return "\\0";
        default: return nullptr;
        }
    });
}

template <class Out>
void appendLatin1(Out& out, const QString& t) {
    const QByteArray l = t.toLatin1();
    out.append(l.constData(), std::size_t(l.size()));
}

template <class Out>
void appendHex(Out& out, std::string_view b) {
    static const char digits[] = "0123456789abcdef";
    char buf[256];
    std::size_t n = 0;
    for (const char c : b) {
        if (n == sizeof buf) {
            out.append(buf, n);
            n = 0;
        }
        buf[n++] = digits[uchar(c) >> 4];
        buf[n++] = digits[uchar(c) & 15];
    }
    out.append(buf, n);
}

// One value of a row: as an SQL literal, or (`line`) as a field of a loaded line, where NULL is
// "\N", texts and times go bare and bytes are their hex digits alone.
template <class Out>
void appendValue(const RecordStore& s, int f, std::uint32_t row, bool line, Out& out) {
    if (s.isNull(f, row)) {
        if (line) out.append("\\N", 2);
        else out.append("NULL", 4);
        return;
    }
    const Column& c = s.cols[std::size_t(f)];
    const int type = s.fields[std::size_t(f)].type;
    switch (c.storage) {
    case Storage::Int32:
        if (type == adBoolean) out += c.i32[row] ? '1' : '0';
        else appendInt(out, c.i32[row]);
        break;
    case Storage::Int64: appendInt(out, c.i64[row]); break;
    case Storage::UInt64: appendInt(out, std::uint64_t(c.i64[row])); break;
    case Storage::Currency: appendLatin1(out, Currency::fromRaw(c.i64[row]).toString()); break;
    case Storage::Single: appendFloat(out, float(c.f64[row])); break;
    case Storage::Double: appendDouble(out, c.f64[row]); break;
    case Storage::Decimal: appendLatin1(out, c.dec[row].toString()); break;
    case Storage::DateTime: appendMicros(out, c.i64[row], type, !line); break;
    case Storage::Text:
        if (line) appendField(out, s.bytes(f, row));
        else appendQuoted(out, s.bytes(f, row));
        break;
    case Storage::Bytes: {
        const auto b = s.bytes(f, row);
        if (!line && b.empty()) {
            out.append("''", 2);
            break;
        }
        if (!line) out.append("0x", 2);
        appendHex(out, b);
        break;
    }
    }
}

}  // namespace

char* writeSqlLiteralUtf8(char* out, std::string_view t, bool lineBreaks) {
    // A byte at a time: the texts of a row are short and their escapes many.
    *out++ = '\'';
    for (const char c : t) {
        // Every escaped character lies below the backslash.
        const char* esc = static_cast<unsigned char>(c) > '\\' ? nullptr : quotedEscape(c, lineBreaks);
        if (!esc) {
            *out++ = c;
        } else {
            *out++ = esc[0];
            *out++ = esc[1];
        }
    }
    *out++ = '\'';
    return out;
}

struct SavedRows::Impl {
    QFile file;
    std::unique_ptr<In> in;        // a ".DAT" file, read as its rows are asked for
    std::shared_ptr<RecordStore> store;  // its current row; or every row of an XML file
    std::vector<std::uint8_t> mask;
    std::uint32_t storedCrc = 0;
    std::uint64_t rows = 0;
    std::uint64_t next = 0;

    explicit Impl(const QString& path) : file(path) {}
    // The whole file was read: nothing left over and its checksum holds.
    void verify() {
        if (!in) return;
        if (!in->atEnd()) badFile(QStringLiteral("datos sobrantes"));
        if (in->crc() != storedCrc) badFile(QStringLiteral("el archivo está dañado"));
    }
};

SavedRows::SavedRows(const QString& path) : d_(std::make_unique<Impl>(path)) {
    QFile& f = d_->file;
    openRegular(f, path);
    if (f.peek(8) != QByteArray(DatMagic, 8)) {
        f.close();
        d_->store = loadFile(path);
        d_->rows = d_->store->records.size();
        return;
    }
    const qint64 size = f.size();
    if (size < 8 + 4 + 4 + 8 + 4 || !f.seek(size - 4) || f.read(reinterpret_cast<char*>(&d_->storedCrc), 4) != 4 ||
        !f.seek(0))
        badFile(QStringLiteral("archivo incompleto"));
    d_->in = std::make_unique<In>(&f, std::uint64_t(size - 4));
    d_->store = std::make_shared<RecordStore>();
    d_->rows = readDatHeader(*d_->in, *d_->store, std::uint64_t(size - 4));
    d_->mask.assign((std::size_t(d_->store->fieldCount()) + 7) / 8, 0);
    if (d_->rows == 0) d_->verify();
}

SavedRows::~SavedRows() = default;

QStringList SavedRows::fieldNames() const {
    QStringList names;
    for (const auto& f : d_->store->fields) names << f.name;
    return names;
}

std::uint64_t SavedRows::count() const { return d_->rows; }

bool SavedRows::atEnd() const { return d_->next >= d_->rows; }

std::uint32_t SavedRows::readNext() {
    if (atEnd()) raise(adErrInvalidArgument, QStringLiteral("no quedan filas"));
    RecordStore& s = *d_->store;
    if (!d_->in) return s.records[std::size_t(d_->next)].cur;
    s.clearRows();
    readDatRow(*d_->in, s, d_->mask);
    return 0;
}

void SavedRows::appendNext(QByteArray& out) {
    const std::uint32_t row = readNext();
    out.append('(');
    appendSqlValues(*d_->store, row, nullptr, 0, out);
    out.append(')');
    if (++d_->next == d_->rows) d_->verify();
}

void SavedRows::appendNextLine(std::string& out) {
    const std::uint32_t row = readNext();
    const RecordStore& s = *d_->store;
    for (int f = 0; f < s.fieldCount(); ++f) {
        if (f) out += '\t';
        appendValue(s, f, row, true, out);
    }
    out += '\n';
    if (++d_->next == d_->rows) d_->verify();
}

QList<SavedRows::Kind> SavedRows::fieldKinds() const {
    QList<Kind> r;
    for (const auto& f : d_->store->fields) {
        switch (f.storage) {
        case Storage::Text: r << Kind::Text; break;
        case Storage::Bytes: r << Kind::Bytes; break;
        case Storage::DateTime: r << (f.type == adDBTime ? Kind::Time : Kind::Date); break;
        default: r << Kind::Number; break;
        }
    }
    return r;
}

void appendSqlValues(const RecordStore& s, std::uint32_t row, const int* fields, int count, QByteArray& out) {
    const int n = fields ? count : s.fieldCount();
    for (int k = 0; k < n; ++k) {
        if (k) out.append(',');
        appendValue(s, fields ? fields[k] : k, row, false, out);
    }
}

}  // namespace telvar::ado
