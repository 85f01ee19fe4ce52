// The sales-invoice item dialog over 200,000 products and 1,000,000 stock rows (five
// workstations): a barcode lookup with the product row, the product row by code (EstaEnLista),
// the stock per workstation (MostrarExistencias), the search list's statement read whole, and
// 500 lines saved (GuardarItem) on one document. Each against the same statements run by the
// mariadb client in one session (a lookup run 200 times, the save 500 times), in seven alternated
// pairs: on a shared machine single runs move by a third, on both sides alike.
// Each lookup's statements are also opened alone through the program's connection, to tell the
// driver's share from the dialog's.
// Run it with scripts/bench items_bench (a private server, Release build).
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <cstdio>
#include <functional>

#include "BenchEmpresa.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "items/FrmItemsFV.h"

using namespace telvar;
using namespace telvar::bench;
using telvar::documents::items::FrmItemsFV;

namespace {

const QString kBase = QStringLiteral("bench_items");
constexpr int kVueltas = 200;
constexpr int kLineas = 500;
constexpr int kVueltasMedida = 7;

// Products in the database (the first argument may change it): the codes looked up lie among them.
int productos = 200000;
QString Codigo(int i) { return QStringLiteral("P%1").arg(1 + (i * 7919) % productos); }

// The same statements opened one by one through the program's connection (no dialog around
// them): what the driver alone costs next to the client.
double PorConexion(dbaccess::TsrADO& ed, const QStringList& sentencias) {
    return Tiempo([&] {
        for (const QString& s : sentencias)
            if (!ed.OpenRS(s)) std::exit(4);
    });
}

// The statements alone through OpenRS only explain the dialog's figure.
constexpr double kConsulta = kObjetivoConsulta;
constexpr double kExplica = 0;

void Informe(const char* que, const Pares& p, double objetivo) {
    Informar(QString::fromUtf8(que), QStringLiteral("mariadb client"), p, objetivo);
}

// Seconds the client takes over `sql`; it must print the same rows every round, and at least
// `minimo` (a row a code looked up), or the run ends.
double ClienteComprobado(Huellas& filas, const QString& sql, long long minimo, const char* que) {
    long long n = 0;
    const double t = Cliente(kBase, sql, &n);
    if (n < minimo || !filas(QString::number(n))) {
        std::fprintf(stderr, "%s: the client printed %lld rows (first round %s)\n", que, n, qPrintable(filas.Primera()));
        std::exit(1);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) productos = std::atoi(argv[1]);
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench items_bench)\n");
        return 1;
    }
    std::unique_ptr<dbaccess::TsrADO> db;
    try {
        db = EmpresaNueva(*servidor, kBase, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schema failed: %s\n", e.what());
        return 1;
    }
    // Only the tables the dialog reads are filled; their neighbours stay empty.
    Ejecutar(*db, "SET FOREIGN_KEY_CHECKS = 0");
    Ejecutar(*db, "INSERT INTO categorias (IdCategoria, Descripcion, Prefijo, ManejaExistencias) VALUES ('GEN', 'GENERAL', 'GEN', -1)");
    Ejecutar(*db, "INSERT INTO tarifas (IdTar, Descripcion, PorIva) VALUES (2, 'GENERAL', 19)");
    Ejecutar(*db, "INSERT INTO tiposcliente (IdTipoCliente, TipoCliente, Descuento) VALUES (1, 'GENERAL', 0)");
    Ejecutar(*db, "INSERT INTO puestos (IdPuesto, Nombre, Sucursal) SELECT seq, CONCAT('Puesto ', seq), 1 FROM seq_1_to_5");
    Ejecutar(*db, "INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('itemssalidas', 0)");
    ProductosDeMostrador(*db, productos);
    Ejecutar(*db, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto) "
                  "VALUES ('B1', 'FV', '1', '2026-03-10', '2603', 1)");
    Ejecutar(*db, "ANALYZE TABLE productos, preciob, costos, existencias");
    Sesion().fmED = db.get();
    Sesion().mesACT = "2603";
    Sesion().puesto = 1;
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
    auto prm = std::make_shared<TsrParametros>();
    prm->Add("MaxDesNal", "Numero", "", Variant(QStringLiteral("0.1"))).setValor(Variant(QStringLiteral("0.1")));
    prm->Add("AutoServicio", "Logico", "", Variant(true)).setValor(Variant(true));
    appdef::Sesion().ParametrosAPP = prm;
    std::printf("data: %d products, %d stock rows\n", productos, productos * 5);

    FrmItemsFV d;
    d.CnDoc = db.get();
    d.TC = 1;
    d.Llave = Variant(QStringLiteral("C1"));

    // The product row by barcode: the reader query, then the view.
    {
        Pares p, o;
        QString sql;
        QStringList sentencias;
        for (int i = 0; i < kVueltas; ++i) {
            const QString barras = QStringLiteral("77") + Codigo(i).mid(1).rightJustified(11, u'0');
            const QString lit = "'" + barras + "'";
            sql += "SELECT IdProd, CONCAT_WS(' ', NomProd, Marca, Referencia) AS NombreProd, CodBarras FROM productos WHERE IdProd = " +
                   lit + " OR CodBarras = " + lit + ";\n";
            sql += SqlVista(QStringLiteral("03ExistenciasGlbVentasCodigo"), {{"CODIGO", Variant(Codigo(i))}, {"TC", Variant(1)}}, *db) +
                   ";\n";
        }
        for (const QString& s : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) sentencias << s;
        Huellas filas;
        for (int v = 0; v < kVueltasMedida; ++v) {
            double tc = 0, tp = 0, c = 0;
            const auto nuestro = [&] {
                tc = PorConexion(*db, sentencias);
                d.UsarLector = 1;
                tp = Tiempo([&] {
                    for (int i = 0; i < kVueltas; ++i) {
                        QString c = QStringLiteral("77") + Codigo(i).mid(1).rightJustified(11, u'0');
                        if (!d.EstaEnLista(c)) std::exit(2);
                    }
                });
            };
            const auto cliente = [&] { c = ClienteComprobado(filas, sql, kVueltas, "barcode lookup"); };
            if (ParPrimero(v)) cliente(), nuestro();
            else nuestro(), cliente();
            Agregar(p, tp, c, ParPrimero(v));
            Agregar(o, tc, c, ParPrimero(v));
        }
        p.comprobado = o.comprobado = true;  // every code found by the dialog; the client's rows above
        Informe("barcode lookup (200)", p, kConsulta);
        Informe("  its statements through OpenRS", o, kExplica);
    }
    // EstaEnLista by code, and MostrarExistencias.
    {
        Pares p, pe, o, oe;
        QString sql, sqlE;
        for (int i = 0; i < kVueltas; ++i) {
            sql += SqlVista(QStringLiteral("03ExistenciasGlbVentasCodigo"), {{"CODIGO", Variant(Codigo(i))}, {"TC", Variant(1)}}, *db) +
                   ";\n";
            sqlE += SqlVista(QStringLiteral("03ExistenciasPtosVentas"), {{"CODIGO", Variant(Codigo(i))}}, *db) + ";\n";
            sqlE += "SELECT c.ManejaExistencias FROM productos p JOIN categorias c ON c.IdCategoria = p.Categoria WHERE p.IdProd = '" +
                    Codigo(i) + "';\n";
        }
        d.UsarLector = 0;
        const QStringList sentencias = sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
        const QStringList sentenciasE = sqlE.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
        Huellas filas, filasE;
        for (int v = 0; v < kVueltasMedida; ++v) {
            double to = 0, toe = 0, tp = 0, c = 0, suma = 0, ce = 0;
            const auto nuestro = [&] {
                to = PorConexion(*db, sentencias);
                toe = PorConexion(*db, sentenciasE);
                tp = Tiempo([&] {
                    for (int i = 0; i < kVueltas; ++i) {
                        QString c = Codigo(i);
                        if (!d.EstaEnLista(c)) std::exit(2);
                    }
                });
                // The code box is filled as typing would, outside the timed part: only the routine counts.
                for (int i = 0; i < kVueltas; ++i) {
                    d.txtCodigo()->setText(Codigo(i));
                    suma += Tiempo([&] { d.MostrarExistencias(Codigo(i)); });
                }
            };
            const auto cliente = [&] {
                c = ClienteComprobado(filas, sql, kVueltas, "EstaEnLista");
                ce = ClienteComprobado(filasE, sqlE, kVueltas, "MostrarExistencias");
            };
            if (ParPrimero(v)) cliente(), nuestro();
            else nuestro(), cliente();
            Agregar(p, tp, c, ParPrimero(v));
            Agregar(o, to, c, ParPrimero(v));
            Agregar(pe, suma, ce, ParPrimero(v));
            Agregar(oe, toe, ce, ParPrimero(v));
        }
        // Every code found by the dialog, the client's rows above; what MostrarExistencias shows is not read back.
        p.comprobado = o.comprobado = true;
        Informe("EstaEnLista (200)", p, kConsulta);
        Informe("  its statements through OpenRS", o, kExplica);
        Informe("MostrarExistencias (200)", pe, kConsulta);
        Informe("  its statements through OpenRS", oe, kExplica);
    }
    // The search list's statement, every cell read.
    {
        const QString sql = SqlVista(QStringLiteral("03ExistenciasGlbVentas"),
                                     {{"ClausulaCW", Variant(QStringLiteral("WHERE (NombreProd LIKE '%TORNILLO%') AND (NombreProd LIKE "
                                                                            "'%ACERO%')"))},
                                      {"TC", Variant(1)}},
                                     *db);
        Pares p;
        for (int v = 0; v < kVueltasMedida; ++v) {
            long long nuestras = 0, suyas = 0;
            Par(p, v, [&] { return LeerTodo(*db, sql, &nuestras); }, [&] { return Cliente(kBase, sql + ";", &suyas); });
            if (nuestras != suyas || nuestras == 0) {
                std::fprintf(stderr, "search list: the program read %lld rows, the client %lld\n", nuestras, suyas);
                return 1;
            }
        }
        p.comprobado = true;
        Informe("search list \"TORNILLO ACERO\"", p, kConsulta);
    }
    // 500 lines saved on one document.
    {
        Pares p;
        QString sql;
        for (int i = 0; i < kLineas; ++i) {
            // The line number is taken in a transaction of its own, as the dialog takes it.
            sql += "SET autocommit = 0;\nUPDATE consecutivos SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1), "
                   "UsuarioPC = CONNECTION_ID() WHERE Tabla = 'itemssalidas';\nSELECT LAST_INSERT_ID() AS "
                   "NuevoConsecutivo;\nSET autocommit = 1;\n";
            sql += QStringLiteral("INSERT INTO itemssalidas (CodProducto, Cant, ValorUnit, IVA, Orden, DocRelacionado, IdSalida, "
                                  "DesSinExis) VALUES ('%1', 1, 9000, 0.19, LAST_INSERT_ID(), 'C1', CONCAT('C1-', "
                                  "LAST_INSERT_ID()), 0);\n")
                       .arg(Codigo(i));
            sql += "SELECT docrelacionado, SUM(cant * valorunit) AS subtot FROM itemssalidas WHERE DocRelacionado = 'C1' "
                   "GROUP BY docrelacionado;\n";
        }
        // Both sides must leave the same 500 lines (products, quantities, prices).
        Huellas lineas;
        const auto comprobar = [&](const char* lado) {
            const QString h = db->ObtenerDato(QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(CRC32(CodProducto)), '|', SUM(Cant), "
                                                             "'|', SUM(Cant * ValorUnit)) AS h FROM itemssalidas "
                                                             "WHERE DocRelacionado = 'C1'"),
                                              QString(), QString(), QStringLiteral("h"), QStringLiteral("'"));
            if (!h.startsWith(QString::number(kLineas) + u'|') || !lineas(h)) {
                std::fprintf(stderr, "500 lines: the %s left %s (first side %s)\n", lado, qPrintable(h), qPrintable(lineas.Primera()));
                std::exit(1);
            }
        };
        for (int v = 0; v < kVueltasMedida; ++v) {
            Par(p, v, [&] {
                Ejecutar(*db, "DELETE FROM itemssalidas");
                const double tp = Tiempo([&] {
                    for (int i = 0; i < kLineas; ++i) {
                        const QString c = Codigo(i);
                        d.txtCodigo()->setText(c);
                        d.txtCampo(1)->setText(QStringLiteral("1"));
                        d.txtCampo(2)->setText(QStringLiteral("9000"));
                        d.Agregando = true;
                        if (!d.GuardarItem()) std::exit(3);
                    }
                });
                comprobar("dialog");
                return tp;
            }, [&] {
                Ejecutar(*db, "DELETE FROM itemssalidas");
                const double t = Cliente(kBase, sql);
                comprobar("mariadb client");
                return t;
            });
        }
        p.comprobado = true;
        Informe("GuardarItem, 500 lines", p, kObjetivoGuardado);
    }
    Sesion().fmED = nullptr;
    Ejecutar(*servidor, "DROP DATABASE " + kBase);
    return 0;
}
