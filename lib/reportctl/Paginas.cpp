/*
 * Records a drawing as pages plus one display-list row per item. Paginas::Add opens a page and
 * runs the two page callbacks; the Add writers then choose a list, start from a row of nulls
 * stamped with the page number, fill the fields their kind uses and append it. Which meaning X2
 * and Y2 have depends on the row's Tipo. Bookmarks and pictures are kept in keyed collections
 * whose failed additions can come back as null.
 */
#include "Paginas.h"

#include "ReportSettings.h"
#include "VbStrings.h"

namespace telvar::reportctl {

namespace {

// Shared by every row of a kind: a row is made for each drawn item.
const QString kTipoTexto = QStringLiteral("Texto");
const QString kTipoLine = QStringLiteral("Line");
const QString kTipoImagen = QStringLiteral("Imagen");
const QString kTipoCircle = QStringLiteral("Circle");

// A font key as rows keep it (trimmed, two characters), mostly as written already ("F1").
QString claveFuente(const QString& font) {
    // The usual short key is returned as it is, sharing its text instead of building a new string.
    // Longer ones are cut after trimming: " F2 " gives "F2", and "F10" gives "F1".
    if (font.size() <= 2 && (font.isEmpty() || (!font.front().isSpace() && !font.back().isSpace()))) return font;
    return VbStrings::trim(font).left(2);
}

} // namespace

// The order matters: AntesDeNuevaPagina runs while Count() still gives the old page, so rows it
// writes belong there, and DespuesDeNuevaPagina runs when they would belong to the new one. The
// first page has no "before" call. If the key is refused, the first callback has already run but
// PaginaActual is unchanged.
std::shared_ptr<cPagina> Paginas::Add(const QString& sKey) {
    if (PaginaActual && AntesDeNuevaPagina) AntesDeNuevaPagina(PaginaActual);
    auto page = std::make_shared<cPagina>();
    pages_.add(page, sKey);
    PaginaActual = page;
    if (DespuesDeNuevaPagina) DespuesDeNuevaPagina(page);
    return page;
}

// RsObjetos must be set even for callers with their own list, since the ids of texts, pictures and
// circles count its rows.
DisplayList& Paginas::target(std::shared_ptr<DisplayList>& RsObj) {
    if (!RsObj) RsObj = RsObjetos;
    return *RsObj;
}

DisplayList::Row Paginas::newRow(const QString& tipo, int id) const {
    DisplayList::Row r = DisplayList::nullRow();
    r[DisplayList::ID] = QString::number(id);
    // The page number is the count of pages, not something read from PaginaActual: after the third
    // Add, rows carry 3.
    r[DisplayList::Pagina] = Variant(Count());
    r[DisplayList::Tipo] = tipo;
    return r;
}

void Paginas::AddDato(const Variant& DATO, float X, float Y, const QString& Font, float Size, const QString&,
                      std::shared_ptr<DisplayList>& RsObj, const QString& Variable, std::int16_t Angulo) {
    DisplayList& list = target(RsObj);
    DisplayList::Row r = newRow(kTipoTexto, RsObjetos->totalCount() + 1);
    // A null stays null instead of becoming a text; anything else is stored as its string form,
    // and DatoSF starts as the same value.
    r[DisplayList::Dato] = DATO.isNull() ? Variant::null() : Variant(DATO.cStr());
    r[DisplayList::DatoSF] = r[DisplayList::Dato];
    r[DisplayList::Font] = claveFuente(Font);
    r[DisplayList::Size] = Variant(static_cast<double>(Size));
    r[DisplayList::X1] = Variant(static_cast<double>(X));
    r[DisplayList::Y1] = Variant(static_cast<double>(Y));
    r[DisplayList::Variable] = Variable;
    r[DisplayList::Angulo] = Variant(static_cast<int>(Angulo));
    // The row is moved away here, so r must not be read afterwards. A text too long for its field
    // raises error 6 and no row is added.
    list.append(std::move(r));
}

void Paginas::AddLinea(float X1, float Y1, float X2, float Y2, std::uint8_t DrawWidth, std::uint8_t DrawStyle,
                       std::int32_t Color, std::shared_ptr<DisplayList>& RsObj) {
    DisplayList& list = target(RsObj);
    DisplayList::Row r = newRow(kTipoLine, list.totalCount() + 1);
    r[DisplayList::X1] = Variant(static_cast<double>(X1));
    r[DisplayList::Y1] = Variant(static_cast<double>(Y1));
    r[DisplayList::X2] = Variant(static_cast<double>(X2));
    r[DisplayList::Y2] = Variant(static_cast<double>(Y2));
    r[DisplayList::DrawWidth] = Variant(static_cast<int>(DrawWidth));
    r[DisplayList::DrawStyle] = Variant(static_cast<int>(DrawStyle));
    r[DisplayList::Color] = Variant(static_cast<int>(Color));
    list.append(std::move(r));
}

void Paginas::AddImagen(float X1, float Y1, float Alto, float Ancho, const QString& sKey,
                        std::shared_ptr<DisplayList>& RsObj) {
    DisplayList& list = target(RsObj);
    DisplayList::Row r = newRow(kTipoImagen, RsObjetos->totalCount() + 1);
    r[DisplayList::Dato] = sKey;
    r[DisplayList::X1] = Variant(static_cast<double>(X1));
    r[DisplayList::Y1] = Variant(static_cast<double>(Y1));
    // For a picture X2 and Y2 hold its size, not a second corner, and width comes first although
    // the parameters give height first: Alto 300 and Ancho 500 are stored as X2 = 500, Y2 = 300.
    r[DisplayList::X2] = Variant(static_cast<double>(Ancho));
    r[DisplayList::Y2] = Variant(static_cast<double>(Alto));
    list.append(std::move(r));
}

void Paginas::AddCirculo(float X1, float Y1, float Radio, float Ini, float Fin, std::shared_ptr<DisplayList>& RsObj) {
    DisplayList& list = target(RsObj);
    DisplayList::Row r = newRow(kTipoCircle, RsObjetos->totalCount() + 1);
    r[DisplayList::X1] = Variant(static_cast<double>(X1));
    r[DisplayList::Y1] = Variant(static_cast<double>(Y1));
    // For a circle X2 and Y2 carry Ini and Fin, not a point.
    r[DisplayList::X2] = Variant(static_cast<double>(Ini));
    r[DisplayList::Y2] = Variant(static_cast<double>(Fin));
    r[DisplayList::Radio] = Variant(static_cast<double>(Radio));
    list.append(std::move(r));
}

std::shared_ptr<Marcador> Marcadores::AddMarcador(const QString& Name, const QString& Descripcion,
                                                  const QString& Parent, std::int16_t Page, float PosX, float Posy) {
    std::shared_ptr<Marcador> m;
    ReportSettings::guarded([&] {
        auto made = std::make_shared<Marcador>();
        made->Name = Name;
        made->Descripcion = Descripcion;
        made->Parent = Parent;
        made->Page = Page;
        made->PosX = PosX;
        made->Posy = Posy;
        items_.add(made, Name);
        // Assigned only once the insertion has succeeded, so an error swallowed by guarded leaves
        // m null.
        m = made;
    });
    return m;
}

std::shared_ptr<Imagen> Imagenes::Add(const QImage& ImG, const QString& sKey) {
    try {
        auto img = std::make_shared<Imagen>();
        img->Key = sKey;
        img->StdImagen = ImG;
        items_.add(img, sKey);
        return img;
    } catch (...) {
        // Every exception ends here, not just a taken key, so null means only that nothing was
        // added.
        return nullptr;
    }
}

std::shared_ptr<Imagen> Imagenes::Item(const CollectionIndex& vntIndexKey) const {
    try {
        return items_.item(vntIndexKey);
    } catch (...) {
        return nullptr;
    }
}

} // namespace telvar::reportctl
