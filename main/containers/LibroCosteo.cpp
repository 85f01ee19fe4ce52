/*
 * Asks for the costing workbook and turns its cells into numeric text that can go straight into an
 * SQL statement.
 */
#include "LibroCosteo.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "Decimal.h"
#include "SqlLexer.h"

namespace telvar::containers::LibroCosteo {

QString PedirLibro() {
    return Ask::openFile(QStringLiteral("Importar Compra"),
                         QStringLiteral("Excel 97-2003 (*.xls)|*.xls|Excel 2007-2010 (*.xlsx)|*.xlsx"));
}

QString NumeroCelda(const Variant& celda) {
    if (celda.isEmpty() || celda.isNull()) return QStringLiteral("0");
    // Cells that are already numeric skip the separator handling below, which only typed text
    // needs.
    switch (celda.type()) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Decimal: case VarType::Byte: case VarType::LongLong:
        return celda.cDec().toString();
    default:
        break;
    }
    const QString texto = celda.toText().trimmed();
    if (texto.isEmpty()) return QStringLiteral("0");
    const QString n = GeneralPRG::NormalizarNumero(texto, QStringLiteral("."));
    // Empty text here means "not a number", which a caller must tell apart from the "0" of a blank
    // cell.
    return ado::isSqlNumber(n) ? n : QString();
}

}  // namespace telvar::containers::LibroCosteo
