#pragma once
// The library's session values, one set per thread, shared by every application object and
// read directly by the loaders, the field collections, the toolbox and the filter step.
#include <QString>
#include <cstdint>
#include <memory>

#include "Collection.h"
#include "Connection.h"
#include "EntornoDatos.h"
#include "Recordset.h"
#include "TsrParametros.h"
#include "cParametroGral.h"

namespace telvar::appdef {

using ParametrosGral = Collection<std::shared_ptr<cParametroGral>>;

struct SesionApp {
    QString NombreUsuario;
    QString ClaveUsuario;
    EntornoDatosPtr EntornoDatos;
    ado::ConnectionPtr CN;
    ado::RecordsetPtr FormsRS;
    bool ModoDepuracion = false;
    // Configuration mode of the main window; with it (or as "root") the field-index repair
    // may change stored definitions.
    bool ModoConfiguracion = false;
    QString VersionPrg = QStringLiteral("3.0");
    QString AppPath;
    double FechaProg = 0;  // date serial
    std::uint8_t Puesto = 0;
    QString NomPuesto;
    QString MesAbierto;
    std::int16_t Sucursal = 0;
    std::shared_ptr<ParametrosGral> ParametrosPrg = std::make_shared<ParametrosGral>();
    std::shared_ptr<TsrParametros> ParametrosAPP = std::make_shared<TsrParametros>();
    // Index of the button last pressed in the library's message box.
    int IdxBoton = 0;
};

// The thread's session state.
SesionApp& Sesion();

}  // namespace telvar::appdef
