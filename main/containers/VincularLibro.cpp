/*
 * Adds to a costing workbook what ties its goods rows to the container's records. Control runs
 * from cmdVincular_Click, which checks the container's state and asks for the file, to Vincular,
 * which opens the workbook, adds the summary sheet, the two lookup sheets and the link columns in
 * that order, then saves, closes and shows it. Those steps share conte_ and libro_, so both must
 * be set before they run. Sheets and link columns already present are left as they are, so a
 * second run on the same file adds just what is still lacking.
 */
#include "VincularLibro.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "Cifrar.h"
#include "ExcelHelpers.h"
#include "GeneralPRG.h"
#include "LibroCosteo.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"

namespace telvar::containers {

namespace {

// Goods sheet columns read at fixed positions.
constexpr int kMarcaClt = 3, kReferencia = 4, kNombre = 6, kMarca = 7;

// The container's guide lines, the first of each client mark, name, brand and reference in
// the query's order: one read, then each goods row is one look-up.
const char* const kLineas =
    "SELECT t.Codigo AS MarcaClt, p.NomProd, p.Marca, p.Referencia, p.Categoria, p.UndComercial, i.CodProducto, i.IdSalida "
    "FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado "
    "LEFT JOIN terceros t ON t.IdTercero = d.CodTercero JOIN productos p ON p.IdProd = i.CodProducto "
    "WHERE d.TipoDocumento = 'SB' AND d.Contenedor = %1 ORDER BY MarcaClt, p.NomProd, p.Marca, p.Referencia";

// What a goods row receives from its guide line, held as read from the query so that it can be
// handed to the cells without conversion.
struct Linea {
    Variant codigo, categoria, unidad, idSalida;
};

// Values compare as the recordset filter compares texts: without regard to case. A NULL never
// matches.
QString Clave(const Variant& marca, const Variant& nombre, const Variant& m, const Variant& ref) {
    // The empty text marks a key that cannot be matched. A real key is never empty, since it holds
    // at least its three separators.
    if (marca.isNull() || nombre.isNull() || m.isNull() || ref.isNull()) return QString();
    // The separator keeps neighbouring fields apart: name "AB" with brand "C" and name "A" with
    // brand "BC" would otherwise give the same key.
    return (marca.toText() + u'\x1f' + nombre.toText() + u'\x1f' + m.toText() + u'\x1f' + ref.toText()).toUpper();
}

}  // namespace

// Container "125" and row 7 give "125-0007"; row 12345 gives "125-12345", since the width pads but
// never cuts. The key follows the row's position in the sheet, not its goods.
QString VincularLibro::LlaveItem(const QString& conte, int fila) {
    return conte + u'-' + QStringLiteral("%1").arg(fila, 4, 10, QLatin1Char('0'));
}

void VincularLibro::cmdVincular_Click() {
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    const Variant estado = (*rs)["Estado"].Value();
    // A NULL or empty state counts as still in process. The text is upper-cased so that the test
    // ignores case.
    if (estado.isNull() || estado.toText().isEmpty() || estado.toText().toUpper() == QStringLiteral("PROCESO")) {
        Ask::msgBox(QStringLiteral("Este proceso no se puede realizar en este momento, Porque este Contenedor esta en << PROCESO >>"));
        return;
    }
    const QString ruta = LibroCosteo::PedirLibro();
    if (ruta.isEmpty()) return;
    Vincular(ruta);
}

// Each adding step runs only if the one before it returned true, while the closing steps have a
// StepRunner of their own and run in either case. Only a failed opening leaves at once, as there
// is nothing to save yet.
void VincularLibro::Vincular(const QString& ruta) {
    conte_ = host_.IdRS().toText();
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el errorNo. "));
    run.setMessageSuffix(QStringLiteral("\n¿Qué desea hacer?"));
    xl::Application app;
    if (!run.step(QStringLiteral("Abrir"), [&] { libro_ = app.workbooks().open(ruta); })) return;
    // Abort goes through the closing steps: what was added is saved and shown.
    const bool completo =
        run.step(QStringLiteral("Resumen"), [&] { HojaResumen(); }) &&
        run.step(QStringLiteral("Categorias"), [&] {
            HojaCatalogo(QStringLiteral("Categorias"), QStringLiteral("categorias"), QStringLiteral("IdCategoria"),
                         {QStringLiteral("IdCategoria"), QStringLiteral("Descripcion"), QStringLiteral("ManejaExistencias")});
        }) &&
        run.step(QStringLiteral("UnidadesCom"), [&] {
            HojaCatalogo(QStringLiteral("UnidadesCom"), QStringLiteral("unidadescom"), QStringLiteral("IdUnidad"),
                         {QStringLiteral("IdUnidad"), QStringLiteral("Abreviatura"), QStringLiteral("Descripcion")});
        }) &&
        run.step(QStringLiteral("COSTEO"), [&] { LigarCosteo(); });
    Q_UNUSED(completo);
    StepRunner cierre(Sesion().modoDepuracion);
    cierre.setMessagePrefix(QStringLiteral("Ocurrió el errorNo. "));
    cierre.setMessageSuffix(QStringLiteral("\n¿Qué desea hacer?"));
    // Kept apart from the step's own result: FinalizarLibro can report failure without ending the
    // step, and then the workbook is still closed but not shown.
    bool guardado = false;
    if (!cierre.step(QStringLiteral("Guardar"), [&] {
            guardado = xl::m_Excel::FinalizarLibro(libro_);
            if (!guardado) Ask::msgBox(QStringLiteral("El libro no se guardo"));
        }))
        return;
    // A workbook read from an .xls file was written as .xlsx beside it: that is the one to show.
    const QString archivo = libro_.fullName();
    // The path had to be read before this, while the workbook was open. Saving belongs to the step
    // above, so the closing itself asks for none.
    cierre.step(QStringLiteral("Cerrar"), [&] { libro_.close(false); });
    if (guardado) Cifrar::AbrirArchivo(archivo);
}

void VincularLibro::HojaResumen() {
    xl::Worksheet hoja;
    if (xl::m_Excel::ExisteHoja(libro_, QStringLiteral("Resumen"), hoja)) return;
    hoja = libro_.worksheets().add();
    hoja.setName(QStringLiteral("Resumen"));
    hoja.cells(1, 1).setValue(Variant(QStringLiteral("SALIDA: ")));
    // The leading apostrophe is Excel's mark for text: a number such as 00125 keeps its zeros.
    hoja.cells(1, 2).setValue(Variant(QStringLiteral("'") + host_.CampoTexto(0)));
    hoja.cells(2, 1).setValue(Variant(QStringLiteral("TasaCambio: ")));
    hoja.cells(2, 2).setValue(Variant(0));
    hoja.cells(3, 1).setValue(Variant(QStringLiteral("CampoLlave: ")));
    hoja.cells(3, 2).setValue(Variant(QStringLiteral("IdSalida")));
}

// The list of columns gives both the titles and the fields read, so each entry must be a field of
// the table. The table and key names go into the statement unquoted and must be fixed names from
// the code.
void VincularLibro::HojaCatalogo(const QString& nombre, const QString& tabla, const QString& llave, const QStringList& columnas) {
    xl::Worksheet hoja;
    if (xl::m_Excel::ExisteHoja(libro_, nombre, hoja)) return;
    const auto rs = host_.EntornoDatos()->OpenRS(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" ORDER BY ") + llave);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrió un error accediendo a la Tabla << ") + tabla + QStringLiteral(" >>"));
        return;
    }
    // Tested before the sheet is added: an empty table leaves no sheet with titles alone, and a
    // later run can still create it.
    if (rs->isEOF()) return;
    hoja = libro_.worksheets().add();
    hoja.setName(nombre);
    hoja.setVisible(xl::xlSheetHidden);
    for (int c = 0; c < columnas.size(); ++c) hoja.cells(1, c + 1).setValue(Variant(columnas[c]));
    // Titles take row 1, so record n of the table lands in row n + 1.
    for (int fila = 2; !rs->isEOF(); rs->MoveNext(), ++fila)
        for (int c = 0; c < columnas.size(); ++c) hoja.cells(fila, c + 1).setValue((*rs)[columnas[c]].Value());
}

void VincularLibro::LigarCosteo() {
    xl::Worksheet hoja;
    if (!xl::m_Excel::ExisteHoja(libro_, QStringLiteral("COSTEO"), hoja)) {
        Ask::msgBox(QStringLiteral("No existe una Hoja  llamada << COSTEO >>"));
        return;
    }
    xl::RangoHoja rango;
    if (!xl::m_Excel::RangoUsado(hoja, rango)) return;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    const auto lineas = ed->OpenRS(QString::fromLatin1(kLineas).arg(ado::sqlLiteral(conte_)));
    if (!lineas) return;
    QHash<QString, Linea> primeras;
    for (; !lineas->isEOF(); lineas->MoveNext()) {
        const QString k = Clave((*lineas)["MarcaClt"].Value(), (*lineas)["NomProd"].Value(), (*lineas)["Marca"].Value(),
                                (*lineas)["Referencia"].Value());
        // A line with a NULL in its key is passed over, and of lines with equal keys the first
        // read stays. Two goods rows with the same four texts therefore both get that line's
        // IdSalida.
        if (k.isEmpty() || primeras.contains(k)) continue;
        primeras.insert(k, {(*lineas)["CodProducto"].Value(), (*lineas)["Categoria"].Value(), (*lineas)["UndComercial"].Value(),
                            (*lineas)["IdSalida"].Value()});
    }
    // Taken before the titles are written, so it is the last column of the sheet as found. With 12
    // columns in use the links go to 13 through 17; on the next run the last column is 17, and 17
    // - 4 = 13 holds "IDITEM", which shows that the sheet is already linked.
    const int L = rango.ColFin;
    if (hoja.cells(1, L - 4).value().toText() == QStringLiteral("IDITEM")) return;
    const char* const titulos[] = {"IDITEM", "CODIGO", "CATEGORIA", "UNDCOMER", "IDSB"};
    for (int i = 0; i < 5; ++i) hoja.cells(1, L + 1 + i).setValue(Variant(QString::fromLatin1(titulos[i])));
    // The first two rows of the used range are passed over: a range that begins at row 1 is read
    // from row 3.
    for (int r = rango.FilaIni + 2; r <= rango.FilaFin; ++r) {
        const Variant nombre = hoja.cells(r, kNombre).value();
        if (nombre.toText().trimmed().isEmpty()) continue;
        const Variant marcaClt = hoja.cells(r, kMarcaClt).value(), marca = hoja.cells(r, kMarca).value(),
                      ref = hoja.cells(r, kReferencia).value();
        GeneralPRG::AvisoEstado(QStringLiteral("Fila: ") + QString::number(r) + QStringLiteral("  -  MarcaClt = '") +
                                marcaClt.toText() + QStringLiteral("' AND NomProd = '") + nombre.toText() +
                                QStringLiteral("' AND Marca = '") + marca.toText() + QStringLiteral("' AND Referencia = '") +
                                ref.toText() + u'\'');
        const Variant llave(LlaveItem(conte_, r));
        // The cells become text first, so an empty cell can match a line whose brand is an empty
        // text, though never one whose brand is NULL.
        const auto linea = primeras.constFind(Clave(Variant(marcaClt.toText()), Variant(nombre.toText()),
                                                    Variant(marca.toText()), Variant(ref.toText())));
        if (linea != primeras.constEnd()) {
            hoja.cells(r, L + 1).setValue(llave);
            hoja.cells(r, L + 2).setValue(linea->codigo);
            hoja.cells(r, L + 3).setValue(linea->categoria);
            hoja.cells(r, L + 4).setValue(linea->unidad);
            hoja.cells(r, L + 5).setValue(linea->idSalida);
            continue;
        }
        // No guide line matched, so the products are asked, with one query for each such row.
        const auto prod = ed->OpenRS(QStringLiteral("SELECT IdProd, Categoria, UndComercial FROM productos WHERE NomProd = ") +
                                     ado::sqlLiteral(nombre.toText()) + QStringLiteral(" AND Marca = ") +
                                     ado::sqlLiteral(marca.toText()) + QStringLiteral(" AND Referencia = ") +
                                     ado::sqlLiteral(ref.toText()));
        // A query that failed leaves the row without a key, unlike one that ran and found nothing.
        if (!prod) continue;
        // The row gets its key, but IDSB stays unwritten from here on, as no guide line stands
        // behind it.
        hoja.cells(r, L + 1).setValue(llave);
        if (!prod->isEOF()) {
            hoja.cells(r, L + 2).setValue((*prod)["IdProd"].Value());
            hoja.cells(r, L + 3).setValue((*prod)["Categoria"].Value());
            hoja.cells(r, L + 4).setValue((*prod)["UndComercial"].Value());
        } else {
            // A product not found takes the row's own key as its code, for example 125-0007, with
            // a fixed category and unit.
            hoja.cells(r, L + 2).setValue(llave);
            hoja.cells(r, L + 3).setValue(Variant(1000));
            hoja.cells(r, L + 4).setValue(Variant(1));
        }
    }
}

}  // namespace telvar::containers
