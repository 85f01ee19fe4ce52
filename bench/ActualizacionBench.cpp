// Upgrade routines 3505, 3506 and 3508 on 200,000 products (2,000 barcodes each shared by two
// products, some empty) and 500,000 vouchers (5,000 type-and-number pairs repeated), against
// the same changes as set-based statements run by the mariadb client. Each side works on a
// fresh starter company put back into the older layout; both end with the same rows. In
// alternated rounds: scripts/bench actualizacion_bench [rounds].
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "TsrUpdateBD.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

// Each shared value is held by exactly two rows: Preparar gives the first 2 * kCompartidos
// products a barcode numbered seq MOD kCompartidos, so products 1 and 2001 both get S1, while 2000
// and 4000 both get S0. Vouchers follow the same pattern with kRepetidos, so 1 and 5001 share D1.
constexpr int kProductos = 200000, kCompartidos = 2000, kComprobantes = 500000, kRepetidos = 5000;

// The starter company with the layout the three routines repair, and the bench's rows.
std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base) {
    auto ed = EmpresaNueva(servidor, base);
    // The layout goes back before the rows go in, because the current keys would refuse them: the
    // unique indexes on barcode and on voucher type and number stop the duplicates, and the
    // foreign key on costos stops a cost without its product. Promocion must also accept NULL for
    // the insert below.
    for (const char* sql : {"ALTER TABLE productos DROP INDEX CodBarras, MODIFY CodBarras varchar(15) DEFAULT NULL, "
                            "CHANGE COLUMN Remate Promocion tinyint(1) DEFAULT NULL, ADD COLUMN CodFabricante varchar(10) "
                            "DEFAULT NULL, DROP INDEX Descripcion",
                            "ALTER TABLE costos DROP FOREIGN KEY Productos_Costos_fky",
                            "ALTER TABLE preciob DROP FOREIGN KEY Productos_Preciob_fky",
                            "ALTER TABLE diario DROP FOREIGN KEY Diario_Transac_fky",
                            "ALTER TABLE transacciones DROP INDEX TipoNumero"})
        Ejecutar(*ed, QString::fromLatin1(sql));
    // The seq_1_to_N tables come from MariaDB's Sequence engine, so the server generates the rows
    // itself. Above product 4000 every 50th barcode is empty, which makes 3,920 empty ones; the
    // others have 12 characters and fit varchar(15). Promocion is NULL on multiples of 3 and
    // otherwise 1 for odd numbers and 0 for even ones. Product names are all distinct, so they
    // cannot collide under the Descripcion key added later.
    Ejecutar(*ed, QStringLiteral("INSERT INTO productos (IdProd, NomProd, Categoria, UndComercial, Origen, IVA, CodBarras, Promocion) "
                                 "SELECT CONCAT('B', LPAD(seq, 6, '0')), CONCAT('Producto ', seq), 'GEN', 'UND', 'NAL', 0, "
                                 "IF(seq <= %2, CONCAT('S', seq MOD %3), IF(seq MOD 50 = 0, '', CONCAT('77', LPAD(seq, 10, '0')))), "
                                 "IF(seq MOD 3 = 0, NULL, seq MOD 2) FROM seq_1_to_%1")
                      .arg(kProductos)
                      .arg(2 * kCompartidos)
                      .arg(kCompartidos));
    // An orphan cost row, possible only while Productos_Costos_fky is dropped. It has to be
    // deleted before that key can be added again.
    Ejecutar(*ed, QStringLiteral("INSERT INTO costos (CodProducto) VALUES ('NO-EXISTE')"));
    // The zero-padded IdTransaccion makes text order equal numeric order, which decides the
    // suffixes: in the client's script voucher 1 becomes D1-R1 and voucher 5001 becomes D1-R2.
    // Numbers starting with N are unique and stay as they are.
    Ejecutar(*ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Mes) "
                                 "SELECT CONCAT('B', LPAD(seq, 7, '0')), 'CE', IF(seq <= %2, CONCAT('D', seq MOD %3), "
                                 "CONCAT('N', seq)), '2601' FROM seq_1_to_%1")
                      .arg(kComprobantes)
                      .arg(2 * kRepetidos)
                      .arg(kRepetidos));
    ed->CargarListaTablas();
    return ed;
}

// The same changes as plain statements, one routine at a time, in a mariadb client of its own.
const char* const kPares[3] = {
    "UPDATE productos SET CodBarras = NULL WHERE CodBarras = '';\n"
    "UPDATE productos p JOIN (SELECT CodBarras FROM productos WHERE CodBarras IS NOT NULL GROUP BY CodBarras "
    "HAVING COUNT(*) > 1) d ON d.CodBarras = p.CodBarras SET p.CodBarras = NULL;\n"
    "ALTER TABLE productos MODIFY COLUMN CodBarras varchar(20) DEFAULT NULL;\n"
    "ALTER TABLE productos ADD UNIQUE KEY CodBarras (CodBarras);\n"
    "UPDATE productos SET Promocion = 0 WHERE Promocion IS NULL;\n"
    "ALTER TABLE productos CHANGE COLUMN Promocion Remate tinyint(1) NOT NULL DEFAULT 0;\n"
    "ALTER TABLE productos DROP COLUMN CodFabricante;\n",
    "ALTER TABLE productos ADD UNIQUE KEY Descripcion (NomProd, Marca, Referencia);\n"
    "DELETE FROM costos WHERE CodProducto IS NULL OR CodProducto NOT IN (SELECT IdProd FROM productos);\n"
    "ALTER TABLE costos ADD CONSTRAINT Productos_Costos_fky FOREIGN KEY (CodProducto) REFERENCES productos (IdProd) "
    "ON UPDATE CASCADE;\n"
    "DELETE FROM preciob WHERE CodProducto IS NULL OR CodProducto NOT IN (SELECT IdProd FROM productos);\n"
    "ALTER TABLE preciob ADD CONSTRAINT Productos_Preciob_fky FOREIGN KEY (CodProducto) REFERENCES productos (IdProd) "
    "ON UPDATE CASCADE;\n",
    "UPDATE transacciones t JOIN (SELECT IdTransaccion, FIRST_VALUE(NumeroComp) OVER w Numero, ROW_NUMBER() OVER w k, "
    "COUNT(*) OVER (PARTITION BY TipoComprobante, NumeroComp) n FROM transacciones "
    "WINDOW w AS (PARTITION BY TipoComprobante, NumeroComp ORDER BY IdTransaccion)) r ON r.IdTransaccion = t.IdTransaccion "
    "SET t.NumeroComp = CONCAT(r.Numero, '-R', r.k) WHERE r.n > 1;\n"
    "ALTER TABLE transacciones ADD UNIQUE KEY TipoNumero (TipoComprobante, NumeroComp);\n"
    "ALTER TABLE diario ADD CONSTRAINT Diario_Transac_fky FOREIGN KEY (CodTransaccion) REFERENCES transacciones "
    "(IdTransaccion) ON UPDATE CASCADE;\n"};

// Call it only after all three routines: it reads Remate, a column that does not exist until 3505
// has renamed Promocion.
QString Huella(dbaccess::TsrADO& ed) {
    // On the bench's own rows the client's statements leave 7,920 NULL barcodes (4,000 shared and
    // 3,920 empty), a Remate sum of 66,667 and 10,000 renumbered vouchers. The underscore in the
    // LIKE pattern matches one character, enough for the suffixes 1 and 2. The MD5 over the
    // numbers in IdTransaccion order also catches the right numbers given to the wrong vouchers.
    auto rs = ed.OpenRS(QStringLiteral(
        "SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM productos WHERE CodBarras IS NULL), (SELECT SUM(Remate) FROM productos), "
        "(SELECT COUNT(*) FROM transacciones WHERE NumeroComp LIKE '%-R_'), (SELECT MD5(GROUP_CONCAT(NumeroComp ORDER BY "
        "IdTransaccion)) FROM transacciones WHERE NumeroComp LIKE 'D%'), (SELECT COUNT(*) FROM costos))"));
    return rs && rs->RecordCount() > 0 ? rs->Fields().Item(0).Value().toText() : QStringLiteral("?");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A missing, non-numeric or smaller argument still gives five rounds, through the std::max in
    // the loop.
    const int rondas = argc > 1 ? std::atoi(argv[1]) : 5;
    ResponderSi({}, true);
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench actualizacion_bench)\n");
        return 1;
    }
    // Both sides use this one database name in turn, so they must never run at the same time.
    const QString base = QStringLiteral("bench_actualizacion");
    schema::TsrUpdateBD::Sesion sesion;
    sesion.usuario = QStringLiteral("bench");
    sesion.nivel = 5;
    sesion.depuracion = true;

    // The index i ties this array to nombres and kPares, so all three must keep the same order. It
    // is also the order of execution on each company.
    bool (schema::TsrUpdateBD::*rutinas[3])() = {&schema::TsrUpdateBD::Actualizacion3505,
                                                 &schema::TsrUpdateBD::Actualizacion3506,
                                                 &schema::TsrUpdateBD::Actualizacion3508};
    const char* nombres[3] = {"3505", "3506", "3508"};
    // Each side on a fresh company in the older layout; every side must end with the rows of the first.
    Pares pares[3];
    Huellas filas;
    for (int r = 0; r < std::max(5, rondas); ++r) {
        double nuestro[3] = {}, suyo[3] = {};
        // Preparing the company and taking the fingerprint stay outside Tiempo, so only the
        // routine itself is measured.
        const auto programa = [&] {
            auto ed = Preparar(*servidor, base);
            for (int i = 0; i < 3; ++i) {
                schema::TsrUpdateBD u(ed.get(), sesion);
                bool ok = true;
                // The routine's result comes out through the captured ok, since Tiempo's own
                // return value is the elapsed time.
                nuestro[i] = Tiempo([&] { ok = (u.*rutinas[i])(); });
                if (!ok) {
                    std::fprintf(stderr, "routine %s failed\n", nombres[i]);
                    std::exit(1);
                }
            }
            filas(Huella(*ed));
        };
        const auto cliente = [&] {
            auto ed = Preparar(*servidor, base);
            for (int i = 0; i < 3; ++i) suyo[i] = Cliente(base, QString::fromLatin1(kPares[i]));
            filas(Huella(*ed));
        };
        // The comma operator finishes the left side before starting the right one.
        if (ParPrimero(r)) cliente(), programa();
        else programa(), cliente();
        for (int i = 0; i < 3; ++i) Agregar(pares[i], nuestro[i], suyo[i], ParPrimero(r));
    }
    Pares total;
    // Totals are summed within each round, so a total compares times taken close together. This
    // relies on every Pares holding one entry per round, in round order, which also makes
    // ParPrimero(r) give the order that round really used.
    for (size_t r = 0; r < pares[0].razon.size(); ++r)
        Agregar(total, pares[0].nuestro[r] + pares[1].nuestro[r] + pares[2].nuestro[r], pares[0].par[r] + pares[1].par[r] + pares[2].par[r],
                ParPrimero(int(r)));
    // Set only now, because one differing fingerprint in any round affects the verdict for all the
    // figures.
    total.comprobado = filas.Iguales();
    for (Pares& p : pares) p.comprobado = filas.Iguales();
    for (int i = 0; i < 3; ++i)
        Informar(QStringLiteral("routine %1").arg(QLatin1String(nombres[i])), QStringLiteral("set-based, mariadb client"), pares[i], 0);
    Informar(QStringLiteral("routines 3505+3506+3508%1").arg(filas.Iguales() ? "" : " (ROWS DIFFER)"), QStringLiteral("set-based, mariadb client"),
             total, 3.0);
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    // Differing rows make the exit status 1, although the times have been printed.
    return filas.Iguales() ? 0 : 1;
}
