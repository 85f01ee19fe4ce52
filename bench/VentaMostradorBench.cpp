// A whole counter sale, eight counters at once, on a starter company with 20,000 products: at each
// counter a quotation begun on the counter sale screen ("Nuevo", the general customer), three
// products typed in the code box with Enter and added with F3, approved with Ctrl+F5 in the
// approval dialog ("Aprobar Documento"), then invoiced from "Generar ventas de cotizaciones" (its
// number typed, Enter, F11): the windows' own classes, each counter a process of its own with its
// own connection and workstation, as cashiers are. The peer is a minimal client on plain
// connections writing the same rows (registry row, numbers, header, lines, approval, sale, marks)
// with the fewest statements; every round's rows of both sides are compared. Printed: the
// statements a sale sends and the server's time on them (the general and slow logs, one counter
// alone); then, with the server reached directly and across a link of 0.4 and 2 ms round trip (a
// relay the bench makes on loopback), one counter alone and eight at once: the sale's median (and
// at eight its 99th percentile) over the round's sales, as pairs of rounds alternated, and the
// round trips a sale makes on each side.
// Run it with scripts/bench mostradores_bench [sales per counter] [pairs] (a private server,
// Release build). TELVAR_BENCH_SENTENCIAS=1 writes to the standard error what each side sent and
// the server's time on each statement.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <string>
#include <sys/stat.h>

#include "BarraEstado.h"
#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "BotonesStandard.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionApp.h"
#include "SqlText.h"
#include "SesionPrg.h"
#include "SourceRelay.h"
#include "TsrParametro.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "VentasVentana.h"
#include "cAplicacion.h"
#include "cFormulario.h"
#include "cModulo.h"
#include "dlgAP.h"
#include "frmDocEnt.h"
#include "frmDocumentosES.h"

using namespace telvar;
using namespace telvar::bench;

namespace {

const QString kBase = QStringLiteral("bench_mostradores");
const QString kVendedor = QStringLiteral("1000000005");  // the starter's salesperson
const QString kCliente = QStringLiteral("222222222222");  // the starter's general customer
constexpr int kMostradores = 8;
constexpr int kProductos = 20000;
constexpr int kPorVenta = 3;
constexpr int kRegistradas = 3;  // the logged pass's counted sales, and as many timed

[[noreturn]] void Fallo(const char* que, const QString& detalle = QString()) {
    std::fprintf(stderr, "%s failed %s\n", que, qPrintable(detalle));
    std::exit(5);
}

// The k-th product of sale `v` at counter `h`: counters sell different products, as most do.
QString Codigo(int h, int v, int k) { return QStringLiteral("P%1").arg(1 + ((h * 1000 + v) * kPorVenta + k) * 7 % kProductos); }

// The day of round `r` (its last two digits): a day's rows are its rounds'. The peer's keys take
// the whole number, so that a day's rounds never meet.
QDate Dia(int r) { return QDate(2026, 3, 1 + r % 100); }

// --- One counter of ours: the windows as a cashier uses them ---

int Mostrador(int puesto, int ventas, int ronda, bool pausa) {
    QTemporaryDir carpeta;
    qputenv("TELVAR_HOME", carpeta.path().toLocal8Bit());
    auto db = Abrir(kBase);
    if (!db) Fallo("the counter's connection");
    // Every question of the road is answered: OK to the approval's notice, no to printing.
    ResponderSi(QString(), false, {QStringLiteral("Se ha generado")});
    BarraEstado barra{4};
    GeneralPRG::RegistrarBarraEstado(&barra);
    UserSettings::setStoreFolder(carpeta.filePath(QStringLiteral("ajustes")));
    auto& s = Sesion();
    s.fmED = db.get();
    s.mesACT = QStringLiteral("2603");
    s.periodo = QStringLiteral("2026");
    s.puesto = puesto;
    s.caja = 1;
    s.sucursal = 1;
    s.nivelUsuario = 5;
    s.fechaProg = VbDate::fromQDate(Dia(ronda));
    s.usuario = kVendedor;
    // A store's photos' folder sits in one made long before its sales. In a folder just made the
    // listing of the photos is not trusted (a change within two seconds may leave its time as it
    // was): every product would list it again and wake the reader, and a round's sales all fall
    // within two seconds of the counter's start.
    const QString fotos = carpeta.filePath(QStringLiteral("fotos"));
    QDir().mkpath(fotos);
    const timespec ayer[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 86400, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(fotos).constData(), ayer, 0);
    s.rutaFotos = fotos + QStringLiteral("/Imagenes");
    s.dialogoParametros = [](TsrParametros& p) {
        if (TsrParametro* c = p.Buscar(QStringLiteral("CodigoCliente"))) c->setValor(Variant(kCliente));
        if (TsrParametro* c = p.Buscar(QStringLiteral("Cant"))) c->setValor(Variant(QStringLiteral("2")));
        return true;
    };
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*db);
    engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                     QString&, TsrParametros*, ado::RecordsetPtr*) { return true; });
    dataforms::NuevaVistasAPP();
    documents::frmDocumentosES::Registrar();
    documents::dlgAP::Registrar();
    sales::InstalarVentas();
    appdef::cAplicacion app;
    auto prms = std::make_shared<TsrParametros>();
    prms->Add(QStringLiteral("DISTINGUIR_NAL_IMP"), QStringLiteral("LOGICO"), QString(), Variant(), QString(), Variant(0));
    prms->Add(QStringLiteral("MaxDesNal"), QStringLiteral("NUMERO"), QString(), Variant(), QString(), Variant(0.1));
    app.setParametrosAPP(prms);
    s.objAplicacion = &app;

    // Ventas > "Venta de mostrador" on quotations.
    auto f = std::make_shared<appdef::cFormulario>();
    f->CodForm = QStringLiteral("C0320");
    f->Titulo = QStringLiteral("Venta de mostrador");
    f->SeccionM().PermitirADD = f->SeccionM().PermitirEDIT = true;
    f->SeccionD().PermitirADD = f->SeccionD().PermitirDELETE = true;
    f->prmts = std::make_shared<TsrParametros>();
    f->prmts->Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(QStringLiteral("CT")));
    app.FormLoad = f;
    sales::frmDocEnt mostrador;
    if (mostrador.Cancelado) Fallo("the counter screen's load");
    mostrador.resize(1280, 800);
    mostrador.show();

    // Ventas > "Generar ventas de cotizaciones".
    test::FormRow fila = test::formRow(QStringLiteral("P0305"), QStringLiteral("03.1.11"), QStringLiteral("Generar ventas de cotizaciones"));
    appdef::Sesion().FormsRS = test::formsList({fila});
    auto g = std::make_shared<appdef::cFormulario>();
    g->CN = db->CN();
    if (!g->CargarConf(QStringLiteral("P0305"), QString())) Fallo("the invoicing form's load");
    app.FormLoad = g;
    documents::frmDocumentosES generar;
    if (generar.Cancelado() || !generar.TxtNumeroCT()) Fallo("the invoicing window's load");
    generar.show();
    QCoreApplication::processEvents();

    // Ready; the parent starts every counter at once.
    std::printf("listo\n");
    std::fflush(stdout);
    std::string linea;
    if (!std::getline(std::cin, linea)) return 1;

    QLineEdit* codigo = mostrador.txtCodigo();
    for (int v = 0; v < ventas; ++v) {
        QElapsedTimer reloj;
        reloj.start();
        const double cpu0 = CpuProceso();
        std::vector<double> pasos;
        const auto paso = [&] { pasos.push_back(reloj.nsecsElapsed() / 1e6); };
        mostrador.BarraH1()->EnviarClick(1);
        const QString id = mostrador.Documento().IdDocumento;
        if (id.isEmpty()) Fallo("the new quotation");
        paso();
        for (int k = 0; k < kPorVenta; ++k) {
            codigo->setFocus();
            codigo->selectAll();
            QTest::keyClicks(codigo, Codigo(puesto, v, k));
            QTest::keyClick(codigo, Qt::Key_Return);
            QTest::keyClick(codigo, Qt::Key_F3);
        }
        paso();
        // Ctrl+F5: the approval dialog, its button, then closed.
        bool aprobada = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<documents::dlgAP*>(QApplication::activeModalWidget());
            if (!d) Fallo("the approval dialog");
            QTest::mouseClick(d->cmdAprobar(), Qt::LeftButton);
            aprobada = true;
            d->accept();
        });
        QTest::keyClick(codigo, Qt::Key_F5, Qt::ControlModifier);
        if (!aprobada) Fallo("the approval");
        paso();
        // The invoice: the quotation's number as the counter's screen shows it ("CT # 0000012"), Enter, F11.
        const QString shown = mostrador.LblEnc(0)->text();
        const QString numero = shown.section(QStringLiteral(" # "), 1).trimmed();
        if (numero.isEmpty()) Fallo("the quotation's number on the screen", shown);
        QLineEdit* caja = generar.TxtNumeroCT();
        caja->setFocus();
        caja->selectAll();
        QTest::keyClicks(caja, numero);
        QTest::keyClick(caja, Qt::Key_Return);
        if (generar.Botones()->IdRS.toText() != id) Fallo("the quotation's search", id);
        QTest::keyClick(caja, Qt::Key_F11);
        const double t = reloj.nsecsElapsed() / 1e9;
        // Seconds, processor seconds, then the milliseconds at which the quotation was made, its
        // lines added and it was approved.
        std::printf("venta %.6f %.6f %s %.1f %.1f %.1f\n", t, CpuProceso() - cpu0, qPrintable(id), pasos[0], pasos[1], pasos[2]);
        std::fflush(stdout);
        // The logged pass starts its logs after a first sale has prepared what is kept.
        if (pausa && (v == 0 || v == ventas / 2) && !std::getline(std::cin, linea)) return 1;
    }
    return 0;
}

// --- One counter of the minimal client: the same rows, the fewest statements ---

int Cliente(int puesto, int ventas, int ronda, bool pausa) {
    auto db = Abrir(kBase);
    if (!db) Fallo("the client's connection");
    std::printf("listo\n");
    std::fflush(stdout);
    std::string linea;
    if (!std::getline(std::cin, linea)) return 1;
    const QString fecha = ado::sqlLiteral(Dia(ronda).toString(Qt::ISODate));
    const auto correr = [&](const QString& sql) {
        if (!db->ExecuteSQL(sql)) Fallo("the client's statement", sql + u'\n' + db->LastErrorDesc());
    };
    for (int v = 0; v < ventas; ++v) {
        QElapsedTimer reloj;
        reloj.start();
        const double cpu0 = CpuProceso();
        // The quotation: its registry row and number, the header.
        const QString ct = QStringLiteral("'M%1-%2-%3'").arg(ronda).arg(puesto).arg(v);
        const QString fv = QStringLiteral("'N%1-%2-%3'").arg(ronda).arg(puesto).arg(v);
        correr("START TRANSACTION");
        correr("INSERT INTO documentos (IdDocumento, Tabla) VALUES (" + ct + ", 'documentossalida')");
        correr("UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) WHERE Comprobante = 'CT' AND "
               "Sucursal = 1");
        correr("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
               "Vendedor, Sincronizado) VALUES (" + ct + ", 'CT', LAST_INSERT_ID(), " + fecha + ", '2603', " +
               QString::number(puesto) + ", '" + kCliente + "', 1, '" + kVendedor + "', 0)");
        correr("COMMIT");
        // Each product: its name, price and stock shown, then its line.
        for (int k = 0; k < kPorVenta; ++k) {
            const QString c = ado::sqlLiteral(Codigo(puesto, v, k));
            auto p = db->OpenRS("SELECT p.NomProd, b.PrecioVenta01, t.PorIva FROM productos p JOIN preciob b ON b.CodProducto = "
                                "p.IdProd LEFT JOIN tarifas t ON t.IdTar = p.IVA WHERE p.IdProd = " + c);
            if (!p || p->isEOF()) Fallo("the client's product", c);
            const QString precio = p->Fields()[1].Value().toText();
            const QString iva = QString::number(p->Fields()[2].Value().cDbl() / 100.0);
            auto e = db->OpenRS("SELECT Puesto, EntPAP - SalPAP FROM existencias WHERE Mes = '2603' AND CodProducto = " + c);
            if (!e || e->isEOF()) Fallo("the client's stock", c);
            correr("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva) VALUES "
                   "(CONCAT(" + ct + ", '-', " + QString::number(k + 1) + "), " + ct + ", " + QString::number(k + 1) + ", " + c +
                   ", 2, " + precio + ", 0, " + iva + ")");
        }
        // The approval.
        correr("UPDATE documentossalida SET Aprobado = -1 WHERE IdDocSal = " + ct);
        // The invoice: number, registry row, header, the quotation's mark, the lines.
        correr("START TRANSACTION");
        correr("INSERT INTO documentos (IdDocumento, Tabla) VALUES (" + fv + ", 'documentossalida')");
        correr("UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) WHERE Comprobante = 'FV' AND "
               "Sucursal = 1");
        correr("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
               "Vendedor, Sincronizado, Plazo, NumeroRef, DocumentoOrigen) VALUES (" + fv + ", 'FV', LAST_INSERT_ID(), " + fecha +
               ", '2603', " + QString::number(puesto) + ", '" + kCliente + "', 1, '" + kVendedor + "', 0, 0, '', " + ct + ")");
        correr("UPDATE documentossalida SET Sincronizado = -1, IdDocOS = " + fv + " WHERE IdDocSal = " + ct);
        correr("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva, DesSinExis, "
               "Faltante) SELECT CONCAT(" + fv + ", '-', Orden), " + fv + ", Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva, 0, 0 "
               "FROM itemssalidas WHERE DocRelacionado = " + ct);
        correr("COMMIT");
        std::printf("venta %.6f %.6f %s\n", reloj.nsecsElapsed() / 1e9, CpuProceso() - cpu0, qPrintable(ct));
        std::fflush(stdout);
        if (pausa && (v == 0 || v == ventas / 2) && !std::getline(std::cin, linea)) return 1;
    }
    return 0;
}

// --- The parent ---

// What a round's sales left, told apart by their date: documents by type with their state and
// totals, their lines, and how the stock moved. Keys, numbers and line order are each side's own.
QString Huella(dbaccess::TsrADO& db, int ronda) {
    const QString f = ado::sqlLiteral(Dia(ronda).toString(Qt::ISODate));
    return Valor(db, "SELECT CONCAT_WS('|', COUNT(*), SUM(TipoDocumento = 'CT' AND Aprobado = -1 AND Sincronizado = -1 AND "
                     "IdDocOS IS NOT NULL), SUM(TipoDocumento = 'FV' AND DocumentoOrigen IS NOT NULL), SUM(CRC32(CONCAT_WS('/', "
                     "TipoDocumento, Puesto, CodTercero, FormaPago, Vendedor, SubTotal, IVA, TotalDoc)))) FROM documentossalida "
                     "WHERE Fecha = " + f) +
           u'#' +
           Valor(db, "SELECT CONCAT_WS('|', COUNT(*), SUM(CRC32(CONCAT_WS('/', d.TipoDocumento, d.Puesto, i.CodProducto, i.Cant, "
                     "i.ValorUnit, i.DtoDir, i.Iva, IFNULL(i.DesSinExis, 0), IFNULL(i.Faltante, 0))))) FROM itemssalidas i JOIN "
                     "documentossalida d ON d.IdDocSal = i.DocRelacionado WHERE d.Fecha = " + f);
}

struct Ronda {
    std::vector<double> ventas, cpu;
    std::vector<double> pasos[3];  // ms into the sale: quotation made, lines added, approved
    double pared = 0;
};

// A round: `puestos` processes of `modo`, started together once each is ready, reaching the
// server at `puerto` (the server's or a relay's). `relevo`, when given, tells the round trips
// the round's sales made (from every counter's start to its last sale).
Ronda Correr(const char* modo, int ventas, int ronda, int puestos, int puerto, const test::SourceRelay* relevo = nullptr,
             long long* idasVueltas = nullptr) {
    std::vector<std::unique_ptr<QProcess>> hijos;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("TELVAR_DB_PORT"), QString::number(puerto));
    for (int h = 1; h <= puestos; ++h) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setProcessEnvironment(entorno);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(modo), QString::number(h), QString::number(ventas), QString::number(ronda)});
        hijos.push_back(std::move(p));
    }
    for (auto& p : hijos) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(300000)) Fallo("a counter's start", QString::fromLatin1(modo));
        if (p->readLine().trimmed() != "listo") Fallo("a counter's start", QString::fromLatin1(modo));
    }
    Ronda r;
    const long long antes = relevo ? relevo->roundTrips() : 0;
    QElapsedTimer reloj;
    reloj.start();
    for (auto& p : hijos) p->write("go\n");
    // Each counter's sales as they come; the round trips are counted before the processes close.
    for (auto& p : hijos) {
        int vistas = 0;
        while (vistas < ventas) {
            while (!p->canReadLine())
                if (!p->waitForReadyRead(600000)) Fallo("a counter", QString::fromLatin1(modo));
            const QByteArray l = p->readLine().trimmed();
            if (!l.startsWith("venta ")) continue;
            ++vistas;
            const QList<QByteArray> c = l.split(' ');
            r.ventas.push_back(c.value(1).toDouble());
            r.cpu.push_back(c.value(2).toDouble());
            for (int k = 0; k < 3 && c.size() > 4 + k; ++k) r.pasos[k].push_back(c.value(4 + k).toDouble());
        }
    }
    r.pared = reloj.nsecsElapsed() / 1e9;
    if (relevo && idasVueltas) *idasVueltas = relevo->roundTrips() - antes;
    for (auto& p : hijos) {
        p->closeWriteChannel();
        if (!p->waitForFinished(600000) || p->exitCode() != 0) Fallo("a counter", QString::fromLatin1(modo));
    }
    if (int(r.ventas.size()) != puestos * ventas) Fallo("the round's sales", QString::number(r.ventas.size()));
    return r;
}

// What a round added to a day's digest: the digest's counts and sums are added up, so a day's
// rows after a round less its rows before are the round's.
QString Diferencia(const QString& despues, const QString& antes) {
    QStringList d;
    const QStringList a = QString(antes).replace(u'#', u'|').split(u'|'), b = QString(despues).replace(u'#', u'|').split(u'|');
    for (int i = 0; i < b.size(); ++i) d << QString::number(b[i].toLongLong() - a.value(i).toLongLong());
    return d.join(u'|');
}

double Percentil(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// What one counter alone sends a sale and what the server spends on it, after a first sale (which
// prepares what the counter keeps): the general log's statements over `ventas` sales, then the slow
// log's time over `ventas` more with the general log off, since it also writes every statement a
// routine or trigger runs and so weighs on their time (every statement is slow-logged: a session
// takes slow_query_log and long_query_time when it connects, so the slow log is on before the
// counter starts). The server's settings are put back after.
struct Registro {
    double sentencias = 0, ms = 0;
};
Registro Sentencias(dbaccess::TsrADO& servidor, const char* modo, int ventas, int ronda, QStringList* muestra) {
    const QString antes = Valor(servidor, "SELECT CONCAT_WS('|', @@GLOBAL.slow_query_log, @@GLOBAL.long_query_time, "
                                          "QUOTE(@@GLOBAL.log_output), QUOTE(@@GLOBAL.log_slow_disabled_statements))");
    const QStringList previo = antes.split(u'|');
    if (previo.size() != 4) Fallo("the server's log settings", antes);
    Ejecutar(servidor, "SET GLOBAL general_log = 0");
    Ejecutar(servidor, "TRUNCATE TABLE mysql.general_log");
    Ejecutar(servidor, "SET GLOBAL log_output = 'TABLE'");
    // A statement's time includes what its triggers and functions run.
    Ejecutar(servidor, "SET GLOBAL log_slow_disabled_statements = 'sp'");
    Ejecutar(servidor, "SET GLOBAL long_query_time = 0");
    Ejecutar(servidor, "SET GLOBAL slow_query_log = 1");
    const QString yo = servidor.ConectionID();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(modo), QStringLiteral("1"), QString::number(2 * ventas + 1),
                                                      QString::number(ronda), QStringLiteral("pausa")});
    const auto linea = [&] {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(120000)) Fallo("the logged counter");
        return p.readLine();
    };
    linea();
    p.write("go\n");
    if (!linea().startsWith("venta ")) Fallo("the logged counter's first sale");
    Ejecutar(servidor, "SET GLOBAL general_log = 1");
    p.write("go\n");
    for (int v = 0; v < ventas; ++v)
        if (!linea().startsWith("venta ")) Fallo("the logged counter's counted sales");
    Ejecutar(servidor, "SET GLOBAL general_log = 0");
    // A statement is slow-logged after its answer is sent, so the last one counted may land after
    // the TRUNCATE: the timed statements are those started after this moment.
    Ejecutar(servidor, "TRUNCATE TABLE mysql.slow_log");
    const QString desde = Valor(servidor, "SELECT CAST(UNIX_TIMESTAMP(NOW(6)) * 1000000 AS SIGNED)");
    if (desde.isEmpty()) Fallo("the server's clock");
    p.write("go\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0) Fallo("the logged counter");
    Ejecutar(servidor, "SET GLOBAL slow_query_log = 0");
    Ejecutar(servidor, "SET GLOBAL long_query_time = " + previo[1]);
    Ejecutar(servidor, "SET GLOBAL log_slow_disabled_statements = " + previo[3]);
    // What the client sends: statements, prepares and executions (a prepared statement's close
    // is no round trip). The bench's own connection and the Valor read between steps are left out.
    // The log also shows what the lines' triggers run (their CALL on the new row): not sent.
    const QString fuera = " AND argument NOT LIKE 'SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = %' AND argument NOT "
                          "LIKE 'SET GLOBAL %' AND argument NOT REGEXP '\\\\b(NEW|OLD)\\\\.'";
    const QString filtro = " FROM mysql.general_log WHERE command_type IN ('Query', 'Prepare', 'Execute') AND thread_id <> " + yo + fuera;
    const QString lento = " FROM mysql.slow_log WHERE thread_id <> " + yo + " AND UNIX_TIMESTAMP(start_time) * 1000000 >= " +
                          desde + QString(fuera).replace(QStringLiteral("argument"), QStringLiteral("sql_text"));
    Registro r;
    r.sentencias = Valor(servidor, "SELECT COUNT(*)" + filtro).toDouble() / ventas;
    // Whole microseconds: a decimal would come back in the regional form.
    r.ms = Valor(servidor, "SELECT CAST(IFNULL(SUM(TIME_TO_SEC(query_time)), 0) * 1000000 AS SIGNED)" + lento).toDouble() / 1000 / ventas;
    if (muestra) {
        // Every command of the counters' sessions by its kind, pings and connections among them.
        auto tipos = servidor.OpenRS("SELECT CONCAT(command_type, ' ', COUNT(*)) FROM mysql.general_log WHERE thread_id <> " + yo +
                                     " GROUP BY command_type");
        for (; tipos && !tipos->isEOF(); tipos->MoveNext()) *muestra << QStringLiteral("(all) ") + tipos->Fields()[0].Value().toText();
        auto rs = servidor.OpenRS("SELECT CONCAT(thread_id, ' ', command_type, ': ', LEFT(argument, 160))" + filtro + " ORDER BY event_time");
        if (!rs) Fallo("the general log");
        for (; !rs->isEOF(); rs->MoveNext()) *muestra << rs->Fields()[0].Value().toText();
        // The server's time of each statement, microseconds, in the order they ran.
        auto t = servidor.OpenRS("SELECT CONCAT(ROUND(TIME_TO_SEC(query_time) * 1e6), ' us: ', sql_text)" + lento +
                                 " ORDER BY start_time");
        if (!t) Fallo("the slow log");
        for (; !t->isEOF(); t->MoveNext()) *muestra << QStringLiteral("(server) ") + t->Fields()[0].Value().toText();
    }
    Ejecutar(servidor, "TRUNCATE TABLE mysql.general_log");
    Ejecutar(servidor, "TRUNCATE TABLE mysql.slow_log");
    Ejecutar(servidor, "SET GLOBAL log_output = " + previo[2]);
    Ejecutar(servidor, "SET GLOBAL slow_query_log = " + previo[0]);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray modo = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (modo == "--mostrador" || modo == "--cliente") {
        QApplication app(argc, argv);
        if (argc < 5) return 2;
        const int h = std::atoi(argv[2]), ventas = std::atoi(argv[3]), ronda = std::atoi(argv[4]);
        // The logged pass waits after its first sale and at its half: its counted and its timed sales.
        const bool pausa = argc > 5;
        return modo == "--mostrador" ? Mostrador(h, ventas, ronda, pausa) : Cliente(h, ventas, ronda, pausa);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int ventas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int pares = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench mostradores_bench)\n");
        return 1;
    }
    auto db = EmpresaNueva(*servidor, kBase);
    Ejecutar(*db, QStringLiteral("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) SELECT seq, CONCAT('Puesto ', seq), 1 "
                                 "FROM seq_1_to_%1").arg(kMostradores));
    Ejecutar(*db, "UPDATE productos SET CodBarras = CONCAT('S', IdProd)");
    ProductosDeMostrador(*db, kProductos);
    Ejecutar(*db, QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) SELECT p.seq, '2603', "
                                 "CONCAT('P', s.seq), 5000, 0 FROM seq_1_to_%1 s CROSS JOIN seq_6_to_%2 p")
                      .arg(kProductos)
                      .arg(kMostradores));
    Ejecutar(*db, "ANALYZE TABLE productos, preciob, costos, existencias");

    // Statements a sale, each side alone (rounds 20 and 21 are the logged ones).
    QStringList nuestras, delPar;
    const Registro sNuestro = Sentencias(*servidor, "--mostrador", kRegistradas, 20, &nuestras);
    const Registro sPar = Sentencias(*servidor, "--cliente", kRegistradas, 21, &delPar);
    if (qEnvironmentVariableIsSet("TELVAR_BENCH_SENTENCIAS")) {
        for (const QString& s : nuestras) std::fprintf(stderr, "%s\n", qPrintable(s));
        for (const QString& s : delPar) std::fprintf(stderr, "(client) %s\n", qPrintable(s));
    }
    // Two documents a sale: the first, the counted and the timed ones.
    if (Huella(*db, 20).section(u'#', 0, 0).section(u'|', 0, 0) != QString::number(2 * (1 + 2 * kRegistradas)))
        Fallo("the logged sales", Huella(*db, 20));
    std::printf("%-44s %.1f statements a sale, the minimal client %.1f; target <= 60: %s\n", "counter sale, one counter alone",
                sNuestro.sentencias, sPar.sentencias, sNuestro.sentencias <= 60 ? "met" : "NOT met");
    std::printf("%-44s %.2f ms server time a sale, the minimal client %.2f\n", "counter sale, one counter alone", sNuestro.ms, sPar.ms);

    // Each side's rounds on days of their own, measured as what a round added to its day.
    std::map<int, Huellas> huellas;  // by the counters at once
    int rondas = 0;
    const int puerto = Env("TELVAR_DB_PORT").toInt();
    for (const double ms : {0.0, 0.4, 2.0}) {
        std::unique_ptr<test::SourceRelay> relevo =
            ms > 0 ? std::make_unique<test::SourceRelay>(QStringLiteral("127.0.0.1"), Env("TELVAR_DB_HOST"), puerto, ms) : nullptr;
        const QString enlace = ms > 0 ? QStringLiteral("across a %1 ms link").arg(ms, 0, 'f', 1) : QStringLiteral("on loopback");
        for (const int puestos : {1, kMostradores}) {
            Pares mediana, p99;
            std::vector<double> idas, idasPar;
            for (int i = 0; i < pares; ++i) {
                Ronda nuestra, suya;
                const auto lado = [&](const char* modo, int dia, Ronda& ronda, std::vector<double>& cuenta) {
                    const QString antes = Huella(*db, dia);
                    long long n = 0;
                    ronda = Correr(modo, ventas, dia + 100 * ++rondas, puestos, relevo ? relevo->port() : puerto, relevo.get(), &n);
                    if (relevo) cuenta.push_back(double(n) / double(puestos * ventas));
                    const QString hecho = Diferencia(Huella(*db, dia), antes);
                    if (!huellas[puestos](hecho))
                        Fallo("a round's rows", QString::fromLatin1(modo) + u' ' + hecho + QStringLiteral(" against ") +
                                                    huellas[puestos].Primera());
                };
                // Each side's rounds of one counter on a day, of eight on another: a day sums its rounds.
                const int dia = puestos == 1 ? 0 : 10;
                const auto nuestro = [&] { lado("--mostrador", dia, nuestra, idas); };
                const auto par = [&] { lado("--cliente", dia + 1, suya, idasPar); };
                if (ParPrimero(i)) par(), nuestro();
                else nuestro(), par();
                Agregar(mediana, Mediana(nuestra.ventas) * 1000, Mediana(suya.ventas) * 1000, ParPrimero(i));
                Agregar(p99, Percentil(nuestra.ventas, 0.99) * 1000, Percentil(suya.ventas, 0.99) * 1000, ParPrimero(i));
                std::printf("%s, %d counter(s), pair %d: ours %.1f / %.1f ms (median / 99th; processor %.1f ms; made, lines, "
                            "approved at %.1f, %.1f, %.1f ms), %.1f s the round; the client's %.1f / %.1f ms (processor %.2f ms), "
                            "%.1f s; load %s\n",
                            qPrintable(enlace), puestos, i + 1, Mediana(nuestra.ventas) * 1000, Percentil(nuestra.ventas, 0.99) * 1000,
                            Mediana(nuestra.cpu) * 1000, Mediana(nuestra.pasos[0]), Mediana(nuestra.pasos[1]),
                            Mediana(nuestra.pasos[2]), nuestra.pared, Mediana(suya.ventas) * 1000,
                            Percentil(suya.ventas, 0.99) * 1000, Mediana(suya.cpu) * 1000, suya.pared, qPrintable(Carga()));
            }
            // Every round of both sides added the same rows (checked above, round by round).
            mediana.comprobado = p99.comprobado = huellas[puestos].Iguales();
            const QString que = QStringLiteral("counter sale %1, %2 x %3 sales").arg(enlace).arg(puestos == 1 ? QStringLiteral("1 counter") : QStringLiteral("%1 counters").arg(puestos)).arg(ventas);
            Informar(que + QStringLiteral(", median"), QStringLiteral("minimal client"), mediana, 1.5, "ms");
            if (puestos > 1) Informar(que + QStringLiteral(", 99th percentile"), QStringLiteral("minimal client"), p99, 3.0, "ms");
            if (relevo)
                std::printf("%s: %.1f round trips a sale, the minimal client %.1f (medians of the rounds)\n", qPrintable(que),
                            Mediana(idas), Mediana(idasPar));
        }
    }
    Ejecutar(*servidor, "DROP DATABASE " + kBase);
    return 0;
}
