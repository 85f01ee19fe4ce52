/*
 * Builds the criterion texts a lookup grid searches its recordset with, and computes the grid's
 * column widths, formats, alignment and overall size. ClaseDe sorts a column type into text,
 * number or other, and both criterion builders choose their operator from that class. Calcular
 * follows either the field definitions or the width list, and both routes meet in the same sizing
 * from the total width. Nothing is kept between calls.
 */
#include "DisposicionOrigen.h"

#include "AdoEnums.h"
#include "CriteriaText.h"
#include "ReglasOrigenFilas.h"

namespace telvar::dataforms {

using R = appdef::ReglasOrigenFilas;

CriterioOrigen::Clase CriterioOrigen::ClaseDe(int tipo) {
    switch (tipo) {
    case ado::adVarChar: case ado::adVarWChar: return Clase::Texto;
    case ado::adInteger: case ado::adDouble: case ado::adNumeric: return Clase::Numero;
    // adSingle, adCurrency, adDecimal and adDate land here too, so Busqueda gives them no
    // criterion although Calcular formats them.
    default: return Clase::Otro;
    }
}

QString CriterioOrigen::Inicial(const QString& campo, int tipo, const QString& texto) {
    const QString f = ado::criterionField(campo);
    // The wildcard joins the text before criterionText, so it is part of the literal: "ab" is
    // searched as ab%.
    if (ClaseDe(tipo) == Clase::Texto) return f + QStringLiteral(" LIKE ") + ado::criterionText(texto + u'%');
    // A text the column cannot take makes the recordset refuse the criterion.
    return f + QStringLiteral(" = ") + ado::criterionText(texto);
}

QString CriterioOrigen::Busqueda(const QString& campo, int tipo, const QString& texto) {
    const QString f = ado::criterionField(campo);
    switch (ClaseDe(tipo)) {
    case Clase::Texto: return f + QStringLiteral(" LIKE ") + ado::criterionText(u'%' + texto + u'%');
    case Clase::Numero: return f + QStringLiteral(" = ") + ado::criterionText(texto);
    default: return QString();
    }
}

DisposicionOrigen DisposicionOrigen::Calcular(const appdef::cCampos* campos, const QString& AncColS,
                                              const std::vector<Campo>& campoRs, long long filas) {
    DisposicionOrigen d;
    const int n = int(campoRs.size());
    d.columnas.assign(std::size_t(n), ColumnaOrigen());
    d.altoGrid = R::AltoGrid(filas);
    d.altoVentana = R::AltoVentana(filas);
    if (campos && campos->Count() > 0) {
        // Definitions count from 1 and columns from 0. With 3 definitions and 5 fields, columns 0
        // to 2 are laid out and the loop below hides 3 and 4; surplus definitions are ignored and
        // add nothing to the total.
        const int defs = std::min(campos->Count(), n);
        for (int i = 1; i <= defs; ++i) {
            const auto c = campos->Item(i);
            ColumnaOrigen& col = d.columnas[std::size_t(i - 1)];
            col.ancho = c->AnchoCampo;
            col.visible = c->AnchoCampo > 0;
            col.alineacion = c->Alineacion;
            if (c->Tipo() == u"NUMERO") col.formato = c->Formato;
            d.total += c->AnchoCampo;
        }
        for (int i = defs; i < n; ++i) {
            d.columnas[std::size_t(i)].ancho = 0;
            d.columnas[std::size_t(i)].visible = false;
        }
    } else {
        const auto lista = R::LeerAnchos(AncColS);
        const int ultima = lista.NumCol() - 1;
        for (int j = 0; j <= ultima && j < n; ++j) {
            ColumnaOrigen& col = d.columnas[std::size_t(j)];
            col.ancho = lista.Oculta(j) ? 0 : lista.anchos[std::size_t(j)];
            col.visible = !lista.Oculta(j);
        }
        // Fields beyond the list are hidden only below index MaxAnchos; later ones keep the
        // defaults, visible with the grid's own width.
        for (int j = ultima + 1; j < R::MaxAnchos && j < n; ++j) {
            d.columnas[std::size_t(j)].ancho = 0;
            d.columnas[std::size_t(j)].visible = false;
        }
        d.total = lista.total;
        d.NumCol = lista.NumCol();
        for (int i = 0; i < n; ++i) {
            ColumnaOrigen& col = d.columnas[std::size_t(i)];
            const int tipo = campoRs[std::size_t(i)].tipo;
            // Tested before the numeric types, so a double column named FechaPago is shown as a
            // centred date.
            if (campoRs[std::size_t(i)].nombre.left(5).toUpper() == u"FECHA" || tipo == ado::adDate) {
                // Dates read as dates, whatever their name.
                col.formato = QStringLiteral("Medium Date");
                col.alineacion = 2;
            } else if (tipo == ado::adDouble) {
                col.formato = QStringLiteral("###,###");
                col.alineacion = 1;
            } else if (tipo == ado::adSingle || tipo == ado::adCurrency || tipo == ado::adDecimal || tipo == ado::adNumeric) {
                col.formato = QStringLiteral("Standard");
                col.alineacion = 1;
            } else {
                // Integers also end here: left-aligned and without a format.
                col.alineacion = 0;
            }
        }
    }
    d.anchoVentana = R::AnchoVentana(d.total);
    d.anchoGrid = R::AnchoGrid(d.total);
    return d;
}

}  // namespace telvar::dataforms
