// The invoicing of a purchase by customer mark ("Facturar..." of the purchases' panel).
#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include "AnfitrionDocumento.h"
#include "Ask.h"
#include "Currency.h"
#include "GeneralPRG.h"
#include "ImportarItems.h"
#include "NumeroSQL.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::documents::imports {

// Walks the lines once, comparing each with the one before. The lines must arrive sorted by mark
// and rate, as the caller's query does, or one mark would be spread over several invoices. The
// customer lookup is passed in, and it runs once for each invoice opened, not for each line.
QList<ImportarItems::Factura> ImportarItems::Agrupar(const QList<LineaMarca>& lineas,
                                                     const std::function<QString(const QString&)>& clienteDe,
                                                     int primerNumero) {
    QList<Factura> facturas;
    QString marcaAnt;
    // The first line opens an invoice because the list is empty, so this starting value does not
    // decide anything.
    int ivaAnt = -20;
    int cuantas = 0;
    Currency total;
    // Starts one below because the number is raised before use: from 100, the first invoice gets
    // 100.
    int numero = primerNumero - 1;
    for (const LineaMarca& l : lineas) {
        const QString marca = l.marca.toText().trimmed();
        // The limits are tested before the line is added. 70 small lines of one mark and rate make
        // invoices of 32, 32 and 6. A total of 24,000,000 still takes a line of 3,000,000 and
        // reaches 27,000,000; the line after that opens a new invoice. Exactly 25,000,000 is not
        // yet over the limit.
        if (facturas.isEmpty() || marca != marcaAnt || l.iva != ivaAnt || cuantas >= kLineasFactura ||
            total > Currency::fromInt(kTopeFactura)) {
            cuantas = 0;
            total = Currency();
            Factura f;
            f.numero = ++numero;
            f.marca = marca;
            f.cliente = clienteDe(marca);
            facturas << f;
        }
        Factura& actual = facturas.last();
        // A mark without customer takes its number and writes nothing.
        if (!actual.cliente.isEmpty()) {
            // Count and total grow only for a mark with a customer. Without one they stay at zero,
            // so the limits cannot split it and it uses one number for each rate.
            actual.lineas << l;
            ++cuantas;
            // porIva is a multiplier: 10 units at 1,000 with 1.19 add 11,900, so the limit is
            // measured with tax included.
            total += Currency::fromDouble(l.cant * l.precio * l.porIva);
        }
        marcaAnt = marca;
        ivaAnt = l.iva;
    }
    return facturas;
}

// Asks, reads, groups and checks the numbers first, and writes in the last loop. Up to that loop
// an exit leaves the database as it was; from there on, each invoice is committed separately and
// those already committed stay.
void ImportarItems::FacturarPorMarcaCliente() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    const QString titulo = QStringLiteral("Advertencia...");
    if (Ask::msgBox(QStringLiteral("Está seguro que desea generar las Facturas de Venta"), vbYesNo, titulo) != vbYes) return;

    StepRunner run(Sesion().modoDepuracion);
    run.setRollback([ed] {
        if (ed->TransaccionIniciada()) ed->ROLLBACK();
    });
    ado::RecordsetPtr rs;
    if (!run.step(QStringLiteral("Origen"), [&] {
            // The sort by mark and rate is what Agrupar depends on; IdEntrada settles the order of
            // the lines within an invoice.
            rs = ed->OpenRS(QStringLiteral("SELECT * FROM 02_FacturacionMC WHERE DocRelacionado = ") +
                                ado::sqlLiteral(host_.IdRS().toText()) + QStringLiteral(" ORDER BY MarcaClt, IVA, IdEntrada;"),
                            ado::adLockReadOnly, ado::adOpenStatic);
            if (!rs) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
        }, StepRunner::Ignorable::No))
        return;
    double fecha = 0;
    if (!run.step(QStringLiteral("Fecha"), [&] {
            // Offers the session's date. The conversion is inside the step so that a text it
            // cannot read is handled as that step's error.
            const QString t = Ask::inputBox(QStringLiteral("Digite la fecha para la Facturacion"), QStringLiteral("Tenga cuidado..."),
                                            Variant::fromDate(Sesion().fechaProg).toText());
            fecha = Variant(t).cDate();
        }, StepRunner::Ignorable::No))
        return;
    int primero = 0;
    if (!run.step(QStringLiteral("Numero"), [&] {
            primero = Variant(Ask::inputBox(QStringLiteral("Digite el primer consecutivo de Facturacion"), titulo)).cLng();
        }, StepRunner::Ignorable::No))
        return;
    // Padded to two digits, so March reads "03"; the month code of the header reuses it.
    const QString mes = QStringLiteral("%1").arg(VbDate::month(fecha), 2, 10, QLatin1Char('0'));
    if (Ask::msgBox(QStringLiteral("Esta preparado para Generar la Facturacion en el Mes << ") + mes + QStringLiteral(" >>  con fecha << ") +
                        Variant::fromDate(fecha).toText() + QStringLiteral(" >> \rEmpezando en el Consecutivo ") +
                        QString::number(primero) + QStringLiteral("\r¿Está seguro que desea continuar?"),
                    vbYesNo, QStringLiteral("Advertencia esto no se puede deshacer")) != vbYes)
        return;
    if (rs->RecordCount() <= 0) return;

    QList<LineaMarca> lineas;
    if (!run.step(QStringLiteral("Lineas"), [&] {
            // Emptied first, so that repeating the step does not double the lines.
            lineas.clear();
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
                auto f = [&](const char* c) { return (*rs)[c].Value(); };
                LineaMarca l;
                l.marca = f("MarcaClt");
                l.iva = f("IVA").cInt();
                l.producto = f("codproducto").toText();
                l.cant = f("Cant").cDbl();
                // The first price list stands at position 1 of the view.
                l.precio = rs->Fields().Item(1).Value().cDbl();
                l.porIva = f("PorIVA").cDbl();
                lineas << l;
            }
        }, StepRunner::Ignorable::No))
        return;

    // A mark's customer: the third party whose code is the mark and that is a customer.
    QHash<QString, QString> clientes;
    // Looks up a mark once and remembers the answer, including the empty one for a mark without
    // customer. If several customers share the code, the sort picks the lowest IdTercero. A failed
    // query throws, which ends up in the "Agrupar" step that calls it.
    const auto clienteDe = [&](const QString& marca) {
        if (!clientes.contains(marca)) {
            const auto c = ed->OpenRS(QStringLiteral("SELECT t.IdTercero FROM terceros t JOIN clientes c ON c.IdCliente = t.IdTercero "
                                                     "WHERE t.Codigo = ") +
                                      ado::sqlLiteral(marca) + QStringLiteral(" ORDER BY t.IdTercero LIMIT 1"));
            if (!c) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
            clientes.insert(marca, c->isEOF() ? QString() : (*c)["IdTercero"].Value().toText());
        }
        return clientes.value(marca);
    };
    QList<Factura> facturas;
    if (!run.step(QStringLiteral("Agrupar"), [&] { facturas = Agrupar(lineas, clienteDe, primero); }, StepRunner::Ignorable::No))
        return;

    // A number an invoice already holds stops the run before anything is written.
    QStringList numeros;
    // Numbers of marks without customer are not going to be written, so they need not be free.
    for (const Factura& f : facturas)
        if (!f.cliente.isEmpty()) numeros << QString::number(f.numero);
    // With no numbers the IN list would be empty, which is not valid SQL.
    if (!numeros.isEmpty()) {
        // The pattern keeps to vouchers made of digits alone, and the cast compares them as
        // numbers, so a stored "00125" also counts as 125. The lowest number in use is the one
        // named to the user.
        const auto usados = ed->OpenRS(QStringLiteral("SELECT NumeroDoc FROM documentossalida WHERE TipoDocumento = 'FV' AND "
                                                      "NumeroDoc REGEXP '^[0-9]+$' AND CAST(NumeroDoc AS UNSIGNED) IN (") +
                                       numeros.join(u',') + QStringLiteral(") ORDER BY CAST(NumeroDoc AS UNSIGNED) LIMIT 1"));
        // If the check itself fails, the run stops as well, since the numbers could not be shown
        // to be free.
        if (!usados) {
            Ask::msgBox(QStringLiteral("No se pudo revisar la numeracion de las facturas: ") + ed->LastErrorDesc());
            return;
        }
        if (!usados->isEOF()) {
            Ask::msgBox(QStringLiteral("La factura FV # ") + (*usados)["NumeroDoc"].Value().toText() +
                            QStringLiteral(" ya existe. No se genero ninguna factura"),
                        vbExclamation);
            return;
        }
    }

    const SesionPrg& s = Sesion();
    // Two digits of the year and two of the month: March 2024 gives "2403".
    const QString mesCodigo = QStringLiteral("%1%2").arg(VbDate::year(fecha) % 100, 2, 10, QLatin1Char('0')).arg(mes);
    int escritas = 0;
    QString desde, hasta;
    for (const Factura& f : facturas) {
        // The skipped number is not handed to the next invoice, so the series shows a gap here.
        if (f.cliente.isEmpty()) {
            Ask::msgBox(QStringLiteral("No se genero la factura para ") + f.marca +
                        QStringLiteral("Porque el Cliente no Existe o no tiene Marca"));
            continue;
        }
        // Each invoice whole or not at all.
        const bool ok = run.step(QStringLiteral("Factura ") + QString::number(f.numero), [&] {
            try {
                // Clears a transaction left open, so that BEGIN starts a new one holding this
                // invoice alone.
                if (ed->TransaccionIniciada()) ed->ROLLBACK();
                if (!ed->BEGIN()) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
                QString id;
                if (!ed->NuevoDoc(f.cliente, id, QStringLiteral("documentossalida"), s.prefijo))
                    throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
                const int orden = ed->TablaConsec(QStringLiteral("documentossalida"));
                if (orden == 0) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
                if (!ed->ExecuteSQL(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, FormaPago, Fecha, Mes, "
                                                   "CodTercero, Puesto, Orden) VALUES (") +
                                    ado::sqlLiteral(id) + QStringLiteral(", 'FV', ") + ado::sqlLiteral(QString::number(f.numero)) +
                                    QStringLiteral(", 1, ") + ado::sqlLiteral(GeneralPRG::FechaSQL(fecha)) + QStringLiteral(", ") +
                                    ado::sqlLiteral(mesCodigo) + QStringLiteral(", ") + ado::sqlLiteral(f.cliente) +
                                    QStringLiteral(", ") + QString::number(s.puesto) + QStringLiteral(", ") +
                                    QString::number(orden) + QStringLiteral(");")))
                    throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
                // The invoice's line numbers in one take and its lines in one statement.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                const int cuantas = int(f.lineas.size());
                // Asks for as many numbers as there are lines and gets the last of them; zero is
                // taken as failure.
                const int ultimo = cuantas > 0 ? ed->TablaConsec(QStringLiteral("itemssalidas"), cuantas) : 0;
                if (cuantas > 0 && ultimo == 0) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
                QStringList filas;
                // Steps back to just before the block: a last number of 540 for 3 lines starts n
                // at 537, and the lines get 538, 539 and 540.
                int n = ultimo - cuantas;
                for (const LineaMarca& l : f.lineas) {
                    ++n;
                    // The rate is stored as a fraction, so 19 becomes 0.19. A number that cannot
                    // be written as SQL goes in as 0.
                    const auto cant = NumeroSQL(Variant(l.cant)), precio = NumeroSQL(Variant(l.precio)),
                               iva = NumeroSQL(Variant(l.iva / 100.0));
                    // The mark is stored as the source line holds it, untrimmed and with NULL
                    // kept, although the grouping compared it trimmed.
                    filas << u'(' + ado::sqlLiteral(id + u'-' + QString::number(n)) + QStringLiteral(", ") + ado::sqlLiteral(id) +
                                 QStringLiteral(", ") + QString::number(n) + QStringLiteral(", ") + ado::sqlLiteral(l.producto) +
                                 QStringLiteral(", ") + cant.value_or(QStringLiteral("0")) + QStringLiteral(", ") +
                                 precio.value_or(QStringLiteral("0")) + QStringLiteral(", ") + iva.value_or(QStringLiteral("0")) +
                                 QStringLiteral(", ") + (l.marca.isNull() ? QStringLiteral("NULL") : ado::sqlLiteral(l.marca.toText())) +
                                 u')';
                }
                if (!filas.isEmpty() &&
                    !ed->ExecuteSQL(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, "
                                                   "ValorUnit, Iva, MarcaClt) VALUES ") +
                                    filas.join(QStringLiteral(", ")) + u';'))
                    throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
                if (!ed->COMMIT()) throw VbError(ed->LastErrorNumber(), ed->LastErrorDesc());
            } catch (...) {
                // Undoes this invoice and passes the error on, so that the step can report it.
                if (ed->TransaccionIniciada()) ed->ROLLBACK();
                throw;
            }
            // Reached after the COMMIT, so the closing message counts only invoices that were
            // really stored.
            ++escritas;
            if (desde.isEmpty()) desde = QString::number(f.numero);
            hasta = QString::number(f.numero);
        });
        // A failed invoice ends the run: the ones before it stay, the ones after it are not tried,
        // and the summary is not shown.
        if (!ok) return;
    }
    // The range goes from the first to the last invoice stored, so the count can be lower than the
    // range suggests when marks were skipped.
    Ask::msgBox(QStringLiteral("Se han generado ") + QString::number(escritas) + QStringLiteral(" Facturas desde ") + desde +
                QStringLiteral(" Hasta: ") + hasta);
}

}  // namespace telvar::documents::imports
