#include "DisplayList.h"

#include "VbError.h"

namespace telvar::reportctl {

namespace {

const char* const kNames[DisplayList::FieldCount] = {
    "ID", "Pagina", "Tipo", "Dato", "DatoSF", "Alin", "Font", "Ancho", "Alto", "Formato", "Size",
    "X1", "Y1", "X2", "Y2", "DrawStyle", "DrawWidth", "Color", "Radio", "Variable", "Angulo"};

// Defined sizes of the text fields.
const std::pair<DisplayList::Field, int> kSizes[] = {
    {DisplayList::ID, 10}, {DisplayList::Tipo, 20}, {DisplayList::Dato, 1000}, {DisplayList::DatoSF, 1000},
    {DisplayList::Font, 4}, {DisplayList::Formato, 40}, {DisplayList::Variable, 40}};

const std::vector<int> kNone;

} // namespace

DisplayList::Row DisplayList::nullRow() {
    Row r;
    r.fill(Variant::null());
    return r;
}

void DisplayList::append(Row row) {
    for (const auto& [field, size] : kSizes)
        if (row[field].isString() && row[field].stringValue().size() > size)
            throw VbError(-2147217887, QStringLiteral("Multiple-step operation generated errors. Check each status value."));
    const int page = row[Pagina].isNull() || row[Pagina].isEmpty() ? 0 : row[Pagina].cLng();
    byPage_[page].push_back(static_cast<int>(rows_.size()));
    rows_.push_back(std::move(row));
}

void DisplayList::setPageFilter(int page) {
    const auto it = byPage_.constFind(page);
    filter_ = it == byPage_.cend() ? &kNone : &*it;
    filtered_ = true;
    current_ = 0;
}

void DisplayList::clearFilter() {
    filtered_ = false;
    filter_ = nullptr;
    current_ = 0;
}

std::shared_ptr<DisplayList> DisplayList::copyContaining(const QString& text) const {
    auto copy = std::make_shared<DisplayList>();
    for (int i = 0; i < totalCount(); ++i) {
        const Variant& d = rows_[i][Dato];
        if (!d.isString() || !d.stringValue().contains(text, Qt::CaseInsensitive)) continue;
        copy->append(rows_[i]);
        copy->sources_.push_back(sources_.empty() ? i + 1 : sources_[i]);
    }
    return copy;
}

int DisplayList::sourcePosition() const {
    const int i = visibleIndex(current_);
    return sources_.empty() ? i + 1 : sources_[i];
}

int DisplayList::recordCount() const {
    return filtered_ ? static_cast<int>(filter_->size()) : totalCount();
}

void DisplayList::setAbsolutePosition(int position) {
    if (position < 1 || position > recordCount())
        throw VbError(3001, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    current_ = position - 1;
}

QString DisplayList::fieldName(int index) const {
    return index >= 0 && index < FieldCount ? QString::fromLatin1(kNames[index]) : QString();
}

const DisplayList::Row& DisplayList::currentRow() const {
    if (bof() || eof())
        throw VbError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
    return rows_[visibleIndex(current_)];
}

Variant DisplayList::value(int index) const {
    if (index < 0 || index >= FieldCount)
        throw VbError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return currentRow()[index];
}

int DisplayList::fieldIndex(const QString& name) {
    for (int i = 0; i < FieldCount; ++i)
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace telvar::reportctl
