#pragma once
// The drawing surface of a report, in twips of the printer page from its top-left corner: it
// stands for the runtime's printer and picture box. Back-ends draw through QPainter on a printer
// (paper or PDF), a PDF writer or an image (the preview page). Text is measured by one rule on
// every back-end (unhinted outlines scaled to the size), so a preview wraps as its print does.
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPrinter;

namespace telvar::reportctl {

class GlyphCache;

// The family text is laid out in for a typeface a definition or a window names: the common office
// typefaces go to their metric-compatible families (same advances), so a report's layout does not
// depend on which fonts a machine happens to have. Other names come back as given.
QString metricFamily(const QString& name);
// Makes every QFont of the program (windows as well as reports) take those families; once, with
// the application object made.
void installFontSubstitutes();

// Lets the calling thread's measuring fonts and glyph tables go, none of its canvases left: the
// last act of a thread that drew (a print's threads are new every time).
void releaseThreadFonts();

class Canvas {
public:
    virtual ~Canvas();

    // Page size in twips.
    double Width() const { return width_; }
    double Height() const { return height_; }
    virtual bool isPrinter() const = 0;

    double CurrentX = 0;
    double CurrentY = 0;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 10;
    bool FontBold = false;
    bool FontItalic = false;
    int DrawWidth = 1;
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible, 6 inside solid.
    int DrawStyle = 0;
    int Copies = 1;

    // Font sizes are points on the target: a picture box that shows the page at a factor takes
    // sizes already multiplied by it (1 on printers).
    double fontFactor() const { return fontFactor_; }

    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Writes text at the current position (its top-left corner) and moves down one line.
    virtual void Print(const QString& text);
    virtual void Line(double x1, double y1, double x2, double y2);
    // Arc counter-clockwise from start to end, radians from three o'clock.
    virtual void Circle(double cx, double cy, double radius, double start, double end);
    virtual void PaintPicture(const QImage& picture, double x, double y, double width, double height);
    // One line of the credit text, rotated by tenths of a degree.
    virtual void RotatedCredit(int tenthsOfDegree);

    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // Clears a picture box; printers ignore it.
    virtual void Cls() {}

    // Device pixels of a pen width: printers count their own dots.
    double resolution() const { return resolution_; }

protected:
    Canvas() = default;
    // Starts painting on device with twips as the world unit.
    void begin(QPaintDevice* device, double width, double height, double pixelsPerTwip);
    void end();
    QPainter& painter() { return painter_; }

    double width_ = 0;
    double height_ = 0;
    double resolution_ = 600;
    double fontFactor_ = 1;
    // Something was drawn since the surface was last cleared.
    bool painted_ = false;

private:
    QFont font() const;
    void applyPen();

    QPainter painter_;
    // The font and pen the painter holds for text, so that a run of texts in one font sets them once.
    struct TextState {
        QString name;
        double size = -1;
        bool bold = false, italic = false, pen = false;
        GlyphCache* glyphs = nullptr;
    } text_;
};

// A printer (paper or PDF file) or a PDF writer, drawn page by page.
class PrinterCanvas : public Canvas {
public:
    // The device is owned by the caller and must outlive the canvas.
    explicit PrinterCanvas(QPagedPaintDevice* device);
    ~PrinterCanvas() override;
    bool isPrinter() const override { return true; }
    void NewPage() override;
    void EndDoc() override;
    // After EndDoc, starts the next job on the same device.
    void restart();
    // A job printed from the preview ended; the owner may tell where it went.
    virtual void JobPrinted() {}
    // Where a job goes when the device writes a PDF file: the file, the document's title and
    // creator, its pages' layout (margins as the painting sees them) and PDF version.
    struct PdfOutput {
        QString file, title, creator;
        QPageLayout layout;
        QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    };
    // False for paper (and devices that do not tell).
    virtual bool pdfOutput(PdfOutput&) const { return false; }
    QPagedPaintDevice* device() const { return device_; }
    bool ended() const { return ended_; }

private:
    QPagedPaintDevice* device_;
    bool ended_ = false;
};

// The preview page: an image that shows a page of the given size at a factor.
class ImageCanvas : public Canvas {
public:
    // pageWidth x pageHeight twips shown on image at factor (image pixels = twips * factor / 15).
    ImageCanvas(double pageWidth, double pageHeight, double factor, double printerResolution = 600);
    ~ImageCanvas() override;
    // The same page's size and measures on a picture of one pixel: a surface nothing shows.
    static std::unique_ptr<ImageCanvas> measuring(double pageWidth, double pageHeight, double printerResolution);
    bool isPrinter() const override { return false; }
    void NewPage() override { Cls(); }
    void EndDoc() override {}
    void Cls() override;
    const QImage& image() const { return image_; }
    double factor() const { return fontFactor_; }

private:
    ImageCanvas(double pageWidth, double pageHeight, double factor, double printerResolution, bool pixels);
    QImage image_;
};

} // namespace telvar::reportctl
