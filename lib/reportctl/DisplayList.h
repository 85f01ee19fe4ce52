#pragma once
// A display list: one row per drawn item (text, line, arc, picture) with the 21 fields of the
// layout below. Rows are kept page by page: the page being drawn as rows, each page before it
// packed into a few bytes a row, and packed pages beyond a small budget in a temporary file, so
// that a document of any length holds little memory. A page filter unpacks the rows of one page
// only; a copy can be filtered on its texts.
#include "RowSource.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QFile;

namespace telvar::reportctl {

class DisplayList : public RowSource {
public:
    enum Field { ID, Pagina, Tipo, Dato, DatoSF, Alin, Font, Ancho, Alto, Formato, Size, X1, Y1, X2, Y2,
                 DrawStyle, DrawWidth, Color, Radio, Variable, Angulo, FieldCount };
    using Row = std::array<Variant, FieldCount>;

    DisplayList();
    ~DisplayList() override;
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;

    // A row whose fields are all null.
    static Row nullRow();
    // Appends a row; the text fields longer than their defined size raise 6 and nothing is added.
    // A row of another page than the last one's packs the rows before it.
    void append(Row&& row);
    void append(const Row& row) { append(Row(row)); }
    // All rows, whatever the filter.
    int totalCount() const { return sealedRows_ + static_cast<int>(open_.size()); }
    Row row(int index) const;
    // Drops every row and the file of packed pages.
    void clear();

    // The rows of one page ("Pagina = n"); clearFilter shows all again. Both go to the first row.
    void setPageFilter(int page);
    // The rows of one page into `into`, leaving the cursor and the filter alone: several threads
    // may read pages at once while nothing is appended.
    void pageRows(int page, std::vector<Row>& into) const;
    void clearFilter();
    // An independent copy whose rows are those whose Dato contains text (any letter case); each
    // keeps its position in this list (sourcePosition, from 1).
    std::shared_ptr<DisplayList> copyContaining(const QString& text) const;
    int sourcePosition() const;

    // Bytes the list holds in memory for its rows (packed pages, the open page counted by its
    // rows' size), and those it keeps in its file.
    qint64 memoryBytes() const;
    qint64 fileBytes() const { return fileEnd_; }
    // Packed pages held in memory up to this many bytes; more go to the file.
    static constexpr qint64 kMemoryBudget = 8 << 20;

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
    // A run of rows of one page, packed: in memory (bytes) or in the file (offset).
    struct Chunk {
        int page = 0;
        int first = 0;
        int count = 0;
        qint64 offset = -1;
        int size = 0;
        QByteArray bytes;
    };

    void seal();
    void spill();
    QByteArray pack(const std::vector<Row>& rows);
    // Reads a chunk's rows into `into` from position `at` on; returns the position after them.
    std::size_t unpack(const Chunk& c, std::vector<Row>& into, std::size_t at) const;
    const Row& at(int index) const;

    std::vector<Row> open_;
    int openPage_ = 0;
    int sealedRows_ = 0;
    std::vector<Chunk> chunks_;
    QHash<int, std::vector<int>> chunksOfPage_;
    qint64 packedInMemory_ = 0;
    std::unique_ptr<QFile> file_;
    qint64 fileEnd_ = 0;
    // Values of kinds the packing does not write (none a drawing makes), kept as they are.
    std::vector<Variant> odd_;

    std::vector<int> sources_;  // position in the list a copy came from
    bool filtered_ = false;
    std::vector<Row> view_;     // the filtered page's rows
    std::vector<int> viewAt_;   // and their positions in the list
    int current_ = 0;
    mutable int cached_ = -1;   // the chunk unpacked in cache_
    mutable std::vector<Row> cache_;
};

} // namespace telvar::reportctl
