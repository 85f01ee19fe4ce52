// The books road: a month of the starter company entered as its windows leave it (purchases at
// two costs, cash and credit sales, a customer return, an annulled invoice, transfers to the
// second warehouse and to a second branch, a customer receipt typed as a voucher), posted,
// pre-approved and closed; then every account, third party, stock row and average cost is
// compared with the figures an accountant works out by hand, and the stock report is printed
// and read back. Also: every account the posting rules and views write is a final account.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CompanyDbSuite.h"
#include "GeneralPRGPermisos.h"
#include "InstalarReportes.h"
#include "LectorPdf.h"
#include "MesContable.h"
#include "ProgramFolder.h"
#include "ReportesPrueba.h"
#include "SesionMarzo.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"
#include "TsrVistas.h"

using namespace telvar;
using namespace telvar::accounting;
using Filas = QList<QStringList>;

class LibrosMesTest : public test::CompanyDbSuite<LibrosMesTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        ed = accounting::testing::SesionMarzo(raw, db().name(),
                                              {"diario", "transacciones", "documentossal_fp", "itemsentradas", "itemssalidas",
                                               "documentosentrada", "documentossalida", "traslados", "documentos", "saldos",
                                               "existencias"});
        ASSERT_TRUE(ed);
        // A second branch with one workstation, a transfer's destination like the second warehouse.
        raw.exec("INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Direccion, Telefonos, Empresa) "
                 "VALUES (2, 'Sucursal Norte', '2', '0000000', '', '', '01')");
        raw.exec("INSERT IGNORE INTO puestos (IdPuesto, Nombre, Sucursal, CentroCostos, Empresa, CuentaCajaPref) "
                 "VALUES (6, 'NORTE', 2, 10, '01', '110505')");
        raw.exec("INSERT IGNORE INTO terceros (IdTercero, Nombre, Apellido, TipoTercero) VALUES ('NORTE', 'NORTE', '', '4')");
        raw.exec("INSERT IGNORE INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) "
                 "SELECT IdComprobante, 2, 0, 0 FROM comprobantes");
        raw.exec("UPDATE costos SET CostoBase = 2000, Impuesto = 380, Gasto = 0, DescFN = 0, CostoVAL = 2380, CostoPP = 2380 "
                 "WHERE CodProducto = 'GEN001'");
        auto& s = Sesion();
        s.caja = 1;
        s.nivelUsuario = 5;
        s.usuario = QStringLiteral("Contador");
        s.dialogoParametros = [](TsrParametros& p) {
            if (auto* t = p.Buscar(QStringLiteral("TodoElMes"))) t->setValor(Variant(false));
            return true;
        };
        ProgramFolder::setPath(carpeta.path());
        GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&, const QString&,
                                         QString&, TsrParametros* p, ado::RecordsetPtr*) {
            if (p)
                if (auto* m = p->Buscar(QStringLiteral("Motivo"))) m->setValor(Variant(QStringLiteral("error de digitacion")));
            return true;
        });
        mes = std::make_unique<accounting::testing::MesContable>(raw, *ed);
    }
    void TearDown() override {
        reports::TsrImpresora::InstalarControl(nullptr);
        GeneralPRG::InstalarAutorizar({});
        Sesion().dialogoParametros = nullptr;
        Sesion().fmED = nullptr;
        Sesion().nivelUsuario = 0;
        ProgramFolder::setPath(QString());
    }
    using Linea = accounting::testing::MesContable::Linea;

    // Debits and credits of each account in the books of a branch: the journal of its vouchers
    // that are not annulled.
    Filas Libros(int sucursal) {
        return db().raw().rows(QStringLiteral("SELECT d.Cuenta, CAST(SUM(d.Debito) AS DECIMAL(14,2)), CAST(SUM(d.Credito) AS DECIMAL(14,2)) "
                                              "FROM diario d JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion "
                                              "WHERE t.ANULADO = 0 AND t.Sucursal = %1 AND t.Mes = '2603' GROUP BY d.Cuenta ORDER BY d.Cuenta")
                                   .arg(sucursal));
    }
    Filas Saldos(int sucursal) {
        return db().raw().rows(QStringLiteral("SELECT Cuenta, CAST(DebitoPAP AS DECIMAL(14,2)), CAST(CreditoPAP AS DECIMAL(14,2)) "
                                              "FROM saldos WHERE Sucursal = %1 AND Mes = '2603' ORDER BY Cuenta")
                                   .arg(sucursal));
    }
    // The voucher a document's posting left: its branch, then each line.
    QStringList Asiento(const char* tabla, const char* llave, const QString& id) {
        const QString t = db().raw().scalar(QStringLiteral("SELECT IFNULL(Transaccion, '') FROM %1 WHERE %2 = '%3'")
                                                .arg(QLatin1String(tabla), QLatin1String(llave), id));
        if (t.isEmpty()) return {};
        QStringList r{db().raw().scalar("SELECT Sucursal FROM transacciones WHERE IdTransaccion = '" + t + "'")};
        for (const QStringList& l : db().raw().rows("SELECT Cuenta, CAST(Debito AS DECIMAL(14,2)), CAST(Credito AS DECIMAL(14,2)), "
                                                    "IFNULL(Tercero, '') FROM diario WHERE CodTransaccion = '" + t +
                                                    "' ORDER BY Cuenta"))
            r << l.join(u' ');
        return r;
    }
    // The stock report of the menu ("Existencias por bodega") printed, its text read back.
    QString ImprimirExistencias() {
        TsrSistemaArchivos::setRutaApp(carpeta.path());
        reports::InstalarReportesIniciales(carpeta.filePath(QStringLiteral("Reportes")));
        reports::testing::ImpresorasPrueba impresoras(carpeta.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        reportctl::TsrPrinterCOM ctl;
        reports::TsrImpresora::InstalarControl([&ctl] { return &ctl; });
        QFile forma(QStringLiteral(":/recursos/FORMS01/R0101.txt"));
        if (!forma.open(QIODevice::ReadOnly)) return {};
        const QString def = QString::fromUtf8(forma.readAll());
        const auto m = QRegularExpression(QStringLiteral("\\nSQL\\s*=\\s*(.*)\\n")).match(def);
        QString sql = m.captured(1).trimmed();
        sql.replace(QStringLiteral("[FILTROWHERE]"), QString());
        auto rs = ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        reports::TsrImpresora imp;
        imp.CNN = ed.get();
        imp.GenRpt(QStringLiteral("Existencias0"), rs, 1, QStringLiteral("REPORTES"));
        reports::TsrImpresora::InstalarControl(nullptr);
        if (impresoras.archivos().isEmpty()) return {};
        return test::LectorPdf(impresoras.archivos().last()).textoCompleto();
    }

    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<accounting::testing::MesContable> mes;
};

TEST_F(LibrosMesTest, AMonthOfWorkGivesTheBooksAndStockTheAccountantComputes) {
    auto& m = *mes;
    auto& raw = db().raw();
    // Day 2: 10 units bought on credit at 2,000.
    m.Dia(2);
    m.Compra("FC-1", "1", "900000003", 0, {{"GEN001", "10", "2000"}});
    ASSERT_TRUE(m.Costear("FC-1"));
    m.Contabilizar();
    m.PreAprobarDia();

    // Day 3: a cash sale of 4, a credit sale of 3 and a cash sale of 2 typed in error and annulled
    // once posted.
    m.Dia(3);
    m.Venta("FV-1", "1", "222222222222", 1, {{"GEN001", "4", "3500"}});
    m.Venta("FV-2", "2", "900000002", 2, {{"GEN001", "3", "3500"}});
    m.Venta("FV-3", "3", "222222222222", 1, {{"GEN001", "2", "3500"}});
    m.Contabilizar();
    m.Anular("documentossalida", "IdDocSal", "FV-3");
    EXPECT_EQ(raw.scalar("SELECT t.ANULADO FROM transacciones t JOIN documentossalida d ON d.Transaccion = t.IdTransaccion "
                         "WHERE d.IdDocSal = 'FV-3'"),
              "-1");
    m.Contabilizar();  // the annulled invoice is not posted again
    m.PreAprobarDia();

    // Day 4: the credit customer returns one unit.
    m.Dia(4);
    m.DevolucionCliente("DC-1", "1", "900000002", "FV-2-1", "1");
    m.Contabilizar();
    m.PreAprobarDia();

    // Day 5: 6 units bought for cash at 2,600; 4 were on hand at 2,000.
    m.Dia(5);
    m.Compra("FC-2", "2", "900000003", 1, {{"GEN001", "6", "2600"}});
    ASSERT_TRUE(m.Costear("FC-2"));
    m.Contabilizar();
    m.PreAprobarDia();

    // Day 6: 2 units to the second warehouse, 1 to the other branch, at cost; the other branch
    // posts what it received.
    m.Dia(6);
    const QString te1 = m.Traslado("TS-1", "1", "BODEGA CENTRAL", {{"GEN001", "2", "2360", "0"}});
    const QString te2 = m.Traslado("TS-2", "2", "NORTE", {{"GEN001", "1", "2360", "0"}});
    ASSERT_FALSE(te1.isEmpty());
    ASSERT_FALSE(te2.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(6, 6, 2);
    m.Contabilizar();

    // Day 7: the credit customer pays what is left of the invoice, typed as a receipt voucher.
    m.Dia(7);
    const QByteArray factura = raw.scalar("SELECT x.Asiento FROM diario x JOIN documentossalida s ON s.Transaccion = x.CodTransaccion "
                                          "WHERE s.IdDocSal = 'FV-2' AND x.Cuenta = '13050505'").toUtf8();
    ASSERT_TRUE(m.Comprobante("RC-1", "RC", "1",
                              {{"110505", "8330", "0", "900000002", ""}, {"13050505", "0", "8330", "900000002", factura.constData()}}));

    m.CerrarMes();
    m.Dia(7, 6, 2);
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();

    // --- The accountant's figures. ---
    // FC-1 20,000 purchases + 3,800 VAT owed; FV-1 14,000 + 2,660 cash; FV-2 10,500 + 1,995 on credit;
    // DC-1 3,500 + 665 back to the customer's account; FC-2 15,600 + 2,964 cash; TS-2 1 x 2,360
    // in transit; RC-1 8,330 received.
    const Filas libros1 = {{"110505", "24990.00", "18564.00"}, {"13050505", "12495.00", "12495.00"},
                           {"143505", "0.00", "2360.00"},      {"146505", "2360.00", "0.00"},
                           {"220505", "0.00", "23800.00"},     {"240805", "665.00", "4655.00"},
                           {"240810", "6764.00", "0.00"},      {"413595", "0.00", "24500.00"},
                           {"417535", "3500.00", "0.00"},      {"620505", "35600.00", "0.00"}};
    EXPECT_EQ(Libros(1), libros1);
    EXPECT_EQ(Saldos(1), libros1);
    const Filas libros2 = {{"143505", "2360.00", "0.00"}, {"146505", "0.00", "2360.00"}};
    EXPECT_EQ(Libros(2), libros2);
    EXPECT_EQ(Saldos(2), libros2);

    // The customer return goes back to the customer's receivable, never to the suppliers'.
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", "DC-1"),
              (QStringList{"1", "13050505 0.00 4165.00 900000002", "240805 665.00 0.00 900000002", "417535 3500.00 0.00 900000002"}));
    // Transfers: inside the branch nothing; to the other branch each side in its own books, the
    // entry naming the sending workstation.
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", "TS-1"), QStringList{});
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", te1), QStringList{});
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", "TS-2"),
              (QStringList{"1", "143505 0.00 2360.00 ", "146505 2360.00 0.00 "}));
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", te2),
              (QStringList{"2", "143505 2360.00 0.00 Puesto Principal", "146505 0.00 2360.00 Puesto Principal"}));

    // Third parties: the supplier is owed the credit purchase; the customer's invoice is settled.
    EXPECT_EQ(raw.rows("SELECT d.Cuenta, d.Tercero, CAST(SUM(d.Debito - d.Credito) AS DECIMAL(14,2)) FROM diario d "
                       "JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion WHERE t.ANULADO = 0 "
                       "AND d.Cuenta IN ('13050505', '220505') GROUP BY d.Cuenta, d.Tercero ORDER BY d.Cuenta, d.Tercero"),
              (Filas{{"13050505", "900000002", "0.00"}, {"220505", "900000003", "-23800.00"}}));

    // The invoice is settled in the receivables: the return and the receipt cross it.
    EXPECT_EQ(raw.scalar("SELECT CAST(SUM(Valor + Debito - Credito) AS DECIMAL(14,2)) FROM cartera_doc WHERE IdCartera = '" +
                         QString::fromUtf8(factura) + "'"),
              "0.00");

    // Stock: 10 + 1 + 6 in, 4 + 3 sold and 3 sent from the main workstation; the annulled sale
    // counts nowhere. The average: (4 x 2,000 + 6 x 2,600) / 10.
    EXPECT_EQ(raw.rows("SELECT Puesto, CodProducto, CAST(EntPAP AS DECIMAL(12,2)), CAST(SalPAP AS DECIMAL(12,2)) FROM existencias "
                       "WHERE Mes = '2603' ORDER BY Puesto, CodProducto"),
              (Filas{{"1", "GEN001", "17.00", "10.00"}, {"5", "GEN001", "2.00", "0.00"}, {"6", "GEN001", "1.00", "0.00"}}));
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CostoBase, Impuesto, CostoPP) FROM costos WHERE CodProducto = 'GEN001'"),
              "2360.0000|448.4000|2808.4000");

    // Nothing approved is offered to the interface again.
    for (int dia : {2, 3, 4, 5, 6}) {
        m.Dia(dia);
        test::answers().answerMessage(vbOK).textContains("No hay documentos para Contabilizar");
        test::answers().answerMessage(vbOK).textContains("No hay documentos para Contabilizar");
        InterfaceDia d;
        d.Contabilizar(0, "Interface");
        d.Contabilizar(1, "Interface");
    }

    // The stock report names the article on each row and values it at the average cost.
    const QString informe = ImprimirExistencias();
    for (const char* fila : {"1 Puesto Principal GEN001 JABON EN BARRA 7,00 2.808,40 19.658,80",
                             "5 BODEGA CENTRAL GEN001 JABON EN BARRA 2,00 2.808,40 5.616,80",
                             "6 NORTE GEN001 JABON EN BARRA 1,00 2.808,40 2.808,40", "28.084,00"})
        EXPECT_TRUE(informe.simplified().contains(QString::fromUtf8(fila))) << fila << "\n" << informe.toStdString();
}

TEST_F(LibrosMesTest, EveryAccountThePostingWritesIsAFinalAccountOfTheChart) {
    auto& raw = db().raw();
    // The rules' own accounts, the payment forms' and workstations' cash accounts.
    EXPECT_EQ(raw.rows("SELECT CONCAT('interface ', TD, ' ', Cuenta) FROM interface WHERE Cuenta NOT IN ('FORMAPAGO', 'MULTIPLE') "
                       "AND Cuenta NOT IN (SELECT Codigo FROM `06cuentas`) UNION ALL "
                       "SELECT CONCAT('formaspago ', CuentaPUC) FROM formaspago WHERE CuentaPUC NOT IN ('CAJAPUESTO', 'CARTERA') "
                       "AND CuentaPUC NOT IN (SELECT Codigo FROM `06cuentas`) UNION ALL "
                       "SELECT CONCAT('puestos ', CuentaCajaPref) FROM puestos WHERE CuentaCajaPref NOT IN (SELECT Codigo FROM `06cuentas`)"),
              Filas{});
    // The receivable and payable accounts the posting views give each kind of document.
    auto& vistas = dataforms::VistasAPP();
    for (const char* id : {"06ContabDE", "06ContabDS", "06ContabDE_Ind", "06ContabDS_Ind", "06ContabCC"}) {
        auto v = vistas.IdSql(QString::fromLatin1(id), QStringLiteral("VISTA"));
        ASSERT_TRUE(v) << id;
        const QString sql = v->StrSqlBrt;
        for (const auto& c : QRegularExpression(QStringLiteral("'(\\d{6,})'")).globalMatch(sql)) {
            const QString cuenta = c.captured(1);
            EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `06cuentas` WHERE Codigo = '" + cuenta + "'"), "1") << id << " " << cuenta.toStdString();
        }
    }
}
