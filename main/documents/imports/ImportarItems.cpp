/*
 * Loads item lines from a workbook sheet into the document on screen and dispatches the button
 * that starts this. The button's caption decides between importing and invoicing. An import picks
 * the file, finds the sheet, maps its headings to item fields, and then inserts row by row within
 * one transaction. The steps run under a StepRunner whose handler is ReaccionError and whose
 * rollback undoes an open transaction. The sheet and its headings are checked before BEGIN, so a
 * wrong file leaves the existing lines untouched.
 */
#include "ImportarItems.h"

#include <QCoreApplication>
#include <QHash>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "VbError.h"
#include "Workbook.h"
#include "cCampo.h"
#include "cFormulario.h"

namespace telvar::documents::imports {

namespace {
const QString kBoton = QStringLiteral("cmdImpFC");
// Columns of the header row the field table can hold.
const int kUltimaColumna = 256;
// Error the file dialog raises when cancelled: the run ends without a word.
const int kArchivoCancelado = 32755;
// A criterion with characters it cannot take.
const int kExpresionInvalida = 3077;
}  // namespace

// The caption acts as the state of the button, compared without regard to case; with any other
// caption the click does nothing.
void ImportarItems::cmdImpFC_Click() {
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->RecordCount() <= 0) return;
    const QString modo = host_.TextoBoton(kBoton).toUpper();
    if (modo == QStringLiteral("IMPORTAR...")) ImportarItemsExcel();
    else if (modo == QStringLiteral("FACTURAR...")) FacturarPorMarcaCliente();
}

// Maps an error number to what the StepRunner does next: the cancelled dialog aborts silently,
// 3077 gets its own box with three answers, and the rest is left to the runner's own question.
StepRunner::Reaction ImportarItems::ReaccionError(const StepRunner::StepError& e) {
    if (e.number == kArchivoCancelado) return StepRunner::Reaction::Abort;
    if (e.number != kExpresionInvalida) return StepRunner::Reaction::Ask;
    switch (Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(e.number) +
                            QStringLiteral(":  Probablemente esta usando caracteres no validos en la expresion \r<<  >>"),
                        vbAbortRetryIgnore, QStringLiteral("Error inesperado"))) {
    case vbRetry: return StepRunner::Reaction::Retry;
    case vbIgnore: return StepRunner::Reaction::Ignore;
    default: return StepRunner::Reaction::Abort;
    }
}

void ImportarItems::ImportarItemsExcel() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    appdef::cFormulario* cfg = host_.FrmCfg();
    if (!ed || !cfg) return;
    const QString id = host_.IdRS().toText();
    bool borrar = false;
    if (const auto lineas = host_.cr2(); lineas && lineas->RecordCount() > 0) {
        // The answer is the position of the chosen option, from 0: 0 deletes and imports, 1 adds
        // to the existing lines, 2 compares.
        const int r = DlgPersonal::MensajePersonal(
            QStringLiteral("Importar datos XLS"),
            QStringLiteral("Este documento ya tiene Items. \rPuede: \r1. Borrar los items actuales e Importar\r2. Dejarlos e Importar\r"
                           "3. Comparar\r¿Que Desea hacer?"),
            QStringLiteral("Borrar/Importar; Importar; Comparar"), 2, 2);
        if (r == 2) {
            // Comparing imports nothing here; the new caption makes the next click go to
            // FacturarPorMarcaCliente.
            host_.setTextoBoton(kBoton, QStringLiteral("Facturar..."));
            return;
        }
        if (r != 0 && r != 1) return;
        // The lines go only once the sheet is found, inside the import's transaction.
        borrar = r == 0;
    }

    StepRunner run(Sesion().modoDepuracion);
    run.setRollback([ed] {
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
    });
    run.setErrorHandler(&ImportarItems::ReaccionError);
    QString archivo;
    if (!run.step(QStringLiteral("Archivo"), [&] {
            archivo = Ask::openFile(QStringLiteral("Importar Documento"),
                                    QStringLiteral("Excel 97-2003 (*.xls)|*.xls|Excel 2007-2010 (*.xlsx)|*.xlsx"));
            // An empty path becomes the cancel error, so that ReaccionError ends the step without
            // a message.
            if (archivo.isEmpty()) throw VbError(kArchivoCancelado, QStringLiteral("Cancel was selected."));
        }))
        return;

    // Type "IM" and number "125" look for a sheet called "IM125", in upper or lower case.
    const QString hojaNombre = host_.Field(QStringLiteral("TipoDocumento"), Variant(QString())).toText() +
                               host_.Field(QStringLiteral("NumeroDoc"), Variant(QString())).toText();
    xl::Application excel;
    xl::Worksheet hoja;
    try {
        xl::OpenOptions op;
        op.readOnly = true;
        op.updateLinks = 3;
        xl::Workbook libro = excel.workbooks().open(archivo, op);
        for (const xl::Worksheet& h : libro.worksheets().list())
            if (h.name().compare(hojaNombre, Qt::CaseInsensitive) == 0) hoja = h;
    } catch (const VbError& e) {
        // Debug mode lets the exception through. Otherwise hoja stays null after the message and
        // the check below ends the run.
        if (Sesion().modoDepuracion) throw;
        Ask::msgBox(QStringLiteral(" Número de Error: ") + QString::number(e.number()) + QStringLiteral("\r\nDescripción: ") +
                    e.description());
    }
    if (hoja.isNull()) {
        Ask::msgBox(QStringLiteral("No existe una hoja llamada [") + hojaNombre + QStringLiteral("]"));
        return;
    }

    appdef::cSeccion& items = cfg->SeccionD();
    int filaIni = 0, filaFin = 0, colIni = 0, colFin = 0;
    QHash<int, QString> columnas;
    if (!run.step(QStringLiteral("Encabezado"), [&] {
            // The used area need not start at A1: 10 rows from row 3 give filaIni 3 and filaFin
            // 12, so the headings are in row 3 and the data in rows 4 to 12.
            const xl::Range area = hoja.usedRange();
            filaIni = area.row();
            filaFin = area.row() + area.rowCount() - 1;
            colIni = area.column();
            colFin = area.column() + area.columnCount() - 1;
            if (colFin > kUltimaColumna) throw VbError(9, QStringLiteral("Subscript out of range"));
            // Emptied so that a repeated step starts from a clean map.
            columnas.clear();
            for (int c = colIni; c <= colFin; ++c) {
                appdef::cCampoPtr campo;
                const QString titulo = hoja.cells(filaIni, c).value().toText();
                // Headings that match no item field are left out of the map, and their columns are
                // then skipped in each row.
                if (!titulo.isEmpty() && items.Campos().ExisteCmp(titulo, &campo) && campo) columnas.insert(c, campo->Nombre);
            }
        }))
        return;

    if (!run.step(QStringLiteral("BEGIN"), [&] {
            if (!ed->BEGIN()) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
        }))
        return;
    // Deleting after BEGIN means that a later rollback brings the old lines back.
    if (borrar && !ed->ExecuteSQL(QStringLiteral("DELETE FROM ItemsEntradas WHERE DocRelacionado = ") + ado::sqlLiteral(id))) {
        ed->ROLLBACK();
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba eliminar los Items actuales"));
        return;
    }
    for (int fila = filaIni + 1; fila <= filaFin; ++fila) {
        GeneralPRG::AvisoEstado(QStringLiteral("insertando item ") + QString::number(fila));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Leaving the lambda counts as a successful step, so this flag is what carries the user's
        // wish to stop out to the loop.
        bool seguir = true;
        if (!run.step(QStringLiteral("Fila"), [&] {
                QString docId;
                int linea = 0;
                items.NuevoRegistro();
                appdef::cCampoPtr campo;
                // Writes into whatever field campo points at, so a lookup of Orden must come just
                // before the call.
                auto orden = [&] {
                    linea = ed->TablaConsec(QStringLiteral("itemsentradas"));
                    campo->setValorActual(Variant(linea));
                };
                // The document link and the order number are set by the program even when the
                // sheet has those columns. IdEntrada is passed over here because it needs both,
                // and they may stand further to the right.
                for (int c = colIni; c <= colFin; ++c) {
                    const QString nombre = columnas.value(c);
                    if (nombre.isEmpty() || !items.Campos().ExisteCmp(nombre, &campo) || !campo) continue;
                    const QString n = nombre.toUpper();
                    if (n == QStringLiteral("DOCRELACIONADO")) {
                        docId = id;
                        campo->setValorActual(Variant(id));
                    } else if (n == QStringLiteral("ORDEN")) {
                        orden();
                    } else if (n != QStringLiteral("IDENTRADA")) {
                        campo->setValorActual(hoja.cells(fila, c).value());
                    }
                }
                // Covers sheets without these columns: an empty docId or a linea of 0 shows that
                // the loop did not fill them.
                if (docId.isEmpty() && items.Campos().ExisteCmp(QStringLiteral("DocRelacionado"), &campo) && campo) {
                    docId = id;
                    campo->setValorActual(Variant(id));
                }
                if (linea == 0 && items.Campos().ExisteCmp(QStringLiteral("Orden"), &campo) && campo) orden();
                if (items.Campos().ExisteCmp(QStringLiteral("IdEntrada"), &campo) && campo)
                    campo->setValorActual(Variant(docId + QStringLiteral("-") + QString::number(linea)));
                if (ed->ExecuteSQL(items.GenerarSQL())) return;
                // With Yes the failed row is skipped and the transaction goes on. With No the rows
                // already inserted are undone, together with the deletion.
                if (Ask::msgBox(QStringLiteral("Ocurrio un error insertando la fila [") + QString::number(fila) +
                                    QStringLiteral("]\r\n¿Desea continuar con el resto del archivo?"),
                                vbYesNo) == vbYes)
                    return;
                ed->ROLLBACK();
                seguir = false;
            }))
            return;
        if (!seguir) return;
    }
    if (!run.step(QStringLiteral("COMMIT"), [&] {
            if (!ed->COMMIT()) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
        }))
        return;
    // The window shows the lines it now holds (a further import then asks about them).
    host_.Refrescar();
}

}  // namespace telvar::documents::imports
