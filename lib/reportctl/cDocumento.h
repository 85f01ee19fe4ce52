#pragma once
// The drawing surface of one report run: texts, lines, rounded frames and named pictures at
// absolute positions of the page, drawn straight on the printer or recorded page by page in
// display lists for the preview and later printing.
#include "Canvas.h"
#include "DisplayList.h"
#include "EncPie.h"
#include "Fuentes.h"
#include "Paginas.h"
#include "RowSource.h"
#include "cReporte.h"

#include <QString>
#include <functional>
#include <memory>

namespace telvar::reportctl {

class cDocumento {
public:
    cDocumento();
    ~cDocumento();

    float NewPosY = 0;
    int TipoOUT = VistaPrevia;
    std::int32_t TotalRegistros = 0;
    std::shared_ptr<Canvas> ObjPrinter;
    QString Titulo;
    QString SubTitulo;
    float Ancho = 0, Alto = 0;
    float MSup = 0, MInf = 0, MIzq = 0, MDer = 0;
    std::uint8_t EstiloEncabezado = 0;
    bool FechaImpresion = false;
    bool HoraImpresion = false;
    bool Numeracion = false;
    QString Font;
    QString FuenteName;
    float FuenteSize = 0;
    bool VerEncab = false;
    bool VerPie = false;
    std::uint8_t NumeroST = 0, EstiloST = 0, EstiloFirmas = 0, Destino = 0;
    std::shared_ptr<DisplayList> RsEP;
    std::shared_ptr<DisplayList> RsObjetos;
    std::shared_ptr<DisplayList> RsPP;
    std::shared_ptr<Fuentes> Fonts;
    std::shared_ptr<EncPie> EncP, PieP, EncR, PieR;

    // Page events, passed on from the pages.
    std::function<void(const std::shared_ptr<cPagina>&)> AntesDeNuevaPagina;
    std::function<void(const std::shared_ptr<cPagina>&)> DespuesDeNuevaPagina;

    std::shared_ptr<reportctl::Imagenes> Imagenes();
    void setImagenes(std::shared_ptr<reportctl::Imagenes> i) { imagenes_ = std::move(i); }
    std::shared_ptr<reportctl::Marcadores> Marcadores();
    void setMarcadores(std::shared_ptr<reportctl::Marcadores> m) { marcadores_ = std::move(m); }
    std::shared_ptr<reportctl::Paginas> Paginas();
    void setPaginas(std::shared_ptr<reportctl::Paginas> p);

    // Registers a bookmark; a Page of -1 becomes the number of pages (in the caller's variable too).
    std::shared_ptr<Marcador> AddOutline(const QString& Name, const QString& Text, const QString& Parent,
                                         std::int16_t& Page, float Posy = 0, float PosX = 0, std::int16_t PercentZoom = 0);
    std::shared_ptr<Marcador> AddOutline(const QString& Name, const QString& Text, const QString& Parent = QStringLiteral("0")) {
        std::int16_t page = -1;
        return AddOutline(Name, Text, Parent, page);
    }

    static std::shared_ptr<DisplayList> CrearRS() { return std::make_shared<DisplayList>(); }

    // DATO may change: in direct printing a "NUMERACION" text comes back with its page filled.
    void ImprimirTexto(Variant& DATO, float PosX, float Posy, const QString& Font, float Size,
                       std::shared_ptr<DisplayList> RsObj = nullptr, const QString& Variable = QString(),
                       bool Configuracion = false, std::int16_t Angulo = 0);
    void ImprimirTexto(const QString& DATO, float PosX, float Posy, const QString& Font, float Size) {
        Variant d(DATO);
        ImprimirTexto(d, PosX, Posy, Font, Size);
    }
    void ImprimirLinea(float X1, float Y1, float X2, float Y2, std::uint8_t DrawWidth = 1, std::uint8_t DrawStyle = 0,
                       std::int32_t Color = 0, std::uint8_t FillStyle = 1, std::uint8_t FillColor = 0,
                       std::shared_ptr<DisplayList> RsObj = nullptr, bool Configuracion = false);
    void ImprimirImagen(const QString& Key, float X1, float Y1, float Alto, float Ancho, std::int32_t Color = 0,
                        float Grosor = 1, std::uint8_t DrawStyle = 0, std::shared_ptr<DisplayList> RsObj = nullptr,
                        bool Configuracion = false);
    // PorcEsquina of 1 or more is a percentage (10 and 0.1 give the same frame).
    void Marco(float Ancho, float Alto, float PorcEsquina = 0, float PosX = 0, float Posy = 0, std::uint8_t DrawWidth = 1,
               std::uint8_t DrawStyle = 0, std::int32_t Color = 0, std::uint8_t FillStyle = 1, std::uint8_t FillColor = 0,
               std::shared_ptr<DisplayList> RsObj = nullptr, bool Configuracion = false);

    // Chooses the output: the printer (a printer canvas, or error 13), the mode and the record count.
    void PrepararSalida(std::shared_ptr<Canvas> printer, int TipoSalida = VistaPrevia, std::int32_t TotalReg = 0);
    // Starts a new page; Numero receives its number. Returns the surface to draw on.
    Canvas* AddPage(std::int16_t& Numero);
    Canvas* Lienzo() const;
    Canvas* ContextoPrinter() const { return Lienzo(); }
    void setLienzo(std::shared_ptr<Canvas> c) { if (c && c->isPrinter()) printer_ = std::move(c); }
    std::shared_ptr<Canvas> PrinterOut() const { return printer_; }
    void setPrinterOut(std::shared_ptr<Canvas> c) { printer_ = c && c->isPrinter() ? std::move(c) : nullptr; }
    float CurrentY() const { return NewPosY; }
    void setCurrentY(float y) { NewPosY = y; }

    // Registers a picture under a name; the user's clipboard is never touched.
    void CargarImagen(const QImage& Image, const QString& Name, bool GrayScale = false, bool Zipped = false,
                      bool UseClipboard = true);
    void WImage(float, float, float, float, const QString&, double = 0) {}

    // The standard page header and the report footer block, recorded into RsEP.
    void ConfigurarEncabezado();
    void ConfigurarPieRpt();

    std::shared_ptr<RowSource> RsRpt() const { return rsRpt_; }
    void setRsRpt(std::shared_ptr<RowSource> rs);

    // Lets the recorded pages go (their rows and the file of packed pages) once the preview that
    // showed them is closed: nothing shows or prints them again. With `cargado` (the load has
    // ended) the report's rows, the list of pages, the bookmarks, the hidden page's picture and
    // the window go too; the load's progress reports then come back cancelled.
    void LiberarPaginas(bool cargado = false);

    // Load progress; Cancelado comes back true once the user closed the preview.
    void StatusCarga(std::int32_t RegistroAct, bool& Cancelado, bool CargaCompleta = false);

    // The preview's hidden page, standing in for the printer when text is measured.
    Canvas* previewCanvas() const { return preview_.get(); }

    // The preview window's hooks, set by the window the document creates.
    struct Preview {
        std::function<void(int page)> showPage;
        std::function<void()> show;
        std::function<void(std::int32_t, bool&, bool)> status;
    };
    // Creates the preview window of a run (set by the library's windows).
    static void setPreviewFactory(std::function<Preview(cDocumento&)> factory);

private:
    // Lays a text out in a box of width W: aligned (0 left, 1 right, 2 centred), on one line or
    // wrapped by character over several.
    void ImprimirParrafo(float x, float y, const QString& texto, Canvas& S, int alin, float W, bool variasLineas,
                         bool cortar, const QString& fontId, int size, const std::shared_ptr<DisplayList>& list,
                         const QString& variable, bool forzar);
    // Header and footer lines of style 0; logos only in the header.
    void lineas(const EncPie& lines, bool header, float& w, float& h, float& B);
    Canvas& surface() const;
    // The gap under a header or footer block, with the double rule of header style 1.
    void reglas(Canvas& S);
    bool direct(bool configuracion) const { return TipoOUT == DirectoImpresora && !configuracion; }
    void ensurePage();
    void openPreview();
    Canvas& printer() const;

    std::shared_ptr<reportctl::Imagenes> imagenes_;
    std::shared_ptr<reportctl::Marcadores> marcadores_;
    std::shared_ptr<reportctl::Paginas> paginas_;
    std::shared_ptr<RowSource> rsRpt_;
    std::shared_ptr<Canvas> printer_;
    std::unique_ptr<Canvas> preview_;
    std::unique_ptr<Preview> window_;
    bool vistaCerrada_ = false;
};

// Replays recorded rows (page tokens filled when asked) and whole pages.
void DibujarObjetos(cDocumento& doc, DisplayList* rows, Canvas& target, double factor, std::int16_t pagina, bool tokens);
// The same for rows read out of their list (no cursor moves: pages drawn on several threads).
void DibujarFilas(cDocumento& doc, const std::vector<DisplayList::Row>& rows, Canvas& target, double factor,
                  std::int16_t pagina, bool tokens);
void DibujarPagina(cDocumento& doc, Canvas& target, std::int16_t pagina, double factor);

} // namespace telvar::reportctl
