// Two maintenance tools against the set-based work that ends in the same data, in alternated pairs
// (scripts/bench mantenimiento_bench [pairs]):
// - renumbering 20,000 vouchers of one type (backup copy, marking, the new numbers and the
//   counter in one transaction) against one set-based UPDATE with ROW_NUMBER() after the same
//   marking; both end with the same numbers;
// - importing a voucher workbook of 10,000 lines (500 vouchers of 20 lines, every key and number
//   new) against the rows it wrote (registry, vouchers, lines) inserted into a new company in
//   multi-row INSERTs of 1,000 rows, in one transaction; both end with the same rows.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "DocumentosContables.h"
#include "ReenumerarConsecutivos.h"
#include "SesionPrg.h"
#include "Workbook.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

constexpr int kComprobantes = 20000;

// Vouchers of type RC in branch 1 over 200 days, their numbers out of date order.
std::unique_ptr<dbaccess::TsrADO> Preparar(dbaccess::TsrADO& servidor, const QString& base) {
    auto ed = EmpresaNueva(servidor, base);
    Ejecutar(*ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal) "
                                 "SELECT CONCAT('B', LPAD(seq, 7, '0')), 'RC', (seq * 7919) MOD 1000003, "
                                 "DATE_ADD('2026-01-01', INTERVAL seq MOD 200 DAY), '2601', 1 FROM seq_1_to_%1")
                      .arg(kComprobantes));
    return ed;
}

QString Huella(dbaccess::TsrADO& ed) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT MD5(GROUP_CONCAT(IdTransaccion, '=', NumeroComp, '/', Orden ORDER BY IdTransaccion)) "
                                       "FROM transacciones"));
    return rs && rs->RecordCount() > 0 ? rs->Fields().Item(0).Value().toText() : QStringLiteral("?");
}

constexpr int kVales = 500;
constexpr int kLineasVale = 20;

// The workbook as the export writes it: every key and number a "@" placeholder, the vouchers
// balanced, half the lines with a third party.
void EscribirLibro(const QString& ruta) {
    xl::Application app;
    auto libro = app.workbooks().add();
    auto hoja = libro.worksheets().item(1);
    hoja.setName(QStringLiteral("Datos"));
    const QStringList encabezado = {"IDTRANSACCION_ORI", "IDTRANSACCION", "TIPOCOMPROBANTE", "NUMEROCOMP", "FECHA",
                                    "CONCEPTO", "CODTRANSACCION", "ASIENTO", "CUENTA", "CONCEPTO", "DEBITO", "CREDITO",
                                    "TERCERO"};
    for (int c = 0; c < encabezado.size(); ++c) hoja.cells(1, c + 1).setValue(Variant(encabezado[c]));
    int fila = 2;
    for (int v = 1; v <= kVales; ++v)
        for (int l = 0; l < kLineasVale; ++l, ++fila) {
            const bool debito = l % 2 == 0;
            const Variant importe(double(1000 + v * 10 + l / 2));
            const Variant valores[] = {Variant(QStringLiteral("O%1").arg(v)), Variant("@IDTRAN"), Variant("GC"),
                                       Variant("@NUMCOMP"), Variant(), Variant(QStringLiteral("COMPROBANTE %1").arg(v)),
                                       Variant("@IDTRAN"), Variant("@ASIENTO"), Variant(debito ? "110505" : "413595"),
                                       Variant(QStringLiteral("LINEA %1").arg(l + 1)), debito ? importe : Variant(0.0),
                                       debito ? Variant(0.0) : importe, debito ? Variant("900000002") : Variant()};
            for (int c = 0; c < encabezado.size(); ++c)
                if (!valores[c].isEmpty()) hoja.cells(fila, c + 1).setValue(valores[c]);
        }
    libro.saveAs(ruta);
}

// The rows of `tabla` that `donde` selects as multi-row INSERTs of 1,000 rows, every stored
// column quoted by the server.
QStringList Inserciones(dbaccess::TsrADO& ed, const QString& tabla, const QString& donde) {
    const QString filtro = QStringLiteral("FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '") +
                           tabla + QStringLiteral("' AND EXTRA NOT LIKE '%GENERATED%'");
    Ejecutar(ed, QStringLiteral("SET SESSION group_concat_max_len = 1048576"));
    const QString columnas =
        Valor(ed, QStringLiteral("SELECT GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION) ") + filtro);
    const QString citadas =
        Valor(ed, QStringLiteral("SELECT GROUP_CONCAT(CONCAT('QUOTE(`', COLUMN_NAME, '`)') ORDER BY ORDINAL_POSITION) ") + filtro);
    auto rs = ed.OpenRS(QStringLiteral("SELECT CONCAT_WS(',', ") + citadas + QStringLiteral(") FROM ") + tabla +
                        QStringLiteral(" WHERE ") + donde);
    if (!rs) std::exit(3);
    QStringList sentencias, filas;
    auto cerrar = [&] {
        if (filas.isEmpty()) return;
        sentencias << QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas + QStringLiteral(") VALUES ") +
                          filas.join(u',');
        filas.clear();
    };
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        filas << u'(' + rs->Fields().Item(0).Value().toText() + u')';
        if (filas.size() == 1000) cerrar();
    }
    cerrar();
    return sentencias;
}

// What both imports must have written.
QString HuellaImportacion(dbaccess::TsrADO& ed) {
    return Valor(ed, QStringLiteral("SELECT CONCAT_WS('/', (SELECT COUNT(*) FROM documentos WHERE Tabla = 'transacciones'), "
                                    "(SELECT COUNT(*) FROM transacciones), (SELECT COUNT(*) FROM transacciones WHERE Ok = 0), "
                                    "(SELECT COUNT(*) FROM diario), (SELECT SUM(Debito) FROM diario), "
                                    "(SELECT SUM(Credito) FROM diario), (SELECT COUNT(*) FROM diario WHERE Tercero <> ''))"));
}

}  // namespace

int main(int argc, char** argv) {
    // The import's workbook layer needs a GUI application object; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pares = argc > 1 ? std::atoi(argv[1]) : 5;
    ResponderSi(QStringLiteral("RC"), false, {QStringLiteral("¿Desea validar")});
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench mantenimiento_bench)\n");
        return 1;
    }
    const QString base = QStringLiteral("bench_mantenimiento");
    Sesion().usuario = QStringLiteral("root");
    Sesion().sucursal = 1;
    // Every side on a fresh database; each must end with the numbers of the first.
    Huellas numeros;
    Pares renumerar = Alternar(pares, [&] {
        Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS bk_") + base);
        auto ed = Preparar(*servidor, base);
        const double t = Tiempo([&] { tools::ReenumerarConsecutivos(*ed).mnuReenumerarConsec_Click(); });
        numeros(Huella(*ed));
        return t;
    }, [&] {
        auto ed = Preparar(*servidor, base);
        const double t = Tiempo([&] {
            Ejecutar(*ed, QStringLiteral("BEGIN"));
            Ejecutar(*ed, QStringLiteral("UPDATE transacciones SET NumeroComp = CONCAT('¬', NumeroComp) "
                                         "WHERE Sucursal = 1 AND TipoComprobante = 'RC'"));
            Ejecutar(*ed, QStringLiteral("UPDATE transacciones t JOIN (SELECT IdTransaccion, ROW_NUMBER() OVER "
                                         "(ORDER BY Fecha, SUBSTR(NumeroComp, 2) + 0) AS n FROM transacciones "
                                         "WHERE Sucursal = 1 AND TipoComprobante = 'RC') r ON r.IdTransaccion = t.IdTransaccion "
                                         "SET t.NumeroComp = r.n, t.Orden = r.n"));
            Ejecutar(*ed, QStringLiteral("UPDATE comprobantes_consec SET ValorActual = %1 WHERE Comprobante = 'RC' AND Sucursal = 1")
                              .arg(kComprobantes));
            Ejecutar(*ed, QStringLiteral("COMMIT"));
        });
        numeros(Huella(*ed));
        return t;
    });
    renumerar.comprobado = numeros.Iguales();
    Informar(QStringLiteral("renumbering %1 vouchers%2").arg(kComprobantes).arg(numeros.Iguales() ? "" : " (NUMBERS DIFFER)"),
             QStringLiteral("set-based UPDATE"), renumerar, 3.0);
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS bk_") + base);

    // The voucher import.
    QTemporaryDir carpeta;
    const QString libro = carpeta.filePath(QStringLiteral("comprobantes.xlsx"));
    xl::Application::setOpener([](const QString&) { return true; });
    SesionDeBench();
    Sesion().prefijo = QStringLiteral("B");
    Huellas filas;
    QStringList sentencias;
    Pares importar = Alternar(pares, [&] {
        // The import saves the workbook back with the keys it gave.
        EscribirLibro(libro);
        auto ed = EmpresaNueva(*servidor, base);
        const double t = Tiempo([&] { tools::DocumentosContables(*ed).Importar(libro); });
        filas(HuellaImportacion(*ed));
        if (sentencias.isEmpty())
            sentencias << Inserciones(*ed, QStringLiteral("documentos"), QStringLiteral("Tabla = 'transacciones'"))
                       << Inserciones(*ed, QStringLiteral("transacciones"), QStringLiteral("TRUE"))
                       << Inserciones(*ed, QStringLiteral("diario"), QStringLiteral("TRUE"));
        return t;
    }, [&] {
        auto ed = EmpresaNueva(*servidor, base);
        const double t = Tiempo([&] {
            Ejecutar(*ed, QStringLiteral("BEGIN"));
            for (const QString& s : sentencias) Ejecutar(*ed, s);
            Ejecutar(*ed, QStringLiteral("COMMIT"));
        });
        filas(HuellaImportacion(*ed));
        return t;
    });
    const bool mismas = filas.Iguales() && filas.Primera().section(u'/', 3, 3) == QString::number(kVales * kLineasVale);
    importar.comprobado = mismas;
    Informar(QStringLiteral("importing %1 lines in %2 vouchers%3").arg(kVales * kLineasVale).arg(kVales).arg(mismas ? "" : " (ROWS DIFFER)"),
             QStringLiteral("multi-row INSERTs"), importar, 3.0);
    Ejecutar(*servidor, QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    return numeros.Iguales() && mismas ? 0 : 1;
}
