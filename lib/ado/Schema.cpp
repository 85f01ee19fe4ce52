// The connection's catalogue: tables and columns of a database, as the platform lists them.
#include "AdoError.h"
#include "Connection.h"
#include "RecordStore.h"
#include "Recordset.h"

namespace telvar::ado {

namespace {

// Type code of a server column type ("int", "varchar", ...), as a query would report it.
int typeCode(const QString& dataType, const QString& columnType) {
    const QString t = dataType.toLower();
    const bool uns = columnType.contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
    if (t == QLatin1String("tinyint")) return uns ? adUnsignedTinyInt : adTinyInt;
    if (t == QLatin1String("smallint")) return uns ? adUnsignedSmallInt : adSmallInt;
    if (t == QLatin1String("mediumint") || t == QLatin1String("int") || t == QLatin1String("integer"))
        return uns ? adUnsignedInt : adInteger;
    if (t == QLatin1String("bigint")) return uns ? adUnsignedBigInt : adBigInt;
    if (t == QLatin1String("float")) return adSingle;
    if (t == QLatin1String("double") || t == QLatin1String("real")) return adDouble;
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric")) return adNumeric;
    if (t == QLatin1String("date")) return adDBDate;
    if (t == QLatin1String("time")) return adDBTime;
    if (t == QLatin1String("datetime") || t == QLatin1String("timestamp")) return adDBTimeStamp;
    if (t == QLatin1String("year")) return adUnsignedSmallInt;
    if (t == QLatin1String("bit")) return columnType.compare(QLatin1String("bit(1)"), Qt::CaseInsensitive) == 0 ? adBoolean : adVarBinary;
    if (t == QLatin1String("char")) return adChar;
    if (t.endsWith(QLatin1String("text")) || t == QLatin1String("json") || t == QLatin1String("longtext")) return adLongVarChar;
    if (t == QLatin1String("binary")) return adBinary;
    if (t == QLatin1String("varbinary")) return adVarBinary;
    if (t.endsWith(QLatin1String("blob"))) return adLongVarBinary;
    return adVarChar;
}

}  // namespace

RecordsetPtr Connection::OpenSchema(int schema, const QStringList& restrictions) {
    requireOpen();
    auto arg = [&](int i) { return i < restrictions.size() ? restrictions[i].trimmed() : QString(); };
    QList<ParamValue> params;
    QString where;
    if (!arg(0).isEmpty()) {
        where = QStringLiteral("TABLE_SCHEMA = ?");
        params << ParamValue::of(Variant(arg(0)));
    } else {
        where = QStringLiteral("TABLE_SCHEMA = DATABASE()");
    }
    if (!arg(2).isEmpty()) {
        where += QStringLiteral(" AND TABLE_NAME = ?");
        params << ParamValue::of(Variant(arg(2)));
    }
    auto store = std::make_shared<RecordStore>();
    if (schema == adSchemaTables) {
        QString sql = QStringLiteral(
                          "SELECT TABLE_SCHEMA AS TABLE_CATALOG, CAST(NULL AS CHAR(64)) AS TABLE_SCHEMA, TABLE_NAME, "
                          "CASE TABLE_TYPE WHEN 'BASE TABLE' THEN 'TABLE' WHEN 'SYSTEM VIEW' THEN 'SYSTEM TABLE' ELSE TABLE_TYPE END "
                          "AS TABLE_TYPE, TABLE_COMMENT AS DESCRIPTION, CREATE_TIME AS DATE_CREATED, UPDATE_TIME AS DATE_MODIFIED "
                          "FROM information_schema.TABLES WHERE ") + where;
        if (!arg(3).isEmpty()) {
            sql += QStringLiteral(" AND CASE TABLE_TYPE WHEN 'BASE TABLE' THEN 'TABLE' WHEN 'SYSTEM VIEW' THEN 'SYSTEM TABLE' "
                                  "ELSE TABLE_TYPE END = ?");
            params << ParamValue::of(Variant(arg(3)));
        }
        sql += QStringLiteral(" ORDER BY TABLE_TYPE, TABLE_NAME");
        fetchQuery(sql, *store, params);
        return Recordset::fromStore(store, shared_from_this(), QString(), adLockReadOnly);
    }
    if (schema == adSchemaColumns) {
        if (!arg(3).isEmpty()) {
            where += QStringLiteral(" AND COLUMN_NAME = ?");
            params << ParamValue::of(Variant(arg(3)));
        }
        RecordStore raw;
        fetchQuery(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, "
                                  "IS_NULLABLE, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                                  "NUMERIC_SCALE FROM information_schema.COLUMNS WHERE ") +
                       where + QStringLiteral(" ORDER BY TABLE_NAME, ORDINAL_POSITION"),
                   raw, params);
        auto rs = Recordset::create();
        auto f = rs->Fields();
        f.Append(QStringLiteral("TABLE_CATALOG"), adVarChar, 64);
        f.Append(QStringLiteral("TABLE_SCHEMA"), adVarChar, 64);
        f.Append(QStringLiteral("TABLE_NAME"), adVarChar, 64);
        f.Append(QStringLiteral("COLUMN_NAME"), adVarChar, 64);
        f.Append(QStringLiteral("ORDINAL_POSITION"), adUnsignedInt);
        f.Append(QStringLiteral("COLUMN_HASDEFAULT"), adBoolean);
        f.Append(QStringLiteral("COLUMN_DEFAULT"), adLongVarChar);
        f.Append(QStringLiteral("IS_NULLABLE"), adBoolean);
        f.Append(QStringLiteral("DATA_TYPE"), adUnsignedSmallInt);
        f.Append(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), adUnsignedInt);
        f.Append(QStringLiteral("NUMERIC_PRECISION"), adUnsignedSmallInt);
        f.Append(QStringLiteral("NUMERIC_SCALE"), adSmallInt);
        f.Append(QStringLiteral("COLUMN_TYPE"), adVarChar, 255);
        rs->setLockType(adLockBatchOptimistic);
        rs->Open();
        for (const auto& r : raw.records) {
            const std::uint32_t row = r.cur;
            const QString dflt = raw.text(4, row);
            const bool hasDefault = !raw.isNull(4, row) && dflt.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0;
            rs->AddNew();
            f.Item(0).setValue(raw.value(0, row));
            f.Item(2).setValue(raw.value(1, row));
            f.Item(3).setValue(raw.value(2, row));
            f.Item(4).setValue(raw.value(3, row));
            f.Item(5).setValue(Variant(hasDefault));
            if (hasDefault) f.Item(6).setValue(Variant(dflt));
            f.Item(7).setValue(Variant(raw.text(5, row) == QLatin1String("YES")));
            f.Item(8).setValue(Variant(typeCode(raw.text(6, row), raw.text(7, row))));
            f.Item(9).setValue(raw.value(8, row));
            f.Item(10).setValue(raw.value(9, row));
            f.Item(11).setValue(raw.value(10, row));
            f.Item(12).setValue(raw.value(7, row));
            rs->Update();
        }
        // A catalogue is read, not edited: its rows carry no pending changes.
        auto out = rs->copy(false, adLockReadOnly);
        out->MoveFirst();
        return out;
    }
    raise(adErrFeatureNotAvailable, QStringLiteral("esquema %1").arg(schema));
}

}  // namespace telvar::ado
