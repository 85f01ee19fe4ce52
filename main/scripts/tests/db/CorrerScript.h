#pragma once
// Runs a stored script as its callers do: IdScr, the caller's parameters, GenerarSQL, then
// the library's runner all or nothing.
#include <QStringList>

#include "ConexionPrueba.h"
#include "EjecutorScript.h"
#include "Scripts.h"

namespace telvar::test {

struct ResultadoScript {
    bool generado = false;
    bool finalizado = false;
    QString resultado;
    QString fallida;
};

inline ResultadoScript CorrerScript(RawOdbc& raw, const QString& nombre, const QStringList& asignaciones) {
    ResultadoScript r;
    auto s = scripts::Scripts::Global().IdScr(nombre);
    if (!s) return r;
    for (const QString& a : asignaciones) s->setParametro(a);
    r.generado = scripts::Scripts::Global().GenerarSQL(*s);
    if (!r.generado) return r;
    ConexionPrueba cn(raw);
    dbaccess::EjecutorScript ej(cn);
    dbaccess::OpcionesScript op;
    op.TodoOnada = true;
    QString texto = s->StrSQL;
    ej.Ejecutar(op, texto, r.finalizado, r.resultado);
    r.fallida = cn.ultimaFallida;
    return r;
}

}  // namespace telvar::test
