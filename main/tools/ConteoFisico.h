#pragma once
// Panel 4 over the count base of the session's workstation and month: "Opciones" clears the
// count, consolidates it from the open count documents or makes it equal to the book stock;
// "Ajustar F/S" writes the surplus ('SI') and shortage ('FI') documents of the differences and
// closes the month's count documents.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class ConteoFisico {
public:
    explicit ConteoFisico(AnfitrionHerramienta& host) : host_(host) {}
    void cmdOpciones_Click();
    void cmdAjustar_Click();

private:
    enum class Pase { Ok, SinFilas, Detenido };
    Pase AjustarPase(ado::Recordset& clon, const QString& filtroBase, bool sobrante, QString& errores);
    void Cerrar(long long cambiadas);
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
