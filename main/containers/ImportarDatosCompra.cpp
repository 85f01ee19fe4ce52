/*
 * Loads the goods of a costing workbook into productos_facturacion for one container. The click
 * handler only asks for the file; Importar takes the container and the exchange rate from the
 * "Resumen" sheet and then sends one REPLACE for each named row of "Costeo". No transaction is
 * opened here, so rows already accepted stay in when a later one is refused.
 */
#include "ImportarDatosCompra.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "ExcelHelpers.h"
#include "LibroCosteo.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"

#include <QStringList>

namespace telvar::containers {

namespace {

// Goods sheet columns (from 1) of a workbook the link prepared, and the staging column each
// fills; numbers are checked, texts quoted.
struct Columna {
    const char* campo;
    int columna;
    bool numero;
};
// Named because the row loop also needs it, to recognise the product code column.
constexpr int kCodigo = 20;
// The order here sets both the column list of the statement and the order of the values in each
// row, so a column is added or moved in this table alone.
constexpr Columna kColumnas[] = {
    {"MarcaClt", 3, false},     {"CodProducto", kCodigo, false}, {"NomProd", 6, false},   {"Marca", 7, false},
    {"Referencia", 4, false},   {"IdUnd", 22, false},       {"UnidadCom", 2, false}, {"IdCategoria", 21, false},
    {"IVA", 17, true},          {"Cant", 8, true},          {"CostoUS", 9, true},    {"PrecioVenta", 15, true},
    {"IDITEM", 19, false},      {"POSICION", 1, false},
};

}  // namespace

void ImportarDatosCompra::CmdImportarDatos_Click() {
    const QString ruta = LibroCosteo::PedirLibro();
    if (ruta.isEmpty()) return;
    Importar(ruta);
}

void ImportarDatosCompra::Importar(const QString& ruta) {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // An unexpected failure ends the import without a message of its own.
    StepRunner::skipOnError(Sesion().modoDepuracion, [&] {
        xl::RangoHoja rango;
        // Serves as the test that the sheet exists; the range it fills is not used until the
        // "Costeo" call below replaces it.
        if (!xl::m_Excel::LeerLibro(ruta, rango, Variant(QStringLiteral("Resumen")))) {
            Ask::msgBox(QStringLiteral("No se encontro la Hoja Resumen, Es necesario validar este Archivo con la SIA"));
            return;
        }
        xl::Application app;
        xl::OpenOptions soloLeer;
        soloLeer.readOnly = true;
        xl::Workbook libro = app.workbooks().open(ruta, soloLeer);
        const xl::Worksheet resumen = libro.worksheets().item(QStringLiteral("Resumen"));
        const QString salida = resumen.cells(1, 2).value().toText().trimmed();
        // The rate stays as text because it goes into the statement unquoted. An empty text means
        // the cell held no usable number.
        const QString tasa = LibroCosteo::NumeroCelda(resumen.cells(2, 2).value());
        if (salida.isEmpty() || tasa.isEmpty() || tasa.toDouble() == 0) {
            Ask::msgBox(QStringLiteral("Los datos de la Hoja Resumen estan incorrectos"));
            return;
        }
        // Fills rango again, now for "Costeo". Its FilaFin bounds the row loop, so this has to
        // remain the last LeerLibro before it.
        if (!xl::m_Excel::LeerLibro(ruta, rango, Variant(QStringLiteral("Costeo")))) {
            Ask::msgBox(QStringLiteral("No existe una Hoja llamada << Costeo >>"));
            return;
        }
        const auto previas = ed->OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + ado::sqlLiteral(salida));
        if (!previas) {
            Ask::msgBox(QStringLiteral("Errot accediendo a la Tabla << productos_facturacion >>"));
            return;
        }
        const xl::Worksheet costeo = libro.worksheets().item(QStringLiteral("Costeo"));
        // A Yes deletes nothing: REPLACE overwrites the rows that share a unique key with a new
        // one, and other rows of the earlier import remain.
        if (!previas->isEOF() &&
            Ask::msgBox(QStringLiteral("Parece que ya importo los datos de esta Salida. \n¿Desea reprocesarla?"), vbYesNo) != vbYes)
            return;

        QStringList campos{QStringLiteral("Salida"), QStringLiteral("TasaCambio"), QStringLiteral("IdSB")};
        for (const Columna& c : kColumnas) campos << QString::fromLatin1(c.campo);
        // The statement is left open after the first three values; each row adds its own values
        // and the closing parenthesis.
        const QString inicio = QStringLiteral("REPLACE INTO productos_facturacion (") + campos.join(QStringLiteral(", ")) +
                               QStringLiteral(") VALUES (") + ado::sqlLiteral(salida) + QStringLiteral(", ") + tasa +
                               QStringLiteral(", ''");
        // Rows the server refused are told at the end; the others are in.
        QStringList rechazadas;
        // Row 1 holds the headings. A row with no product name in column 6 is skipped and does not
        // end the reading, so gaps are allowed.
        for (int fila = 2; fila <= rango.FilaFin; ++fila) {
            if (costeo.cells(fila, 6).value().toText().trimmed().isEmpty()) continue;
            QString sql = inicio, motivo;
            for (const Columna& c : kColumnas) {
                const Variant celda = costeo.cells(fila, c.columna).value();
                QString valor = c.numero ? LibroCosteo::NumeroCelda(celda) : ado::sqlLiteral(celda.toText());
                // A row without a product code yet stays without one.
                if (c.columna == kCodigo && celda.toText().trimmed().isEmpty()) valor = QStringLiteral("NULL");
                // An empty value marks a number cell that could not be read; the first one found
                // gives the reason for the whole row.
                if (valor.isEmpty()) {
                    motivo = QStringLiteral("la columna ") + QString::fromLatin1(c.campo) + QStringLiteral(" no es un numero");
                    break;
                }
                sql += QStringLiteral(", ") + valor;
            }
            // With a reason already set the statement is incomplete, and the short circuit keeps
            // it from being sent.
            if (motivo.isEmpty() && !ed->ExecuteSQL(sql + u')')) motivo = ed->LastErrorDesc();
            if (!motivo.isEmpty()) rechazadas << QStringLiteral("Fila ") + QString::number(fila) + QStringLiteral(": ") + motivo;
        }
        QString fin = QStringLiteral("Proceso terminado");
        if (!rechazadas.isEmpty())
            fin += QStringLiteral("\n\nNo se importaron estas filas:\n") + rechazadas.join(u'\n');
        Ask::msgBox(fin);
    });
}

}  // namespace telvar::containers
