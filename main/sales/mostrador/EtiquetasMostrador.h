#pragma once
// Printing of the counter windows: barcode labels of the product in the code box (view
// "03CodigoBarras", report "03CodigoBarras") and any report chosen over a recordset.
#include "Recordset.h"

#include <QString>

namespace telvar::sales {

class EtiquetasMostrador {
public:
    // The label view for the code, opened; nullptr when the view is missing, a parameter was not
    // given, or it holds no row. `formulaCF` goes to the view's "ClaveCif" when it declares one.
    static ado::RecordsetPtr Datos(const QString& codigo, const QString& listaPred, const QString& generarClave,
                                   const QString& formulaCF = QString());
    static void Imprimir(const QString& codigo, const QString& listaPred, const QString& generarClave,
                         const QString& formulaCF = QString());
    // The print dialog for the base name, then the generator over the recordset.
    static void VerImprimir(long destino, const ado::RecordsetPtr& rs, const QString& nombreBase);
};

} // namespace telvar::sales
