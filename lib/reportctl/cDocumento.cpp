#include "cDocumento.h"

#include "ReportSettings.h"
#include "VbError.h"

#include <cmath>
#include <numbers>

namespace telvar::reportctl {

namespace {

std::function<cDocumento::Preview(cDocumento&)>& previewFactory() {
    static std::function<cDocumento::Preview(cDocumento&)> f;
    return f;
}

VbError objectRequired() { return VbError(424, QStringLiteral("Object required")); }

} // namespace

void cDocumento::setPreviewFactory(std::function<Preview(cDocumento&)> factory) {
    previewFactory() = std::move(factory);
}

cDocumento::cDocumento()
    : RsEP(CrearRS()), RsObjetos(CrearRS()), RsPP(CrearRS()), marcadores_(std::make_shared<reportctl::Marcadores>()) {
    Paginas();
}

cDocumento::~cDocumento() = default;

std::shared_ptr<Imagenes> cDocumento::Imagenes() {
    if (!imagenes_) imagenes_ = std::make_shared<reportctl::Imagenes>();
    return imagenes_;
}

std::shared_ptr<Marcadores> cDocumento::Marcadores() {
    if (!marcadores_) marcadores_ = std::make_shared<reportctl::Marcadores>();
    return marcadores_;
}

std::shared_ptr<Paginas> cDocumento::Paginas() {
    if (!paginas_) {
        auto p = std::make_shared<reportctl::Paginas>();
        p->RsObjetos = RsObjetos;
        setPaginas(p);
    }
    return paginas_;
}

void cDocumento::setPaginas(std::shared_ptr<reportctl::Paginas> p) {
    paginas_ = std::move(p);
    if (!paginas_) return;
    paginas_->AntesDeNuevaPagina = [this](const std::shared_ptr<cPagina>& page) {
        if (TipoOUT == VistaPrevia && window_) {
            if (paginas_->Count() == 1 && window_->showPage) window_->showPage(1);
            if (window_->show) window_->show();
        }
        if (AntesDeNuevaPagina) AntesDeNuevaPagina(page);
    };
    paginas_->DespuesDeNuevaPagina = [this](const std::shared_ptr<cPagina>& page) {
        if (DespuesDeNuevaPagina) DespuesDeNuevaPagina(page);
    };
}

std::shared_ptr<Marcador> cDocumento::AddOutline(const QString& Name, const QString& Text, const QString& Parent,
                                                 std::int16_t& Page, float Posy, float PosX, std::int16_t) {
    if (Page == -1) Page = static_cast<std::int16_t>(Paginas()->Count());
    return Marcadores()->AddMarcador(Name, Text, Parent, Page, PosX, Posy);
}

void cDocumento::ensurePage() {
    auto& p = *Paginas();
    if (p.PaginaActual) return;
    if (p.Count() > 0) p.PaginaActual = p.Item(p.Count());
    else p.Add();
}

Canvas& cDocumento::printer() const {
    if (!printer_) throw objectRequired();
    return *printer_;
}

Canvas* cDocumento::Lienzo() const { return TipoOUT == DirectoImpresora ? printer_.get() : preview_.get(); }

void cDocumento::ImprimirTexto(Variant& DATO, float PosX, float Posy, const QString& FontId, float Size,
                               std::shared_ptr<DisplayList> RsObj, const QString& Variable, bool Configuracion,
                               std::int16_t Angulo) {
    if (!RsObj) RsObj = RsObjetos;
    const std::shared_ptr<cFont> font = Fonts ? Fonts->Item(FontId) : nullptr;
    if (direct(Configuracion)) {
        Canvas& c = printer();
        if (!font) throw objectRequired();
        c.FontName = font->Nombre;
        c.FontSize = Size;
        c.FontBold = font->FontBold;
        c.FontItalic = font->FontItalic;
        c.CurrentX = PosX;
        c.CurrentY = Posy;
        if (Variable.toUpper() == u"NUMERACION") {
            QString t = DATO.cStr();
            t.replace(QStringLiteral("{Pag}"), QString::number(Paginas()->Count()));
            t.remove(QStringLiteral("de {Pags}"));
            DATO = t;
        }
        c.Print(DATO.cStr());
        NewPosY = static_cast<float>(Posy + c.TextHeight(QStringLiteral("A")));
        return;
    }
    ensurePage();
    Paginas()->AddDato(DATO, PosX, Posy, FontId, Size, QString(), RsObj, Variable, Angulo);
    if (TipoOUT == DirectoImpresora) {
        NewPosY = static_cast<float>(Posy + printer().TextHeight(QStringLiteral("A")));
    } else {
        if (!preview_) throw objectRequired();
        if (!font) throw objectRequired();
        preview_->FontName = font->Nombre;
        preview_->FontSize = Size;
        preview_->FontBold = font->FontBold;
        preview_->FontItalic = font->FontItalic;
        NewPosY = static_cast<float>(Posy + preview_->TextHeight(QStringLiteral("A")));
    }
}

void cDocumento::ImprimirLinea(float X1, float Y1, float X2, float Y2, std::uint8_t DrawWidth, std::uint8_t DrawStyle,
                               std::int32_t, std::uint8_t, std::uint8_t, std::shared_ptr<DisplayList> RsObj,
                               bool Configuracion) {
    if (!RsObj) RsObj = RsObjetos;
    if (direct(Configuracion)) {
        Canvas& c = printer();
        c.DrawWidth = DrawWidth;
        if (DrawStyle <= 6) {
            c.DrawStyle = DrawStyle;
            c.Line(X1, Y1, X2, Y2);
        } else {
            c.DrawStyle = DrawStyle - 6;
            c.Line(X1, Y1 - 12, X2, Y2 - 12);
            c.Line(X1, Y1 + 12, X2, Y2 + 12);
        }
    } else {
        ensurePage();
        Paginas()->AddLinea(X1, Y1, X2, Y2, DrawWidth, DrawStyle, 0, RsObj);
    }
    NewPosY = Y2 > Y1 ? Y2 : Y1;
}

void cDocumento::ImprimirImagen(const QString& Key, float X1, float Y1, float Alto, float Ancho, std::int32_t, float,
                                std::uint8_t, std::shared_ptr<DisplayList> RsObj, bool Configuracion) {
    if (!RsObj) RsObj = RsObjetos;
    if (direct(Configuracion)) {
        const auto img = Imagenes()->Item(Key);
        if (!img) throw objectRequired();
        printer().PaintPicture(img->StdImagen, X1, Y1, Ancho, Alto);
    } else {
        ensurePage();
        Paginas()->AddImagen(X1, Y1, Alto, Ancho, Key, RsObj);
    }
    NewPosY = Y1 > 0 ? Y1 : 0;
}

void cDocumento::Marco(float Ancho, float Alto, float PorcEsquina, float PosX, float Posy, std::uint8_t DrawWidth,
                       std::uint8_t DrawStyle, std::int32_t, std::uint8_t, std::uint8_t,
                       std::shared_ptr<DisplayList> RsObj, bool Configuracion) {
    if (!RsObj) RsObj = RsObjetos;
    if (Ancho <= 0 || Alto <= 0) return;
    if (PorcEsquina >= 1) PorcEsquina /= 100;
    const float r = std::min(Alto, Ancho) * PorcEsquina;
    const bool drawn = direct(Configuracion);
    auto line = [&](float x1, float y1, float x2, float y2) {
        if (drawn) {
            Canvas& c = printer();
            c.DrawWidth = DrawWidth;
            c.DrawStyle = DrawStyle;
            c.Line(x1, y1, x2, y2);
        } else {
            ensurePage();
            Paginas()->AddLinea(x1, y1, x2, y2, DrawWidth, DrawStyle, 0, RsObj);
        }
    };
    auto arc = [&](float cx, float cy, float start, float end) {
        if (drawn) {
            Canvas& c = printer();
            c.DrawWidth = DrawWidth;
            c.DrawStyle = DrawStyle;
            c.Circle(cx, cy, r, start, end);
        } else {
            ensurePage();
            Paginas()->AddCirculo(cx, cy, r, start, end, RsObj);
        }
    };
    line(PosX + r, Posy, PosX + Ancho - r, Posy);
    line(PosX + r, Posy + Alto, PosX + Ancho - r, Posy + Alto);
    line(PosX, Posy + r, PosX, Posy + Alto - r);
    line(PosX + Ancho, Posy + r, PosX + Ancho, Posy + Alto - r);
    if (r > 0) {
        const float pi = static_cast<float>(std::numbers::pi);
        arc(PosX + r, Posy + r, pi / 2, pi);
        arc(PosX + r, Posy + Alto - r, pi, 3 * pi / 2);
        arc(PosX + Ancho - r, Posy + Alto - r, 3 * pi / 2, 0);
        arc(PosX + Ancho - r, Posy + r, 0, pi / 2);
    }
    NewPosY = Posy + Alto;
}

void cDocumento::PrepararSalida(std::shared_ptr<Canvas> printerCanvas, int TipoSalida, std::int32_t TotalReg) {
    if (!printerCanvas || !printerCanvas->isPrinter()) throw VbError::typeMismatch();
    printer_ = std::move(printerCanvas);
    TipoOUT = TipoSalida;
    TotalRegistros = TotalReg;
    if (TipoSalida == VistaPrevia || TipoSalida == ImpresoraForzarVP) {
        preview_ = std::make_unique<ImageCanvas>(printer_->Width(), printer_->Height(), 1, printer_->resolution());
        openPreview();
    }
}

void cDocumento::openPreview() {
    window_.reset();
    vistaCerrada_ = false;
    if (previewFactory()) window_ = std::make_unique<Preview>(previewFactory()(*this));
}

Canvas* cDocumento::AddPage(std::int16_t& Numero) {
    Paginas()->Add();
    Numero = static_cast<std::int16_t>(Paginas()->Count());
    if (TipoOUT == DirectoImpresora) {
        Canvas& c = printer();
        c.NewPage();
        NewPosY = 0;
        DibujarObjetos(*this, RsEP.get(), c, 1, Numero, true);
        return &c;
    }
    if (!preview_) throw objectRequired();
    preview_->Cls();
    preview_->CurrentX = preview_->CurrentY = 0;
    return preview_.get();
}

void cDocumento::CargarImagen(const QImage& Image, const QString& Name, bool, bool, bool) {
    // The picture is kept as given: no round trip through the user's clipboard.
    Imagenes()->Add(Image, Name);
}

void cDocumento::setRsRpt(std::shared_ptr<RowSource> rs) {
    rsRpt_ = std::move(rs);
    if (!EncP) return;
    const bool ok = ReportSettings::guarded([&] {
        ConfigurarEncabezado();
        if (TipoOUT == DirectoImpresora) DibujarObjetos(*this, RsEP.get(), printer(), 1, 1, true);
    });
    if (!ok) rsRpt_.reset();
}

void cDocumento::LiberarPaginas(bool cargado) {
    if (RsObjetos) RsObjetos->clear();
    if (paginas_ && paginas_->RsObjetos && paginas_->RsObjetos != RsObjetos) paginas_->RsObjetos->clear();
    // A load that has ended uses nothing more of the document: the report's rows it was laid out
    // from, its list of pages and its bookmarks (a year's journal: tens of thousands of pages)
    // go with the pages. A load still running may be adding a page right now: they stay.
    if (!cargado) return;
    rsRpt_.reset();
    paginas_.reset();
    marcadores_.reset();
    // The hidden page keeps its size and measures without its page-sized picture, and the closed
    // window goes: nothing shows it again, and the document answers the cancel in its place.
    if (preview_) preview_ = ImageCanvas::measuring(preview_->Width(), preview_->Height(), preview_->resolution());
    window_.reset();
    vistaCerrada_ = true;
    if (RsEP) RsEP->clear();
    if (RsPP) RsPP->clear();
}

void cDocumento::StatusCarga(std::int32_t RegistroAct, bool& Cancelado, bool CargaCompleta) {
    if (vistaCerrada_) {
        Cancelado = true;
        return;
    }
    if (window_) {
        if (CargaCompleta) {
            if (window_->show) window_->show();
            if (window_->showPage) window_->showPage(1);
        }
        if (window_->status) window_->status(RegistroAct, Cancelado, CargaCompleta);
        return;
    }
    if (!CargaCompleta || TipoOUT != VistaPrevia) return;
    openPreview();
    if (!window_) return;
    if (window_->showPage) window_->showPage(1);
    if (window_->show) window_->show();
    if (window_->status) window_->status(RegistroAct, Cancelado, CargaCompleta);
}

namespace {

// The font of the last text drawn: most rows name the font of the row before.
struct FuenteFila {
    QString key;
    std::shared_ptr<cFont> font;
};

void dibujarFila(cDocumento& doc, const DisplayList::Row& r, Canvas& target, double factor, std::int16_t pagina,
                 bool tokens, FuenteFila& fuente) {
    const auto is = [](const QString& tipo, QStringView name) { return tipo.compare(name, Qt::CaseInsensitive) == 0; };
    const Variant& t = r[DisplayList::Tipo];
    const QString tipo = t.isString() ? t.stringValue() : t.cStr();
    auto num = [&](DisplayList::Field f) { return r[f].isNull() ? 0.0 : r[f].cDbl(); };
    if (is(tipo, u"TEXTO")) {
        target.CurrentX = num(DisplayList::X1);
        target.CurrentY = num(DisplayList::Y1);
        if (!doc.Fonts) throw objectRequired();
        const QString key = r[DisplayList::Font].isNull() ? QString() : r[DisplayList::Font].cStr();
        if (!fuente.font || key != fuente.key) {
            fuente.font = doc.Fonts->Item(key);
            fuente.key = key;
        }
        const cFont& font = *fuente.font;
        target.FontName = font.Nombre;
        target.FontBold = font.FontBold;
        target.FontItalic = font.FontItalic;
        target.FontSize = num(DisplayList::Size) * factor;
        QString text = r[DisplayList::Dato].isNull() ? QString() : r[DisplayList::Dato].cStr();
        if (tokens) {
            text.replace(QStringLiteral("{Pag}"), QString::number(pagina));
            text.replace(QStringLiteral("{Pags}"), QString::number(doc.Paginas()->Count()));
        }
        const int angulo = static_cast<int>(num(DisplayList::Angulo));
        if (angulo == 0) target.Print(text);
        else target.RotatedCredit(angulo);
    } else if (is(tipo, u"LINE")) {
        const int style = static_cast<int>(num(DisplayList::DrawStyle));
        const double x1 = num(DisplayList::X1), y1 = num(DisplayList::Y1);
        const double x2 = num(DisplayList::X2), y2 = num(DisplayList::Y2);
        if (style > 6) {
            target.DrawStyle = style - 6;
            target.Line(x1, y1 - 12, x2, y2 - 12);
            target.Line(x1, y1 + 12, x2, y2 + 12);
        } else {
            target.DrawWidth = static_cast<int>(num(DisplayList::DrawWidth));
            target.DrawStyle = style;
            target.Line(x1, y1, x2, y2);
        }
    } else if (is(tipo, u"CIRCLE")) {
        target.Circle(num(DisplayList::X1), num(DisplayList::Y1), num(DisplayList::Radio), num(DisplayList::X2),
                      num(DisplayList::Y2));
    } else if (is(tipo, u"IMAGEN")) {
        const auto img = doc.Imagenes()->Item(r[DisplayList::Dato].isNull() ? QString() : r[DisplayList::Dato].cStr());
        if (img) target.PaintPicture(img->StdImagen, num(DisplayList::X1), num(DisplayList::Y1), num(DisplayList::X2),
                                     num(DisplayList::Y2));
    }
}

} // namespace

void DibujarObjetos(cDocumento& doc, DisplayList* rows, Canvas& target, double factor, std::int16_t pagina, bool tokens) {
    if (!rows || rows->recordCount() == 0) return;
    FuenteFila fuente;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        dibujarFila(doc, rows->currentRow(), target, factor, pagina, tokens, fuente);
}

void DibujarFilas(cDocumento& doc, const std::vector<DisplayList::Row>& rows, Canvas& target, double factor,
                  std::int16_t pagina, bool tokens) {
    FuenteFila fuente;
    for (const DisplayList::Row& r : rows) dibujarFila(doc, r, target, factor, pagina, tokens, fuente);
}

void DibujarPagina(cDocumento& doc, Canvas& target, std::int16_t pagina, double factor) {
    if (target.isPrinter()) {
        factor = 1;
    } else {
        target.Cls();
        if (factor == 0) factor = 1;
    }
    DibujarObjetos(doc, doc.RsEP.get(), target, factor, pagina, true);
    DisplayList* body = doc.Paginas()->RsObjetos.get();
    if (body) {
        body->clearFilter();
        if (body->recordCount() > 0) body->setPageFilter(pagina);
        DibujarObjetos(doc, body, target, factor, pagina, false);
    }
    DibujarObjetos(doc, doc.RsPP.get(), target, factor, pagina, true);
}

} // namespace telvar::reportctl
