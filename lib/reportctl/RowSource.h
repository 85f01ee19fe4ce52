#pragma once
// Rows of a recordset as the report library reads them: the companies recordset the host hands
// over and the data row of a report. The host wraps its own recordsets in this interface; the
// library never opens a connection.
#include "Variant.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>

namespace telvar::reportctl {

class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int recordCount() const = 0;
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;
    // Moves to the row at a position from 1.
    virtual void setAbsolutePosition(int position) = 0;
    virtual int fieldCount() const = 0;
    // Name of the field at a position from 0.
    virtual QString fieldName(int index) const = 0;
    // Value of a field in the current row; error 3021 without a current row.
    virtual Variant value(int index) const = 0;

    // Value of a field by name (any letter case); error 3265 for a field that is not there.
    Variant value(const QString& name) const;
};

// How the host hands a row source over through a property of the control.
using RowSourcePtr = std::shared_ptr<RowSource>;

// Rows held in memory: a copy the host fills from its recordset, or a test's fixture.
class TableRows : public RowSource {
public:
    TableRows(QStringList fields, QList<QList<Variant>> rows);

    int recordCount() const override { return static_cast<int>(rows_.size()); }
    bool bof() const override { return current_ < 0 || rows_.isEmpty(); }
    bool eof() const override { return current_ >= rows_.size() || rows_.isEmpty(); }
    void setAbsolutePosition(int position) override;
    int fieldCount() const override { return static_cast<int>(fields_.size()); }
    QString fieldName(int index) const override { return fields_.value(index); }
    Variant value(int index) const override;
    using RowSource::value;

    // Position from 1; 0 before the first row, recordCount() + 1 after the last.
    int absolutePosition() const { return current_ + 1; }
    void moveFirst() { current_ = 0; }
    void moveNext() { if (current_ < rows_.size()) ++current_; }

private:
    QStringList fields_;
    QList<QList<Variant>> rows_;
    int current_ = 0;
};

} // namespace telvar::reportctl

Q_DECLARE_METATYPE(telvar::reportctl::RowSourcePtr)
