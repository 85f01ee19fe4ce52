#pragma once
// "Exportar..." of the view definitions' panel: the view shown, as its fields hold it, written
// to "Vistas/<id>.txt" under the program folder in the sectioned layout of the program's view
// texts, then opened on the desktop.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class ExportarVista {
public:
    explicit ExportarVista(AnfitrionHerramienta& host) : host_(host) {}
    void CmdExportarVista_Click();

    // The file's text (CR LF line ends).
    static QString Texto(const QString& id, const QString& parametros, const QString& beforeOpen, const QString& sql,
                         const QString& comentarios);
    // Whether a view id may name a file of the folder: no separator, "..", wildcard or control.
    static bool IdValido(const QString& id);

private:
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
