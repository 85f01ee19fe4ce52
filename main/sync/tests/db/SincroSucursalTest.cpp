// A master and a branch on two servers exchanging, over the company's own map, what both typed
// while cut off: each document and line once at both ends, the master's own documents whole,
// products without barcode, the branch's stock at the master, and the branch's server killed
// half-way without anything lost or doubled.
#include <gtest/gtest.h>

#include "CompanyDatabase.h"
#include "LoopbackServer.h"
#include "Question.h"
#include "SincroSuite.h"
#include "cSincro.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

class SincroSucursal : public SincroSuite<SincroSucursal> {
protected:
    void SetUp() override {
        SincroSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The map as the company ships it (the suite empties it).
        schema::AdoRunner r(*master_->CN());
        schema::CompanyDatabase::runFile(r, QString::fromLatin1(schema::kSyncMapFile));
        // README's statements for a second branch, at both ends, and the branch's own.
        const QString anio = QStringLiteral("20") +
                             m().scalar(QStringLiteral("SELECT LEFT(Valor, 2) FROM parametros WHERE Variable = 'MesInicial'"));
        m().exec(QStringLiteral("DELETE FROM puestos WHERE IdPuesto > 1"));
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
    }

    // A product without barcode, with its cost and price rows, as the product window saves it.
    static void Producto(telvar::test::RawOdbc& r, const QString& id, const QString& nombre) {
        r.exec(QStringLiteral("INSERT INTO productos (IdProd, NomProd, CodBarras) VALUES ('%1', '%2', '')").arg(id, nombre));
        r.exec(QStringLiteral("INSERT INTO costos (CodProducto) VALUES ('%1')").arg(id));
        r.exec(QStringLiteral("INSERT INTO preciob (CodProducto) VALUES ('%1')").arg(id));
    }
    // A pre-approved document of workstation `puesto` with its lines (key, product, quantity).
    void Documento(telvar::test::RawOdbc& r, bool entrada, const QString& id, const QString& tipo, int puesto,
                   const QList<std::tuple<QString, QString, int>>& lineas, bool anulado = false) {
        const QString docs = entrada ? QStringLiteral("documentosentrada") : QStringLiteral("documentossalida");
        const QString llave = entrada ? QStringLiteral("IdDocEnt") : QStringLiteral("IdDocSal");
        r.exec(QStringLiteral("INSERT INTO %1 (%2, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, PreAprobado, ANULADO) "
                              "VALUES ('%3', '%4', '%3', '%5', '%6', %7, -1, %8)")
                   .arg(docs, llave, id, tipo, fecha_, mes_)
                   .arg(puesto)
                   .arg(anulado ? -1 : 0));
        // A sale invoice of the branch names the branch register's resolution.
        if (!entrada && puesto == 2)
            r.exec(QStringLiteral("UPDATE documentossalida SET Resolucion = '18760000000003' WHERE IdDocSal = '%1'").arg(id));
        int orden = 0;
        for (const auto& [clave, producto, cant] : lineas)
            r.exec(entrada ? QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, "
                                            "Recibido, ValorUnit) VALUES ('%1', '%2', %3, '%4', %5, %5, 1000)")
                                 .arg(clave, id)
                                 .arg(++orden)
                                 .arg(producto)
                                 .arg(cant)
                           : QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, "
                                            "ValorUnit) VALUES ('%1', '%2', %3, '%4', %5, 3000)")
                                 .arg(clave, id)
                                 .arg(++orden)
                                 .arg(producto)
                                 .arg(cant));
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

    static QString Lineas(telvar::test::RawOdbc& r, const QString& tabla, const QString& llave) {
        return r.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(%2, '/', DocRelacionado, '/', CodProducto, '/', "
                                       "CAST(Cant AS SIGNED)) ORDER BY %2 SEPARATOR ' ') FROM %1 WHERE DocRelacionado LIKE '%-000000000_'")
                            .arg(tabla, llave));
    }
    static QString Pendientes(telvar::test::RawOdbc& r) {
        QStringList l;
        for (const QStringList& f : m().rows(QStringLiteral("SELECT NomTabla FROM sincrobd WHERE Origen = 'NODO'")))
            if (r.scalar(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE Sinc IN ('N', 'M')").arg(f[0])) != u"0") l << f[0];
        return l.join(u' ');
    }

    QString mes_, fecha_;
};

TEST_F(SincroSucursal, WhatBothEndsTypedCutOffArrivesOnceAtBothEvenWithTheBranchServerKilledHalfWay) {
    // Two copies of the starter: nothing pending at either end before anyone types.
    EXPECT_EQ(Pendientes(m()), QString());
    EXPECT_EQ(Pendientes(n()), QString());

    // The branch (prefix N2, workstation 2): a new product, a purchase, a sale and an annulled
    // sale; its lines carry its prefix.
    Producto(n(), QStringLiteral("NTE001"), QStringLiteral("PRODUCTO NORTE"));
    Documento(n(), true, QStringLiteral("N2-0000000001"), QStringLiteral("FC"), 2,
              {{"N2-1", "GEN001", 10}, {"N2-2", "NTE001", 5}});
    Documento(n(), false, QStringLiteral("N2-0000000002"), QStringLiteral("FV"), 2, {{"N2-3", "GEN001", 4}});
    Documento(n(), false, QStringLiteral("N2-0000000003"), QStringLiteral("FV"), 2, {{"N2-4", "GEN001", 100}}, true);
    // The master (no prefix, workstation 1): its own product, purchase and sale, with the
    // counters' first numbers, the same as the branch's.
    Producto(m(), QStringLiteral("MST001"), QStringLiteral("PRODUCTO MAESTRO"));
    Documento(m(), true, QStringLiteral("-0000000001"), QStringLiteral("FC"), 1, {{"1", "GEN001", 20}, {"2", "MST001", 7}});
    Documento(m(), false, QStringLiteral("-0000000002"), QStringLiteral("FV"), 1, {{"3", "GEN001", 3}});
    const QString entradas = QStringLiteral("1/-0000000001/GEN001/20 2/-0000000001/MST001/7 "
                                            "N2-1/N2-0000000001/GEN001/10 N2-2/N2-0000000001/NTE001/5");
    const QString salidas = QStringLiteral("3/-0000000002/GEN001/3 N2-3/N2-0000000002/GEN001/4 N2-4/N2-0000000003/GEN001/100");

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
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        cSincro s;
        QStringList tablas;
        QObject::connect(&s, &cSincro::InicioGrupo, [&](QString& t, int&) { tablas << t; });
        Correr(s);
        EXPECT_ALL_ANSWERED();
        if (vez == 2) {
            EXPECT_EQ(tablas, QStringList());  // nothing left to send
        }
    }

    // Every document and line once at both ends; the master's own whole.
    for (telvar::test::RawOdbc* r : {&m(), &n()}) {
        EXPECT_EQ(Lineas(*r, QStringLiteral("itemsentradas"), QStringLiteral("IdEntrada")), entradas);
        EXPECT_EQ(Lineas(*r, QStringLiteral("itemssalidas"), QStringLiteral("IdSalida")), salidas);
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT GROUP_CONCAT(IdProd ORDER BY IdProd) FROM productos WHERE IdProd IN "
                                           "('MST001', 'NTE001') AND CodBarras IS NULL")),
                  QStringLiteral("MST001,NTE001"));
        EXPECT_EQ(r->scalar(QStringLiteral("SELECT COUNT(*) FROM costos WHERE CodProducto IN ('MST001', 'NTE001')")),
                  QStringLiteral("2"));
        EXPECT_EQ(Pendientes(*r), QString());
    }
    EXPECT_EQ(m().scalar(QStringLiteral("SELECT ANULADO FROM documentossalida WHERE IdDocSal = 'N2-0000000003'")),
              QStringLiteral("-1"));
    // The branch's warehouse at the master: what its pre-approved documents moved, the annulled
    // sale counting nothing.
    EXPECT_EQ(m().rows(QStringLiteral("SELECT CodProducto, CAST(EntPAP AS SIGNED), CAST(SalPAP AS SIGNED) FROM existencias "
                                      "WHERE Puesto = 2 AND Mes = '%1' ORDER BY 1")
                           .arg(mes_)),
              (QList<QStringList>{{"GEN001", "10", "4"}, {"NTE001", "5", "0"}}));
}

}  // namespace
}  // namespace telvar::sync::test
