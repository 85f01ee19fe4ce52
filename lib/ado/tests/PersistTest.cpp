#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AdoTestSupport.h"
#include "Checksum.h"
#include "RowFile.h"
#include "SavedRows.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <random>
#include <vector>

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

class PersistTest : public telvar::test::ScratchDbSuite<PersistTest> {
protected:
    static void SetUpTestSuite() {
        ScratchDbSuite::SetUpTestSuite();
        if (!db_) return;
        auto& raw = db().raw();
        raw.exec(QStringLiteral(
            "CREATE TABLE guardado (id INT PRIMARY KEY, ti TINYINT, bi BIGINT UNSIGNED, fl FLOAT, db DOUBLE, "
            "de DECIMAL(20,6), da DATE, tm TIME, dt DATETIME(6), vc VARCHAR(40), tx TEXT, bl BLOB, bt BIT(1), "
            "`con espacio` INT, dw DECIMAL(65,30))"));
        raw.exec(QStringLiteral(
            "INSERT INTO guardado VALUES (1, -7, 18446744073709551615, 0.1, 0.30000000000000004, -12345678901234.123456, "
            "'1900-01-01', '838:59:59', '2024-02-29 13:14:15.123456', 'cañón ¬ \"<&>\"', 'línea 1\\r\\nlínea 2\\ttab', "
            "x'00FF00', b'0', 5, 99999999999999999999999999999999999.999999999999999999999999999999), "
            "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0.5), "
            "(3, 1, 0, -1e30, 1e-300, 0.000001, '9999-12-31', '-01:02:03', '1899-12-30 00:00:00', '', '', x'', b'1', 0, "
            "-12345678901234567890123456789012345.123456789012345678901234567890)"));
    }

    static void expectSame(const RecordsetPtr& a, const RecordsetPtr& b, const char* what) {
        ASSERT_EQ(a->Fields().Count(), b->Fields().Count()) << what;
        ASSERT_EQ(a->RecordCount(), b->RecordCount()) << what;
        for (int f = 0; f < a->Fields().Count(); ++f) {
            Field x = a->Fields()[f], y = b->Fields()[f];
            EXPECT_EQ(x.Name(), y.Name()) << what;
            EXPECT_EQ(x.Type(), y.Type()) << what << " " << x.Name().toStdString();
            EXPECT_EQ(x.DefinedSize(), y.DefinedSize()) << what << " " << x.Name().toStdString();
            EXPECT_EQ(x.Precision(), y.Precision()) << what << " " << x.Name().toStdString();
            EXPECT_EQ(x.NumericScale(), y.NumericScale()) << what << " " << x.Name().toStdString();
            EXPECT_EQ(x.Attributes() & adFldIsNullable, y.Attributes() & adFldIsNullable) << what;
        }
        a->MoveFirst();
        b->MoveFirst();
        while (!a->isEOF()) {
            for (int f = 0; f < a->Fields().Count(); ++f) {
                const Variant x = a->Fields()[f].Value(), y = b->Fields()[f].Value();
                EXPECT_TRUE(x == y) << what << " row " << a->AbsolutePosition() << " " << a->Fields()[f].Name().toStdString()
                                    << ": " << x.toText().toStdString() << " / " << y.toText().toStdString();
            }
            a->MoveNext();
            b->MoveNext();
        }
    }
};

namespace {
// The bytes of a file (none when it cannot be read).
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST_F(PersistTest, BothFormatsRoundTripFieldsAndValuesExactly) {
    QTemporaryDir dir;
    auto cn = openConnection(db().connectionString());
    auto rs = openRs(cn, QStringLiteral("SELECT * FROM guardado ORDER BY id"), adLockBatchOptimistic);
    struct Case {
        int format;
        const char* file;
    } cases[] = {{adPersistXML, "guardado.XML"}, {adPersistADTG, "guardado.DAT"}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.file));
        rs->Save(path, c.format);
        auto back = Recordset::create();
        back->Open(path);
        EXPECT_EQ(back->ActiveConnection(), nullptr);
        expectSame(rs, back, c.file);
        back->MoveLast();
        EXPECT_EQ(back->Fields()["dw"].Value().cDec().toString().toStdString(),
                  "-12345678901234567890123456789012345.123456789012345678901234567890");
        EXPECT_EQ(errorNumber([&] { rs->Save(path, c.format); }), adErrFileExists);

        // The copy keeps its base table: attached again it writes back.
        back->Close();
        back->Open(path, nullptr, adOpenStatic, adLockBatchOptimistic, adCmdFile);
        back->MoveFirst();
        back->Fields()["vc"].setValue(Variant(QString::fromUtf8(c.file)));
        back->Update();
        back->setActiveConnection(cn);
        back->UpdateBatch();
        EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT vc FROM guardado WHERE id = 1")), QString::fromUtf8(c.file));
        rs->Requery();
    }
    QFile xml(dir.filePath(QStringLiteral("guardado.XML")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    EXPECT_TRUE(text.contains("xmlns:rs=\"urn:schemas-microsoft-com:rowset\""));
    EXPECT_TRUE(text.contains("<z:row"));
    // Saved before anything asked for them, the table's keys are marked.
    EXPECT_TRUE(text.contains("rs:keycolumn=\"true\""));

    // A filtered recordset saves the rows the filter lets through.
    rs->setFilter(QStringLiteral("id <> 2"));
    rs->Save(dir.filePath(QStringLiteral("filtrado.DAT")), adPersistADTG);
    auto part = Recordset::create();
    part->Open(dir.filePath(QStringLiteral("filtrado.DAT")));
    EXPECT_EQ(part->RecordCount(), 2);
}

// A text's leading byte-order mark is part of the value in both formats; a text XML cannot
// hold leaves no file and its message names the row.
TEST_F(PersistTest, XmlKeepsALeadingBomAndNamesTheRowItCannotHold) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE marcas (id INT PRIMARY KEY, t VARCHAR(10))"));
    raw.exec(QStringLiteral("INSERT INTO marcas VALUES (1, '\uFEFFx'), (2, 'a'), (3, 'b\\0c'), (4, 'd\\Ze')"));
    QTemporaryDir dir;
    auto cn = openConnection(db().connectionString());
    const QString bom = QChar(0xFEFF) + QStringLiteral("x");
    auto rs = openRs(cn, QStringLiteral("SELECT t FROM marcas WHERE id = 1"));
    EXPECT_EQ(rs->Fields()[0].Value().toText(), bom);
    for (int format : {adPersistXML, adPersistADTG}) {
        const QString path = dir.filePath(format == adPersistXML ? QStringLiteral("marcas.XML") : QStringLiteral("marcas.DAT"));
        cn->SaveQuery(QStringLiteral("SELECT * FROM marcas WHERE id < 3 ORDER BY id"), path, format);
        auto back = Recordset::create();
        back->Open(path);
        back->MoveFirst();
        EXPECT_EQ(back->Fields()[QStringLiteral("t")].Value().toText(), bom) << format;
    }
    for (const char* cual : {"3", "4"}) {
        const QString path = dir.filePath(QStringLiteral("control%1.XML").arg(cual));
        try {
            cn->SaveQuery(QStringLiteral("SELECT * FROM marcas WHERE id IN (1, %1) ORDER BY id").arg(cual), path, adPersistXML);
            ADD_FAILURE() << "saved a text XML cannot hold";
        } catch (const VbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("campo t de la fila 2"))) << e.description().toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(PersistTest, FabricatedRecordsetsRoundTrip) {
    QTemporaryDir dir;
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Saldo"), adCurrency);
    rs->Fields().Append(QStringLiteral("Cuando"), adDate);
    rs->Fields().Append(QStringLiteral("Dec"), adDecimal, 0, adFldUnspecified, 28, 10);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    rs->AddNew(QStringList{QStringLiteral("Nombre"), QStringLiteral("Saldo"), QStringLiteral("Cuando"), QStringLiteral("Dec")},
               QList<Variant>{Variant(QStringLiteral("Ñoño")), Variant(Currency::fromRaw(-99999)), Variant::fromDate(45000.5),
                              Variant(QStringLiteral("0.0000000001"))});
    rs->AddNew();
    rs->Update();
    for (int format : {adPersistXML, adPersistADTG}) {
        const QString path = dir.filePath(QStringLiteral("fab%1").arg(format));
        rs->Save(path, format);
        auto back = Recordset::create();
        back->Open(path, nullptr, adOpenStatic, adLockReadOnly, adCmdFile);
        expectSame(rs, back, format == adPersistXML ? "xml" : "dat");
    }
}

// A row file the disk does not take says why, in the system's words: never that its name is
// already taken. (A file size limit stands for the full disk.)
TEST_F(PersistTest, AFailedWriteNamesItsCause) {
    QTemporaryDir dir;
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Texto"), adLongVarChar, 1 << 20);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    std::mt19937 azar(7);
    for (int i = 0; i < 8; ++i) {
        QString texto(100000, u' ');
        for (QChar& c : texto) c = QChar(u'a' + int(azar() % 26));
        rs->AddNew(QStringList{QStringLiteral("Texto")}, QList<Variant>{Variant(texto)});
    }
    rs->Update();
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    for (int format : {adPersistXML, adPersistADTG}) {
        QString texto;
        try {
            rs->Save(dir.filePath(QStringLiteral("lleno%1").arg(format)), format);
        } catch (const AdoError& e) {
            texto = e.description();
        }
        EXPECT_TRUE(texto.startsWith(QStringLiteral("No se pudo escribir el archivo ("))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("ya existe"))) << texto.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lleno%1").arg(format))));
    }
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senal);
}

TEST_F(PersistTest, DamagedFilesGiveANumberedError) {
    QTemporaryDir dir;
    auto cn = openConnection(db().connectionString());
    auto rs = openRs(cn, QStringLiteral("SELECT * FROM guardado ORDER BY id"));
    const QString dat = dir.filePath(QStringLiteral("ok.DAT"));
    const QString xml = dir.filePath(QStringLiteral("ok.XML"));
    rs->Save(dat, adPersistADTG);
    rs->Save(xml, adPersistXML);
    const QByteArray goodDat = fileBytes(dat), goodXml = fileBytes(xml);
    QByteArray flipped = goodDat;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x5A);
    QByteArray badValue = goodXml;
    badValue.replace("id=\"1\"", "id=\"uno\"");
    QByteArray undeclared = goodXml;
    undeclared.replace("id=\"1\"", "id=\"1\" nada=\"x\"");
    QByteArray noSchema = goodXml;
    noSchema.replace("Schema", "Esquema");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated.DAT", goodDat.left(goodDat.size() - 9)},
        {"flipped.DAT", flipped},
        {"header.DAT", goodDat.left(10)},
        {"empty.DAT", QByteArray()},
        {"garbage.DAT", QByteArray("esto no es un archivo de registros")},
        {"truncated.XML", goodXml.left(goodXml.size() / 2)},
        {"value.XML", badValue},
        {"undeclared.XML", undeclared},
        {"noschema.XML", noSchema},
        {"notxml.XML", QByteArray("<html><body>x</body></html>")},
    };
    for (const auto& c : cases) {
        const QString p = dir.filePath(QString::fromUtf8(c.name));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        auto back = Recordset::create();
        EXPECT_EQ(errorNumber([&] { back->Open(p, nullptr, adOpenStatic, adLockReadOnly, adCmdFile); }), adErrFileFormat) << c.name;
        EXPECT_EQ(back->State(), adStateClosed) << c.name;
    }
    auto missing = Recordset::create();
    EXPECT_EQ(errorNumber([&] { missing->Open(dir.filePath(QStringLiteral("no.DAT")), nullptr, adOpenStatic, adLockReadOnly, adCmdFile); }),
              adErrFileFormat);
    // A pipe nobody writes, and a link to a device that never ends: refused at once, never read.
    const QString fifo = dir.filePath(QStringLiteral("fifo.DAT")), zero = dir.filePath(QStringLiteral("zero.XML"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& p : {fifo, zero}) {
        auto back = Recordset::create();
        EXPECT_EQ(errorNumber([&] { back->Open(p, nullptr, adOpenStatic, adLockReadOnly, adCmdFile); }), adErrFileFormat);
        EXPECT_EQ(errorNumber([&] { SavedRows rows(p); }), adErrFileFormat);
    }
}

// A query saved straight to a file, block by block, gives the very bytes of opening it and
// saving the recordset: many blocks, long values beyond the block buffers, nulls, no rows.
TEST_F(PersistTest, SavingAQueryGivesTheSameFileAsSavingItsRecordset) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE muchas (id INT PRIMARY KEY, nota VARCHAR(30), largo MEDIUMTEXT, datos BLOB, "
                            "monto DECIMAL(12,2))"));
    raw.exec(QStringLiteral(
        "INSERT INTO muchas SELECT seq, IF(seq % 7 = 0, NULL, CONCAT('n''', seq, '\\\\')), "
        "IF(seq % 401 = 0, REPEAT('ñ', 6000 + seq), IF(seq % 3 = 0, NULL, CONCAT('t', seq))), "
        "IF(seq % 997 = 0, REPEAT(x'00FF', 3000), IF(seq % 2 = 0, x'0A0D', NULL)), seq / 4 FROM seq_1_to_3000"));
    QTemporaryDir dir;
    auto cn = openConnection(db().connectionString());
    const QString queries[] = {QStringLiteral("SELECT * FROM muchas ORDER BY id"),
                               QStringLiteral("SELECT * FROM guardado ORDER BY id"),
                               QStringLiteral("SELECT id, nota FROM muchas WHERE id < 0"),
                               // Every type but FLOAT: a stream writes these rows from their text.
                               QStringLiteral("SELECT id, ti, bi, db, de, da, tm, dt, vc, tx, bl, bt, `con espacio`, dw "
                                              "FROM guardado ORDER BY id")};
    int n = 0;
    // Saved through a stream, the file is the driver's to the byte.
    auto stream = openConnection(db().connectionString(), true);
    ASSERT_TRUE(stream->streaming());
    for (const ConnectionPtr& saver : {cn, stream})
    for (const QString& sql : queries) {
        for (int format : {adPersistADTG, adPersistXML}) {
            SCOPED_TRACE(sql.toStdString() + (format == adPersistXML ? " XML" : " DAT") + (saver == stream ? " stream" : ""));
            const QString streamed = dir.filePath(QStringLiteral("s%1").arg(++n));
            const QString saved = dir.filePath(QStringLiteral("r%1").arg(n));
            const long long rows = saver->SaveQuery(sql, streamed, format);
            auto rs = openRs(cn, sql);
            rs->Save(saved, format);
            EXPECT_EQ(rows, rs->RecordCount());
            const QByteArray a = fileBytes(streamed);
            EXPECT_FALSE(a.isEmpty());
            EXPECT_TRUE(a == fileBytes(saved)) << "sizes " << a.size() << " / " << fileBytes(saved).size();
        }
    }
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM muchas WHERE LENGTH(largo) > 4096")), QStringLiteral("7"));

    // A FLOAT after the first row of a block arrives whole (the driver garbles row arrays of floats).
    auto floats = openRs(cn, QStringLiteral("SELECT fl FROM guardado ORDER BY id"));
    floats->MoveLast();
    EXPECT_EQ(floats->Fields()[0].Value().cDbl(), double(-1e30f));

    // An existing file is never overwritten, and a failed query leaves no file behind.
    const QString taken = dir.filePath(QStringLiteral("s1"));
    const QByteArray before = fileBytes(taken);
    EXPECT_EQ(errorNumber([&] { cn->SaveQuery(queries[1], taken, adPersistADTG); }), adErrFileExists);
    EXPECT_TRUE(fileBytes(taken) == before);
    const QString missing = dir.filePath(QStringLiteral("nada.DAT"));
    EXPECT_THROW(cn->SaveQuery(QStringLiteral("SELECT * FROM no_existe"), missing, adPersistADTG), AdoError);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("nada*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// A query saved in pieces along its key gives the file of the whole query in key order: keys of
// one or two columns, texts with quotes, backslashes and letters that sort without case, pieces
// of one row and pieces that end exactly at the last row.
TEST_F(PersistTest, SavingAQueryInPiecesGivesTheWholeQuerysFile) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE partes (grupo VARCHAR(20), n INT, valor DECIMAL(10,2), PRIMARY KEY (grupo, n))"));
    raw.exec(QStringLiteral("INSERT INTO partes SELECT ELT(1 + seq % 5, 'a''b', 'A\\\\', 'ñu', 'Zeta', 'b'), seq, seq / 3 "
                            "FROM seq_1_to_40"));
    QTemporaryDir dir;
    int k = 0;
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "stream" : "driver");
    auto cn = openConnection(db().connectionString(), streaming);
    struct Caso {
        const char* select;
        QStringList key;
        const char* whole;
    } casos[] = {
        {"SELECT grupo, n, valor FROM partes", {"grupo", "n"}, "SELECT grupo, n, valor FROM partes ORDER BY grupo, n"},
        {"SELECT n, CAST(valor AS CHAR) AS valor FROM partes", {"n"},
         "SELECT n, CAST(valor AS CHAR) AS valor FROM partes ORDER BY n"},
    };
    for (const auto& c : casos)
        for (int rows : {1, 3, 8, 100}) {
            SCOPED_TRACE(std::string(c.select) + " by " + std::to_string(rows));
            const QString pieces = dir.filePath(QStringLiteral("p%1").arg(++k));
            const QString whole = dir.filePath(QStringLiteral("w%1").arg(k));
            const Connection::KeyedQuery q{
                .select = QString::fromUtf8(c.select), .table = QStringLiteral("`partes`"), .key = c.key, .rows = rows};
            const long long n = cn->SaveQuery(q, pieces, adPersistADTG);
            cn->SaveQuery(QString::fromUtf8(c.whole), whole, adPersistADTG);
            EXPECT_EQ(n, 40);
            EXPECT_TRUE(fileBytes(pieces) == fileBytes(whole));
        }
  }
}

// Decimals and dates converted to text by the query are read by a stream unconverted, from the
// plain query, and give the converted query's file to the byte: zero and impossible dates,
// fractions, zero fill, negatives, nulls, whole and in pieces. A FLOAT keeps the converted query.
TEST_F(PersistTest, AStreamReadsConvertedColumnsFromThePlainQuery) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("SET SESSION sql_mode = ''"));
    raw.exec(QStringLiteral("CREATE TABLE textos (id INT PRIMARY KEY, de DECIMAL(14,4), z DECIMAL(10,2) ZEROFILL, "
                            "dt DATETIME, d6 DATETIME(6), ts TIMESTAMP NULL, da DATE, fl FLOAT)"));
    raw.exec(QStringLiteral(
        "INSERT INTO textos VALUES (1, -0.0001, 1.5, '0000-00-00 00:00:00', '2020-01-02 03:04:05.123456', "
        "'2020-05-05 10:00:00', '0000-00-00', 0.1), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(3, 123456789.1234, 99999999.99, '2020-00-15 00:00:00', '1000-01-01 00:00:00.000001', '1970-01-01 00:00:01', "
        "'2020-02-30', -1e30), (4, 0, 0, '9999-12-31 23:59:59', '2020-00-00 00:00:00', NULL, '2020-00-15', 3)"));
    const QString converted = QStringLiteral(
        "SELECT id, CAST(de AS CHAR) AS de, CAST(z AS CHAR) AS z, CAST(dt AS CHAR) AS dt, CAST(d6 AS CHAR) AS d6, "
        "CAST(ts AS CHAR) AS ts, CAST(da AS CHAR) AS da FROM textos");
    const QString plain = QStringLiteral("SELECT id, de, z, dt, d6, ts, da FROM textos");
    QTemporaryDir dir;
    auto driver = openConnection(db().connectionString());
    auto stream = openConnection(db().connectionString(), true);
    ASSERT_TRUE(stream->streaming());
    const QString expected = dir.filePath(QStringLiteral("driver"));
    driver->SaveQuery(converted + QStringLiteral(" ORDER BY id"), expected, adPersistADTG);
    const QString whole = dir.filePath(QStringLiteral("whole")), pieces = dir.filePath(QStringLiteral("pieces"));
    EXPECT_EQ(stream->SaveQuery(converted + QStringLiteral(" ORDER BY id"), whole, adPersistADTG, plain + QStringLiteral(" ORDER BY id")), 4);
    EXPECT_EQ(stream->SaveQuery(Connection::KeyedQuery{converted, QStringLiteral("`textos`"), {QStringLiteral("id")}, 2, plain},
                                pieces, adPersistADTG),
              4);
    EXPECT_TRUE(fileBytes(whole) == fileBytes(expected));
    EXPECT_TRUE(fileBytes(pieces) == fileBytes(expected));

    // The rows are the plain query's on a stream and the converted query's on the driver; with a
    // FLOAT among the columns, the converted query's on both.
    auto rowsSaved = [&](const ConnectionPtr& cn, const QString& columns, const char* name) {
        return cn->SaveQuery(QStringLiteral("SELECT ") + columns + QStringLiteral(", CAST(de AS CHAR) AS de FROM textos"),
                             dir.filePath(QString::fromLatin1(name)), adPersistADTG,
                             QStringLiteral("SELECT ") + columns + QStringLiteral(", de FROM textos WHERE id < 3"));
    };
    EXPECT_EQ(rowsSaved(stream, QStringLiteral("id"), "s"), 2);
    EXPECT_EQ(rowsSaved(driver, QStringLiteral("id"), "d"), 4);
    EXPECT_EQ(rowsSaved(stream, QStringLiteral("id, fl"), "sf"), 4);
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("sf"))) == fileBytes([&] {
        const QString f = dir.filePath(QStringLiteral("df"));
        driver->SaveQuery(QStringLiteral("SELECT id, fl, CAST(de AS CHAR) AS de FROM textos"), f, adPersistADTG);
        return f;
    }()));
}

// Ranges of a key saved apart (an empty one among them) and joined in order give the file of
// the whole query; a damaged piece or a piece of other fields is refused and leaves no file.
TEST_F(PersistTest, RangesSavedApartJoinIntoTheWholeQuerysFile) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE rangos (n INT PRIMARY KEY, t VARCHAR(20), b MEDIUMBLOB)"));
    raw.exec(QStringLiteral("INSERT INTO rangos SELECT seq, IF(seq % 4 = 0, NULL, CONCAT('t''', seq)), "
                            "IF(seq % 9 = 0, REPEAT(x'00FF', 200000), NULL) FROM seq_1_to_60"));
    QTemporaryDir dir;
    auto cn = openConnection(db().connectionString());
    const QString select = QStringLiteral("SELECT n, t, b FROM rangos");
    const QString whole = dir.filePath(QStringLiteral("whole"));
    cn->SaveQuery(select + QStringLiteral(" ORDER BY n"), whole, adPersistADTG);
    QStringList parts;
    long long rows = 0;
    for (const char* where : {"`rangos`.`n` < 10", "`rangos`.`n` >= 10 AND `rangos`.`n` < 10",
                              "`rangos`.`n` >= 10 AND `rangos`.`n` < 33", "`rangos`.`n` >= 33"}) {
        parts << dir.filePath(QStringLiteral("part%1").arg(parts.size()));
        // The range under the table's name: the server merges it into one read along the key.
        const QString range = QStringLiteral("SELECT n, t, b FROM (SELECT * FROM `rangos` WHERE %1) AS `rangos`").arg(QString::fromUtf8(where));
        rows += cn->SaveQuery(Connection::KeyedQuery{.select = range, .table = QStringLiteral("`rangos`"), .key = {QStringLiteral("n")}, .rows = 7}, parts.last(),
                              adPersistADTG);
    }
    EXPECT_EQ(rows, 60);
    const QString joined = dir.filePath(QStringLiteral("joined"));
    joinRowFiles(parts, joined);
    EXPECT_TRUE(fileBytes(joined) == fileBytes(whole)) << "sizes " << fileBytes(joined).size() << " / " << fileBytes(whole).size();

    const QString other = dir.filePath(QStringLiteral("other"));
    cn->SaveQuery(QStringLiteral("SELECT n, t FROM rangos"), other, adPersistADTG);
    QFile damaged(parts[2]);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(damaged.size() - 100);
    damaged.write("x");
    damaged.close();
    for (const QStringList& bad : {QStringList{parts[0], other}, parts}) {
        const QString out = dir.filePath(QStringLiteral("bad"));
        EXPECT_EQ(errorNumber([&] { joinRowFiles(bad, out); }), adErrFileFormat);
        EXPECT_FALSE(QFile::exists(out));
    }
}

// A file saved as scratch (for a piece joined later) is the file a kept save gives, and like it
// never overwrites a file nor leaves one behind when its query fails.
TEST_F(PersistTest, ScratchFilesAreTheKeptFilesAndLeaveNothingBehind) {
    QTemporaryDir dir;
    auto cn = openConnection(db().connectionString());
    const QString sql = QStringLiteral("SELECT * FROM guardado ORDER BY id");
    const QString kept = dir.filePath(QStringLiteral("kept")), scratch = dir.filePath(QStringLiteral("scratch"));
    cn->SaveQuery(sql, kept, adPersistADTG);
    {
        ScratchRowFiles pieces;
        EXPECT_EQ(cn->SaveQuery(sql, scratch, adPersistADTG), 3);
        EXPECT_EQ(errorNumber([&] { cn->SaveQuery(sql, kept, adPersistADTG); }), adErrFileExists);
        EXPECT_THROW(cn->SaveQuery(QStringLiteral("SELECT * FROM no_existe"), dir.filePath(QStringLiteral("nada")), adPersistADTG),
                     AdoError);
    }
    EXPECT_TRUE(fileBytes(scratch) == fileBytes(kept));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({QStringLiteral("kept"), QStringLiteral("scratch")}));
}

// The row files' checksum is the CRC-32 of zlib and gzip at every length and alignment, and the
// same carried over pieces as over the whole: checked against the bit-by-bit definition.
TEST(RowFileChecksum, IsTheStandardCrcAtEveryLengthAndInPieces) {
    const auto reference = [](std::uint32_t crc, const unsigned char* p, std::size_t n) {
        crc = ~crc;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= p[i];
            for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    std::mt19937 random(7);
    std::vector<unsigned char> bytes(70000);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u);
    for (std::size_t n = 0; n <= 300; ++n)
        for (const std::size_t at : {0, 1, 15}) {
            const std::uint32_t start = random();
            ASSERT_EQ(crc32Update(start, bytes.data() + at, n), reference(start, bytes.data() + at, n)) << n << " at " << at;
        }
    const std::uint32_t whole = reference(0, bytes.data(), bytes.size());
    EXPECT_EQ(crc32Update(0, bytes.data(), bytes.size()), whole);
    std::uint32_t pieces = 0;
    for (std::size_t at = 0, k = 1; at < bytes.size(); at += k, k = k * 3 + 1)
        pieces = crc32Update(pieces, bytes.data() + at, std::min(k, bytes.size() - at));
    EXPECT_EQ(pieces, whole);
}
