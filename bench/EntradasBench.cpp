// The incoming item dialogs over 200,000 products, 2,000,000 entry lines and 1,000,000 stock rows
// (five workstations), each opened on its starter form as the Items button opens it: the product
// lookup (EstaEnLista) of the purchase, customer-return and order-entry dialogs, the search list's
// statement read whole (F11), the purchase statistics in their count and last-purchases modes
// (MostrarEstadisticas), and 500 lines saved by the save button (GuardarItem, then the saved line
// read into the window's lines, the totals and statistics read again) on one purchase. Each against the same
// statements run by the mariadb client in one session (a lookup run 200 times); five rounds,
// their median and spread.
// Run it with scripts/bench entradas_bench (a private server, Release build).
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchDialogos.h"
#include "BenchEmpresa.h"
#include "ModeloRecordset.h"
#include "SqlText.h"
#include "TsrCampo.h"
#include "incoming/FrmItemsDC.h"
#include "incoming/FrmItemsDE.h"
#include "incoming/FrmItemsEB.h"
#include "incoming/ReglasEntradas.h"

using namespace telvar;
using namespace telvar::bench;
using namespace telvar::documents;
using namespace telvar::documents::incoming;

namespace {

const QString kBase = QStringLiteral("bench_entradas");

// The last purchases of a code as the client sends them: the code written into the statement.
QString Compras(const QString& codigo) {
    return SentenciaUltimasCompras().replace(QStringLiteral("= ?)"), QStringLiteral("= ") + ado::sqlLiteral(codigo) + u')') + u';';
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) productos = std::atoi(argv[1]);
    const int lineas = productos * 10;
    const int documentos = lineas / 20;
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench entradas_bench)\n");
        return 1;
    }
    auto db = EmpresaNueva(*servidor, kBase);
    const QString n = QString::number(productos);
    Ejecutar(*db, "SET FOREIGN_KEY_CHECKS = 0");
    Ejecutar(*db, "INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) SELECT seq, CONCAT('Puesto ', seq), 1 FROM seq_1_to_5");
    // The starter's own products keep barcodes of their own, apart from the bench's.
    Ejecutar(*db, "UPDATE productos SET CodBarras = CONCAT('S', IdProd)");
    ProductosDeMostrador(*db, productos);
    // The lines' totals triggers would total a document again for each line loaded: they are set
    // aside during the load.
    SinDisparadores(*db, {QStringLiteral("tri_totales_itemsentradas_ai"), QStringLiteral("tri_totales_itemssalidas_ai")}, [&] {
        // Entry documents of 20 lines: purchases, imports, counts in process and entries against orders.
        Ejecutar(*db, QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, Puesto, "
                                     "Estado) SELECT CONCAT('E', seq), ELT(1 + seq % 4, 'FC', 'CO', 'CF', 'EB'), seq, "
                                     "DATE_SUB('2026-03-10', INTERVAL seq MOD 700 DAY), '2603', '900000003', 1 + seq % 5, "
                                     "IF(seq % 4 = 2, 'PROCESO', 'CERRADO') FROM seq_1_to_%1")
                          .arg(documentos));
        Ejecutar(*db, QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) "
                                     "SELECT CONCAT('L', seq), CONCAT('E', 1 + seq % %2), seq, CONCAT('P', 1 + (seq * 7919) % %3), "
                                     "1 + seq % 9, 100 + seq % 5000 FROM seq_1_to_%1")
                          .arg(lineas)
                          .arg(documentos)
                          .arg(productos));
        // Sold lines of the starter customer and order lines to the starter supplier, ten a document.
        Ejecutar(*db, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, Puesto) SELECT "
                      "CONCAT('S', seq), IF(seq % 2, 'FV', 'P2'), seq, '2026-03-01', '2603', IF(seq % 2, '900000002', "
                      "'900000003'), 1 FROM seq_1_to_20000");
        Ejecutar(*db, "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) SELECT "
                      "CONCAT('V', seq), CONCAT('S', 1 + seq DIV 10), seq MOD 10, CONCAT('P', 1 + (seq * 7919) % " + n +
                          "), 10, 2000, 0.19 FROM seq_0_to_199999");
    });
    Ejecutar(*db, "ANALYZE TABLE productos, preciob, costos, existencias, documentosentrada, itemsentradas, documentossalida, "
                  "itemssalidas");
    std::printf("data: %d products, %d entry lines, %d stock rows\n", productos, lineas, productos * 5);

    QTemporaryDir carpeta;
    SesionDialogos(*db, carpeta.path());

    // The purchase dialog: the product row and, as it shows a product, its last purchases.
    Documento compra(*db, QStringLiteral("C0201"), QStringLiteral("02.1.01"), carpeta.path());
    auto de = compra.Dialogo<FrmItemsDE>();
    Busquedas<FrmItemsDE>("purchase EstaEnLista (200)", *de, kRondas, kBase, Codigo, [&](int i) {
        return SqlVista(QStringLiteral("01ExistenciasPtoVentasCodigo"), {{"CODIGO", Variant(Codigo(i))}, {"TC", Variant(1)}}, *db) +
               ";\n" + Compras(Codigo(i)) + "\n";
    });
    // The statistics alone, last purchases and counts in process.
    for (const bool conteos : {false, true}) {
        de->TipDoc = conteos ? QStringLiteral("CF") : QStringLiteral("FC");
        QString sql;
        for (int i = 0; i < kVueltas; ++i)
            sql += (conteos ? SentenciaConteos(Codigo(i), 1) + QStringLiteral(";") : Compras(Codigo(i))) + u'\n';
        // The rows the statistics grid showed, every code's, against the rows the client read.
        long long mostradas = 0;
        Medir(conteos ? "MostrarEstadisticas, counts (200)" : "MostrarEstadisticas, purchases (200)", kRondas, [&] {
            mostradas = 0;
            for (int i = 0; i < kVueltas; ++i) {
                de->MostrarEstadisticas(Codigo(i));
                mostradas += de->ModeloEstadisticas()->rowCount();
            }
        }, kBase, sql, {}, kObjetivoConsulta, {}, [&] { return mostradas; });
    }
    de->TipDoc = QStringLiteral("FC");
    // F11: the search list's statement, every cell read.
    {
        const QString sql = SqlVista(QStringLiteral("03ExistenciasGlbVentasCD"),
                                     {{"ClausulaCW", Variant(QStringLiteral("WHERE (nombreprod LIKE '%TORNILLO%') AND (nombreprod LIKE "
                                                                            "'%ACERO%')"))},
                                      {"TC", Variant(1)},
                                      {"OcultarAgotados", Variant(0)},
                                      {"MesACT", Variant(Sesion().mesACT)}},
                                     *db);
        long long filas = 0;
        Medir("F11 search \"TORNILLO ACERO\"", kRondas, [&] { LeerTodo(*db, sql, &filas); }, kBase, sql + ";", {},
              kObjetivoConsulta, {}, [&] { return filas; });
    }
    // 500 purchase lines saved on one document: the line counter, the line, the document total.
    {
        const QString llave = compra.Llave();
        QString sql;
        for (int i = 0; i < kLineas; ++i) {
            sql += "SET autocommit = 0;\nUPDATE consecutivos SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1), "
                   "UsuarioPC = CONNECTION_ID() WHERE Tabla = 'itemsentradas';\nSELECT LAST_INSERT_ID() AS "
                   "NuevoConsecutivo;\nSET autocommit = 1;\n";
            sql += QStringLiteral("INSERT INTO itemsentradas (CodProducto, Cant, ValorUnit, IVA, Orden, DocRelacionado, IdEntrada) "
                                  "VALUES ('%1', 1, 9000, 0.19, LAST_INSERT_ID(), '%2', CONCAT('%2-', LAST_INSERT_ID()));\n")
                       .arg(Codigo(i), llave);
            // The button then reads the saved line into the window's lines, the totals, and
            // refreshes the statistics.
            sql += Relectura(compra, "IdEntrada", "documentosentrada", "IdDocEnt");
            sql += Compras(Codigo(i)) + u'\n';
        }
        Medir("GuardarItem, 500 lines", kRondas, [&] {
            for (int i = 0; i < kLineas; ++i) {
                // New line, its code and the quantity and cost typed, the save button (the lookup is
                // measured above).
                de->cmdBD_Click(4);
                de->txtCodigo()->setText(Codigo(i));
                for (const auto& [campo, valor] : {std::pair{2, 1}, std::pair{4, 9000}}) {
                    de->Campos()[campo]->setTexto(Variant(valor));
                    de->Campos()[campo]->TsrCmp()->setValorActual(Variant(valor));
                }
                de->cmdBD_Click(7);
                if (de->Agregando) Fallo("the save", Codigo(i));
            }
        }, kBase, sql, [&] {
            Ejecutar(*db, "DELETE FROM itemsentradas WHERE DocRelacionado = '" + llave + "'");
            // The window starts each round from its empty document, as it stood before the lines.
            compra.w->Botones()->Enlazar();
            de->RsPrimary = compra.w->Botones()->cr2();
        }, kObjetivoGuardado, [&] { return LineasGuardadas(*db, "itemsentradas", llave); });
    }

    // The customer return: the sold line by its key.
    Documento devolucion(*db, QStringLiteral("C0312"), QStringLiteral("03.1.09"), carpeta.path());
    auto dc = devolucion.Dialogo<FrmItemsDC>();
    // Lines 20k to 20k + 9 are sold to the customer, 20k + 10 to 20k + 19 ordered from the supplier.
    const auto vendida = [](int i) { return QStringLiteral("V%1").arg(20 * ((i * 7919) % 10000)); };
    Busquedas<FrmItemsDC>("return EstaEnLista (200)", *dc, kRondas, kBase, vendida, [&](int i) {
        return SqlVista(QStringLiteral("03LineaVendida"),
                        {{"IDVENTA", Variant(vendida(i))}, {"Nit", Variant(QStringLiteral("900000002"))}, {"IDENTRADA", Variant(QString())}},
                        *db) +
               ";\n";
    });
    // The entry against an order: the order line by its key.
    Documento pedido(*db, QStringLiteral("C0202"), QStringLiteral("02.1.02"), carpeta.path());
    auto eb = pedido.Dialogo<FrmItemsEB>();
    const auto pedida = [](int i) { return QStringLiteral("V%1").arg(20 * ((i * 7919) % 10000) + 10); };
    Busquedas<FrmItemsEB>("order entry EstaEnLista (200)", *eb, kRondas, kBase, pedida, [&](int i) {
        return SqlVista(QStringLiteral("02LineaPedido"),
                        {{"IDVENTA", Variant(pedida(i))}, {"Nit", Variant(QStringLiteral("900000003"))}, {"IDENTRADA", Variant(QString())}},
                        *db) +
               ";\n";
    });

    GeneralPRG::InstalarAutorizar({});
    Sesion().fmED = nullptr;
    Ejecutar(*servidor, "DROP DATABASE " + kBase);
    return 0;
}
