#pragma once
// The HTML report page writer: a header, a sub-header, a table whose first column shows a
// picture per row, and a footer, written from a recordset (ExportarHTML) or a list view
// (ExportHtml) with the styling of its settings. The pictures go into "imagenes" beside the page.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QFile;
class QTreeWidget;
class QWidget;

namespace telvar {
class Variant;
namespace ado {
class Recordset;
}
namespace appdef {
class cCampos;
}
}  // namespace telvar

namespace telvar::comms {

// Pictures of a list view's rows by key; an empty key is named by its position from 1.
struct ListaImagenes {
    QSize tamano;  // every picture's size on the page
    QList<std::pair<QString, QImage>> imagenes;
};

class clsHtml : public QObject {
    Q_OBJECT
public:
    explicit clsHtml(QObject* parent = nullptr);
    ~clsHtml() override;

    // The reference of a list-view item to its picture in ListaImagenes (key or number),
    // kept in column 0 under this role.
    static constexpr int kRolImagen = Qt::UserRole + 71;

    QString TextHeader;
    QString TextSubHeader;
    QString TextFoother;
    int AlignFontHeader = 0;  // 0 left, 1 centre, 2 right
    int AlignFontColumnHeader = 0;
    int AlignFontCell = 0;
    int PictureLogoAlign = 0;
    QString FontNameHeader;
    QString FontNameSubHeader;
    QString FontNameCell;
    // Colours: an HTML colour containing "#", or the decimal number of one (red in the low byte).
    QString BorderColorTable;
    QString BackGroundColorTable;
    QString BackGroundColorHeader;
    QString FontColorColumnHeader;
    QString BackGroundColorCell;
    QString BackGroundColorPage;
    QString FontColorHeader;
    QString FontColorSubHeader;
    QString FontColorCell;
    QString PictureLogoPath;
    QString PictureBackGroundTable;
    QString BackGroundPicturePage;
    QString OutputPath;

    // Sizes are numeric texts: a value that is no number is refused with a message and the
    // setting keeps what it had.
    QString SizeBorderTable() const { return sizeBorderTable_; }
    void setSizeBorderTable(const Variant& v);
    QString FontSizeHeader() const { return fontSizeHeader_; }
    void setFontSizeHeader(const Variant& v);
    QString FontSizeSubHeader() const { return fontSizeSubHeader_; }
    void setFontSizeSubHeader(const Variant& v);
    QString FontSizeColumnHeaders() const { return fontSizeColumnHeaders_; }
    void setFontSizeColumnHeaders(const Variant& v);
    QString FontSizeCell() const { return fontSizeCell_; }
    void setFontSizeCell(const Variant& v);
    QString FontSizeFoother() const { return fontSizeFoother_; }
    void setFontSizeFoother(const Variant& v);

    // A setting by its name (any letter case), as a style list names it; an unknown name is
    // error 438.
    void Propiedad(const QString& nombre, const Variant& valor);

    // Raw HTML written at a position of the page (0, 1, 3, 4, 5); one text per position.
    void InsertHtml(const QString& sValueHtml, int OpTionInsert);

    static QString GetHexadecimalFromRgb(int Color);
    // "" for blanks, a text with "#" unchanged, else the number as "#RRGGBB"; a text that is
    // no number is a type mismatch (VbError 13).
    static QString GetHtmlColor(const QString& color);
    // Folder of a path ("\" or "/"), ending in one "/".
    static QString GetFolderPath(const QString& path);

    // The page of a recordset; the first column holds the product code naming the photo
    // "<ImagePath>/<code><SufijoFoto>.jpg", whose thumbnail is "imagenes/<code><SufijoFoto>.JPG".
    // Without field definitions every column (but a later "COSTOVAL") is written under its name.
    bool ExportarHTML(ado::Recordset& rs, const QString& ImagePath, QWidget* frm, int intJPG_Quality, int ImgWidth,
                      int ImgHeight, const QString& SufijoFoto, const appdef::cCampos* cmps);
    // The page of a list view: header texts as titles, items and sub-items as rows.
    bool ExportHtml(QTreeWidget* ListView, const ListaImagenes* ImageList, int intJPG_Quality);

    // Dialogs, through the question seam.
    static QString BrowseForFolder(QWidget* owner, const QString& sTitle);
    // sfilter: descriptions and patterns separated by NUL or "|"; blank: every file.
    static QString ShowOpenFileDialog(const QString& sfilter, const QString& sTitle, const QString& sInitialDir);
    // sExtensiones "Libro|*.xls|..."; the chosen filter's extension is added unless typed.
    static QString ShowSaveFileDialog(const QString& sExtensiones, const QString& sTitle, int FilterIndex);
    // 2 opens the full dialog; -1 when cancelled.
    static int ShowCommonDialogoColor(int OptionDialog);
    // Opens the file with the program the desktop associates with it.
    static bool OpenFile(const QString& SpathFile);

    // Raises ProgressExport with the row's percentage of the total (at most 100).
    void RaiseProgress(long long total, long long actual);

signals:
    void ProgressExport(qint16 ValueProgress);
    void EndExport();
    void InitExport();

private:
    struct Exportacion;
    void PrepareColors(Exportacion& e) const;
    void PrepareAlignments(Exportacion& e);
    void PrepareBackgroundPictures(Exportacion& e);
    QString CopyPictureToImages(Exportacion& e, const QString& origen, const QString& base);
    QString GetPageHead(Exportacion& e);
    QString GetTableHead(const Exportacion& e) const;
    QString GetColumnHeaderCell(const Exportacion& e, const QString& titulo) const;
    QString GetRowStart(const Exportacion& e, int ancho, int alto, const QString& referencia,
                        const QString& cierre) const;
    QString GetCell(const Exportacion& e, const QString& alineacion, const QString& valor, bool primera) const;
    QString GetPageEnd(const Exportacion& e) const;
    QString GetInsertedHtml(int posicion) const;
    bool Empezar(Exportacion& e, int calidad);
    bool Exportar(Exportacion& e, bool depuracion, const std::function<bool()>& cuerpo);
    void Fallo(Exportacion& e, int numero, const QString& descripcion);

    QString sizeBorderTable_;
    QString fontSizeHeader_ = QStringLiteral("6");
    QString fontSizeSubHeader_ = QStringLiteral("3");
    QString fontSizeColumnHeaders_ = QStringLiteral("3");
    QString fontSizeCell_ = QStringLiteral("2");
    QString fontSizeFoother_ = QStringLiteral("2");
    QList<std::pair<int, QString>> insertados_;
    // Alignment words outlive an export when a later number is no valid one.
    QString alinHeader_, alinColumnHeader_, alinCell_;
};

// The extension of filter number indice (from 1) of a "description|pattern|..." list: "*.xls"
// gives ".xls"; "*.*" gives none.
QString GetFilterExtension(const QString& filtros, int indice);

// The text of a value or setting as page text: "&<>\"" as entities, characters outside
// Windows-1252 as numeric references.
QString TextoHtml(const QString& texto);

}  // namespace telvar::comms
