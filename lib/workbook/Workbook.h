#pragma once

// The workbook layer: reads, edits and writes workbooks with the objects and members that
// the program's spreadsheet routines use (application, workbooks, worksheets, ranges).
// Every failure raises telvar::VbError (9 for a sheet or workbook that is not there, 1004
// for everything the files and the spreadsheet rules refuse), never a crash.

#include "CellRef.h"
#include "NumberFormat.h"

#include "Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace telvar::xl {

namespace detail {
class Book;
struct Sheet;
}

class Application;
class Workbook;
class Worksheet;
class Range;

// Sheet visibility values (Worksheet.Visible).
enum SheetVisibility : int { xlSheetVisible = -1, xlSheetHidden = 0, xlSheetVeryHidden = 2 };

// Border line styles and weights (Range.BorderAround).
enum LineStyle : int {
    xlContinuous = 1, xlDash = -4115, xlDashDot = 4, xlDashDotDot = 5, xlDot = -4118,
    xlDouble = -4119, xlSlantDashDot = 13, xlLineStyleNone = -4142
};
enum BorderWeight : int { xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4 };
inline constexpr int xlColorIndexAutomatic = -4105;

class Font {
public:
    bool bold() const;
    void setBold(bool on);
    double size() const;
    void setSize(double points);

private:
    friend class Range;
    Font(std::shared_ptr<detail::Sheet> sheet, CellBox box) : sheet_(std::move(sheet)), box_(box) {}
    std::shared_ptr<detail::Sheet> sheet_;
    CellBox box_;
};

// A rectangle of cells of one worksheet. Members that read give the top-left cell's
// property; members that write change every cell of the range.
class Range {
public:
    Range() = default;
    bool isNull() const { return !sheet_; }
    Worksheet worksheet() const;

    int row() const { return box_.firstRow; }
    int column() const { return box_.firstColumn; }
    int rowCount() const { return box_.rows(); }
    int columnCount() const { return box_.columns(); }
    long long count() const { return static_cast<long long>(box_.rows()) * box_.columns(); }
    const CellBox& box() const { return box_; }
    // "$A$1:$C$3" (absolute, as the automation interface gives it) or "A1:C3".
    QString address(bool absolute = true) const;

    Range rows(int n) const;               // n-th row of the range, from 1
    Range columns(int n) const;            // n-th column of the range, from 1
    Range cells(int row, int column) const;   // relative to the top-left cell, from 1
    Range entireRow() const;
    Range entireColumn() const;

    // Value: Empty, Boolean, Double, Date (a number under a date format) or String. An error
    // cell reads as its text ("#N/A"). Writing: Empty clears; a text beginning with "'" stays
    // text (without the apostrophe); a text beginning with "=" becomes a formula; a text that
    // reads as a number under the regional settings becomes that number; a Date gets the short
    // date format when the cell shows General.
    Variant value() const;
    // The same, but a number under a date format reads as its number: days since the workbook's
    // first day, or for a time alone (a duration) the days it lasts.
    Variant value2() const;
    void setValue(const Variant& value);
    // "=A1+B1" for a formula cell, else the constant as text; writing "=..." sets a formula.
    QString formula() const;
    void setFormula(const QString& formula);
    bool hasFormula() const;
    // The text the cell shows under its number format.
    QString text() const;

    QString numberFormat() const;
    void setNumberFormat(const QString& code);
    Font font() const { return Font(sheet_, box_); }
    bool wrapText() const;
    void setWrapText(bool on);
    void borderAround(int lineStyle = xlContinuous, int weight = xlThin,
                      int colorIndex = xlColorIndexAutomatic, std::optional<long> color = std::nullopt);

    double columnWidth() const;
    void setColumnWidth(double width);
    void autoFit();                        // widths of the range's columns fitted to their texts

    void clearContents();
    // Delete: whole rows only (rows below move up).
    void del();

private:
    friend class Worksheet;
    friend class Font;
    Range(std::shared_ptr<detail::Sheet> sheet, CellBox box) : sheet_(std::move(sheet)), box_(box) {}
    detail::Sheet& sheet() const;
    template <typename F> void forEachCell(F&& f, bool create) const;

    std::shared_ptr<detail::Sheet> sheet_;
    CellBox box_;
};

class Worksheet {
public:
    Worksheet() = default;
    bool isNull() const { return !sheet_; }
    bool operator==(const Worksheet& o) const { return sheet_ == o.sheet_; }

    QString name() const;
    void setName(const QString& name);
    int visible() const;                   // SheetVisibility
    void setVisible(int visibility);       // a SheetVisibility, or true (-1/1) and false (0)
    int index() const;                     // position among the workbook's sheets, from 1
    Workbook parent() const;

    Range usedRange() const;
    Range cells() const;                   // every cell
    Range cells(int row, int column) const;
    Range range(const QString& address) const;   // "B3", "A1:C9", "A:A", "3:5"
    Range range(const Range& from, const Range& to) const;
    Range rows() const;
    Range rows(int n) const;
    Range columns() const;
    Range columns(int n) const;

    void activate();
    void del();                            // Delete

private:
    friend class Worksheets;
    friend class Workbook;
    friend class Range;
    friend class Application;
    explicit Worksheet(std::shared_ptr<detail::Sheet> s) : sheet_(std::move(s)) {}
    detail::Sheet& sheet() const;
    std::shared_ptr<detail::Sheet> sheet_;
};

// The worksheets of a workbook (or all its sheets, chart sheets included, for Sheets).
class Worksheets {
public:
    int count() const;
    Worksheet item(int index) const;               // from 1
    Worksheet item(const QString& name) const;     // without regard to case
    Worksheet item(const Variant& key) const;      // a number is a position, else a name
    Worksheet operator[](int index) const { return item(index); }
    Worksheet operator[](const QString& name) const { return item(name); }
    // A new worksheet before or after the one given, else before the active sheet; it
    // becomes the active sheet. With count > 1 that many are added; the last is returned.
    Worksheet add(const Worksheet& before = {}, const Worksheet& after = {}, int count = 1);
    std::vector<Worksheet> list() const;

private:
    friend class Workbook;
    Worksheets(std::shared_ptr<detail::Book> b, bool all) : book_(std::move(b)), all_(all) {}
    detail::Book& book() const;
    std::shared_ptr<detail::Book> book_;
    bool all_ = false;
};

// The file a new workbook saved as `fileName` is written to: a name ending in .xls (the old
// format is read only) as .xlsx beside it; any other name as it is.
QString savedFileName(const QString& fileName);

class Workbook {
public:
    Workbook() = default;
    bool isNull() const { return !book_; }
    bool operator==(const Workbook& o) const { return book_ == o.book_; }

    Worksheets worksheets() const { return Worksheets(book_, false); }
    Worksheets sheets() const { return Worksheets(book_, true); }
    Worksheet activeSheet() const;
    QString name() const;
    QString fullName() const;              // path and name; the name alone while never saved
    QString path() const;                  // folder; empty while never saved
    bool readOnly() const;
    bool saved() const;

    // Writes the workbook to its own file. A workbook read from an .xls file is written as
    // .xlsx beside it (the old format is read only): the text returned says so and the
    // workbook's FullName follows. Returns an empty text when the file was written in place.
    QString save();
    // Writes under another name; a name ending in .xls is written as .xlsx (see save() and
    // savedFileName).
    QString saveAs(const QString& fileName);
    // The message of the last save, empty when there was nothing to tell.
    QString lastNotice() const;
    // Closes the workbook; it is saved first only when saveChanges is true.
    void close(std::optional<bool> saveChanges = std::nullopt);

private:
    friend class Workbooks;
    friend class Application;
    friend class Worksheet;
    explicit Workbook(std::shared_ptr<detail::Book> b) : book_(std::move(b)) {}
    detail::Book& book() const;
    std::shared_ptr<detail::Book> book_;
};

struct OpenOptions {
    bool readOnly = false;
    int updateLinks = 0;                   // accepted; links are kept as they are
    QString password;                      // protected files cannot be read: an error says so
};

class Workbooks {
public:
    // Opens an .xlsx/.xlsm (read and write) or .xls (read only) file. A missing, damaged,
    // foreign or password-protected file raises error 1004 with the reason.
    Workbook open(const QString& fileName, const OpenOptions& options = {});
    // A new workbook with Application::sheetsInNewWorkbook() sheets ("Hoja1", ...).
    Workbook add();
    int count() const;
    Workbook item(int index) const;        // from 1
    Workbook item(const QString& name) const;
    void close();                          // every workbook, without saving

private:
    friend class Application;
    explicit Workbooks(Application& app) : app_(app) {}
    Application& app_;
};

// The root object: one per run of a routine, as the program created one spreadsheet
// application per task. Destroying it closes its workbooks without saving (Quit).
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Workbooks& workbooks() { return workbooks_; }
    Workbook activeWorkbook() const;
    Worksheets worksheets() const;         // of the active workbook
    Worksheet activeSheet() const;
    QString version() const { return QStringLiteral("16.0"); }

    // Visible: every open workbook is shown to the user in the desktop's spreadsheet program
    // (changed or never saved ones through a copy in a temporary folder).
    bool visible() const { return visible_; }
    void setVisible(bool on);

    int sheetsInNewWorkbook() const { return sheetsInNewWorkbook_; }
    void setSheetsInNewWorkbook(int n);

    void quit();

    // How a file is shown to the user: by default the desktop's opener (xdg-open); the GUI
    // may install its own. Returns false when the file could not be handed over.
    using Opener = std::function<bool(const QString& path)>;
    static void setOpener(Opener opener);
    static bool openWithDesktop(const QString& path);

private:
    friend class Workbooks;
    friend class Workbook;
    friend class Worksheet;
    std::vector<std::shared_ptr<detail::Book>> books_;
    std::shared_ptr<detail::Book> active_;
    Workbooks workbooks_;
    bool visible_ = false;
    int sheetsInNewWorkbook_ = 3;
    int newCounter_ = 0;
};

} // namespace telvar::xl
