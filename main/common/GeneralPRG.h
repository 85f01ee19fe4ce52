#pragma once
// General procedures every window of the program calls: status line, numbers and the decimal
// separator, dates, amounts in words, the calculator and the session's cost centre.
#include "Currency.h"
#include "Decimal.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace telvar {

class BarraEstado;

namespace GeneralPRG {

// --- status line ---
// The main window records its status bar once at start; nullptr forgets it.
void RegistrarBarraEstado(BarraEstado* barra);
BarraEstado* BarraRegistrada();
// Writes the text into panel `panel` (from 1). Error 91 without a recorded bar, 35600 for a
// panel the bar does not have.
void MensajeEstado(const QString& texto, int panel = 1);
// Panel 1 when the main window recorded its bar; nothing otherwise (helpers that also run
// without the main window).
void AvisoEstado(const QString& texto);
// A record position in panel 1, kept for the window of `fuente`: the bar shows it again when
// that window comes back to the front and drops it when `fuente` goes.
void AvisoPosicion(QWidget* fuente, const QString& texto);

// --- open windows ---
// A window closed mid-edit asks "Hay cambios sin guardar": 0 save, 1 discard, 2 go back (also
// when the question is closed).
enum CambiosSinGuardar { GuardarCambios = 0, DescartarCambios = 1, VolverAEditar = 2 };
CambiosSinGuardar PreguntarCambiosSinGuardar();
// An item the user's level or account cannot use says so:
// "Usted no posee privilegios suficientes para realizar este procedimiento".
// "quien": who may do it, said after the refusal so the user knows whom to sign in as.
void AvisarSinPrivilegios(const QString& quien = QString());
// The program's loaded windows (top-level widgets, no menus or tooltips) in the order they were
// created; position 0 is the main window.
QList<QWidget*> VentanasAbiertas();
// Position of an open window, never 0 (the main window); 0 when none matches. With a handle
// above 0 the window whose native handle it is; otherwise the window whose whole trimmed
// caption equals the given caption's text after its first "[" (the closing "]" included).
int FormularioAbierto(const QString& caption, qint64 hdc);

// --- numbers ---
// A number typed with either separator, read by the regional number reader: the rightmost
// "." or "," is the decimal one when the text reads that way, else the region's. The plain
// number ("-1234.5", no exponent) with its decimal point as the first character of
// `separador`; empty when the text is no number or too large to write in full.
QString NormalizarNumero(const QString& numero, const QString& separador = QStringLiteral("."));
// A field value as its type stores it: "NUMERO" a plain number, "FECHA" a date in SQL form,
// "LOGICO" -1 or 0; any other type as it is. nullopt when a number or a date does not read: the
// value is refused, never altered. A blank value is the caller's NULL. A number the user typed
// (`tecleado`) must fit the regional pattern (VbConvert::readTypedNumber); a stored text ("0.1")
// is read as stored, with either separator.
std::optional<QString> ValorTipo(const QString& tipo, const QString& valor, bool tecleado = false);
// Why ValorTipo refused a value, naming the field.
QString MensajeValorTipo(const QString& tipo, const QString& valor, const QString& campo);
// A line's direct discount, the fraction its `DtoDir` stores: from 0 up to, not including, 1
// (100 %, or more, would leave the line at nothing or below).
bool DescuentoValido(const Decimal& fraccion);
// Why a discount is refused, naming the field and showing it as the per cent typed.
QString MensajeDescuento(const Decimal& fraccion, const QString& campo);
// A number typed with either separator. A text that is no number is read as far as it goes,
// after telling the user.
double TextoANumero(const QString& texto, const QString& separador = QStringLiteral("."));
// A value (text or number) read as money by the regional settings; empty gives 0. Error 13
// when it is no number.
Currency TextoAMoneda(const Variant& valor);
// "Val": blanks ignored, "." the only decimal point, reading stops where the number does.
double LecturaPlana(const QString& texto);

// --- dates (date values are the runtime's serials) ---
// Year, month and day for an SQL text, joined by the regional date separator.
QString FechaSQL(double fecha);
// Date text from day, month and year, missing parts from the working date (today before a
// session exists). Empty inputs receive the defaults used; the format is upper-cased.
QString ArmarFecha(QString& dia, QString& mes, QString& anio, QString& formato);
QString ArmarFecha(const QString& dia, const QString& mes, const QString& anio, const QString& formato = QString());
// Reads a date text written in `formato` ("DD/MM/YYYY", "yyyy-mm-dd"...). Both arguments get
// their separators replaced and the format is upper-cased.
double ConvertirFecha(QString& fecha, QString& formato);
// Last day of the date's month.
double UltimoDiaMes(double fecha);
// Writes a date with an upper-case format ("DD/MM/YYYY", "YYYY/MM/DD", "DD/MMM/YYYY").
QString EscribirFecha(double fecha, const QString& formato);

// --- amount in words ---
QString NumeroEnLetras(double monto);
QString NumeroEnLetras(Currency monto);
// The amount as a document prints it in words: "... PESOS", and with cents "... PESOS CON ...
// CENTAVOS", so that the cents never read as pesos.
QString PesosEnLetras(Currency monto);
QString CentenasEnLetras(int n);

// --- calculator ---
// "#0" for 0 or fewer decimals, else "#0." and that many zeros, rounded half away from zero.
QString FormatoDecimales(double numero, int decimales);
// Opens the calculator on `inicial` (replaced by "0" when blank or no number). True when the
// user accepted; `resultado` then holds the accumulator, rounded to `decimales` unless -1.
bool Calculadora(QString& inicial, Currency& resultado, int decimales = -1);

// --- session ---
// Cost centre of the active workstation; points the active company at `empresa` (0 when the
// code is not in the company table).
int CentroCostos(const QString& empresa);

// --- forms opened by code ---
// Opens the window of the form definition `CodForm` through the session's application object.
// `FormPRG` names the window class (any case, created through the ClassFactory as a QWidget);
// when empty it receives the definition's. The open mode and initial value are written into the
// definition before the window is created. A window named "FrmNR" (any case) is shown modally
// and its "VrDevuelto" property, when not empty, goes to `VrDevuelto` and makes the result
// true; any other window is shown modelessly (deleted when closed) and the result is false.
// An unknown class name raises error 429 to the caller.
bool OpenNR(const QString& CodForm, QString& FormPRG, QString& VrDevuelto, int ModoApertura,
            const QString& ValorInicial);

// How a modeless window opened by code is shown: the main window installs its child-window
// placement (window bar entry included); without it the window shows on its own.
void InstalarMostrarVentana(std::function<void(QWidget*)> mostrar);
void MostrarVentana(QWidget* ventana);

// The program's title for message boxes.
QString TituloPrograma();

} // namespace GeneralPRG
} // namespace telvar
