#pragma once
// A recordset as the report library reads rows: the companies for header placeholders and the
// report data for the document's variables.
#include "Fields.h"
#include "Recordset.h"
#include "RowSource.h"

namespace telvar::reports {

class RecordsetRows : public reportctl::RowSource {
public:
    explicit RecordsetRows(ado::RecordsetPtr rs) : rs_(std::move(rs)) {}
    int recordCount() const override { return static_cast<int>(rs_->RecordCount()); }
    bool bof() const override { return rs_->isBOF(); }
    bool eof() const override { return rs_->isEOF(); }
    void setAbsolutePosition(int position) override { rs_->setAbsolutePosition(position); }
    int fieldCount() const override { return rs_->Fields().Count(); }
    QString fieldName(int index) const override { return rs_->Fields()[index].Name(); }
    Variant value(int index) const override { return rs_->Fields()[index].Value(); }
    using RowSource::value;

private:
    ado::RecordsetPtr rs_;
};

}  // namespace telvar::reports
