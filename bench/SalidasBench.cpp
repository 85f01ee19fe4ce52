// The outgoing and measured item dialogs over 200,000 products and 1,000,000 stock rows (five
// workstations), each opened on its starter form as the Items button opens it: exit transfers
// (FrmItemsTS), import entries (FrmItemsMI, FrmItemsIMP), customer orders (FrmItemsPC) and
// quotations paid from their items (FrmItemsCC). For each: the product lookup (EstaEnLista, 200
// codes), the stock per workstation (MostrarExistencias; TS and CC), the search list's statement
// read whole (F11) and 500 lines entered and saved by the save button on one document (GuardarItem,
// then the saved line read again into the window's lines, the totals and the dialog's refresh). Each against the same statements run
// by the mariadb client in one session; five rounds, their median and spread.
// Run it with scripts/bench salidas_bench (a private server, Release build).
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchDialogos.h"
#include "BenchEmpresa.h"
#include "GeneralBD.h"
#include "SqlLexer.h"
#include "TsrCampo.h"
#include "outgoing/FrmItemsCC.h"
#include "outgoing/FrmItemsMI.h"
#include "outgoing/FrmItemsPC.h"
#include "outgoing/FrmItemsTS.h"

using namespace telvar;
using namespace telvar::bench;
using namespace telvar::documents;
using namespace telvar::documents::outgoing;

namespace {

const QString kBase = QStringLiteral("bench_salidas");

QString Texto(const QString& s) { return u'\'' + s + u'\''; }

// The line counter as the dialogs take it, in the client's words.
QString Contador(const char* tabla) {
    return QStringLiteral("UPDATE consecutivos SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1), UsuarioPC = CONNECTION_ID() "
                          "WHERE Tabla = '%1';\nSELECT LAST_INSERT_ID() AS NuevoConsecutivo;\n")
        .arg(QLatin1String(tabla));
}

// 500 lines through `linea` (new line, code and values typed, save), against `cliente(i)`; each
// round starts from the empty document.
void Guardados(const char* que, Documento& doc, items::DialogoItems& d, const char* tabla, const std::function<void(int)>& linea,
               const std::function<QString(int)>& cliente, dbaccess::TsrADO& db) {
    // The client's re-reads stand on the lines as the window reads them: the lines are there.
    QString sql;
    for (int i = 0; i < kLineas; ++i) sql += cliente(i);
    Medir(que, kRondas, [&] {
        for (int i = 0; i < kLineas; ++i) {
            d.cmdBD_Click(4);
            linea(i);
            d.cmdBD_Click(7);
            if (d.Agregando) Fallo(que, Codigo(i));
        }
    }, kBase, sql, [&] {
        Ejecutar(db, QStringLiteral("DELETE FROM %1 WHERE DocRelacionado = '%2'").arg(QLatin1String(tabla), doc.Llave()));
        doc.w->Botones()->Enlazar();
        d.RsPrimary = doc.w->Botones()->cr2();
    }, kObjetivoGuardado, [&] { return LineasGuardadas(db, tabla, doc.Llave()); });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1) productos = std::atoi(argv[1]);
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench salidas_bench)\n");
        return 1;
    }
    auto db = EmpresaNueva(*servidor, kBase);
    Ejecutar(*db, "SET FOREIGN_KEY_CHECKS = 0");
    Ejecutar(*db, "INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) SELECT seq, CONCAT('Puesto ', seq), 1 FROM seq_1_to_5");
    // Transfers may leave the stock below zero here: the rule is measured, not its refusal.
    Ejecutar(*db, "UPDATE puestos SET PerExNe = 1");
    Ejecutar(*db, "UPDATE productos SET CodBarras = CONCAT('S', IdProd)");
    ProductosDeMostrador(*db, productos);
    // Sold by the unit, every fourth one imported (for the import entries' lookup and search).
    Ejecutar(*db, "UPDATE productos SET UndComercial = 'UND', Origen = IF(CAST(SUBSTRING(IdProd, 2) AS UNSIGNED) % 4 = 0, 'IMP', "
                  "Origen) WHERE IdProd REGEXP '^P[0-9]+$'");
    Ejecutar(*db, "ANALYZE TABLE productos, preciob, costos, existencias");
    std::printf("data: %d products, %d stock rows\n", productos, productos * 5);

    QTemporaryDir carpeta;
    SesionDialogos(*db, carpeta.path());
    const QString mes = Sesion().mesACT;
    const auto existencias = [&](const QString& c) {
        return SqlVista(QStringLiteral("03ExistenciasPtosVentas"), {{"CODIGO", Variant(c)}, {"MesACT", Variant(mes)}}, *db) + ";\n";
    };
    const auto busqueda = [&](const char* que, const QString& sql) {
        long long filas = 0;
        Medir(que, kRondas, [&] { LeerTodo(*db, sql, &filas); }, kBase, sql + ";", {}, kObjetivoConsulta, {},
              [&] { return filas; });
    };
    const QString palabras = QStringLiteral("WHERE (nombreprod LIKE '%TORNILLO%') AND (nombreprod LIKE '%ACERO%')");

    // Exit transfers.
    {
        Documento doc(*db, QStringLiteral("C0110"), QStringLiteral("01.1.04"), carpeta.path());
        auto d = doc.Dialogo<FrmItemsTS>();
        const auto producto = [&](const QString& c) {
            return SqlVista(QStringLiteral("01ExistenciasPtoVentasCodigo"),
                            {{"CODIGO", Variant(c)}, {"TC", Variant(1)}, {"PtoACT", Variant(1)}, {"MesACT", Variant(mes)}}, *db) +
                   ";\n";
        };
        Busquedas<FrmItemsTS>("TS EstaEnLista (200)", *d, kRondas, kBase, Codigo, [&](int i) { return producto(Codigo(i)); }, true);
        QString sql;
        for (int i = 0; i < kVueltas; ++i) sql += existencias(Codigo(i));
        Medir("TS MostrarExistencias (200)", kRondas, [&] {
            for (int i = 0; i < kVueltas; ++i) d->MostrarExistencias(Codigo(i));
        }, kBase, sql);
        busqueda("TS F11 search \"TORNILLO ACERO\"",
                 SqlVista(QStringLiteral("03ExistenciasPtoTS"),
                          {{"ClausulaCW", Variant(palabras)}, {"TC", Variant(1)}, {"PtoACT", Variant(1)}, {"MesACT", Variant(mes)}}, *db));
        // The first line's stock as the code box's check shows it: the measures before may be left out.
        d->MostrarExistencias(Codigo(0));
        Guardados("TS GuardarItem, 500 lines", doc, *d, "itemssalidas", [&](int i) {
            d->txtCodigo()->setText(Codigo(i));
            d->txtCampo(1)->setText(QStringLiteral("1"));
            d->txtCampo(2)->setText(QStringLiteral("1000"));
        }, [&](int i) {
            return "SELECT PerExNe FROM Puestos WHERE IdPuesto = '1';\n" + Contador("itemssalidas") +
                   QStringLiteral("INSERT INTO itemssalidas (CodProducto, Cant, ValorUnit, IVA, UndEmp, Orden, DocRelacionado, IdSalida, "
                                  "DesSinExis) VALUES ('%1', 1, 1000, 0, 0, LAST_INSERT_ID(), '%2', CONCAT('%2-', LAST_INSERT_ID()), 0);\n")
                       .arg(Codigo(i), doc.Llave()) +
                   Relectura(doc, "IdSalida", "documentossalida", "IdDocSal") + existencias(Codigo(i));
        }, *db);
    }

    // Import entries: the merchandise entry and the import purchase share the class.
    for (const bool imp : {false, true}) {
        Documento doc(*db, imp ? QStringLiteral("C0114") : QStringLiteral("C0111"), imp ? QStringLiteral("02.1.03") : QStringLiteral("01.1.05"),
                      carpeta.path());
        std::unique_ptr<FrmItemsMI> d = imp ? std::unique_ptr<FrmItemsMI>(doc.Dialogo<FrmItemsIMP>()) : doc.Dialogo<FrmItemsMI>();
        Busquedas<FrmItemsMI>(imp ? "IMP EstaEnLista (200)" : "MI EstaEnLista (200)", *d, kRondas, kBase, Codigo,
                              [](int i) {
                                  return ado::sqlLowerCode(FrmItemsMI::SentenciaArticulo()).replace(u'?', ado::sqlLiteral(Codigo(i))) + ";\n";
                              }, true);
        busqueda(imp ? "IMP F11 search \"TORNILLO ACERO\"" : "MI F11 search \"TORNILLO ACERO\"",
                 ado::sqlLowerCode(FrmItemsMI::SentenciaBusqueda(QStringLiteral("TORNILLO ACERO"), false)));
        Guardados(imp ? "IMP GuardarItem, 500 lines" : "MI GuardarItem, 500 lines", doc, *d, "itemsentradas", [&](int i) {
            d->txtCodigo()->setText(Codigo(i));
            d->txtCampo(1)->setText(QStringLiteral("2"));
        }, [&](int i) {
            return Contador("itemsentradas") +
                   QStringLiteral("INSERT INTO itemsentradas (CodProducto, CantCajas, CostoUS, UndEmp, M1, M2, M3, PesoKg, Orden, "
                                  "DocRelacionado, IdEntrada) VALUES ('%1', 2, 0, 0, 0, 0, 0, 0, LAST_INSERT_ID(), '%2', "
                                  "CONCAT('%2-', LAST_INSERT_ID()));\n")
                       .arg(Codigo(i), doc.Llave()) +
                   Relectura(doc, "IdEntrada", "documentosentrada", "IdDocEnt");
        }, *db);
    }

    // Customer orders: the lookup runs while a line is entered.
    {
        Documento doc(*db, QStringLiteral("C0309"), QStringLiteral("03.1.21"), carpeta.path());
        auto d = doc.Dialogo<FrmItemsPC>();
        const auto producto = [&](const QString& c) {
            return SqlVista(QStringLiteral("03ListaPedCltCodigo"), {{"CODIGO", Variant(c)}, {"TC", Variant(1)}}, *db) + ";\n";
        };
        d->cmdBD_Click(4);
        Busquedas<FrmItemsPC>("PC EstaEnLista (200)", *d, kRondas, kBase, Codigo, [&](int i) { return producto(Codigo(i)); }, true);
        d->cmdBD_Click(6);
        busqueda("PC F11 search \"TORNILLO ACERO\"",
                 SqlVista(QStringLiteral("03ListaPedClt"), {{"ClausulaCW", Variant(palabras)}, {"TC", Variant(1)}, {"MesACT", Variant(mes)}},
                          *db));
        Guardados("PC GuardarItem, 500 lines", doc, *d, "itemssalidas", [&](int i) {
            QString c = Codigo(i);
            d->txtCodigo()->setText(c);
            if (!d->EstaEnLista(c)) Fallo("PC lookup", c);
            d->txtCampo(1)->setText(QStringLiteral("1"));
            d->txtCampo(2)->setText(QStringLiteral("1000"));
        }, [&](int i) {
            return producto(Codigo(i)) + Contador("itemssalidas") +
                   QStringLiteral("INSERT INTO itemssalidas (CodProducto, Cant, ValorUnit, IVA, UndEmp, Orden, DocRelacionado, IdSalida, "
                                  "DesSinExis) VALUES ('%1', 1, 1000, 0, 0, LAST_INSERT_ID(), '%2', CONCAT('%2-', LAST_INSERT_ID()), 0);\n")
                       .arg(Codigo(i), doc.Llave()) +
                   Relectura(doc, "IdSalida", "documentossalida", "IdDocSal");
        }, *db);
    }

    // Quotations paid from their items: the lookup holds the product while a line is entered.
    {
        Documento doc(*db, QStringLiteral("C0313"), QStringLiteral("03.1.22"), carpeta.path());
        auto d = doc.Dialogo<FrmItemsCC>();
        const auto producto = [&](const QString& c) {
            return SqlVista(QStringLiteral("03ListaServiciosCodigo"), {{"CODIGO", Variant(c)}, {"MesACT", Variant(mes)}}, *db) + ";\n";
        };
        const auto categoria = [](const QString& c) {
            return "SELECT c.ManejaExistencias FROM productos p JOIN categorias c ON c.IdCategoria = p.Categoria WHERE p.IdProd = " +
                   Texto(c) + ";\n";
        };
        d->cmdBD_Click(4);
        {
            QString sql;
            for (int i = 0; i < kVueltas; ++i) sql += producto(Codigo(i));
            // A row a code on both sides: the client's statements are the lookups alone.
            long long halladas = 0;
            Medir("CC EstaEnLista (200)", kRondas, [&] {
                halladas = 0;
                for (int i = 0; i < kVueltas; ++i) {
                    QString c = Codigo(i);
                    d->RsProducto.reset();
                    d->txtCodigo()->setText(c);
                    if (!d->EstaEnLista(c)) Fallo("CC lookup", c);
                    ++halladas;
                }
            }, kBase, sql, {}, kObjetivoConsulta, {}, [&] { return halladas; });
        }
        d->cmdBD_Click(6);
        QString sql;
        for (int i = 0; i < kVueltas; ++i) sql += existencias(Codigo(i)) + categoria(Codigo(i));
        Medir("CC MostrarExistencias (200)", kRondas, [&] {
            for (int i = 0; i < kVueltas; ++i) {
                d->txtCodigo()->setText(Codigo(i));
                d->MostrarExistencias(Codigo(i));
            }
        }, kBase, sql);
        busqueda("CC F11 search \"TORNILLO ACERO\"",
                 SqlVista(QStringLiteral("03ListaServiciosPCT"), {{"ClausulaCW", Variant(palabras)}, {"MesACT", Variant(mes)}}, *db));
        Guardados("CC GuardarItem, 500 lines", doc, *d, "itemssalidas", [&](int i) {
            QString c = Codigo(i);
            d->txtCodigo()->setText(c);
            if (d->txtCodigo_Validate()) Fallo("CC lookup", c);
        }, [&](int i) {
            return producto(Codigo(i)) + existencias(Codigo(i)) + categoria(Codigo(i)) + Contador("itemssalidas") +
                   QStringLiteral("INSERT INTO itemssalidas (CodProducto, Cant, ValorUnit, Orden, DocRelacionado, IdSalida) VALUES "
                                  "('%1', 1, 1000, LAST_INSERT_ID(), '%2', CONCAT('%2-', LAST_INSERT_ID()));\n")
                       .arg(Codigo(i), doc.Llave()) +
                   Relectura(doc, "IdSalida", "documentossalida", "IdDocSal") + existencias(Codigo(i)) + categoria(Codigo(i));
        }, *db);
    }

    GeneralPRG::InstalarAutorizar({});
    Sesion().fmED = nullptr;
    Ejecutar(*servidor, "DROP DATABASE " + kBase);
    return 0;
}
