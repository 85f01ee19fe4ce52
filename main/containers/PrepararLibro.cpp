/*
 * Works on an open costing workbook in three passes whose order matters. Preparar checks the
 * summary sheet, maps the headers of "COSTEO" to column numbers and adds missing columns; Filas
 * matches the rows against the database and writes the results back; Catalogos writes a sheet for
 * each non-empty list of codes that Filas collected. A lookup without a result travels as the text
 * "Error", which can also end up in a cell. What was written before an early stop stays in the
 * open workbook.
 */
#include "PrepararLibro.h"

#include "Ask.h"
#include "FinLinea.h"
#include "GeneralPRG.h"
#include "LibroCosteo.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbError.h"
#include "VbFormat.h"

#include <QStringList>

namespace telvar::containers {

namespace {

QString LiteralLibro(const QString& t) { return ado::sqlLiteral(t); }

// Blanks around the word and its case do not matter, so " ERROR " is recognised too.
bool EsError(const QString& v) { return v.trimmed().compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0; }

// A catalogue sheet: its name, headers, the query of one code and what a code without a row
// carries beside it.
struct Catalogo {
    const char* hoja;
    QStringList titulos;
    QString consulta;  // "{}" stands for the code
    // Database fields for column 2 onwards, in sheet order. Column 1 is the code itself, so
    // titulos must hold one entry more than this list: three titles for the two fields of
    // "Categorias".
    QStringList columnas;
    QList<std::pair<int, Variant>> faltante;  // column (from 2) and value
};

}  // namespace

// An empty value is turned into "Error" as well, so callers need a single test for a lookup that
// gave nothing usable.
QString PrepararLibro::Dato(const QString& sql, const QString& columna) {
    const QString v = ed_.ObtenerDato(sql, QString(), QString(), columna, QStringLiteral("'"), QStringLiteral("Error"));
    return v.isEmpty() ? QStringLiteral("Error") : v;
}

bool PrepararLibro::Preparar(xl::Workbook& libro) {
    xl::Worksheet resumen;
    if (xl::m_Excel::ExisteHoja(libro, QStringLiteral("Resumen"), resumen)) {
        const QString b1 = resumen.cells(1, 2).value().toText();
        // A workbook that already has a summary must belong to this container. The cell is trimmed
        // but salida_ is not, so it must arrive without blanks around it.
        if (b1.trimmed() != salida_) {
            Ask::msgBox(QStringLiteral("El codigo de SALIDA seleccionado (") + salida_ + QStringLiteral(") no coincide con el del Archivo (") + b1 +
                        u')');
            return false;
        }
    } else {
        resumen = libro.worksheets().add();
        resumen.setName(QStringLiteral("Resumen"));
        const char* etiquetas[] = {"SALIDA: ", "TasaCambio: ", "FOB US", "FOB PESOS", "FLETE", "SEGURO", "OTROS", "ARANCEL", "SUBTOTAL", "CIF (BASE IVA)"};
        // The labels fill rows 1 to 10 of column A; row 11 stays empty and FACTOR goes to row 12.
        for (int i = 0; i < 10; ++i) resumen.cells(i + 1, 1).setValue(Variant(QString::fromLatin1(etiquetas[i])));
        resumen.cells(12, 1).setValue(Variant(QStringLiteral("FACTOR")));
        // Excel takes a leading apostrophe as the mark of a text cell, so a code such as 0012
        // keeps its zeros.
        resumen.cells(1, 2).setValue(Variant(u'\'' + salida_));
        resumen.cells(2, 2).setValue(Variant(0.0));
    }
    xl::Worksheet hoja;
    if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("COSTEO"), hoja)) {
        Ask::msgBox(QStringLiteral("No existe una Hoja  llamada << COSTEO >>"));
        return false;
    }
    xl::RangoHoja rango;
    // The first used row is the header row, wherever the sheet starts, and the data begins one row
    // below it.
    if (!xl::m_Excel::RangoUsado(hoja, rango)) return false;
    // Header text to column number. Later code finds its cells through this map, so the order of
    // the columns in the sheet is free.
    ColeccionClaves mapa;
    for (int c = rango.ColIni; c <= rango.ColFin; ++c) {
        const QString titulo = hoja.cells(rango.FilaIni, c).value().toText();
        if (titulo.isEmpty()) continue;
        if (mapa.exists(titulo))
            Ask::msgBox(QStringLiteral("Revise la Columna [") + titulo +
                        QStringLiteral("]. Recuerde no deben haber nombres de columna repetidas, porque sólo se tomaría como válida la primera"));
        else
            AdicionarClave(mapa, Variant(c), titulo, true);
    }
    // Added columns go to the right of the used range. If it ends at column 20 and just CODIGO and
    // IDITEM are missing, they take 21 and 22.
    int libre = rango.ColFin + 1;
    // A null text marks CATEGORIA, which the user has to type in and is therefore told of in a
    // message box. The others can be filled by the row pass, so a status line is enough.
    const std::pair<const char*, const char*> agregadas[] = {
        {"CATEGORIA", nullptr},
        {"NOMBRE_CATEGORIA", "Preparando archivo...  No existe una columna << NOMBRE_CATEGORIA >>"},
        {"CODIGO_IVA", "No existe la columna << CODIGO_IVA >> "},
        {"UNDCOMERCIAL", "Preparando archivo...  No existe una columna << UNDCOMERCIAL >>"},
        {"CODIGO", "Preparando archivo...  No existe una columna << CODIGO >>"},
        {"IDITEM", "Preparando archivo...  No existe una columna << IDITEM >>"},
    };
    for (const auto& [nombre, estado] : agregadas) {
        const QString n = QString::fromLatin1(nombre);
        if (mapa.exists(n)) continue;
        if (estado) GeneralPRG::AvisoEstado(QString::fromLatin1(estado));
        else
            Ask::msgBox(QStringLiteral("No existe la columna << CATEGORIA >> ") + kCrLf +
                        QStringLiteral("En esta columna deberá digitar el Codigo de Categoría tal como está registrada en el sistema"));
        hoja.cells(rango.FilaIni, libre).setValue(Variant(n));
        // The new column must enter the map too, because Filas looks up its number there in this
        // same run.
        AdicionarClave(mapa, Variant(libre), n, true);
        ++libre;
    }
    // Without a complete row pass the lists of codes are partial, so no catalogue sheet is written
    // from them.
    if (!Filas(hoja, mapa, rango)) return false;
    Catalogos(libro);
    return true;
}

// Handles one row completely before the next: read, look up, settle differences, write back,
// collect codes. Products not yet in the database are known from earlier rows through productos_
// alone, so the rows must be taken in sequence.
bool PrepararLibro::Filas(const xl::Worksheet& hoja, ColeccionClaves& mapa, const xl::RangoHoja& rango) {
    const auto col = [&](const char* t) { return IndexCol(mapa, QString::fromLatin1(t)); };
    const auto texto = [&](int fila, const char* t) { return hoja.cells(fila, col(t)).value().toText(); };
    const auto poner = [&](int fila, const char* t, const Variant& v) { hoja.cells(fila, col(t)).setValue(v); };
    for (int fila = rango.FilaIni + 1; fila <= rango.FilaFin; ++fila) {
        const QString desc = texto(fila, "DESCRIPCION");
        // A row without a description is left as it is: it gets no codes and adds nothing to the
        // lists.
        if (desc.trimmed().isEmpty()) continue;
        QString item = texto(fila, "IDITEM");
        QString codigo = texto(fila, "CODIGO");
        const QString marca = texto(fila, "MARCAPROD").trimmed(), ref = texto(fila, "REFERENCIA").trimmed();
        const QString posicion = texto(fila, "POSICION"), cliente = texto(fila, "CLIENTE");
        QString unidad = texto(fila, "UNIDAD"), categoria = texto(fila, "CATEGORIA");
        // An empty rate is 0; text that is no number stops the preparation.
        const QString tasaTexto = LibroCosteo::NumeroCelda(hoja.cells(fila, col("IVA")).value());
        // Must come before the parse below, whose result is dereferenced without a further test.
        if (tasaTexto.isEmpty()) throw VbError(13, QStringLiteral("Type mismatch"));
        Decimal tasa = *Decimal::parse(tasaTexto);

        // A blank abbreviation gives "Error" without a query. The lambda is used a second time
        // below, after the unit of a new product has been put into its standard form.
        const auto unidadDe = [&](const QString& abreviatura) {
            return abreviatura.trimmed().isEmpty() ? QStringLiteral("Error")
                                                   : Dato(QStringLiteral("SELECT IdUnidad FROM unidadescom WHERE Abreviatura = ") + LiteralLibro(abreviatura),
                                                          QStringLiteral("IdUnidad"));
        };
        QString idUnidad = unidadDe(unidad);
        QString nombreCategoria = categoria.trimmed().isEmpty()
                                      ? QStringLiteral("Error")
                                      : Dato(QStringLiteral("SELECT Descripcion FROM categorias WHERE IdCategoria = ") + LiteralLibro(categoria),
                                             QStringLiteral("Descripcion"));
        // The tariffs hold percentages; the sheet, fractions.
        QString tarifa = Dato(QStringLiteral("SELECT IdTar FROM tarifas WHERE PorIva = ") + (tasa * Decimal::fromInt(100)).normalized().toString(),
                              QStringLiteral("IdTar"));
        // The status line takes these cells by fixed position, not through the map; they serve for
        // display and for nothing else.
        GeneralPRG::AvisoEstado(QStringLiteral("Fila: ") + QString::number(fila) + QStringLiteral("  -  MarcaClt = ") +
                                hoja.cells(fila, 3).value().toText() + QStringLiteral("    NomProd =  ") + hoja.cells(fila, 6).value().toText() +
                                QStringLiteral("      Marca =  ") + hoja.cells(fila, 7).value().toText() + QStringLiteral("      Referencia =  ") +
                                hoja.cells(fila, 4).value().toText());
        // The product's identity within the workbook, built from the same three trimmed values as
        // the query below: "Taza", "Sol" and "10" give "Taza Sol 10".
        const QString clave = desc.trimmed() + u' ' + marca + u' ' + ref;
        auto rs = ed_.OpenRS(QStringLiteral("SELECT p.IdProd, p.Categoria, c.Descripcion NombreCategoria, p.UndComercial, u.Abreviatura, p.IVA, "
                                            "t.PorIva / 100 PorIVA FROM productos p LEFT JOIN categorias c ON p.Categoria = c.IdCategoria "
                                            "LEFT JOIN unidadescom u ON p.UndComercial = u.IdUnidad LEFT JOIN tarifas t ON p.IVA = t.IdTar "
                                            "WHERE TRIM(p.NomProd) = ") +
                             LiteralLibro(desc.trimmed()) + QStringLiteral(" AND TRIM(p.Marca) = ") + LiteralLibro(marca) +
                             QStringLiteral(" AND TRIM(p.Referencia) = ") + LiteralLibro(ref));
        // A failed query ends the whole pass, because treating it as "no such product" would give
        // a new code to a product that may exist.
        if (!rs) {
            GeneralPRG::AvisoEstado(QStringLiteral("Error en fila ") + QString::number(fila) + QStringLiteral("  : ") + desc);
            Ask::msgBox(QStringLiteral("Ocurrió un error consultando la tabla [productos] ") + kCrLf + QStringLiteral("Fila: ") +
                        QString::number(fila) + QStringLiteral(" - ") + desc + QStringLiteral(" - ") + marca + QStringLiteral(" - ") + ref);
            return false;
        }
        // Built from the container and the sheet row, padded to four digits: container 123, row 7
        // gives "123-0007". A code already in the cell is kept, so preparing the workbook again
        // does not renumber its lines.
        if (item.isEmpty()) {
            item = salida_ + u'-' + QStringLiteral("%1").arg(fila, 4, 10, QLatin1Char('0'));
            poner(fila, "IDITEM", Variant(u'\'' + item));
        }
        if (!rs->isEOF()) {
            const auto campo = [&](const char* c) { return (*rs)[QString::fromLatin1(c)].Value(); };
            codigo = campo("IdProd").toText();
            // The sheet's category wins when the database knows it; otherwise the product's own
            // category and its name are used together.
            if (EsError(nombreCategoria)) {
                categoria = campo("Categoria").toText();
                nombreCategoria = campo("NombreCategoria").toText();
            }
            const QString abrev = campo("Abreviatura").toText();
            // The question appears only when the trimmed, upper-case abbreviations differ. Yes
            // keeps the sheet's unit; another answer takes the one stored with the product. The
            // answer changes the row, not the product in the database.
            if (unidad.trimmed().toUpper() != abrev.trimmed().toUpper() &&
                Ask::msgBox(QStringLiteral("Hay una inconsistencia con el producto: ") + kCrLf + clave + kCrLf +
                                QStringLiteral("La Unidad Comercial especificada en el Archivo (") + unidad.trimmed().toUpper() +
                                QStringLiteral(") No concuerda con la definida en la Base de Datos (") + abrev.trimmed().toUpper() + u')' + kCrLf +
                                QStringLiteral("¿Desea Actualizarla con el nuevo valor ") + unidad.trimmed().toUpper() + QStringLiteral("?"),
                            vbYesNo) != vbYes) {
                // The id and the abbreviation change together, so that UNIDAD and UNDCOMERCIAL
                // describe the same unit.
                idUnidad = campo("UndComercial").toText();
                unidad = abrev;
            }
            // A product without a tariff counts as 0. Both rates are normalized before the
            // comparison, because the division in the query can add zeros: 0.190000 and 0.19 must
            // count as equal.
            const Decimal suya = campo("PorIVA").isNull() ? Decimal() : campo("PorIVA").cDec();
            if (tasa.normalized().toString() != suya.normalized().toString() &&
                Ask::msgBox(QStringLiteral("Hay una inconsistencia con el producto: ") + kCrLf + clave + kCrLf +
                                QStringLiteral("La tarifa de IVA especificada en el Archivo (") + VbFormat::format(Variant(tasa), QStringLiteral("Percent")) +
                                QStringLiteral(") No concuerda con la definida en la Base de Datos (") +
                                VbFormat::format(Variant(suya), QStringLiteral("Percent")) + u')' + kCrLf +
                                QStringLiteral("¿Desea ACTUALIZARLA con el nuevo valor ") + VbFormat::format(Variant(tasa), QStringLiteral("Percent")) +
                                QStringLiteral("?"),
                            vbYesNo) != vbYes) {
                // The tariff's id and its rate are replaced as a pair, for the same reason as the
                // unit above.
                tarifa = campo("IVA").toText();
                tasa = suya;
            }
        } else if (EsError(idUnidad)) {
            // For a new product with an unknown unit, common spellings are reduced to one and
            // looked up again: "(U)" and "UND" become "U", "2U" becomes "PAR". If that is not
            // found either, the unit with id 1 is taken.
            const QString u = unidad.trimmed().toUpper();
            if (u == u"U" || u == u"(U)" || u == u"UND") unidad = QStringLiteral("U");
            else if (u == u"2U" || u == u"(2U)" || u == u"PAR") unidad = QStringLiteral("PAR");
            idUnidad = unidadDe(unidad);
            if (EsError(idUnidad)) idUnidad = QStringLiteral("1");
        }
        // The settled values replace what the row held, including the category, unit and rate that
        // the user typed. They come after the questions, so the cells show the answers.
        poner(fila, "CATEGORIA", Variant(categoria));
        poner(fila, "NOMBRE_CATEGORIA", Variant(nombreCategoria));
        poner(fila, "UNIDAD", Variant(unidad));
        poner(fila, "UNDCOMERCIAL", Variant(idUnidad));
        poner(fila, "CODIGO_IVA", Variant(tarifa));
        poner(fila, "IVA", Variant(tasa.toDouble()));
        // If rows 5 and 9 of container 123 hold the same new product, row 5 gets the code
        // "123-0005" and row 9 takes it over, while its IDITEM stays "123-0009".
        if (codigo.isEmpty()) {
            // A product new to the catalogue keeps the code its first row gave it.
            codigo = productos_.exists(clave) ? productos_.item(clave).toText() : item;
            poner(fila, "CODIGO", Variant(u'\'' + codigo));
        }
        // The key is the code behind a prefix, so a repeated code leads to the same key; the
        // stored value is the bare code, which Catalogos puts in its queries. Empty codes are not
        // collected.
        if (!posicion.isEmpty()) AdicionarClave(subpartidas_, Variant(posicion), QStringLiteral("SP-") + posicion, true);
        if (!categoria.isEmpty()) AdicionarClave(categorias_, Variant(categoria), QStringLiteral("CT-") + categoria, true);
        if (!idUnidad.isEmpty()) AdicionarClave(unidades_, Variant(idUnidad), QStringLiteral("UC-") + idUnidad, true);
        if (!cliente.isEmpty()) AdicionarClave(clientes_, Variant(cliente), QStringLiteral("CLT-") + cliente, true);
        // Recorded for existing products as well as new ones, since later rows look the code up by
        // the same clave.
        AdicionarClave(productos_, Variant(codigo), clave, true);
    }
    return true;
}

// Writes one row for each collected code, whether or not the database knows it. Codes it lacks get
// the stand-by values of the table below, so that they can be seen and completed in the sheet.
void PrepararLibro::Catalogos(xl::Workbook& libro) {
    const QString no = QStringLiteral("NO EXISTE");
    const Catalogo catalogos[] = {
        {"Categorias", {"IDCATEGORIA", "DESCRIPCION", "MANEJAEXISTENCIAS"}, QStringLiteral("SELECT * FROM categorias WHERE IdCategoria = {}"),
         {"Descripcion", "ManejaExistencias"}, {{2, Variant(no)}, {3, Variant(true)}}},
        {"UnidadesCom", {"IDUNIDAD", "ABREVIATURA", "DESCRIPCION", "PIEZAS"}, QStringLiteral("SELECT * FROM unidadescom WHERE IdUnidad = {}"),
         {"Abreviatura", "Descripcion", "Piezas"}, {{2, Variant(no)}, {3, Variant(no)}, {4, Variant(1.0)}}},
        {"Terceros",
         {"IDTERCERO", "NOMBRE", "APELLIDO", "CODMUNICIPIO", "DIRECCION", "BARRIO", "TELEFONO", "TIPOTERCERO", "IDCLIENTE", "TIPOCLIENTE", "VENDEDOR"},
         QStringLiteral("SELECT t.IdTercero, t.Nombre, t.Apellido, t.CodMunicipio, t.Direccion, t.Barrio, t.Telefono, t.TipoTercero, c.IdCliente, "
                        "c.TipoCliente, c.Vendedor FROM terceros t LEFT JOIN clientes c ON t.IdTercero = c.IdCliente WHERE t.IdTercero = {}"),
         {"Nombre", "Apellido", "CodMunicipio", "Direccion", "Barrio", "Telefono", "TipoTercero", "IdCliente", "TipoCliente", "Vendedor"},
         {{2, Variant(no)}, {3, Variant(no)}}},
        {"SubPartidas", {"CODIGO", "GRUPO", "ARANCEL", "IVA"}, QStringLiteral("SELECT * FROM subpartidas WHERE Codigo = {}"),
         {"Grupo", "Arancel", "Iva"}, {{2, Variant(no)}, {3, Variant(0.0)}, {4, Variant(0.0)}}},
    };
    // Must follow the order of catalogos, because the same index picks the description and the
    // list; index 2, the third parties, is also tested by number below.
    ColeccionClaves* listas[] = {&categorias_, &unidades_, &clientes_, &subpartidas_};
    for (int k = 0; k < 4; ++k) {
        const Catalogo& c = catalogos[k];
        const ColeccionClaves& lista = *listas[k];
        // A list without codes leaves its sheet alone: none is created and an existing one is not
        // emptied.
        if (lista.count() == 0) continue;
        const QString nombre = QString::fromLatin1(c.hoja);
        xl::Worksheet h;
        if (xl::m_Excel::ExisteHoja(libro, nombre, h)) {
            xl::RangoHoja r;
            // Deleting all used rows keeps those of an earlier, longer run from remaining below
            // the new ones.
            if (xl::m_Excel::RangoUsado(h, r) && r.FilaFin >= 1) h.range(QStringLiteral("1:%1").arg(r.FilaFin)).del();
        } else {
            // The second argument is the sheet to insert after, so a new catalogue goes to the end
            // of the workbook.
            h = libro.worksheets().add(xl::Worksheet(), libro.worksheets().item(libro.worksheets().count()));
            h.setName(nombre);
        }
        // Row 1 is left for the titles, which are written after the data.
        int fila = 2;
        for (const Variant& v : lista) {
            const QString codigo = v.toText();
            // Codes stay text in the sheet.
            h.cells(fila, 1).setValue(Variant(u'\'' + codigo));
            auto rs = ed_.OpenRS(QString(c.consulta).replace(QStringLiteral("{}"), LiteralLibro(codigo)));
            // Exactly one row counts as found. None or several lead to the values for a missing
            // code, and a failed query leaves the code alone in its row. The row number advances
            // in all three cases.
            if (rs && rs->RecordCount() == 1) {
                for (int i = 0; i < c.columnas.size(); ++i) h.cells(fila, i + 2).setValue((*rs)[c.columnas[i]].Value());
            } else if (rs) {
                for (const auto& [columna, valor] : c.faltante) h.cells(fila, columna).setValue(valor);
                // An unknown third party also gets its own code as IDCLIENTE, the ninth column.
                if (k == 2) h.cells(fila, 9).setValue(Variant(u'\'' + codigo));
            }
            ++fila;
        }
        for (int i = 0; i < c.titulos.size(); ++i) h.cells(1, i + 1).setValue(Variant(c.titulos[i]));
    }
}

}  // namespace telvar::containers
