#include "RecordingGrid.h"

namespace telvar::engine::testing {

void RecordingGrid::setTituloSup(const QString& titulo)
{
    topCaption = titulo;
    calls << QStringLiteral("TituloSup=") + titulo;
}

void RecordingGrid::setTituloInf(const QString& titulo)
{
    bottomCaption = titulo;
    calls << QStringLiteral("TituloInf=") + titulo;
}

void RecordingGrid::setVisible(bool v)
{
    shown = v;
    calls << QStringLiteral("Visible=%1").arg(v ? 1 : 0);
}

void RecordingGrid::Cargar(ado::RecordsetPtr& rsSecun, const QVariant&, const QList<int>&,
                                  const QVariant& Relacion)
{
    loaded = rsSecun;
    relation = Relacion;
    const long rows = rsSecun ? static_cast<long>(rsSecun->RecordCount()) : -1;
    calls << QStringLiteral("Cargar(%1,%2)").arg(rows).arg(Relacion.toString());
}

void RecordingGrid::FilasCambiadas()
{
    calls << QStringLiteral("FilasCambiadas(%1)").arg(loaded ? static_cast<long>(loaded->RecordCount()) : -1);
}

void RecordingGrid::ModoBt(bool ModEdicion)
{
    editing = ModEdicion;
    calls << QStringLiteral("ModoBt(%1)").arg(ModEdicion ? 1 : 0);
}

void RecordingGrid::MoverA(long Posicion)
{
    currentRow = Posicion;
    calls << QStringLiteral("MoverA(%1)").arg(Posicion);
}

Currency RecordingGrid::SubTotal(long Operacion, int Columna)
{
    calls << QStringLiteral("SubTotal(%1,%2)").arg(Operacion).arg(Columna);
    return subtotals.value(qMakePair(Operacion, Columna));
}

bool RecordingGrid::Guardar()
{
    calls << QStringLiteral("Guardar");
    return saveResult;
}

}  // namespace telvar::engine::testing
