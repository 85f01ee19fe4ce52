/*
 * Opens the catalogue form on the products of the entry shown, replacing the form's usual query
 * with one joined to the entry's lines.
 */
#include "CatalogoEntrada.h"

#include "AnfitrionDocumento.h"
#include "GeneralPRGFormularios.h"
#include "SqlText.h"
#include "cFormulario.h"

namespace telvar::documents::imports {

QString CatalogoEntrada::SqlCatalogo(const QString& idDoc) {
    // The inner join leaves out lines whose product is not in 05_catalogo, and a product on two
    // lines appears twice.
    return QStringLiteral("SELECT 05_catalogo.*, itemsentradas.CodProducto, itemsentradas.DocRelacionado \r\n"
                          "FROM 05_catalogo INNER JOIN itemsentradas \r\n"
                          "ON 05_catalogo.IdProd = itemsentradas.CodProducto WHERE DocRelacionado = ") +
           ado::sqlLiteral(idDoc) + QStringLiteral(" ORDER BY itemsentradas.Orden ;");
}

void CatalogoEntrada::cmdNomF_Click() {
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0) return;
    const QString sql = SqlCatalogo(host_.IdRS().toText());
    const QString titulo = QStringLiteral("Detalles de Preinspección");
    GeneralPRG::AbrirFormularioRegistro(QStringLiteral("C0705"), titulo, titulo, QString(), Variant(),
                                        [&](appdef::cFormulario& f) {
                                            // The callback sets the opening mode and the query on
                                            // the form's definition; without it the form would not
                                            // be limited to this entry.
                                            f.ModoApertura = appdef::AperturaMoveFist;
                                            f.SeccionM().SqlForm = sql;
                                        });
}

}  // namespace telvar::documents::imports
