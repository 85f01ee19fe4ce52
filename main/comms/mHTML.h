#pragma once
// The one-call export of a recordset with the preset style: the user picks a folder,
// "reporte.html" is written there and opened with the desktop's program for it.
#include <QString>

class QWidget;

namespace telvar {
namespace ado {
class Recordset;
}
namespace appdef {
class cCampos;
}
}  // namespace telvar

namespace telvar::comms {
class clsHtml;

namespace mHTML {

// The preset style of the one-call export on a new exporter.
void EstiloPredefinido(clsHtml& html);

// The export on an exporter already styled: the folder question, "reporte.html" with thumbnails
// of ancho x alto, opened; an error shows in the "error en botón exportar" box.
void ExportarConEstilo(clsHtml& html, ado::Recordset& rs, const QString& ImagePath, QWidget* frm, int calidad,
                       int ancho, int alto, const QString& SufijoFoto, const appdef::cCampos* cmps);

// CampoCodigo is not used: the photo code is always the first column.
void ExportarHTML(ado::Recordset& rs, const QString& CampoCodigo, QWidget* frm, const QString& SufijoFoto,
                  const appdef::cCampos* cmps);

}  // namespace mHTML
}  // namespace telvar::comms
