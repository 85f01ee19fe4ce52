/*
 * Turns a workbook with one invoice per sheet into sales documents, in two runs. When there is no
 * "Resumen" sheet, Preparar builds one with a row for each sheet and opens the file for the user
 * to complete. On a later run Importar takes the rows marked as prepared and passes each to
 * Factura, which matches the sheet's lines to the goods available and writes header and lines in
 * one transaction. Direccion supplies the cell addresses from mapa_, and salida_ is the container
 * the sheets must belong to. Results are written back into "Resumen", which is how one run knows
 * what the last one finished.
 */
#include "ImportarFV.h"

#include <optional>

#include "VbError.h"

#include "Ask.h"
#include "Cifrar.h"
#include "ConexionPrg.h"
#include "FacturacionIMP.h"
#include "FinLinea.h"
#include "GeneralPRG.h"
#include "LibroCosteo.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VbFormat.h"

#include <QStringList>

namespace telvar::containers {

namespace {

QString LiteralFV(const QString& t) { return ado::sqlLiteral(t); }

// One staged row a mark may invoice, in the working copy the lines are matched against.
struct BienFV {
    // The price and the tax are held as decimal text and go into the statement just as the
    // recordset gave them, without passing through a double.
    QString referencia, codProducto, valorNeto, iva, idItem;
    // Factura narrows the sheet's quantity to float as well, so both sides of the equality test
    // are rounded alike.
    float cant = 0;
    // Set only when the row was picked among several with the same reference; a row that is the
    // sole match stays available to later lines.
    bool usado = false;
};

}  // namespace

// Default map of cell addresses. For the goods, the address is that of the first line: Cant = A18
// and Referencia = D18 make Factura start at row 18 and read columns 1 and 4 downwards.
QString MapaFacturasBasico() {
    return QStringList{QStringLiteral("[VARIABLES]"),    QStringLiteral("Id         = J11"), QStringLiteral("Fecha      = D15"),
                       QStringLiteral("Cant       = A18"), QStringLiteral("Referencia = D18"), QStringLiteral("MarcaProd  = H18"),
                       QStringLiteral("NombreProd = E18"), QStringLiteral("Precio     = I18"), QStringLiteral("[FINSECCION]")}
        .join(kCrLf);
}

// Splits at the first hyphen only: "123-45-A" gives container "123" and mark "45-A". Without a
// hyphen the whole text is the container and the mark is empty. The mark is cut at 100 characters.
std::pair<QString, QString> ImportarFV::PartesId(const QString& id) {
    const qsizetype guion = id.indexOf(u'-');
    if (guion < 0) return {id.trimmed(), QString()};
    return {id.left(guion).trimmed(), id.mid(guion + 1, 100).trimmed()};
}

QString ImportarFV::Direccion(const char* clave) const { return mapa_.ValorClave(QString::fromLatin1(clave)).trimmed(); }

bool ImportarFV::Ejecutar(xl::Workbook& libro) {
    xl::Worksheet resumen;
    // The presence of this sheet alone decides which run it is. True after Importar means the rows
    // were gone through, not that each invoice was accepted; the outcome of each is in the sheet.
    if (xl::m_Excel::ExisteHoja(libro, QStringLiteral("Resumen"), resumen)) {
        Importar(libro, resumen);
        return true;
    }
    return Preparar(libro);
}

bool ImportarFV::Preparar(xl::Workbook& libro) {
    if (Ask::msgBox(QStringLiteral("No se encontro la Hoja Resumen, ¿Desea crearla ahora?"), vbYesNo,
                    QStringLiteral("Preparar Facturación")) != vbYes)
        return false;
    // The new sheet goes in front of the first, so the invoices are sheets 2 to the count. Sheet i
    // reports on row i, which leaves row 1 free for the headings.
    xl::Worksheet resumen = libro.worksheets().add(libro.worksheets().item(1));
    resumen.setName(QStringLiteral("Resumen"));
    const int hojas = libro.worksheets().count();
    for (int i = 2; i <= hojas; ++i) {
        const xl::Worksheet h = libro.worksheets().item(i);
        const QString id = h.range(Direccion("Id")).text();
        // A sheet with no Id gets a row in error and the loop goes on; Importar will pass over it
        // because its state is not a prepared one.
        if (id.trimmed().isEmpty()) {
            resumen.cells(i, 5).setValue(Variant(QStringLiteral("ERROR")));
            resumen.cells(i, 6).setValue(Variant(QStringLiteral("PARECE QUE ESTA HOJA NO ES UNA FACTURA")));
            continue;
        }
        const auto [salida, marca] = PartesId(id);
        // One sheet of another container stops the whole preparation. The workbook is saved only
        // after the loop, so the half-filled "Resumen" is not written to the file here.
        if (salida.compare(salida_, Qt::CaseInsensitive) != 0) {
            Ask::msgBox(QStringLiteral("La hoja [") + h.name() + QStringLiteral("] no Corresponde al Contenedor << ") + salida_ + QStringLiteral(" >>"));
            return false;
        }
        const xl::Range fecha = h.range(Direccion("Fecha"));
        const Variant valor = fecha.value();
        // The surname is tested because CONCAT gives NULL as soon as one of its arguments is NULL,
        // which would lose the name of a client who has none.
        const QString cliente = ed_.ObtenerDato(
            QStringLiteral("SELECT IdTercero, IF(ISNULL(Apellido), Nombre, CONCAT(Nombre, ' ', Apellido)) Cliente FROM terceros WHERE IdTercero = ") +
                LiteralFV(marca),
            QString(), QString(), QStringLiteral("Cliente"), QStringLiteral("'"), QStringLiteral("NO EXISTE"));
        // The mark and the client's name stay text even when they read as numbers.
        resumen.cells(i, 1).setValue(Variant(u'\'' + h.name()));
        resumen.cells(i, 2).setValue(Variant(u'\'' + marca));
        // A real date cell is formatted from its value, another kind from the text it shows.
        // Column 3 is left blank on purpose in this row: the invoice number is for the user to
        // enter, and Importar asks for it.
        resumen.cells(i, 4).setValue(Variant(VbFormat::format(valor.type() == VarType::Date ? valor : Variant(fecha.text()), QStringLiteral("DD/MMM/YYYY"))));
        // The lookup can answer with its default or with the word "Error"; neither counts as a
        // client, and the row is then not offered for import.
        const bool existe = !cliente.isEmpty() && cliente != u"NO EXISTE" && cliente != u"Error";
        resumen.cells(i, 6).setValue(Variant(u'\'' + (existe ? cliente : QStringLiteral("NO EXISTE"))));
        resumen.cells(i, 5).setValue(Variant(existe ? QStringLiteral("PREPARADO") : QStringLiteral("ERROR")));
    }
    const char* cabecera[] = {"HOJA", "MARCA", "NUMERO", "FECHA", "ESTADO", "CLIENTE"};
    for (int c = 0; c < 6; ++c) resumen.cells(1, c + 1).setValue(Variant(QString::fromLatin1(cabecera[c])));
    resumen.setName(QStringLiteral("Resumen"));
    libro.save();
    // The path is taken while the workbook is still open, and the workbook is closed before the
    // same file is opened for the user.
    const QString ruta = libro.fullName();
    libro.close(false);
    Cifrar::AbrirArchivo(ruta);
    return true;
}

void ImportarFV::Importar(xl::Workbook& libro, const xl::Worksheet& resumen) {
    xl::RangoHoja rango;
    if (!xl::m_Excel::RangoUsado(resumen, rango)) {
        Ask::msgBox(QStringLiteral("Ocurrio un error Obteniendo el Rango de Datos"));
        return;
    }
    const int anio = VbDate::year(Sesion().fechaProg);
    for (int i = 2; i <= rango.FilaFin; ++i) {
        const QString estado = resumen.cells(i, 5).value().toText().trimmed().toUpper();
        // An imported row changes to IMPORTADA and is passed over from then on, which prevents a
        // second invoice. A refused row keeps its prepared state, since errors go to columns 6 and
        // 7, and is tried again on the next run.
        if (estado != u"PREPARADO" && estado != u"PREPARADA") continue;
        const QString numero = resumen.cells(i, 3).value().toText().trimmed();
        const Variant celdaFecha = resumen.cells(i, 4).value();
        // Stays unset when the cell is blank or cannot be read as a date; the exception is
        // swallowed because the checks below tell the two cases apart and note them in the row.
        std::optional<double> fecha;
        try {
            if (!celdaFecha.toText().trimmed().isEmpty()) fecha = celdaFecha.cDate();
        } catch (const VbError&) {
        }
        // The order of these tests matters: fecha is dereferenced only after the branch that
        // handles an unset one.
        if (numero.isEmpty()) {
            resumen.cells(i, 6).setValue(Variant(QStringLiteral("FALTA NUMERO DE FACTURA")));
        } else if (celdaFecha.toText().trimmed().isEmpty()) {
            resumen.cells(i, 6).setValue(Variant(QStringLiteral("FALTA FECHA")));
        } else if (!fecha) {
            resumen.cells(i, 6).setValue(Variant(QStringLiteral("FECHA NO VALIDA")));
        } else if (VbDate::year(*fecha) != anio && shell::ConexionPrg().AnioEnNombre) {
            // Each fiscal year keeps its documents in a database of its own.
            resumen.cells(i, 6).setValue(Variant(QStringLiteral("ESTA FACTURA PERTENECE A UN AÑO DIFERENTE")));
        } else if (VbDate::year(*fecha) != anio &&
                   Ask::msgBox(QStringLiteral("ESTA FACTURA PERTENECE A UN AÑO DIFERENTE\r\n¿Desea importarla de todas maneras?"),
                               vbYesNo, QStringLiteral("ADVERTENCIA")) != vbYes) {
            // Left as it is: a later run asks again.
        } else {
            const QString nombre = resumen.cells(i, 1).value().toText();
            xl::Worksheet hoja;
            if (!xl::m_Excel::ExisteHoja(libro, nombre, hoja)) {
                Ask::msgBox(QStringLiteral("No existe una hoja llamada << ") + nombre + QStringLiteral(" >>"));
                // The row keeps its prepared state, so the import can be repeated once the sheet's
                // name is put right.
                continue;
            }
            QString motivo;
            if (Factura(hoja, resumen.cells(i, 2).value().toText(), numero, *fecha, motivo)) {
                resumen.cells(i, 5).setValue(Variant(QStringLiteral("IMPORTADA")));
            } else {
                resumen.cells(i, 6).setValue(Variant(QStringLiteral("ERROR")));
                resumen.cells(i, 7).setValue(Variant(u'\'' + motivo));
            }
        }
        // Each invoice is committed on its own, so the sheet is saved row by row; a stop halfway
        // then leaves the finished ones marked on disk.
        libro.save();
    }
}

// The checks and the reading of the goods come before BEGIN, so a refusal there has nothing to
// undo. The Id is compared again with the container and with the mark in "Resumen", since the user
// has had the workbook open for editing between the runs. Both sides are raised to upper case
// first.
bool ImportarFV::Factura(const xl::Worksheet& hoja, const QString& marca, const QString& numero, double fecha, QString& motivo) {
    const QString id = hoja.range(Direccion("Id")).text().trimmed().toUpper();
    if (id.isEmpty()) return false;
    const auto [salida, marcaHoja] = PartesId(id);
    if (salida != salida_.toUpper()) {
        motivo = QStringLiteral("La hoja [") + hoja.name() + QStringLiteral("] no Corresponde al Contenedor << ") + salida_ + QStringLiteral(" >>");
        Ask::msgBox(motivo);
        return false;
    }
    if (marcaHoja != marca.toUpper()) {
        motivo = QStringLiteral("La hoja [") + hoja.name() + QStringLiteral("] no Corresponde a la Marca << ") + marca + QStringLiteral(" >>");
        Ask::msgBox(motivo);
        return false;
    }
    const SentenciaEnlazada disponible =
        SentenciaDef(QStringLiteral("STRDISPMARCA"), {{QStringLiteral("SALIDA"), salida_}, {QStringLiteral("MARCA"), marca},
                                                      {QStringLiteral("TODO"), QStringLiteral("0")},
                                                      {QStringLiteral("PorcentajeCant"), QStringLiteral("100")}});
    auto rs = ed_.AbrirPreparada(disponible.sql, disponible.valores);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + ed_.LastErrorDesc());
        return false;
    }
    if (rs->isEOF()) {
        motivo = QStringLiteral("No hay mcia disponible asociada a esta Marca en este contenedor");
        return false;
    }
    // The goods as a working copy: a record chosen among several of one reference leaves it.
    QList<BienFV> bienes;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        BienFV b;
        b.referencia = (*rs)[QStringLiteral("Referencia")].Value().toText();
        b.codProducto = (*rs)[QStringLiteral("CodProducto")].Value().toText();
        b.valorNeto = (*rs)[QStringLiteral("ValorNeto")].Value().cDec().toString();
        b.iva = (*rs)[QStringLiteral("IVA")].Value().cDec().toString();
        b.idItem = (*rs)[QStringLiteral("IdItem")].Value().toText();
        b.cant = float((*rs)[QStringLiteral("Cant")].Value().cDbl());
        bienes << b;
    }

    const xl::Range cant = hoja.range(Direccion("Cant"));
    // Only the columns of the mapped cells are kept for the lines; the starting row comes from the
    // Cant cell.
    const int colCant = cant.column(), colRef = hoja.range(Direccion("Referencia")).column();
    // The month follows the invoice's own date, not the session's: 15 March 2024 gives "2403".
    const QString mes = VbFormat::format(Variant::fromDate(fecha), QStringLiteral("yymm"));
    // A blank mark is invoiced to "CV", which is also the answer asked for when the mark is not
    // among the terceros.
    const QString cliente = marca.trimmed().isEmpty()
                                ? QStringLiteral("CV")
                                : ed_.ObtenerDato(QStringLiteral("terceros"), QStringLiteral("IdTercero"), marca, QStringLiteral("IdTercero"),
                                                  QStringLiteral("'"), QStringLiteral("CV"));
    // Header and lines go whole or not at all.
    if (!ed_.BEGIN()) {
        motivo = QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + ed_.LastErrorDesc();
        Ask::msgBox(motivo);
        return false;
    }
    // Keeps the text for the "Resumen" row and undoes the invoice before the message waits for the
    // user.
    const auto fallo = [&](const QString& texto) {
        motivo = texto;
        ed_.ROLLBACK();
        Ask::msgBox(texto);
        return false;
    };
    QString llave;
    if (!ed_.NuevoDoc(cliente.isEmpty() || cliente == u"Error" ? QStringLiteral("CV") : cliente, llave, QStringLiteral("documentossalida")) ||
        llave.isEmpty())
        return fallo(QStringLiteral("No se pudo asignar la llave de la Factura"));
    const int orden = ed_.TablaConsec(QStringLiteral("documentossalida"));
    // The number is the one the user entered in "Resumen"; no consecutive is drawn for it, unlike
    // the key and the order.
    if (!ed_.ExecuteSQL(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, "
                                       "Puesto, Contenedor, Orden) VALUES (") +
                        LiteralFV(llave) + QStringLiteral(", 'FV', ") + LiteralFV(numero) + QStringLiteral(", ") +
                        LiteralFV(GeneralPRG::FechaSQL(fecha)) + QStringLiteral(", ") + LiteralFV(cliente) + QStringLiteral(", 1, ") +
                        LiteralFV(mes) + QStringLiteral(", ") + QString::number(Sesion().puesto) + QStringLiteral(", ") + LiteralFV(salida_) +
                        QStringLiteral(", ") + QString::number(orden) + u')'))
        return fallo(QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + ed_.LastErrorDesc());
    int fila = cant.row();
    int k = 0;
    for (;;) {
        // Drawn for each sheet line before the reference is looked up, so a line that finds no
        // goods still uses up a number and Orden may have gaps.
        const int n = ed_.TablaConsec(QStringLiteral("itemssalidas"));
        const QString referencia = hoja.cells(fila, colRef).value().toText().trimmed();
        const Variant valorCant = hoja.cells(fila, colCant).value();
        // A blank quantity counts as 0.
        const float cantidad = float(valorCant.isEmpty() ? 0.0 : valorCant.cDbl());
        QList<int> candidatos;
        for (int b = 0; b < bienes.size(); ++b)
            if (!bienes[b].usado && bienes[b].referencia.compare(referencia, Qt::CaseInsensitive) == 0) candidatos << b;
        // An unknown reference is announced and left out; the rest of the invoice goes on.
        if (candidatos.isEmpty()) {
            Ask::msgBox(QStringLiteral("La siguiente Referencia no se encontró: ") + kCrLf + referencia);
        } else {
            // Among several rows of one reference, the one with the sheet's exact quantity wins,
            // otherwise the first. With goods of 10 and 25 and a line of 25, the second is taken
            // and marked used; the next line of that reference finds only the 10 and takes it as
            // the sole match, whatever its own quantity.
            int elegido = candidatos.first();
            QString linea = QString::number(double(cantidad));
            if (candidatos.size() > 1) {
                for (int b : candidatos)
                    if (bienes[b].cant == cantidad) {
                        elegido = b;
                        break;
                    }
                // Comes back empty when the cell is not a number, and the insert below then
                // refuses the line.
                linea = LibroCosteo::NumeroCelda(valorCant);
                bienes[elegido].usado = true;
            }
            const BienFV& b = bienes[elegido];
            GeneralPRG::AvisoEstado(QStringLiteral("Item ") + QString::number(++k) + QStringLiteral(" de ") + QString::number(bienes.size()));
            // A refused line takes the invoice back.
            if (n < 1 || linea.isEmpty() ||
                !ed_.ExecuteSQL(QStringLiteral("INSERT INTO itemssalidas (DocRelacionado, CodProducto, Cant, ValorUnit, IVA, Orden, IdSalida, IdEnt) "
                                               "VALUES (") +
                                LiteralFV(llave) + QStringLiteral(", ") + LiteralFV(b.codProducto) + QStringLiteral(", ") + linea +
                                QStringLiteral(", ") + b.valorNeto + QStringLiteral(", ") + b.iva + QStringLiteral(", ") + QString::number(n) +
                                QStringLiteral(", ") + LiteralFV(llave + u'-' + QString::number(n)) + QStringLiteral(", ") + LiteralFV(b.idItem) +
                                u')'))
                return fallo(QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") +
                             ed_.LastErrorDesc() + QStringLiteral(" (fila ") + QString::number(fila) + u')');
        }
        // The first line is read without this test. After it, the list ends at the first row whose
        // column 1 is blank or not a number, so a blank row among the goods cuts off those below
        // it.
        ++fila;
        const QString a = hoja.cells(fila, 1).value().toText().trimmed();
        if (a.isEmpty() || !ado::isSqlNumber(GeneralPRG::NormalizarNumero(a, QStringLiteral(".")))) break;
    }
    // A failed COMMIT takes the same way out as a refused line, so the row in "Resumen" is not
    // marked as imported.
    if (!ed_.COMMIT())
        return fallo(QStringLiteral("Ocurrio el error ") + QString::number(ed_.LastErrorNumber()) + QStringLiteral(": ") + ed_.LastErrorDesc());
    return true;
}

}  // namespace telvar::containers
