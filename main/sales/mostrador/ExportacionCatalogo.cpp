/*
 * Gathers the style, texts, rows and photo folder of a catalogue page into one value and passes it
 * to an installed function. Catalogo only fills the value and reads no rows; Exportar does the
 * handing over. Instalar has to run first, or Exportar shows a message and returns false.
 */
#include "ExportacionCatalogo.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "VentanasNombre.h"

namespace telvar::sales {

namespace {

ExportacionCatalogo::Exportador& ExportadorInstalado() {
    // Created on first use, so Instalar can be called at any point of start-up; it is empty until
    // then.
    static ExportacionCatalogo::Exportador e;
    return e;
}

} // namespace

ExportacionCatalogo ExportacionCatalogo::Catalogo(const ado::RecordsetPtr& rs, const QString& carpetaFotos, const QString& empresa,
                                                  const QString& fecha) {
    ExportacionCatalogo e;
    // Appends rather than looks up, so the order of the calls below is the order the exporter
    // receives, and a repeated name would give two entries.
    auto s = [&e](const char* p, const Variant& v) { e.estilo.append({QString::fromUtf8(p), v}); };
    s("AlignFontCell", Variant(1));
    s("AlignFontColumnHeader", Variant(1));
    s("AlignFontHeader", Variant(0));
    s("PictureLogoAlign", Variant(0));
    s("BackGroundColorCell", Variant(16777215));
    s("BackGroundColorHeader", Variant(QStringLiteral("#92B6DA")));
    s("BackGroundColorPage", Variant(16777215));
    s("FontColorHeader", Variant(QStringLiteral("#92B6DA")));
    s("FontColorSubHeader", Variant(0));
    s("FontColorCell", Variant(0));
    s("BorderColorTable", Variant(16777215));
    s("FontColorColumnHeader", Variant(0));
    s("FontSizeHeader", Variant(QStringLiteral("6")));
    s("FontSizeSubHeader", Variant(QStringLiteral("2")));
    s("FontSizeColumnHeaders", Variant(QStringLiteral("2")));
    s("FontSizeCell", Variant(QStringLiteral("2")));
    s("FontNameCell", Variant(QStringLiteral("Verdana")));
    s("FontNameHeader", Variant(QStringLiteral("Verdana")));
    s("FontNameSubHeader", Variant(QStringLiteral("Verdana")));
    s("SizeBorderTable", Variant(0));
    s("TextHeader", Variant(empresa));
    s("TextSubHeader", Variant(QStringLiteral(" ::: Catalogo de Productos  :::")));
    s("TextFoother", Variant(QStringLiteral("Listado generado el dia ") + fecha));
    e.rs = rs;
    e.carpetaFotos = carpetaFotos;
    return e;
}

void ExportacionCatalogo::Instalar(Exportador e) { ExportadorInstalado() = std::move(e); }

bool ExportacionCatalogo::Exportar(const ExportacionCatalogo& e) {
    // Tested first because calling an empty std::function throws.
    if (!ExportadorInstalado()) {
        Ask::msgBox(shell::MensajeNoDisponible(QStringLiteral("clsHtml")), vbInformation, GeneralPRG::TituloPrograma());
        return false;
    }
    ExportadorInstalado()(e);
    // True means the exporter was called; it returns nothing, so its outcome is not known here.
    return true;
}

} // namespace telvar::sales
