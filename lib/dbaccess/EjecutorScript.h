#pragma once
// The script runner behind TsrADO.ExecuteScript: splits a script text into statements (a ";"
// the server reads as code, cut by the SQL lexer whatever the line ends), routine blocks
// (#RUTINA ... #FINRUTINA lines) and comments,
// runs them one by one and writes the run log and the report.
#include <QString>

#include "ConexionScript.h"

namespace telvar::dbaccess {

struct OpcionesScript {
    QString FileName;
    bool TodoOnada = false;
    QString AddScript;
    bool pasoApaso = false;
    bool Desglosar = false;
    QString TablaTemporal;
};

class EjecutorScript {
public:
    explicit EjecutorScript(ConexionScript& cn) : cn_(cn) {}

    // Returns the report (or the log alone when an all-or-nothing run stopped).
    // `StrScript` receives the file's text when FileName names an existing file.
    QString Ejecutar(const OpcionesScript& op, QString& StrScript, bool& FinalizadoOk, QString& Resultado);

private:
    struct Estado;
    bool Linea(Estado& e, const QString& linea, int i);
    bool SinTerminar(Estado& e, int i);
    bool EjecutarOrdinaria(Estado& e, const QString& sentencia, int i);
    bool EjecutarRutina(Estado& e, const QString& rutina, int i);
    QString Reporte(const Estado& e) const;
    QString Detener(Estado& e);
    void Deshacer(Estado& e);
    void Enviada(Estado& e, const QString& sentencia, bool corrio);

    ConexionScript& cn_;
};

}  // namespace telvar::dbaccess
