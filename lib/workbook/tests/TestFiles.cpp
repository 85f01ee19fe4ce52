#include "TestFiles.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <stdexcept>
#include <zip.h>

namespace wbtest {

namespace {

void put16(QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
void put32(QByteArray& b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }
void putDouble(QByteArray& b, double v) { quint64 u; std::memcpy(&u, &v, 8); char c[8]; qToLittleEndian(u, c); b.append(c, 8); }

void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out += body;
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x0006);
    return b;
}

QByteArray unicodeString(const QString& s, bool shortLength)
{
    QByteArray b;
    if (shortLength)
        b.append(char(s.size()));
    else
        put16(b, quint16(s.size()));
    b.append(char(1));   // UTF-16 characters
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}

QByteArray xf(quint16 format, bool style)
{
    QByteArray b;
    put16(b, 0);                       // font
    put16(b, format);
    put16(b, style ? 0xFFF5 : 0x0001); // style or cell record
    b.append(QByteArray(14, '\0'));
    return b;
}

} // namespace

QByteArray buildCompoundFile(const QString& streamName, const QByteArray& streamIn)
{
    QByteArray stream = streamIn;
    if (stream.size() < 4096)              // keep it out of the mini stream
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    while (stream.size() % 512)
        stream.append('\0');
    const quint32 sectors = quint32(stream.size() / 512);

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);            // directory sectors (version 3)
    put32(header, 1);            // FAT sectors
    put32(header, 1);            // first directory sector
    put32(header, 0);
    put32(header, 4096);
    put32(header, 0xFFFFFFFE);   // no mini FAT
    put32(header, 0);
    put32(header, 0xFFFFFFFE);   // no DIFAT sectors
    put32(header, 0);
    put32(header, 0);            // DIFAT[0]: the FAT is sector 0
    while (header.size() < 512)
        put32(header, 0xFFFFFFFF);

    QByteArray fat;
    put32(fat, 0xFFFFFFFD);
    put32(fat, 0xFFFFFFFE);
    for (quint32 i = 0; i < sectors; ++i)
        put32(fat, i + 1 < sectors ? 2 + i + 1 : 0xFFFFFFFE);
    while (fat.size() < 512)
        put32(fat, 0xFFFFFFFF);

    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        put16(e, 0);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));   // black
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    dir += entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    dir += entry(streamName, 2, 0xFFFFFFFF, 2, quint32(streamIn.size() < 4096 ? 4096 : streamIn.size()));
    dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    return header + fat + dir + stream;
}

QByteArray buildXls(const std::vector<XlsSheet>& sheets, bool obfuscated)
{
    // Strings of every sheet go to the shared string table.
    QStringList sst;
    for (const auto& s : sheets)
        for (const auto& c : s.cells)
            if (c.kind == XlsCell::Text && !sst.contains(c.text))
                sst << c.text;

    auto globals = [&](const std::vector<quint32>& offsets) {
        QByteArray g;
        record(g, 0x0809, bof(0x0005));
        if (obfuscated) {
            QByteArray fp;
            put16(fp, 0);
            put16(fp, 0x1234);
            put16(fp, 0x5678);
            record(g, 0x002F, fp);
        }
        QByteArray cp;
        put16(cp, 1200);
        record(g, 0x0042, cp);
        QByteArray dm;
        put16(dm, 0);
        record(g, 0x0022, dm);
        for (int i = 0; i < 15; ++i)
            record(g, 0x00E0, xf(0, true));
        record(g, 0x00E0, xf(0, false));    // 15: General
        record(g, 0x00E0, xf(14, false));   // 16: short date
        for (size_t i = 0; i < sheets.size(); ++i) {
            QByteArray bs;
            put32(bs, offsets.empty() ? 0 : offsets[i]);
            bs.append(char(0));
            bs.append(char(0));
            bs += unicodeString(sheets[i].name, true);
            record(g, 0x0085, bs);
        }
        QByteArray s;
        put32(s, quint32(sst.size()));
        put32(s, quint32(sst.size()));
        for (const QString& t : sst)
            s += unicodeString(t, false);
        record(g, 0x00FC, s);
        record(g, 0x000A, {});
        return g;
    };

    std::vector<QByteArray> bodies;
    for (const auto& sh : sheets) {
        QByteArray b;
        record(b, 0x0809, bof(0x0010));
        int maxRow = 0, maxCol = 0;
        for (const auto& c : sh.cells) {
            maxRow = std::max(maxRow, c.row + 1);
            maxCol = std::max(maxCol, c.col + 1);
        }
        QByteArray dim;
        put32(dim, 0);
        put32(dim, quint32(maxRow));
        put16(dim, 0);
        put16(dim, quint16(maxCol));
        put16(dim, 0);
        record(b, 0x0200, dim);
        for (const auto& c : sh.cells) {
            QByteArray r;
            put16(r, quint16(c.row));
            put16(r, quint16(c.col));
            put16(r, c.kind == XlsCell::Date ? 16 : 15);
            switch (c.kind) {
            case XlsCell::Number:
            case XlsCell::Date:
                putDouble(r, c.number);
                record(b, 0x0203, r);
                break;
            case XlsCell::Text:
                put32(r, quint32(sst.indexOf(c.text)));
                record(b, 0x00FD, r);
                break;
            case XlsCell::Bool:
                r.append(char(c.flag ? 1 : 0));
                r.append(char(0));
                record(b, 0x0205, r);
                break;
            }
        }
        record(b, 0x000A, {});
        bodies.push_back(b);
    }
    std::vector<quint32> offsets;
    quint32 pos = quint32(globals({}).size());
    for (const auto& b : bodies) {
        offsets.push_back(pos);
        pos += quint32(b.size());
    }
    QByteArray stream = globals(offsets);
    for (const auto& b : bodies)
        stream += b;
    return buildCompoundFile(QStringLiteral("Workbook"), stream);
}

QMap<QString, QByteArray> zipEntries(const QString& path)
{
    QMap<QString, QByteArray> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        throw std::runtime_error("not a zip: " + path.toStdString());
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(z);
    return out;
}

QMap<QString, int> zipDeflateOptions(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read: " + path.toStdString());
    const QByteArray z = f.readAll();
    const uchar* b = reinterpret_cast<const uchar*>(z.constData());
    const qsizetype end = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > z.size())
        throw std::runtime_error("no central directory: " + path.toStdString());
    const int entries = qFromLittleEndian<quint16>(b + end + 10);
    qsizetype at = qFromLittleEndian<quint32>(b + end + 16);
    QMap<QString, int> out;
    for (int i = 0; i < entries && at + 46 <= z.size(); ++i) {
        const int flags = qFromLittleEndian<quint16>(b + at + 8);
        const int nameLen = qFromLittleEndian<quint16>(b + at + 28);
        const int extraLen = qFromLittleEndian<quint16>(b + at + 30);
        const int commentLen = qFromLittleEndian<quint16>(b + at + 32);
        out.insert(QString::fromUtf8(z.constData() + at + 46, nameLen), (flags >> 1) & 3);
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

void zipPut(const QString& path, const QString& entry, const QByteArray& data)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z)
        throw std::runtime_error("not a zip: " + path.toStdString());
    zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    zip_close(z);
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(data);
}

} // namespace wbtest
