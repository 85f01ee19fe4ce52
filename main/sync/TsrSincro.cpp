/*
 * Adds no steps of its own to the table mirror: it hands a fixed policy to the EspejoTablas
 * constructor and inherits the rest.
 */
#include "TsrSincro.h"

namespace telvar::sync {

namespace {

// Each field here differs from the policy that SincMenu uses.
EspejoTablas::Politica PoliticaImportacion() {
    return {.transaccionEnConectar = true,
            .columnaVerEnMenu = false,
            .crearDesdeRemoto = false,
            .motorRpts32 = QStringLiteral("MyISAM"),
            .valorPorNombre = false,
            .preguntaConflicto = false,
            .pe_vaciaEsExito = false,
            .pe_soloPermisos = true};
}

}  // namespace

TsrSincro::TsrSincro(QObject* parent) : EspejoTablas(PoliticaImportacion(), parent) {}

}  // namespace telvar::sync
