// A master and a branch on two servers exchanging, over the company's own map, what both typed
// while cut off (purchases, discounted sales, a voucher, a new product and a new customer in
// their windows, each end signed in its own block): each document and line once at both ends, the master's own documents whole, products
// without barcode, each end's stock at the other, the average cost weighed over both ends'
// purchases as an accountant does, each end's days posted and the master's books its own plus
// the branch's, conflicts named, and the branch's server or the exchange's own process killed
// half-way without anything lost or doubled.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include "AprobacionDoc.h"
#include "BotonesStandard.h"
#include "CellTyping.h"
#include "CompanyDatabase.h"
#include "Costeo.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "InterfaceDia.h"
#include "cAplicacion.h"
#include "cFormulario.h"
#include "frmDocumentosES.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "LoopbackServer.h"
#include "MesContable.h"
#include "Question.h"
#include "SincroSuite.h"
#include "SqlText.h"
#include "ConexionConsola.h"
#include "Connection.h"
#include "cSincro.h"
#include "VentasVentana.h"
#include "frmClienteSQL.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

// Each suite has its own pair of databases, both set up as README's "A second branch" says.
template <class Derived>
class SucursalSuite : public SincroSuite<Derived> {
protected:
    using SincroSuite<Derived>::m;
    using SincroSuite<Derived>::n;
    using SincroSuite<Derived>::nodo;
    using SincroSuite<Derived>::db;
    using SincroSuite<Derived>::Ambos;
    using SincroSuite<Derived>::master_;

    void SetUp() override {
        SincroSuite<Derived>::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        // The map as the company ships it (the suite empties it).
        schema::AdoRunner r(*master_->CN());
        schema::CompanyDatabase::runFile(r, QString::fromLatin1(schema::kSyncMapFile));
        // README's statements for a second branch, at both ends, and the branch's own.
        const QString anio = QStringLiteral("20") +
                             m().scalar(QStringLiteral("SELECT LEFT(Valor, 2) FROM parametros WHERE Variable = 'MesInicial'"));
        // The master keeps its second warehouse, where the branch's transfer goes.
        m().exec(QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, "
                                "IP_Nodo) VALUES (5, 'BODEGA CENTRAL', 1, 10, '01', 'CALLE 2 # 2-02', '110505', 'LOCAL')"));
        Ambos(QStringLiteral("INSERT INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Empresa) VALUES "
                             "(2, 'SUCURSAL NORTE', '2', '000000', '01')"));
        Ambos(QStringLiteral("INSERT INTO centroscostos (IdCenCos, Nombre, Sucursal) VALUES (20, 'Norte', 2)"));
        Ambos(QStringLiteral("INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) "
                             "SELECT Comprobante, 2, 0, 0 FROM comprobantes_consec WHERE Sucursal = 1"));
        Ambos(QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, "
                             "IP_Nodo, NombreBD) VALUES (2, 'PUESTO NORTE', 2, 20, '01', '', '110505', '%1', '%2')")
                  .arg(nodo().server().host, nodo().name()));
        Ambos(QStringLiteral("INSERT INTO cajas (IdCaja, Nombre, Puesto) VALUES (2, 'Caja Norte', 2)"));
        Ambos(QStringLiteral("INSERT INTO resoluciones (Sucursal, TipDoc, NumeroRes, FechaRes, FechaVenc, Prefijo, ConsecutivoIni, "
                             "ConsecutivoFin, Formato, Consecutivo) VALUES (2, 'FV', '18760000000003', '%1-01-01', '%1-12-31', "
                             "'N2FV', 1, 100000, '0000000', 0)")
                  .arg(anio));
        Ambos(QStringLiteral("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) SELECT 2, ID, TipDoc FROM resoluciones "
                             "WHERE NumeroRes = '18760000000003'"));
        n().exec(QStringLiteral("UPDATE parametros SET Valor = 'N2' WHERE Variable = 'PREFIJO'"));
        n().exec(QStringLiteral("UPDATE parametros SET Valor = 'NODO' WHERE Variable = 'TIPOSERVIDOR'"));
        mes_ = m().scalar(QStringLiteral("SELECT LEFT(Valor, 2) FROM parametros WHERE Variable = 'MesInicial'")) +
               QStringLiteral("03");
        fecha_ = QStringLiteral("20") + mes_.left(2) + QStringLiteral("-03-10");
        ventas_ = QStringLiteral("20") + mes_.left(2) + QStringLiteral("-03-12");
        // Both ends start as copies: GEN001 at 2.000,00 a unit, 100 units in the master's
        // warehouse from February; nothing of it pending.
        Ambos(QStringLiteral("UPDATE costos SET CostoBase = 2000, Impuesto = 0, Gasto = 0, DescFN = 0, CostoVAL = 2000, "
                             "CostoPP = 2000, Sinc = 'Z' WHERE CodProducto = 'GEN001'"));
        Ambos(QStringLiteral("DELETE FROM existencias WHERE CodProducto IN ('GEN001', 'MST001', 'NTE001')"));
        Ambos(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) VALUES "
                             "(1, '%1', 'GEN001', 100, 0, '1-%1-GEN001')")
                  .arg(mes_.left(2) + QStringLiteral("02")));
        edNodo_ = telvar::test::openTsrADO(nodo().name(), telvar::test::nodeServer().info());
        ASSERT_TRUE(edNodo_);
        contableN_.emplace(n(), *edNodo_);
        contableM_.emplace(m(), *master_);
        // As the program installs it with the document windows.
        cSincro::InstalarReponderar(&documents::Costeo::PonderarIntercambio);
        documents::frmDocumentosES::Registrar();
        Sesion().objAplicacion = &app_;
        engine::BotonesStandard::InstalarEstadoMes([](const QString&) { return QStringLiteral("A"); });
        // The supervisor lets the offer to review a purchase's sale prices pass.
        GeneralPRG::InstalarAutorizar([](const QString& c, const QString&, int, const QString&, QString&, QString&,
                                         const QString&, QString&, TsrParametros* p, ado::RecordsetPtr*) {
            if (p)
                if (auto* motivo = p->Buscar(QStringLiteral("Motivo"))) motivo->setValor(Variant(QStringLiteral("error de digitacion")));
            return c != QStringLiteral("03_200");
        });
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        engine::BotonesStandard::InstalarEstadoMes({});
        appdef::Sesion().EntornoDatos = nullptr;
        appdef::Sesion().FormsRS = nullptr;
        cSincro::InstalarReponderar({});
        // The costing left the program's views on this test's connections.
        dataforms::NuevaVistasAPP();
        contableN_.reset();
        contableM_.reset();
        edNodo_.reset();
        SincroSuite<Derived>::TearDown();
    }

    // The purchase's pending lines costed by weighted average at its own end, as its window's
    // save does (Costeo, the "Si" to its question), then pre-approved.
    void Costear(bool enNodo, const QString& id) { Costear(enNodo ? edNodo_.get() : master_.get(), enNodo ? n() : m(), id); }
    void Costear(dbaccess::TsrADO* ed, telvar::test::RawOdbc& r, const QString& id) {
        dataforms::NuevaVistasAPP();
        documents::HostCosteo host;
        host.ED = ed;
        host.IdRS = id;
        const QDate dia = QDate::fromString(fecha_, QStringLiteral("yyyy-MM-dd"));
        host.Field = [dia](const QString& campo, const Variant& def) {
            if (campo == u"Fecha") return Variant::fromDate(VbDate::dateSerial(dia.year(), dia.month(), dia.day()));
            return campo == u"MetodoGasto" ? Variant(QStringLiteral("PORCENTAJE")) : def;
        };
        host.TipoDoc = QStringLiteral("FC");
        host.MesSesion = mes_;
        host.Regimen = QStringLiteral("COMUN");
        host.TipoEmpresa = QStringLiteral("COMERCIAL");
        answers().answerInput(QStringLiteral("si")).title(QStringLiteral("Advertencia"));
        documents::Costeo c(host);
        QString doc;
        ASSERT_TRUE(c.PonderarCostos(doc, QStringLiteral("NAL")));
        EXPECT_ALL_ANSWERED();
        r.exec(QStringLiteral("UPDATE documentosentrada SET PreAprobado = -1 WHERE IdDocEnt = '%1'").arg(id));
    }

    // A product without barcode, with its cost and price rows, as the product window saves it.
    static void Producto(telvar::test::RawOdbc& r, const QString& id, const QString& nombre) {
        r.exec(QStringLiteral("INSERT INTO productos (IdProd, NomProd, CodBarras) VALUES ('%1', '%2', '')").arg(id, nombre));
        r.exec(QStringLiteral("INSERT INTO costos (CodProducto) VALUES ('%1')").arg(id));
        r.exec(QStringLiteral("INSERT INTO preciob (CodProducto) VALUES ('%1')").arg(id));
    }
    struct Linea {
        QString clave, producto;
        int cant;
        int valor = 3000;  // a unit
    };

    // The user signed in at one end on `dia`: the session's connection, workstation, branch,
    // register and key prefix there, as the sign-in leaves them.
    void Extremo(bool enNodo, const QString& dia) {
        dbaccess::TsrADO* ed = enNodo ? edNodo_.get() : master_.get();
        SesionPrg& s = Sesion();
        s.fmED = ed;
        // The accounting windows' typing leaves its own program object.
        s.objAplicacion = &app_;
        s.puesto = s.caja = s.sucursal = enNodo ? 2 : 1;
        s.centroCostos = enNodo ? 20 : 10;
        s.prefijo = enNodo ? QStringLiteral("N2") : QString();
        s.regimen = QStringLiteral("COMUN");
        s.tipoEmpresa = QStringLiteral("COMERCIAL");
        s.mesACT = mes_;
        const QDate d = QDate::fromString(dia, QStringLiteral("yyyy-MM-dd"));
        s.fechaProg = VbDate::dateSerial(d.year(), d.month(), d.day());
        appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*ed);
        dataforms::NuevaVistasAPP();
    }
    // A document typed in its starter window at the session's end: New, a click into the lines,
    // each line typed in the grid (product, quantity, unit value, discount per cent) and left,
    // then Guardar, the questions of its save answered as the clerk does. Its key.
    QString Teclear(const QString& form, const QString& item, const QList<Linea>& lineas, const QString& descuento,
                    const std::function<void()>& alGuardar, const QList<std::pair<QString, QString>>& cabecera = {},
                    const std::function<void(documents::frmDocumentosES&)>& despues = {}) {
        telvar::test::FormRow fila = telvar::test::formRow(form, item, form);
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = telvar::test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        f->CN = Sesion().fmED->CN();
        if (!f->CargarConf(form, QString())) {
            ADD_FAILURE() << "form " << form.toStdString() << " not loaded";
            return {};
        }
        app_.FormLoad = f;
        documents::frmDocumentosES w;
        EXPECT_FALSE(w.Cancelado());
        w.resize(1000, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        grid::Rejilla* g = w.Rejilla()->Grid();
        EXPECT_TRUE(telvar::test::clickButton(w, QStringLiteral("Nuevo registro")));
        for (const auto& [campo, texto] : cabecera) EXPECT_TRUE(telvar::test::TeclearCampo(w, campo, texto)) << campo.toStdString();
        telvar::test::clickCell(*g, g->model()->index(g->Rows() - 2, 3));
        EXPECT_EQ(QApplication::focusWidget(), g);
        for (const Linea& l : lineas) {
            EXPECT_TRUE(telvar::test::TeclearLinea(*g, g->Rows() - 1,
                                           {{4, l.producto}, {5, QString::number(l.cant)}, {7, QString::number(l.valor)}, {9, descuento}}))
                << l.producto.toStdString();
            EXPECT_TRUE(telvar::test::DejarFila(*g)) << l.producto.toStdString();
        }
        alGuardar();
        EXPECT_TRUE(telvar::test::clickButton(w, QStringLiteral("Guardar")));
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(w.Botones()->EsNuevo() || w.Botones()->EsEditado());
        if (despues) despues(w);
        return w.Botones()->IdRS.toText();
    }
    // "Interface Contable" at one end on each day: the entries, then the exits, posted as its two
    // buttons post them, the list answered yes and its log not shown.
    void Contabilizar(bool enNodo, const QStringList& dias) {
        for (const QString& dia : dias) {
            Extremo(enNodo, dia);
            accounting::InterfaceDia d;
            d.CargarRejilla = [](ado::RecordsetPtr& rs) {
                if (!rs || rs->RecordCount() == 0) {
                    answers().answerMessage(vbOK).textContains(QStringLiteral("No hay documentos para Contabilizar"));
                    return;
                }
                answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar Estos Documentos"));
                answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
            };
            for (int grupo : {0, 1}) d.Contabilizar(grupo, QStringLiteral("Interface"));
            EXPECT_ALL_ANSWERED();
        }
    }
    // The books by account: debits and credits in cents.
    using Libro = QMap<QString, QPair<qint64, qint64>>;
    static Libro Libros(telvar::test::RawOdbc& r) {
        Libro l;
        for (const QStringList& f : r.rows(QStringLiteral("SELECT Cuenta, CAST(SUM(Debito) * 100 AS SIGNED), "
                                                          "CAST(SUM(Credito) * 100 AS SIGNED) FROM diario GROUP BY Cuenta")))
            l[f[0]] = {f[1].toLongLong(), f[2].toLongLong()};
        return l;
    }
    // A purchase typed at one end, costed by weighted average as its save offers, then pre-approved.
    QString Compra(bool enNodo, const QList<Linea>& lineas) {
        Extremo(enNodo, fecha_);
        const QString id = Teclear(QStringLiteral("C0201"), QStringLiteral("02.1.01"), lineas, QString(), [] {
            answers().answerInput(QStringLiteral("si")).text(QStringLiteral("¿Desea ponderar costos ahora? Si / No "));
        });
        (enNodo ? n() : m()).exec(QStringLiteral("UPDATE documentosentrada SET PreAprobado = -1 WHERE IdDocEnt = '%1'").arg(id));
        return id;
    }
    // An exit transfer typed at one end two days later to the warehouse named, carried out from
    // its panel ("Efectuar Traslado"); the exit and the entry it made.
    QPair<QString, QString> Traslado(bool enNodo, const QString& destino, const QList<Linea>& lineas) {
        Extremo(enNodo, ventas_);
        const QString ts = Teclear(QStringLiteral("C0110"), QStringLiteral("01.1.04"), lineas, QString(), [] {},
                                   {{QStringLiteral("Destino"), destino}}, [](documents::frmDocumentosES& w) {
                                       QAbstractButton* et = w.BotonOpcion(QStringLiteral("CmdET"));
                                       ASSERT_TRUE(et && et->isEnabled());
                                       et->click();
                                       EXPECT_ALL_ANSWERED();
                                       EXPECT_EQ(et->text(), QStringLiteral("Traslado Efectuado"));
                                   });
        return {ts, (enNodo ? n() : m()).scalar(QStringLiteral("SELECT IdDocEnt FROM traslados WHERE IdDocSal = '%1'").arg(ts))};
    }
    // A sale invoice typed at one end two days later, each line with the discount, pre-approved;
    // or, `anular`, annulled as typed from the approval dialog ("ANULAR", the supervisor giving
    // the reason).
    QString Venta(bool enNodo, const QList<Linea>& lineas, const QString& descuento, bool anular = false) {
        Extremo(enNodo, ventas_);
        const QString id = Teclear(QStringLiteral("C0302"), QStringLiteral("03.1.02"), lineas, descuento, [] {});
        if (anular) {
            documents::AprobacionDoc ap;
            ap.ED = Sesion().fmED;
            ap.TablaPrincipal = QStringLiteral("documentossalida");
            ap.CampoLlave = QStringLiteral("IdDocSal");
            ap.VrCampoLlave = id;
            answers().answerMessage(vbOK).text(QStringLiteral("Este documento ha sido << ANULADO >>"));
            ap.Anular(0, 2);
            EXPECT_ALL_ANSWERED();
        } else {
            (enNodo ? n() : m()).exec(QStringLiteral("UPDATE documentossalida SET PreAprobado = -1 WHERE IdDocSal = '%1'").arg(id));
        }
        return id;
    }
    // A document of workstation `puesto` with its lines: a sale pre-approved on the 12th, a
    // purchase on the 10th costed at its end (on `ed`, when another branch's), then pre-approved.
    void Documento(telvar::test::RawOdbc& r, bool entrada, const QString& id, const QString& tipo, int puesto,
                   const QList<Linea>& lineas, dbaccess::TsrADO* ed = nullptr) {
        const QString docs = entrada ? QStringLiteral("documentosentrada") : QStringLiteral("documentossalida");
        const QString llave = entrada ? QStringLiteral("IdDocEnt") : QStringLiteral("IdDocSal");
        r.exec(QStringLiteral("INSERT INTO %1 (%2, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado) "
                              "VALUES ('%3', '%4', '%3', '%5', '%6', %7, %8)")
                   .arg(docs, llave, id, tipo, entrada ? fecha_ : ventas_, mes_)
                   .arg(puesto)
                   .arg(entrada ? 0 : -1));
        // A sale invoice of the branch names the branch register's resolution.
        if (!entrada && puesto == 2)
            r.exec(QStringLiteral("UPDATE documentossalida SET Resolucion = '18760000000003' WHERE IdDocSal = '%1'").arg(id));
        int orden = 0;
        for (const Linea& l : lineas)
            r.exec(QStringLiteral("INSERT INTO %1 (%2, DocRelacionado, Orden, CodProducto, Cant, %3ValorUnit) VALUES "
                                  "('%4', '%5', %6, '%7', %8, %9%10)")
                       .arg(entrada ? QStringLiteral("itemsentradas") : QStringLiteral("itemssalidas"),
                            entrada ? QStringLiteral("IdEntrada") : QStringLiteral("IdSalida"),
                            entrada ? QStringLiteral("Recibido, ") : QString(), l.clave, id)
                       .arg(++orden)
                       .arg(l.producto)
                       .arg(l.cant)
                       .arg(entrada ? QString::number(l.cant) + QStringLiteral(", ") : QString())
                       .arg(l.valor));
        if (entrada) Costear(ed ? ed : &r == &n() ? edNodo_.get() : master_.get(), r, id);
    }

    void Correr(cSincro& s, const std::function<void()>& respuestas = {}) {
        answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
        if (respuestas) respuestas();
        s.setEDMASTER(master_.get());
        ASSERT_TRUE(s.ListarNodos().has_value());
        s.Cancelar = false;
        s.BuscarCambios(QStringLiteral("CAMBIOS"), 0);
        EXPECT_FALSE(s.Procesando);
    }

    // The exchange run twice: the second finds nothing left to send.
    void DosVeces() {
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez);
            cSincro s;
            QStringList tablas;
            QObject::connect(&s, &cSincro::InicioGrupo, [&](QString& t, int&) { tablas << t; });
            Correr(s);
            EXPECT_ALL_ANSWERED();
            if (vez == 2) {
                EXPECT_EQ(tablas, QStringList());
            }
        }
    }

    // The branch's cashier: a quotation approved at the counter made a cash invoice in
    // "Generar ventas de cotizaciones" (F11), which "Interface Contable" posts. The invoice.
    QString VentaMostrador(const QString& ct, const QString& dia) {
        sales::InstalarVentas();
        Extremo(true, dia);
        // Past the keys the suite wrote by hand.
        n().exec(QStringLiteral("UPDATE consecutivos SET Consecutivo = GREATEST(Consecutivo, 100) WHERE Tabla = 'documentos'"));
        n().exec(QStringLiteral("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('%1', 'documentossalida')").arg(ct));
        n().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
                                "Aprobado, Vendedor) VALUES ('%1', 'CT', '%1', '%2', '%3', 2, '222222222222', 1, -1, '1000000005')")
                     .arg(ct, dia, mes_));
        n().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
                                "('%1-1', '%1', 'GEN001', 2, 3000, 0, 0.19, 1)").arg(ct));
        telvar::test::FormRow fila = telvar::test::formRow(QStringLiteral("P0305"), QStringLiteral("03.1.11"), QStringLiteral("P0305"));
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = telvar::test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        f->CN = Sesion().fmED->CN();
        if (!f->CargarConf(QStringLiteral("P0305"), QString())) {
            ADD_FAILURE() << "P0305 not loaded";
            return {};
        }
        app_.FormLoad = f;
        {
            documents::frmDocumentosES w;
            w.resize(1000, 700);
            w.show();
            QApplication::setActiveWindow(&w);
            QLineEdit* caja = w.TxtNumeroCT();
            if (!caja) {
                ADD_FAILURE() << "no quotation number box";
                return {};
            }
            telvar::test::TeclearCampo(*caja, ct);
            QTest::keyClick(caja, Qt::Key_Return);
            answers().answerMessage(vbNo).title(QStringLiteral("Imprimir Factura"));
            QTest::keyClick(caja, Qt::Key_F11);
            EXPECT_ALL_ANSWERED();
        }
        Contabilizar(true, {dia});
        return n().scalar(QStringLiteral("SELECT IdDocOS FROM documentossalida WHERE IdDocSal = '%1'").arg(ct));
    }

    static QString Lineas(telvar::test::RawOdbc& r, const QString& tabla, const QString& llave) {
        return r.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(%2, '/', DocRelacionado, '/', CodProducto, '/', "
                                       "CAST(Cant AS SIGNED)) ORDER BY %2 SEPARATOR ' ') FROM %1 WHERE DocRelacionado REGEXP '[0-9]{10}$'")
                            .arg(tabla, llave));
    }
    QString Pendientes(telvar::test::RawOdbc& r) {
        QStringList l;
        for (const QStringList& f : m().rows(QStringLiteral("SELECT NomTabla FROM sincrobd WHERE Origen = 'NODO'")))
            if (r.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE Sinc IN ('N', 'M')").arg(f[0])) != u"0") l << f[0];
        return l.join(u' ');
    }

    // The exchange with node `nodo` run in a process of its own (SincroHijo), killed once it
    // reached `parar` ("table:row").
    void MatarIntercambio(const QString& parar, int nodo = 0) {
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TELVAR_SINCRO_HIJO"), db().name());
        env.insert(QStringLiteral("TELVAR_SINCRO_PARAR"), parar);
        env.insert(QStringLiteral("TELVAR_SINCRO_NODO"), QString::number(nodo));
        hijo.setProcessEnvironment(env);
        hijo.setProcessChannelMode(QProcess::MergedChannels);
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SincroHijo.*")});
        ASSERT_TRUE(hijo.waitForStarted(10000));
        QByteArray salida;
        while (!salida.contains("PARADO") && hijo.state() == QProcess::Running && hijo.waitForReadyRead(60000))
            salida += hijo.readAll();
        hijo.kill();
        hijo.waitForFinished(10000);
        salida += hijo.readAll();
        ASSERT_TRUE(salida.contains("PARADO")) << salida.toStdString();
    }

    QString mes_, fecha_, ventas_;
    std::unique_ptr<dbaccess::TsrADO> edNodo_;
    // Each end's menu windows, typed as the month's accounting tests type them.
    std::optional<accounting::testing::MesContable> contableN_, contableM_;
    appdef::cAplicacion app_;
};

class SincroSucursal : public SucursalSuite<SincroSucursal> {};
class SincroSucursalMatada : public SucursalSuite<SincroSucursalMatada> {};
class SincroSucursalConflicto : public SucursalSuite<SincroSucursalConflicto> {
protected:
    void DosSucursales();
    void Ataques();
};

TEST_F(SincroSucursal, WhatBothEndsTypedCutOffArrivesOnceAtBothEvenWithTheBranchServerKilledHalfWay) {
    // Two copies of the starter: nothing pending at either end before anyone types.
    EXPECT_EQ(Pendientes(m()), QString());
    EXPECT_EQ(Pendientes(n()), QString());

    // The branch (prefix N2, workstation 2, register 2) types a new product, a purchase and a sale
    // with 10 % off; an annulled sale; its keys and its lines' carry its prefix.
    // Its new product, without barcode, typed in "Articulos" (its cost and price rows as the save makes them).
    Extremo(true, fecha_);
    EXPECT_TRUE(contableN_->MaestroVentana(QStringLiteral("C0105"), {{"IdProd", "NTE001"},
                                                                     {"NomProd", "PRODUCTO NORTE"},
                                                                     {"Marca", "GENERICA"},
                                                                     {"Categoria", "GEN"},
                                                                     {"UndComercial", "UND"}}));
    EXPECT_ALL_ANSWERED();
    const QString compraN = Compra(true, {{"", "GEN001", 10, 2300}, {"", "NTE001", 5, 800}});
    const QString ventaN = Venta(true, {{"", "GEN001", 4, 3000}}, QStringLiteral("10"));
    // Its exit transfer to the master's second warehouse, carried out: its entry is the master's.
    const auto [tsN, teN] = Traslado(true, QStringLiteral("BODEGA CENTRAL"), {{"", "GEN001", 2, 2000}});
    n().exec(QStringLiteral("UPDATE documentossalida SET PreAprobado = -1 WHERE IdDocSal = '%1'").arg(tsN));
    n().exec(QStringLiteral("UPDATE documentosentrada SET PreAprobado = -1 WHERE IdDocEnt = '%1'").arg(teN));
    const QString anuladaN = Venta(true, {{"", "GEN001", 1, 3000}}, QString(), true);
    // A cash expense typed in "Comprobantes" at the branch.
    Extremo(true, ventas_);
    const QString gastoN = contableN_->ComprobanteVentana(
        QStringLiteral("CE"), QStringLiteral("ASEO NORTE"),
        {{"519530", "900000002", "15000", "0", ""}, {"110505", "900000002", "0", "15000", ""}});
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(gastoN.startsWith(u"N2-")) << gastoN.toStdString();
    // The master (no prefix, workstation 1) types its own product, purchase and sale, with the
    // counters' first numbers, the same as the branch's.
    Producto(m(), QStringLiteral("MST001"), QStringLiteral("PRODUCTO MAESTRO"));
    // And a new customer typed in "Clientes".
    Extremo(false, fecha_);
    EXPECT_TRUE(contableM_->MaestroVentana(QStringLiteral("C0301"), {{"IdTercero", "79555123"},
                                                                     {"Nombre", "CARLOS"},
                                                                     {"Apellido", "ROJAS"},
                                                                     {"Direccion", "CALLE 9 # 4-10"}}));
    EXPECT_ALL_ANSWERED();
    const QString compraM = Compra(false, {{"", "GEN001", 20, 2500}, {"", "MST001", 7, 1200}});
    const QString ventaM = Venta(false, {{"", "GEN001", 3, 3000}}, QStringLiteral("5"));
    // Each end weighed its own purchase over the 100 units both had, net of its VAT (19 %, kept
    // apart): the master (100 x 2.000 + 20 x 2.500) / 120, the branch (100 x 2.000 + 10 x 2.300) / 110.
    const QString costo = QStringLiteral("SELECT CONCAT_WS('|', CostoBase, Impuesto) FROM costos WHERE CodProducto = 'GEN001'");
    EXPECT_EQ(m().scalar(costo), QStringLiteral("2083.3333|79.1667"));
    EXPECT_EQ(n().scalar(costo), QStringLiteral("2027.2727|39.7273"));
    EXPECT_EQ(QStringList({compraN, ventaN, compraM, ventaM}),
              QStringList({"N2-0000000001", "N2-0000000002", "0000000001", "0000000002"}));
    const QString entradas = QStringLiteral("1/0000000001/GEN001/20 2/0000000001/MST001/7 N2-0000000004-3/N2-0000000004/GEN001/2 "
                                            "N2-1/N2-0000000001/GEN001/10 N2-2/N2-0000000001/NTE001/5");
    const QString salidas = QStringLiteral("1/0000000002/GEN001/3 N2-1/N2-0000000002/GEN001/4 N2-2/N2-0000000003/GEN001/2 "
                                           "N2-3/N2-0000000005/GEN001/1");
    // Each end posts its days in "Interface Contable" while still cut off; its books read then.
    const Libro inicial = Libros(m());
    Contabilizar(true, {fecha_, ventas_});
    Contabilizar(false, {fecha_, ventas_});
    const Libro propios = Libros(m()), sucursal = Libros(n());
    ASSERT_NE(propios, inicial);
    ASSERT_NE(sucursal, inicial);

    // The branch's server dies while the branch's purchase lines travel; restarted, the
    // exchange is run again.
    {
        cSincro s;
        QString grupo;
        bool matado = false;
        QObject::connect(&s, &cSincro::InicioGrupo, [&](QString& t, int&) { grupo = t; });
        QObject::connect(&s, &cSincro::ItemGrupo, [&](int& item) {
            if (grupo == u"itemsentradas" && item == 2 && !matado) {
                matado = true;
                telvar::test::nodeServer().kill();
            }
        });
        Correr(s, [] {
            answers().answerMessage(vbNo).textContains(QStringLiteral("Reconexi"));
            answers().answerMessage(vbOK).textContains(QStringLiteral("<< Origen >>"));
        });
        EXPECT_ALL_ANSWERED();
    }
    telvar::test::nodeServer();  // started again on the same data
    nodo().reconnect();
    DosVeces();

    // Every document and line once at both ends; the master's own whole.
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        EXPECT_EQ(Lineas(*r, QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada")), entradas);
        EXPECT_EQ(Lineas(*r, QStringLiteral("itemssalidas"), QStringLiteral("IdSalida")), salidas);
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT GROUP_CONCAT(IdProd ORDER BY IdProd) FROM productos WHERE IdProd IN "
                                           "('MST001', 'NTE001') AND CodBarras IS NULL")),
                  QStringLiteral("MST001,NTE001"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT COUNT(*) FROM costos WHERE CodProducto IN ('MST001', 'NTE001')")),
                  QStringLiteral("2"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), t.Nombre, t.Apellido, COUNT(c.IdCliente)) FROM terceros t "
                                           "LEFT JOIN clientes c ON c.IdCliente = t.IdTercero WHERE t.IdTercero = '79555123'")),
                  QStringLiteral("1|CARLOS|ROJAS|1"));
        EXPECT_EQ(Pendientes(*r), QString());
    }
    // Each typed document whole at both ends, its totals as typed: the purchases 20 x 2.500 (VAT
    // 19 %) + 7 x 1.200 (none) and 10 x 2.300 (19 %) + 5 x 800; the sales 3 x 3.000 less 5 % and
    // 4 x 3.000 less 10 %, VAT 19 %.
    const QString totales = QStringLiteral(
        "SELECT IdDocEnt, CAST(SubTotal AS DECIMAL(14,2)), CAST(IVA AS DECIMAL(14,2)), CAST(TotalDoc AS DECIMAL(14,2)) "
        "FROM documentosentrada WHERE IdDocEnt IN ('%1', '%2') UNION ALL "
        "SELECT IdDocSal, CAST(SubTotal AS DECIMAL(14,2)), CAST(IVA AS DECIMAL(14,2)), CAST(TotalDoc AS DECIMAL(14,2)) "
        "FROM documentossalida WHERE IdDocSal IN ('%3', '%4') ORDER BY 1").arg(compraM, compraN, ventaM, ventaN);
    const QList<QStringList> documentos = {{"0000000001", "58400.00", "9500.00", "67900.00"},
                                           {"0000000002", "8550.00", "1624.50", "10174.50"},
                                           {"N2-0000000001", "27000.00", "4370.00", "31370.00"},
                                           {"N2-0000000002", "10800.00", "2052.00", "12852.00"}};
    for (telvar::test::RawOdbc* r : {&m(), &n()}) EXPECT_EQ(r->rows(totales), documentos);
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT ANULADO FROM documentossalida WHERE IdDocSal = '%1'").arg(anuladaN)),
              QStringLiteral("-1"));
    // The branch's voucher once at both ends, its lines whole.
    const QString gasto = QStringLiteral("SELECT t.TipoComprobante, d.Cuenta, CAST(d.Debito AS DECIMAL(14,2)), "
                                         "CAST(d.Credito AS DECIMAL(14,2)) FROM transacciones t JOIN diario d ON "
                                         "d.CodTransaccion = t.IdTransaccion WHERE t.IdTransaccion = '%1' ORDER BY 2")
                              .arg(gastoN);
    const QList<QStringList> lineasGasto = {{"CE", "110505", "0.00", "15000.00"}, {"CE", "519530", "15000.00", "0.00"}};
    for (telvar::test::RawOdbc* r : {&m(), &n()}) EXPECT_EQ(r->rows(gasto), lineasGasto);
    // Each end's warehouse at the other: what its pre-approved documents moved, the annulled
    // sale counting nothing.
    const QString stock = QStringLiteral("SELECT CodProducto, CAST(EntPAP AS SIGNED), CAST(SalPAP AS SIGNED) FROM existencias "
                                         "WHERE Puesto = %1 AND Mes = '%2' ORDER BY 1");
    EXPECT_EQ(m().rows(stock.arg(2).arg(mes_)), (QList<QStringList>{{"GEN001", "10", "6"}, {"NTE001", "5", "0"}}));
    // The branch's transfer to the master's second warehouse: out of the branch's, into that one.
    EXPECT_EQ(m().rows(stock.arg(5).arg(mes_)), (QList<QStringList>{{"GEN001", "2", "0"}}));
    EXPECT_EQ(n().rows(stock.arg(1).arg(mes_)), (QList<QStringList>{{"GEN001", "20", "3"}, {"MST001", "7", "0"}}));

    // The accountant's average costs, the same at both ends: GEN001's purchases weighed in date
    // order over the company's stock, (100 x 2.000 + 20 x 2.500 + 10 x 2.300) / 130 = 2.100,00,
    // and their VAT apart, (20 x 475 + 10 x 437) / 130 = 106,69; each end's new product at its
    // own purchase.
    const QList<QStringList> costos = {
        {"GEN001", "2100.0000", "106.6923", "S"}, {"MST001", "1200.0000", "0.0000", "S"}, {"NTE001", "800.0000", "0.0000", "S"}};
    for (telvar::test::RawOdbc* r : {&m(), &n()})
        EXPECT_EQ(r->rows(QStringLiteral("SELECT CodProducto, CostoBase, Impuesto, Sinc FROM costos WHERE CodProducto IN ('GEN001', "
                                         "'MST001', 'NTE001') ORDER BY 1")),
                  costos);
    // Nothing left noted: the run that followed the kill delivered everything.
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sincro_documentos")), QStringLiteral("0"));

    // The master's books, account by account, its own plus what the branch posted.
    Libro suma = propios;
    for (auto it = sucursal.cbegin(); it != sucursal.cend(); ++it) {
        const auto base = inicial.value(it.key());
        suma[it.key()].first += it.value().first - base.first;
        suma[it.key()].second += it.value().second - base.second;
    }
    EXPECT_EQ(Libros(m()), suma);
    // The transfer's entry came with it; the master posts it on its day. The branch sent the two
    // units out of its stock into goods in transit, the master takes them back into its stock.
    Contabilizar(false, {ventas_});
    const QList<QStringList> traslado = {{"1", "143505", "4000.00", "0.00"}, {"1", "146505", "0.00", "4000.00"},
                                         {"2", "143505", "0.00", "4000.00"}, {"2", "146505", "4000.00", "0.00"}};
    EXPECT_EQ(m().rows(QStringLiteral("SELECT t.Sucursal, d.Cuenta, CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS "
                                      "DECIMAL(14,2)) FROM diario d JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion "
                                      "WHERE t.TipoComprobante IN ('TS', 'TE') GROUP BY t.Sucursal, d.Cuenta ORDER BY 1, 2")),
              traslado);
}

// Conflicts on the company's own tables: the same customer created at both ends with other data,
// and a sale edited at both ends after it travelled. The node's change is applied (it is the
// newer: the master's was typed before the exchange began), and the question and the summary
// name the table and the record replaced. Then a second branch joins (DosSucursales).
TEST_F(SincroSucursalConflicto, ACustomerCreatedAtBothEndsAndASaleEditedAtBothNameTheRecordReplaced) {
    Documento(n(), false, QStringLiteral("N2-0000000001"), QStringLiteral("FV"), 2, {{"N2-1", "GEN001", 4}});
    {
        cSincro s;
        Correr(s);
        EXPECT_ALL_ANSWERED();
    }
    ASSERT_EQ(m().scalar(QStringLiteral("SELECT Sinc FROM documentossalida WHERE IdDocSal = 'N2-0000000001'")), QStringLiteral("S"));
    m().exec(QStringLiteral("INSERT INTO terceros (IdTercero, Nombre, Apellido, Ciudad) VALUES ('900555111', 'FERRETERIA', 'CENTRO', 'CALI')"));
    m().exec(QStringLiteral("INSERT INTO clientes (IdCliente, Cupo) VALUES ('900555111', 500000)"));
    n().exec(QStringLiteral("INSERT INTO terceros (IdTercero, Nombre, Apellido, Ciudad) VALUES ('900555111', 'FERRETERIA', 'NORTE', 'PALMIRA')"));
    n().exec(QStringLiteral("INSERT INTO clientes (IdCliente, Cupo) VALUES ('900555111', 800000)"));
    m().exec(QStringLiteral("UPDATE documentossalida SET Nota = 'revisada en el maestro' WHERE IdDocSal = 'N2-0000000001'"));
    n().exec(QStringLiteral("UPDATE documentossalida SET Nota = 'entregada en la sucursal' WHERE IdDocSal = 'N2-0000000001'"));
    {
        cSincro s;
        Correr(s, [] {
            for (const char* tabla : {"terceros", "clientes"})
                answers()
                    .answerMessage(vbYes)
                    .textContains(QStringLiteral("Tabla << %1 >>, registro << 900555111 >>: el otro lado ya tiene un registro distinto")
                                      .arg(QLatin1String(tabla)));
            answers().answerMessage(vbOK).textContains(
                QStringLiteral("1 registros de << documentossalida >> se cambiaron en ambos lados; quedó el cambio del NODO y se "
                               "reemplazó el del otro lado:\r\nN2-0000000001"));
        });
        EXPECT_ALL_ANSWERED();
    }
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CONCAT_WS('|', t.Apellido, t.Ciudad, CAST(c.Cupo AS SIGNED)) FROM terceros t "
                                           "JOIN clientes c ON c.IdCliente = t.IdTercero WHERE t.IdTercero = '900555111'")),
                  QStringLiteral("NORTE|PALMIRA|800000"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT Nota FROM documentossalida WHERE IdDocSal = 'N2-0000000001'")),
                  QStringLiteral("entregada en la sucursal"));
        EXPECT_EQ(Pendientes(*r), QString());
    }
    DosSucursales();
    Ataques();
}

// A third end: a second branch (N3) on the branches' server, set up as README says for a
// branch. The master's change, each branch's new customer and sale, and one product code made
// at both branches reach every end once, whichever branch is exchanged first; the master's row
// of that code is the one every end keeps; a third round moves nothing.
void SincroSucursalConflicto::DosSucursales() {
    telvar::test::CompanyDb tercera(QStringLiteral("nodo3_") + db().name().mid(2, 20), telvar::test::CompanyDb::defaultOptions(),
                                    telvar::test::nodeServer().info());
    telvar::test::RawOdbc& n3 = tercera.raw();
    const QList<telvar::test::RawOdbc*> extremos = {&m(), &n(), &n3};
    // The second branch as README's statements make it, at every end; at its own, its prefix
    // and role. It starts as a copy: GEN001 as the others hold it.
    for (telvar::test::RawOdbc* r : extremos) {
        r->exec(QStringLiteral("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Empresa) VALUES "
                               "(2, 'SUCURSAL NORTE', '2', '000000', '01'), (3, 'SUCURSAL SUR', '3', '000000', '01')"));
        r->exec(QStringLiteral("INSERT IGNORE INTO centroscostos (IdCenCos, Nombre, Sucursal) VALUES (20, 'Norte', 2), (30, 'Sur', 3)"));
        r->exec(QStringLiteral("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, "
                               "IP_Nodo, NombreBD) VALUES (2, 'PUESTO NORTE', 2, 20, '01', '', '110505', '%1', '%2'), "
                               "(3, 'PUESTO SUR', 3, 30, '01', '', '110505', '%1', '%3')")
                    .arg(nodo().server().host, nodo().name(), tercera.name()));
    }
    // The first branch's invoicing resolution, which its sales name.
    n3.exec(QStringLiteral("INSERT INTO resoluciones (Sucursal, TipDoc, NumeroRes, FechaRes, FechaVenc, Prefijo, ConsecutivoIni, "
                           "ConsecutivoFin, Formato, Consecutivo) SELECT Sucursal, TipDoc, NumeroRes, FechaRes, FechaVenc, Prefijo, "
                           "ConsecutivoIni, ConsecutivoFin, Formato, Consecutivo FROM %1.resoluciones WHERE NumeroRes = '18760000000003'")
                .arg(ado::sqlIdentifier(nodo().name())));
    n3.exec(QStringLiteral("UPDATE parametros SET Valor = 'N3' WHERE Variable = 'PREFIJO'"));
    n3.exec(QStringLiteral("UPDATE parametros SET Valor = 'NODO' WHERE Variable = 'TIPOSERVIDOR'"));
    n3.exec(QStringLiteral("UPDATE costos SET CostoBase = 2000, Impuesto = 0, Gasto = 0, DescFN = 0, CostoVAL = 2000, "
                           "CostoPP = 2000, Sinc = 'Z' WHERE CodProducto = 'GEN001'"));
    // Two rounds in both orders, then a third that finds nothing: the tables each run carried.
    auto ronda = [&](int idx, const std::function<void()>& respuestas = {}) {
        cSincro s;
        QStringList tablas;
        QObject::connect(&s, &cSincro::InicioGrupo, [&](QString& t, int&) { tablas << t; });
        answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
        if (respuestas) respuestas();
        s.setEDMASTER(master_.get());
        EXPECT_EQ(s.ListarNodos().value_or(QStringList()), (QStringList{"PUESTO NORTE", "PUESTO SUR"}));
        s.BuscarCambios(QStringLiteral("CAMBIOS"), idx);
        EXPECT_ALL_ANSWERED();
        return tablas;
    };
    auto edSur = telvar::test::openTsrADO(tercera.name(), telvar::test::nodeServer().info());
    ASSERT_TRUE(edSur);
    // PAP001 bought at every end on interleaved dates, each end costing its own purchase over
    // the stock it knows; the company's average, in date order over all of them:
    //   opening (February)  100 @ 1.000,00                                          = 1.000,0000
    //   03-05 N3 buys  50 @ 1.300: (100 x 1.000 + 50 x 1.300) / 150                 = 1.100,0000
    //   03-06 N2 buys  20 @ 1.600: (150 x 1.100 + 20 x 1.600) / 170 = 197.000 / 170 = 1.158,8235
    //   03-07 N2 sells 40: 130 units left
    //   03-08 the master buys 30 @ 1.100: (130 x 1.158,8235 + 30 x 1.100) / 160    = 1.147,7941
    for (telvar::test::RawOdbc* r : extremos) {
        r->exec(QStringLiteral("UPDATE costos SET CostoBase = 1000, Impuesto = 0, Gasto = 0, DescFN = 0, CostoVAL = 1000, "
                               "CostoPP = 1000, Sinc = 'Z' WHERE CodProducto = 'PAP001'"));
        r->exec(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) VALUES "
                               "(1, '%1', 'PAP001', 100, 0, '1-%1-PAP001')")
                    .arg(mes_.left(2) + QStringLiteral("02")));
    }
    const QString dia = fecha_.left(8);
    Documento(n3, true, QStringLiteral("N3-0000000022"), QStringLiteral("FC"), 3, {{"N3-22", "PAP001", 50, 1300}}, edSur.get());
    Documento(n(), true, QStringLiteral("N2-0000000023"), QStringLiteral("FC"), 2, {{"N2-23", "PAP001", 20, 1600}});
    Documento(n(), false, QStringLiteral("N2-0000000024"), QStringLiteral("FV"), 2, {{"N2-24", "PAP001", 40, 5000}});
    Documento(m(), true, QStringLiteral("0000000025"), QStringLiteral("FC"), 1, {{"0000000025-1", "PAP001", 30, 1100}});
    n3.exec(QStringLiteral("UPDATE documentosentrada SET Fecha = '%1' WHERE IdDocEnt = 'N3-0000000022'").arg(dia + QStringLiteral("05")));
    n().exec(QStringLiteral("UPDATE documentosentrada SET Fecha = '%1' WHERE IdDocEnt = 'N2-0000000023'").arg(dia + QStringLiteral("06")));
    n().exec(QStringLiteral("UPDATE documentossalida SET Fecha = '%1' WHERE IdDocSal = 'N2-0000000024'").arg(dia + QStringLiteral("07")));
    m().exec(QStringLiteral("UPDATE documentosentrada SET Fecha = '%1' WHERE IdDocEnt = '0000000025'").arg(dia + QStringLiteral("08")));
    // The first branch's cashier sells for cash at the counter and posts the day.
    const QString contado = VentaMostrador(QStringLiteral("N2-0000000041"), ventas_.left(8) + QStringLiteral("14"));
    ASSERT_TRUE(contado.startsWith(u"N2-")) << contado.toStdString();
    // What each end types cut off: the master a new price of GEN001, each branch a customer and
    // a sale, and both branches a product under one code.
    m().exec(QStringLiteral("UPDATE preciob SET PrecioVenta01 = 3800 WHERE CodProducto = 'GEN001'"));
    for (const auto& [r, sufijo, puesto] : {std::tuple{&n(), QStringLiteral("N2"), 2}, std::tuple{&n3, QStringLiteral("N3"), 3}}) {
        r->exec(QStringLiteral("INSERT INTO terceros (IdTercero, Nombre, Apellido) VALUES ('CLI-%1', 'CLIENTE', '%1')").arg(sufijo));
        r->exec(QStringLiteral("INSERT INTO clientes (IdCliente) VALUES ('CLI-%1')").arg(sufijo));
        Documento(*r, false, sufijo + QStringLiteral("-0000000007"), QStringLiteral("FV"), puesto, {{sufijo + QStringLiteral("-7"), "GEN001", 2}});
        Producto(*r, QStringLiteral("P8NEW"), puesto == 2 ? QStringLiteral("CEPILLO DEL NORTE") : QStringLiteral("CEPILLO DEL SUR"));
    }
    // The first branch's entry of a transfer to the second's warehouse (its exit stays with it).
    n().exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado) "
                            "VALUES ('N2-0000000008', 'TE', 'N2-0000000008', '%1', '%2', 3, -1)")
                 .arg(ventas_, mes_));
    n().exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, Recibido, ValorUnit) "
                            "VALUES ('N2-8', 'N2-0000000008', 1, 'GEN001', 5, 5, 2150)"));
    EXPECT_FALSE(ronda(0).isEmpty());
    // The second branch's product meets the first's at the master, which keeps its own.
    EXPECT_FALSE(ronda(1, [] {
        answers().answerMessage(vbNo).textContains(QStringLiteral("Tabla << productos >>, registro << P8NEW >>"));
    }).isEmpty());
    ronda(1);
    // What the second branch sent reaches the first.
    EXPECT_TRUE(ronda(0).contains(QStringLiteral("terceros")));
    // The transfer reached the receiving branch, its stock there made from it (its own sale of
    // two out); approved there,
    // the approval reaches the master and the branch that sent it.
    EXPECT_EQ(n3.scalar(QStringLiteral("SELECT CONCAT(CAST(EntPAP AS SIGNED), '/', CAST(SalPAP AS SIGNED)) FROM existencias "
                                       "WHERE Puesto = 3 AND Mes = '%1' AND CodProducto = 'GEN001'").arg(mes_)),
              QStringLiteral("5/2"));
    n3.exec(QStringLiteral("UPDATE documentosentrada SET Aprobado = -1 WHERE IdDocEnt = 'N2-0000000008'"));
    EXPECT_EQ(ronda(1), QStringList{QStringLiteral("documentosentrada")});
    EXPECT_EQ(ronda(0), QStringList{QStringLiteral("documentosentrada")});
    EXPECT_EQ(ronda(0), QStringList());
    EXPECT_EQ(ronda(1), QStringList());
    for (telvar::test::RawOdbc* r : extremos) {
        SCOPED_TRACE(r == &m() ? "master" : r == &n() ? "N2" : "N3");
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CAST(PrecioVenta01 AS SIGNED) FROM preciob WHERE CodProducto = 'GEN001'")),
                  QStringLiteral("3800"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT GROUP_CONCAT(t.IdTercero ORDER BY t.IdTercero) FROM terceros t JOIN clientes c ON "
                                           "c.IdCliente = t.IdTercero WHERE t.IdTercero LIKE 'CLI-%'")),
                  QStringLiteral("CLI-N2,CLI-N3"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(i.IdSalida, '/', d.IdDocSal, '/', d.Puesto) ORDER BY i.IdSalida) "
                                           "FROM documentossalida d JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal "
                                           "WHERE d.IdDocSal LIKE '%-0000000007'")),
                  QStringLiteral("N2-7/N2-0000000007/2,N3-7/N3-0000000007/3"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', MAX(NomProd)) FROM productos WHERE IdProd = 'P8NEW'")),
                  QStringLiteral("1 CEPILLO DEL NORTE"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CONCAT(Puesto, Aprobado) FROM documentosentrada WHERE IdDocEnt = 'N2-0000000008'")),
                  QStringLiteral("3-1"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CONCAT_WS(' ', CostoBase, CostoVAL, CostoPP) FROM costos WHERE CodProducto = 'PAP001'")),
                  QStringLiteral("1147.7941 1147.7941 1147.7941"));
        EXPECT_EQ(Pendientes(*r), QString());
    }
    // A customer of the first branch buys on credit there and pays at the second: the receipt
    // typed at N3 is offered N2's open invoice, settles it balanced, and once the receipt
    // travelled the invoice reads paid at every end.
    const QString credito = ventas_.left(8) + QStringLiteral("13");
    n().exec(QStringLiteral("UPDATE documentossalida SET CodTercero = 'CLI-N2', FormaPago = 2, Fecha = '%1' "
                            "WHERE IdDocSal = 'N2-0000000007'").arg(credito));
    Contabilizar(true, {credito});
    const QList<QStringList> partida = n().rows(QStringLiteral(
        "SELECT x.Asiento, x.Cuenta, CAST(x.Debito AS DECIMAL(14,2)), CAST(x.Debito AS SIGNED) FROM diario x JOIN documentossalida d ON "
        "d.Transaccion = x.CodTransaccion WHERE d.IdDocSal = 'N2-0000000007' AND x.Cuenta LIKE '1305%'"));
    ASSERT_EQ(partida.size(), 1);
    const QString factura = partida[0][0], cuenta = partida[0][1], valor = partida[0][2], tecleado = partida[0][3];
    EXPECT_TRUE(factura.startsWith(u"N2-")) << factura.toStdString();
    ronda(0);
    ronda(1);
    ASSERT_EQ(n3.scalar(QStringLiteral("SELECT COUNT(*) FROM diario WHERE Asiento = '%1'").arg(factura)), QStringLiteral("1"));
    {
        Extremo(true, credito);
        SesionPrg& s = Sesion();
        s.fmED = edSur.get();
        s.puesto = s.caja = s.sucursal = 3;
        s.centroCostos = 30;
        s.prefijo = QStringLiteral("N3");
        appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*edSur);
        dataforms::NuevaVistasAPP();
        accounting::testing::MesContable sur(n3, *edSur);
        answers().answerPick(0);
        const QString recibo = sur.ComprobanteVentana(QStringLiteral("RC"), QStringLiteral("ABONO CLI-N2"),
                                                      {{"110505", "CLI-N2", tecleado, "0", ""}, {cuenta, "CLI-N2", "0", tecleado, ""}});
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(recibo.startsWith(u"N3-")) << recibo.toStdString();
        const auto preguntas = answers().asked();
        ASSERT_FALSE(preguntas.isEmpty());
        ASSERT_EQ(preguntas.last().rows.size(), 1);
        EXPECT_EQ(preguntas.last().rows[0].value(0), factura);
        // N2's voucher the window showed at N3 stays as it arrived: N3 has nothing of N2's to send.
        EXPECT_EQ(n3.scalar(QStringLiteral("SELECT t.Sinc FROM transacciones t JOIN diario d ON d.CodTransaccion = t.IdTransaccion "
                                           "WHERE d.Asiento = '%1'").arg(factura)),
                  QStringLiteral("S"));
    }
    Extremo(false, credito);
    ronda(1);
    ronda(0);
    for (telvar::test::RawOdbc* r : extremos) {
        SCOPED_TRACE(r == &m() ? "master" : r == &n() ? "N2" : "N3");
        EXPECT_EQ(r->rows(QStringLiteral("SELECT t.Sucursal, CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS DECIMAL(14,2)), "
                                         "GROUP_CONCAT(IFNULL(d.CruzarCon, '') ORDER BY d.Orden SEPARATOR '') FROM transacciones t "
                                         "JOIN diario d ON d.CodTransaccion = t.IdTransaccion WHERE t.Concepto = 'ABONO CLI-N2' "
                                         "GROUP BY t.IdTransaccion")),
                  (QList<QStringList>{{"3", valor, valor, factura}}));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CAST(SUM(Valor + Debito - Credito) AS DECIMAL(14,2)) FROM cartera_doc "
                                           "WHERE IdCartera = '%1'").arg(factura)),
                  QStringLiteral("0.00"));
    }
    // The counter's cash sale, its quotation, their lines and the sale's voucher with its lines
    // are at every end, as the branch posted them.
    const QString deContado = QStringLiteral(
        "SELECT CONCAT_WS('|', d.IdDocSal, d.TipoDocumento, d.Transaccion, (SELECT COUNT(*) FROM itemssalidas i WHERE i.DocRelacionado = "
        "d.IdDocSal), (SELECT CAST(SUM(x.Debito) AS DECIMAL(14,2)) FROM diario x WHERE x.CodTransaccion = d.Transaccion)) FROM "
        "documentossalida d WHERE d.IdDocSal IN ('N2-0000000041', '%1') ORDER BY d.IdDocSal").arg(contado);
    const QList<QStringList> venta = n().rows(deContado);
    ASSERT_EQ(venta.size(), 2);
    // Two of GEN001 at 3.000 and its 19 % VAT, cash: 7.140,00 on each side of its voucher.
    const QStringList fv = venta[1][0].split(u'|');
    EXPECT_EQ(fv.value(1), QStringLiteral("FV"));
    EXPECT_TRUE(fv.value(2).startsWith(u"N2-")) << venta[1][0].toStdString();
    EXPECT_EQ(fv.mid(3), (QStringList{"1", "7140.00"}));
    EXPECT_EQ(m().rows(deContado), venta);
    EXPECT_EQ(n3.rows(deContado), venta);
    // Every end holds every row: nothing pending at the master and no note left of what a node holds.
    QStringList pendientes;
    for (const QStringList& f : m().rows(QStringLiteral("SELECT DISTINCT NomTabla FROM sincrobd")))
        if (m().scalar(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE Sinc IN ('N', 'M')").arg(f[0])) != u"0") pendientes << f[0];
    EXPECT_EQ(pendientes, QStringList());
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sincro_nodos")), QStringLiteral("0"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sincro_documentos")), QStringLiteral("0"));
    m().exec(QStringLiteral("DELETE FROM puestos WHERE IdPuesto = 3"));
}

// Rows of the branch edited by hand: each that is not the branch's own to send, or that the
// master refuses, is named with its table, key and why, nothing of the master's changes, and
// the branch's good row after them arrives.
void SincroSucursalConflicto::Ataques() {
    const QString anio = mes_.left(2), enero = mes_.left(2) + QStringLiteral("01");
    auto voucher = [&](telvar::test::RawOdbc& r, const QString& id, int numero, const QString& mes, int sucursal,
                       const QString& sinc, const QString& idSinc) {
        r.exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Concepto, "
                              "Sinc, IdSinc) VALUES ('%1', 'CC', '%2', '20%3-%4-10', '%5', %6, 'ORIGINAL', '%7', '%8')")
                   .arg(id)
                   .arg(numero)
                   .arg(anio, mes.right(2), mes)
                   .arg(sucursal)
                   .arg(sinc, idSinc));
    };
    // Exchanged before: a voucher of the master and one of the branch in January, now closed at the master.
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        voucher(*r, QStringLiteral("0000000051"), 51, mes_, 1, QStringLiteral("S"), QStringLiteral("0000000051"));
        voucher(*r, QStringLiteral("N2-0000000062"), 62, enero, 2, QStringLiteral("S"), QStringLiteral("N2-0000000062"));
    }
    m().exec(QStringLiteral("UPDATE meses SET Estado = 'C' WHERE IdMes = '%1'").arg(enero));
    // At the branch: the master's voucher edited; a voucher naming the master's in IdSinc; one of
    // another branch's prefix; one of its prefix for the master's branch; the January one moved
    // to March; one with a concept of 100.000 characters (the branch's column widened by hand);
    // and a good one.
    n().exec(QStringLiteral("UPDATE transacciones SET Concepto = 'CAMBIADO EN LA SUCURSAL' WHERE IdTransaccion = '0000000051'"));
    voucher(n(), QStringLiteral("N2-0000000060"), 60, mes_, 2, QStringLiteral("M"), QStringLiteral("0000000051"));
    voucher(n(), QStringLiteral("N3-0000000001"), 1, mes_, 2, QStringLiteral("N"), QString());
    voucher(n(), QStringLiteral("N2-0000000061"), 61, mes_, 1, QStringLiteral("N"), QString());
    n().exec(QStringLiteral("UPDATE transacciones SET Mes = '%1', Fecha = '20%2-03-10' WHERE IdTransaccion = 'N2-0000000062'").arg(mes_, anio));
    n().exec(QStringLiteral("ALTER TABLE transacciones MODIFY Concepto mediumtext NOT NULL"));
    voucher(n(), QStringLiteral("N2-0000000063"), 63, mes_, 2, QStringLiteral("N"), QString());
    n().exec(QStringLiteral("UPDATE transacciones SET Concepto = REPEAT('X', 100000) WHERE IdTransaccion = 'N2-0000000063'"));
    voucher(n(), QStringLiteral("N2-0000000064"), 64, mes_, 2, QStringLiteral("N"), QString());
    {
        cSincro s;
        Correr(s, [] {
            answers().answerMessage(vbOK).textContains(
                QStringLiteral("4 registros de << transacciones >> del NODO no se aplicaron en el MASTER y quedan pendientes en el NODO:\r\n"
                               "0000000051 (no lleva el prefijo << N2 >> del NODO: es del MASTER o de otra sucursal)\r\n"
                               "N2-0000000060 (su IdSinc << 0000000051 >> no es su llave: sería otro registro)\r\n"
                               "N2-0000000061 (es de la sucursal 1, no de la 2 del NODO)\r\n"
                               "N3-0000000001 (no lleva el prefijo << N2 >> del NODO: es del MASTER o de otra sucursal)"));
            answers().answerMessage(vbOK).textContains(
                QStringLiteral("No se pudieron enviar 2 registros de << transacciones >>; quedan pendientes:\r\nN2-0000000062 (no se pudo "
                               "actualizar: "));
        });
        EXPECT_ALL_ANSWERED();
        // The master's own refusals, each in the summary: the closed month and the field too long.
        const QString resumen = answers().asked().last().text;
        EXPECT_TRUE(resumen.contains(QStringLiteral("Enero")) && resumen.contains(QStringLiteral("N2-0000000063 (no se pudo insertar: ")) &&
                    resumen.contains(QStringLiteral("Concepto")))
            << resumen.toStdString();
    }
    const QString vouchers = QStringLiteral("SELECT IdTransaccion, Mes, Sucursal, LEFT(Concepto, 10) FROM transacciones WHERE "
                                            "NumeroComp BETWEEN '1' AND '64' AND TipoComprobante = 'CC' AND IdTransaccion REGEXP "
                                            "'^(N[23]-)?00000000(0|5|6)' ORDER BY 1");
    EXPECT_EQ(m().rows(vouchers), (QList<QStringList>{{"0000000051", mes_, "1", "ORIGINAL"},
                                                      {"N2-0000000062", enero, "2", "ORIGINAL"},
                                                      {"N2-0000000064", mes_, "2", "ORIGINAL"}}));
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(IdTransaccion, ':', Sinc) ORDER BY 1) FROM transacciones "
                                        "WHERE Sinc IN ('N', 'M')")),
              QStringLiteral("0000000051:M,N2-0000000060:M,N2-0000000061:N,N2-0000000062:M,N2-0000000063:N,N3-0000000001:N"));
    m().exec(QStringLiteral("UPDATE meses SET Estado = 'A' WHERE IdMes = '%1'").arg(enero));
}

// The exchange run as the program runs it, in a process of its own that stops at a row given
// by TELVAR_SINCRO_PARAR ("table:row"), says PARADO and waits to be killed. Only as the child of
// the test below (TELVAR_SINCRO_HIJO set); skipped in the suite's own run.
TEST(SincroHijo, IntercambiaHastaSerMatado) {
    const QString master = qEnvironmentVariable("TELVAR_SINCRO_HIJO");
    using telvar::test::answers;
    if (master.isEmpty()) GTEST_SKIP() << "only as the child of TheExchangeProcessKilledMidWay";
    const QStringList parar = qEnvironmentVariable("TELVAR_SINCRO_PARAR").split(u':');
    ASSERT_EQ(parar.size(), 2);
    const auto srv = telvar::test::serverInfo();
    SesionPrg& ses = Sesion();
    ses.tipoServidor = QStringLiteral("MASTER");
    ses.usuario = QStringLiteral("Admin");
    ses.nivelUsuario = 5;
    ses.cuentaServidor = srv.user;
    ses.claveServidor = srv.password;
    std::unique_ptr<dbaccess::TsrADO> ed = telvar::test::openTsrADO(master);
    ASSERT_TRUE(ed);
    ses.fmED = ed.get();
    cSincro::InstalarReponderar(&documents::Costeo::PonderarIntercambio);
    answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
    cSincro s;
    QString grupo;
    QObject::connect(&s, &cSincro::InicioGrupo, [&](QString& t, int&) { grupo = t; });
    QObject::connect(&s, &cSincro::ItemGrupo, [&](int& item) {
        if (grupo != parar[0] || item != parar[1].toInt()) return;
        std::fputs("PARADO\n", stdout);
        std::fflush(stdout);
        // Killed here: nothing of the run's end (stock, cost, marks) runs.
        for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::_Exit(3);
    });
    s.setEDMASTER(ed.get());
    ASSERT_TRUE(s.ListarNodos().has_value());
    // The node at that place of the list (TELVAR_SINCRO_NODO, the first when unset).
    s.BuscarCambios(QStringLiteral("CAMBIOS"), qEnvironmentVariableIntValue("TELVAR_SINCRO_NODO"));
    ADD_FAILURE() << "the run ended without reaching " << parar.join(u':').toStdString();
}

// The exchange's own process killed while the branch's sale lines travel, after its purchases
// and the headers arrived and before the run's end made stock and cost: the next exchange
// delivers the rest once, and makes both ends' stock and the average cost from all of it.
TEST_F(SincroSucursalMatada, TheExchangeProcessKilledMidWayLosesAndDoublesNothing) {
    Documento(n(), true, QStringLiteral("N2-0000000001"), QStringLiteral("FC"), 2, {{"N2-1", "GEN001", 10, 2300}});
    Documento(n(), false, QStringLiteral("N2-0000000002"), QStringLiteral("FV"), 2, {{"N2-2", "GEN001", 4}});
    Documento(m(), true, QStringLiteral("-0000000001"), QStringLiteral("FC"), 1, {{"1", "GEN001", 20, 2500}});
    Documento(m(), false, QStringLiteral("-0000000002"), QStringLiteral("FV"), 1, {{"2", "GEN001", 3}});

    ASSERT_NO_FATAL_FAILURE(MatarIntercambio(QStringLiteral("itemssalidas:1")));
    // Cut off there: the purchases arrived, the sales' lines did not, nothing was made again.
    EXPECT_EQ(Lineas(m(), QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada")),
              QStringLiteral("1/-0000000001/GEN001/20 N2-1/N2-0000000001/GEN001/10"));
    EXPECT_EQ(Lineas(m(), QStringLiteral("itemssalidas"), QStringLiteral("IdSalida")), QStringLiteral("2/-0000000002/GEN001/3"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT CostoVAL FROM costos WHERE CodProducto = 'GEN001'")), QStringLiteral("2027.2727"));

    DosVeces();
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        EXPECT_EQ(Lineas(*r, QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada")),
                  QStringLiteral("1/-0000000001/GEN001/20 N2-1/N2-0000000001/GEN001/10"));
        EXPECT_EQ(Lineas(*r, QStringLiteral("itemssalidas"), QStringLiteral("IdSalida")),
                  QStringLiteral("2/-0000000002/GEN001/3 N2-2/N2-0000000002/GEN001/4"));
        EXPECT_EQ(Pendientes(*r), QString());
        // (100 x 2.000 + 20 x 2.500 + 10 x 2.300) / 130, the sales after both purchases.
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT CONCAT(CostoVAL, Sinc) FROM costos WHERE CodProducto = 'GEN001'")),
                  QStringLiteral("2100.0000S"));
    }
    const QString stock = QStringLiteral("SELECT CONCAT(CAST(EntPAP AS SIGNED), '/', CAST(SalPAP AS SIGNED)) FROM existencias "
                                         "WHERE Puesto = %1 AND Mes = '%2' AND CodProducto = 'GEN001'");
    EXPECT_EQ(m().scalar(stock.arg(2).arg(mes_)), QStringLiteral("10/4"));
    EXPECT_EQ(n().scalar(stock.arg(1).arg(mes_)), QStringLiteral("20/3"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sincro_documentos")), QStringLiteral("0"));
}

// A master and two branches, each on a server of its own (the second branch on the
// configuration server's address), set up by README's statements at every end, each end's
// work typed in its windows while cut off. Three rounds of exchanges in both orders, the
// second branch's server killed in one and the exchange's own process in another: every
// document, customer, product and price once at every end, the transfer between the branches
// approved and posted where it arrived, each warehouse's stock and the average cost as the
// accountant counts them, and the books the same at every end, the master's own plus each
// branch's.
class SincroTresExtremos : public SucursalSuite<SincroTresExtremos> {
protected:
    void SetUp() override {
        SucursalSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sur_ = std::make_unique<telvar::test::CompanyDb>(QStringLiteral("nodo3_") + db().name().mid(2, 20),
                                                         telvar::test::CompanyDb::defaultOptions(),
                                                         telvar::test::configurationServer().info());
        const QString anio = QStringLiteral("20") + mes_.left(2);
        // README's statements of a branch with a server of its own, typed in "Editor SQL" at
        // every end that lacks them: the second branch at every end, the first at the second's.
        auto sucursal = [&](int id, const QString& nombre, const QString& ip, const QString& bd) {
            const QString puesto = QStringLiteral("PUESTO ") + nombre.toUpper();
            const QString res = QStringLiteral("1876000000000%1").arg(id + 1);
            return QStringList{
                QStringLiteral("INSERT INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Empresa) VALUES "
                               "(%1, 'SUCURSAL %2', '%1', '000000', '01')").arg(id).arg(nombre.toUpper()),
                QStringLiteral("INSERT INTO centroscostos (IdCenCos, Nombre, Sucursal) VALUES (%1, '%2', %3)").arg(id * 10).arg(nombre).arg(id),
                QStringLiteral("INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) "
                               "SELECT Comprobante, %1, 0, 0 FROM comprobantes_consec WHERE Sucursal = 1").arg(id),
                QStringLiteral("INSERT INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, Direccion, CuentaCajaPref, "
                               "IP_Nodo, NombreBD) VALUES (%1, '%2', %1, %3, '01', '', '110505', '%4', '%5')")
                    .arg(id).arg(puesto).arg(id * 10).arg(ip, bd),
                QStringLiteral("INSERT INTO cajas (IdCaja, Nombre, Puesto) VALUES (%1, 'Caja %2', %1)").arg(id).arg(nombre),
                QStringLiteral("INSERT INTO resoluciones (Sucursal, TipDoc, NumeroRes, FechaRes, FechaVenc, Prefijo, ConsecutivoIni, "
                               "ConsecutivoFin, Formato, Consecutivo) VALUES (%1, 'FV', '%2', '%3-01-01', '%3-12-31', 'N%1FV', 1, "
                               "100000, '0000000', 0)").arg(id).arg(res, anio),
                QStringLiteral("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) SELECT %1, ID, TipDoc FROM resoluciones "
                               "WHERE NumeroRes = '%2'").arg(id).arg(res)};
        };
        // Its warehouse receives transfers: the third party of type 4 named as it.
        const QStringList sur = sucursal(3, QStringLiteral("Sur"), sur_->server().host, sur_->name()) << QStringLiteral(
            "INSERT INTO terceros (IdTercero, TipoDocumento, Nombre, Apellido, TipoTercero, Direccion, CodMunicipio, Ciudad, "
            "Regimen) VALUES ('PUESTO SUR', 'NIT', 'PUESTO', 'SUR', '4', '', '11001', 'BOGOTA D.C.', 'COMUN')");
        EditorSQL(db().connectionString(), sur);
        EditorSQL(nodo().connectionString(), sur);
        EditorSQL(sur_->connectionString(), sucursal(2, QStringLiteral("Norte"), nodo().server().host, nodo().name()) + sur +
                                                QStringList{QStringLiteral("UPDATE parametros SET Valor = 'N3' WHERE Variable = 'PREFIJO'"),
                                                            QStringLiteral("UPDATE parametros SET Valor = 'NODO' WHERE Variable = 'TIPOSERVIDOR'")});
        // A copy as the others start: GEN001 at 2.000,00, 100 units in the master's warehouse.
        s().exec(QStringLiteral("UPDATE costos SET CostoBase = 2000, Impuesto = 0, Gasto = 0, DescFN = 0, CostoVAL = 2000, "
                                "CostoPP = 2000, Sinc = 'Z' WHERE CodProducto = 'GEN001'"));
        s().exec(QStringLiteral("DELETE FROM existencias WHERE CodProducto = 'GEN001'"));
        s().exec(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, Llave) VALUES "
                                "(1, '%1', 'GEN001', 100, 0, '1-%1-GEN001')").arg(mes_.left(2) + QStringLiteral("02")));
        // The supervisor authorises what is asked; the purchase window then offers its price review.
        GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                         QString&, TsrParametros* p, ado::RecordsetPtr*) {
            if (p)
                if (auto* motivo = p->Buscar(QStringLiteral("Motivo"))) motivo->setValor(Variant(QStringLiteral("error de digitacion")));
            return true;
        });
        // The credit check's dialog accepted as it comes.
        Sesion().dialogoParametros = [](TsrParametros&) { return true; };
        edSur_ = telvar::test::openTsrADO(sur_->name(), telvar::test::configurationServer().info());
        ASSERT_TRUE(edSur_);
        contableS_.emplace(s(), *edSur_);
    }
    void TearDown() override {
        contableS_.reset();
        Sesion().dialogoParametros = nullptr;
        edSur_.reset();
        sur_.reset();
        SucursalSuite::TearDown();
    }

    // Statements typed one by one into the list of "Editor SQL" on the database at `cadena`,
    // then all run at once; each must change something.
    static void EditorSQL(const QString& cadena, const QStringList& sentencias) {
        ado::ConnectionPtr cn = ado::Connection::create();
        cn->Open(cadena);
        scripts::ConexionConsolaADO consola(cn);
        scripts::frmClienteSQL w(consola);
        w.show();
        for (const QString& sql : sentencias) {
            w.txtSentencia->setPlainText(sql);
            w.CmdLst_Click(0);
        }
        answers().answerMessage(vbYes).textContains(QStringLiteral("Esta seguro de Ejecutar todo el Script"));
        answers().answerMessage(vbOK).textContains(QStringLiteral("Sentencia No. %1: Se afectaron").arg(sentencias.size()));
        w.cmdEjecutar_Click(2);
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(answers().asked().last().text.contains(QStringLiteral(" 0 Registros"))) << answers().asked().last().text.toStdString();
    }

    telvar::test::RawOdbc& s() { return sur_->raw(); }
    QList<telvar::test::RawOdbc*> Extremos() { return {&m(), &n(), &s()}; }
    static const char* Nombre(int e) { return e == 0 ? "master" : e == 1 ? "N2" : "N3"; }

    // The user signed in at end `e` (0 the master, 1 the first branch, 2 the second) on `dia`;
    // that end's windows.
    accounting::testing::MesContable& En(int e, const QString& dia) {
        Extremo(e == 1, dia);
        if (e == 2) {
            SesionPrg& ses = Sesion();
            ses.fmED = edSur_.get();
            ses.puesto = ses.caja = ses.sucursal = 3;
            ses.centroCostos = 30;
            ses.prefijo = QStringLiteral("N3");
            appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*edSur_);
            dataforms::NuevaVistasAPP();
        }
        accounting::testing::MesContable& c = e == 0 ? *contableM_ : e == 1 ? *contableN_ : *contableS_;
        c.Dia(dia.right(2).toInt(), Sesion().puesto, Sesion().sucursal);
        return c;
    }
    // The end's days pre-approved and posted as "Interface Contable" does.
    void Cerrar(int e, const QStringList& dias) {
        for (const QString& dia : dias) {
            SCOPED_TRACE(dia.toStdString());
            accounting::testing::MesContable& c = En(e, dia);
            c.Contabilizar();
            c.PreAprobarDia();
            EXPECT_ALL_ANSWERED();
        }
    }
    // One exchange with node `idx` (0 the first branch, 1 the second); the tables it carried.
    QStringList Ronda(int idx, const std::function<void()>& respuestas = {}) {
        cSincro sc;
        QStringList tablas;
        QObject::connect(&sc, &cSincro::InicioGrupo, [&](QString& t, int&) { tablas << t; });
        answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
        if (respuestas) respuestas();
        sc.setEDMASTER(master_.get());
        EXPECT_EQ(sc.ListarNodos().value_or(QStringList()), (QStringList{"PUESTO NORTE", "PUESTO SUR"}));
        sc.BuscarCambios(QStringLiteral("CAMBIOS"), idx);
        EXPECT_FALSE(sc.Procesando);
        EXPECT_ALL_ANSWERED();
        return tablas;
    }

    // The second branch's exchange, its server killed at the second row of the `vez`-th group
    // of `tabla` (1 the branch's rows to the master, 2 the master's to the branch) and started
    // again on the same data; `respuestas` to what the run then asks.
    void MatarSur(const QString& tabla, int vez, const std::function<void()>& respuestas) {
        cSincro sc;
        int grupos = 0;
        bool matado = false;
        QObject::connect(&sc, &cSincro::InicioGrupo, [&](QString& t, int&) { grupos += t == tabla; });
        QObject::connect(&sc, &cSincro::ItemGrupo, [&](int& item) {
            if (grupos == vez && item == 2 && !matado) {
                matado = true;
                telvar::test::configurationServer().kill();
            }
        });
        answers().answerMessage(vbYes).textContains(QStringLiteral("Enviar y Recibir Cambios"));
        respuestas();
        sc.setEDMASTER(master_.get());
        ASSERT_TRUE(sc.ListarNodos().has_value());
        sc.BuscarCambios(QStringLiteral("CAMBIOS"), 1);
        EXPECT_TRUE(matado);
        EXPECT_ALL_ANSWERED();
        telvar::test::configurationServer();
        // The branch's connections and windows open again.
        contableS_.reset();
        sur_->reconnect();
        edSur_ = telvar::test::openTsrADO(sur_->name(), telvar::test::configurationServer().info());
        ASSERT_TRUE(edSur_);
        contableS_.emplace(s(), *edSur_);
    }

    std::unique_ptr<telvar::test::CompanyDb> sur_;
    std::unique_ptr<dbaccess::TsrADO> edSur_;
    std::optional<accounting::testing::MesContable> contableS_;
};

TEST_F(SincroTresExtremos, EveryEndHoldsEveryDocumentOnceAndTheSameBooksAfterRoundsInBothOrdersAndKills) {
    const QString dia13 = ventas_.left(8) + QStringLiteral("13");
    const Libro inicial = Libros(m());
    // The master: GEN001's price from 3.500 to 3.800, a purchase and a cash sale.
    EXPECT_TRUE(En(0, fecha_).EditarVentana(QStringLiteral("C0120"), QStringLiteral("GEN001"), {{"PrecioVenta01", "3800"}}));
    const QString compraM = En(0, fecha_).CompraVentana(QStringLiteral("900000003"), QStringLiteral("PN-1"), {{"GEN001", "20", "2500"}});
    const QString ventaM = En(0, ventas_).VentaRejillaVentana(QStringLiteral("222222222222"), 1, {{"GEN001", "3", "3000"}});
    EXPECT_ALL_ANSWERED();
    // The first branch: a new customer, a purchase, a sale on credit to a customer of the
    // company and a transfer of five units to the second branch's warehouse, carried out.
    EXPECT_TRUE(En(1, fecha_).MaestroVentana(QStringLiteral("C0301"), {{"IdTercero", "79555123"},
                                                                       {"Nombre", "CARLOS"},
                                                                       {"Apellido", "ROJAS"},
                                                                       {"Direccion", "CALLE 9 # 4-10"}}));
    const QString compraN = En(1, fecha_).CompraVentana(QStringLiteral("900000003"), QStringLiteral("PN-2"), {{"GEN001", "10", "2300"}});
    const QString ventaN = En(1, ventas_).VentaRejillaVentana(QStringLiteral("900000002"), 2, {{"GEN001", "4", "3000"}});
    const QString te = En(1, ventas_).TrasladoVentana(QStringLiteral("PUESTO SUR"), {{"GEN001", "5", "2000"}});
    EXPECT_ALL_ANSWERED();
    // The second branch: a new product in "Articulos", a purchase, and a cash sale at the
    // counter (a quotation approved and invoiced with F11).
    EXPECT_TRUE(En(2, fecha_).MaestroVentana(QStringLiteral("C0105"), {{"IdProd", "SUR001"},
                                                                       {"NomProd", "PRODUCTO SUR"},
                                                                       {"Marca", "GENERICA"},
                                                                       {"Categoria", "GEN"},
                                                                       {"UndComercial", "UND"}}));
    const QString compraS = En(2, fecha_).CompraVentana(QStringLiteral("900000003"), QStringLiteral("PN-3"), {{"GEN001", "8", "2200"}});
    const QString ventaS = En(2, ventas_).FacturaF11Ventana(QStringLiteral("222222222222"), 1, {{"GEN001", "1", "3000"}});
    EXPECT_ALL_ANSWERED();
    ASSERT_EQ(QStringList({compraM, ventaM, compraN, ventaN, te, compraS, ventaS}),
              QStringList({"0000000001", "0000000002", "N2-0000000001", "N2-0000000002", "N2-0000000004", "N3-0000000001",
                           "N3-0000000003"}));
    // Each end posts and pre-approves its days; the first branch does not post the entry of
    // its transfer, which is the second branch's.
    for (int e : {0, 1, 2}) Cerrar(e, {fecha_, ventas_});
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT IFNULL(Transaccion, '') FROM documentosentrada WHERE IdDocEnt = '%1'").arg(te)), QString());

    // Round one: the first branch, then the second, which receives the transfer; its server
    // dies while the sales' lines reach it, and once restarted its exchange runs again.
    EXPECT_FALSE(Ronda(0).isEmpty());
    MatarSur(QStringLiteral("itemssalidas"), 2, [] {
        answers().answerMessage(vbNo).textContains(QStringLiteral("Reconexi"));
        answers().answerMessage(vbNo).textContains(QStringLiteral("Reconexi"));
        answers().answerMessage(vbOK).textContains(QStringLiteral("<< Destino >>"));
    });
    EXPECT_TRUE(Ronda(1).contains(QStringLiteral("itemssalidas")));
    // The second branch's day takes the transfer's entry: its pre-approval into its stock, its
    // posting into its books; then it is approved in its window of entry transfers, whose
    // transfer button does nothing there.
    Cerrar(2, {ventas_});
    EXPECT_EQ(s().scalar(QStringLiteral("SELECT CONCAT(CAST(EntPAP AS SIGNED), '/', CAST(SalPAP AS SIGNED)) FROM existencias "
                                        "WHERE Puesto = 3 AND Mes = '%1' AND CodProducto = 'GEN001'").arg(mes_)),
              QStringLiteral("13/1"));
    EXPECT_TRUE(s().scalar(QStringLiteral("SELECT Transaccion FROM documentosentrada WHERE IdDocEnt = '%1'").arg(te)).startsWith(u"N3-"));
    const QString aprobado = QStringLiteral("SELECT Aprobado FROM documentosentrada WHERE IdDocEnt = '%1'").arg(te);
    EXPECT_TRUE(En(2, ventas_).AprobarVentana(QStringLiteral("C0112"), te, QStringLiteral("Se ha Aprobado correctamente el Documento ") + te,
                                              [&](documents::frmDocumentosES& w) {
                                                  QAbstractButton* et = w.BotonOpcion(QStringLiteral("CmdET"));
                                                  ASSERT_TRUE(et && et->isVisible());
                                                  EXPECT_EQ(et->text(), QStringLiteral("Aceptar TE"));
                                                  et->click();
                                                  EXPECT_EQ(s().scalar(aprobado), QStringLiteral("0"));
                                                  // Nothing of it is typed here: New, Edit and Delete stay off.
                                                  for (int b : {4, 5, 8}) EXPECT_FALSE(w.Botones()->cmdBD(b)->isEnabled()) << b;
                                              }));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(s().scalar(aprobado), QStringLiteral("-1"));
    // The company's customer pays at the second branch the invoice the first sold on credit:
    // the receipt line is offered that invoice.
    const QList<QStringList> partida = s().rows(QStringLiteral(
        "SELECT x.Asiento, x.Cuenta, CAST(x.Debito AS SIGNED) FROM diario x JOIN documentossalida d ON "
        "d.Transaccion = x.CodTransaccion WHERE d.IdDocSal = '%1' AND x.Cuenta LIKE '1305%'").arg(ventaN));
    ASSERT_EQ(partida.size(), 1);
    const QString factura = partida[0][0], cartera = partida[0][1], valor = partida[0][2];
    answers().answerPick(0);
    const QString recibo = En(2, dia13).ComprobanteVentana(QStringLiteral("RC"), QStringLiteral("ABONO FACTURA NORTE"),
        {{"110505", "900000002", valor, "0", ""}, {cartera, "900000002", "0", valor, ""}});
    EXPECT_ALL_ANSWERED();
    ASSERT_TRUE(recibo.startsWith(u"N3-")) << recibo.toStdString();
    Cerrar(2, {dia13});
    // What each end posted of its own, read there before the rest arrives.
    auto propios = [&](telvar::test::RawOdbc& r, int sucursal) {
        Libro l;
        for (const QStringList& f : r.rows(QStringLiteral("SELECT d.Cuenta, CAST(SUM(d.Debito) * 100 AS SIGNED), CAST(SUM(d.Credito) * 100 "
                                                          "AS SIGNED) FROM diario d JOIN transacciones t ON t.IdTransaccion = "
                                                          "d.CodTransaccion WHERE t.Sucursal = %1 GROUP BY d.Cuenta").arg(sucursal)))
            l[f[0]] = {f[1].toLongLong(), f[2].toLongLong()};
        return l;
    };
    const QList<Libro> deCadaUno = {propios(m(), 1), propios(n(), 2), propios(s(), 3)};

    // Round two, the other way: the second branch's server dies while its journal lines reach
    // the master, and once restarted its exchange runs again; then the first branch's exchange, its
    // process killed once the second branch's purchase and the transfer's approval reached it
    // and before their sales' lines did; the second branch's exchange, then the first's again.
    MatarSur(QStringLiteral("diario"), 1, [] {
        answers().answerMessage(vbNo).textContains(QStringLiteral("Reconexi"));
        answers().answerMessage(vbOK).textContains(QStringLiteral("<< Origen >>"));
    });
    EXPECT_EQ(Ronda(1), QStringList{QStringLiteral("diario")});
    ASSERT_NO_FATAL_FAILURE(MatarIntercambio(QStringLiteral("itemssalidas:1"), 0));
    // Cut off there: the first branch holds nothing yet of the second's warehouse; the second
    // branch's exchange, with nothing new, leaves the first's notes for its next run.
    EXPECT_EQ(n().scalar(QStringLiteral("SELECT COUNT(*) FROM existencias WHERE Puesto = 3")), QStringLiteral("0"));
    EXPECT_EQ(Ronda(1), QStringList());
    EXPECT_EQ(Ronda(0), (QStringList{"itemssalidas", "transacciones", "diario"}));
    // Round three, in both orders, finds nothing new.
    for (int idx : {0, 1, 1, 0}) EXPECT_EQ(Ronda(idx), QStringList()) << idx;

    // The accountant's table of GEN001 in March, each warehouse: the master's (1) bought 20
    // and sold 3; the first branch's (2) bought 10, sold 4 and sent 5 to the second's (3),
    // which bought 8 and sold 1. With February's 100 at the master: 117, 1 and 12.
    const QList<QStringList> existencias = {{"1", "20", "3", "117"}, {"2", "10", "9", "1"}, {"3", "13", "1", "12"}};
    // Every line of every end's documents, once.
    const QList<QStringList> lineas = {
        {"0000000001", "FC", "1", "20"}, {"0000000002", "FV", "1", "3"}, {"N2-0000000001", "FC", "2", "10"},
        {"N2-0000000002", "FV", "2", "4"}, {"N2-0000000003", "TS", "2", "5"}, {"N2-0000000004", "TE", "3", "5"},
        {"N3-0000000001", "FC", "3", "8"}, {"N3-0000000002", "CT", "3", "1"}, {"N3-0000000003", "FV", "3", "1"}};
    Libro suma = inicial;
    for (const Libro& l : deCadaUno)
        for (auto it = l.cbegin(); it != l.cend(); ++it) {
            suma[it.key()].first += it.value().first;
            suma[it.key()].second += it.value().second;
        }
    for (int e : {0, 1, 2}) {
        SCOPED_TRACE(Nombre(e));
        telvar::test::RawOdbc& r = *Extremos()[e];
        EXPECT_EQ(r.rows(QStringLiteral("SELECT Puesto, CAST(SUM(IF(Mes = '%1', EntPAP, 0)) AS SIGNED), CAST(SUM(IF(Mes = '%1', SalPAP, 0)) "
                                        "AS SIGNED), CAST(SUM(EntPAP - SalPAP) AS SIGNED) FROM existencias WHERE CodProducto = 'GEN001' "
                                        "GROUP BY Puesto ORDER BY Puesto").arg(mes_)),
                  existencias);
        // The company's average cost of GEN001: its purchases at every end weighed in date order
        // over the company's stock, (100 x 2.000 + 20 x 2.500 + 10 x 2.300 + 8 x 2.200) / 138 =
        // 2.105,80, their VAT apart, (20 x 475 + 10 x 437 + 8 x 418) / 138 = 124,74.
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT CONCAT_WS('|', CostoBase, Impuesto) FROM costos WHERE CodProducto = 'GEN001'")),
                  QStringLiteral("2105.7971|124.7391"));
        EXPECT_EQ(r.rows(QStringLiteral("SELECT d.IdDocEnt, d.TipoDocumento, d.Puesto, CAST(i.Cant AS SIGNED) FROM documentosentrada d "
                                        "JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE d.Mes = '%1' UNION ALL "
                                        "SELECT d.IdDocSal, d.TipoDocumento, d.Puesto, CAST(i.Cant AS SIGNED) FROM documentossalida d "
                                        "JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal WHERE d.Mes = '%1' ORDER BY 1").arg(mes_)),
                  lineas);
        // The transfer's entry approved and posted at the second branch: into its stock out of
        // goods in transit, which the first branch's exit filled.
        EXPECT_EQ(r.rows(QStringLiteral("SELECT d.Aprobado, t.Sucursal, x.Cuenta, CAST(x.Debito AS SIGNED), CAST(x.Credito AS SIGNED) "
                                        "FROM documentosentrada d JOIN transacciones t ON t.IdTransaccion = d.Transaccion JOIN diario x "
                                        "ON x.CodTransaccion = t.IdTransaccion WHERE d.IdDocEnt = '%1' ORDER BY x.Cuenta").arg(te)),
                  (QList<QStringList>{{"-1", "3", "143505", "10000", "0"}, {"-1", "3", "146505", "0", "10000"}}));
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT CONCAT(CAST(SUM(Debito) AS SIGNED), '/', CAST(SUM(Credito) AS SIGNED)) FROM diario "
                                          "WHERE Cuenta = '146505'")),
                  QStringLiteral("10000/10000"));
        // The receipt settles the first branch's invoice, at every end.
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT GROUP_CONCAT(IFNULL(CruzarCon, '') ORDER BY Orden SEPARATOR '') FROM diario "
                                          "WHERE CodTransaccion = '%1'").arg(recibo)),
                  factura);
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT CAST(SUM(Valor + Debito - Credito) AS DECIMAL(14,2)) FROM cartera_doc "
                                          "WHERE IdCartera = '%1'").arg(factura)),
                  QStringLiteral("0.00"));
        // The books the same everywhere: the master's own plus what each branch posted.
        EXPECT_EQ(Libros(r), suma);
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), t.Nombre, COUNT(c.IdCliente)) FROM terceros t LEFT JOIN "
                                          "clientes c ON c.IdCliente = t.IdTercero WHERE t.IdTercero = '79555123'")),
                  QStringLiteral("1|CARLOS|1"));
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT CAST(PrecioVenta01 AS SIGNED) FROM preciob WHERE CodProducto = 'GEN001'")),
                  QStringLiteral("3800"));
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT CONCAT_WS('|', COUNT(*), MAX(p.NomProd), COUNT(c.CodProducto), COUNT(b.CodProducto)) FROM "
                                          "productos p LEFT JOIN costos c ON c.CodProducto = p.IdProd LEFT JOIN preciob b ON "
                                          "b.CodProducto = p.IdProd WHERE p.IdProd = 'SUR001'")),
                  QStringLiteral("1|PRODUCTO SUR|1|1"));
        QStringList pendientes;
        for (const QStringList& f : m().rows(QStringLiteral("SELECT DISTINCT NomTabla FROM sincrobd")))
            if (r.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE Sinc IN ('N', 'M')").arg(f[0])) != u"0") pendientes << f[0];
        EXPECT_EQ(pendientes, QStringList());
    }
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sincro_nodos")), QStringLiteral("0"));
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT COUNT(*) FROM sincro_documentos")), QStringLiteral("0"));
}

}  // namespace
}  // namespace telvar::sync::test
