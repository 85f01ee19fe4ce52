/*
 * Gives an exporter a preset look and runs it from the folder question to the opened page.
 * ExportarHTML creates the exporter, has EstiloPredefinido fill its settings and passes it to
 * ExportarConEstilo, which can equally take an exporter styled elsewhere.
 */
#include "mHTML.h"

#include "Ask.h"
#include "SesionPrg.h"
#include "VbDate.h"
#include "VbError.h"
#include "VbFormat.h"
#include "clsHtml.h"

#include <QCoreApplication>

namespace telvar::comms::mHTML {

void EstiloPredefinido(clsHtml& h) {
    h.AlignFontCell = 1;
    h.AlignFontColumnHeader = 1;
    h.AlignFontHeader = 0;
    h.PictureLogoAlign = 0;
    // Decimal colours carry red in the low byte: 16777215 is 255 + 255 * 256 + 255 * 65536, white,
    // and "0" is black. Texts with "#" are used as they stand.
    h.BackGroundColorCell = QStringLiteral("16777215");
    h.BackGroundColorHeader = QStringLiteral("#92B6DA");
    h.BackGroundColorPage = QStringLiteral("16777215");
    h.FontColorHeader = QStringLiteral("#92B6DA");
    h.FontColorSubHeader = QStringLiteral("0");
    h.FontColorCell = QStringLiteral("0");
    h.BorderColorTable = QStringLiteral("16777215");
    h.FontColorColumnHeader = QStringLiteral("0");
    h.setFontSizeHeader(Variant(QStringLiteral("6")));
    h.setFontSizeSubHeader(Variant(QStringLiteral("2")));
    h.setFontSizeColumnHeaders(Variant(QStringLiteral("2")));
    h.setFontSizeCell(Variant(QStringLiteral("2")));
    h.FontNameCell = h.FontNameHeader = h.FontNameSubHeader = QStringLiteral("Verdana");
    h.setSizeBorderTable(Variant(1));
    h.TextHeader = Sesion().nombreEstablecimiento + QStringLiteral("\r\n");
    h.TextSubHeader = QStringLiteral("Cliente: ") + QStringLiteral(" Medio de Pago: ");
    h.TextFoother = QStringLiteral("Informe generado el dia ") + VbFormat::format(Variant::fromDate(VbDate::today()), QStringLiteral("Short Date"));
}

void ExportarConEstilo(clsHtml& html, ado::Recordset& rs, const QString& ImagePath, QWidget* frm, int calidad,
                       int ancho, int alto, const QString& SufijoFoto, const appdef::cCampos* cmps) {
    auto ejecutar = [&] {
        const QString carpeta = clsHtml::BrowseForFolder(frm, QStringLiteral("seleccionar un directorio para exportar el Listview"));
        // A cancelled folder question ends the export before anything is written or opened.
        if (carpeta.isEmpty()) return;
        // Set before the export and read again below, so the file opened is the one named here.
        html.OutputPath = carpeta + QStringLiteral("/reporte.html");
        html.ExportarHTML(rs, ImagePath, frm, calidad, ancho, alto, SufijoFoto, cmps);
        QCoreApplication::processEvents();
        clsHtml::OpenFile(html.OutputPath);
    };
    // In debug mode errors leave this function instead of ending in the box.
    if (Sesion().modoDepuracion) {
        ejecutar();
        return;
    }
    try {
        // VbError is caught ahead of std::exception because its message comes from description()
        // rather than what().
        ejecutar();
    } catch (const VbError& e) {
        Ask::msgBox(e.description(), vbCritical, QStringLiteral("error en botón exportar"));
    } catch (const std::exception& e) {
        Ask::msgBox(QString::fromUtf8(e.what()), vbCritical, QStringLiteral("error en botón exportar"));
    }
}

void ExportarHTML(ado::Recordset& rs, const QString& CampoCodigo, QWidget* frm, const QString& SufijoFoto,
                  const appdef::cCampos* cmps) {
    Q_UNUSED(CampoCodigo);
    clsHtml html;
    EstiloPredefinido(html);
    // Quality 100 and thumbnails of 128 x 128 are fixed for this one-call form.
    ExportarConEstilo(html, rs, Sesion().rutaFotos, frm, 100, 128, 128, SufijoFoto, cmps);
}

}  // namespace telvar::comms::mHTML
