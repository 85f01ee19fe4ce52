// The incoming item dialogs over 200,000 products, 2,000,000 entry lines and 1,000,000 stock rows
// (five workstations), each opened on its starter form as the Items button opens it: the product
// lookup (EstaEnLista) of the purchase, customer-return and order-entry dialogs, the search list's
// statement read whole (F11), the purchase statistics in their count and last-purchases modes
// (MostrarEstadisticas), and 500 lines saved by the save button (GuardarItem, then the window's
// lines, totals and statistics read again) on one purchase. Each against the same
// statements run by the mariadb client in one session (a lookup run 200 times). Best of five.
// Run it with scripts/bench entradas_bench (a private server, Release build).
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "BenchEmpresa.h"
#include "BotonesStandard.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "QuestionSeam.h"
#include "incoming/ReglasEntradas.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "cAplicacion.h"
#include "frmDocumentosES.h"
#include "incoming/FrmItemsDC.h"
#include "incoming/FrmItemsDE.h"
#include "incoming/FrmItemsEB.h"

using namespace telvar;
using namespace telvar::bench;
using namespace telvar::documents;
using namespace telvar::documents::incoming;

namespace {

const QString kBase = QStringLiteral("bench_entradas");
constexpr int kVueltas = 200;
constexpr int kLineas = 500;
constexpr int kVueltasMedida = 5;

int productos = 200000;
QString Codigo(int i) { return QStringLiteral("P%1").arg(1 + (i * 7919) % productos); }

void Informe(const char* que, double programa, double cliente) {
    std::printf("%-38s program %.3f s, mariadb client %.3f s, ratio %.2fx (target 1.5x)\n", que, programa, cliente,
                programa / cliente);
}

// A question the measured road should never ask ends the run with its text.
class SinPreguntas : public QuestionSeam {
public:
    Answer ask(const Question& q) override {
        std::fprintf(stderr, "unexpected question \"%s\": %s\n", qPrintable(q.title), qPrintable(q.text));
        std::exit(6);
    }
};

[[noreturn]] void Fallo(const char* que, const QString& codigo) {
    std::fprintf(stderr, "%s failed: %s\n", que, qPrintable(codigo));
    std::exit(5);
}

// The document window of a starter text form on a new saved header, as the menu opens it.
class Documento {
public:
    Documento(dbaccess::TsrADO& ed, const QString& codigo, const QString& item, const QString& carpeta) {
        QFile recurso(QStringLiteral(":/recursos/FORMS%1/%2.txt").arg(codigo.mid(1, 2), codigo));
        const QString ruta = carpeta + u'/' + codigo + QStringLiteral(".txt");
        QFile copia(ruta);
        if (!recurso.open(QIODevice::ReadOnly) || !copia.open(QIODevice::WriteOnly)) Fallo("the form's text", codigo);
        copia.write(recurso.readAll());
        copia.close();
        test::FormRow fila = test::formRow(codigo, item, codigo);
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        f->CN = ed.CN();
        if (!f->CargarConf(codigo, ruta)) Fallo("the form's load", codigo);
        app_.FormLoad = f;
        Sesion().objAplicacion = &app_;
        w = std::make_unique<frmDocumentosES>();
        if (w->Cancelado()) Fallo("the window's load", codigo);
        w->Botones()->cmdBD_Click(4);
        if (!w->Botones()->EsNuevo()) Fallo("the new header", codigo);
        if (!w->Botones()->Guardar()) Fallo("the header's save", codigo + u' ' + ed.LastErrorDesc());
        w->Botones()->Editar();
    }
    // A dialog with the members the Items button sets, loaded.
    template <class D>
    std::unique_ptr<D> Dialogo() {
        auto d = std::make_unique<D>();
        d->FUENTE = w->FuenteDoc();
        d->FrmCfg = w->FrmCfg;
        d->SecCfg = &w->FrmCfg->SeccionIT();
        d->TC = 1;
        d->Llave = w->Botones()->Llave();
        d->TipDoc = w->Botones()->Field(QStringLiteral("TipoDocumento"), Variant(QString())).toText();
        d->VariableFP = QStringLiteral("CONTADO");
        d->FrmPadre = w.get();
        d->Form_Load();
        if (d->ErrorCarga) Fallo("the dialog's load", w->FrmCfg->CodForm);
        return d;
    }
    std::unique_ptr<frmDocumentosES> w;

private:
    appdef::cAplicacion app_;
};

// A lookup of 200 codes through the dialog against its statements in the client.
template <class D>
void Busquedas(const char* que, D& d, const std::function<QString(int)>& codigo, const std::function<QString(int)>& sentencias) {
    QString sql;
    for (int i = 0; i < kVueltas; ++i) sql += sentencias(i);
    double p = 1e9, c = 1e9;
    for (int v = 0; v < kVueltasMedida; ++v) {
        p = std::min(p, Tiempo([&] {
            for (int i = 0; i < kVueltas; ++i) {
                QString cod = codigo(i);
                if (!d.EstaEnLista(cod)) {
                    std::fprintf(stderr, "%s: %s not found\n", que, qPrintable(cod));
                    std::exit(2);
                }
            }
        }));
        c = std::min(c, Cliente(kBase, sql));
    }
    Informe(que, p, c);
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
    // aside during the load and made again as they were.
    QStringList disparadores;
    for (const char* t : {"tri_totales_itemsentradas_ai", "tri_totales_itemssalidas_ai"}) {
        auto rs = db->OpenRS(QStringLiteral("SHOW CREATE TRIGGER ") + QLatin1String(t));
        if (!rs || rs->isEOF()) Fallo("the trigger's text", QLatin1String(t));
        disparadores << rs->Fields()[QStringLiteral("SQL Original Statement")].Value().toText();
        Ejecutar(*db, QStringLiteral("DROP TRIGGER ") + QLatin1String(t));
    }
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
    for (const QString& d : disparadores) Ejecutar(*db, d);
    Ejecutar(*db, "ANALYZE TABLE productos, preciob, costos, existencias, documentosentrada, itemsentradas, documentossalida, "
                  "itemssalidas");
    std::printf("data: %d products, %d entry lines, %d stock rows\n", productos, lineas, productos * 5);

    QuestionSeam::install(std::make_shared<SinPreguntas>());
    QTemporaryDir carpeta;
    UserSettings::setStoreFolder(carpeta.path());
    Sesion().fmED = db.get();
    // The program's date is the server's: another date asks for a permission on every new line.
    Sesion().mesACT = QDate::currentDate().toString(QStringLiteral("yyMM"));
    Sesion().puesto = 1;
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*db);
    engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
    // The sale-price offer of each purchase line is declined, as a user without the permission.
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString&, TsrParametros*, ado::RecordsetPtr*) { return false; });
    dataforms::NuevaVistasAPP();
    frmDocumentosES::Registrar();

    // The purchase dialog: the product row and, as it shows a product, its last purchases.
    Documento compra(*db, QStringLiteral("C0201"), QStringLiteral("02.1.01"), carpeta.path());
    auto de = compra.Dialogo<FrmItemsDE>();
    Busquedas<FrmItemsDE>("purchase EstaEnLista (200)", *de, Codigo, [&](int i) {
        return SqlVista(QStringLiteral("01ExistenciasPtoVentasCodigo"), {{"CODIGO", Variant(Codigo(i))}, {"TC", Variant(1)}}, *db) +
               ";\n" + SentenciaUltimasCompras(Codigo(i)) + "\n";
    });
    // The statistics alone, last purchases and counts in process.
    for (const bool conteos : {false, true}) {
        de->TipDoc = conteos ? QStringLiteral("CF") : QStringLiteral("FC");
        QString sql;
        for (int i = 0; i < kVueltas; ++i)
            sql += (conteos ? SentenciaConteos(Codigo(i), 1) + QStringLiteral(";") : SentenciaUltimasCompras(Codigo(i))) + u'\n';
        double p = 1e9, c = 1e9;
        for (int v = 0; v < kVueltasMedida; ++v) {
            p = std::min(p, Tiempo([&] {
                for (int i = 0; i < kVueltas; ++i) de->MostrarEstadisticas(Codigo(i));
            }));
            c = std::min(c, Cliente(kBase, sql));
        }
        Informe(conteos ? "MostrarEstadisticas, counts (200)" : "MostrarEstadisticas, purchases (200)", p, c);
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
        double p = 1e9, c = 1e9;
        for (int v = 0; v < kVueltasMedida; ++v) {
            p = std::min(p, LeerTodo(*db, sql));
            c = std::min(c, Cliente(kBase, sql + ";"));
        }
        Informe("F11 search \"TORNILLO ACERO\"", p, c);
    }
    // 500 purchase lines saved on one document: the line counter, the line, the document total.
    {
        const QString llave = compra.w->Botones()->Llave().toText();
        QString sql;
        for (int i = 0; i < kLineas; ++i) {
            sql += "SET autocommit = 0;\nUPDATE consecutivos SET Consecutivo = LAST_INSERT_ID(Consecutivo + 1), "
                   "UsuarioPC = CONNECTION_ID() WHERE Tabla = 'itemsentradas';\nSELECT LAST_INSERT_ID() AS "
                   "NuevoConsecutivo;\nSET autocommit = 1;\n";
            sql += QStringLiteral("INSERT INTO itemsentradas (CodProducto, Cant, ValorUnit, IVA, Orden, DocRelacionado, IdEntrada) "
                                  "VALUES ('%1', 1, 9000, 0.19, LAST_INSERT_ID(), '%2', CONCAT('%2-', LAST_INSERT_ID()));\n")
                       .arg(Codigo(i), llave);
            // The button then rebinds the window's lines and totals and refreshes the statistics.
            sql += "SELECT * FROM itemsentradas WHERE DocRelacionado = '" + llave + "' ORDER BY IdEntrada;\n";
            sql += "SELECT SubTotal, IVA, TotalDoc FROM documentosentrada WHERE IdDocEnt = '" + llave + "';\n";
            sql += SentenciaUltimasCompras(Codigo(i)) + u'\n';
        }
        double p = 1e9, c = 1e9;
        for (int v = 0; v < kVueltasMedida; ++v) {
            Ejecutar(*db, "DELETE FROM itemsentradas WHERE DocRelacionado = '" + llave + "'");
            p = std::min(p, Tiempo([&] {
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
                    if (de->Agregando) std::exit(3);
                }
            }));
            Ejecutar(*db, "DELETE FROM itemsentradas WHERE DocRelacionado = '" + llave + "'");
            c = std::min(c, Cliente(kBase, sql));
        }
        Informe("GuardarItem, 500 lines", p, c);
    }

    // The customer return: the sold line by its key.
    Documento devolucion(*db, QStringLiteral("C0312"), QStringLiteral("03.1.09"), carpeta.path());
    auto dc = devolucion.Dialogo<FrmItemsDC>();
    // Lines 20k to 20k + 9 are sold to the customer, 20k + 10 to 20k + 19 ordered from the supplier.
    const auto vendida = [](int i) { return QStringLiteral("V%1").arg(20 * ((i * 7919) % 10000)); };
    Busquedas<FrmItemsDC>("return EstaEnLista (200)", *dc, vendida, [&](int i) {
        return SqlVista(QStringLiteral("03LineaVendida"),
                        {{"IDVENTA", Variant(vendida(i))}, {"Nit", Variant(QStringLiteral("900000002"))}, {"IDENTRADA", Variant(QString())}},
                        *db) +
               ";\n";
    });
    // The entry against an order: the order line by its key.
    Documento pedido(*db, QStringLiteral("C0202"), QStringLiteral("02.1.02"), carpeta.path());
    auto eb = pedido.Dialogo<FrmItemsEB>();
    const auto pedida = [](int i) { return QStringLiteral("V%1").arg(20 * ((i * 7919) % 10000) + 10); };
    Busquedas<FrmItemsEB>("order entry EstaEnLista (200)", *eb, pedida, [&](int i) {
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
