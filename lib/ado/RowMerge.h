#pragma once
// A Requery of a few rows: rows read again from a recordset's source are taken into it as if
// they had been read with it, instead of reading every row again. Built on the recordset's own
// editing with the connection set aside, so nothing is written back and the rows already held
// keep their stored values (views taken of them stay valid).
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

#include "Recordset.h"

namespace telvar::ado {

// `keys` are the values of field `keyField` of the rows that changed; the first `rowCount` rows of
// `rows` (all of them when negative) are those of them the source still gives (the same fields by
// name; fields of `rows` beyond them are left alone), and `order` is every key the source gives now, in its order. Held rows of `keys` take the values read or go when not read; rows read
// that are not held are added where `order` places them (held rows after that place are added
// again behind them, with new bookmarks, as a full read would give every row). The cursor stays
// on its row (else on the first). False when the result would not stand in `order`'s order (the source changed or
// moved other rows, or repeats a key), when `rows` holds a row not asked for, or
// when `held` is read-only, batch-updated, filtered, sorted or being edited: the caller then
// reads every row again (a value that could not be taken may have left `held` partly merged).
// `order` is in the source's own UTF-8 (views into text the caller holds): the save of a new line
// at the end compares the held keys as stored, without making a text of each.
bool MergeRows(Recordset& held, const QStringList& keys, Recordset& rows, const QString& keyField,
               const std::vector<std::string_view>& order, long long rowCount = -1);

}  // namespace telvar::ado
