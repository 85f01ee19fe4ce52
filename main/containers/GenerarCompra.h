#pragma once
// "Generar COMPRA": a container's staged rows become its purchase entry, one line per row, each
// line keeping its row's key in `itemsentradas.IdItem`. The rows are checked before anything is
// written; the header and its lines are one transaction.
#include "Recordset.h"

#include <QString>

namespace telvar {
class TsrParametros;
}

namespace telvar::containers {

class GenerarCompra {
public:
    // `filas`: the container's staged rows in key order (the window's grid recordset).
    GenerarCompra(QString salida, ado::RecordsetPtr filas) : salida_(std::move(salida)), filas_(std::move(filas)) {}

    // The six purchase parameters go into `ParametrosOp`.
    void Ejecutar(TsrParametros& ParametrosOp);

    // The line's boxes and units per box: kept only when they multiply to the quantity.
    static void ReglaCajas(double cajas, double undEmp, double cant, double& cajasOut, double& undEmpOut);
    // The line's foreign and local unit cost by the document type.
    static void ReglaCosto(const QString& tipo, double costoUS, double costoBase, double tasa, double& costoUSOut,
                           double& valorUnitOut);

    QString Numero() const { return numero_; }

private:
    bool Revisar(const QString& tipo);
    bool Escribir(TsrParametros& p, const QString& tipo);

    QString salida_;
    ado::RecordsetPtr filas_;
    QString numero_;
};

}  // namespace telvar::containers
