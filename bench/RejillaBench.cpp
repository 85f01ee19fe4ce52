// The detail grid over 100,000 rows of 12 columns: Cargar against Recordset::Open of the same
// statement; a cell edit and row change at row 99,999 against row 10; filter and sort with the
// reload against the recordset's Filter and Sort alone; the export against the workbook layer
// writing the same cells; the import of 10,000 rows against one multi-row INSERT of them.
// Each in alternated pairs; the grid's own part of the load and the edit at the bottom against the
// one at the top explain other figures and have no target of their own.
// Run it with scripts/bench grid_bench [rows] [imported rows] [pairs] (a private server, Release build).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "AdoEnums.h"
#include "BenchServer.h"
#include "GeneralPRGPermisos.h"
#include "QuestionSeam.h"
#include "Recordset.h"
#include "RejillaEsp.h"
#include "SesionPrg.h"
#include "Workbook.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

const QStringList kCampos = {"Id", "Doc", "Nombre", "Cantidad", "Precio", "Total", "Fecha", "Nota", "Bodega", "Lote",
                             "Descuento", "Activo"};
const QStringList kTipos = {"TEXTO", "TEXTO", "TEXTO", "NUMERO", "NUMERO", "NUMERO", "FECHA", "TEXTO", "TEXTO", "TEXTO",
                            "NUMERO", "NUMERO"};

template <class F>
double Medir(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

void CrearTabla(dbaccess::TsrADO& db, const QString& tabla, int filas) {
    Ejecutar(db, "DROP TABLE IF EXISTS " + tabla);
    Ejecutar(db, "CREATE TABLE " + tabla +
                     " (Id VARCHAR(12) NOT NULL PRIMARY KEY, Doc VARCHAR(10), Nombre VARCHAR(40), Cantidad INT, "
                     "Precio DOUBLE, Total DOUBLE, Fecha DATE, Nota VARCHAR(30), Bodega VARCHAR(10), Lote VARCHAR(10), "
                     "Descuento DOUBLE, Activo INT) ENGINE=InnoDB");
    if (filas > 0)
        Ejecutar(db, QStringLiteral("INSERT INTO %2 SELECT CONCAT('L', LPAD(seq, 6, '0')), 'D1', CONCAT('Articulo ', seq), "
                                    "seq MOD 97, seq * 1.5, (seq MOD 97) * seq * 1.5, '2024-05-01' + INTERVAL seq MOD 300 DAY, "
                                    "CONCAT('nota ', seq MOD 13), CONCAT('B', seq MOD 7), CONCAT('LT', seq MOD 1000), "
                                    "seq MOD 5, seq MOD 2 FROM seq_1_to_%1")
                         .arg(filas)
                         .arg(tabla));
}

// The principal section of `tabla`: twelve fields, the save map keyed on Id.
void Definir(grid::RejillaEsp& g, const QString& tabla, dbaccess::TsrADO& db) {
    g.FrmCfg = std::make_shared<appdef::cFormulario>();
    g.FrmCfg->CodForm = QStringLiteral("B01");
    g.FrmCfg->Origen = appdef::CfgRES;
    auto& s = g.FrmCfg->SeccionM();
    s.TablaPri = tabla;
    s.LlaveUnica = QStringLiteral("Id");
    g.SecCfg = &s;
    auto& campos = s.Campos();
    campos.setIdForm(QStringLiteral("B01"));
    auto rsg = campos.rsg();
    for (int i = 0; i < kCampos.size(); ++i) {
        auto c = std::make_shared<appdef::cCampo>();
        c->Index = std::int16_t(i);
        c->setIndexCmp(std::int16_t(i));
        c->Nombre = kCampos[i];
        c->Titulo = kCampos[i];
        c->setTipo(kTipos[i]);
        c->AnchoCampo = 1000;
        c->TablaAct = tabla;
        c->CampoAct = kCampos[i];
        c->SepTD = kTipos[i] == u"NUMERO" ? QString() : QStringLiteral("'");
        campos.Add(c, QStringLiteral("B01-") + c->Nombre);
        rsg->AddNew({"IndexC", "Tabla", "NomCampo", "Campo", "Tipo", "Origen"},
                    {Variant(i), Variant(tabla), Variant(c->Nombre), Variant(c->Nombre), Variant(c->Tipo()),
                     Variant(i == 0 ? QStringLiteral("LLAVE") : QString())});
    }
    campos.Tbls()->Add(tabla, QStringLiteral("Id"), QStringLiteral("'"));
    g.cmps = s.CamposPtr();
    g.NombreTabla = tabla;
    g.NombreLlave = QStringLiteral("Id");
    g.EntornoDatos = &db;
    g.CN = db.CN();
    g.EsPrincipal = true;
    g.SePuedeInsertar = true;
    g.SePuedeActualizar = true;
}

// Answers the import's questions: the workbook's path, OK to the rest.
class Respuestas : public QuestionSeam {
public:
    QString archivo;
    Answer ask(const Question& q) override {
        Answer a;
        if (q.kind == Question::Kind::OpenFile) a.text = archivo;
        else if (q.kind == Question::Kind::Buttons) a.code = q.labels.size() > 1 ? 1 : 0;
        else a.code = vbOK;
        return a;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int importadas = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int pares = argc > 3 ? std::atoi(argv[3]) : 5;
    auto db = bench::BaseNueva("bench_rejilla", "grid_bench");
    CrearTabla(*db, "lineas", filas);
    Sesion().fmED = db.get();
    auto respuestas = std::make_shared<Respuestas>();
    QuestionSeam::install(respuestas);
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) { return true; });
    xl::Application::setOpener([](const QString& ruta) {
        QFile::remove(ruta);
        QDir().rmdir(QFileInfo(ruta).absolutePath());
        return true;
    });

    const QString sql = QStringLiteral("SELECT * FROM lineas ORDER BY Id");
    ado::RecordsetPtr previo;
    auto abrir = [&] { return db->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true); };
    abrir()->Close();  // the server's first read of the table counts for neither side
    // Open returns with the first block stored; the grid loads every row, so the peer's open
    // ends with the rest read too.
    const auto abrirTodo = [&] {
        previo = abrir();
        previo->RecordCount();
    };

    // Loading.
    // A grid keeps the rows it shows until the next ones are read; the open alone keeps its last
    // result the same way, so both read into fresh memory and let the older rows go.
    grid::RejillaEsp g;
    Definir(g, "lineas", *db);
    Pares carga;
    const auto exigirFilas = [&](long long n, const char* lado) {
        if (n != filas) {
            std::fprintf(stderr, "the %s holds %lld rows of %d\n", lado, n, filas);
            std::exit(1);
        }
    };
    for (int i = 0; i < std::max(5, pares); ++i) {
        Par(carga, i, [&] {
            const double t = Medir([&] {
                auto rs = abrir();
                g.Cargar(rs, {}, {}, QVariant());
            });
            exigirFilas(g.Grid()->Rows() - 1, "grid");
            return t;
        }, [&] {
            const double t = Medir(abrirTodo);
            exigirFilas(previo->RecordCount(), "recordset");
            return t;
        });
    }
    carga.comprobado = true;
    Informar(QStringLiteral("Open + Cargar of %1 rows, 12 columns").arg(filas), QStringLiteral("Recordset::Open"), carga, 1.3);
    // The grid's own part, the open outside the clock, against the open.
    Informar(QStringLiteral("Cargar alone (the open outside)"), QStringLiteral("Recordset::Open"), Alternar(pares, [&] {
        auto rs = abrir();
        rs->RecordCount();
        return Medir([&] { g.Cargar(rs, {}, {}, QVariant()); });
    }, [&] { return Medir(abrirTodo); }), 0);
    previo.reset();
    grid::Rejilla* v = g.Grid();
    if (v->Rows() != filas + 1) {
        std::fprintf(stderr, "the grid shows %d rows\n", v->Rows() - 1);
        return 1;
    }

    // A cell edit and the row change that saves it, near the top and at the bottom.
    g.ModoBt(true);
    g.Enlazo = false;
    int vuelta = 0;
    auto editar = [&](int fila) {
        v->setRow(fila);
        v->setCol(8);
        const QString texto = QStringLiteral("editada %1").arg(++vuelta);
        return Medir([&] {
            v->Modelo().setData(v->Modelo().index(fila - 1, 7), texto, Qt::EditRole);
            v->setRow(fila + 1);
        });
    };
    // The time of an edit must not grow with the row: a ratio near 1 or below.
    Informar(QStringLiteral("edit + row change at row %1").arg(filas - 1), QStringLiteral("at row 10"),
             Alternar(pares, [&] { return editar(filas - 1); }, [&] { return editar(10); }), 0);
    // The last pair's edit at the bottom came just before its edit at row 10.
    if (db->ObtenerDato("lineas", "Id", QStringLiteral("L%1").arg(filas - 1, 6, 10, QChar(u'0')), "Nota") !=
        QStringLiteral("editada %1").arg(vuelta - 1)) {
        std::fprintf(stderr, "the edit was not saved\n");
        return 1;
    }
    g.ModoBt(false);

    // Filter and sort: the grid's reload against the recordset's own work.
    const QString criterio = QStringLiteral("Nombre LIKE '%culo 1%'");
    auto rsSolo = abrir();
    Pares filtro = Alternar(pares, [&] {
        g.RsRejilla()->setFilter(int(ado::adFilterNone));
        return Medir([&] {
            g.RsRejilla()->setFilter(criterio);
            g.CargarRejilla(false);
        });
    }, [&] {
        rsSolo->setFilter(int(ado::adFilterNone));
        return Medir([&] { rsSolo->setFilter(criterio); });
    });
    if (v->Rows() - 1 != rsSolo->RecordCount()) {
        std::fprintf(stderr, "the filtered grid shows %d rows, the filter %lld\n", v->Rows() - 1, rsSolo->RecordCount());
        return 1;
    }
    filtro.comprobado = true;  // both end with the same rows (checked just above)
    Informar(QStringLiteral("filter panel (Filter + reload, %1 rows left)").arg(rsSolo->RecordCount()), QStringLiteral("Filter alone"),
             filtro, 1.5);
    g.QuitarFiltro();
    rsSolo->setFilter(int(ado::adFilterNone));
    v->setRow(1);
    v->setCol(5);
    Informar(QStringLiteral("sort button (Sort + reload)"), QStringLiteral("Sort alone"), Alternar(pares, [&] {
        g.RsRejilla()->setSort(QString());
        return Medir([&] { g.OrdenarColumna(1); });
    }, [&] {
        rsSolo->setSort(QString());
        return Medir([&] { rsSolo->setSort(QStringLiteral("Precio DESC")); });
    }), 2.0);

    // Export: the grid's rows through the workbook layer, against writing the same cells.
    g.RsRejilla()->setSort(QString());
    QTemporaryDir tmp;
    // No target of its own: what the export adds to writing the cells.
    Informar(QStringLiteral("export"), QStringLiteral("the workbook layer writing the cells"), Alternar(pares, [&] {
        return Medir([&] { g.ExportarExcel(); });
    }, [&] {
        auto copia = g.RsRejilla()->copy(true);
        return Medir([&] {
            xl::Application x;
            auto libro = x.workbooks().add();
            auto hoja = libro.worksheets().item(1);
            auto campos = copia->Fields();
            const int nc = campos.Count();
            for (int c = 0; c < nc; ++c) hoja.cells(1, c + 1).setValue(Variant(campos.Item(c).Name().toUpper()));
            int fila = 2;
            for (copia->MoveFirst(); !copia->isEOF(); copia->MoveNext(), ++fila)
                for (int c = 0; c < nc; ++c) {
                    const Variant val = campos.Item(c).Value();
                    if (!val.isNull()) hoja.cells(fila, c + 1).setValue(val);
                }
            libro.saveAs(tmp.filePath(QStringLiteral("solo.xlsx")));
            libro.close(false);
            x.quit();
        });
    }), 0);

    // Import: a sheet of new rows into an empty table, against one INSERT of the same rows.
    {
        xl::Application x;
        auto libro = x.workbooks().add();
        auto hoja = libro.worksheets().item(1);
        hoja.setName(QStringLiteral("importados"));
        for (int c = 0; c < kCampos.size(); ++c) hoja.cells(1, c + 1).setValue(Variant(kCampos[c]));
        for (int r = 0; r < importadas; ++r) {
            const QString id = QStringLiteral("M%1").arg(r + 1, 6, 10, QChar(u'0'));
            const QList<Variant> fila = {Variant(id), Variant(QStringLiteral("D1")), Variant(QStringLiteral("Art ") + id),
                                         Variant(r % 97), Variant(r * 1.5), Variant(r * 2.0),
                                         Variant(QStringLiteral("2024/05/01")), Variant(QStringLiteral("n'o")),
                                         Variant(QStringLiteral("B1")), Variant(QStringLiteral("LT1")), Variant(r % 5),
                                         Variant(r % 2)};
            for (int c = 0; c < fila.size(); ++c) hoja.cells(r + 2, c + 1).setValue(fila[c]);
        }
        respuestas->archivo = tmp.filePath(QStringLiteral("importados.xlsx"));
        libro.saveAs(respuestas->archivo);
        libro.close(false);
        x.quit();
    }
    grid::RejillaEsp gi;
    CrearTabla(*db, "importados", 0);
    Definir(gi, "importados", *db);
    auto vacia = db->OpenRS(QStringLiteral("SELECT * FROM importados"));
    gi.Cargar(vacia, {}, {}, QVariant());
    QString insert = QStringLiteral("INSERT INTO importados VALUES ");
    for (int r = 0; r < importadas; ++r) {
        const QString id = QStringLiteral("M%1").arg(r + 1, 6, 10, QChar(u'0'));
        insert += QStringLiteral("%1('%2', 'D1', 'Art %2', %3, %4, %5, '2024-05-01', 'n''o', 'B1', 'LT1', %6, %7)")
                      .arg(r ? QStringLiteral(", ") : QString())
                      .arg(id)
                      .arg(r % 97)
                      .arg(r * 1.5)
                      .arg(r * 2.0)
                      .arg(r % 5)
                      .arg(r % 2);
    }
    const auto contar = [&] {
        if (db->ObtenerDato("SELECT COUNT(*) AS n FROM importados", "", "", "n") != QString::number(importadas)) {
            std::fprintf(stderr, "the import left %s rows\n", qPrintable(db->ObtenerDato("SELECT COUNT(*) AS n FROM importados", "", "", "n")));
            std::exit(1);
        }
    };
    // contar ends the run unless each side leaves every row.
    Pares importar = Alternar(pares, [&] {
        Ejecutar(*db, "TRUNCATE TABLE importados");
        const double t = Medir([&] { gi.ImportarExcel(); });
        contar();
        return t;
    }, [&] {
        Ejecutar(*db, "TRUNCATE TABLE importados");
        const double t = Medir([&] { Ejecutar(*db, insert); });
        contar();
        return t;
    });
    importar.comprobado = true;
    Informar(QStringLiteral("import of %1 rows").arg(importadas), QStringLiteral("one multi-row INSERT"), importar, 3.0);
    QuestionSeam::install(nullptr);
    Ejecutar(*db, "DROP DATABASE bench_rejilla");
    return 0;
}
