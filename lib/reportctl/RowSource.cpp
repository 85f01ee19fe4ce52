#include "RowSource.h"

#include "VbError.h"

namespace telvar::reportctl {

Variant RowSource::value(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return value(i);
    throw VbError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

TableRows::TableRows(QStringList fields, QList<QList<Variant>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

void TableRows::setAbsolutePosition(int position) {
    if (position < 1 || position > rows_.size())
        throw VbError(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    current_ = position - 1;
}

Variant TableRows::value(int index) const {
    if (current_ < 0 || current_ >= rows_.size())
        throw VbError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
    if (index < 0 || index >= fields_.size())
        throw VbError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return rows_[current_].value(index);
}

} // namespace telvar::reportctl
