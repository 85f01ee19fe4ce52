#pragma once
// What the item-dialog benchmarks share: a starter text form's document window on a new saved
// header, a dialog loaded as the Items button loads it, a session without questions, and the
// rounds of a measure against the mariadb client with their median and spread.
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "BenchRespuestas.h"
#include "BenchServer.h"
#include "BotonesStandard.h"
#include "ConsultaDetalle.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "QuestionSeam.h"
#include "SentenciasDefinicion.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "cAplicacion.h"
#include "frmDocumentosES.h"

namespace telvar::bench {

// The dialogs' benches share their sizes: lookups per round, lines of the saved document, rounds.
constexpr int kVueltas = 200;
constexpr int kLineas = 500;
constexpr int kRondas = 5;

// Products in the bench database (the first argument may change it) and the code of the i-th lookup.
inline int productos = 200000;
inline QString Codigo(int i) { return QStringLiteral("P%1").arg(1 + (i * 7919) % productos); }

[[noreturn]] inline void Fallo(const char* que, const QString& codigo) {
    std::fprintf(stderr, "%s failed: %s\n", que, qPrintable(codigo));
    std::exit(5);
}

// The session of the measured road on `db`: workstation 1, this month open (another date asks
// for a permission on every new line), no questions, every authorisation declined (as a user
// without the permission), views and the document window registered.
inline void SesionDialogos(dbaccess::TsrADO& db, const QString& carpeta) {
    QuestionSeam::install(std::make_shared<SinPreguntas>());
    UserSettings::setStoreFolder(carpeta);
    Sesion().fmED = &db;
    Sesion().mesACT = QDate::currentDate().toString(QStringLiteral("yyMM"));
    Sesion().puesto = 1;
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(db);
    engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString&, TsrParametros*, ado::RecordsetPtr*) { return false; });
    dataforms::NuevaVistasAPP();
    documents::frmDocumentosES::Registrar();
}

// The document window of a starter form on a new saved header, as the menu opens it: a text
// definition of the resources, else the company's own definition tables.
class Documento {
public:
    Documento(dbaccess::TsrADO& ed, const QString& codigo, const QString& item, const QString& carpeta) {
        QFile recurso(QStringLiteral(":/recursos/FORMS%1/%2.txt").arg(codigo.mid(1, 2), codigo));
        QString ruta;
        if (recurso.open(QIODevice::ReadOnly)) {
            ruta = carpeta + u'/' + codigo + QStringLiteral(".txt");
            QFile copia(ruta);
            if (!copia.open(QIODevice::WriteOnly)) Fallo("the form's text", codigo);
            copia.write(recurso.readAll());
        }
        test::FormRow fila = test::formRow(codigo, item, codigo);
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        f->CN = ed.CN();
        if (!f->CargarConf(codigo, ruta)) Fallo("the form's load", codigo);
        app_.FormLoad = f;
        Sesion().objAplicacion = &app_;
        w = std::make_unique<documents::frmDocumentosES>();
        if (w->Cancelado()) Fallo("the window's load", codigo);
        w->Botones()->cmdBD_Click(4);
        if (!w->Botones()->EsNuevo()) Fallo("the new header", codigo);
        if (!w->Botones()->Guardar()) Fallo("the header's save", codigo + u' ' + ed.LastErrorDesc());
        w->Botones()->Editar();
    }
    QString Llave() const { return w->Botones()->Llave().toText(); }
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
    std::unique_ptr<documents::frmDocumentosES> w;

private:
    appdef::cAplicacion app_;
};

// After a save the button reads the saved line again (by its key, as the client's counter
// gives it: the document's key, "-" and LAST_INSERT_ID()) with the keys of all lines in one
// statement, and the document's totals.
inline QString Relectura(const Documento& doc, const char* campo, const char* encabezado, const char* llave) {
    const ado::RecordsetPtr lineas = doc.w->Botones()->cr2();
    QStringList columnas;
    for (int i = 0; i < lineas->Fields().Count(); ++i) columnas << lineas->Fields()[i].Name();
    // A detail read in the read-only mode is read back in it, as the button does.
    bool enLectura = false;
    const QString detalle = dataforms::SentenciasDefinicion::SinLectura(lineas->Source(), &enLectura);
    auto q = engine::ConsultaLineaDetalle(detalle, columnas, QLatin1String(campo));
    if (!q) Fallo("the line's statement", doc.w->FrmCfg->CodForm);
    q->replace(QStringLiteral(" = ? UNION ALL "), QStringLiteral(" = CONCAT('%1-', LAST_INSERT_ID()) UNION ALL ").arg(doc.Llave()));
    if (enLectura) *q = dataforms::SentenciasDefinicion::EnLectura(*q);
    return *q + QStringLiteral(";\nSELECT SubTotal, IVA, TotalDoc FROM %1 WHERE %2 = '%3';\n")
                    .arg(QLatin1String(encabezado), QLatin1String(llave), doc.Llave());
}

// The lines a save left on a document: how many, and their products and quantities in order.
inline QString LineasGuardadas(dbaccess::TsrADO& db, const char* tabla, const QString& llave) {
    return Valor(db, QStringLiteral("SELECT CONCAT(COUNT(*), '|', IFNULL(SUM(CRC32(CONCAT_WS('/', CodProducto, Cant))), 0)) FROM %1 "
                                    "WHERE DocRelacionado = '%2'")
                         .arg(QLatin1String(tabla), llave));
}

// `rondas` alternated pairs of the program's side and the client's side (the order switched each
// pair), `antes` run before each side (outside the time), `huella`, when given, after each: what
// every side left must match; `filas`, when given, the rows the program read in its round, which
// must be the rows the client's statements printed; prints both medians, the median ratio with the pairs' lowest and
// highest, the target (a lookup's unless `objetivo` says otherwise) and the load.
inline void Medir(const char* que, int rondas, const std::function<void()>& programa, const QString& base, const QString& sql,
                  const std::function<void()>& antes = {}, double objetivo = kObjetivoConsulta,
                  const std::function<QString()>& huella = {}, const std::function<long long()>& filas = {}) {
    // TELVAR_BENCH_ONLY=text runs only the measures whose name holds it (one measure under a profiler).
    if (const char* solo = std::getenv("TELVAR_BENCH_ONLY"); solo && !QString::fromLatin1(que).contains(QLatin1String(solo))) return;
    // TELVAR_BENCH_PAIRS=n takes more pairs: a save's pairs spread widely, and five leave its
    // median to chance.
    const int minimo = std::max(5, qEnvironmentVariableIntValue("TELVAR_BENCH_PAIRS"));
    Pares pares;
    Huellas huellas;
    const auto comprobar = [&](const char* lado) {
        if (huella && !huellas(huella())) {
            std::fprintf(stderr, "%s: the %s left other rows than the first side (%s)\n", que, lado, qPrintable(huellas.Primera()));
            std::exit(1);
        }
    };
    long long filasCliente = -1;
    const auto mismasFilas = [&](const char* lado, long long n) {
        if (!filas) return;
        if (filasCliente >= 0 && n != filasCliente) {
            std::fprintf(stderr, "%s: the %s read %lld rows, the other side %lld\n", que, lado, n, filasCliente);
            std::exit(1);
        }
        filasCliente = n;
    };
    double cpu = 0;
    for (int i = 0; i < std::max(minimo, rondas); ++i) {
        double p = 0, c = 0;
        const auto nuestro = [&] {
            if (antes) antes();
            timespec t0, t1;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
            p = Tiempo(programa);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
            cpu += (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
            comprobar("program");
            if (filas) mismasFilas("program", filas());
        };
        const auto cliente = [&] {
            if (antes) antes();
            long long n = 0;
            c = Cliente(base, sql, &n);
            comprobar("client");
            mismasFilas("client", n);
        };
        if (ParPrimero(i)) cliente(), nuestro();
        else nuestro(), cliente();
        Agregar(pares, p, c, ParPrimero(i));
    }
    pares.comprobado = huella || filas;
    Informar(QString::fromUtf8(que), QStringLiteral("mariadb client"), pares, objetivo);
    // The program's own share: its thread's processor time (the rest is waiting for the server).
    std::printf("%-40s program's processor time %.3f s a round\n", "", cpu / double(pares.razon.size()));
    std::fflush(stdout);
}

// 200 lookups of a dialog (EstaEnLista) against their statements in the client.
// `unaFila`: the client's statements are the lookups alone, a row each, so both sides read as
// many rows as codes were found.
template <class D>
void Busquedas(const char* que, D& d, int rondas, const QString& base, const std::function<QString(int)>& codigo,
               const std::function<QString(int)>& sentencias, bool unaFila = false) {
    QString sql;
    for (int i = 0; i < kVueltas; ++i) sql += sentencias(i);
    long long halladas = 0;
    Medir(que, rondas, [&] {
        halladas = 0;
        for (int i = 0; i < kVueltas; ++i) {
            QString cod = codigo(i);
            if (!d.EstaEnLista(cod)) Fallo(que, cod);
            ++halladas;
        }
    }, base, sql, {}, kObjetivoConsulta, {}, unaFila ? std::function<long long()>([&] { return halladas; }) : nullptr);
}

}  // namespace telvar::bench
