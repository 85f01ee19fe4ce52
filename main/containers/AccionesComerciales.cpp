/*
 * Runs the three container buttons on the record the host shows: two share Ejecutar, which hands
 * the key to a cContenedor and reports its outcome, and the third opens a form for the record's
 * Salida.
 */
#include "AccionesComerciales.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "GeneralPRG.h"
#include "GeneralPRGFormularios.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "cContenedor.h"

namespace telvar::containers {

void AccionesComerciales::Bt6_2_Click() {
    // Ejecutar passes on only the record's key, so edits still on screen would not go with it.
    if (host_.EsNuevo() || host_.EsEditado()) {
        Ask::msgBox(QStringLiteral("Debe guardar primero"));
        return;
    }
    Ejecutar(Proceso::Generar);
}

void AccionesComerciales::Bt6_3_Click() { Ejecutar(Proceso::Costear); }

void AccionesComerciales::Ejecutar(Proceso p) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    cContenedor c;
    c.setTipoEmpresa(std::uint8_t(Sesion().numTipoEmpresa));
    c.ED = ed;
    c.setIdConte(host_.IdRS().toText());
    QString numero, descripcion;
    if (p == Proceso::Generar) c.GenerarEntrada(numero, descripcion, false);
    else c.Costear(numero, descripcion);
    // Error 100 on the connection ends the run with neither message; otherwise an empty numero
    // means success.
    if (ed->LastErrorNumber() == 100) return;
    if (numero.isEmpty()) Ask::msgBox(QStringLiteral("Proceso terminado"));
    else Ask::msgBox(QStringLiteral("Ocurrio el Error ") + numero + QStringLiteral(" :") + descripcion);
}

void AccionesComerciales::Bt6_4_Click() {
    const auto rs = host_.ConjuntoDatos();
    // Without a current row salida is empty and the form still opens.
    const QString salida = rs && !rs->isEOF() && !rs->isBOF() ? (*rs)["Salida"].Value().toText() : QString();
    const QString titulo = QStringLiteral("Liquidar Precio de Venta - Salida: ") + salida;
    GeneralPRG::AbrirFormularioRegistro(QStringLiteral("C0725"), titulo, titulo, QStringLiteral("CONTENEDOR"), Variant(salida));
}

}  // namespace telvar::containers
