/*
 * Reads opening balances from an Excel sheet and stores them as vouchers and journal lines inside
 * one database transaction. The public entry asks for a path and hands it to the file import,
 * which checks the sheet and the month's lock before opening the workbook and beginning the
 * transaction. Rows are then read in order, and a change of third party starts a new voucher whose
 * id the following lines reuse. A failure inside the loop goes through one lambda that rolls back,
 * tells the user and returns false.
 */
#include "ImportarSaldos.h"

#include <QCoreApplication>
#include <optional>

#include "Ask.h"
#include "DlgPersonal.h"
#include "ExcelHelpers.h"
#include "cContabilidad.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"
#include "Workbook.h"

namespace telvar::accounting {

namespace {
QString L(const QString& t) { return ado::sqlLiteral(t); }

// The cell's date as a literal ("NULL" when empty); nullopt when it does not read as a date.
std::optional<QString> Fecha(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QStringLiteral("NULL");
    // An unreadable date raises VbError; turning it into nullopt lets the caller name the row and
    // roll back instead of leaving through an exception.
    try {
        return L(GeneralPRG::FechaSQL(v.cDate()));
    } catch (const VbError&) {
        return std::nullopt;
    }
}
}  // namespace

void ImportarSaldos::Importar(dbaccess::TsrADO& ed) {
    const QString ruta = Ask::openFile(QStringLiteral("Saldos iniciales"),
                                       QStringLiteral("Libros de Excel (*.xlsx;*.xls)|*.xlsx;*.xls"),
                                       TsrSistemaArchivos::RutaApp() + QStringLiteral("/Excel"));
    if (ruta.isEmpty()) return;
    ImportarArchivo(ed, ruta);
}

bool ImportarSaldos::ImportarArchivo(dbaccess::TsrADO& ed, const QString& ruta) {
    const auto& ses = Sesion();
    xl::RangoHoja rango;
    // Gives the used range and proves that the sheet exists, before a transaction is begun that
    // would have to be undone.
    if (!xl::m_Excel::LeerLibro(ruta, rango, Variant(QStringLiteral("SaldosIN")))) {
        Ask::msgBox(QStringLiteral("No existe una hoja llamada SaldosIN"));
        return false;
    }
    QString codigo, descripcion;
    if (ed.DependenciaMes(QStringLiteral("transacciones"), ses.mesACT, codigo, &descripcion)) {
        Ask::msgBox(QStringLiteral("Codigo de Bloqueo ") + codigo + QStringLiteral(": ") + descripcion, vbInformation,
                    QStringLiteral("Control de Dependencias"));
        return false;
    }
    xl::Application app;
    xl::OpenOptions op;
    op.readOnly = true;
    xl::Workbook libro = app.workbooks().open(ruta, op);
    xl::Worksheet hoja = libro.worksheets().item(QStringLiteral("SaldosIN"));

    // Rolls back before showing the message, so the transaction is not held open while the user
    // reads. Returning false lets each caller write "return falla(...)".
    auto falla = [&](const QString& texto) {
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        Ask::msgBox(texto + QStringLiteral(". No se importo ningun saldo"));
        return false;
    };
    if (!ed.BEGIN()) return falla(QStringLiteral("No se pudo iniciar una Transacción"));
    // A value no real third party should equal, so the first row opens a voucher even when its
    // third party cell is empty.
    QString anterior = QStringLiteral("!¡-|");
    QString id;
    // The first row of the range holds the headings and is skipped: with FilaIni 1 and FilaFin 4,
    // rows 2, 3 and 4 are imported.
    for (int fila = rango.FilaIni + 1; fila <= rango.FilaFin; ++fila) {
        QCoreApplication::processEvents();
        GeneralPRG::AvisoEstado(QStringLiteral("Procesando Linea ") + QString::number(fila));
        // Columns used below: 3 date, 5 account, 6 concept, 7 value, 9 third party. Moving a
        // column in the sheet means changing these numbers.
        auto celda = [&](int c) { return hoja.cells(fila, c).value(); };
        const auto fecha = Fecha(celda(3));
        if (!fecha) return falla(QStringLiteral("La fecha de la fila ") + QString::number(fila) + QStringLiteral(" no es una fecha"));
        const QString tercero = celda(9).toText();
        // Compared with the previous row only, so the rows must come grouped: third parties A, A,
        // B, A give three vouchers, two of them for A. The voucher takes its date and concept from
        // the first row of its run.
        if (tercero != anterior) {
            const int orden = ed.TablaConsec(QStringLiteral("transacciones"));
            if (orden == 0) return falla(QStringLiteral("No fué posible generar un nuevo consecutivo para la tabla [transacciones]"));
            // With prefix "S1" and number 42 the id is "S1-42"; without a prefix it is "42".
            id = ses.prefijo.isEmpty() ? QString::number(orden) : ses.prefijo + u'-' + QString::number(orden);
            const QString numero = TomarNumero(ed, QStringLiteral("IN"));
            if (numero.isEmpty())
                return falla(QStringLiteral("No fué posible obtener un número para el comprobante IN"));
            if (!ed.ExecuteSQL(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, "
                                              "Modulo, Mes, Conte, Documento, Auto, Orden, Sucursal) VALUES (") +
                               L(id) + QStringLiteral(", 'IN', ") + L(numero) + QStringLiteral(", ") + *fecha +
                               QStringLiteral(", ") + L(celda(6).toText()) + QStringLiteral(", 4, ") + L(ses.mesACT) +
                               QStringLiteral(", '', '0', -1, ") + QString::number(orden) + QStringLiteral(", ") +
                               QString::number(ses.sucursal) + QStringLiteral(");")))
                return falla(QStringLiteral("No se pudo guardar el comprobante de la fila ") + QString::number(fila) +
                             QStringLiteral(": ") + ed.LastErrorDesc());
        }
        const int orden = ed.TablaConsec(QStringLiteral("diario"));
        if (orden == 0) return falla(QStringLiteral("No fué posible generar un nuevo consecutivo para la tabla [diario]"));
        // The value goes into the SQL without quotes, so its decimal separator is made a point and
        // the text must read as a number before it is used.
        const QString valor = GeneralPRG::NormalizarNumero(celda(7).toText(), QStringLiteral("."));
        bool esNumero = false;
        valor.toDouble(&esNumero);
        if (!esNumero) return falla(QStringLiteral("El valor de la fila ") + QString::number(fila) + QStringLiteral(" no es un numero"));
        // The amount goes to Debito with Credito fixed at 0, so a negative cell is stored as a
        // negative debit. The line's Asiento joins the voucher id and the line number, as in
        // "S1-42-310".
        const QString sql = QStringLiteral("INSERT INTO diario (CodTransaccion, Cuenta, Concepto, Debito, Credito, Cambio, Tercero, Puesto, "
                                           "Fecha, EsPrincipal, Orden, Asiento) VALUES (") +
                            L(id) + QStringLiteral(", ") + L(celda(5).toText()) + QStringLiteral(", ") +
                            L(celda(6).toText() + u' ') + QStringLiteral(", ") + valor + QStringLiteral(", 0, 1, ") + L(tercero) +
                            QStringLiteral(", 0, ") + *fecha + QStringLiteral(", -1, ") + QString::number(orden) +
                            QStringLiteral(", ") + L(id + u'-' + QString::number(orden)) + QStringLiteral(");");
        if (ses.modoDepuracion) DlgPersonal::MostrarTexto(sql);
        if (!ed.ExecuteSQL(sql))
            return falla(QStringLiteral("No se pudo guardar la fila ") + QString::number(fila) + QStringLiteral(": ") +
                         ed.LastErrorDesc());
        // Set after the line is stored; the next row compares against it to decide whether it
        // continues this voucher.
        anterior = tercero;
    }
    if (!ed.COMMIT()) {
        // The outcome of a COMMIT lost with the connection is unknown: the error says so.
        Ask::msgBox(QStringLiteral("No se pudo confirmar la importacion: ") + ed.LastErrorDesc());
        return false;
    }
    Ask::msgBox(QStringLiteral("Proceso Terminado"));
    return true;
}

}  // namespace telvar::accounting
