#pragma once
// The lookup grid's table. Its columns and its row numbers take the widths Qt's own table
// gives them, at the cost of a few text layouts instead of one for each row Qt samples: over
// a long list those layouts were most of the window's opening and of each typed character.
#include <QTableView>

namespace telvar::dataforms {

class RejillaOrigen : public QTableView {
public:
    explicit RejillaOrigen(QWidget* parent = nullptr);
    int sizeHintForColumn(int columna) const override;
};

}  // namespace telvar::dataforms
