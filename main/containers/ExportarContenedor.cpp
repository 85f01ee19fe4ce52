/*
 * Builds a three-sheet workbook from the container shown in the host window and saves it under a
 * name the user picks. The click handler first checks permission and state, then fills sheets 3, 2
 * and 1 in that order, each inside a StepRunner step; a failed step, or a sheet that reports it
 * could not be filled, ends the export before saving. The permission check also stores salida_,
 * which the proposed file name uses later, so it has to come first. Data comes from the window's
 * fields, a database view and a clone of the detail recordset.
 */
#include "ExportarContenedor.h"

#include "AdoEnums.h"
#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "Cifrar.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrSistemaArchivos.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar::containers {

namespace {

const QString kFiltro = QStringLiteral("Excel 97-2003 (*.xls)|*.xls|Excel 2007-2010 (*.xlsx)|*.xlsx");

// A text cell stays text whatever it looks like.
Variant Texto(const QString& t) { return Variant(QStringLiteral("'") + t); }

// The invoice sheet's columns: heading and the line's value.
const char* const kEncabezados[] = {"MARCA", "REFERENCIA", "CANT", "U/E", "DETALLE DE LA MERCANCIA", "MARCA", "PRECIO", "BTS",
                                    "M1", "M2", "M3", "TOTAL CUBICAJE", "NOMBRE COMERCIAL", "CODIGO", "PiezasUnd",
                                    "PaìsOrigen", "Item", "UndEmp", "CantNac"};

// Used for the numeric columns that must show 0 rather than stay blank; a value that is not null
// passes through unchanged.
Variant CeroSiNulo(const Variant& v) { return v.isNull() ? Variant(0) : v; }

}  // namespace

// The steps share libro, sigue and archivo by reference. The result of run.step tells whether a
// step broke, while sigue carries a sheet's own refusal, which the user has already been told
// about; both must be good to go on.
void ExportarContenedor::Bt5_1_Click() {
    if (!Permitido()) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error # :"));
    xl::Application app;
    xl::Workbook libro;
    bool sigue = true;
    if (!run.step(QStringLiteral("Libro"), [&] {
            // Excel's settings decide how many sheets a new workbook has, and the later steps
            // address sheets 1 to 3, so missing ones are appended after the last.
            libro = app.workbooks().add();
            while (libro.worksheets().count() < 3) libro.worksheets().add(xl::Worksheet(), libro.worksheets().item(libro.worksheets().count()));
        }))
        return;
    if (!run.step(QStringLiteral("Informacion Gral"), [&] { InformacionGeneral(libro.worksheets().item(3)); })) return;
    if (!run.step(QStringLiteral("Relacion de Mcia"), [&] { sigue = RelacionMercancia(libro.worksheets().item(2)); }) || !sigue)
        return;
    if (!run.step(QStringLiteral("FACTURA"), [&] { sigue = Factura(libro.worksheets().item(1)); }) || !sigue) return;
    QString archivo;
    if (!run.step(QStringLiteral("Guardar"), [&] {
            archivo = NombreArchivo();
            if (archivo.isEmpty()) return;
            libro.worksheets().item(1).parent().saveAs(archivo);
            // The path is read back from the workbook because the name written can differ from the
            // one asked for, and it must be read before the application quits.
            archivo = libro.fullName();
        }) || archivo.isEmpty())
        return;
    app.quit();
    Cifrar::AbrirArchivo(archivo);
}

// An empty state or PROCESO refuses the export, TERMINADO lets it go on only after an OK, and any
// other state passes without a question.
bool ExportarContenedor::Permitido() {
    QString accion = QStringLiteral("FORZARAUT"), mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("07_050"), QStringLiteral("Contenedores"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario))
        return false;
    const auto rs = host_.ConjuntoDatos();
    if (!rs || rs->isEOF() || rs->isBOF()) return false;
    const Variant estado = (*rs)["Estado"].Value();
    const QString e = estado.toText().toUpper();
    salida_ = (*rs)["Salida"].Value().toText();
    if (e.isEmpty() || e == QStringLiteral("PROCESO")) {
        Ask::msgBox(QStringLiteral("Este proceso no se puede realizar en este momento, Porque este Contenedor esta en << PROCESO >>"));
        return false;
    }
    if (e == QStringLiteral("TERMINADO"))
        return Ask::msgBox(QStringLiteral("Este contenedor esta Listo, pero aun no se ha Cerrado\rPuede descargar los Datos solo para Revisar"),
                           vbOKCancel, QStringLiteral("Advertencia...")) == vbOK;
    return true;
}

// The numbers given to the host are field positions: 0 is the Salida, 1 the date and 2 the
// company, whose description goes in the third column.
void ExportarContenedor::InformacionGeneral(xl::Worksheet hoja) {
    hoja.setName(QStringLiteral("Informacion Gral"));
    hoja.cells(1, 1).setValue(Variant(QStringLiteral("SALIDA: ")));
    hoja.cells(1, 2).setValue(Texto(host_.CampoTexto(0)));
    hoja.cells(2, 1).setValue(Variant(QStringLiteral("Fecha: ")));
    hoja.cells(2, 2).setValue(Texto(host_.CampoTexto(1)));
    hoja.cells(3, 1).setValue(Variant(QStringLiteral("Compañia: ")));
    hoja.cells(3, 2).setValue(Texto(host_.CampoTexto(2)));
    hoja.cells(3, 3).setValue(Texto(host_.CampoDescripcion(2)));
}

// Heading shared by the goods and invoice sheets. It fills rows 1 to 9, so the callers must start
// their own content below row 9.
void ExportarContenedor::Titulos(xl::Worksheet hoja, const QString& a1) {
    hoja.cells(1, 1).setValue(Texto(a1 + host_.CampoTexto(0)));
    hoja.cells(1, 1).font().setSize(20);
    hoja.cells(2, 1).setValue(Texto(host_.CampoDescripcion(2)));
    hoja.cells(2, 1).font().setSize(20);
    // Each label is paired with a host field number, and the order of the pairs is the order on
    // the sheet: six pairs from row 3 end at row 8, which is why the next row is fixed at 9.
    const std::pair<const char*, int> filas[] = {{"FECHA:", 1}, {"CONT:", 4}, {"SELLO:", 5}, {"VAPOR:", 9}, {"DESTINO:", 8},
                                                 {"NAVIERA:", 7}};
    int fila = 3;
    for (const auto& [titulo, campo] : filas) {
        hoja.cells(fila, 1).setValue(Variant(QString::fromUtf8(titulo)));
        hoja.cells(fila, 2).setValue(Texto(host_.CampoTexto(campo)));
        ++fila;
    }
    hoja.cells(9, 1).setValue(Variant(QStringLiteral("FECHA DE SALIDA:")));
    hoja.cells(9, 2).setValue(Variant::fromDate(VbDate::today()));
}

// The columns are whatever the view returns, so a change in the view shows up here without
// touching the code. Headings go in row 11 and data starts in row 12.
bool ExportarContenedor::RelacionMercancia(xl::Worksheet hoja) {
    hoja.setName(QStringLiteral("Relacion de Mcia"));
    Titulos(hoja, QStringLiteral("RELACIÓN DE MERCANCÍA FACTURA No. "));
    const auto rs = host_.EntornoDatos()->OpenRS(QStringLiteral("SELECT * FROM `05_exis_res` WHERE Contenedor = ") +
                                                     ado::sqlLiteral(host_.CampoTexto(0)),
                                                 ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la view [05_exis_res]"));
        return false;
    }
    const int columnas = rs->Fields().Count();
    for (int c = 0; c < columnas; ++c) hoja.cells(11, c + 1).setValue(Texto(rs->Fields().Item(c).Name()));
    for (int fila = 12; !rs->isEOF(); rs->MoveNext(), ++fila)
        for (int c = 0; c < columnas; ++c) {
            const ado::Field f = rs->Fields().Item(c);
            const Variant v = f.Value();
            // Text gets the apostrophe so that a code such as 00123 keeps its zeros; numbers and
            // dates keep their own type, and a null among them leaves the cell untouched.
            if (ado::isTextType(f.Type())) hoja.cells(fila, c + 1).setValue(Texto(v.toText()));
            else if (!v.isNull()) hoja.cells(fila, c + 1).setValue(v);
        }
    return true;
}

// Writes one row per guide line and opens a new block whenever the client and supplier pair
// differs from the previous row's. It does no sorting: the same pair met again after another one
// gets a second block.
bool ExportarContenedor::Factura(xl::Worksheet hoja) {
    hoja.setName(QStringLiteral("FACTURA"));
    Titulos(hoja, QStringLiteral("FACTURA COMERCIAL No. "));
    const auto detalle = host_.cr2();
    // A clone has its own cursor, so walking it does not move the current row of the window's
    // recordset.
    const auto rs = detalle ? detalle->Clone() : nullptr;
    if (!rs || rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No Hay Registros"));
        return false;
    }
    // The detail may come without PaisOrigen, and reading a column that is not there would fail,
    // so its presence is checked once; without it the country cell stays empty.
    bool conPais = false;
    for (int c = 0; c < rs->Fields().Count(); ++c)
        if (rs->Fields().Item(c).Name().compare(QStringLiteral("PaisOrigen"), Qt::CaseInsensitive) == 0) conPais = true;
    // p is the next row to write. The first block moves it from 10 to 14: block data fills rows 14
    // to 18, column headings row 19, and lines start at 20. After two lines p is 22 and the next
    // block starts at 26, leaving four blank rows.
    int p = 10;
    // A real key holds a hyphen and this text does not, so the first row is sure to open a block.
    QString anterior = QStringLiteral("!!3!!");
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        auto v = [&](const char* campo) { return (*rs)[campo].Value(); };
        // The hyphen keeps pairs apart: client 1 with supplier 23 gives 1-23, client 12 with
        // supplier 3 gives 12-3.
        const QString clave = v("IdCliente").toText() + u'-' + v("IdProveedor").toText();
        if (clave != anterior) {
            p += 4;
            const int r = p;
            const std::pair<const char*, Variant> encabezado[] = {
                {"CLIENTE:", v("NomCliente")}, {"COMPAÑIA:", v("Proveedor")}, {"CONTENEDOR:", v("Contenedor")},
                {"FACTURA:", Variant(QString())},
                {"FECHA:", Variant(v("FechaSal").isNull() ? QString() : VbFormat::formatDate(v("FechaSal").cDate(), QStringLiteral("DD/MM/YYYY")))}};
            for (int i = 0; i < 5; ++i) {
                hoja.cells(r + i, 2).setValue(Variant(QString::fromUtf8(encabezado[i].first)));
                hoja.cells(r + i, 3).setValue(encabezado[i].second.isString() ? Texto(encabezado[i].second.toText())
                                                                             : encabezado[i].second);
            }
            hoja.range(hoja.cells(r, 2), hoja.cells(r + 5, 3)).font().setBold(true);
            const int h = r + 5;
            for (int c = 0; c < 19; ++c) hoja.cells(h, c + 1).setValue(Variant(QString::fromUtf8(kEncabezados[c])));
            hoja.range(hoja.cells(h - 4, 1), hoja.cells(h, 16)).font().setBold(true);
            hoja.range(hoja.cells(h, 1), hoja.cells(h, 15)).borderAround(2, xl::xlThin, xl::xlColorIndexAutomatic, 0);
            p = h + 1;
        }
        const Variant cajas = v("CantCajas"), und = v("UndEmp");
        // Zero boxes count as one here: 12 units in 5 boxes give 60, and 12 units in 0 boxes give
        // 12. The boxes column and the volume still use the real count, so both show 0 in that
        // case.
        const Variant cant = Variant::multiply(und, cajas.cDbl() == 0 ? Variant(1) : cajas);
        hoja.range(hoja.cells(p, 1), hoja.cells(p, 14)).setWrapText(false);
        // The entries follow the order of kEncabezados, 19 in each. A column added to one must be
        // added to the other and to both loops that run to 19.
        const Variant linea[] = {
            Texto(v("MarcaCliente").toText()), Texto(v("Referencia").toText()), cant, Texto(v("UnidadComercial").toText()),
            Texto(v("NombreFiscal").toText().trimmed().toUpper()), Texto(v("Marca").toText()), v("CostoUS"), cajas, v("M1"),
            v("M2"), v("M3"), Variant::multiply(Variant::multiply(Variant::multiply(cajas, v("M1")), v("M2")), v("M3")),
            Texto(v("NomProd").toText().trimmed().toUpper()), Texto(v("codproducto").toText().trimmed().toUpper()),
            CeroSiNulo(v("Piezas")), conPais ? Texto(v("PaisOrigen").toText()) : Variant(), CeroSiNulo(v("IdSalida")),
            CeroSiNulo(und), cant};
        for (int c = 0; c < 19; ++c)
            if (!linea[c].isEmpty()) hoja.cells(p, c + 1).setValue(linea[c]);
        ++p;
        anterior = clave;
    }
    return true;
}

QString ExportarContenedor::NombreArchivo() {
    const QString carpeta = TsrSistemaArchivos::RutaApp() + QStringLiteral("/Excel");
    const QString titulo = QStringLiteral("Exportando datos de  a MS Excel");
    const QString propuesto = QStringLiteral("Salida ") + salida_ + QStringLiteral(".xls");
    QString nombre = Ask::saveFile(titulo, kFiltro, 1, carpeta, propuesto);
    if (nombre.isEmpty()) return nombre;
    // An .xls name is written as .xlsx beside it: a file of either name is taken.
    const bool tomado = TsrSistemaArchivos::ExisteArchivo(nombre, QStringLiteral("FILE")) ||
                        (nombre.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) &&
                         TsrSistemaArchivos::ExisteArchivo(nombre + u'x', QStringLiteral("FILE")));
    // With Salida 15.xls chosen, an existing Salida 15.xlsx is enough to ask again.
    if (tomado) {
        Ask::msgBox(QStringLiteral("Ya existe otro archivo con el mismo nombre, por favor elija otro nombre."), vbInformation,
                    QStringLiteral("Ya existe el archivo"));
        nombre = Ask::saveFile(titulo, kFiltro, 1, carpeta, propuesto);
    }
    return nombre;
}

}  // namespace telvar::containers
