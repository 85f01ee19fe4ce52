/*
 * Exports the lines of the entry shown to a new workbook and opens the saved file. The work is a
 * chain of steps under one StepRunner: create the book, run the query, fill the sheet, ask for a
 * name, save. Each step needs what the earlier ones left in the shared locals, so a step that
 * fails ends the run. Cancelling the file dialog travels as an error too, and the handler ends the
 * run on it without asking.
 */
#include "ExportarEntrada.h"

#include <QDir>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "Cifrar.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"
#include "Workbook.h"

namespace telvar::documents::imports {

namespace {
const int kFilaTitulos = 10;
// The order is that of the columns filled below, and the loop that writes the titles counts on
// exactly 11 of them.
const char* const kTitulos[] = {"CANT",    "UNDCOM",   "MARCA",        "REFERENCIA", "DESCRIPCION", "Vr.UNIT",
                                "Vr. TOTAL", "MarcaPI", "ReferenciaPI", "NombrePI",   "IDENTRADA"};
// Error the file dialog raises when cancelled: the run ends without a word.
const int kCancelado = 32755;
}  // namespace

// Splits name, brand and reference at the bars: "Mesa | Norte | M-4" gives "Mesa", "Norte" and
// "M-4". Missing parts come out empty, so "Mesa" alone fills just the name.
ExportarEntrada::PartesNombre ExportarEntrada::Partes(const QString& nombreEspMin) {
    PartesNombre p;
    if (nombreEspMin.isEmpty()) return p;
    const QStringList t = nombreEspMin.split(u'|');
    p.nombre = t.value(0).trimmed();
    p.marca = t.value(1).trimmed();
    p.referencia = t.value(2).trimmed();
    return p;
}

void ExportarEntrada::Bt5_1_Click() {
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    run.setErrorHandler([](const StepRunner::StepError& e) {
        return e.number == kCancelado ? StepRunner::Reaction::Abort : StepRunner::Reaction::Ask;
    });
    xl::Application excel;
    xl::Workbook libro;
    xl::Worksheet hoja;
    ado::RecordsetPtr rs;
    if (!run.step(QStringLiteral("Libro"), [&] {
            libro = excel.workbooks().add();
            hoja = libro.worksheets().item(1);
            hoja.setName(QStringLiteral("FACTURA"));
        }))
        return;
    if (!run.step(QStringLiteral("Consulta"), [&] {
            dbaccess::TsrADO* ed = host_.EntornoDatos();
            if (!ed) throw VbError(91, QStringLiteral("No se ha establecido una Conexión a la Base de Datos"));
            // Quantities are in units, not boxes: 5 boxes of 12 at 2.5 give Cant 60 and Total 150.
            // The product's own texts carry the suffix Com because the plain aliases are taken by
            // empty columns. A line whose product has no matching unit is dropped by the join.
            rs = ed->OpenRS(
                QStringLiteral("SELECT (i.CantCajas * i.UndEmp) Cant, u.Descripcion UndCom, '' Marca, '' Referencia, '' NomProd, \r\n"
                               "       i.CostoUS, (i.CantCajas * i.UndEmp * i.CostoUS) Total, i.IdEntrada, \r\n"
                               "       p.Marca MarcaCom, p.Referencia ReferenciaCom, p.NomProd NombreCom, NombreFiscal, NombreEspMin \r\n"
                               "FROM ((documentosentrada d JOIN itemsentradas i ON d.IdDocEnt  = i.DocRelacionado)\r\n"
                               "JOIN productos p ON i.CodProducto = p.IdProd)\r\n"
                               "JOIN unidadescom u ON p.UndComercial = u.IdUnidad\r\n"
                               "WHERE d.IdDocEnt = ") +
                ado::sqlLiteral(host_.IdRS().toText()) + QStringLiteral(" ORDER BY i.Orden"));
            if (!rs) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
        }))
        return;
    if (rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No Hay Registros"));
        return;
    }
    if (!run.step(QStringLiteral("Hoja"), [&] {
            for (int c = 0; c < 11; ++c) hoja.cells(kFilaTitulos, c + 1).setValue(Variant(QString::fromLatin1(kTitulos[c])));
            // The row starts at 11, under the titles, and is set inside the step, so a repeated
            // step writes over the same rows. The lambda below holds it by reference and follows
            // it as it advances.
            int fila = kFilaTitulos + 1;
            // Values as the query gives them: a NULL leaves its cell empty.
            auto poner = [&](int col, const Variant& v) {
                if (!v.isNull() && !v.isEmpty()) hoja.cells(fila, col).setValue(v);
            };
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext(), ++fila) {
                const Variant esp = (*rs)["NombreEspMin"].Value();
                const PartesNombre p = Partes(esp.isNull() ? QString() : esp.toText());
                int col = 0;
                // These seven fill columns 1 to 7 in the order of the titles; the parts of
                // NombreEspMin and the line key take 8 to 11.
                for (const char* c : {"Cant", "UndCom", "MarcaCom", "ReferenciaCom", "NombreCom", "CostoUS", "Total"})
                    poner(++col, (*rs)[c].Value());
                poner(8, Variant(p.marca));
                poner(9, Variant(p.referencia));
                poner(10, Variant(p.nombre));
                poner(11, (*rs)["IdEntrada"].Value());
            }
        }))
        return;
    const QString carpeta = QDir(TsrSistemaArchivos::RutaApp()).filePath(QStringLiteral("Excel"));
    const QString numero = host_.Field(QStringLiteral("NumeroDoc"), Variant(QString())).toText();
    const QString filtro = QStringLiteral("Excel 97-2003 (*.xls)|*.xls|Excel 2007-2010 (*.xlsx)|*.xlsx");
    const QString titulo = QStringLiteral("Exportando datos de ") + numero + QStringLiteral(" a MS Excel");
    QString archivo;
    // An empty name means the dialog was cancelled; the error thrown for it leaves the step from
    // either call. Document 15 is offered as "EB No 15.xls".
    auto pedir = [&] {
        archivo = Ask::saveFile(titulo, filtro, 1, carpeta, QDir(carpeta).filePath(QStringLiteral("EB No ") + numero +
                                                                                   QStringLiteral(".xls")));
        if (archivo.isEmpty()) throw VbError(kCancelado, QStringLiteral("Cancel was selected."));
    };
    if (!run.step(QStringLiteral("Archivo"), [&] {
            // The folder is created first so that the dialog can start in it.
            QDir().mkpath(carpeta);
            pedir();
            if (TsrSistemaArchivos::ExisteArchivo(archivo, QStringLiteral("FILE"))) {
                Ask::msgBox(QStringLiteral("Ya existe otro archivo con el mismo nombre, por favor elija otro nombre."), vbInformation,
                            QStringLiteral("Ya existe el archivo"));
                pedir();
            }
        }))
        return;
    QString aviso;
    if (!run.step(QStringLiteral("Guardar"), [&] { aviso = libro.saveAs(archivo); })) return;
    // The old format is written as its newer one: the user is told the name it took.
    if (!aviso.isEmpty()) Ask::msgBox(aviso, vbInformation);
    // The name is read from the book, since it can differ from the one chosen, and before
    // quitting, while the book is still open.
    const QString guardado = libro.fullName();
    excel.quit();
    Cifrar::AbrirArchivo(guardado);
}

}  // namespace telvar::documents::imports
