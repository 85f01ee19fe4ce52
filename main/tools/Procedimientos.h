#pragma once
// "Procedimientos Especiales" (level 5): one repair run by its code: single schema-upgrade steps
// and sections again, the accounting repair script, the database's character set, the triggers
// re-created, the stock keys rebuilt, staged data repaired and the server accounts brought in
// line with the users.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class Procedimientos {
public:
    explicit Procedimientos(dbaccess::TsrADO& ed) : ed_(ed) {}
    void MnuProcedimientos_Click();
    // Runs the procedure of `codigo` (already in upper case); false when no procedure has it.
    bool Ejecutar(const QString& codigo);

private:
    void PasoActualizacion(int paso);
    void SeccionActualizacion(const QString& seccion);
    void ScriptContabilidad();
    void JuegoCaracteres();
    void Triggers();
    void LlavesExistencias();
    void FotosCodigos();
    void FacturacionContenedores();
    void CodigosProductosExcel();
    void CuentasCompartidas();
    void CuentasUsuarios();
    void Cerrar(const QString& mensaje);

    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
