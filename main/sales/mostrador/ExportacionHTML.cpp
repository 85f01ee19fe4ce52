/*
 * Prepares two kinds of page for an installed HTML exporter: a catalogue with an explicit style
 * list, and the lines of one document with the preset look. For the second, the caller opens a
 * recordset and gives it to Lineas; SqlLineas supplies a query text for such lines but does not
 * run it. Either value then goes to Exportar, which needs an earlier Instalar to do more than show
 * a message.
 */
#include "ExportacionHTML.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "SqlText.h"
#include "VentanasNombre.h"

namespace telvar::sales {

namespace {

// Separate from the exporter kept for ExportacionCatalogo: installing one leaves the other empty.
ExportacionHTML::Exportador& ExportadorInstalado() {
    static ExportacionHTML::Exportador e;
    return e;
}

} // namespace

ExportacionHTML ExportacionHTML::Catalogo(const ado::RecordsetPtr& rs, const QString& carpetaFotos, const QString& empresa,
                                          const QString& fecha) {
    ExportacionHTML e;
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

// DtoDir enters the subtotal as a fraction: 2 units at 100 with 0.1 give 2*100*(1-0.1) = 180. The
// joins are inner, so a line whose product is not in productos does not appear.
QString ExportacionHTML::SqlLineas(const QString& IdDoc) {
    return QStringLiteral("SELECT CodProducto Codigo, CONCAT(NomProd, ' ', Marca, ' ', Referencia) Detalle, \r\n"
                          "       Cant, ValorUnit, DtoDir, (Cant*ValorUnit*(1-DtoDir)) Subtotal\r\n"
                          "FROM (documentossalida d JOIN itemssalidas i ON IdDocSal = DocRelacionado) \r\n"
                          "JOIN productos p ON i.CodProducto = p.IdProd \r\n"
                          "WHERE DocRelacionado = ") +
           ado::sqlLiteral(IdDoc) + QStringLiteral(" ORDER BY i.Orden ");
}

ExportacionHTML ExportacionHTML::Lineas(const ado::RecordsetPtr& rs, QWidget* ventana) {
    ExportacionHTML e;
    // With this flag estilo stays empty, since the preset page brings its own style.
    e.predefinida = true;
    e.ventana = ventana;
    e.rs = rs;
    // The suffix has the form CodigoDeFoto cuts off a photo's name: "AB1234-1" belongs to product
    // "AB1234".
    e.sufijo = QStringLiteral("-1");
    e.ancho = e.alto = 128;
    return e;
}

// Replaces the previous exporter; an empty function brings back the message.
void ExportacionHTML::Instalar(Exportador e) { ExportadorInstalado() = std::move(e); }

bool ExportacionHTML::Exportar(const ExportacionHTML& e) {
    if (!ExportadorInstalado()) {
        Ask::msgBox(shell::MensajeNoDisponible(QStringLiteral("clsHtml")), vbInformation, GeneralPRG::TituloPrograma());
        return false;
    }
    ExportadorInstalado()(e);
    return true;
}

} // namespace telvar::sales
