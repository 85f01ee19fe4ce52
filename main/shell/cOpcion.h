#pragma once
// One option of a module bar or module panel (cModulo).
#include <QPixmap>
#include <QString>

namespace telvar::shell {

enum TipoOpcion { TsrFormulario = 0, TsrReporte = 1 };

struct cOpcion {
    QString ID;
    QString Caption;
    QString Informacion;
    int Index = 0;          // from 0, in the order added
    int IdxTab = 0;
    TipoOpcion Tipo = TsrFormulario;
    QString NombreRpt;
    QString FileNameImg;    // full path of the icon, or "DEFAULT"
    QPixmap Imagen;
};

} // namespace telvar::shell
