// "Nuevo PV" of the price lists over 100,000 products (half with a price row, half without),
// list 1 at a 20 % margin on the cost, against one UPDATE ... JOIN plus one INSERT ... SELECT
// giving the same prices and backups. The window's data set is open before the clock starts.
#include <QApplication>
#include <cstdio>

#include "BenchEmpresa.h"
#include "BenchHerramientas.h"
#include "GeneralBDDatos.h"
#include "GeneralPRGPermisos.h"
#include "ListaPrecios.h"
#include "SesionPrg.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

// Default size; main replaces it with the first argument, never below 10. The setup, the loaded
// keys and the report title all read it, so it must be set before the first Preparar.
int productos = 100000;

// Costs in multiples of 4, so that a 20 % margin gives whole prices on either side and the
// rounding to whole pesos changes none.
std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base) {
    // Each side of each pair calls this for itself, because both price runs change preciob and the
    // next one has to start from the same rows.
    auto ed = EmpresaNueva(servidor, base);
    const QString n = QString::number(productos);
    Ejecutar(*ed, "INSERT INTO productos (IdProd, NomProd, Categoria, UndComercial, Origen, IVA) SELECT CONCAT('L', LPAD(seq, 6, '0')), "
                  "CONCAT('Producto ', seq), 'GEN', 'UND', 'NAL', 2 FROM seq_1_to_" + n);
    // A level table, as installations keep one (without it every price asks for it again): one
    // level rounding up to whole pesos, which the prices here are already.
    Ejecutar(*ed, QStringLiteral("DELETE FROM configuracion WHERE Opcion = 'REDONDEAR'"));
    Ejecutar(*ed, QString::fromUtf8("INSERT INTO configuracion (Opcion, datos) VALUES ('REDONDEAR', 'DefCmp = Oper¬Limite¬RedA\r\n"
                                    "Niveles = 1\r\nNivel1 = >¬0¬1')"));
    // The cost cycles from 4 to 3600 and is never zero, so the CostoVAL > 0 filters further down
    // drop no product. For seq = 1 the cost is 8 and the new price 8 / 0.8 = 10.
    Ejecutar(*ed, "INSERT INTO costos (CodProducto, CostoVAL) SELECT CONCAT('L', LPAD(seq, 6, '0')), (seq MOD 900 + 1) * 4 "
                  "FROM seq_1_to_" + n);
    // Only even numbers get a price row, so a run has to update half the products and insert the
    // other half. Product 2 starts at price 3, which must end up in BackUP when its price becomes
    // 12 / 0.8 = 15.
    Ejecutar(*ed, "INSERT INTO preciob (CodProducto, PrecioVenta01) SELECT CONCAT('L', LPAD(seq, 6, '0')), seq MOD 700 + 1 "
                  "FROM seq_1_to_" + n + " WHERE seq MOD 2 = 0");
    // The session holds a plain pointer; the returned unique_ptr owns the connection, so the
    // caller must keep it alive while the price code runs.
    Sesion().fmED = ed.get();
    GeneralBD::OlvidarRedondeo();
    return ed;
}

// The ORDER BY makes the digest independent of the order in which each side inserted its rows.
const QString kHuella = QStringLiteral("SELECT MD5(GROUP_CONCAT(CodProducto, '=', PrecioVenta01, '/', BackUP ORDER BY CodProducto)) FROM preciob");


}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and so runs with 10 products.
    if (argc > 1) productos = std::max(10, QString::fromLocal8Bit(argv[1]).toInt());
    QuestionSeam::install(std::make_shared<RespuestasSi>());
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench listas_bench)\n");
        return 1;
    }
    const QString base = QStringLiteral("bench_listas");
    auto& s = Sesion();
    s.usuario = QStringLiteral("root");
    s.nivelUsuario = 5;
    s.modoDepuracion = false;
    // This setting and the 20 given below go with the 0.8 in the SQL: the margin is taken on the
    // sale price, so cost 8 gives 10, not 9.6. Change one and the other must follow, or the
    // digests differ.
    s.calcularUtilidadSobre = QStringLiteral("VENTA");
    // Stands in for the authorisation prompt: it fills in the user and the parameters and returns
    // true, so the run needs nobody at the screen. It must be installed before the first click
    // handler runs.
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString& usuarioAut, TsrParametros* p, ado::RecordsetPtr*) {
        usuarioAut = Sesion().usuario;
        p->Item(QStringLiteral("ListaDePrecios")).setValor(Variant(QStringLiteral("1")));
        p->Item(QStringLiteral("ListaBase")).setValor(Variant(QStringLiteral("6")));
        p->Item(QStringLiteral("Porcentaje")).setValor(Variant(QStringLiteral("20")));
        return true;
    });
    Pares p;
    bool iguales = true;
    for (int par = 0; par < 5; ++par) {
        double nuestro = 0, conjunto = 0;
        QString h1, h2;
        const auto lista = [&] {
            auto ed = Preparar(*servidor, base);
            // The LEFT JOIN on preciob keeps the products without a price row; their PrecioVenta01
            // arrives as NULL.
            auto datos = ed->OpenRS(QStringLiteral("SELECT p.IdProd AS codproducto, IFNULL(c.CostoVAL, 0) AS PrecioCosto, v.PrecioVenta01 "
                                                   "FROM productos p LEFT JOIN costos c ON c.CodProducto = p.IdProd LEFT JOIN preciob v "
                                                   "ON v.CodProducto = p.IdProd WHERE p.IdProd LIKE 'L%' ORDER BY p.IdProd"));
            VentanaBench ventana(*ed, datos);
            nuestro = Tiempo([&] { tools::ListaPrecios(ventana).CmdCalcPV_Click(); });
            h1 = Huella(*ed, kHuella);
        };
        const auto porConjuntos = [&] {
            auto ed = Preparar(*servidor, base);
            conjunto = Tiempo([&] {
                // The old price must be copied before the next statement overwrites it; in the
                // other order BackUP would hold the new price.
                Ejecutar(*ed, QStringLiteral("UPDATE preciob v JOIN costos c ON c.CodProducto = v.CodProducto JOIN productos p ON "
                                             "p.IdProd = v.CodProducto SET v.BackUP = v.PrecioVenta01 WHERE p.IdProd LIKE 'L%' AND c.CostoVAL > 0"));
                Ejecutar(*ed, QStringLiteral("UPDATE preciob v JOIN costos c ON c.CodProducto = v.CodProducto JOIN productos p ON "
                                             "p.IdProd = v.CodProducto SET v.PrecioVenta01 = ROUND(c.CostoVAL / 0.8, 4) "
                                             "WHERE p.IdProd LIKE 'L%' AND c.CostoVAL > 0"));
                // The LEFT JOIN with IS NULL picks the products that have no price row yet. It
                // runs after both updates, so the new rows are not caught by the backup step and
                // BackUP keeps its column default.
                Ejecutar(*ed, QStringLiteral("INSERT INTO preciob (CodProducto, PrecioVenta01) SELECT p.IdProd, ROUND(c.CostoVAL / 0.8, 4) "
                                             "FROM productos p JOIN costos c ON c.CodProducto = p.IdProd LEFT JOIN preciob v ON "
                                             "v.CodProducto = p.IdProd WHERE p.IdProd LIKE 'L%' AND c.CostoVAL > 0 AND v.CodProducto IS NULL"));
            });
            h2 = Huella(*ed, kHuella);
        };
        // The side that goes first changes with the pair, so that neither always gains from
        // running second.
        if (ParPrimero(par)) porConjuntos(), lista();
        else lista(), porConjuntos();
        Agregar(p, nuestro, conjunto, ParPrimero(par));
        // One differing pair leaves this false for good. An empty digest counts as a failure, so
        // two reads that returned nothing do not pass as equal.
        iguales = iguales && !h1.isEmpty() && h1 == h2;
    }
    p.comprobado = iguales;
    Informar(QStringLiteral("price list 1 over %1 products").arg(productos), QStringLiteral("UPDATE ... JOIN + INSERT ... SELECT"), p,
             3.0);
    std::printf("same prices: %s\n", iguales ? "yes" : "NO");
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    // The exit code tells only whether the prices matched; a slow run still returns 0.
    return iguales ? 0 : 1;
}
