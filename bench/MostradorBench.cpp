// The counter screens on a starter company with 200,000 products and 1,000,000 stock rows (five
// workstations), each window opened offscreen on its definition as the menu opens it. The scan's
// and F3's peer is the mariadb client running the statements the program sent for the same work,
// taken from the server's general log on a first pass (which also brings the rows into the
// server's memory for both sides):
// - scan to display (counter sale screen): a frame written on a pty to the code box's scanner,
//   until name, price and stock are shown and the window painted; per frame, with the lookup
//   alone beside it;
// - catalogue (counter sale screen): thumbnails and list of 1,000 products with photos, first
//   opening (every thumbnail made) against decoding the same photos alone, on as many threads;
//   the second opening, which must make none;
// - F3 (online sale screen): 500 lines added to one document (lookup, stock reads, counter,
//   INSERT, reload and total), with the first and last 50 lines apart to show the time flat in
//   the line count but for the reload;
// - the reopen list of the online screen over 20,000 documents with 200,000 lines against its
//   statement in the client.
// Each in alternated pairs. Run it with scripts/bench mostrador_bench (a private server, Release
// build); arguments name the measures to take (escaneo, catalogo, f3, lista), all of them without,
// and a number the pairs.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "BarraEstado.h"
#include "BenchEmpresa.h"
#include "BenchRespuestas.h"
#include "ConfRs232.h"
#include "EntornoTsrADO.h"
#include "EntradaCodigo.h"
#include "GeneralPRG.h"
#include "SerialComm.h"
#include "SqlText.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrParametro.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "cAplicacion.h"
#include "cFormulario.h"
#include "frmDocEnt.h"
#include "mFotos.h"

using namespace telvar;
using namespace telvar::bench;
using namespace telvar::sales;

namespace {

const QString kBase = QStringLiteral("bench_mostrador");
const QString kVendedor = QStringLiteral("1000000005");  // the starter's salesperson
constexpr int kProductos = 200000;
constexpr int kEscaneos = 200;
constexpr int kFotos = 1000;
constexpr int kLineas = 500;
constexpr int kDocumentos = 20000;
constexpr int kLineasPorDocumento = 10;

QString Codigo(int i) { return QStringLiteral("P%1").arg(1 + (i * 7919) % kProductos); }

[[noreturn]] void Fallo(const char* que, const QString& detalle = QString()) {
    std::fprintf(stderr, "%s failed %s\n", que, qPrintable(detalle));
    std::exit(5);
}

// The definition the menu hands a counter window: quotations, adding and editing allowed.
void Definicion(appdef::cAplicacion& app, const char* codigo, const char* titulo) {
    auto f = std::make_shared<appdef::cFormulario>();
    f->CodForm = QString::fromLatin1(codigo);
    f->Titulo = QString::fromLatin1(titulo);
    f->SeccionM().PermitirADD = f->SeccionM().PermitirEDIT = true;
    f->SeccionD().PermitirADD = f->SeccionD().PermitirDELETE = true;
    f->prmts = std::make_shared<TsrParametros>();
    f->prmts->Add(QStringLiteral("TipoDocumento"), QStringLiteral("TEXTO"), QString(), Variant(), QString(), Variant(QStringLiteral("CT")));
    app.FormLoad = f;
}

// The server's general log, as a table. A statement kept prepared shows its values in the log
// only when it was prepared while the log was on (else its markers): the log goes on before a
// window prepares any, and Sentencias turns it off.
void Registro(dbaccess::TsrADO& servidor) {
    Ejecutar(servidor, "SET GLOBAL log_output = 'TABLE'");
    Ejecutar(servidor, "SET GLOBAL general_log = 1");
}

// The statements `ed`'s connection sent while `f` ran, as the server's general log has them.
QStringList Sentencias(dbaccess::TsrADO& servidor, dbaccess::TsrADO& ed, const std::function<void()>& f) {
    Ejecutar(servidor, "SET GLOBAL general_log = 0");
    Ejecutar(servidor, "TRUNCATE TABLE mysql.general_log");
    Registro(servidor);
    f();
    Ejecutar(servidor, "SET GLOBAL general_log = 0");
    auto rs = servidor.OpenRS(QStringLiteral("SELECT argument FROM mysql.general_log WHERE command_type IN ('Query', 'Execute') "
                                             "AND thread_id = ") + ed.ConectionID() + QStringLiteral(" ORDER BY event_time"));
    if (!rs) Fallo("the general log");
    // The log also shows what the lines' triggers run (their CALL and the procedure's statements
    // on its own variables): the client's INSERT fires them again, so they are left out.
    static const QRegularExpression deDisparador(QStringLiteral("\\b(NEW|OLD)\\.|\\bpDoc\\b"));
    QStringList r;
    for (; !rs->isEOF(); rs->MoveNext()) {
        QString s = rs->Fields()[0].Value().toText().trimmed();
        while (s.endsWith(u';')) s.chop(1);
        if (!s.isEmpty() && !deDisparador.match(s).hasMatch()) r << s + u';';
    }
    Ejecutar(servidor, "TRUNCATE TABLE mysql.general_log");
    return r;
}

// A pty pair whose slave is the scanner's port; frames are written on the master.
class Escaner {
public:
    Escaner() {
        char nombre[256] = {};
        termios crudo{};
        cfmakeraw(&crudo);
        if (openpty(&maestro_, &esclavo_, nombre, &crudo, nullptr) != 0) Fallo("openpty");
        esclavoNombre_ = QString::fromLocal8Bit(nombre);
    }
    ~Escaner() {
        ::close(maestro_);
        ::close(esclavo_);
    }
    const QString& Nombre() const { return esclavoNombre_; }
    void Enviar(const QByteArray& marco) {
        if (::write(maestro_, marco.data(), size_t(marco.size())) != marco.size()) Fallo("the pty write");
    }

private:
    int maestro_ = -1, esclavo_ = -1;
    QString esclavoNombre_;
};

// A product photo of 800 x 600 with some detail, as a camera's JPEG.
void Foto(const QString& ruta, int i) {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(i * 37 % 360, 120, 230));
    QPainter p(&img);
    for (int k = 0; k < 40; ++k) {
        p.setPen(QColor::fromHsv((i + k * 53) % 360, 200, 120));
        p.drawEllipse(QPoint((i * 13 + k * 97) % 800, (i * 7 + k * 61) % 600), 20 + k * 3, 15 + k * 2);
    }
    p.drawText(40, 40, QStringLiteral("Producto %1").arg(i));
    p.end();
    if (!img.save(ruta, "JPG", 85)) Fallo("the photo", ruta);
}

// Scan to display: each frame until the lookup has shown its product and the window painted;
// `vistos` counts the frames looked up.
double Escanear(frmDocEnt& w, Escaner& pty, int desde, const int& vistos) {
    return Tiempo([&] {
        for (int i = 0; i < kEscaneos; ++i) {
            const int antes = vistos;
            pty.Enviar((Codigo(desde + i) + u'\r').toLatin1());
            while (vistos == antes) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (w.txtCodigo()->text() != Codigo(desde + i) || w.LblNombreProd()->text().isEmpty())
                Fallo("the scanned lookup", Codigo(desde + i));
            w.repaint();
        }
    });
}

Consumo Catalogo(frmDocEnt& w, dbaccess::TsrADO& db) {
    w.RsCatalogo = db.OpenRS(QStringLiteral("SELECT NomProd, IdProd AS CODIGO FROM productos WHERE IdProd IN "
                                            "(SELECT CONCAT('P', seq) FROM seq_1_to_%1)").arg(kFotos));
    if (!w.RsCatalogo) Fallo("the catalogue rows");
    return TiempoYCpu([&] { w.CargarImagenes(false); });
}

// Decoding the photos alone, on as many worker threads as the thumbnails use.
Consumo Decodificar(const QStringList& rutas) {
    return TiempoYCpu([&] {
        std::atomic<int> siguiente{0}, leidas{0};
        QThreadPool pool;
        for (int t = 0; t < pool.maxThreadCount(); ++t)
            pool.start([&] {
                for (int i; (i = siguiente++) < rutas.size();) {
                    QImageReader r(rutas[i]);
                    r.setDecideFormatFromContent(true);
                    if (!r.read().isNull()) ++leidas;
                }
            });
        pool.waitForDone();
        if (leidas != rutas.size()) Fallo("the photos' decoding");
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir carpeta;
    qputenv("TELVAR_HOME", carpeta.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QStringList medidas;
    int pares = 5;
    for (int i = 1; i < argc; ++i) {
        bool numero = false;
        const int n = QByteArray(argv[i]).toInt(&numero);
        if (numero) pares = n;
        else medidas << QString::fromLatin1(argv[i]);
    }
    const auto medir = [&](const char* m) { return medidas.isEmpty() || medidas.contains(QLatin1String(m)); };
    auto servidor = Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench mostrador_bench)\n");
        return 1;
    }
    auto db = EmpresaNueva(*servidor, kBase);
    Ejecutar(*db, "INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) SELECT seq, CONCAT('Puesto ', seq), 1 FROM seq_1_to_5");
    // The starter's own products keep barcodes of their own, apart from the bench's.
    Ejecutar(*db, "UPDATE productos SET CodBarras = CONCAT('S', IdProd)");
    ProductosDeMostrador(*db, kProductos);

    // The session as a salesperson signs in at workstation 1.
    QuestionSeam::install(std::make_shared<SinPreguntas>());
    BarraEstado barra{4};
    GeneralPRG::RegistrarBarraEstado(&barra);
    UserSettings::setStoreFolder(carpeta.filePath(QStringLiteral("ajustes")));
    Sesion().fmED = db.get();
    Sesion().mesACT = QStringLiteral("2603");
    Sesion().puesto = 1;
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
    Sesion().usuario = kVendedor;
    Sesion().rutaFotos = carpeta.filePath(QStringLiteral("Imagenes"));
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*db);
    dataforms::NuevaVistasAPP();
    appdef::cAplicacion app;
    auto prms = std::make_shared<TsrParametros>();
    prms->Add(QStringLiteral("DISTINGUIR_NAL_IMP"), QStringLiteral("LOGICO"), QString(), Variant(), QString(), Variant(0));
    prms->Add(QStringLiteral("MaxDesNal"), QStringLiteral("NUMERO"), QString(), Variant(), QString(), Variant(0.1));
    app.setParametrosAPP(prms);
    Sesion().objAplicacion = &app;
    Sesion().dialogoParametros = [](TsrParametros& p) {
        if (TsrParametro* c = p.Buscar(QStringLiteral("CodigoCliente"))) c->setValor(Variant(QStringLiteral("222222222222")));
        if (TsrParametro* c = p.Buscar(QStringLiteral("Cant"))) c->setValor(Variant(QStringLiteral("1")));
        return true;
    };

    // Scan to display on the counter sale screen.
    Definicion(app, "C0320", "Venta de mostrador");
    const QString mini = mFotos::CarpetaMiniaturas(kBase);
    QDir().mkpath(mini);
    if (medir("escaneo")) Registro(*servidor);
    frmDocEnt w;
    if (w.Cancelado) Fallo("the counter screen's load");
    w.resize(1280, 800);
    w.show();
    QCoreApplication::processEvents();
    if (medir("escaneo")) {
        Escaner pty;
        SerialComm::setDevice(9, pty.Nombre());
        SerialComm puerto;
        puerto.setCommPort(9);
        telvar::ConfRs232().UsarScannerSerrial = true;
        // The code box's scanner on the pty, answered as the window answers its own.
        auto* escaner = new EntradaCodigo(w.txtCodigo(), [&] { return &puerto; });
        int vistos = 0;
        QObject::connect(escaner, &EntradaCodigo::Escaneado, &w, [&](const QString& c) {
            QString codigo = c;
            w.EstaEnLista(codigo);
            ++vistos;
        });
        QFocusEvent entra(QEvent::FocusIn);
        QCoreApplication::sendEvent(w.txtCodigo(), &entra);
        if (!escaner->Escuchando()) Fallo("the scanner's port");
        // The client's statements are the program's, logged on a first pass over the same codes
        // (which also brings their rows into the server's memory for both sides).
        const QStringList consulta = Sentencias(*servidor, *w.ED, [&] { Escanear(w, pty, 0, vistos); });
        const QString guion = consulta.join(u'\n');
        // Escanear checks every lookup on the screen; the client must read the same rows every
        // round, at least one a scanned product.
        Huellas filasCliente;
        Pares escaneo = Alternar(pares, [&] { return Escanear(w, pty, 0, vistos); }, [&] {
            long long n = 0;
            const double t = Cliente(kBase, guion, &n);
            if (n < kEscaneos || !filasCliente(QString::number(n))) {
                std::fprintf(stderr, "the client's scan statements read %lld rows (first round %s)\n", n, qPrintable(filasCliente.Primera()));
                std::exit(1);
            }
            return t;
        });
        escaneo.comprobado = true;
        Informar(QStringLiteral("scan to display, %1 frames (%2 statements in the client)").arg(kEscaneos).arg(consulta.size()),
                 QStringLiteral("mariadb client"), escaneo, 0);
        // The target is a frame's time above the client's: within one frame at 60 Hz.
        std::vector<double> encima;
        for (size_t i = 0; i < escaneo.nuestro.size(); ++i) encima.push_back((escaneo.nuestro[i] - escaneo.par[i]) * 1000 / kEscaneos);
        const double m = Mediana(encima);
        std::printf("%-44s %.2f ms above the client (median of %zu pairs, %.2f-%.2f), target <= 16.7 ms: %s; load %s\n",
                    "scan to display, per frame", m, encima.size(), *std::min_element(encima.begin(), encima.end()),
                    *std::max_element(encima.begin(), encima.end()), m <= 16.7 ? "met" : "NOT met", qPrintable(Carga()));
        // Where the time goes: the same lookups called straight, without the port and the painting.
        std::vector<double> directa;
        for (int r = 0; r < 3; ++r)
            directa.push_back(Tiempo([&] {
                for (int i = 0; i < kEscaneos; ++i) {
                    QString c = Codigo(i);
                    w.EstaEnLista(c);
                }
            }));
        std::printf("%-44s the lookup alone %.2f ms a frame (median of 3)\n", "", Mediana(directa) * 1000 / kEscaneos);
        QFocusEvent sale(QEvent::FocusOut);
        QCoreApplication::sendEvent(w.txtCodigo(), &sale);
    }

    if (medir("catalogo")) {
        // Catalogue thumbnails: first opening makes them all, the second none.
        QDir().mkpath(Sesion().rutaFotos);
        QStringList rutas;
        for (int i = 1; i <= kFotos; ++i) {
            rutas << mFotos::CarpetaFotos(Sesion().rutaFotos) + QStringLiteral("P%1-1.jpg").arg(i);
            Foto(rutas.last(), i);
        }
        // Each round: the first opening, the second, then the decoding alone.
        Pares primera, segunda, cpuPrimera;
        for (int r = 0; r < std::max(5, pares); ++r) {
            Consumo a, b, d;
            const auto aperturas = [&] {
                QDir(mini).removeRecursively();
                QDir().mkpath(mini);
                a = Catalogo(w, *db);
                if (QDir(mini).entryList(QDir::Files).size() != kFotos) Fallo("the thumbnails", QString::number(QDir(mini).entryList(QDir::Files).size()));
                const QDateTime hecha = QFileInfo(mini + QStringLiteral("P1-1.jpg")).lastModified();
                b = Catalogo(w, *db);
                if (QFileInfo(mini + QStringLiteral("P1-1.jpg")).lastModified() != hecha) Fallo("the second opening made a thumbnail");
            };
            // Decodificar ends the run unless every photo decodes.
            if (ParPrimero(r)) d = Decodificar(rutas), aperturas();
            else aperturas(), d = Decodificar(rutas);
            Agregar(primera, a.pared, d.pared, ParPrimero(r));
            Agregar(segunda, b.pared, d.pared, ParPrimero(r));
            Agregar(cpuPrimera, a.cpu, d.cpu, ParPrimero(r));
        }
        primera.comprobado = segunda.comprobado = cpuPrimera.comprobado = true;
        Informar(QStringLiteral("catalogue of %1 photos, first opening").arg(kFotos), QStringLiteral("decoding alone"), primera, 1.5);
        // The processor time, which the machine's load moves far less than the wall time.
        Informar(QStringLiteral("the same, processor time"), QStringLiteral("decoding alone"), cpuPrimera, 0, "s cpu");
        // The second opening makes no thumbnail (checked above): its figure has no ratio target.
        Informar(QStringLiteral("catalogue of %1 photos, second opening").arg(kFotos), QStringLiteral("decoding alone"), segunda, 0);
    }
    w.close();

    // F3 on the online sale screen: 500 lines on one document.
    Definicion(app, "C0321", "Venta en linea");
    if (medir("f3")) Registro(*servidor);
    frmVentaEL v;
    if (v.Cancelado) Fallo("the online screen's load");
    auto f3 = [&](int desde, std::vector<double>* tiempos) {
        for (int i = 0; i < kLineas; ++i) {
            const double t = Tiempo([&] {
                v.txtCodigo()->setText(Codigo(desde + i));
                v.ManejarTecla(114, 0);
            });
            if (tiempos) tiempos->push_back(t);
        }
    };
    if (medir("f3")) {
        // The client's statements: those of 500 F3s on a first document, logged; the measured run
        // adds the same products to a second one.
        v.BarraH1_Click(QStringLiteral("BHNUEVO"));
        const QString registrado = v.Documento().IdDocumento;
        if (registrado.isEmpty()) Fallo("the logged document");
        const QStringList sentencias = Sentencias(*servidor, *v.ED, [&] { f3(0, nullptr); });
        auto lineasDe = [&](const QString& id) {
            return db->ObtenerDato(QStringLiteral("SELECT COUNT(*) AS n FROM itemssalidas WHERE DocRelacionado = ") + ado::sqlLiteral(id),
                                   QString(), QString(), QStringLiteral("n"), QStringLiteral("'")).toInt();
        };
        if (lineasDe(registrado) != kLineas) Fallo("the logged lines");
        // Each pair: the program's 500 F3s on a new document, then the logged statements again
        // on the first one, emptied.
        std::vector<double> tiempos;
        Pares p = Alternar(pares, [&] {
            v.BarraH1_Click(QStringLiteral("BHNUEVO"));
            const QString medido = v.Documento().IdDocumento;
            std::vector<double> estas;
            const double t = Tiempo([&] { f3(0, &estas); });
            if (lineasDe(medido) != kLineas) Fallo("the measured lines");
            if (tiempos.empty()) tiempos = estas;
            return t;
        }, [&] {
            Ejecutar(*db, QStringLiteral("DELETE FROM itemssalidas WHERE DocRelacionado = ") + ado::sqlLiteral(registrado));
            const double t = Cliente(kBase, sentencias.join(u'\n'));
            if (lineasDe(registrado) != kLineas) Fallo("the client's lines");
            return t;
        });
        p.comprobado = true;  // both sides' lines counted every round
        Informar(QStringLiteral("F3, %1 lines on one document").arg(kLineas), QStringLiteral("mariadb client"), p, 1.5);
        double primeras = 0, ultimas = 0;
        for (int i = 0; i < 50; ++i) {
            primeras += tiempos[size_t(i)];
            ultimas += tiempos[size_t(kLineas - 50 + i)];
        }
        // The reload alone (the lines read back into the window), at the document's full length.
        const double recarga = Tiempo([&] {
                                   for (int i = 0; i < 50; ++i) v.Documento().AbrirItems();
                               }) / 50;
        std::printf("%-44s lines 1-50 %.2f ms, lines 451-500 %.2f ms (first pair), the reload of 500 lines alone %.2f ms "
                    "(%lld statements in the client)\n",
                    "F3, per line", primeras * 1000 / 50, ultimas * 1000 / 50, recarga * 1000, static_cast<long long>(sentencias.size()));
    }

    if (medir("lista")) {
        // The reopen list: 20,000 unsynchronised quotations of the salesperson, ten lines each.
        const QString nd = QString::number(kDocumentos);
        SinDisparadores(*db, {QStringLiteral("tri_totales_itemssalidas_ai")}, [&] {
            Ejecutar(*db, "INSERT INTO documentos (IdDocumento, Tabla) SELECT CONCAT('R', seq), 'documentossalida' FROM seq_1_to_" + nd);
            Ejecutar(*db, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
                          "Vendedor, Sincronizado) SELECT CONCAT('R', seq), 'CT', 100000 + seq, '2026-03-10', '2603', 1, '222222222222', 1, '" +
                              kVendedor + "', 0 FROM seq_1_to_" + nd);
            Ejecutar(*db, "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir) SELECT "
                          "CONCAT('R', d.seq, '-', l.seq), CONCAT('R', d.seq), l.seq, CONCAT('P', 1 + (d.seq * 10 + l.seq) MOD " +
                              QString::number(kProductos) + "), 1 + l.seq, 1000 + d.seq MOD 500, 0 FROM seq_1_to_" + nd +
                              " d CROSS JOIN seq_1_to_" + QString::number(kLineasPorDocumento) + " l");
        });
        const QString lista = v.Documento().SqlListaReabrir(Sesion().fechaProg);
        long long nuestras = -1;
        Pares reabrir = Alternar(pares, [&] {
            long long n = 0;
            const double t = LeerTodo(*db, lista, &n);
            nuestras = n;
            return t;
        }, [&] {
            long long n = 0;
            const double t = Cliente(kBase, lista + u';', &n);
            if (nuestras >= 0 && n != nuestras) Fallo("the reopen list's rows in the client", QString::number(n));
            return t;
        });
        if (nuestras <= 0) Fallo("the reopen list's rows", QString::number(nuestras));
        reabrir.comprobado = true;
        Informar(QStringLiteral("reopen list, %1 documents").arg(kDocumentos), QStringLiteral("mariadb client"), reabrir, 1.2);
    }
    v.close();
    return 0;
}
