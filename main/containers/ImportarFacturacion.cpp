/*
 * Brings a costing workbook into the database, sheet by sheet. Importar is the entry: it takes the
 * shipment and exchange rate from "Resumen", loads the optional "SubPartidas" and "terceros"
 * sheets, then has Costeo turn the "Costeo" lines into products and rows of productos_facturacion.
 * Costeo tries its lines in blocks through BloqueCosteo and falls back to LineaCosteoSola, which
 * can ask the user, when a block fails. If the shipment already had rows, Recostear then carries
 * the new costs to purchase and sale lines. Salida and Tasa must be set before Costeo runs, and
 * refused rows gather in Rechazadas for the closing message.
 */
#include "ImportarFacturacion.h"

#include "Ask.h"
#include "Connection.h"
#include "DlgPersonal.h"
#include "FinLinea.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "LibroCosteo.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TransactionGuard.h"
#include "TraductorErrores.h"
#include "TsrADO.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "cCampo.h"
#include "cSeccion.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include "frmFacturacionEsp.h"

namespace telvar::containers {

namespace {

// A number cell in SQL form; a cell holding text that is no number ends the import.
QString NumeroImportado(const Variant& celda) {
    // The text returned here is pasted into SQL without quotes by the callers, so a number cell
    // must pass through this function or MontoImportado before it reaches a statement.
    const QString n = LibroCosteo::NumeroCelda(celda);
    if (n.isEmpty()) throw VbError(13, QStringLiteral("Type mismatch"));
    return n;
}

// An amount cell: a number kept to four decimals.
QString MontoImportado(const Variant& celda) { return Currency::fromDecimal(*Decimal::parse(NumeroImportado(celda))).toDecimal().toString(); }

// Text values in the statements below go through this quoting, while numbers are joined bare
// because NumeroImportado or MontoImportado has already put them in SQL form.
QString LiteralImportado(const QString& t) { return ado::sqlLiteral(t); }

// The work of one sheet row: committed when it is done, undone when it is left.
class FilaImportada {
public:
    // Declared before the first read of a row, so that everything the row runs through ed_ up to
    // Confirmar belongs to one transaction.
    explicit FilaImportada(dbaccess::TsrADO& ed) : guarda_(ed.CN()) {}
    void Confirmar() { guarda_.commit(); }
    // Lets a caller end the transaction before it shows a message, so that nothing stays open
    // while the user decides. The check on active() makes a call on an already closed transaction
    // do nothing.
    void Deshacer() {
        if (guarda_.active()) guarda_.rollback();
    }

private:
    ado::TransactionGuard guarda_;
};

// The third-party fields: name (also the sheet header), table, column, type, origin, default.
struct CampoTerceroImportado {
    // Matched against the sheet's header to find the column; it may differ from the database
    // column, as with "ListaPrecios", which is written to clientes.TipoCliente.
    const char* nombre;
    const char* tabla;
    const char* columna;
    const char* tipo;
    const char* origen;
    const char* pred;
};
// One sheet row feeds two tables, so each entry names its own. The two "Llave" entries, IdTercero
// and IdCliente, are the same keys Terceros uses to look up existing records, and a change to one
// side needs the same change on the other.
constexpr CampoTerceroImportado kTerceros[] = {
    {"CodigoContrib", "terceros", "CodigoContrib", "Texto", "Index", "NULL"},
    {"IdTercero", "terceros", "IdTercero", "Texto", "Llave", ""},
    {"Nombre", "terceros", "Nombre", "Texto", "Index", ""},
    {"Apellido", "terceros", "Apellido", "Texto", "Index", ""},
    {"CodMunicipio", "terceros", "CodMunicipio", "Texto", "Index", ""},
    {"Zona", "clientes", "Zona", "Texto", "Index", "NULL"},
    {"Direccion", "terceros", "Direccion", "Texto", "Index", ""},
    {"Barrio", "terceros", "Barrio", "Texto", "Index", ""},
    {"Telefono", "terceros", "Telefono", "Texto", "Index", ""},
    {"Email", "terceros", "Email", "Texto", "Index", ""},
    {"FechaIngreso", "terceros", "FechaIngreso", "Fecha", "Index", ""},
    {"Vendedor", "clientes", "Vendedor", "Texto", "Index", "NULL"},
    {"ListaPrecios", "clientes", "TipoCliente", "Numero", "Index", "1"},
    {"TipoTercero", "terceros", "TipoTercero", "Numero", "Index", "1"},
    {"IdCliente", "clientes", "IdCliente", "Texto", "Llave", ""},
};

}  // namespace

// Takes the titles from the first row of the used range and maps each to its column number on the
// sheet, not to its offset within the range. With a range that starts at column 2, the first title
// maps to 2, so the result can go straight into cells(). Columns with a blank title are left out
// and cannot be found by name.
ColeccionClaves MapaColumnas(const xl::Worksheet& hoja, const xl::RangoHoja& rango) {
    ColeccionClaves mapa;
    for (int c = rango.ColIni; c <= rango.ColFin; ++c) {
        const QString titulo = hoja.cells(rango.FilaIni, c).value().toText();
        if (!titulo.isEmpty()) AdicionarClave(mapa, Variant(c), titulo, true);
    }
    return mapa;
}

// Returns false when the import could not be carried through, and true when it ended or the user
// backed out at the question about existing rows. In that second case Filas already holds the rows
// found, but the "SubPartidas" and "terceros" sheets have been imported by then.
bool ImportarFacturacion::Importar(xl::Workbook& libro) {
    xl::Worksheet hoja;
    if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("Resumen"), hoja)) {
        Ask::msgBox(QStringLiteral("No se encontro la Hoja Resumen, Es necesario << Preparar datos >> antes de Importar"));
        return false;
    }
    Salida = hoja.cells(1, 2).value().toText().trimmed();
    // A rate cell with text that is no number throws here; a rate of zero gets through and is
    // caught by sinTasa, since every recosted price is a cost multiplied by this rate.
    Tasa = *Decimal::parse(MontoImportado(hoja.cells(2, 2).value()));
    const bool sinTasa = Tasa == Decimal();
    // Both checks give their message before the return, so a user who left out both values learns
    // it in one go.
    if (Salida.isEmpty()) Ask::msgBox(QStringLiteral("Debe especificar la << SALIDA  >> En la Hoja Resumen"));
    if (sinTasa) Ask::msgBox(QStringLiteral("Debe especificar la << TasaDeCambio  >> En la Hoja Resumen"));
    if (Salida.isEmpty() || sinTasa) return false;

    // A first import into a database without the staging table creates it and starts again.
    for (bool creada = false;;) {
        // The same hoja variable is refilled by each ExisteHoja call. "Costeo" has to be the last
        // sheet looked up, because the call to Costeo after the loop uses whatever sheet was left
        // in it.
        if (xl::m_Excel::ExisteHoja(libro, QStringLiteral("SubPartidas"), hoja) && !SubPartidas(hoja)) return false;
        if (xl::m_Excel::ExisteHoja(libro, QStringLiteral("terceros"), hoja) && !Terceros(hoja)) return false;
        if (!xl::m_Excel::ExisteHoja(libro, QStringLiteral("Costeo"), hoja)) {
            Ask::msgBox(QStringLiteral("No existe una Hoja llamada << Costeo >>"));
            return false;
        }
        // A null result means the query failed, not that the shipment has no rows; an empty
        // recordset is a normal first import and leaves the loop.
        Filas = ed_.OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + LiteralImportado(Salida));
        if (Filas) break;
        // The list of tables is reloaded before asking for the table. If it exists, the query
        // failed for another reason and creating it would not help, so the import stops.
        ed_.CargarListaTablas();
        if (ed_.ExisteTabla(QStringLiteral("productos_facturacion"))) {
            Ask::msgBox(QStringLiteral("Errot accediendo a la Tabla << productos_facturacion >>"));
            return false;
        }
        // The creada flag allows one creation only: when the query still fails and the table is
        // still not listed after the script has run, the import ends instead of looping. The
        // second turn goes through the two optional sheets again, where records already written
        // are found by their key and updated.
        if (creada || !frmFacturacionEsp::ScriptActualizacion()) {
            Ask::msgBox(QStringLiteral("Errot creando la Tabla << productos_facturacion >>"));
            return false;
        }
        creada = true;
    }

    bool recostear = false;
    if (Filas->RecordCount() > 0) {
        // The answer is the position of the button counted from 0: 0 reprocesses over the existing
        // rows, 1 deletes them first after a second confirmation, and 2 cancels. Reprocessing and
        // deleting both set recostear, because documents made from the earlier import may carry
        // the old costs.
        const int r = DlgPersonal::MensajePersonal(QStringLiteral("Ya hay datos"),
                                                   QStringLiteral("Parece que ya importó los datos de esta Salida.") + kCrLf +
                                                       QStringLiteral("¿Qué desea hacer?"),
                                                   QStringLiteral("Reprocesar; Eliminar; Cancelar"), 1, 1);
        if (r == 2) return true;
        if (r == 1) {
            if (Ask::msgBox(QStringLiteral("Está seguro que desea eliminar los datos de la SALIDA <<") + Salida + QStringLiteral(">> "),
                            vbYesNo, QStringLiteral("ADVERTENCIA...")) != vbYes)
                return true;
            if (!ed_.ExecuteSQL(QStringLiteral("DELETE FROM productos_facturacion WHERE Salida = ") + LiteralImportado(Salida))) return true;
        }
        recostear = true;
    }
    if (!Costeo(hoja)) return false;

    QString fin = QStringLiteral("Proceso terminado");
    if (recostear) fin = Recostear() ? QStringLiteral("Proceso terminado!!!") : QStringLiteral("Proceso terminado, con errores");
    if (!Rechazadas.isEmpty()) fin += kCrLf + kCrLf + QStringLiteral("No se importaron estas filas:") + kCrLf + Rechazadas.join(kCrLf);
    Ask::msgBox(fin);
    // The grid shows the rows as the import left them.
    if (auto otra = ed_.OpenRS(QStringLiteral("SELECT * FROM productos_facturacion WHERE Salida = ") + LiteralImportado(Salida) +
                               QStringLiteral(" ORDER BY IdItem")))
        Filas = otra;
    return true;
}

// Inserts or updates one sub-heading per row, chosen by a read on its code. An empty sheet counts
// as done and returns true; false means that the table could not be read or that the user chose to
// stop after a refused row, and either one ends the whole import.
bool ImportarFacturacion::SubPartidas(const xl::Worksheet& hoja) {
    xl::RangoHoja r;
    if (!xl::m_Excel::RangoUsado(hoja, r)) return true;
    const ColeccionClaves mapa = MapaColumnas(hoja, r);
    const auto celda = [&](int fila, const char* titulo) { return hoja.cells(fila, IndexCol(mapa, QString::fromLatin1(titulo))).value(); };
    for (int fila = 2; fila <= r.FilaFin; ++fila) {
        const QString codigo = celda(fila, "CODIGO").toText().trimmed();
        // Rows without a code are passed over before their ARANCEL and IVA cells are read, so
        // notes or totals under the table cannot end the import with a type mismatch.
        if (codigo.isEmpty()) continue;
        const QString grupo = celda(fila, "GRUPO").toText().trimmed();
        const QString arancel = NumeroImportado(celda(fila, "ARANCEL"));
        const QString iva = NumeroImportado(celda(fila, "IVA"));
        auto rs = ed_.OpenRS(QStringLiteral("SELECT Codigo FROM subpartidas WHERE Codigo = ") + LiteralImportado(codigo));
        if (!rs) {
            Ask::msgBox(QStringLiteral("Ocurrió un error mientras intentaba acceder a la tabla [subpartidas]"));
            return false;
        }
        const QString sql = rs->isEOF() ? QStringLiteral("INSERT INTO subpartidas (Codigo, Grupo, Arancel, Iva) VALUES (") + LiteralImportado(codigo) +
                                              QStringLiteral(", ") + LiteralImportado(grupo) + QStringLiteral(", ") + arancel + QStringLiteral(", ") + iva +
                                              u')'
                                        : QStringLiteral("UPDATE subpartidas SET Grupo = ") + LiteralImportado(grupo) + QStringLiteral(", Arancel = ") +
                                              arancel + QStringLiteral(", Iva = ") + iva + QStringLiteral(" WHERE Codigo = ") + LiteralImportado(codigo);
        if (ed_.ExecuteSQL(sql)) continue;
        Rechazadas << QStringLiteral("SubPartidas, fila ") + QString::number(fila) + QStringLiteral(": ") + ed_.LastErrorDesc();
        if (Ask::msgBox(QStringLiteral("No fué posible Crear/Actualizar la SubPatida << ") + codigo + QStringLiteral(" >>") + kCrLf +
                            QStringLiteral("¿Desea continuar importando datos?"),
                        vbYesNo, QStringLiteral("Eror en SubPartidas")) != vbYes)
            return false;
    }
    return true;
}

// Writes each row as a record of terceros and one of clientes in a single transaction. The section
// sec holds the field definitions for both tables; for each row it is told whether each record is
// new or edited, receives the cell values, and generates the statements to run. Returns false when
// a lookup fails or the user declines to go on.
bool ImportarFacturacion::Terceros(const xl::Worksheet& hoja) {
    xl::RangoHoja r;
    if (!xl::m_Excel::RangoUsado(hoja, r)) return true;
    ColeccionClaves mapa = MapaColumnas(hoja, r);
    appdef::cSeccion sec;
    sec.CodForm = QStringLiteral("TMP0810");
    sec.SepLlave = QStringLiteral("'");
    sec.Campos().setIdForm(QStringLiteral("TMP0810"));
    const QString cabecera = QStringLiteral("IndexC ¬ NomCampo ¬ Tabla ¬ Campo ¬ Tipo ¬ Origen ¬ ValorPred");
    int indice = 0;
    // Each definition is one text joined with the separator used in cabecera, and its parts must
    // stay in the order that cabecera names them. The index starts at 0, although the fields are
    // later read with Item(k) from 1.
    for (const CampoTerceroImportado& c : kTerceros)
        sec.Campos().AddCampoRes(QString::number(indice++) + QStringLiteral(" ¬ ") + QString::fromLatin1(c.nombre) + QStringLiteral(" ¬ ") +
                                     QString::fromLatin1(c.tabla) + QStringLiteral(" ¬ ") + QString::fromLatin1(c.columna) +
                                     QStringLiteral(" ¬ ") + QString::fromLatin1(c.tipo) + QStringLiteral(" ¬ ") +
                                     QString::fromLatin1(c.origen) + QStringLiteral(" ¬ ") + QString::fromLatin1(c.pred),
                                 cabecera);
    for (int fila = r.FilaIni + 1; fila <= r.FilaFin; ++fila) {
        FilaImportada trabajo(ed_);
        // Carries a failed lookup out of the inner loop, where break leaves only the loop over the
        // two tables. The return that follows leaves the row's transaction unconfirmed.
        bool leer = true;
        for (const char* tabla : {"terceros", "clientes"}) {
            const QString t = QString::fromLatin1(tabla);
            const QString llave = t == u"terceros" ? QStringLiteral("IdTercero") : QStringLiteral("IdCliente");
            // The two keys come from separate columns of the same row, so the person can already
            // exist in terceros while the customer is new in clientes; each table gets its own
            // decision.
            const QString valor = hoja.cells(fila, IndexCol(mapa, llave)).value().toText().trimmed();
            auto rs = ed_.OpenRS(QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE ") + llave + QStringLiteral(" = ") + LiteralImportado(valor));
            if (!rs) {
                GeneralPRG::AvisoEstado(QStringLiteral("No se puede comprobar si el Registro ya existe"));
                leer = false;
                break;
            }
            QString nombre = t;
            if (rs->RecordCount() == 0) {
                sec.NuevoRegistro(nombre);
            } else if (rs->RecordCount() == 1) {
                sec.EditarRegistro(nombre, rs);
            } else {
                GeneralPRG::AvisoEstado(QStringLiteral("IGNORANDO REGISTRO PORQUE NO TIENE UNA LLAVE UNICA"));
                // Several records under one key give no single one to edit, so the table is marked
                // neither new nor edited. The other table of the same row is still handled.
                if (auto tp = sec.Campos().Tbls()->Item(t)) tp->EsNuevo = tp->Editado = false;
            }
        }
        if (!leer) return false;
        // A refused row goes whole or not at all; the user says whether the rest goes on.
        auto rechazar = [&](const QString& motivo) {
            // The transaction is undone before the question appears, so no locks are held while
            // the user reads it. The lambda returns true when the user wants to go on with the
            // next row.
            trabajo.Deshacer();
            Rechazadas << QStringLiteral("terceros, fila ") + QString::number(fila) + QStringLiteral(": ") + motivo;
            return Ask::msgBox(QStringLiteral("Ocurrio un error insertando la fila [") + QString::number(fila) + u']' + kCrLf + motivo +
                                   kCrLf + kCrLf + QStringLiteral("¿Desea continuar con el resto del archivo?"),
                               vbYesNo) == vbYes;
        };
        QString sinFecha;
        // Fields are counted from 1, and the loop stops at the first cell that is not a date. A
        // field whose title is not on the sheet is skipped without touching its value.
        for (int k = 1; k <= sec.Campos().Count() && sinFecha.isEmpty(); ++k) {
            appdef::cCampoPtr d = sec.Campos().Item(k);
            short col = 0;
            if (!d || !ExisteClave(mapa, d->Nombre, col)) continue;
            const Variant celda = hoja.cells(fila, col).value();
            const QString tipo = d->Tipo().toUpper();
            if (tipo == u"FECHA") {
                try {
                    // An empty date cell is written as day number 0 and does not reject the row.
                    // Text that cannot be read as a date rejects this row only, whereas a bad
                    // number further down throws out of the whole import.
                    d->setValorActual(Variant::fromDate(celda.isEmpty() ? 0.0 : celda.cDate()));
                } catch (const VbError&) {
                    sinFecha = d->Nombre;
                }
            } else if (tipo == u"NUMERO") {
                d->setValorActual(Variant(NumeroImportado(celda)));
            } else {
                d->setValorActual(Variant(celda.toText()));
            }
        }
        if (!sinFecha.isEmpty()) {
            if (!rechazar(QStringLiteral("<< ") + sinFecha + QStringLiteral(" >> no es una fecha"))) return false;
            continue;
        }
        const auto script = sec.GenerarScript();
        bool escrita = true;
        // A null script means there is nothing to run; escrita then stays true and an empty
        // transaction is confirmed. Otherwise the first refused statement undoes the ones before
        // it and the remaining ones are not run, so a person is not left without the matching
        // customer record.
        for (int k = 1; script && k <= script->count(); ++k) {
            if (ed_.ExecuteSQL(script->item(k))) continue;
            escrita = false;
            if (!rechazar(ed_.LastErrorDesc())) return false;
            break;
        }
        if (escrita) trabajo.Confirmar();
    }
    return true;
}

// Checks the titles, reads every line into memory and only then writes, block by block. Unlike the
// optional sheets, an empty "Costeo" sheet returns false. A false from a single line also stops
// here, but blocks and lines already confirmed stay in the database, because each has its own
// transaction.
bool ImportarFacturacion::Costeo(const xl::Worksheet& hoja) {
    xl::RangoHoja r;
    if (!xl::m_Excel::RangoUsado(hoja, r)) return false;
    const ColeccionClaves mapa = MapaColumnas(hoja, r);
    short c = 0;
    // These four columns are checked apart from the rest because the lack of one is reported as a
    // container that has not been linked, while the columns of the next loop get a plain
    // missing-column message.
    for (const char* t : {"IDITEM", "CODIGO", "CATEGORIA", "UNDCOMERCIAL"})
        if (!ExisteClave(mapa, QString::fromLatin1(t), c)) {
            Ask::msgBox(QStringLiteral("Parece que este contenedor no ha sido vinculado.  No existe una columna << ") + QString::fromLatin1(t) +
                        QStringLiteral(" >>"));
            return false;
        }
    for (const char* t : {"POSICION", "UNIDAD", "CLIENTE", "REFERENCIA", "MARCAPROD", "DESCRIPCION", "COSTOBASE", "GASTO", "COSTOUS",
                          "PRECIOVENTA", "CANT", "IVA", "CODIGO_IVA"})
        if (!ExisteClave(mapa, QString::fromLatin1(t), c)) {
            Ask::msgBox(QStringLiteral("No existe una columna << ") + QString::fromLatin1(t) + QStringLiteral(" >>"));
            return false;
        }
    bool mayusculas = false;
    // This compares the title text itself, letter case and spaces included, rather than going
    // through the map. A title written "IdItem" does not pass; it must read "IDITEM".
    for (int k = r.ColIni; k <= r.ColFin; ++k)
        if (hoja.cells(r.FilaIni, k).value().toText() == u"IDITEM") mayusculas = true;
    if (!mayusculas) {
        Ask::msgBox(QStringLiteral("Parece que este archivo no ha sido vinculado, falta la columna << IdItem >> "));
        return false;
    }
    const auto col = [&](const char* t) { return IndexCol(mapa, QString::fromLatin1(t)); };
    const auto celda = [&](int fila, const char* t) { return hoja.cells(fila, col(t)).value(); };
    const auto texto = [&](int fila, const char* t) { return celda(fila, t).toText(); };

    // Every line read first: a cell that is no number ends the import before anything is written.
    std::vector<LineaCosteo> lineas;
    for (int fila = 2; fila <= r.FilaFin; ++fila) {
        LineaCosteo l;
        l.desc = texto(fila, "DESCRIPCION").trimmed();
        // A line without a description is not a product line. It is skipped before its amounts are
        // read, so a totals row at the bottom does not have to hold valid numbers.
        if (l.desc.isEmpty()) continue;
        // The sheet row is kept because skipped rows make the position in lineas differ from it:
        // with row 3 blank, the line of row 4 is lineas[1]. The product code is later written back
        // to this row.
        l.fila = fila;
        // Description, brand and reference are trimmed here because the product lookups compare
        // them with TRIM() applied to the database columns.
        l.marca = texto(fila, "MARCAPROD").trimmed();
        l.ref = texto(fila, "REFERENCIA").trimmed();
        l.codigo = texto(fila, "CODIGO");
        l.item = texto(fila, "IDITEM");
        l.posicion = texto(fila, "POSICION");
        l.undCom = texto(fila, "UNDCOMERCIAL");
        l.categoria = texto(fila, "CATEGORIA");
        l.codIva = texto(fila, "CODIGO_IVA");
        l.cliente = texto(fila, "CLIENTE");
        l.unidad = texto(fila, "UNIDAD");
        // The three costs are cut to four decimals, while tax, quantity and sale price below keep
        // the decimals of the cell.
        l.costoUS = MontoImportado(celda(fila, "COSTOUS"));
        l.costoBase = MontoImportado(celda(fila, "COSTOBASE"));
        l.gasto = MontoImportado(celda(fila, "GASTO"));
        l.iva = NumeroImportado(celda(fila, "IVA"));
        l.cant = NumeroImportado(celda(fila, "CANT"));
        l.precio = NumeroImportado(celda(fila, "PRECIOVENTA"));
        lineas.push_back(std::move(l));
    }
    const int colCodigo = col("CODIGO");
    // Lines go in blocks of set-based statements; a block the server refuses in any part is
    // taken back and its lines go one by one, with their questions.
    constexpr size_t kBloque = 250;
    // With 600 lines the blocks hold 250, 250 and 100. A block that returns false has left neither
    // database rows nor sheet cells behind, so its lines can be repeated one by one from the
    // values already read.
    for (size_t i = 0; i < lineas.size(); i += kBloque) {
        const std::vector<LineaCosteo> bloque(lineas.begin() + qsizetype(i), lineas.begin() + qsizetype(std::min(lineas.size(), i + kBloque)));
        if (BloqueCosteo(hoja, colCodigo, bloque)) continue;
        for (const LineaCosteo& l : bloque)
            if (!LineaCosteoSola(hoja, colCodigo, l)) return false;
    }
    return true;
}

// Does for a whole block what LineaCosteoSola does for one line, without asking anything. It finds
// the existing products, builds all the statements in memory, and runs them in one transaction.
// Any refusal returns false with no message, since the caller repeats the lines singly and the
// user gets the questions there.
bool ImportarFacturacion::BloqueCosteo(const xl::Worksheet& hoja, int colCodigo, const std::vector<LineaCosteo>& bloque) {
    const auto lista = [](const QStringList& valores) {
        QStringList l;
        for (const QString& v : valores) l << LiteralImportado(v);
        return l.join(QStringLiteral(", "));
    };
    // The separator keeps the three parts apart, so "AB" with "C" and "A" with "BC" give different
    // keys. Upper case makes the comparison ignore letter case, and keys from the sheet and from
    // the database must both be built here to match.
    const auto clave = [](const QString& d, const QString& m, const QString& r) { return (d + u'\x1f' + m + u'\x1f' + r).toUpper(); };
    // The products the lines name, by code or by description, in two reads.
    QStringList codigos, descripciones;
    // A line with a code is searched by that code alone; its description is used for the search
    // only when the code is empty.
    for (const LineaCosteo& l : bloque) (l.codigo.isEmpty() ? descripciones : codigos) << (l.codigo.isEmpty() ? l.desc : l.codigo);
    QHash<QString, QString> porCodigo, porDescripcion;
    if (!codigos.isEmpty()) {
        auto rs = ed_.OpenRS(QStringLiteral("SELECT IdProd FROM productos WHERE IdProd IN (") + lista(codigos) + u')');
        if (!rs) return false;
        for (; !rs->isEOF(); rs->MoveNext()) {
            const QString id = (*rs)[QStringLiteral("IdProd")].Value().toText();
            // The map goes from the upper-case code to the code as stored, so a line that writes
            // "ab1" for the product "AB1" uses the stored spelling in all later statements and in
            // the sheet.
            porCodigo.insert(id.toUpper(), id);
        }
    }
    if (!descripciones.isEmpty()) {
        // Only the name is filtered by the server; brand and reference are matched afterwards
        // through the combined key. The ordering matters with the contains() check below: when
        // several products share the key, the one that sorts first by IdProd is taken.
        auto rs = ed_.OpenRS(QStringLiteral("SELECT IdProd, TRIM(NomProd) n, TRIM(Marca) m, TRIM(Referencia) r FROM productos WHERE TRIM(NomProd) IN (") +
                             lista(descripciones) + QStringLiteral(") ORDER BY IdProd"));
        if (!rs) return false;
        for (; !rs->isEOF(); rs->MoveNext()) {
            const QString k = clave((*rs)[QStringLiteral("n")].Value().toText(), (*rs)[QStringLiteral("m")].Value().toText(),
                                    (*rs)[QStringLiteral("r")].Value().toText());
            if (!porDescripcion.contains(k)) porDescripcion.insert(k, (*rs)[QStringLiteral("IdProd")].Value().toText());
        }
    }
    QStringList nuevos, actualizar, dependencias, staging;
    QSet<QString> creados;
    QHash<QString, QString> creadosPor;
    QHash<QString, QString> precios;
    QStringList productos;
    for (const LineaCosteo& l : bloque) {
        const QString sp = l.posicion.trimmed().isEmpty() ? QStringLiteral("NULL") : LiteralImportado(l.posicion);
        QString producto = l.codigo.isEmpty() ? porDescripcion.value(clave(l.desc, l.marca, l.ref)) : porCodigo.value(l.codigo.toUpper());
        // The identifier a new product would get: the line's own code, or its IDITEM when it has
        // none. LineaCosteoSola follows the same rule, and both must agree for the fallback to
        // give the same products.
        const QString nuevo = l.codigo.isEmpty() ? l.item : l.codigo;
        // A line naming a product an earlier line of the block makes updates it, as it would one
        // by one; by description it finds it by that line's key.
        if (producto.isEmpty()) {
            // The key follows the way the line is searched, by description, brand and reference or
            // by code. For two lines without code and with equal descriptions, brands and
            // references, the first creates the product and the second finds it here and becomes
            // an UPDATE.
            const QString k = l.codigo.isEmpty() ? clave(l.desc, l.marca, l.ref) : nuevo.toUpper();
            if (creadosPor.contains(k)) producto = creadosPor.value(k);
        }
        if (producto.isEmpty()) {
            producto = nuevo;
            // Two different products would take the same identifier, for example two lines without
            // code that share IDITEM 7 but differ in description. One INSERT cannot hold both, so
            // the block is given up before anything is written.
            if (creados.contains(producto.toUpper())) return false;
            creados.insert(producto.toUpper());
            creadosPor.insert(l.codigo.isEmpty() ? clave(l.desc, l.marca, l.ref) : nuevo.toUpper(), producto);
            // The order of values must match the column list of the INSERT below. The IVA column
            // of productos takes the tax code from CODIGO_IVA; the rate from the IVA column goes
            // to productos_facturacion instead.
            nuevos << u'(' + LiteralImportado(producto) + QStringLiteral(", ") + LiteralImportado(l.desc) + QStringLiteral(", ") +
                          LiteralImportado(l.marca) + QStringLiteral(", ") + LiteralImportado(l.ref) + QStringLiteral(", ") + LiteralImportado(l.undCom) +
                          QStringLiteral(", ") + LiteralImportado(l.categoria) + QStringLiteral(", ") + LiteralImportado(l.codIva) + QStringLiteral(", ") +
                          l.costoUS + QStringLiteral(", 'IMP', ") + sp + u')';
        } else {
            actualizar << QStringLiteral("UPDATE productos SET NomProd = ") + LiteralImportado(l.desc) + QStringLiteral(", Marca = ") +
                              LiteralImportado(l.marca) + QStringLiteral(", Referencia = ") + LiteralImportado(l.ref) + QStringLiteral(", UndComercial = ") +
                              LiteralImportado(l.undCom) + QStringLiteral(", Categoria = ") + LiteralImportado(l.categoria) + QStringLiteral(", IVA = ") +
                              LiteralImportado(l.codIva) + QStringLiteral(", CostoIMP = ") + l.costoUS + QStringLiteral(", CodigoSP = ") + sp +
                              QStringLiteral(" WHERE IdProd = ") + LiteralImportado(producto);
        }
        // Kept parallel to bloque, one entry per line and repeats included, because the write-back
        // after the commit pairs productos[k] with bloque[k].
        productos << producto;
        staging << u'(' + LiteralImportado(l.item) + QStringLiteral(", ") + LiteralImportado(Salida) + QStringLiteral(", ") + Tasa.toString() +
                       QStringLiteral(", ") + LiteralImportado(l.cliente) + QStringLiteral(", ") + LiteralImportado(producto) + QStringLiteral(", ") +
                       LiteralImportado(l.desc) + QStringLiteral(", ") + LiteralImportado(l.marca) + QStringLiteral(", ") + LiteralImportado(l.ref) +
                       QStringLiteral(", ") + LiteralImportado(l.undCom) + QStringLiteral(", ") + LiteralImportado(l.unidad) + QStringLiteral(", ") +
                       LiteralImportado(l.categoria) + QStringLiteral(", ") + l.iva + QStringLiteral(", ") + l.cant + QStringLiteral(", ") + l.costoUS +
                       QStringLiteral(", ") + l.costoBase + QStringLiteral(", ") + l.gasto + QStringLiteral(", ") + l.precio + QStringLiteral(", '', ") +
                       LiteralImportado(l.posicion) + u')';
        // A product's price is its last line's.
        precios.insert(producto, l.precio);
    }
    // The list of puestos is read once and kept in the object for the following blocks. It has its
    // own flag because an empty list is a valid result, and the flag is set only after the whole
    // list has been read.
    if (!puestosLeidos_) {
        auto rs = ed_.OpenRS(QStringLiteral("SELECT IdPuesto FROM puestos"));
        if (!rs) return false;
        for (; !rs->isEOF(); rs->MoveNext()) puestos_ << (*rs)[QStringLiteral("IdPuesto")].Value().toText();
        puestosLeidos_ = true;
    }
    try {
        // Each early return inside this block leaves the transaction unconfirmed, which takes back
        // everything the block has written so far.
        ado::TransactionGuard guarda(ed_.CN());
        const QString coma = QStringLiteral(", ");
        // The inserts must come before the updates, since an update may be aimed at a product that
        // an earlier line of this same block creates.
        if (!nuevos.isEmpty() &&
            !ed_.ExecuteSQL(QStringLiteral("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, UndComercial, Categoria, IVA, CostoIMP, Origen, "
                                           "CodigoSP) VALUES ") +
                            nuevos.join(coma)))
            return false;
        // The updates run in sheet order, so when several lines name one product the last line's
        // values remain.
        for (const QString& u : actualizar)
            if (!ed_.ExecuteSQL(u)) return false;
        // What a product needs beside it, where it lacks it.
        if (!puestos_.isEmpty()) {
            QStringList costos, preciob, base, existencias;
            const QString mes = Sesion().mesACT;
            for (const QString& p : productos) {
                costos << u'(' + LiteralImportado(p) + u')';
                preciob << u'(' + LiteralImportado(p) + QStringLiteral(", 0)");
                base << u'(' + LiteralImportado(p) + QStringLiteral(", 0)");
                // One stock row per product and puesto for the session's month, so 250 products
                // and 4 puestos give 1000 rows. The Llave text joins the three parts: puesto 3,
                // month M and product A1 give "3-M-A1".
                for (const QString& pu : puestos_)
                    existencias << u'(' + LiteralImportado(p) + coma + QString::number(pu.toLongLong()) + coma + LiteralImportado(mes) + coma +
                                       LiteralImportado(pu + u'-' + mes + u'-' + p) + u')';
            }
            // INSERT IGNORE skips rows whose unique key is already there, so existing costs,
            // prices and stock are kept and a product repeated within the block does no harm.
            if (!ed_.ExecuteSQL(QStringLiteral("INSERT IGNORE INTO costos (CodProducto) VALUES ") + costos.join(coma)) ||
                !ed_.ExecuteSQL(QStringLiteral("INSERT IGNORE INTO preciob (CodProducto, PrecioVenta01) VALUES ") + preciob.join(coma)) ||
                !ed_.ExecuteSQL(QStringLiteral("INSERT IGNORE INTO basepedidos (CodProducto, Estado) VALUES ") + base.join(coma)) ||
                !ed_.ExecuteSQL(QStringLiteral("INSERT IGNORE INTO existencias (CodProducto, Puesto, Mes, Llave) VALUES ") + existencias.join(coma)))
                return false;
        }
        // REPLACE puts the new row in place of one with the same unique key, which lets a shipment
        // be reprocessed over its earlier rows. The column order must match the values gathered in
        // staging.
        if (!ed_.ExecuteSQL(QStringLiteral("REPLACE INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Marca, "
                                           "Referencia, IdUnd, UnidadCom, IdCategoria, IVA, Cant, CostoUS, CostoBase, Gasto, PrecioVenta, IdSB, "
                                           "POSICION) VALUES ") +
                            staging.join(coma)))
            return false;
        QStringList filasPrecio;
        // Builds a small table of product and price inside the UPDATE, so one statement prices the
        // whole block. The hash holds each product once, which gives the join a single price for
        // it. It has to run after the inserts into preciob, or new products would have no row to
        // update.
        for (auto it = precios.cbegin(); it != precios.cend(); ++it)
            filasPrecio << QStringLiteral("SELECT ") + LiteralImportado(it.key()) + QStringLiteral(" c, ") + it.value() + QStringLiteral(" v");
        if (!ed_.ExecuteSQL(QStringLiteral("UPDATE preciob p JOIN (") + filasPrecio.join(QStringLiteral(" UNION ALL ")) +
                            QStringLiteral(") x ON x.c = p.CodProducto SET p.PrecioVenta01 = x.v")))
            return false;
        guarda.commit();
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    // The sheet is written only after the commit, so a block that is taken back leaves the CODIGO
    // cells as they were.
    for (size_t k = 0; k < bloque.size(); ++k) hoja.cells(bloque[k].fila, colCodigo).setValue(Variant(productos[qsizetype(k)]));
    GeneralPRG::AvisoEstado(QStringLiteral("ITEM # ") + QString::number(bloque.back().fila) + QStringLiteral(":  ") + bloque.back().desc);
    return true;
}

// Imports one line in its own transaction, with messages. False means that the whole import must
// stop; true means go on, and it is also returned for a line that was refused and noted in
// Rechazadas.
bool ImportarFacturacion::LineaCosteoSola(const xl::Worksheet& hoja, int colCodigo, const LineaCosteo& l) {
    GeneralPRG::AvisoEstado(QStringLiteral("ITEM # ") + QString::number(l.fila) + QStringLiteral(":  ") + l.desc + QStringLiteral(" - ") + l.marca +
                            QStringLiteral(" - ") + l.ref);
    FilaImportada trabajo(ed_);
    const QString buscar = l.codigo.isEmpty()
                               ? QStringLiteral("SELECT IdProd FROM productos WHERE TRIM(NomProd) = ") + LiteralImportado(l.desc) +
                                     QStringLiteral(" AND TRIM(Marca) = ") + LiteralImportado(l.marca) + QStringLiteral(" AND TRIM(Referencia) = ") + LiteralImportado(l.ref)
                               : QStringLiteral("SELECT IdProd FROM productos WHERE IdProd = ") + LiteralImportado(l.codigo);
    auto rs = ed_.OpenRS(buscar);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error consultando la tabla << Productos  >>"));
        return false;
    }
    // A product without sub-heading is kept without one.
    const QString sp = l.posicion.trimmed().isEmpty() ? QStringLiteral("NULL") : LiteralImportado(l.posicion);
    // These values follow the INSERT's columns from NomProd to CostoIMP, in that order; the
    // identifier goes before them and the origin and sub-heading after.
    const QString valores = LiteralImportado(l.desc) + QStringLiteral(", ") + LiteralImportado(l.marca) + QStringLiteral(", ") + LiteralImportado(l.ref) + QStringLiteral(", ") + LiteralImportado(l.undCom) +
                            QStringLiteral(", ") + LiteralImportado(l.categoria) + QStringLiteral(", ") + LiteralImportado(l.codIva) + QStringLiteral(", ") + l.costoUS;
    QString producto, sql;
    // Tells whether there is a product for the staged row to point to. A product that was found
    // sets it at once, so its line is staged even if the update is refused and the user chooses to
    // go on. A new product sets it only when the insert succeeds or a duplicate leads to an
    // existing product.
    bool debida = false;
    if (!rs->isEOF()) {
        producto = (*rs)[QStringLiteral("IdProd")].Value().toText();
        sql = QStringLiteral("UPDATE productos SET NomProd = ") + LiteralImportado(l.desc) + QStringLiteral(", Marca = ") + LiteralImportado(l.marca) +
              QStringLiteral(", Referencia = ") + LiteralImportado(l.ref) + QStringLiteral(", UndComercial = ") + LiteralImportado(l.undCom) + QStringLiteral(", Categoria = ") +
              LiteralImportado(l.categoria) + QStringLiteral(", IVA = ") + LiteralImportado(l.codIva) + QStringLiteral(", CostoIMP = ") + l.costoUS + QStringLiteral(", CodigoSP = ") + sp +
              QStringLiteral(" WHERE IdProd = ") + LiteralImportado(producto);
        debida = true;
    } else {
        producto = l.codigo.isEmpty() ? l.item : l.codigo;
        sql = QStringLiteral("INSERT INTO productos (IdProd, NomProd, Marca, Referencia, UndComercial, Categoria, IVA, CostoIMP, Origen, CodigoSP) "
                             "VALUES (") +
              LiteralImportado(producto) + QStringLiteral(", ") + valores + QStringLiteral(", 'IMP', ") + sp + u')';
    }
    // Written before the statement runs; if the product turns out to be a duplicate, the cell is
    // written again below with the code of the one found.
    hoja.cells(l.fila, colCodigo).setValue(Variant(producto));
    QString motivo;
    if (ed_.ExecuteSQL(sql)) {
        debida = true;
        // A duplicate means that some product already holds a value that must be unique. The
        // search by description, brand and reference finds the product to use in its place, so the
        // line is staged under that code instead of being refused.
        GeneralBD::CrearDependenciasProducto(producto);
    } else if (ed_.LastErrorNumber() == dbaccess::CodigoError::EntradaDuplicada) {
        auto otro = ed_.OpenRS(QStringLiteral("SELECT IdProd FROM productos WHERE NomProd = ") + LiteralImportado(l.desc) + QStringLiteral(" AND Marca = ") +
                               LiteralImportado(l.marca) + QStringLiteral(" AND Referencia = ") + LiteralImportado(l.ref));
        if (otro && !otro->isEOF()) {
            producto = (*otro)[QStringLiteral("IdProd")].Value().toText();
            // The product found goes where the line's code is read from.
            hoja.cells(l.fila, colCodigo).setValue(Variant(producto));
            xl::Workbook libro = hoja.parent();
            xl::m_Excel::FinalizarLibro(libro);
            debida = true;
        } else {
            motivo = ed_.LastErrorDesc();
        }
    } else {
        motivo = ed_.LastErrorDesc();
        if (Ask::msgBox(QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + motivo + kCrLf + QStringLiteral("¿Desea continuar?"),
                        vbYesNo, QStringLiteral("Error en Fila 85 << ") + producto + QStringLiteral(" >>")) != vbYes)
            return false;
    }
    // Reached when an insert was refused and no existing product could take its place. The line is
    // undone and listed, and the user decides whether the rest goes on.
    if (!debida) {
        trabajo.Deshacer();
        Rechazadas << QStringLiteral("Fila ") + QString::number(l.fila) + QStringLiteral(": ") +
                          (motivo.isEmpty() ? QStringLiteral("no se pudo crear el articulo ") + producto : motivo);
        if (Ask::msgBox(QStringLiteral("Ocurrio un error mientras intentaba crear un Articulo ") + kCrLf + QStringLiteral("¿Desea continuar?"),
                        vbYesNo, QStringLiteral("Error inesperado")) != vbYes)
            return false;
        return true;
    }
    const QString staging =
        QStringLiteral("REPLACE INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Marca, Referencia, IdUnd, "
                       "UnidadCom, IdCategoria, IVA, Cant, CostoUS, CostoBase, Gasto, PrecioVenta, IdSB, POSICION) VALUES (") +
        LiteralImportado(l.item) + QStringLiteral(", ") + LiteralImportado(Salida) + QStringLiteral(", ") + Tasa.toString() + QStringLiteral(", ") +
        LiteralImportado(l.cliente) + QStringLiteral(", ") + LiteralImportado(producto) + QStringLiteral(", ") + LiteralImportado(l.desc) + QStringLiteral(", ") + LiteralImportado(l.marca) +
        QStringLiteral(", ") + LiteralImportado(l.ref) + QStringLiteral(", ") + LiteralImportado(l.undCom) + QStringLiteral(", ") + LiteralImportado(l.unidad) +
        QStringLiteral(", ") + LiteralImportado(l.categoria) + QStringLiteral(", ") + l.iva + QStringLiteral(", ") + l.cant + QStringLiteral(", ") + l.costoUS +
        QStringLiteral(", ") + l.costoBase + QStringLiteral(", ") + l.gasto + QStringLiteral(", ") + l.precio + QStringLiteral(", '', ") + LiteralImportado(l.posicion) +
        u')';
    // If the staged row is refused, the product change of this line is undone with it, so no
    // product remains from a line that was not imported. The user is informed without a question
    // and the import continues with the next line.
    if (!ed_.ExecuteSQL(staging)) {
        // The text is copied before the rollback, so the list of refused rows and the dialog show
        // the same error.
        const QString error = ed_.LastErrorDesc();
        trabajo.Deshacer();
        Rechazadas << QStringLiteral("Fila ") + QString::number(l.fila) + QStringLiteral(": ") + error;
        DlgPersonal::MensajePersonal(QStringLiteral("Error importando datos"),
                                     QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + error +
                                         kCrLf + QStringLiteral("Para ver la sentencia que provocó el error haga Click en el Logo"),
                                     QStringLiteral("Aceptar"), 0, 0, 6000, 0, ed_.LastErrorSQL());
        return true;
    }
    // Runs in the same transaction as the product and the staged row, so Confirmar makes all three
    // visible together.
    ed_.ExecuteSQL(QStringLiteral("UPDATE preciob SET PrecioVenta01 = ") + l.precio + QStringLiteral(" WHERE CodProducto = ") + LiteralImportado(producto));
    trabajo.Confirmar();
    return true;
}

bool ImportarFacturacion::Recostear() {
    const QString salida = LiteralImportado(Salida);
    // Purchases name their staged row where the purchase generation put it.
    const QString enlace = ed_.ExisteCampo(QStringLiteral("itemsentradas"), QStringLiteral("IdItem")) ? QStringLiteral("IdItem")
                                                                                                      : QStringLiteral("IdSal");
    // The lines' totals triggers write their headers, so the headers cannot be read by the
    // statement that changes the lines: the lines are chosen first, then updated by their key.
    struct Lineas {
        // The parts of the names that differ between the two passes, pasted into the SQL as they
        // are; tipos is already a quoted list ready for IN.
        QString tabla, llave, enlace, encabezado, clave, tipos;
    };
    const Lineas lineas[] = {
        {QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada"), enlace, QStringLiteral("documentosentrada"), QStringLiteral("IdDocEnt"),
         QStringLiteral("'CO', 'IM', 'EM'")},
        {QStringLiteral("itemssalidas"), QStringLiteral("IdSalida"), QStringLiteral("IdEnt"), QStringLiteral("documentossalida"),
         QStringLiteral("IdDocSal"), QStringLiteral("'FV', 'TV'")},
    };
    try {
        ado::TransactionGuard guarda(ed_.CN());
        for (const Lineas& l : lineas) {
            // FOR UPDATE locks the chosen lines until the commit, so no other session can change
            // them between this read and the updates that follow.
            auto rs = ed_.OpenRS(QStringLiteral("SELECT i.") + l.llave + QStringLiteral(" FROM ") + l.tabla + QStringLiteral(" i JOIN ") + l.encabezado +
                                 QStringLiteral(" d ON i.DocRelacionado = d.") + l.clave + QStringLiteral(" JOIN productos_facturacion f ON f.IDITEM = i.") +
                                 l.enlace + QStringLiteral(" WHERE f.Salida = ") + salida + QStringLiteral(" AND d.TipoDocumento IN (") + l.tipos +
                                 QStringLiteral(") FOR UPDATE"));
            if (!rs) return false;
            QStringList claves;
            for (; !rs->isEOF(); rs->MoveNext()) claves << LiteralImportado((*rs)[l.llave].Value().toText());
            // The keys go in groups of 500, so 1200 of them make three updates of 500, 500 and
            // 200. With no matching lines the loop does not run, which avoids an empty IN list,
            // and the next table follows.
            for (qsizetype k = 0; k < claves.size(); k += 500) {
                if (!ed_.ExecuteSQL(QStringLiteral("UPDATE ") + l.tabla + QStringLiteral(" i JOIN productos_facturacion f ON f.IDITEM = i.") + l.enlace +
                                    QStringLiteral(" SET i.ValorUnit = f.CostoUS * f.TasaCambio WHERE i.") + l.llave + QStringLiteral(" IN (") +
                                    claves.mid(k, 500).join(QStringLiteral(", ")) + u')'))
                    return false;
            }
        }
        guarda.commit();
        return true;
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace telvar::containers
