#pragma once

// The program's small workbook routines: find a sheet, read the bounds of its used range,
// open a file only to learn them, pick a sheet with its bounds, save a workbook in place.

#include "Workbook.h"

#include <cstdint>

namespace telvar::xl {

// Bounds of a used range, counted from 1 as the spreadsheet counts rows and columns.
struct RangoHoja {
    std::int32_t FilaIni = 0;
    std::int32_t FilaFin = 0;
    std::int32_t ColIni = 0;
    std::int32_t ColFin = 0;
};

namespace m_Excel {

// Debug mode of the program: the routines then install no error trap and errors reach the
// caller (FinalizarLibro keeps its trap).
void setModoDepuracion(bool on);
bool modoDepuracion();

// True when the workbook has a worksheet of that name (any case); Hoja is that sheet.
bool ExisteHoja(const Workbook& Libro, const QString& NombreHoja, Worksheet& Hoja);

// Fills Rango with the used range of Hoja; false after "No se ha especificado una Hoja
// Valida" when Hoja holds no sheet. Errors reach the caller.
bool RangoUsado(const Worksheet& Hoja, RangoHoja& Rango);

// Opens the file on its own, only to read the used range of the sheet NombreHoja (any
// case); the file is never changed. False without a message when the sheet is missing
// (Rango untouched); false after the error message when the file cannot be read.
bool LeerLibro(const QString& Archivo, RangoHoja& Rango, const Variant& NombreHoja);

// The sheet NombreHoja of an open workbook with its used range; false after a message
// when there is no workbook or no such sheet, or on an error.
bool ObtenerHoja(const Workbook& Libro, Worksheet& Hoja, const QString& NombreHoja, RangoHoja& Rango);

// Saves the workbook in place; false on any failure, without a message.
bool FinalizarLibro(Workbook& Libro);

} // namespace m_Excel

} // namespace telvar::xl
