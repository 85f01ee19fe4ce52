// One import container from its entries to the month's results, through the classes its windows
// use: costed and regenerated from the commercial frame, its guides turned into cost-bearing
// entries from the explorer, each entry costed and approved, two late expenses costed again (the
// costing's own way, then by reverting the entries' costing), the container closed, its goods
// invoiced to the guides' customers and posted from the day's interface, the day pre-approved and
// the month's results calculated and closed. Every figure is checked against an accountant's table.
#include "ContenedorSuite.h"

#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>

#include "AccionesComerciales.h"
#include "AprobacionDoc.h"
#include "CalculoPyG.h"
#include "CerrarContenedor.h"
#include "CierreResultados.h"
#include "Costeo.h"
#include "InterfaceDia.h"
#include "frmContenedor.h"

using namespace telvar;
using namespace telvar::containers;
using telvar::test::answers;

namespace {

// The accountant's table. Three import entries of a complete container at 3.912,50 a dollar; the
// volume is 3,996395 m3 (read as 4,00 when rounded to hundredths).
// Expenses: freight USD 1.062,50 x 4.000 = 4.250.000, insurance 1.222.265 and customs 1.873.450 in
// pesos.
const char* const kExpensas = "7345715.0000";
// With the two late expenses: 300.000 (USD 75 x 4.000) and 180.000.
const char* const kExpensasFinal = "7825715.0000";
// 7.345.715 / 3,996395 m3, to four decimals.
const char* const kVrCmCub = "1838085.3244";

// Per EM line: box volume x value per m3 / units a pack, to four decimals.
struct FilaEM {
    const char* doc;
    int orden;
    const char* prod;
    const char* cajas;
    const char* und;
    const char* costoUS;
    const char* m1;
    const char* m2;
    const char* m3;
    const char* valorUnit;   // USD x 3.912,50
    const char* costoFL;     // landed expense a unit
};
const FilaEM kLineas[] = {
    {"EM1", 1, "GEN001", "10", "24", "0.55", "0.45", "0.32", "0.25", "2151.8750", "2757.1280"},
    {"EM1", 2, "PAP002", "5", "12", "1.20", "0.30", "0.20", "0.15", "4695.0000", "1378.5640"},
    {"EM2", 1, "GEN002", "20", "10", "2.10", "0.50", "0.40", "0.35", "8216.2500", "12866.5973"},
    {"EM2", 2, "PAP001", "8", "50", "0.40", "0.60", "0.40", "0.30", "1565.0000", "2646.8429"},
    {"EM3", 1, "GEN001", "15", "24", "0.55", "0.45", "0.32", "0.30", "2151.8750", "3308.5536"},
    {"EM3", 2, "GEN003", "13", "20", "0.35", "0.55", "0.41", "0.33", "1369.3750", "6839.0560"},
};

// The guides: which boxes of which EM line each customer takes, from warehouses 1 and 5.
struct FilaGuia {
    const char* guia;
    int orden;
    const char* em;   // IdEntrada of the EM line
    const char* cajas;
};
const FilaGuia kGuias[] = {
    {"SB1", 1, "EM1-1", "6"}, {"SB1", 2, "EM2-1", "12"}, {"SB1", 3, "EM3-2", "13"},
    {"SB2", 1, "EM1-1", "4"}, {"SB2", 2, "EM1-2", "5"},  {"SB2", 3, "EM2-2", "8"},
    {"SB3", 1, "EM2-1", "8"}, {"SB3", 2, "EM3-1", "15"},
};

// The goods' invoice from the foreign supplier, as the accountant books an import purchase (its
// document posts nothing): 1.073 USD x 3.912,50, to purchases, with the container on its lines.
const char* const kCompra = "4198112.5000";

// The invoices: each guide's customer buys part of what its guide brought to the container's
// destination, on credit at 19 % VAT.
struct FilaVenta {
    const char* factura;
    const char* cliente;
    const char* prod;
    const char* cant;
    const char* valor;
};
const FilaVenta kVentas[] = {
    {"FV1", "900000002", "GEN001", "100", "9000"},    {"FV1", "900000002", "GEN002", "120", "30000"},
    {"FV1", "900000002", "GEN003", "200", "12000"},   {"FV2", "222222222222", "GEN001", "96", "9000"},
    {"FV2", "222222222222", "PAP001", "300", "6000"}, {"FV2", "222222222222", "PAP002", "60", "9000"},
    {"FV3", "900000002", "GEN002", "50", "30000"},    {"FV3", "900000002", "GEN001", "300", "9000"},
};

}  // namespace

class RecorridoContenedorTest : public fixtures::ContenedorSuite<RecorridoContenedorTest> {
protected:
    void SetUp() override {
        ContenedorSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        host.ed = ed.get();
        host.salida = QStringLiteral("C1");
        Sesion().numTipoEmpresa = 0;
        raw().exec("UPDATE meses SET Estado = 'A'");
        raw().exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (5, 'Bodega 5', 1)");
        // No stock and no cost before the container: each average is the container's alone.
        raw().exec("DELETE FROM existencias");
        raw().exec("UPDATE costos SET CostoBase = 0, Impuesto = 0, Gasto = 0, DescFN = 0, CostoVAL = 0, CostoPP = 0");
        Contenedor(QStringLiteral("C1"), QStringLiteral("'COMPLETO'"), QStringLiteral("1"), QStringLiteral("3912.50"));
        raw().exec("UPDATE contenedores SET Estado = 'PROCESO'");
        for (const char* em : {"EM1", "EM2", "EM3"}) EM(QString::fromLatin1(em), QStringLiteral("C1"), QStringLiteral("3912.50"));
        for (const auto& l : kLineas)
            LineaEM(QString::fromLatin1(l.doc), l.orden, QString::fromLatin1(l.prod), QString::fromLatin1(l.cajas),
                QString::fromLatin1(l.und), QString::fromLatin1(l.costoUS), QString::fromLatin1(l.m1),
                QString::fromLatin1(l.m2), QString::fromLatin1(l.m3));
        // The costs as the starter's sample books them: on the container's account, its number on
        // the line, owed to the importer.
        Costo(1, "FLETE MARITIMO USD 1.062,50 X 4.000", "1062.50", "146501", "4000");
        Costo(2, "SEGURO DE CARGA", "1222265");
        Costo(3, "AGENCIAMIENTO ADUANERO", "1873450");
        Costo(4, "FACTURA PROVEEDOR DEL EXTERIOR USD 1.073", kCompra, "620505");
        // A freight voucher booked twice and annulled: no cost of the container.
        Costo(9, "FLETE MARITIMO USD 1.062,50 X 4.000", "1062.50", "146501", "4000");
        raw().exec("UPDATE transacciones SET ANULADO = -1 WHERE IdTransaccion = '9'");

    }
    void TearDown() override {
        Sesion().numTipoEmpresa = 0;
        Sesion().dialogoParametros = nullptr;
        ContenedorSuite::TearDown();
    }
    void Costo(int n, const char* concepto, const char* valor, const char* cuenta = "146501", const char* cambio = "1") {
        raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Modulo, "
                                  "Mes, Sucursal, Orden, Ok) VALUES ('%1', 'GC', '%1', '2026-03-05', '%2', 5, '2603', 1, %1, -1)")
                       .arg(n)
                       .arg(QString::fromLatin1(concepto)));
        raw().exec(QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Base, Debito, Credito, Cambio, "
                                  "Tercero, EsPrincipal, Puesto, Orden, Conte) VALUES "
                                  "('%1-1', '%1', '%6', '%2', %3, %3, 0, %7, '800000004', -1, 1, %4, 'C1'), "
                                  "('%1-2', '%1', '220505', '%2', 0, 0, %3, %7, '800000004', 0, 1, %5, 'C1')")
                       .arg(n)
                       .arg(QString::fromLatin1(concepto), QString::fromLatin1(valor))
                       .arg(2 * n - 1)
                       .arg(2 * n)
                       .arg(QString::fromLatin1(cuenta), QString::fromLatin1(cambio)));
        raw().exec(QStringLiteral("UPDATE consecutivos SET Consecutivo = GREATEST(Consecutivo, %1) WHERE Tabla = 'transacciones'").arg(n));
        raw().exec(QStringLiteral("UPDATE consecutivos SET Consecutivo = GREATEST(Consecutivo, %1) WHERE Tabla = 'diario'").arg(2 * n));
        raw().exec(QStringLiteral("UPDATE comprobantes_consec SET ValorActual = GREATEST(ValorActual, %1) WHERE Comprobante = 'GC' "
                                  "AND Sucursal = 1")
                       .arg(n));
    }
    // The invoices saved as the sales window leaves them, each a header and its lines.
    void Facturar() {
        QString hecha;
        int orden = 0;
        for (const auto& v : kVentas) {
            const QString id = QString::fromLatin1(v.factura);
            if (id != hecha) {
                raw().exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, "
                                          "CodTercero, FormaPago) VALUES ('%1', 'FV', '%2', '2026-03-10', '2603', 1, '%3', 2)")
                               .arg(id, id.mid(2), QString::fromLatin1(v.cliente)));
                hecha = id;
                orden = 0;
            }
            ++orden;
            raw().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                                      "VALUES ('%1-%2', '%1', %2, '%3', %4, %5, 0.19)")
                           .arg(id)
                           .arg(orden)
                           .arg(QString::fromLatin1(v.prod), QString::fromLatin1(v.cant), QString::fromLatin1(v.valor)));
        }
    }
    // The day's interface: the day's invoices posted, then the day pre-approved.
    void Dia() {
        Sesion().dialogoParametros = [](TsrParametros& p) {
            if (auto* t = p.Buscar(QStringLiteral("TodoElMes"))) t->setValor(Variant(false));
            return true;
        };
        accounting::InterfaceDia d;
        answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar Estos Documentos"));
        answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
        d.Contabilizar(1, QStringLiteral("Interface"));
        answers().answerMessage(vbOK).textContains(QStringLiteral("Se han PreAprobado correctamente"));
        d.PreAprobar();
        EXPECT_ALL_ANSWERED();
    }
    // "Calcular P y G." then "Cierre de Resultados" of the statement window, on its own lines for
    // the month; the closing voucher's lines.
    QString Resultados() {
        const QString periodo = q("SELECT MIN(IdPeriodo) FROM periodos");
        const auto lineas = [&]() -> ado::RecordsetPtr {
            QFile forma(QStringLiteral(":/recursos/FORMS06/C0630.txt"));
            if (!forma.open(QIODevice::ReadOnly)) return {};
            QString def = QString::fromUtf8(forma.readAll());
            def = def.mid(def.indexOf(QStringLiteral("[SECCION2]")));
            const QString sql = QRegularExpression(QStringLiteral("\\nSQL\\s*=\\s*(.*)\\n")).match(def).captured(1).trimmed();
            return ed->OpenRS(sql + QStringLiteral(" WHERE p.IdPer = '") + periodo + QStringLiteral("' ORDER BY p.Item"));
        };
        answers().answerMessage(vbOK).text(QStringLiteral("Proceso Terminado"));
        accounting::CalculoPyG::Calcular(*ed, periodo, QString(), lineas);
        EXPECT_ALL_ANSWERED();
        answers().answerMessage(vbOK).textContains(QStringLiteral("Busque la transaccion < CR >"));
        const QString id = accounting::CierreResultados::Ejecutar(*ed, lineas());
        EXPECT_ALL_ANSWERED();
        return q("SELECT GROUP_CONCAT(CONCAT_WS(' ', Cuenta, CAST(Debito AS DECIMAL(14,2)), CAST(Credito AS DECIMAL(14,2))) "
                 "ORDER BY Cuenta) FROM diario WHERE CodTransaccion = '" + id + "'");
    }
    // The guides, each line the boxes of an EM line with its pack, cost and measures.
    void Guias() {
        Guia(QStringLiteral("SB1"), QStringLiteral("C1"), QStringLiteral("900000002"), 1);
        Guia(QStringLiteral("SB2"), QStringLiteral("C1"), QStringLiteral("222222222222"), 5);
        Guia(QStringLiteral("SB3"), QStringLiteral("C1"), QStringLiteral("900000002"), 5);
        for (const auto& g : kGuias)
            raw().exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, CantCajas, "
                                      "UndEmp, CostoUS, ValorUnit, M1, M2, M3, IdEnt) SELECT '%1-%2', '%1', %2, CodProducto, "
                                      "%4, %4, UndEmp, CostoUS, CostoUS, M1, M2, M3, IdEntrada FROM itemsentradas "
                                      "WHERE IdEntrada = '%3'")
                           .arg(QString::fromLatin1(g.guia))
                           .arg(g.orden)
                           .arg(QString::fromLatin1(g.em), QString::fromLatin1(g.cajas)));
    }
    // "Generar" of the explorer's bar on the container: the guides' cost-bearing entries; `aviso`,
    // the notice of the guides whose goods entered the destination.
    void Generar(const QString& aviso = QString()) {
        frmContenedor w;
        w.Buscar();
        QTreeWidgetItem* raiz = w.tv()->topLevelItem(0);
        QTreeWidgetItem* nodo = nullptr;
        for (int i = 0; raiz && i < raiz->childCount(); ++i)
            if (raiz->child(i)->text(0) == QStringLiteral("C1")) nodo = raiz->child(i);
        ASSERT_NE(nodo, nullptr);
        w.NodoClick(nodo);
        if (!aviso.isEmpty()) answers().answerMessage(vbOK).title(QStringLiteral("Puesto destino")).textContains(aviso);
        answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
        w.BarraClick(QStringLiteral("Generar"));
        EXPECT_ALL_ANSWERED();
    }
    // The entry window's costing of one cost-bearing entry.
    documents::HostCosteo HostEntrada(const QString& id) {
        documents::HostCosteo h;
        h.ED = ed.get();
        h.IdRS = id;
        h.TipoDoc = QStringLiteral("CO");
        h.MesSesion = Sesion().mesACT;
        h.Regimen = QStringLiteral("COMUN");
        h.TipoEmpresa = QStringLiteral("COMERCIAL");
        h.Caption = QStringLiteral("Entradas");
        h.Field = [this, id](const QString& campo, const Variant& def) -> Variant {
            auto rs = ed->OpenRS(QStringLiteral("SELECT * FROM documentosentrada WHERE IdDocEnt = ") + ado::sqlLiteral(id));
            if (!rs || rs->isEOF()) return def;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                if (rs->Fields()[i].Name().compare(campo, Qt::CaseInsensitive) == 0) return rs->Fields()[i].Value();
            return def;
        };
        return h;
    }
    void Costear(const QString& id) {
        documents::Costeo c(HostEntrada(id));
        QString llave = id;
        answers().answerInput(QStringLiteral("si")).title(QStringLiteral("Advertencia"));
        EXPECT_TRUE(c.PonderarCostos(llave, QStringLiteral("IMP"))) << id.toStdString();
    }
    // The entry window's "Revertir Costeo".
    void Revertir(const QString& id) {
        answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
        EXPECT_TRUE(documents::Costeo(HostEntrada(id)).RevertirCosteoAutorizado(id)) << id.toStdString();
    }
    void CostearYAprobar(const QString& id) {
        Costear(id);
        documents::AprobacionDoc a;
        a.ED = ed.get();
        a.TablaPrincipal = QStringLiteral("documentosentrada");
        a.CampoLlave = QStringLiteral("IdDocEnt");
        a.VrCampoLlave = id;
        answers().answerMessage(vbOK).text(QStringLiteral("Se ha Aprobado correctamente el Documento ") + id);
        a.Aprobar();
    }
    // The landed expense of every line of the cost-bearing entries, guide by guide.
    QString LineasCO() {
        return q("SELECT GROUP_CONCAT(CONCAT_WS('/', s.IdSalida, e.CodProducto, e.Cant, e.CantCajas, e.ValorUnit, e.CostoFL) "
                 "ORDER BY s.IdSalida SEPARATOR ' ') FROM itemsentradas e JOIN documentosentrada d ON d.IdDocEnt = e.DocRelacionado "
                 "JOIN itemssalidas s ON s.IdSalida = e.IdSal WHERE d.TipoDocumento = 'CO'");
    }
    // An account's balance in pesos, each line at its own rate, as the ledger gives it.
    QString Saldo(const char* cuenta) {
        return q(QStringLiteral("SELECT CAST(IFNULL(SUM((l.Debito - l.Credito) * l.Cambio), 0) AS DECIMAL(19,4)) FROM diario l "
                                "JOIN transacciones t ON t.IdTransaccion = l.CodTransaccion WHERE t.ANULADO = 0 AND "
                                "l.Cuenta LIKE '%1%'")
                     .arg(QString::fromLatin1(cuenta)));
    }
    QString Costos() {
        return q("SELECT GROUP_CONCAT(CONCAT_WS('/', CodProducto, CostoBase, Gasto) ORDER BY CodProducto SEPARATOR ' ') FROM costos "
                 "WHERE CodProducto IN ('GEN001', 'GEN002', 'GEN003', 'PAP001', 'PAP002')");
    }
    QString Existencias() {
        return q("SELECT GROUP_CONCAT(CONCAT(Puesto, ':', CodProducto, ':', CAST(EntPAP - SalPAP AS SIGNED)) ORDER BY Puesto, "
                 "CodProducto) FROM existencias WHERE EntPAP <> SalPAP");
    }
    // The closing window's detail: the cost rows its form reads for the container.
    QString DetalleCierre() {
        QFile forma(QStringLiteral(":/recursos/FORMS07/C0703.txt"));
        if (!forma.open(QIODevice::ReadOnly)) return {};
        QString def = QString::fromUtf8(forma.readAll());
        def = def.mid(def.indexOf(QStringLiteral("[SECCION2]")));
        return QRegularExpression(QStringLiteral("\\nSQL\\s*=\\s*(.*)\\n")).match(def).captured(1).trimmed()
            .replace(QStringLiteral("@IdRS"), QStringLiteral("'C1'"));
    }

    fixtures::HostPrueba host;
};

TEST_F(RecorridoContenedorTest, CostedTransferredClosedAndInvoicedTheBooksMatchTheAccountantsTable) {
    // Costing from the commercial frame: the expenses as the sample books them, over the volume
    // with its decimals.
    answers().answerMessage(vbYes).title(QStringLiteral("Cubicaje...")).textContains(QStringLiteral("Se liquidará  a:  1838085"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    AccionesComerciales(host).Bt6_3_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT CONCAT_WS('|', AfectoCosto, VrCmCub) FROM contenedores WHERE Salida = 'C1'"),
              QStringLiteral("-1|") + QLatin1String(kVrCmCub));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    AccionesComerciales(host).Bt6_2_Click();
    EXPECT_ALL_ANSWERED();
    QStringList esperadas;
    for (const auto& l : kLineas)
        esperadas << QStringLiteral("%1-%2/%3.00/%4/%5").arg(QLatin1String(l.doc)).arg(l.orden)
                         .arg(QString::number(QString::fromLatin1(l.cajas).toInt() * QString::fromLatin1(l.und).toInt()),
                              QLatin1String(l.valorUnit), QLatin1String(l.costoFL));
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS('/', IdEntrada, Cant, ValorUnit, CostoFL) ORDER BY IdEntrada SEPARATOR ' ') "
                "FROM itemsentradas"),
              esperadas.join(u' '));
    // What the EM lines absorb is the expenses, short of what a landed expense of four
    // decimals a unit can carry (1.520 units).
    EXPECT_NEAR(q("SELECT SUM(Cant * CostoFL) FROM itemsentradas").toDouble(), 7345715, 0.00005 * 1520);

    // The explorer's "Generar": one cost-bearing entry a guide, in units, at the container's
    // rate, each line with its EM line's landed expense. All enter the container's destination;
    // the guides of workstation 5 are named, their goods to be moved there.
    Guias();
    Generar(QStringLiteral("SB # SB2: BODEGA CENTRAL\r\nSB # SB3: BODEGA CENTRAL"));
    const QString co =
        "SB1-1/GEN001/144.00/6.00/2151.8750/2757.1280 SB1-2/GEN002/120.00/12.00/8216.2500/12866.5973 "
        "SB1-3/GEN003/260.00/13.00/1369.3750/6839.0560 SB2-1/GEN001/96.00/4.00/2151.8750/2757.1280 "
        "SB2-2/PAP002/60.00/5.00/4695.0000/1378.5640 SB2-3/PAP001/400.00/8.00/1565.0000/2646.8429 "
        "SB3-1/GEN002/80.00/8.00/8216.2500/12866.5973 SB3-2/GEN001/360.00/15.00/2151.8750/3308.5536";
    EXPECT_EQ(LineasCO(), co);
    // A line put out of step is repaired to the same landed expense it was created with.
    const QString linea = q("SELECT e.IdEntrada FROM itemsentradas e JOIN documentosentrada d ON d.IdDocEnt = e.DocRelacionado "
                            "WHERE d.TipoDocumento = 'CO' AND e.IdSal = 'SB3-2'");
    raw().exec(QStringLiteral("UPDATE itemsentradas SET Cant = 1, CostoFL = 0 WHERE IdEntrada = '%1'").arg(linea));
    Generar();
    EXPECT_EQ(LineasCO(), co);

    // Each entry costed and approved: the products' averages.
    const QStringList entradas =
        q("SELECT GROUP_CONCAT(IdDocEnt ORDER BY DocumentoSal) FROM documentosentrada WHERE TipoDocumento = 'CO'").split(u',');
    ASSERT_EQ(entradas.size(), 3);
    for (const QString& e : entradas) CostearYAprobar(e);
    EXPECT_EQ(q("SELECT CONCAT(COUNT(*), '/', SUM(i.AfectoCosto <> 0)) FROM itemsentradas i JOIN documentosentrada d ON "
                "d.IdDocEnt = i.DocRelacionado WHERE d.TipoDocumento = 'CO'"),
              "8/8");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(Aprobado) FROM documentosentrada WHERE TipoDocumento = 'CO'"), "-1,-1,-1");
    // GEN001: (240 x 2.757,1280 + 360 x 3.308,5536) / 600.
    EXPECT_EQ(Costos(), "GEN001/2151.8750/3087.9834 GEN002/8216.2500/12866.5973 GEN003/1369.3750/6839.0560 "
                        "PAP001/1565.0000/2646.8429 PAP002/4695.0000/1378.5640");
    EXPECT_NEAR(q("SELECT SUM(e.Cant * e.CostoFL) FROM itemsentradas e JOIN documentosentrada d ON d.IdDocEnt = e.DocRelacionado "
                  "WHERE d.TipoDocumento = 'CO'")
                    .toDouble(),
                7345715, 0.00005 * 1520);
    EXPECT_EQ(Existencias(), "1:GEN001:600,1:GEN002:200,1:GEN003:260,1:PAP001:400,1:PAP002:60");
    EXPECT_EQ(Saldo("1465"), kExpensas);

    // A late expense in dollars, 75 x 4.000 = 300.000: costed again and generated again, the
    // costed entries give their earlier weighing back and weigh the new landed expense once.
    // 7.645.715 / 3,996395 = 1.913.152,9791 a m3; each line's expense as above, and each
    // average the units' landed expenses over the units: GEN001 (240 x 2.869,7295 + 360 x
    // 3.443,6754) / 600.
    Costo(5, "BODEGAJE PUERTO USD 75 X 4.000", "75", "146501", "4000");
    answers().answerMessage(vbYes).title(QStringLiteral("Cubicaje...")).textContains(QStringLiteral("Se liquidará  a:  1913152,9791"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    AccionesComerciales(host).Bt6_3_Click();
    EXPECT_ALL_ANSWERED();
    Generar();
    EXPECT_EQ(LineasCO(), "SB1-1/GEN001/144.00/6.00/2151.8750/2869.7295 SB1-2/GEN002/120.00/12.00/8216.2500/13392.0709 "
                          "SB1-3/GEN003/260.00/13.00/1369.3750/7118.3639 SB2-1/GEN001/96.00/4.00/2151.8750/2869.7295 "
                          "SB2-2/PAP002/60.00/5.00/4695.0000/1434.8647 SB2-3/PAP001/400.00/8.00/1565.0000/2754.9403 "
                          "SB3-1/GEN002/80.00/8.00/8216.2500/13392.0709 SB3-2/GEN001/360.00/15.00/2151.8750/3443.6754");
    EXPECT_EQ(Costos(), "GEN001/2151.8750/3214.0970 GEN002/8216.2500/13392.0709 GEN003/1369.3750/7118.3639 "
                        "PAP001/1565.0000/2754.9403 PAP002/4695.0000/1434.8647");

    // Another, 180.000 in pesos, the other way: each entry's costing reverted from its window
    // (its weighing leaves the averages: no cost is left), the container costed and generated,
    // each entry costed again. 7.825.715 / 3,996395 = 1.958.193,5720 a m3.
    Costo(6, "TRANSPORTE A BODEGA", "180000");
    for (const QString& e : entradas) Revertir(e);
    EXPECT_EQ(Costos(), "GEN001/0.0000/0.0000 GEN002/0.0000/0.0000 GEN003/0.0000/0.0000 PAP001/0.0000/0.0000 PAP002/0.0000/0.0000");
    answers().answerMessage(vbYes).title(QStringLiteral("Cubicaje...")).textContains(QStringLiteral("Se liquidará  a:  1958193,572"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    AccionesComerciales(host).Bt6_3_Click();
    EXPECT_ALL_ANSWERED();
    Generar();
    for (const QString& e : entradas) Costear(e);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(LineasCO(), "SB1-1/GEN001/144.00/6.00/2151.8750/2937.2904 SB1-2/GEN002/120.00/12.00/8216.2500/13707.3550 "
                          "SB1-3/GEN003/260.00/13.00/1369.3750/7285.9487 SB2-1/GEN001/96.00/4.00/2151.8750/2937.2904 "
                          "SB2-2/PAP002/60.00/5.00/4695.0000/1468.6452 SB2-3/PAP001/400.00/8.00/1565.0000/2819.7987 "
                          "SB3-1/GEN002/80.00/8.00/8216.2500/13707.3550 SB3-2/GEN001/360.00/15.00/2151.8750/3524.7484");
    EXPECT_EQ(Costos(), "GEN001/2151.8750/3289.7652 GEN002/8216.2500/13707.3550 GEN003/1369.3750/7285.9487 "
                        "PAP001/1565.0000/2819.7987 PAP002/4695.0000/1468.6452");
    EXPECT_EQ(Existencias(), "1:GEN001:600,1:GEN002:200,1:GEN003:260,1:PAP001:400,1:PAP002:60");
    // What the stock absorbed is the expenses, to the four decimals a unit carries.
    EXPECT_NEAR(q("SELECT SUM(e.Cant * e.CostoFL) FROM itemsentradas e JOIN documentosentrada d ON d.IdDocEnt = e.DocRelacionado "
                  "WHERE d.TipoDocumento = 'CO'")
                    .toDouble(),
                7825715, 0.00005 * 1520);

    // The closing moves the same expenses to purchases, in pesos, and leaves the transit
    // account even.
    EXPECT_EQ(Saldo("1465"), kExpensasFinal);
    host.sqlDetalle = DetalleCierre();
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Cerrar este Contenedor"));
    CerrarContenedor(host).cmdCompletarGC_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS(' ', l.Cuenta, l.Debito, l.Credito, l.Cambio) ORDER BY l.Orden) FROM diario l JOIN "
                "transacciones t ON t.IdTransaccion = l.CodTransaccion WHERE t.TipoComprobante = 'CN'"),
              "620548 4250000.0000 0.0000 1.0000,620548 1222265.0000 0.0000 1.0000,620548 1873450.0000 0.0000 1.0000,"
              "620548 300000.0000 0.0000 1.0000,620548 180000.0000 0.0000 1.0000,146501 0.0000 7825715.0000 1.0000");
    EXPECT_EQ(Saldo("1465"), "0.0000");
    EXPECT_EQ(Saldo("620548"), kExpensasFinal);
    EXPECT_EQ(Saldo("620505"), kCompra);
    // Stock is counted by periods: the entries post nothing to the inventory.
    EXPECT_EQ(Saldo("1435"), "0.0000");
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Cerrar este Contenedor"));
    answers().answerMessage(vbOK).text(QStringLiteral("Este contenedor ya está cerrado"));
    CerrarContenedor(host).cmdCompletarGC_Click();
    EXPECT_ALL_ANSWERED();

    // Invoiced, posted and pre-approved: income 14.304.000, and what is left at the destination.
    Facturar();
    Dia();
    EXPECT_EQ(q("SELECT CONCAT_WS('/', SUM(Credito), COUNT(DISTINCT CodTransaccion)) FROM diario WHERE Cuenta = '413595'"),
              "14304000.0000/3");
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT(Puesto, ':', CodProducto, ':', CAST(EntPAP - SalPAP AS SIGNED)) ORDER BY Puesto, "
                "CodProducto) FROM existencias WHERE EntPAP <> SalPAP"),
              "1:GEN001:104,1:GEN002:30,1:GEN003:60,1:PAP001:100");
    // The month's results: the stock left at each product's landed average (base + expense) is
    // the final inventory, 1435 from 0:
    //   GEN001 104 x 5.441,6402 = 565.930,58   GEN002 30 x 21.923,6050 = 657.708,15
    //   GEN003  60 x 8.655,3237 = 519.319,42   PAP001 100 x 4.384,7987 = 438.479,87
    //   total 2.181.438,02. Cost of sales: 0 + purchases 4.198.112,50 + expenses 7.825.715
    //   - 2.181.438,02 = 9.842.389,48 (the units sold at their averages give 9.842.389,45: the
    //   landed expense is kept to four decimals a unit). Result 14.304.000 - 9.842.389,48.
    EXPECT_EQ(q("SELECT GROUP_CONCAT(CONCAT_WS('/', CodProducto, CostoVAL) ORDER BY CodProducto SEPARATOR ' ') FROM costos "
                "WHERE CodProducto IN ('GEN001', 'GEN002', 'GEN003', 'PAP001', 'PAP002')"),
              "GEN001/5441.6402 GEN002/21923.6050 GEN003/8655.3237 PAP001/4384.7987 PAP002/6163.6452");
    EXPECT_EQ(Resultados(), "143505 2181438.02 0.00,360505 0.00 4461610.52,413595 14304000.00 0.00,620505 0.00 4198112.50,"
                            "620548 0.00 7825715.00");
    EXPECT_EQ(Saldo("1465"), "0.0000");
    EXPECT_EQ(Saldo("6205"), "0.0000");
    EXPECT_EQ(Saldo("1435"), "2181438.0200");
}
