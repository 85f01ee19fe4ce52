#include "RowMerge.h"

#include <QHash>
#include <QSet>
#include <vector>

#include "AdoEnums.h"

namespace telvar::ado {

namespace {

int FieldIndex(Recordset& rs, const QString& name) {
    auto f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i)
        if (f.Item(i).Name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

bool MergeRows(Recordset& held, const QStringList& keys, Recordset& rows, const QString& keyField, const QStringList& order,
               long long rowCount) {
    if (held.State() != adStateOpen || rows.State() != adStateOpen) return false;
    if (held.LockType() == adLockReadOnly || held.LockType() == adLockBatchOptimistic || held.EditMode() != adEditNone ||
        !held.Sort().isEmpty())
        return false;
    const Variant filter = held.Filter();
    if (filter.isString() ? !filter.stringValue().isEmpty() : filter.toText() != u"0") return false;
    const int kf = FieldIndex(held, keyField);
    const int n = held.Fields().Count();
    if (kf < 0 || rows.Fields().Count() < n) return false;
    std::vector<int> sourceField(std::size_t(n), -1);
    for (int f = 0; f < n; ++f)
        if ((sourceField[std::size_t(f)] = FieldIndex(rows, held.Fields().Item(f).Name())) < 0) return false;

    const QSet<QString> touched(keys.cbegin(), keys.cend());
    // The rows read, by key: only keys asked for, each once.
    QHash<QString, std::vector<Variant>> readRows;
    QStringList added;
    if (rows.RecordCount() > 0) rows.MoveFirst();
    for (long long taken = 0; !rows.isEOF() && (rowCount < 0 || taken < rowCount); rows.MoveNext(), ++taken) {
        const Variant k = rows.Fields().Item(sourceField[std::size_t(kf)]).Value();
        if (k.isNull()) return false;
        const QString t = k.toText();
        if (!touched.contains(t) || readRows.contains(t)) return false;
        std::vector<Variant> values(static_cast<std::size_t>(n));
        for (int f = 0; f < n; ++f) values[std::size_t(f)] = rows.Fields().Item(sourceField[std::size_t(f)]).Value();
        readRows.insert(t, std::move(values));
    }
    const Variant current = held.isBOF() || held.isEOF() ? Variant() : held.Fields().Item(kf).Value();
    // Without its connection the recordset keeps its edits to itself.
    const ConnectionPtr connection = held.ActiveConnection();
    const auto take = [&](const std::vector<Variant>& values) {
        for (int f = 0; f < n; ++f) held.Fields().Item(f).setValue(values[std::size_t(f)]);
        held.Update();
    };
    // The save of a new line: the source places it after every held row. The held keys are
    // compared as stored, without making a text of each (a save would otherwise decode every
    // line's key); anything else, or a key that is not a stored text, goes the long way below.
    if (keys.size() == 1 && readRows.size() == 1 && order.size() == held.viewCount() + 1 && order.back() == keys.front()) {
        const ViewRows stored = [&] {
            const RecordsetPtr view = held.Clone();
            return view->viewCount() > 0 ? view->GetRowsShared() : ViewRows();
        }();
        bool same = stored.count() == held.viewCount();
        qsizetype at = -1;
        const QString currentKey = current.isEmpty() ? QString() : current.toText();
        QSet<QStringView> seen;
        seen.reserve(order.size());
        for (qsizetype i = 0; same && i < stored.count(); ++i) {
            const auto k = stored.textBytes(i, kf);
            same = k && order[i] != keys.front() && QAnyStringView::equal(QUtf8StringView(*k), order[i]);
            if (same && at < 0 && !current.isEmpty() && order[i] == currentKey) at = i;
        }
        for (qsizetype i = 0; same && i < order.size(); ++i) seen.insert(order[i]);
        // A key held twice: the long way refuses it.
        if (same && seen.size() != order.size()) return false;
        if (same) {
            held.setActiveConnection(nullptr);
            try {
                held.AddNew();
                take(readRows.cbegin().value());
            } catch (const std::exception&) {
                if (held.EditMode() != adEditNone) held.CancelUpdate();
                held.setActiveConnection(connection);
                return false;
            }
            held.setActiveConnection(connection);
            if (at >= 0) held.setAbsolutePosition(at + 1);
            else held.MoveFirst();
            return true;
        }
    }
    // The held rows but those gone must stand in `order`'s order once the new ones are left out;
    // each new one then goes to its place in it.
    // The view's keys, kept as the view changes below: each value is decoded once.
    QStringList heldKeys, kept, others;
    QSet<QString> heldSet;
    heldKeys.reserve(held.viewCount() + 1);
    heldSet.reserve(held.viewCount());
    for (long long i = 0; i < held.viewCount(); ++i) {
        const Variant k = held.valueAt(i, kf);
        if (k.isNull()) return false;
        heldKeys << k.toText();
        heldSet.insert(heldKeys.back());
    }
    for (const QString& k : heldKeys)
        if (!touched.contains(k) || readRows.contains(k)) kept << k;
    qsizetype firstAdded = -1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (readRows.contains(order[i]) && !heldSet.contains(order[i])) {
            if (firstAdded < 0) firstAdded = i;
            added << order[i];
        } else {
            others << order[i];
        }
    }
    // Held keys are unique, so a key `order` repeats shows as a difference or as a new key twice.
    if (kept != others || heldSet.size() != heldKeys.size() || QSet<QString>(added.cbegin(), added.cend()).size() != added.size())
        return false;
    for (auto it = readRows.cbegin(); it != readRows.cend(); ++it)
        if (!order.contains(it.key())) return false;

    held.setActiveConnection(nullptr);
    try {
        for (const QString& k : keys) {
            const qsizetype i = heldKeys.indexOf(k);
            if (i < 0) continue;
            held.setAbsolutePosition(i + 1);
            if (const auto it = readRows.constFind(k); it != readRows.cend()) {
                take(*it);
            } else {
                held.Delete();
                heldKeys.removeAt(i);
            }
        }
        // Rows are only added at the end: the held rows from the first new row's place on are
        // taken out and added again after it, in `order`'s order, with the values they hold (a
        // new row at the end moves none). Their stored rows stay for views taken before.
        if (firstAdded >= 0) {
            QHash<QString, std::vector<Variant>> moved;
            while (held.viewCount() > firstAdded) {
                held.setAbsolutePosition(firstAdded + 1);
                std::vector<Variant> values(static_cast<std::size_t>(n));
                for (int f = 0; f < n; ++f) values[std::size_t(f)] = held.Fields().Item(f).Value();
                moved.insert(values[std::size_t(kf)].toText(), std::move(values));
                held.Delete();
            }
            heldKeys.resize(firstAdded);
            for (qsizetype i = firstAdded; i < order.size(); ++i) {
                held.AddNew();
                const auto it = moved.constFind(order[i]);
                take(it != moved.cend() ? *it : readRows.value(order[i]));
                heldKeys << order[i];
            }
        }
    } catch (const std::exception&) {
        // A value the field does not take: the caller reads every row again.
        if (held.EditMode() != adEditNone) held.CancelUpdate();
        held.setActiveConnection(connection);
        return false;
    }
    held.setActiveConnection(connection);
    const qsizetype i = current.isEmpty() ? -1 : heldKeys.indexOf(current.toText());
    if (held.RecordCount() > 0) {
        if (i >= 0) held.setAbsolutePosition(i + 1);
        else held.MoveFirst();
    }
    return true;
}

}  // namespace telvar::ado
