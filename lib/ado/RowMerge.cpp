#include "RowMerge.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "AdoEnums.h"

namespace telvar::ado {

namespace {

// `hint` first: the rows read again come with the held fields in their order, named alike.
int FieldIndex(Recordset& rs, const QString& name, int hint = -1) {
    auto f = rs.Fields();
    if (hint >= 0 && hint < f.Count()) {
        const QString held = f.Item(hint).Name();
        if (held == name || held.compare(name, Qt::CaseInsensitive) == 0) return hint;
    }
    for (int i = 0; i < f.Count(); ++i)
        if (f.Item(i).Name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// What both ways of merging need: the key field, the fields, the rows read by key and the
// held row the cursor is on.
struct Leidas {
    int kf = -1, n = 0;
    QSet<QString> touched;
    QHash<QString, std::vector<Variant>> readRows;
    Variant current;
};

// The checks every merge passes and the rows read; false when no merge can be made.
bool Preparar(Recordset& held, const QStringList& keys, Recordset& rows, const QString& keyField, long long rowCount, Leidas& l) {
    if (held.State() != adStateOpen || rows.State() != adStateOpen) return false;
    if (held.LockType() == adLockReadOnly || held.LockType() == adLockBatchOptimistic || held.EditMode() != adEditNone ||
        !held.Sort().isEmpty())
        return false;
    const Variant filter = held.Filter();
    if (filter.isString() ? !filter.stringValue().isEmpty() : filter.toText() != u"0") return false;
    l.kf = FieldIndex(held, keyField);
    l.n = held.Fields().Count();
    const int n = l.n;
    if (l.kf < 0 || rows.Fields().Count() < n) return false;
    std::vector<int> sourceField(std::size_t(n), -1);
    for (int f = 0; f < n; ++f)
        if ((sourceField[std::size_t(f)] = FieldIndex(rows, held.Fields().Item(f).Name(), f)) < 0) return false;

    l.touched = QSet<QString>(keys.cbegin(), keys.cend());
    // The rows read, by key: only keys asked for, each once.
    if (rows.RecordCount() > 0) rows.MoveFirst();
    for (long long taken = 0; !rows.isEOF() && (rowCount < 0 || taken < rowCount); rows.MoveNext(), ++taken) {
        const Variant k = rows.Fields().Item(sourceField[std::size_t(l.kf)]).Value();
        if (k.isNull()) return false;
        const QString t = k.toText();
        if (!l.touched.contains(t) || l.readRows.contains(t)) return false;
        std::vector<Variant> values(static_cast<std::size_t>(n));
        for (int f = 0; f < n; ++f) values[std::size_t(f)] = rows.Fields().Item(sourceField[std::size_t(f)]).Value();
        l.readRows.insert(t, std::move(values));
    }
    l.current = held.isBOF() || held.isEOF() ? Variant() : held.Fields().Item(l.kf).Value();
    return true;
}

// The read values into the held row being edited.
void Tomar(Recordset& held, const Leidas& l, const std::vector<Variant>& values) {
    for (int f = 0; f < l.n; ++f) held.Fields().Item(f).setValue(values[std::size_t(f)]);
    held.Update();
}

// The text's UTF-8 as a view of `guarda`.
std::string_view Utf8(const QString& texto, QByteArray& guarda) {
    guarda = texto.toUtf8();
    return {guarda.constData(), std::size_t(guarda.size())};
}

// Whether a key comes twice: one open table of the keys' places, by their hashes.
bool Repetida(const std::vector<std::string_view>& keys) {
    std::size_t size = 16;
    while (size < keys.size() * 2) size <<= 1;
    std::vector<std::uint32_t> places(size, 0);  // a key's place + 1; 0 is free
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t b = hash(keys[i]) & (size - 1);; b = (b + 1) & (size - 1)) {
            if (places[b] == 0) {
                places[b] = std::uint32_t(i + 1);
                break;
            }
            if (keys[places[b] - 1] == keys[i]) return true;
        }
    return false;
}

// The save of a new line: the source places it after every held row. The held keys are compared
// as stored, byte for byte with `order`'s, without making a text of either (a save would
// otherwise decode every line's key). Nothing when the case is another one, or a key is not a
// stored text: the long way decides.
std::optional<bool> NuevaAlFinal(Recordset& held, const QStringList& keys, const std::vector<std::string_view>& order, const Leidas& l) {
    if (keys.size() != 1 || l.readRows.size() != 1 || qsizetype(order.size()) != held.viewCount() + 1) return std::nullopt;
    QByteArray guardaNueva, guardaActual;
    const std::string_view nueva = Utf8(keys.front(), guardaNueva);
    if (order.back() != nueva) return std::nullopt;
    const ViewRows stored = [&] {
        const RecordsetPtr view = held.Clone();
        return view->viewCount() > 0 ? view->GetRowsShared() : ViewRows();
    }();
    if (stored.count() != held.viewCount()) return std::nullopt;
    const std::string_view actual = l.current.isEmpty() ? std::string_view() : Utf8(l.current.toText(), guardaActual);
    // A leading byte order mark is left out of the value's text: such keys go the long way.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    qsizetype at = -1;
    for (qsizetype i = 0; i < stored.count(); ++i) {
        const auto k = stored.textBytes(i, l.kf);
        const std::string_view o = order[std::size_t(i)];
        if (!k || o == nueva || *k != o || k->substr(0, 3) == bom) return std::nullopt;
        if (at < 0 && !l.current.isEmpty() && o == actual) at = i;
    }
    // A key held twice: the long way refuses it.
    if (Repetida(order)) return false;
    // Without its connection the recordset keeps its edits to itself.
    const ConnectionPtr connection = held.ActiveConnection();
    held.setActiveConnection(nullptr);
    try {
        held.AddNew();
        Tomar(held, l, l.readRows.cbegin().value());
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

// Any other change: the held rows but those gone must stand in `order`'s order once the new
// ones are left out; each new one then goes to its place in it.
bool Largo(Recordset& held, const QStringList& keys, const QStringList& order, const Leidas& l) {
    const int kf = l.kf, n = l.n;
    const auto& readRows = l.readRows;
    const QSet<QString>& touched = l.touched;
    // The view's keys, kept as the view changes below: each value is decoded once.
    QStringList heldKeys, kept, others, added;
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

    // Without its connection the recordset keeps its edits to itself.
    const ConnectionPtr connection = held.ActiveConnection();
    held.setActiveConnection(nullptr);
    try {
        for (const QString& k : keys) {
            const qsizetype i = heldKeys.indexOf(k);
            if (i < 0) continue;
            held.setAbsolutePosition(i + 1);
            if (const auto it = readRows.constFind(k); it != readRows.cend()) {
                Tomar(held, l, *it);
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
                Tomar(held, l, it != moved.cend() ? *it : readRows.value(order[i]));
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
    const qsizetype i = l.current.isEmpty() ? -1 : heldKeys.indexOf(l.current.toText());
    if (held.RecordCount() > 0) {
        if (i >= 0) held.setAbsolutePosition(i + 1);
        else held.MoveFirst();
    }
    return true;
}

}  // namespace

bool MergeRows(Recordset& held, const QStringList& keys, Recordset& rows, const QString& keyField,
               const std::vector<std::string_view>& order, long long rowCount) {
    Leidas l;
    if (!Preparar(held, keys, rows, keyField, rowCount, l)) return false;
    if (const auto hecha = NuevaAlFinal(held, keys, order, l)) return *hecha;
    QStringList texto;
    texto.reserve(qsizetype(order.size()));
    for (const std::string_view k : order) texto << QString::fromUtf8(k.data(), qsizetype(k.size()));
    return Largo(held, keys, texto, l);
}

}  // namespace telvar::ado
