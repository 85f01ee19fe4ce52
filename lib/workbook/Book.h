#pragma once

// Inner model of an open workbook: its package, sheets, cells, shared strings and styles.
// The public interface (Workbook.h) wraps these objects.

#include "CellRef.h"
#include "NumberFormat.h"
#include "Package.h"
#include "VbError.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace telvar::xl {
class Application;
}

namespace telvar::xl::detail {

enum class CellKind : std::uint8_t { Empty, Number, String, Boolean, Error };

struct CellExtra {
    QString text;             // text not in the shared strings: formula results, errors, inline text
    QString formula;          // without the leading "="
    QByteArray formulaAttrs;  // attributes of <f> kept as written (array formulas)
    QByteArray attrs;         // other attributes of <c> kept as written
};

struct Cell {
    int col = 0;
    CellKind kind = CellKind::Empty;
    int style = 0;            // index into the cell formats of the styles part
    int sst = -1;             // shared-string index of a text
    double num = 0;           // number, boolean (0/1)
    std::unique_ptr<CellExtra> extra;

    Cell() = default;
    explicit Cell(int c) : col(c) {}
    Cell(const Cell& o) { *this = o; }
    Cell(Cell&&) noexcept = default;
    Cell& operator=(const Cell& o)
    {
        if (this != &o) {
            col = o.col; kind = o.kind; style = o.style; sst = o.sst; num = o.num;
            extra = o.extra ? std::make_unique<CellExtra>(*o.extra) : nullptr;
        }
        return *this;
    }
    Cell& operator=(Cell&&) noexcept = default;

    bool hasFormula() const { return extra && !extra->formula.isEmpty(); }
    // The text of a String or Error cell.
    QString textIn(const class SharedStrings& sst) const;
    void setText(class SharedStrings& sst, const QString& t);
    QString formula() const { return extra ? extra->formula : QString(); }
    CellExtra& ext()
    {
        if (!extra)
            extra = std::make_unique<CellExtra>();
        return *extra;
    }
    // True when the cell carries nothing worth keeping.
    bool blank() const { return kind == CellKind::Empty && style == 0 && !hasFormula() && !(extra && !extra->attrs.isEmpty()); }
};

struct Row {
    int r = 0;
    QByteArray attrs;         // attributes of <row> other than r and spans, as written
    std::vector<Cell> cells;  // sorted by column
};

class Book;

// Every failure reaches the callers' error traps as a runtime error.
[[noreturn]] void fail(int number, const QString& description);

struct Sheet {
    Book* book = nullptr;     // null once the workbook is closed or the sheet deleted
    QString name;
    QString state;            // "", "hidden", "veryHidden"
    QString relId;
    int sheetId = 0;
    QString part;             // e.g. "xl/worksheets/sheet1.xml"
    bool worksheet = true;    // false for chart sheets, which are only carried along

    bool loaded = false;
    bool dirty = false;       // must be written on save
    std::unique_ptr<pugi::xml_document> dom;   // the sheet's XML without the cells
    std::vector<Row> rows;    // sorted by row number

    Book& owner() const;
    void load();              // reads the cells on first use

    Row* findRow(int r);
    Row& obtainRow(int r);
    Cell* findCell(int r, int c);
    Cell& obtainCell(int r, int c);
    void dropIfBlank(int r, int c);

    // Bounding box of the cells present; nullopt for a sheet without cells.
    std::optional<CellBox> usedBox() const;

    void deleteRows(int first, int last);

    double columnWidth(int column);
    void setColumnWidth(int first, int last, double width);
    double defaultColumnWidth();

    QByteArray writeXml();
};

// Cell-format changes that the export routines ask for.
struct XfChange {
    std::optional<bool> bold;
    std::optional<double> fontSize;
    std::optional<bool> wrap;
    std::optional<QString> numberFormat;
    // Border edges: style name ("thin", "dashed" ...; empty = none) and colour ("auto" or ARGB).
    std::optional<QString> left, right, top, bottom;
    QString borderColor;
    QByteArray key() const;

    static XfChange format(const QString& code) { XfChange c; c.numberFormat = code; return c; }
    static XfChange boldness(bool on) { XfChange c; c.bold = on; return c; }
    static XfChange size(double points) { XfChange c; c.fontSize = points; return c; }
    static XfChange wrapping(bool on) { XfChange c; c.wrap = on; return c; }
};

class Styles {
public:
    void attach(Book* book) { book_ = book; }
    void load(const QByteArray& xml);         // number formats of the cell formats
    QString formatCode(int xf) const;
    bool isDate(int xf) const;
    bool quotePrefix(int xf) const;

    bool bold(int xf);
    double fontSize(int xf);
    bool wrap(int xf);

    int derive(int xf, const XfChange& change);
    bool dirty() const { return dirty_; }
    void markWritten() { dirty_ = false; }
    QByteArray xml() const;
    static QByteArray templateXml();

private:
    pugi::xml_node cellXf(int xf);
    pugi::xml_node fontOf(int xf);
    int numFmtIdFor(const QString& code);
    void reindex();

    Book* book_ = nullptr;
    pugi::xml_document doc_;
    std::map<int, QString> numFmts_;
    std::vector<int> xfNumFmt_;
    std::vector<char> xfDate_;
    std::vector<char> xfQuote_;
    QHash<QByteArray, int> derived_;
    QHash<QByteArray, int> xfIndex_;
    bool dirty_ = false;
};

class SharedStrings {
public:
    void load(const QByteArray& xml);
    const QString& at(int i) const;
    int count() const { return int(items_.size()); }
    int add(const QString& s);
    bool grown() const { return int(items_.size()) > original_; }
    void markWritten(const QByteArray& xml);   // the table as saved is the file's now
    QByteArray xml() const;

private:
    std::vector<QString> items_;
    int original_ = 0;
    QByteArray originalXml_;
    QHash<QString, int> lookup_;
    bool indexed_ = false;
};

inline QString Cell::textIn(const SharedStrings& table) const
{
    if (sst >= 0)
        return table.at(sst);
    return extra ? extra->text : QString();
}

inline void Cell::setText(SharedStrings& table, const QString& t)
{
    sst = table.add(t);
    if (extra)
        extra->text.clear();
}

enum class SourceKind { Xlsx, Xls, New };

// The same file name with the extension ".xlsx", as an absolute path.
QString xlsxBeside(const QString& path);

class Book {
public:
    Book();
    ~Book();

    // Opens a file; throws Failure with a clear reason when it cannot be read.
    void openFile(const QString& path, bool readOnly);
    void createNew(const QString& name, int sheetCount);

    // Writes the workbook; returns the path written (which differs for .xls sources).
    QString saveTo(const QString& path);

    QString path;             // full path of the file, empty for a new workbook
    QString name;             // file name, or "Libro1" for a new one
    SourceKind source = SourceKind::New;
    bool readOnly = false;
    bool date1904 = false;
    bool changed = false;     // changed since opened or last saved
    QString notice;           // what the last save has to tell the user
    Application* app = nullptr;   // the application holding it open; null once closed
    QString saveCopy(const QString& path);   // writes a copy, the workbook keeps its file
    std::vector<std::shared_ptr<Sheet>> sheets;   // in workbook order, chart sheets included
    int activeTab = 0;

    Package pkg;
    SharedStrings sst;
    Styles styles;
    DisplaySettings display;

    // Structure edits.
    std::shared_ptr<Sheet> addWorksheet(int position, const QString& name);
    void deleteSheet(const std::shared_ptr<Sheet>& s);
    void renameSheet(Sheet& s, const QString& newName);
    void setSheetState(Sheet& s, const QString& state);
    int positionOf(const Sheet& s) const;   // in `sheets`
    void touchCells(Sheet& s);               // a cell of s changed
    void closeAll();                         // detaches the sheets

    std::shared_ptr<Sheet> sheetByName(const QString& name) const;   // any case
    QString uniqueSheetName() const;
    static QString checkSheetName(const QString& name);   // empty when acceptable

private:
    void loadPackage();
    void ensureSharedStringsPart();
    void ensureStylesPart();
    // Relationship from the workbook to a new part, and the part's content type.
    void relateToWorkbook(const QString& part, const QString& relId, const char* relType, const char* contentType);
    // The workbook's <sheet> element at a position of the sheet list (null when there is none).
    pugi::xml_node sheetElementAt(int position);
    QString resolveTarget(const QString& base, const QString& target) const;
    QString relsPartOf(const QString& part) const;
    void setContentOverride(const QString& part, const QString& type);
    void removeContentOverride(const QString& part);
    void dropCalcChain();
    void adjustDefinedNamesForSheetRemoval(int worksheetIndex);
    void adjustDefinedNamesForSheetInsert(int worksheetIndex);
    int sheetElementIndex(const Sheet& s) const;
    void loadXls(const QString& path);
    void loadXlsRecords(const QString& path);

    friend struct Sheet;
    friend class Styles;

    QString workbookPart_;
    QString workbookRelsPart_;
    QString sstPart_;
    QString stylesPart_;
    pugi::xml_document contentTypes_;
    pugi::xml_document workbookXml_;
    pugi::xml_document workbookRels_;
    bool wbDirty_ = false;      // workbook.xml, its relationships, the content types
    bool relsDirty_ = false;
    bool ctDirty_ = false;
    bool sheetListDirty_ = false;   // sheets added, deleted or renamed
    bool cellsDirty_ = false;
    bool sstLoaded_ = false;
    int nextPartNumber_ = 1;

public:
    void ensureSharedStrings();   // reads the shared strings on first use
};

// Local name of an element ("x:row" -> "row").
inline const char* localName(const pugi::xml_node& n)
{
    const char* s = n.name();
    const char* colon = std::strchr(s, ':');
    return colon ? colon + 1 : s;
}
pugi::xml_node childByLocal(const pugi::xml_node& parent, const char* local);
QByteArray prefixOf(const pugi::xml_node& n);   // "x:" or empty

QString decodeOoxmlText(const char* s);  // _xHHHH_ escapes
void appendEscaped(QByteArray& out, const QString& text, bool attribute);

inline constexpr int kErrSubscript = 9;
inline constexpr int kErrApp = 1004;

} // namespace telvar::xl::detail
