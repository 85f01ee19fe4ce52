#pragma once
// A grid that records what the engine asks of it, for headless tests of the engine and of
// code that drives the grid interface.
#include <QMap>
#include <QStringList>

#include "RejillaEspecial.h"

namespace telvar::engine::testing {

class RecordingGrid : public RejillaEspecial {
public:
    // Every call in order: "Cargar(<rows>,<Relacion>)", "FilasCambiadas(<rows>)", "ModoBt(1)", "MoverA(3)", "Guardar",
    // "TituloSup=<text>", "TituloInf=<text>", "Visible=1", "SubTotal(1,4)".
    QStringList calls;

    QString topCaption;
    QString bottomCaption;
    bool shown = true;
    bool editing = false;
    long currentRow = 0;
    ado::RecordsetPtr loaded;
    QVariant relation;
    // Answers of SubTotal by (operation, column); anything else gives 0.
    QMap<QPair<long, int>, Currency> subtotals;
    bool saveResult = true;

    void setTituloSup(const QString& titulo) override;
    void setTituloInf(const QString& titulo) override;
    bool Visible() const override { return shown; }
    void setVisible(bool v) override;
    void Cargar(ado::RecordsetPtr& rsSecun, const QVariant& Matriz, const QList<int>& AnchoCols,
                const QVariant& Relacion = QVariant()) override;
    void FilasCambiadas() override;
    void ModoBt(bool ModEdicion) override;
    void MoverA(long Posicion) override;
    Currency SubTotal(long Operacion, int Columna) override;
    bool Guardar() override;
};

}  // namespace telvar::engine::testing
