#pragma once
// A display list: one row per drawn item (text, line, arc, picture), kept in memory with the 21
// fields of the layout below. A page filter shows the rows of one page without a scan of all
// rows; a copy can be filtered on its texts.
#include "RowSource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace telvar::reportctl {

class DisplayList : public RowSource {
public:
    enum Field { ID, Pagina, Tipo, Dato, DatoSF, Alin, Font, Ancho, Alto, Formato, Size, X1, Y1, X2, Y2,
                 DrawStyle, DrawWidth, Color, Radio, Variable, Angulo, FieldCount };
    using Row = std::array<Variant, FieldCount>;

    // A row whose fields are all null.
    static Row nullRow();
    // Appends a row; the text fields longer than their defined size raise 6 and nothing is added.
    void append(Row row);
    // All rows, whatever the filter.
    int totalCount() const { return static_cast<int>(rows_.size()); }
    const Row& row(int index) const { return rows_[index]; }

    // The rows of one page ("Pagina = n"); clearFilter shows all again. Both go to the first row.
    void setPageFilter(int page);
    void clearFilter();
    // An independent copy whose rows are those whose Dato contains text (any letter case); each
    // keeps its position in this list (sourcePosition, from 1).
    std::shared_ptr<DisplayList> copyContaining(const QString& text) const;
    int sourcePosition() const;

    // Cursor over the visible rows.
    int recordCount() const override;
    bool bof() const override { return current_ < 0 || recordCount() == 0; }
    bool eof() const override { return current_ >= recordCount() || recordCount() == 0; }
    void setAbsolutePosition(int position) override;
    void moveFirst() { current_ = 0; }
    void moveNext() { if (current_ < recordCount()) ++current_; }
    int fieldCount() const override { return FieldCount; }
    QString fieldName(int index) const override;
    Variant value(int index) const override;
    using RowSource::value;
    const Row& currentRow() const;

    static int fieldIndex(const QString& name);

private:
    int visibleIndex(int i) const { return filtered_ ? (*filter_)[i] : i; }

    std::vector<Row> rows_;
    std::vector<int> sources_;  // position in the list a copy came from
    QHash<int, std::vector<int>> byPage_;
    bool filtered_ = false;
    const std::vector<int>* filter_ = nullptr;
    int current_ = 0;
};

} // namespace telvar::reportctl
