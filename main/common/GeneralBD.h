#pragma once
// Database procedures every window shares: pick lists, rounding, document ids and tables,
// record and SQL helpers, new-product rows, regional settings and the disk serial.
#include "Currency.h"

#include <QString>

namespace telvar {
class TsrDividirSeccion;
}

namespace telvar::GeneralBD {

// --- rounding by level ---
// The amount rounded up to the step of the first level that applies ("Niveles", "Nivel1"..
// with the columns Oper, Limite, RedA). Unchanged without levels, when no level applies or
// when the step is not positive.
Currency RedondearConNiveles(Currency monto, const TsrDividirSeccion& niveles);

// --- document tables ---
struct TablasDoc {
    QString tablaDoc, tablaItems, llaveDoc, llaveItem;
};
// Tables of a document type by its module and group: true for inventory modules (1, 2, 3, 7;
// outputs filled when the group is known), false otherwise (outputs filled for 4, 5, 6 and
// emptied for other modules).
bool TablasPorModulo(int modulo, const QString& subModulo, TablasDoc& tablas);

// --- search clause ---
// "WHERE (col LIKE 'w1%') AND (col LIKE '%w2%')..." from the words of a search text (blanks
// and "*" separate words); "CONTIENE" makes the first word a contains pattern too. Empty for
// a blank text. Words go through the one quoting function.
QString ClausulaBusqueda(const QString& busqueda, const QString& campo, const QString& modo = QString());
// The one quoting function of this module: the text as an SQL string literal.
QString Literal(const QString& texto);

// The code with its final run of digits increased by one, keeping the run's width; a run of
// nines widens ("A999" gives "A1000") instead of wrapping. Without final digits: the code.
QString IncrementarCodigo(const QString& codigo);

// Index of the filter operator of that name (any case) in the session's table; 0 after a
// status-line message when there is none.
int AplicarFiltro(const QString& nombre);

// One item of the user's regional settings (locale item codes: 14 decimal separator, 15
// thousands separator, 29 date separator, 31 short date format); empty when unknown.
QString InfoRegional(int item);

// Serial number of the volume that holds the system, as signed decimal text.
void SerialDisco(QString& serial);

} // namespace telvar::GeneralBD
