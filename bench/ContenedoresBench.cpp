// Cargo containers. Costing and regeneration of a container of 20,000 EM lines (cContenedor's
// Costear and GenerarEntrada) against the same writes replayed by the mariadb client, taken from
// the server's general log of the same run on an identical database. The transfer run of a
// container of 300 guides of 40 lines (cContenedor::Trasladar, the first run creating every entry,
// the second finding all correct) against the same entries, links and lines made by INSERT ...
// SELECT, and the first run again beside 3,000 guides of other containers. The ways must leave
// the same rows. The link of a costing workbook of 10,000 goods rows to a container of 10,000
// guide lines (VincularLibro) against the workbook layer writing the same cells after one read
// of the lines, and the same link with a tenth of the lines (time per row). "Nueva FV" for one
// client mark of 5,000 staged rows against the same lines by INSERT ... SELECT. The goods import
// of a costing workbook of 10,000 rows against set-based statements writing the same products,
// dependent rows, staged rows and prices; STRDISPMARCA over 200,000 staged rows against the
// mariadb client. "Trasladar" of the container window (TrasladarContenedor) for 200 exit documents
// of 50 lines against the same entries, links and lines by INSERT ... SELECT, and its second run,
// which must write nothing. Each in alternated pairs, every side on fresh data. Run it with
// scripts/bench contenedores_bench [costeo|facturas|importar|disponible|traslado|libro] [pairs] (a
// private server, Release build).
#include <QCoreApplication>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstdio>

#include "BenchEmpresa.h"
#include "GeneralPRGPermisos.h"
#include "ProgramFolder.h"
#include "BenchRespuestas.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "AnfitrionContenedor.h"
#include "Cifrar.h"
#include "FacturacionIMP.h"
#include "ImportarFacturacion.h"
#include "NuevaFacturaVenta.h"
#include "TrasladarContenedor.h"
#include "TsrParametros.h"
#include "VincularLibro.h"
#include "Workbook.h"
#include "cContenedor.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

// The sizes multiply: 100 entries of 200 lines make 20,000 EM lines, 300 guides of 40 lines make
// 12,000 guide lines, and kOtros containers of 300 guides each add 3,000 guides. Guides of the
// containers in Enlace and Traslado have sizes of their own.
constexpr int kEM = 100, kLineasEM = 200, kGuias = 300, kLineasGuia = 40, kOtros = 10;
// Pairs of every measure (the last argument may change it).
int pares = 5;
// The container of the costing and transfer runs. kHuellaTR spells 'CB' out in its SQL, so the two
// must change together or the check would count rows of another container.
const QString kConte = QStringLiteral("CB");

// Guides of container `conte`: `guias` documents of type `tipo` of `lineas` lines, ids prefixed
// by `pre`.
void Guias(dbaccess::TsrADO& ed, const QString& conte, const QString& pre, int guias, int lineas,
           const QString& tipo = QStringLiteral("SB")) {
    // The two-argument arg fills %1 and %2 in one pass, then each later arg takes the lowest
    // marker left: guias goes to %3 and tipo to %4. With prefix SB the ids run SB1, SB2 and so on,
    // and the lines below rebuild the same ids to point at their document.
    Ejecutar(ed, QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Orden, Fecha, Mes, Puesto, "
                                "CodTercero, Contenedor) SELECT CONCAT('%1', seq), '%4', seq, seq, '2026-03-04', '2603', 1, "
                                "'900000002', '%2' FROM seq_1_to_%3")
                     .arg(pre, conte)
                     .arg(guias)
                     .arg(tipo));
    Ejecutar(ed, QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, CantCajas, UndEmp, "
                                "CostoUS, ValorUnit, M1, M2, M3, PesoKg) SELECT CONCAT('%1', g.seq, '-', l.seq), "
                                "CONCAT('%1', g.seq), l.seq, CONCAT('P', LPAD(1 + (g.seq * 7 + l.seq) MOD 1000, 5, '0')), "
                                "1 + l.seq MOD 5, 1 + l.seq MOD 5, 12, 2.5, 2.5, 0.5, 0.4, 0.3, 7 "
                                "FROM seq_1_to_%2 g JOIN seq_1_to_%3 l")
                     .arg(pre)
                     .arg(guias)
                     .arg(lineas));
}

// The entries, links and lines of the guides of `conte` (documents of type `tipo`), set-based;
// the lines carry the guide lines' `cantidad` column.
void EntradasPorConjuntos(dbaccess::TsrADO& ed, const QString& conte, const QString& tipo = QStringLiteral("SB"),
                          const QString& cantidad = QStringLiteral("Cant")) {
    // One shared tail selects the documents for the three header inserts, so the base documents,
    // the entries and the links cover the same set.
    const QString guias =
        QStringLiteral("FROM documentossalida d WHERE d.TipoDocumento = '%1' AND d.Contenedor = '%2'").arg(tipo, conte);
    // The entry's id is 'T-' plus the exit document's id, which makes it unique per exit document.
    // The following inserts repeat the same expression instead of reading the id back.
    Ejecutar(ed, QStringLiteral("INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, HechoElDia) "
                                "SELECT CONCAT('T-', d.IdDocSal), 'documentosentrada', 0, d.CodTercero, CURRENT_USER(), NOW() ") +
                     guias);
    // DocumentoSal keeps the exit document's id, and Contenedor is copied from it; the
    // fingerprints find the entries by TipoDocumento 'TR' and that container. Puesto 2 is the
    // destination the callers give the container.
    Ejecutar(ed, QStringLiteral("INSERT INTO documentosentrada (TipoDocumento, NumeroDoc, Fecha, CodTercero, Mes, Puesto, IdDocEnt, "
                                "Sincronizado, DocumentoSal, Contenedor, Transaccion, IdPeriodo) SELECT 'TR', d.NumeroDoc, "
                                "'2026-03-10', d.CodTercero, '2603', 2, CONCAT('T-', d.IdDocSal), 0, d.IdDocSal, d.Contenedor, NULL, "
                                "'2026' ") +
                     guias);
    Ejecutar(ed, QStringLiteral("INSERT INTO traslados (IdDocEnt, IdDocSal, IdPuestoEnt, IdPuestoSal) SELECT CONCAT('T-', d.IdDocSal), "
                                "d.IdDocSal, 2, 1 ") +
                     guias);
    // IdSal holds the id of the exit line each entry line comes from. Marker %3 names the same
    // quantity column on both sides: with CantCajas only the boxes are given and Cant is left to
    // the table, which suits kHuellaTS, while kHuellaTR compares Cant.
    Ejecutar(ed, QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, %3, UndEmp, CostoUS, M1, "
                                "M2, M3, PesoKg, IdSal) SELECT CONCAT('T-', s.IdSalida), CONCAT('T-', s.DocRelacionado), s.Orden, "
                                "s.CodProducto, s.%3, s.UndEmp, s.CostoUS, s.M1, s.M2, s.M3, s.PesoKg, s.IdSalida "
                                "FROM itemssalidas s JOIN documentossalida d ON d.IdDocSal = s.DocRelacionado "
                                "WHERE d.TipoDocumento = '%1' AND d.Contenedor = '%2'")
                     .arg(tipo, conte, cantidad));
}

// Builds one database from formulas only, with no random data, so that two calls with different
// names give both sides of a round the same rows and ids. The caller owns the returned connection
// and must keep it alive while the session points at it.
std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base, bool otros) {
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, 1000);
    // IGNORE leaves a location 2 that is already there as it is. The containers made below have it
    // as PtoDestino.
    Ejecutar(*ed, "INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Destino', 1)");
    Ejecutar(*ed, QStringLiteral("INSERT INTO contenedores (Salida, Tipo, PtoDestino, TasaCambio, Estado) VALUES ('%1', 'COMPLETO', 2, "
                                 "4000, 'PROCESO')")
                      .arg(kConte));
    // The import purchases and their EM entries, each EM line of a few boxes with its measures.
    for (const char* t : {"IM", "EM"})
        Ejecutar(*ed, QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                     "TasaCambio, Contenedor, DocumentoOrigen) SELECT CONCAT('%1', seq), '%1', seq, '2026-03-02', "
                                     "'2603', 1, %2, %3, '%4', %5 FROM seq_1_to_%6")
                          .arg(QString::fromLatin1(t), QString::fromLatin1(t[0] == 'I' ? "'800000004'" : "NULL"),
                               QString::fromLatin1(t[0] == 'I' ? "4000" : "1"), kConte,
                               QString::fromLatin1(t[0] == 'I' ? "''" : "CONCAT('IM', seq)"))
                          .arg(kEM));
    Ejecutar(*ed, QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, CantCajas, UndEmp, CostoUS, "
                                 "M1, M2, M3) SELECT CONCAT('EM', e.seq, '-', l.seq), CONCAT('EM', e.seq), l.seq, "
                                 "CONCAT('P', LPAD(1 + (e.seq * 13 + l.seq) MOD 1000, 5, '0')), 1 + l.seq MOD 9, 6 + l.seq MOD 3, "
                                 "1.5 + l.seq MOD 4, 0.5, 0.4, 0.3 FROM seq_1_to_%1 e JOIN seq_1_to_%2 l")
                      .arg(kEM)
                      .arg(kLineasEM));
    Ejecutar(*ed, "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes) VALUES ('GCB', 'GC', '1', "
                  "'2026-03-03', '2603')");
    // Conte ties this debit of 25,000,000 to the container; its transaction GCB is the row
    // inserted just before.
    Ejecutar(*ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Cambio, Conte) VALUES ('GCB-1', 'GCB', "
                                 "'146501', 25000000, 1, '%1')")
                      .arg(kConte));
    // These guides have no entries yet, so the first transfer run has to create them.
    Guias(*ed, kConte, QStringLiteral("SB"), kGuias, kLineasGuia);
    // The other containers also get their entries, links and lines, so the container under test
    // runs beside finished transfers that its own run has no reason to change.
    if (otros)
        for (int k = 1; k <= kOtros; ++k) {
            const QString c = QStringLiteral("OT%1").arg(k);
            Ejecutar(*ed, QStringLiteral("INSERT INTO contenedores (Salida, Tipo, PtoDestino, TasaCambio) VALUES ('%1', 'COMPLETO', 2, 1)")
                              .arg(c));
            // The container's name goes into the prefix, so guide ids such as OT3G12 differ from
            // one container to the next and from the SB ids of the container under test.
            Guias(*ed, c, c + QStringLiteral("G"), kGuias, kLineasGuia);
            EntradasPorConjuntos(*ed, c);
        }
    return ed;
}

// Each run gets a new object, so nothing held in a cContenedor passes from one run to the next. It
// keeps a plain pointer to ed, which must outlive it.
std::unique_ptr<containers::cContenedor> Contenedor(dbaccess::TsrADO& ed) {
    auto c = std::make_unique<containers::cContenedor>();
    c->ED = &ed;
    c->setIdConte(kConte);
    return c;
}

// Costs the container and then regenerates its entry, in that order; the entry is skipped when the
// costing reports something in n. A failed run ends the process, because a run cut short would
// otherwise count as a fast one.
void CostearYGenerar(dbaccess::TsrADO& ed) {
    auto c = Contenedor(ed);
    QString n, d;
    c->Costear(n, d);
    if (n.isEmpty()) c->GenerarEntrada(n, d, false);
    // This one test serves both steps, since n is shared. std::exit skips the destructors of local
    // objects and the DROP DATABASE statements at the end of each measure, so the bench databases
    // stay on the server.
    if (!n.isEmpty()) {
        std::fprintf(stderr, "costing failed: %s %s\n", qPrintable(n), qPrintable(d));
        std::exit(1);
    }
}

// Returns the seconds of one transfer run. The container object is built before the clock starts,
// so its loading is not counted.
double Trasladar(dbaccess::TsrADO& ed) {
    auto c = Contenedor(ed);
    QElapsedTimer reloj;
    reloj.start();
    QString td = QStringLiteral("TR");
    bool cancelar = false;
    ado::RecordsetPtr huerfanos;
    c->Trasladar(td, cancelar, huerfanos);
    return reloj.nsecsElapsed() / 1e9;
}

// The writes of a run of `ed`'s connection, as the server logged them.
QStringList Escrituras(dbaccess::TsrADO& servidor, dbaccess::TsrADO& ed) {
    QStringList r;
    // The log holds the statements of each connection of the server; the thread id keeps only
    // those sent through ed. The log has to be switched to a table beforehand, as main does.
    auto rs = servidor.OpenRS(QStringLiteral("SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND thread_id = ") +
                              ed.ConectionID());
    if (!rs) std::exit(1);
    for (; !rs->isEOF(); rs->MoveNext()) {
        // Trailing semicolons are cut so that exactly one can be added back, whether or not the
        // program sent one.
        QString s = rs->Fields()[0].Value().toText().trimmed();
        while (s.endsWith(u';')) s.chop(1);
        // The text before the first space, in upper case, decides: "update t set ..." gives UPDATE
        // and is kept, a SELECT or a SET is dropped. A run that starts to use another kind of
        // write needs its keyword added here, or the replay would leave different rows.
        const QString w = s.section(u' ', 0, 0).toUpper();
        if (w == u"UPDATE" || w == u"INSERT" || w == u"DELETE" || w == u"BEGIN" || w == u"COMMIT" || w == u"ROLLBACK")
            r << s + u';';
    }
    return r;
}

// The call is qualified because the plain name would find this overload first and never reach the
// one of the bench library.
double Cliente(const QString& base, const QStringList& sentencias) { return telvar::bench::Cliente(base, sentencias.join(u'\n')); }

// What a run leaves of the EM lines and of the transfers, one text.
QString Huella(dbaccess::TsrADO& servidor, const QString& base, const char* que) {
    // Each {B} becomes the database name, so one text can be run through the server connection
    // against either side's database.
    const QString sql = QString::fromLatin1(que).replace(QStringLiteral("{B}"), base);
    return Valor(servidor, sql);
}
// A count and a sum of row checksums. The sum does not depend on the order of the rows, so the two
// sides may write them in any order. CONCAT_WS skips a NULL column instead of turning the whole
// checksum into NULL.
const char* const kHuellaEM =
    "SELECT CONCAT(COUNT(*), '|', SUM(CRC32(CONCAT_WS('/', IdEntrada, Cant, ValorUnit, CostoFL)))) FROM {B}.itemsentradas "
    "WHERE DocRelacionado LIKE 'EM%'";
// Three parts, for entries, links and lines, so a printed difference shows which of them went
// wrong. The lines are compared by the exit line they come from and by their goods; the entry ids
// are left out, so the two sides may number their entries differently.
const char* const kHuellaTR =
    "SELECT CONCAT((SELECT COUNT(*) FROM {B}.documentosentrada WHERE TipoDocumento = 'TR' AND Contenedor = 'CB'), '|', "
    "(SELECT COUNT(*) FROM {B}.traslados t JOIN {B}.documentossalida d ON d.IdDocSal = t.IdDocSal WHERE d.Contenedor = 'CB'), '|', "
    "(SELECT CONCAT(COUNT(*), '/', SUM(CRC32(CONCAT_WS('/', i.IdSal, i.CodProducto, i.Cant, i.UndEmp, i.CostoUS, i.M1)))) "
    "FROM {B}.itemsentradas i JOIN {B}.documentosentrada e ON e.IdDocEnt = i.DocRelacionado "
    "WHERE e.TipoDocumento = 'TR' AND e.Contenedor = 'CB'))";

// The entries "Trasladar" leaves for the exit documents of container 'CT'.
const char* const kHuellaTS =
    "SELECT CONCAT((SELECT COUNT(*) FROM {B}.documentosentrada WHERE TipoDocumento = 'TR' AND Contenedor = 'CT' AND Puesto = 2), "
    "'|', (SELECT COUNT(*) FROM {B}.traslados t JOIN {B}.documentossalida d ON d.IdDocSal = t.IdDocSal WHERE d.Contenedor = 'CT' "
    "AND t.IdPuestoEnt = 2), '|', (SELECT CONCAT(COUNT(*), '/', SUM(CRC32(CONCAT_WS('/', i.IdSal, i.CodProducto, i.CantCajas, "
    "i.UndEmp, i.CostoUS, i.M1, i.M2, i.M3, i.PesoKg)))) FROM {B}.itemsentradas i JOIN {B}.documentosentrada e ON e.IdDocEnt = "
    "i.DocRelacionado WHERE e.TipoDocumento = 'TR' AND e.Contenedor = 'CT'))";

// The container window as its operations see it: the container shown and, when given, the
// detail lines the window holds.
class HostLibro : public containers::AnfitrionContenedor {
public:
    // Only a reference to the connection is kept, so ed must outlive the host.
    HostLibro(dbaccess::TsrADO& ed, const QString& conte) : ed_(ed), conte_(conte) {}
    // Stays null for the workbook link. Traslado fills it with the container's exit lines before
    // it runs the operation.
    ado::RecordsetPtr detalle;
    // When false, ConjuntoDatos returns null, which is how Vincular runs; Traslado sets it to
    // true.
    bool conMaestro = false;
    ado::RecordsetPtr ConjuntoDatos() override {
        if (!conMaestro) return nullptr;
        // The row is read again on each call, so the operation sees the container as it stands in
        // the database at that moment.
        return ed_.OpenRS(QStringLiteral("SELECT Salida, PtoDestino, Estado FROM contenedores WHERE Salida = '%1'").arg(conte_));
    }
    Variant IdRS() override { return Variant(conte_); }
    dbaccess::TsrADO* EntornoDatos() override { return &ed_; }
    ado::RecordsetPtr cr2() override { return detalle; }
    // The index is ignored: whichever field is asked for, the answer is the container's id.
    Variant Campos(int) override { return Variant(conte_); }
    // Neither new nor edited: the operations find a saved container with no pending changes.
    bool EsNuevo() override { return false; }
    bool EsEditado() override { return false; }
    void Refrescar() override {}
    QString Titulo() override { return QString(); }

private:
    dbaccess::TsrADO& ed_;
    QString conte_;
};

// A costing workbook of `filas` goods rows (from row 3), each the goods of one guide line of
// `conte` (client mark, name, brand, reference), with its catalogue sheets already there.
void LibroCosteo(dbaccess::TsrADO& ed, const QString& conte, const QString& ruta, int filas) {
    // The joins leave out lines without a client or product, and the fixed order makes each call
    // write the same goods to the same rows.
    auto rs = ed.OpenRS(QStringLiteral("SELECT t.Codigo, p.NomProd, p.Marca, p.Referencia FROM itemssalidas i JOIN documentossalida d "
                                       "ON d.IdDocSal = i.DocRelacionado JOIN terceros t ON t.IdTercero = d.CodTercero JOIN productos p "
                                       "ON p.IdProd = i.CodProducto WHERE d.Contenedor = '%1' ORDER BY i.IdSalida")
                            .arg(conte));
    // An empty set must stop here, because the loop below goes back to the first line whenever it
    // runs out and needs at least one to return to.
    if (!rs || rs->isEOF()) std::exit(1);
    xl::Application app;
    xl::Workbook libro = app.workbooks().add();
    for (const char* h : {"Resumen", "Categorias", "UnidadesCom"}) libro.worksheets().add().setName(QString::fromLatin1(h));
    xl::Worksheet h = libro.worksheets().item(libro.worksheets().count());
    h.setName(QStringLiteral("COSTEO"));
    // Headings fill columns 1 to 18 only. Columns 19 to 23 stay empty for the values that the link
    // writes.
    for (int c = 1; c <= 18; ++c) h.cells(1, c).setValue(Variant(QStringLiteral("C%1").arg(c)));
    for (int r = 3; r < filas + 3; ++r) {
        // When the rows outnumber the lines, the lines start over: container CP has 1,000 lines,
        // so 10,000 rows use each of them ten times. Both containers therefore get workbooks of
        // the same length, and only the number of lines behind them differs.
        if (rs->isEOF()) rs->MoveFirst();
        // The recordset columns do not go in sheet order: the mark goes to column 3, the name to
        // 6, the brand to 7 and the reference to 4.
        h.cells(r, 3).setValue((*rs)[0].Value());
        h.cells(r, 6).setValue((*rs)[1].Value());
        h.cells(r, 7).setValue((*rs)[2].Value());
        h.cells(r, 4).setValue((*rs)[3].Value());
        h.cells(r, 18).setValue(Variant(r));
        rs->MoveNext();
    }
    libro.saveAs(ruta);
}

// The same cells by the workbook layer after one read of the lines, every row found.
double EnlaceDirecto(dbaccess::TsrADO& ed, const QString& conte, const QString& ruta) {
    // The clock covers opening the workbook, reading the lines, writing the cells and saving, the
    // same work as the call timed in Vincular.
    QElapsedTimer reloj;
    reloj.start();
    xl::Application app;
    xl::Workbook libro = app.workbooks().open(ruta);
    xl::Worksheet h = libro.worksheets().item(QStringLiteral("COSTEO"));
    // The headings are in row 1, so the number of used rows is also the last row: 10,002 for
    // 10,000 goods rows that start in row 3.
    const int fin = h.usedRange().rowCount();
    auto rs = ed.OpenRS(QStringLiteral("SELECT t.Codigo AS MarcaClt, p.NomProd, p.Marca, p.Referencia, p.Categoria, p.UndComercial, "
                                       "i.CodProducto, i.IdSalida FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = "
                                       "i.DocRelacionado LEFT JOIN terceros t ON t.IdTercero = d.CodTercero JOIN productos p ON "
                                       "p.IdProd = i.CodProducto WHERE d.TipoDocumento = 'SB' AND d.Contenedor = '%1' ORDER BY "
                                       "MarcaClt, p.NomProd, p.Marca, p.Referencia")
                            .arg(conte));
    // Looks lines up by product name alone, which is enough here because the sheet's names come
    // from the same products. The first line of a name is kept and later ones are ignored. The
    // four values are already in the order of columns 20 to 23: product code, category, unit and
    // exit line id.
    QHash<QString, std::array<Variant, 4>> lineas;
    for (; !rs->isEOF(); rs->MoveNext())
        if (!lineas.contains((*rs)[1].Value().toText()))
            lineas.insert((*rs)[1].Value().toText(), {(*rs)[6].Value(), (*rs)[4].Value(), (*rs)[5].Value(), (*rs)[7].Value()});
    // Five headings, for the row's key in column 19 and the four looked-up values after it.
    for (int c = 0; c < 5; ++c) h.cells(1, 19 + c).setValue(Variant(QStringLiteral("L%1").arg(c)));
    for (int r = 3; r <= fin; ++r) {
        // QHash's operator[] would add an empty entry for an unknown name. That does not arise
        // here, since LibroCosteo took the names from this container's lines.
        const auto& l = lineas[h.cells(r, 6).value().toText()];
        // Takes the key from VincularLibro's own function, so both sides build it from the
        // container and the row number in the same way.
        h.cells(r, 19).setValue(Variant(containers::VincularLibro::LlaveItem(conte, r)));
        for (int c = 0; c < 4; ++c) h.cells(r, 20 + c).setValue(l[c]);
    }
    libro.save();
    return reloj.nsecsElapsed() / 1e9;
}

// Times the whole link through a host that has neither master row nor detail lines, so
// VincularLibro has to get the lines by itself. The host is built before the clock starts.
double Vincular(dbaccess::TsrADO& ed, const QString& conte, const QString& ruta) {
    HostLibro host(ed, conte);
    QElapsedTimer reloj;
    reloj.start();
    containers::VincularLibro(host).Vincular(ruta);
    return reloj.nsecsElapsed() / 1e9;
}

// The link of 10,000 goods rows with 10,000 and with 1,000 lines in the container.
void Enlace(dbaccess::TsrADO& servidor) {
    constexpr int kFilas = 10000;
    const QString base = QStringLiteral("bench_conte_libro");
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, 1000);
    // One brand for the whole catalogue and a reference per product: the goods are told apart by
    // name and reference, not by brand.
    Ejecutar(*ed, "UPDATE productos SET Marca = 'GENERICA', Referencia = CONCAT('R', IdProd)");
    // The guides belong to this client, so 'MK1' is the mark LibroCosteo writes in column 3 and
    // the queries return as Codigo.
    Ejecutar(*ed, "UPDATE terceros SET Codigo = 'MK1' WHERE IdTercero = '900000002'");
    // With 40 lines a guide, 250 guides give CL its 10,000 lines and 25 guides give CP its 1,000.
    // The container's name is also the prefix of its guide ids, which keeps the two sets apart.
    for (const auto& [c, guias] : {std::pair<const char*, int>{"CL", 250}, {"CP", 25}}) {
        Ejecutar(*ed, QStringLiteral("INSERT INTO contenedores (Salida, Tipo, PtoDestino, TasaCambio, Estado) VALUES ('%1', "
                                     "'CONSOLIDADO', 1, 1, 'TERMINADO')")
                          .arg(QString::fromLatin1(c)));
        Guias(*ed, QString::fromLatin1(c), QString::fromLatin1(c), guias, 40);
    }
    QTemporaryDir dir;
    // The installed opener does nothing with the path it gets, so a request to open a file cannot
    // start a desktop program in the middle of a measure.
    Cifrar::InstalarAbridorArchivos([](const QString&) {});
    // Each side on a workbook of its own, written before the clock starts; the tenth of the
    // lines once a round beside them.
    const QString ruta = dir.filePath(QStringLiteral("CL.xlsx")), rutaCP = dir.filePath(QStringLiteral("CP.xlsx")),
                  directo = dir.filePath(QStringLiteral("directo.xlsx"));
    std::vector<double> decimo;
    // Only the seconds returned by the two functions enter the comparison; writing the workbooks
    // takes place outside their clocks. The link saves into its workbook, so each round writes new
    // ones first.
    const Pares p = Alternar(pares, [&] {
        LibroCosteo(*ed, QStringLiteral("CL"), ruta, kFilas);
        LibroCosteo(*ed, QStringLiteral("CP"), rutaCP, kFilas);
        // The smaller container is timed into a list of its own and does not count in the pair.
        decimo.push_back(Vincular(*ed, QStringLiteral("CP"), rutaCP));
        return Vincular(*ed, QStringLiteral("CL"), ruta);
    }, [&] {
        LibroCosteo(*ed, QStringLiteral("CL"), directo, kFilas);
        return EnlaceDirecto(*ed, QStringLiteral("CL"), directo);
    });
    Informar(QStringLiteral("link of %1 goods rows with 10,000 guide lines, VincularLibro").arg(kFilas),
             QStringLiteral("the workbook layer after one read"), p, 1.5);
    // Both figures divide by the same 10,000 sheet rows: a median of 5 s is 0.5 ms a row. Similar
    // figures mean that the time follows the rows of the sheet and not the lines of the container.
    std::printf("%-40s with 1,000 lines %.3f ms a row against %.3f (medians): flat in the lines\n", "", Mediana(decimo) * 1000 / kFilas,
                Mediana(p.nuestro) * 1000 / kFilas);
    Ejecutar(servidor, QStringLiteral("DROP DATABASE ") + base);
}

// A mark of `filas` staged rows of container "FV1", each entered on one EM line.
std::unique_ptr<dbaccess::TsrADO> MarcaEscenificada(dbaccess::TsrADO& servidor, const QString& base, int filas) {
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, 1000);
    Ejecutar(*ed, "INSERT INTO contenedores (Salida, Tipo, PtoDestino, TasaCambio, Estado) VALUES ('FV1', 'COMPLETO', 1, 4000, 'PROCESO')");
    // Row 8 is FV1-8, product P00009, quantity 1 + 8 MOD 7 = 2, price 1008. One client holds all
    // the rows, which makes them a single mark.
    Ejecutar(*ed, QStringLiteral("INSERT INTO productos_facturacion (IDITEM, Salida, MarcaClt, CodProducto, NomProd, Cant, PrecioVenta) "
                                 "SELECT CONCAT('FV1-', seq), 'FV1', '900000002', CONCAT('P', LPAD(1 + seq MOD 1000, 5, '0')), 'X', "
                                 "1 + seq MOD 7, 1000 + seq MOD 50 FROM seq_1_to_%1")
                      .arg(filas));
    Ejecutar(*ed, "INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Contenedor) VALUES "
                  "('EMFV1', 'EM', '1', '2026-03-02', '2603', 1, 'FV1')");
    // Gives each staged row an entry line of the same product and quantity, tied to it by IdItem.
    // ROW_NUMBER follows the text order of IDITEM, so FV1-10 comes before FV1-2; Orden is unique
    // and without gaps but does not follow the number in the id.
    Ejecutar(*ed, "INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, IdItem) SELECT CONCAT('EMFV1-', "
                  "f.Orden), 'EMFV1', f.Orden, f.CodProducto, f.Cant, f.IDITEM FROM (SELECT IDITEM, CodProducto, Cant, "
                  "ROW_NUMBER() OVER (ORDER BY IDITEM) Orden FROM productos_facturacion) f");
    return ed;
}

// "Nueva FV" for a mark of 5,000 rows against the same lines by one INSERT ... SELECT over the
// same availability query.
void Facturas(dbaccess::TsrADO& servidor) {
    constexpr int kFilas = 5000;
    const QString bp = QStringLiteral("bench_conte_fv"), bc = QStringLiteral("bench_conte_fvc");
    auto& s = Sesion();
    QString lp;
    bool iguales = true;
    // Counts the whole table, so it holds only while nothing but the measured run writes exit
    // lines into that database.
    const auto lineas = [&](dbaccess::TsrADO& ed) { return Valor(ed, "SELECT CONCAT(COUNT(*), '|', SUM(Cant)) FROM itemssalidas"); };
    Pares p = Alternar(pares, [&] {
        auto edP = MarcaEscenificada(servidor, bp, kFilas);
        // NuevaFacturaVenta receives no connection, so the session and the views must point at
        // this round's database before it runs.
        s.fmED = edP.get();
        dataforms::VistasAPP().setEntornoDatos(edP.get());
        TsrParametros prm;
        // The clock covers building the object and running it; creating the database and its
        // staged rows falls outside.
        const double t = Tiempo([&] { containers::NuevaFacturaVenta(QStringLiteral("FV1"), QStringLiteral("900000002")).Ejecutar(prm); });
        lp = lineas(*edP);
        // The connection is destroyed when this function returns, so the session must let go of it
        // first.
        s.fmED = nullptr;
        return t;
    }, [&] {
        auto edC = MarcaEscenificada(servidor, bc, kFilas);
        const double t = Tiempo([&] {
            // The header goes in before its lines, which refer to it as D1.
            Ejecutar(*edC, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, CodTercero, FormaPago, Mes, Puesto, "
                           "Contenedor, Orden) VALUES ('D1', 'FV', '1', '2026-03-10', '900000002', 2, '2603', 1, 'FV1', 1)");
            // The lines' triggers write the header table the availability query reads: the rows are
            // taken first.
            Ejecutar(*edC, QStringLiteral("CREATE TEMPORARY TABLE disp AS SELECT x.*, ROW_NUMBER() OVER (ORDER BY IdItem) n FROM (") +
                               containers::SentenciaDef(QStringLiteral("STRDISPMARCA"),
                                                        QStringLiteral("SALIDA = FV1; MARCA = 900000002; TODO = 0; PorcentajeCant = 1")) +
                               QStringLiteral(") x"));
            // The row number n gives both the order and the id, D1-1, D1-2 and so on. FLOOR keeps
            // whole units only, a missing tax counts as 0, and IdEnt takes the IdItem of the
            // availability row.
            Ejecutar(*edC, "INSERT INTO itemssalidas (DocRelacionado, CodProducto, Cant, ValorUnit, IVA, Orden, IdSalida, IdEnt) "
                           "SELECT 'D1', CodProducto, FLOOR(Cant), ValorNeto, IFNULL(IVA, 0), n, CONCAT('D1-', n), IdItem FROM disp");
        });
        // One round that differs keeps the flag false for the rest, so a later match cannot hide
        // it.
        iguales = iguales && lineas(*edC) == lp;
        return t;
    });
    p.comprobado = iguales;
    Informar(QStringLiteral("Nueva FV for a mark of %1 rows%2").arg(kFilas).arg(iguales ? "" : " (LINES DIFFER)"),
             QStringLiteral("INSERT ... SELECT"), p, 2.0);
    s.fmED = nullptr;
    for (const QString& b : {bp, bc}) Ejecutar(servidor, QStringLiteral("DROP DATABASE ") + b);
}

// A costing workbook of `filas` goods lines of container "IM1", each a new product "K<n>", for
// two client marks, with its summary.
void LibroImportacion(const QString& ruta, int filas) {
    xl::Application app;
    xl::Workbook libro = app.workbooks().add();
    while (libro.worksheets().count() > 1) libro.worksheets().item(2).del();
    // A single sheet is left at this point. It becomes the summary, with the container in B1 and
    // the exchange rate in B2, the same 4000 that the set-based side writes as TasaCambio.
    xl::Worksheet r = libro.worksheets().item(1);
    r.setName(QStringLiteral("Resumen"));
    r.cells(1, 2).setValue(Variant(QStringLiteral("IM1")));
    r.cells(2, 2).setValue(Variant(4000.0));
    // As in Excel, the first argument is the sheet to insert before and the second the one to
    // insert after; the empty first one puts Costeo after the summary.
    xl::Worksheet h = libro.worksheets().add(xl::Worksheet(), r);
    h.setName(QStringLiteral("Costeo"));
    // The order must match the list of values built for each row below, because both are written
    // by position.
    const QStringList cab = {"IDITEM",     "CODIGO",    "CATEGORIA", "UNDCOMERCIAL", "POSICION", "UNIDAD",      "CLIENTE", "REFERENCIA", "MARCAPROD",
                             "DESCRIPCION", "COSTOBASE", "GASTO",     "COSTOUS",      "PRECIOVENTA", "CANT", "IVA",     "CODIGO_IVA"};
    for (int c = 0; c < cab.size(); ++c) h.cells(1, c + 1).setValue(Variant(cab[c]));
    for (int i = 1; i <= filas; ++i) {
        const int f = i + 1;
        const QString n = QString::number(i);
        // These formulas must stay equal to those of ImportacionPorConjuntos or the fingerprints
        // would differ. Row 8 is IM1-8: product K8, client 222222222222 because 8 is even, cost
        // 0.25 + 1 * 0.01 = 0.26, price 1008, quantity 9. In Excel a leading apostrophe marks
        // text, which is how 0001 keeps its zeros.
        const QVariantList v = {"IM1-" + n, "K" + n, "GEN", "UND", "'0001", "UNIDAD", i % 2 ? "900000002" : "222222222222", "R" + n, "MARCA",
                                "ARTICULO IMPORTADO " + n, 100 + i % 50, 10, 0.25 + (i % 7) * 0.01, 1000 + i % 90, 1 + i % 9, 0.19, "2"};
        // Text stays text, so a client id such as 900000002 does not become a number; the
        // remaining values are written as doubles.
        for (int c = 0; c < v.size(); ++c)
            h.cells(f, c + 1).setValue(v[c].typeId() == QMetaType::QString ? Variant(v[c].toString()) : Variant(v[c].toDouble()));
    }
    libro.saveAs(ruta);
    libro.close(false);
}

// The same rows by set-based statements: products, their dependent rows, the staged rows and the
// prices.
void ImportacionPorConjuntos(dbaccess::TsrADO& ed, int filas) {
    const QString n = QString::number(filas);
    // The product takes the tax code 2 from the CODIGO_IVA column, while the staged row further
    // down takes the rate 0.19.
    Ejecutar(ed, "INSERT INTO productos (IdProd, NomProd, Marca, Referencia, UndComercial, Categoria, IVA, CostoIMP, Origen, CodigoSP) "
                 "SELECT CONCAT('K', seq), CONCAT('ARTICULO IMPORTADO ', seq), 'MARCA', CONCAT('R', seq), 'UND', 'GEN', 2, "
                 "0.25 + (seq MOD 7) * 0.01, 'IMP', '0001' FROM seq_1_to_" + n);
    Ejecutar(ed, "INSERT INTO costos (CodProducto) SELECT CONCAT('K', seq) FROM seq_1_to_" + n);
    // The price starts at 0 and gets its value in the last statement, once the staged rows that
    // carry it exist.
    Ejecutar(ed, "INSERT INTO preciob (CodProducto, PrecioVenta01) SELECT CONCAT('K', seq), 0 FROM seq_1_to_" + n);
    Ejecutar(ed, "INSERT INTO basepedidos (CodProducto, Estado) SELECT CONCAT('K', seq), 0 FROM seq_1_to_" + n);
    // The cross join gives each product one stock row per location. The key joins location, month
    // and product: K5 at location 1 gives 1-2603-K5.
    Ejecutar(ed, "INSERT INTO existencias (CodProducto, Puesto, Mes, Llave) SELECT CONCAT('K', s.seq), p.IdPuesto, '2603', "
                 "CONCAT(p.IdPuesto, '-2603-K', s.seq) FROM seq_1_to_" + n + " s CROSS JOIN puestos p");
    // REPLACE puts the new row in place of one with the same key instead of failing on it. The odd
    // numbers go to client 900000002 and the even ones to the other, as in LibroImportacion.
    Ejecutar(ed, "REPLACE INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Marca, Referencia, IdUnd, "
                 "UnidadCom, IdCategoria, IVA, Cant, CostoUS, CostoBase, Gasto, PrecioVenta, IdSB, POSICION) SELECT CONCAT('IM1-', seq), "
                 "'IM1', 4000, IF(seq MOD 2, '900000002', '222222222222'), CONCAT('K', seq), CONCAT('ARTICULO IMPORTADO ', seq), 'MARCA', "
                 "CONCAT('R', seq), 'UND', 'UNIDAD', 'GEN', 0.19, 1 + seq MOD 9, 0.25 + (seq MOD 7) * 0.01, 100 + seq MOD 50, 10, "
                 "1000 + seq MOD 90, '', '0001' FROM seq_1_to_" + n);
    // Has to come last: it joins the price rows to the staged rows, and both must be there by now.
    Ejecutar(ed, "UPDATE preciob p JOIN productos_facturacion f ON f.CodProducto = p.CodProducto SET p.PrecioVenta01 = f.PrecioVenta "
                 "WHERE f.Salida = 'IM1'");
}

// The goods import of 10,000 rows against the set-based statements; the two must leave the same
// products, staged rows and prices.
void Importacion(dbaccess::TsrADO& servidor) {
    constexpr int kFilas = 10000;
    const QString bp = QStringLiteral("bench_conte_imp"), bc = QStringLiteral("bench_conte_impc");
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("costeo.xlsx"));
    auto& s = Sesion();
    // Counts show missing or doubled rows, sums show wrong values. The K prefix and the container
    // limit them to what the import writes, so products the new company may already have do not
    // count.
    const auto huella = [](dbaccess::TsrADO& ed) {
        return Valor(ed, "SELECT CONCAT((SELECT COUNT(*) FROM productos WHERE IdProd LIKE 'K%'), '|', (SELECT SUM(CostoIMP) FROM productos "
                         "WHERE IdProd LIKE 'K%'), '|', (SELECT COUNT(*) FROM existencias WHERE CodProducto LIKE 'K%'), '|', (SELECT "
                         "SUM(PrecioVenta01) FROM preciob WHERE CodProducto LIKE 'K%'), '|', (SELECT CONCAT(COUNT(*), '/', SUM(Cant), '/', "
                         "SUM(CostoUS), '/', SUM(PrecioVenta)) FROM productos_facturacion WHERE Salida = 'IM1'))");
    };
    QString hp;
    bool iguales = true;
    Pares p = Alternar(pares, [&] {
        // A new company for each run, so the K products have to be created each time and not
        // merely updated.
        auto edP = EmpresaNueva(servidor, bp);
        // The import saves its workbook back: each run on a new one.
        LibroImportacion(ruta, kFilas);
        s.fmED = edP.get();
        // Opening and saving the workbook are part of the measured time, as they are part of an
        // import.
        const double t = Tiempo([&] {
            xl::Application app;
            xl::Workbook libro = app.workbooks().open(ruta);
            containers::ImportarFacturacion imp(*edP);
            // A rejected row ends the run even when Importar returns true, since a partial import
            // would have done less work than the other side.
            if (!imp.Importar(libro) || !imp.Rechazadas.isEmpty()) {
                std::fprintf(stderr, "the import stopped: %s\n", qPrintable(imp.Rechazadas.join(u'\n')));
                std::exit(1);
            }
            libro.save();
        });
        hp = huella(*edP);
        s.fmED = nullptr;
        return t;
    }, [&] {
        auto edC = EmpresaNueva(servidor, bc);
        const double t = Tiempo([&] { ImportacionPorConjuntos(*edC, kFilas); });
        const QString hc = huella(*edC);
        // Prints the program's text first and then the other side's, so the part between bars that
        // differs can be found by eye.
        if (hc != hp) std::fprintf(stderr, "%s\n%s\n", qPrintable(hp), qPrintable(hc));
        iguales = iguales && hc == hp;
        return t;
    });
    p.comprobado = iguales;
    Informar(QStringLiteral("goods import of %1 costing rows, ImportarFacturacion%2").arg(kFilas).arg(iguales ? "" : " (ROWS DIFFER)"),
             QStringLiteral("set-based statements"), p, 3.0);
    std::printf("%-40s %.2f ms a row (median)\n", "", Mediana(p.nuestro) * 1000 / kFilas);
    s.fmED = nullptr;
    for (const QString& b : {bp, bc}) Ejecutar(servidor, QStringLiteral("DROP DATABASE ") + b);
}

// STRDISPMARCA for one mark over 200,000 staged rows of twenty containers: read by the program
// against the same text run by the mariadb client.
void Disponible(dbaccess::TsrADO& servidor) {
    // This kConte is the number of containers and hides the file's constant of that name within
    // this function.
    constexpr int kFilas = 200000, kConte = 20;
    const QString base = QStringLiteral("bench_conte_disp");
    auto ed = EmpresaNueva(servidor, base);
    Productos(*ed, 1000);
    Ejecutar(*ed, "DELETE FROM productos_facturacion");
    // The containers are S0 to S19 with 10,000 rows each. The query reads S7, which gets rows 7,
    // 27, 47 and so on; none of these is a multiple of 4, so all 10,000 of them belong to client
    // 900000002.
    Ejecutar(*ed, QStringLiteral("INSERT INTO productos_facturacion (IDITEM, Salida, MarcaClt, CodProducto, NomProd, Cant, PrecioVenta) "
                                 "SELECT CONCAT('D', seq), CONCAT('S', seq MOD %2), IF(seq MOD 4, '900000002', '222222222222'), "
                                 "CONCAT('P', LPAD(1 + seq MOD 1000, 5, '0')), 'X', 1 + seq MOD 7, 1000 FROM seq_1_to_%1")
                      .arg(kFilas)
                      .arg(kConte));
    // Entries of 100 lines each: the lines' totals triggers sum their document again per line.
    Ejecutar(*ed, QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) SELECT "
                                 "CONCAT('EMD', seq), 'EM', seq, '2026-03-02', '2603', 1 FROM seq_0_to_%1")
                      .arg(kFilas / 100));
    // The number after the D decides the place: D12345 becomes line EMD-12345 of entry EMD123,
    // since 12345 DIV 100 = 123. Row 200,000 falls in entry 2000, which is why the entries were
    // numbered from 0 up to 2000.
    Ejecutar(*ed, "INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, IdItem) SELECT CONCAT('EMD-', "
                  "SUBSTRING(IDITEM, 2)), CONCAT('EMD', SUBSTRING(IDITEM, 2) DIV 100), SUBSTRING(IDITEM, 2), CodProducto, Cant, IDITEM "
                  "FROM productos_facturacion");
    // Both sides run this one text, so the difference in time comes from how the rows are sent and
    // read.
    const QString sql = containers::SentenciaDef(QStringLiteral("STRDISPMARCA"),
                                                 QStringLiteral("SALIDA = S7; MARCA = 900000002; TODO = 0; PorcentajeCant = 1"));
    long long filas = 0;
    Pares p = Alternar(pares, [&] {
        // The clock covers the query and the walk to the last row. The counter goes back to 0 on
        // each run, so it holds the rows of one run and not a total.
        return Tiempo([&] {
            filas = 0;
            auto rs = ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
            if (!rs) {
                std::fprintf(stderr, "STRDISPMARCA failed: %s\n", qPrintable(ed->LastErrorDesc()));
                std::exit(1);
            }
            for (; !rs->isEOF(); rs->MoveNext()) ++filas;
        });
    }, [&] {
        long long suyas = 0;
        const double t = telvar::bench::Cliente(base, sql + u';', &suyas);
        // A different number of rows makes the times incomparable, so the whole bench ends here.
        if (suyas != filas) {
            std::fprintf(stderr, "STRDISPMARCA: the client read %lld rows, the program %lld\n", suyas, filas);
            std::exit(1);
        }
        return t;
    });
    p.comprobado = true;  // each round's rows counted on both sides above
    Informar(QStringLiteral("STRDISPMARCA for one mark over %1 staged rows (%2 rows read)").arg(kFilas).arg(filas),
             QStringLiteral("mariadb client"), p, 1.2);
    Ejecutar(servidor, QStringLiteral("DROP DATABASE ") + base);
}

// "Trasladar" for 200 exit documents of 50 lines, against the same rows by INSERT ... SELECT;
// then again, which must write nothing.
int Traslado(dbaccess::TsrADO& servidor) {
    constexpr int kDocs = 200, kLineas = 50;
    const QString bp = QStringLiteral("bench_conte_ts"), bc = QStringLiteral("bench_conte_tsc");
    // Both sides prepare their database here. The exit documents are of type TS, and their ids
    // also start with TS, within container CT.
    const auto preparar = [&](const QString& base) {
        auto ed = EmpresaNueva(servidor, base);
        Productos(*ed, 1000);
        Ejecutar(*ed, "INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'Destino', 1)");
        Ejecutar(*ed, "INSERT INTO contenedores (Salida, Tipo, PtoDestino, TasaCambio, Estado) VALUES ('CT', 'COMPLETO', 2, 4000, "
                      "'PROCESO')");
        Guias(*ed, QStringLiteral("CT"), QStringLiteral("TS"), kDocs, kLineas, QStringLiteral("TS"));
        return ed;
    };
    // Compared before and after a second run. Added or removed rows change the counts, and a
    // changed location, third party or container of an entry changes the checksum.
    const char* const kEstado = "SELECT CONCAT((SELECT COUNT(*) FROM itemsentradas), '|', (SELECT MAX(Orden) FROM itemsentradas), '|', "
                                "(SELECT COUNT(*) FROM traslados), '|', (SELECT COUNT(*) FROM documentosentrada), '|', "
                                "(SELECT SUM(CRC32(CONCAT_WS('/', IdDocEnt, Puesto, Tercero2, Contenedor))) FROM documentosentrada))";
    auto& s = Sesion();
    // What the window sends for a first run and for the second, once, outside the pairs.
    {
        auto ed = preparar(bp);
        s.fmED = ed.get();
        dataforms::VistasAPP().setEntornoDatos(ed.get());
        HostLibro host(*ed, QStringLiteral("CT"));
        host.conMaestro = true;
        // The aliases give the columns the names that the transfer is to find in the window's
        // detail. The set is opened before the measured call, so loading it is not counted.
        host.detalle = ed->OpenRS("SELECT i.IdSalida, i.DocRelacionado AS IdDocSal, i.CodProducto AS codproducto, i.CantCajas, "
                                  "i.CostoUS FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado WHERE "
                                  "d.Contenedor = 'CT' ORDER BY d.Orden, i.Orden");
        Consumo c;
        // Counting what is sent may slow the run, so these figures are taken once and kept out of
        // the pairs. The inner call measures processor and elapsed time, the outer one returns a
        // text of what was sent.
        const QString primera = Contadas(servidor, [&] {
            c = TiempoYCpu([&] { containers::TrasladarContenedor(host).cmdTrasladar_Click(); });
        });
        // Runs on the same host and the same detail, with the entries of the first run now in
        // place.
        const QString segunda = Contadas(servidor, [&] { containers::TrasladarContenedor(host).cmdTrasladar_Click(); });
        std::printf("Trasladar of %d exit documents sent: first run %s, %.3f s of this process's processor time in %.3f s; "
                    "second run %s\n",
                    kDocs, qPrintable(primera), c.cpu, c.pared, qPrintable(segunda));
        s.fmED = nullptr;
    }
    std::vector<double> segundas;
    bool iguales = true, nada = true;
    QString hp;
    Pares p = Alternar(pares, [&] {
        auto ed = preparar(bp);
        s.fmED = ed.get();
        dataforms::VistasAPP().setEntornoDatos(ed.get());
        HostLibro host(*ed, QStringLiteral("CT"));
        host.conMaestro = true;
        // The window's detail: the container's lines, loaded when the window showed the container.
        host.detalle = ed->OpenRS("SELECT i.IdSalida, i.DocRelacionado AS IdDocSal, i.CodProducto AS codproducto, i.CantCajas, "
                                  "i.CostoUS FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado WHERE "
                                  "d.Contenedor = 'CT' ORDER BY d.Orden, i.Orden");
        const double primera = Tiempo([&] { containers::TrasladarContenedor(host).cmdTrasladar_Click(); });
        // Taken before the second run, so the comparison with the set-based rows covers only what
        // the first run left.
        hp = Huella(servidor, bp, kHuellaTS);
        const QString antes = Valor(*ed, kEstado);
        // A new TrasladarContenedor on the same host. Its time goes to a list of its own, and the
        // function returns only the first run's.
        segundas.push_back(Tiempo([&] { containers::TrasladarContenedor(host).cmdTrasladar_Click(); }));
        nada = nada && Valor(*ed, kEstado) == antes;
        s.fmED = nullptr;
        return primera;
    }, [&] {
        auto ed = preparar(bc);
        // Selects exit documents of type TS and carries CantCajas, the quantity that kHuellaTS
        // hashes.
        const double t = Tiempo([&] { EntradasPorConjuntos(*ed, QStringLiteral("CT"), QStringLiteral("TS"), QStringLiteral("CantCajas")); });
        const QString hc = Huella(servidor, bc, kHuellaTS);
        if (hc != hp) std::fprintf(stderr, "%s / %s\n", qPrintable(hp), qPrintable(hc));
        iguales = iguales && hc == hp;
        return t;
    });
    p.comprobado = iguales;
    Informar(QStringLiteral("Trasladar of %1 exit documents of %2 lines, first run%3").arg(kDocs).arg(kLineas).arg(iguales ? "" : " (ROWS DIFFER)"),
             QStringLiteral("INSERT ... SELECT"), p, 2.0);
    std::printf("%-40s %.2f ms a document; second run %.2f s (median), %s\n", "", Mediana(p.nuestro) * 1000 / kDocs, Mediana(segundas),
                nada ? "nothing written" : "ROWS WRITTEN");
    for (const QString& b : {bp, bc}) Ejecutar(servidor, QStringLiteral("DROP DATABASE ") + b);
    // Fails when the two sides left different rows or when a second run changed something; main
    // passes the result on as its exit code.
    return iguales && nada ? 0 : 1;
}

}  // namespace

// Prepares the session once and then runs either one measure or all of them. A number taken as the
// last argument also lowers argc, so the tests of argv[1] never see it: "libro 7" runs the link
// with 7 pairs, and "7" alone runs everything with 7. Without a server it returns 1.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A number as the last argument: the pairs of every measure.
    if (bool numero = false; argc > 1 && (QByteArray(argv[argc - 1]).toInt(&numero), numero)) pares = std::atoi(argv[--argc]);
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench contenedores_bench)\n");
        return 1;
    }
    ResponderSi();
    // Grants each authorization request at once in the name of "bench", since there is nobody to
    // answer one during a measure.
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString& usuario, TsrParametros*, ado::RecordsetPtr*) {
        usuario = QStringLiteral("bench");
        return true;
    });
    // The program folder is a temporary one that QTemporaryDir removes when main returns, so files
    // written there do not outlive the bench.
    QTemporaryDir carpeta;
    ProgramFolder::setPath(carpeta.path());
    SesionDeBench();
    auto& s = Sesion();

    // "facturas": the per-mark sales documents alone.
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("facturas")) {
        Facturas(*servidor);
        return 0;
    }
    // "importar": the goods import alone; "disponible": the availability query alone.
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("importar")) {
        Importacion(*servidor);
        return 0;
    }
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("disponible")) {
        Disponible(*servidor);
        return 0;
    }
    // "traslado": the window's transfer run alone.
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("traslado")) return Traslado(*servidor);
    // "libro": the workbook link alone.
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("libro")) {
        Enlace(*servidor);
        return 0;
    }
    // One database for recording the statements, one for each side of the rounds, and one with the
    // guides of other containers.
    const QString kLog = QStringLiteral("bench_conte_log"), kPrg = QStringLiteral("bench_conte_prg"),
                  kCli = QStringLiteral("bench_conte_cli"), kOtrosBase = QStringLiteral("bench_conte_otros");
    auto edLog = Preparar(*servidor, kLog, false);

    // The statements of the costing, from the general log of a run on its own copy.
    Ejecutar(*servidor, "SET GLOBAL general_log = 0");
    // Escrituras reads the log with a SELECT, so it must go to the table and not to a file. The
    // setting is global to the server, which is one reason to run this on a private one.
    Ejecutar(*servidor, "SET GLOBAL log_output = 'TABLE'");
    // Emptied while the log is off, so that it starts with no statements of earlier work.
    Ejecutar(*servidor, "TRUNCATE TABLE mysql.general_log");
    s.fmED = edLog.get();
    dataforms::VistasAPP().setEntornoDatos(edLog.get());
    Ejecutar(*servidor, "SET GLOBAL general_log = 1");
    CostearYGenerar(*edLog);
    Ejecutar(*servidor, "SET GLOBAL general_log = 0");
    // Read after the log is switched off, so this query does not add to it. The list is replayed
    // unchanged in each round.
    const QStringList sentencias = Escrituras(*servidor, *edLog);
    {
        Consumo c;
        // The container was costed just above, so the transfer starts from the same state as in
        // the rounds below.
        const QString primera = Contadas(*servidor, [&] { c = TiempoYCpu([&] { Trasladar(*edLog); }); });
        const QString segunda = Contadas(*servidor, [&] { Trasladar(*edLog); });
        std::printf("transfer of %d guides sent: first run %s, %.3f s of this process's processor time in %.3f s; second run %s\n",
                    kGuias, qPrintable(primera), c.cpu, c.pared, qPrintable(segunda));
    }

    // Each round on fresh copies: the costing, then the transfers of the costed container (the
    // program's on its copy, the set-based rows on the client's).
    const QString kEstado = QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM itemsentradas), '|', (SELECT MAX(Orden) FROM "
                                           "itemsentradas), '|', (SELECT COUNT(*) FROM traslados), '|', (SELECT COUNT(*) FROM "
                                           "documentosentrada))");
    Pares costeo, traslados;
    std::vector<double> segundas;
    bool nada = true;
    // At least five rounds are run, even when a smaller number of pairs was asked for.
    for (int r = 0; r < std::max(5, pares); ++r) {
        auto edPrg = Preparar(*servidor, kPrg, false);
        auto edCli = Preparar(*servidor, kCli, false);
        s.fmED = edPrg.get();
        dataforms::VistasAPP().setEntornoDatos(edPrg.get());
        double programa = 0, cliente = 0;
        const auto costeoNuestro = [&] { programa = Tiempo([&] { CostearYGenerar(*edPrg); }); };
        // The recorded statements carry the ids and values of the recording run. They fit this
        // copy because Preparar builds each database with the same rows.
        const auto costeoCliente = [&] { cliente = Cliente(kCli, sentencias); };
        // The side that goes first changes with the round, so that warm caches do not favour one
        // of them. The comma runs the two calls from left to right.
        if (ParPrimero(r)) costeoCliente(), costeoNuestro();
        else costeoNuestro(), costeoCliente();
        Agregar(costeo, programa, cliente, ParPrimero(r));
        // Must pass before the transfers, which start from the costed lines on both copies.
        if (Huella(*servidor, kPrg, kHuellaEM) != Huella(*servidor, kCli, kHuellaEM)) {
            std::fprintf(stderr, "the costing and the client left different EM lines\n");
            return 1;
        }
        double primera = 0, conjuntos = 0;
        const auto trasladoNuestro = [&] { primera = Trasladar(*edPrg); };
        const auto trasladoConjuntos = [&] { conjuntos = Tiempo([&] { EntradasPorConjuntos(*edCli, kConte); }); };
        if (ParPrimero(r)) trasladoConjuntos(), trasladoNuestro();
        else trasladoNuestro(), trasladoConjuntos();
        Agregar(traslados, primera, conjuntos, ParPrimero(r));
        const QString hp = Huella(*servidor, kPrg, kHuellaTR), hc = Huella(*servidor, kCli, kHuellaTR);
        if (hp != hc) {
            std::fprintf(stderr, "the transfer run and the set-based rows differ: %s / %s\n", qPrintable(hp), qPrintable(hc));
            return 1;
        }
        // Taken between the two runs, after the comparison with the other side, so a later
        // difference can only come from the second run.
        const QString antes = Valor(*edPrg, kEstado);
        segundas.push_back(Trasladar(*edPrg));
        nada = nada && Valor(*edPrg, kEstado) == antes;
    }
    costeo.comprobado = traslados.comprobado = true;  // each round's sides are compared above
    Informar(QStringLiteral("costing and regeneration of %1 EM lines, cContenedor").arg(kEM * kLineasEM),
             QStringLiteral("the same %1 writes in the mariadb client").arg(sentencias.size()), costeo, 1.5);
    Informar(QStringLiteral("transfer of %1 guides of %2 lines, first run").arg(kGuias).arg(kLineasGuia), QStringLiteral("INSERT ... SELECT"),
             traslados, 3.0);
    // The time per guide must stay flat beside other containers' guides: one run, against the median.
    auto edOtros = Preparar(*servidor, kOtrosBase, true);
    s.fmED = edOtros.get();
    dataforms::VistasAPP().setEntornoDatos(edOtros.get());
    // A single run, since building this database takes ten more containers. It is set against the
    // median of the first runs above, which had no other guides beside them.
    const double conOtros = Trasladar(*edOtros);
    // The time per guide divides by the container's own 300 guides: 3 s is 10 ms a guide. A ratio
    // near 1 means that the 3,000 other guides cost nothing extra.
    std::printf("%-40s %.2f ms a guide; second run %.2f s (median), %s; first run beside %d guides of other containers %.2f s "
                "(%.2f ms a guide, %.2fx the median)\n",
                "", Mediana(traslados.nuestro) * 1000 / kGuias, Mediana(segundas), nada ? "nothing written" : "ROWS WRITTEN",
                kOtros * kGuias, conOtros, conOtros * 1000 / kGuias, conOtros / Mediana(traslados.nuestro));
    // The session lets go of the last connection before the databases are dropped and the
    // connections close.
    s.fmED = nullptr;
    for (const QString& b : {kLog, kPrg, kCli, kOtrosBase}) Ejecutar(*servidor, QStringLiteral("DROP DATABASE ") + b);
    // "costeo": the costing and the transfer run alone.
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("costeo")) return nada ? 0 : 1;
    // Each of these measures creates and drops its own databases, so none relies on what another
    // leaves behind.
    Enlace(*servidor);
    Facturas(*servidor);
    Importacion(*servidor);
    Disponible(*servidor);
    const int traslado = Traslado(*servidor);
    // The exit code is 0 only when no second transfer run wrote anything, for the container and
    // for its window, and the window's rows matched. The times do not affect it here.
    return nada && traslado == 0 ? 0 : 1;
}
