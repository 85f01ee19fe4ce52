// The sales procedures of the document window on a starter company: a 500-line quotation turned
// into an invoice (GenerarDesdeCotizacion, the stocks read by one grouped query as the window's
// host reads them) against one INSERT ... SELECT with the stocks from a grouped query; the year's
// transfer review (InformeTraslados) over 20,000 carried-out transfers and one customer's credit
// state (CargarPlanCartera, its balance over 200,000 journal lines) against their statements in
// the mariadb client. Each in alternated pairs.
// Run it with scripts/bench ventas_bench [pairs] (a private server, Release build).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <functional>

#include "BenchEmpresa.h"
#include "Credito.h"
#include "GenerarVenta.h"
#include "HostPrueba.h"
#include "SesionPrg.h"
#include "Traslados.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

// Name of the scratch company: EmpresaNueva builds it, each mariadb client run connects to it by
// this name, and main drops it at the end.
const QString kBase = QStringLiteral("bench_ventas");
// The product count and the check after each sale follow this number, but the seeding SQL spells
// 500 out (seq_1_to_500, MOD 500). A change here has to be made there too.
constexpr int kLineas = 500;
constexpr int kTraslados = 20000;
// Has to stay even: the expected balance at the end of main takes half of the lines as debits and
// half as credits.
constexpr int kDiario = 200000;
constexpr int kCargas = 10;

// The quotation's sale made set-based: number, header, mark and lines with the local stock of a
// grouped query, in one transaction.
QString VentaConjunto() {
    // LAST_INSERT_ID(ValorActual + 1) raises the counter and remembers the new value for this
    // connection, so the header can take its number without a second read; the statements
    // therefore have to share one connection. The sale's id is always X1, so a second run needs
    // Deshacer first. Writing Q1 into DocumentoOrigen is what lets Deshacer find it. A line of 7
    // units against a local stock of 228 gets DesSinExis 0 and Faltante 0.
    return QStringLiteral(
        "START TRANSACTION;\n"
        "UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) WHERE Comprobante = 'FV' AND Sucursal = 1;\n"
        "INSERT INTO documentos (IdDocumento, Tabla) VALUES ('X1', 'documentossalida');\n"
        "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, Vendedor, "
        "DocumentoOrigen) SELECT 'X1', 'FV', LAST_INSERT_ID(), '2026-03-15', '2603', 1, CodTercero, FormaPago, Vendedor, IdDocSal "
        "FROM documentossalida WHERE IdDocSal = 'Q1';\n"
        "UPDATE documentossalida SET Sincronizado = -1, IdDocOS = 'X1' WHERE IdDocSal = 'Q1' AND Sincronizado = 0;\n"
        "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva, DesSinExis, Faltante) "
        "SELECT CONCAT('X1-', q.Orden), 'X1', q.Orden, q.CodProducto, q.Cant, q.ValorUnit, q.DtoDir, IFNULL(t.PorIva, 0) / 100, "
        "IF(IFNULL(e.Local, 0) >= q.Cant, 0, -1), GREATEST(q.Cant - IFNULL(e.Local, 0), 0) "
        "FROM itemssalidas q JOIN productos p ON p.IdProd = q.CodProducto LEFT JOIN tarifas t ON t.IdTar = p.IVA "
        "LEFT JOIN (SELECT CodProducto, SUM(EntPAP - SalPAP) AS Local FROM existencias WHERE Puesto = 1 GROUP BY CodProducto) e "
        "ON e.CodProducto = q.CodProducto WHERE q.DocRelacionado = 'Q1';\n"
        "COMMIT;\n");
}

// The quotation as it was before a run: no sale, no marks.
void Deshacer(dbaccess::TsrADO& db) {
    // The lines' triggers keep the header's totals: the sales are listed first, then removed.
    QStringList ventas;
    // Looking sales up by their origin finds those of both sides: the fixed X1 of VentaConjunto
    // and the one GenerarDesdeCotizacion makes, whose id is not known here.
    auto rs = db.OpenRS(QStringLiteral("SELECT IdDocSal FROM documentossalida WHERE DocumentoOrigen = 'Q1'"));
    if (!rs) std::exit(1);
    for (; !rs->isEOF(); rs->MoveNext()) ventas << "'" + rs->Fields()[0].Value().toText() + "'";
    // Before the first run there is no sale to remove, and an empty list would give IN (), which
    // the server rejects as a syntax error.
    if (!ventas.isEmpty()) {
        const QString lista = ventas.join(u',');
        Ejecutar(db, "DELETE FROM itemssalidas WHERE DocRelacionado IN (" + lista + ")");
        Ejecutar(db, "DELETE FROM documentos WHERE IdDocumento IN (" + lista + ")");
        Ejecutar(db, "DELETE FROM documentossalida WHERE IdDocSal IN (" + lista + ")");
    }
    // VentaConjunto marks the quotation only where Sincronizado is 0, so the mark has to be
    // cleared for each run to do the same work.
    Ejecutar(db, "UPDATE documentossalida SET Sincronizado = 0, IdDocOS = NULL WHERE IdDocSal = 'Q1'");
}

}  // namespace

// Seeds one company, fills the shared session, then takes three measures, each in a block with its
// own host. Exit code 1 means that the set-up or an undo could not be done, 2 that a measured
// procedure failed or gave a wrong result.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pares = argc > 1 ? std::atoi(argv[1]) : 5;
    // Opened without a database name, since the company does not exist yet. It is kept to the end
    // because the final DROP DATABASE goes through it.
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench ventas_bench)\n");
        return 1;
    }
    auto db = EmpresaNueva(*servidor, kBase);
    // Lets the seeding insert rows without their parent rows being checked. The setting belongs to
    // this connection only: the mariadb client runs with its own.
    Ejecutar(*db, "SET FOREIGN_KEY_CHECKS = 0");
    // The seq_1_to_N tables are MariaDB's Sequence engine, which makes the numbers on the fly.
    // IGNORE keeps any workstation the starter company already has.
    Ejecutar(*db, "INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) SELECT seq, CONCAT('Puesto ', seq), 1 FROM seq_1_to_5");
    Productos(*db, kLineas);
    // Twelve months of stock at five workstations for each product.
    Ejecutar(*db, "INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) SELECT w.seq, CONCAT('26', LPAD(m.seq, 2, "
                  "'0')), CONCAT('P', LPAD(p.seq, 5, '0')), 20, 1 FROM seq_1_to_500 p CROSS JOIN seq_1_to_5 w CROSS JOIN seq_0_to_11 m");
    Ejecutar(*db, "INSERT INTO documentos (IdDocumento, Tabla) VALUES ('Q1', 'documentossalida')");
    // Sincronizado is not set here: Deshacer puts it to 0 before each run.
    Ejecutar(*db, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
                  "Aprobado, Vendedor) VALUES ('Q1', 'CT', '5', '2026-03-10', '2603', 1, '900000002', 1, -1, '1000000005')");
    Ejecutar(*db, "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva) SELECT "
                  "CONCAT('Q1-', seq), 'Q1', seq, CONCAT('P', LPAD(seq, 5, '0')), 1 + seq MOD 7, 1000 + seq, 0, 0 FROM seq_1_to_500");
    // Transfers of five lines, carried out: the entry transfer's lines bound to the exit lines.
    const QString nt = QString::number(kTraslados);
    // The dates spread over 300 days while Mes stays at 2603. The review's statements below filter
    // by document type and not by month, so they still read all the transfers.
    Ejecutar(*db, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Destino) SELECT "
                  "CONCAT('T', seq), 'TS', seq, DATE_ADD('2026-01-01', INTERVAL seq MOD 300 DAY), '2603', 1, 'BODEGA CENTRAL' "
                  "FROM seq_1_to_" + nt);
    Ejecutar(*db, "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) SELECT "
                  "CONCAT('T', t.seq, '-', l.seq), CONCAT('T', t.seq), l.seq, CONCAT('P', LPAD(1 + (t.seq + l.seq) MOD 500, 5, '0')), "
                  "2, 100 FROM seq_1_to_" + nt + " t CROSS JOIN seq_1_to_5 l");
    Ejecutar(*db, "INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) SELECT "
                  "CONCAT('U', seq), 'TE', seq, DATE_ADD('2026-01-01', INTERVAL seq MOD 300 DAY), '2603', 5, 'Puesto Principal' "
                  "FROM seq_1_to_" + nt);
    // IdSal ties each entry line to exactly one exit line, U7-3 to T7-3. The review must find
    // nothing to report, and a line left unbound or bound twice would break that.
    Ejecutar(*db, "INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, IdSal) SELECT "
                  "CONCAT('U', t.seq, '-', l.seq), CONCAT('U', t.seq), l.seq, CONCAT('P', LPAD(1 + (t.seq + l.seq) MOD 500, 5, '0')), "
                  "2, 100, CONCAT('T', t.seq, '-', l.seq) FROM seq_1_to_" + nt + " t CROSS JOIN seq_1_to_5 l");
    // The review also looks for entry transfers with no row in this table, so each pair T, U needs
    // one.
    Ejecutar(*db, "INSERT INTO traslados (IdDocSal, IdDocEnt, IdPuestoSal, IdPuestoEnt) SELECT CONCAT('T', seq), CONCAT('U', seq), "
                  "1, 5 FROM seq_1_to_" + nt);
    // The customer's journal: 200,000 lines on its receivable account over 20,000 vouchers.
    Ejecutar(*db, "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Ok, ANULADO) SELECT "
                  "CONCAT('J', seq), 'FV', seq, '2026-02-01', '2602', -1, 0 FROM seq_1_to_20000");
    // The account is picked from the chart with the same ManejaSaldosIniciales condition the
    // balance query uses. Lines on an account outside it would not count in the balance.
    const QString cartera = db->ObtenerDato(QStringLiteral("SELECT p.Codigo FROM puc p JOIN subcuentas s ON s.IdSubCuenta = p.SubCta "
                                                           "WHERE s.ManejaSaldosIniciales <> 0 AND p.Resumen = 0 LIMIT 1"),
                                            QString(), QString(), QStringLiteral("Codigo"), QStringLiteral("'"));
    if (cartera.isEmpty() || cartera == u"Error") {
        std::fprintf(stderr, "no receivable account in the starter chart\n");
        return 1;
    }
    Ejecutar(*db, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Tercero, Debito, Credito) SELECT CONCAT('A', seq), CONCAT('J', 1 + seq "
                                 "MOD 20000), '%1', '900000002', IF(seq MOD 2, 1000, 0), IF(seq MOD 2, 0, 400) FROM seq_1_to_%2")
                      .arg(cartera)
                      .arg(kDiario));
    // Refreshes the optimiser's statistics after the bulk inserts, so that both sides are planned
    // on the real row counts.
    Ejecutar(*db, "ANALYZE TABLE existencias, itemssalidas, documentossalida, itemsentradas, documentosentrada, traslados, diario, "
                  "transacciones");
    // The session is shared state, so it has to be filled before the first measure. The month and
    // date are those VentaConjunto writes into its header, 2603 and 2026-03-15.
    auto& s = Sesion();
    // A plain pointer: db stays the owner, and the session must let go of it before main ends.
    s.fmED = db.get();
    s.caja = 1;
    s.sucursal = 1;
    s.puesto = 1;
    s.generar = QStringLiteral("LOCAL");
    s.tdtq = QStringLiteral("OS");
    s.mesACT = QStringLiteral("2603");
    s.fechaProg = VbDate::dateSerial(2026, 3, 15);
    s.usuario = QStringLiteral("Admin");
    dataforms::NuevaVistasAPP();

    // A 500-line quotation into an invoice.
    {
        test::HostPrueba host;
        host.ed = db.get();
        host.id = QStringLiteral("Q1");
        host.Tipo("CT");
        // The same customer, number and payment form as the stored header of Q1.
        host.campos = {{"codtercero", Variant(QStringLiteral("900000002"))},
                       {"numerodoc", Variant(QStringLiteral("5"))},
                       {"formapago", Variant(1)}};
        // The first function is the measured procedure, the second its reference, and each returns
        // its own time. Undoing the last sale comes before the clock starts, so it is not counted.
        const Pares p = Alternar(pares, [&] {
            Deshacer(*db);
            const double t = Tiempo([&] {
                // The stocks as the window's host reads them: local and global, one grouped query.
                auto rs = db->OpenRS(QStringLiteral("SELECT CodProducto, SUM(IF(Puesto = 1, EntPAP - SalPAP, 0)) AS Local, "
                                                    "SUM(EntPAP - SalPAP) AS Global FROM existencias GROUP BY CodProducto"));
                if (!rs) std::exit(2);
                // Emptied so that each run fills the map from nothing, as the first one does.
                host.existencias.clear();
                // With the seeded stock each product gets 12 months x (20 - 1) = 228 local units
                // and 5 x 228 = 1140 global ones.
                for (; !rs->isEOF(); rs->MoveNext())
                    host.existencias.insert(rs->Fields()[0].Value().toText(),
                                            {rs->Fields()[1].Value().cDbl(), rs->Fields()[2].Value().cDbl()});
                // Made anew for each run, and before generar, which is given it and so must not
                // outlive it.
                sales::Credito credito(host);
                sales::GenerarVenta generar(host, credito);
                QString tipo = QStringLiteral("FV");
                if (!generar.GenerarDesdeCotizacion(tipo)) std::exit(2);
            });
            // Checked outside the timed part: a run that reported success but wrote fewer or more
            // than 500 lines must not count as a measure.
            if (db->ObtenerDato(QStringLiteral("SELECT COUNT(*) AS n FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = "
                                               "i.DocRelacionado WHERE d.DocumentoOrigen = 'Q1'"),
                                QString(), QString(), QStringLiteral("n"), QStringLiteral("'")) != QString::number(kLineas))
                std::exit(2);
            return t;
        }, [&] {
            Deshacer(*db);
            return Cliente(kBase, VentaConjunto());
        });
        // The last run leaves its sale behind; the later measures start from the bare quotation.
        Deshacer(*db);
        Informar(QStringLiteral("quotation into an invoice, 500 lines"), QStringLiteral("set-based"), p, 3.0);
    }

    // The year's transfer review.
    {
        documents::PanelTraslado panel;
        documents::HostTraslado h;
        h.ED = db.get();
        h.PuestoActivo = 1;
        h.NivelUsuario = 5;
        // In order: entry lines without an exit line, exit lines without an entry line, entry
        // transfers without a row in traslados, and exit lines bound more than once.
        const QStringList sentencias = {
            "SELECT de.IdDocEnt IdDoc, NumeroDoc TE, Fecha, Puesto, COUNT(IdEntrada)Items FROM (SELECT IdDocEnt, NumeroDoc, Fecha, "
            "Puesto, IdEntrada, IdSal FROM documentosentrada d JOIN itemsentradas i ON IdDocEnt = DocRelacionado WHERE "
            "TipoDocumento = 'TE') de LEFT JOIN (SELECT IdSalida FROM documentossalida d JOIN itemssalidas i ON IdDocSal = "
            "DocRelacionado WHERE TipoDocumento = 'TS') ds ON de.IdSal = ds.IdSalida WHERE ISNULL(IdSalida) GROUP BY idDocEnt;",
            "SELECT ds.IdDocSal IdDoc, NumeroDoc TS, Fecha, Puesto, COUNT(IdSalida)Items FROM (SELECT IdDocSal, NumeroDoc, Fecha, "
            "Puesto, IdSalida FROM documentossalida d JOIN itemssalidas i ON IdDocSal = DocRelacionado WHERE TipoDocumento = 'TS') "
            "ds LEFT JOIN (SELECT IdSal, IdEntrada FROM documentosentrada d JOIN itemsentradas i ON IdDocEnt = DocRelacionado WHERE "
            "TipoDocumento = 'TE') de ON ds.IdSalida = de.IdSal WHERE ISNULL(IdEntrada) GROUP BY idDocSal;",
            "SELECT te.*, t.IdDocSal FROM (SELECT * FROM documentosentrada WHERE TipoDocumento = 'TE') te LEFT JOIN traslados t ON "
            "te.IdDocEnt = t.IdDocEnt WHERE ISNULL(IdDocSal) ORDER BY te.Puesto, te.Fecha;",
            "SELECT ts.TipoDocumento, ts.NumeroDoc, ts.Fecha, ts.Puesto, t.* FROM (SELECT t.IdDocSal, te.* FROM (SELECT IdDocEnt, "
            "TipoDocumento, NumeroDoc, Fecha, IdEntrada, IdSal, COUNT(IdSal)Items FROM documentosentrada d JOIN itemsentradas i ON "
            "IdDocEnt = DocRelacionado WHERE TipoDocumento = 'TE' GROUP BY IdSal)te LEFT JOIN traslados t ON te.IdDocEnt = "
            "t.IdDocEnt WHERE Items > 1 GROUP BY te.IdDocEnt)t JOIN documentossalida ts ON t.IdDocSal = ts.IdDocSal ORDER BY "
            "ts.Puesto, ts.Fecha;"};
        const Pares p = Alternar(pares, [&] {
            return Tiempo([&] {
                // On the seeded data an empty result is the right answer, so anything else means
                // the review or the seeding is broken.
                if (!documents::Traslados(h, panel).InformeTraslados().isEmpty()) std::exit(2);
            });
        }, [&] { return Cliente(kBase, sentencias.join(u'\n') + u'\n'); });
        Informar(QStringLiteral("year's transfer review, 20,000 transfers"), QStringLiteral("mariadb client"), p, 1.5);
    }

    // One customer's credit state on a credit invoice: payment form, plan, balance, authorisation.
    {
        test::HostPrueba host;
        host.ed = db.get();
        // F1 is not among the seeded documents: nuevo marks it as an invoice still being made, and
        // its payment form 2 is the one the reference SQL asks for.
        host.id = QStringLiteral("F1");
        host.Tipo("FV");
        host.campos = {{"codtercero", Variant(QStringLiteral("900000002"))},
                       {"numerodoc", Variant(QStringLiteral("77"))},
                       {"formapago", Variant(2)}};
        host.nuevo = true;
        QString sql;
        // The client gets the four statements ten times over in one script, to match the ten loads
        // timed on the other side.
        for (int i = 0; i < kCargas; ++i)
            sql += QStringLiteral(
                "SELECT VariableFP FROM formaspago WHERE IDFormaPago = 2;\n"
                "SELECT c.IdCliente, c.Cartera, c.Cupo, c.Plazo, p.* FROM clientes c JOIN planescartera p ON p.IdPlan = c.CodPlan "
                "WHERE c.IdCliente = '900000002';\n"
                "SELECT d.Tercero, SUM(d.Debito - d.Credito) AS Saldo FROM diario d JOIN transacciones t ON t.IdTransaccion = "
                "d.CodTransaccion JOIN puc p ON p.Codigo = d.Cuenta JOIN subcuentas s ON s.IdSubCuenta = p.SubCta WHERE d.Tercero = "
                "'900000002' AND t.Ok <> 0 AND t.ANULADO = 0 AND s.ManejaSaldosIniciales <> 0 GROUP BY d.Tercero;\n"
                "SELECT ValorAut FROM documentossal_aut WHERE IdDoc = 'F1';\n");
        // Lives outside the timed function so that the last balance read can be checked after the
        // pairs.
        Currency saldo;
        const Pares p = Alternar(pares, [&] {
            return Tiempo([&] {
                for (int i = 0; i < kCargas; ++i) {
                    // A new object for each load, so no state kept in an earlier one can shorten
                    // the work.
                    sales::Credito credito(host);
                    if (!credito.CargarPlanCartera()) std::exit(2);
                    saldo = credito.Estado.Saldo;
                }
            });
        }, [&] { return Cliente(kBase, sql); });
        // 100,000 x 1000 - 100,000 x 400 = 60,000,000. It holds because each seeded voucher has Ok
        // set and is not annulled, so the balance leaves no line out.
        if (saldo != Currency::fromInt(kDiario / 2 * 1000 - kDiario / 2 * 400)) {
            std::fprintf(stderr, "balance read: %s\n", qPrintable(Variant(saldo).toText()));
            std::exit(2);
        }
        Informar(QStringLiteral("customer's credit state (10 loads)"), QStringLiteral("mariadb client"), p, 1.5);
    }

    // db is released when main returns, while the session may live longer, so its pointer is
    // cleared first.
    Sesion().fmED = nullptr;
    Ejecutar(*servidor, "DROP DATABASE " + kBase);
    return 0;
}
