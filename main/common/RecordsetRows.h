#pragma once
// A recordset of the program seen through the report library's row interface, so the library
// reads the companies and a report's data row without knowing the database layer. The rows are
// the recordset's own: moving here moves the recordset.
#include "Recordset.h"
#include "RowSource.h"

namespace telvar {

class RecordsetRows : public reportctl::RowSource {
public:
    explicit RecordsetRows(ado::RecordsetPtr rs) : rs_(std::move(rs)) {}

    int recordCount() const override;
    bool bof() const override;
    bool eof() const override;
    void setAbsolutePosition(int position) override;
    int fieldCount() const override;
    QString fieldName(int index) const override;
    Variant value(int index) const override;
    using RowSource::value;

    const ado::RecordsetPtr& recordset() const { return rs_; }

private:
    ado::RecordsetPtr rs_;
};

} // namespace telvar
