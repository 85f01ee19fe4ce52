// The books road: a month of the starter company entered as its windows leave it (purchases at
// two costs, cash and credit sales, a customer return, an annulled invoice, transfers to the
// second warehouse and to a second branch, a customer receipt typed as a voucher; then typed in
// the windows: a purchase with withholding, a credit sale in cents, a return to the supplier and
// its payment voucher), posted, pre-approved and closed; then every account, third party, stock
// row and average cost is compared with the figures an accountant works out by hand, and the
// three official books and the stock report are printed and read back. Also: every account the
// posting rules and views write is a final account.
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
        // GEN002 is listed at the price it is sold at on the road.
        raw.exec("UPDATE preciob SET PrecioVenta01 = 3456.78, PrecioVenta02 = 3456.78 WHERE CodProducto = 'GEN002'");
        ProgramFolder::setPath(carpeta.path());
        mes = std::make_unique<accounting::testing::MesContable>(raw, *ed);
        mes->Preparar();
    }
    void TearDown() override {
        reports::TsrImpresora::InstalarControl(nullptr);
        accounting::testing::MesContable::Terminar();
        ProgramFolder::setPath(QString());
    }
    using Linea = accounting::testing::MesContable::Linea;

    // GEN001's cost row: base, VAT and the two together.
    QString Costo() {
        return db().raw().scalar("SELECT CONCAT_WS(' ', CostoBase, Impuesto, CostoVAL) FROM costos WHERE CodProducto = 'GEN001'");
    }
    // The voucher of a purchase.
    QString Comprobante(const QString& compra) {
        return db().raw().scalar("SELECT Transaccion FROM documentosentrada WHERE IdDocEnt = '" + compra + "'");
    }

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
    // The key of the line on `cuenta` of a document's voucher, the one a payment settles.
    QString LineaDe(const char* tabla, const char* llave, const QString& id, const char* cuenta) {
        return db().raw().scalar(QStringLiteral("SELECT x.Asiento FROM diario x JOIN %1 d ON d.Transaccion = x.CodTransaccion "
                                                "WHERE d.%2 = '%3' AND x.Cuenta = '%4'")
                                     .arg(QLatin1String(tabla), QLatin1String(llave), id, QLatin1String(cuenta)));
    }
    // A report of the menu printed to PDF, its text read back; without `rs` the report reads its
    // own source.
    QString Imprimir(const QString& clave, const ado::RecordsetPtr& rs = nullptr) {
        TsrSistemaArchivos::setRutaApp(carpeta.path());
        reports::InstalarReportesIniciales(carpeta.filePath(QStringLiteral("Reportes")));
        reports::testing::ImpresorasPrueba impresoras(carpeta.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        reportctl::TsrPrinterCOM ctl;
        reports::TsrImpresora::InstalarControl([&ctl] { return &ctl; });
        reports::TsrImpresora imp;
        imp.CNN = ed.get();
        imp.GenRpt(clave, rs, 1, QStringLiteral("REPORTES"));
        reports::TsrImpresora::InstalarControl(nullptr);
        if (impresoras.archivos().isEmpty()) return {};
        return test::LectorPdf(impresoras.archivos().last()).textoCompleto().simplified();
    }
    // The stock report of the menu ("Existencias por bodega") over its form's statement.
    QString ImprimirExistencias() {
        QFile forma(QStringLiteral(":/recursos/FORMS01/R0101.txt"));
        if (!forma.open(QIODevice::ReadOnly)) return {};
        const QString def = QString::fromUtf8(forma.readAll());
        const auto m = QRegularExpression(QStringLiteral("\\nSQL\\s*=\\s*(.*)\\n")).match(def);
        QString sql = m.captured(1).trimmed();
        sql.replace(QStringLiteral("[FILTROWHERE]"), QString());
        return Imprimir(QStringLiteral("Existencias0"), ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true));
    }
    // Each of `textos` appears in the printed `informe`.
    static void Contiene(const QString& informe, std::initializer_list<const char*> textos) {
        for (const char* t : textos) EXPECT_TRUE(informe.contains(QString::fromUtf8(t))) << t << "\n" << informe.toStdString();
    }

    QTemporaryDir carpeta;
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<accounting::testing::MesContable> mes;
};

TEST_F(LibrosMesTest, AMonthOfWorkGivesTheBooksAndStockTheAccountantComputes) {
    auto& m = *mes;
    auto& raw = db().raw();
    // Day 2: 10 units bought on credit at 2,000, typed in the purchase window and costed as its
    // save offers.
    m.Dia(2);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-100", {{"GEN001", "10", "2000"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // Day 3: a cash sale of 4, a credit sale of 3 and a cash sale of 2 typed in error and annulled
    // once posted.
    m.Dia(3);
    ASSERT_FALSE(m.VentaVentana("222222222222", 1, {{"GEN001", "4", "3500"}}).isEmpty());
    const QString fv2 = m.VentaVentana("900000002", 2, {{"GEN001", "3", "3500"}});
    const QString fv3 = m.VentaVentana("222222222222", 1, {{"GEN001", "2", "3500"}});
    ASSERT_FALSE(fv2.isEmpty());
    ASSERT_FALSE(fv3.isEmpty());
    m.Contabilizar();
    m.Anular("documentossalida", "IdDocSal", fv3);
    EXPECT_EQ(raw.scalar("SELECT t.ANULADO FROM transacciones t JOIN documentossalida d ON d.Transaccion = t.IdTransaccion "
                         "WHERE d.IdDocSal = '" + fv3 + "'"),
              "-1");
    m.Contabilizar();  // the annulled invoice is not posted again
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // Day 4: the credit customer returns one unit of its invoice's line.
    m.Dia(4);
    const QString dc = m.DevolucionClienteVentana(
        "900000002", raw.scalar("SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = '" + fv2 + "'"), "1");
    ASSERT_FALSE(dc.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // Day 5: 6 units bought on credit at 2,600; 4 were on hand at 2,000.
    m.Dia(5);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-130", {{"GEN001", "6", "2600"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // Day 6: 2 units to the second warehouse, 1 to the other branch, at cost; the other branch
    // posts what it received.
    m.Dia(6);
    const QString te1 = m.TrasladoVentana("BODEGA CENTRAL", {{"GEN001", "2", "2360"}});
    const QString te2 = m.TrasladoVentana("NORTE", {{"GEN001", "1", "2360"}});
    ASSERT_FALSE(te1.isEmpty());
    ASSERT_FALSE(te2.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(6, 6, 2);
    m.Contabilizar();
    EXPECT_ALL_ANSWERED();

    // Day 7: the credit customer pays what is left of the invoice, a receipt typed in
    // "Comprobantes" that settles it.
    m.Dia(7);
    const QString factura = LineaDe("documentossalida", "IdDocSal", fv2, "13050505");
    ASSERT_FALSE(factura.isEmpty());
    ASSERT_FALSE(m.ComprobanteVentana("RC", "ABONO FACTURA",
                                      {{"110505", "900000002", "8330", "0", ""}, {"13050505", "900000002", "0", "8330", factura}})
                     .isEmpty());
    EXPECT_ALL_ANSWERED();

    // Day 8: 10 units of GEN002 bought on credit at 1,999.99 from the supplier that withholds,
    // typed in the purchase window (none was on hand).
    m.Dia(8);
    const QString fcRet = m.CompraVentana("900000006", "SI-771", {{"GEN002", "10", "1999,99"}});
    ASSERT_FALSE(fcRet.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // Day 9: 3 sold on credit at 3,456.78 through the invoice's Items dialog, typed as a
    // Colombian user types it; 2 sent back to the supplier.
    m.Dia(9);
    const QString fvCent = m.VentaVentana("900000002", 2, {{"GEN002", "3", "3.456,78"}});
    ASSERT_FALSE(fvCent.isEmpty());
    const QString dp = m.DevolucionProveedorVentana("900000006", {{"GEN002", "2", "1999,99"}});
    ASSERT_FALSE(dp.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // Day 10: the supplier is paid what is left, a payment voucher typed in "Comprobantes" that
    // settles the purchase: the return gave back the withholding of what it returned.
    m.Dia(10);
    const QString compra = LineaDe("documentosentrada", "IdDocEnt", fcRet, "220505");
    ASSERT_FALSE(compra.isEmpty());
    const QString ce = m.ComprobanteVentana("CE", "PAGO SUMINISTROS",
                                            {{"220505", "900000006", "18639,90", "0", compra}, {"110505", "900000006", "0", "18639,90", ""}});
    ASSERT_FALSE(ce.isEmpty());
    EXPECT_ALL_ANSWERED();

    m.CerrarMes();
    m.Dia(10, 6, 2);
    m.CerrarMes();
    EXPECT_ALL_ANSWERED();

    // --- The accountant's figures. ---
    //  FC 1   620505 20,000.00 + 240810 3,800.00 = 220505 23,800.00 owed
    //  FV 1   110505 16,660.00 = 413595 14,000.00 + 240805 2,660.00
    //  FV 2   13050505 12,495.00 = 413595 10,500.00 + 240805 1,995.00
    //  DC     417535 3,500.00 + 240805 665.00 = 13050505 4,165.00
    //  FC 2   620505 15,600.00 + 240810 2,964.00 = 220505 18,564.00 owed
    //  TS     146505 = 143505 2,360.00 (1 x 2,360 in transit to the other branch)
    //  RC     110505 = 13050505 8,330.00 (12,495 - 4,165)
    //  FC 3   10 x 1,999.99 = 19,999.90; VAT 19% 3,799.981 -> 3,799.98; withheld 2.5% 499.9975 -> 500.00
    //         620505 19,999.90 + 240810 3,799.98 = 236540 500.00 + 220505 23,299.88
    //  FV 4   3 x 3,456.78 = 10,370.34; VAT 1,970.3646 -> 1,970.36
    //         13050505 12,340.70 = 413595 10,370.34 + 240805 1,970.36
    //  DP     2 x 1,999.99 = 3,999.98; VAT 759.9962 -> 760.00; withholding given back 2.5% 99.9995 -> 100.00
    //         220505 4,659.98 + 236540 100.00 = 620505 3,999.98 + 240810 760.00
    //  CE     220505 = 110505 18,639.90 (23,299.88 - 4,659.98)
    const Filas libros1 = {{"110505", "24990.00", "18639.90"},   {"13050505", "24835.70", "12495.00"},
                           {"143505", "0.00", "2360.00"},        {"146505", "2360.00", "0.00"},
                           {"220505", "23299.88", "65663.88"},   {"236540", "100.00", "500.00"},
                           {"240805", "665.00", "6625.36"},      {"240810", "10563.98", "760.00"},
                           {"413595", "0.00", "34870.34"},       {"417535", "3500.00", "0.00"},
                           {"620505", "55599.90", "3999.98"}};
    EXPECT_EQ(Libros(1), libros1);
    EXPECT_EQ(Saldos(1), libros1);
    const Filas libros2 = {{"143505", "2360.00", "0.00"}, {"146505", "0.00", "2360.00"}};
    EXPECT_EQ(Libros(2), libros2);
    EXPECT_EQ(Saldos(2), libros2);
    // Every amount is kept in cents, the two-decimal figures above are the whole of it.
    EXPECT_EQ(raw.rows("SELECT 'diario', Asiento FROM diario WHERE Debito <> ROUND(Debito, 2) OR Credito <> ROUND(Credito, 2) "
                       "UNION ALL SELECT 'saldos', Cuenta FROM saldos WHERE DebitoPAP <> ROUND(DebitoPAP, 2) "
                       "OR CreditoPAP <> ROUND(CreditoPAP, 2) "
                       "UNION ALL SELECT 'entrada', IdDocEnt FROM documentosentrada WHERE SubTotal <> ROUND(SubTotal, 2) "
                       "OR IVA <> ROUND(IVA, 2) OR TotalDoc <> ROUND(TotalDoc, 2) "
                       "UNION ALL SELECT 'salida', IdDocSal FROM documentossalida WHERE SubTotal <> ROUND(SubTotal, 2) "
                       "OR IVA <> ROUND(IVA, 2) OR TotalDoc <> ROUND(TotalDoc, 2)"),
              Filas{});

    // What each window left: the purchase withholds, the invoice and the return are in cents.
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", fcRet),
              (QStringList{"1", "220505 0.00 23299.88 900000006", "236540 0.00 500.00 900000006", "240810 3799.98 0.00 900000006",
                           "620505 19999.90 0.00 900000006"}));
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", fvCent),
              (QStringList{"1", "13050505 12340.70 0.00 900000002", "240805 0.00 1970.36 900000002", "413595 0.00 10370.34 900000002"}));
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", dp),
              (QStringList{"1", "220505 4659.98 0.00 900000006", "236540 100.00 0.00 900000006", "240810 0.00 760.00 900000006",
                           "620505 0.00 3999.98 900000006"}));

    // The customer return goes back to the customer's receivable, never to the suppliers'.
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", dc),
              (QStringList{"1", "13050505 0.00 4165.00 900000002", "240805 665.00 0.00 900000002", "417535 3500.00 0.00 900000002"}));
    // Transfers: inside the branch nothing; to the other branch each side in its own books, the
    // entry naming the sending workstation.
    const auto salida = [&raw](const QString& te) { return raw.scalar("SELECT IdDocSal FROM traslados WHERE IdDocEnt = '" + te + "'"); };
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", salida(te1)), QStringList{});
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", te1), QStringList{});
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", salida(te2)),
              (QStringList{"1", "143505 0.00 2360.00 ", "146505 2360.00 0.00 "}));
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", te2),
              (QStringList{"2", "143505 2360.00 0.00 Puesto Principal", "146505 0.00 2360.00 Puesto Principal"}));

    // Every third party's balance in each account of branch 1 (debit less credit): the first
    // supplier is owed its two purchases, the second is paid to zero (23,299.88 - 4,659.98 -
    // 18,639.90) and holds what is still withheld (500 - 100); the customer owes the invoice in cents, the first one settled; VAT, sales and
    // purchases by whom they were with (the transfer names none).
    EXPECT_EQ(raw.rows("SELECT d.Cuenta, IFNULL(d.Tercero, ''), CAST(SUM(d.Debito - d.Credito) AS DECIMAL(14,2)) FROM diario d "
                       "JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion WHERE t.ANULADO = 0 AND t.Sucursal = 1 "
                       "GROUP BY d.Cuenta, d.Tercero ORDER BY d.Cuenta, d.Tercero"),
              (Filas{{"110505", "222222222222", "16660.00"},   // FV 1
                     {"110505", "900000002", "8330.00"},       // RC
                     {"110505", "900000006", "-18639.90"},     // CE
                     {"13050505", "900000002", "12340.70"},    // 12,495 - 4,165 - 8,330 + 12,340.70
                     {"143505", "", "-2360.00"},
                     {"146505", "", "2360.00"},
                     {"220505", "900000003", "-42364.00"},     // 23,800 + 18,564
                     {"220505", "900000006", "0.00"},
                     {"236540", "900000006", "-400.00"},
                     {"240805", "222222222222", "-2660.00"},
                     {"240805", "900000002", "-3300.36"},      // -1,995 + 665 - 1,970.36
                     {"240810", "900000003", "6764.00"},       // 3,800 + 2,964
                     {"240810", "900000006", "3039.98"},       // 3,799.98 - 760
                     {"413595", "222222222222", "-14000.00"},
                     {"413595", "900000002", "-20870.34"},     // 10,500 + 10,370.34
                     {"417535", "900000002", "3500.00"},
                     {"620505", "900000003", "35600.00"},      // 20,000 + 15,600
                     {"620505", "900000006", "15999.92"}}));   // 19,999.90 - 3,999.98

    // The portfolio, document by document in each account's nature: the first invoice crossed by
    // the return and the receipt; the purchase that withheld paid but for 4,659.98
    // (23,299.88 - 18,639.90), which its return to the supplier holds in the company's favour.
    EXPECT_EQ(raw.rows("SELECT Cuenta, Tercero, CAST(SUM(IF(Naturaleza = 'DEBITO', Valor + Debito - Credito, Valor - Debito + Credito)) "
                       "AS DECIMAL(14,2)) FROM cartera_doc GROUP BY IdCartera, Cuenta, Tercero ORDER BY Cuenta, Tercero, 3"),
              (Filas{{"13050505", "900000002", "0.00"}, {"13050505", "900000002", "12340.70"},
                     {"220505", "900000003", "18564.00"}, {"220505", "900000003", "23800.00"},
                     {"220505", "900000006", "-4659.98"}, {"220505", "900000006", "4659.98"}}));

    // Stock: GEN001 10 + 1 + 6 in, 4 + 3 sold and 3 sent from the main workstation, the annulled
    // sale nowhere; its average (4 x 2,000 + 6 x 2,600) / 10 = 2,360 + VAT 448.40. GEN002 10 in,
    // 3 sold and 2 returned; its average the one purchase's 1,999.99 + VAT 379.9981.
    EXPECT_EQ(raw.rows("SELECT Puesto, CodProducto, CAST(EntPAP AS DECIMAL(12,2)), CAST(SalPAP AS DECIMAL(12,2)) FROM existencias "
                       "WHERE Mes = '2603' ORDER BY Puesto, CodProducto"),
              (Filas{{"1", "GEN001", "17.00", "10.00"},
                     {"1", "GEN002", "10.00", "5.00"},
                     {"5", "GEN001", "2.00", "0.00"},
                     {"6", "GEN001", "1.00", "0.00"}}));
    EXPECT_EQ(raw.rows("SELECT CodProducto, CONCAT_WS('|', CostoBase, Impuesto, CostoPP) FROM costos "
                       "WHERE CodProducto IN ('GEN001', 'GEN002') ORDER BY CodProducto"),
              (Filas{{"GEN001", "2360.0000|448.4000|2808.4000"}, {"GEN002", "1999.9900|379.9981|2379.9881"}}));

    // Nothing approved is offered to the interface again.
    for (int dia : {2, 3, 4, 5, 6, 8, 9}) {
        m.Dia(dia);
        test::answers().answerMessage(vbOK).textContains("No hay documentos para Contabilizar");
        test::answers().answerMessage(vbOK).textContains("No hay documentos para Contabilizar");
        InterfaceDia d;
        d.Contabilizar(0, "Interface");
        d.Contabilizar(1, "Interface");
    }

    // The three official books of branch 1 printed and read back say the same.
    m.Dia(10);
    const QString diario = Imprimir(QStringLiteral("06GenerarLibroDiario0"));
    // The session's view the journal was read from keeps none of its rows once it is printed.
    {
        auto& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ed.get());
        auto v = vistas.IdSql(QStringLiteral("06LibroDiario"), QStringLiteral("VISTA"));
        ASSERT_TRUE(v);
        EXPECT_FALSE(v->Rs1);
    }
    const QString mayor = Imprimir(QStringLiteral("06GenerarLibroMayorBalance0"));
    const QString inventario = Imprimir(QStringLiteral("06GenerarLibroInventarioBalance0"));
    // The journal: each voucher with its lines and totals, the annulled invoice left out.
    Contiene(diario, {"Comprobante: FC 0000001", "220505 PROVEEDORES NACIONALES FC# 0000001 0,00 23.800,00",
                      "Debitos: 16.660,00 Creditos: 16.660,00", "Debitos: 12.495,00 Creditos: 12.495,00",
                      "Debitos: 4.165,00 Creditos: 4.165,00", "Debitos: 18.564,00 Creditos: 18.564,00",
                      "Debitos: 2.360,00 Creditos: 2.360,00", "Debitos: 8.330,00 Creditos: 8.330,00",
                      "236540 COMPRAS RETENCION EN LA FUENTE 0,00 500,00", "Debitos: 23.799,88 Creditos: 23.799,88",
                      "Debitos: 12.340,70 Creditos: 12.340,70", "236540 COMPRAS RETENCION EN LA FUENTE 100,00 0,00",
                      "Debitos: 4.759,98 Creditos: 4.759,98",
                      "Comprobante: CE", "220505 PROVEEDORES NACIONALES PAGO SUMINISTROS 18.639,90 0,00",
                      "110505 CAJA GENERAL PAGO SUMINISTROS 0,00 18.639,90", "Debitos: 18.639,90 Creditos: 18.639,90"});
    EXPECT_FALSE(diario.contains("Comprobante: FV " + raw.scalar("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + fv3 + "'")))
        << diario.toStdString();
    // The ledger: each major account's month and its balance on the side where it falls
    // (2408: 665 + 10,563.98 against 6,625.36 + 760, 3,843.62 in the company's favour).
    for (const char* w : {"1105 0,00 0,00 24.990,00 18.639,90 6.350,10 0,00", "1305 0,00 0,00 24.835,70 12.495,00 12.340,70 0,00",
                          "1435 0,00 0,00 0,00 2.360,00 0,00 2.360,00", "1465 0,00 0,00 2.360,00 0,00 2.360,00 0,00",
                          "2205 0,00 0,00 23.299,88 65.663,88 0,00 42.364,00", "2365 0,00 0,00 100,00 500,00 0,00 400,00",
                          "2408 0,00 0,00 11.228,98 7.385,36 3.843,62 0,00", "4135 0,00 0,00 0,00 34.870,34 0,00 34.870,34",
                          "4175 0,00 0,00 3.500,00 0,00 3.500,00 0,00", "6205 0,00 0,00 55.599,90 3.999,98 51.599,92 0,00"}) {
        const QString t = QString::fromLatin1(w);
        EXPECT_TRUE(QRegularExpression(t.left(4) + QStringLiteral(" [^0-9]+ ") + QRegularExpression::escape(t.mid(5))).match(mayor).hasMatch())
            << w << "\n" << mayor.toStdString();
    }
    // Debits 145,914.46 each side; balances 6,350.10 + 12,340.70 + 2,360 + 3,843.62 + 3,500 +
    // 51,599.92 against 2,360 + 42,364 + 400 + 34,870.34, 79,994.34 each.
    Contiene(mayor, {"Total debitos: 145.914,46", "Total creditos: 145.914,46", "Total saldo debito: 79.994,34",
                     "Total saldo credito: 79.994,34"});
    // The inventory book: an account against its class reduces it. Assets 6,350.10 + 12,340.70
    // - 2,360 + 2,360 = 18,690.80 = liabilities 42,364 + 400 + 5,960.36 - 9,803.98 = 38,920.38,
    // plus income 34,870.34 - 3,500 = 31,370.34, less costs 51,599.92.
    Contiene(inventario, {"110505 CAJA GENERAL 6.350,10", "143505 MERCANCIAS NO FABRICADAS POR LA EMPRESA -2.360,00",
                          "240810 IVA DESCONTABLE EN COMPRAS -9.803,98", "417535 COMERCIO AL POR MAYOR Y AL POR MENOR -3.500,00",
                          "18.690,80", "38.920,38", "31.370,34", "51.599,92"});

    // The stock report names the article on each row and values it as the books do for a COMUN
    // company, at the average cost without its VAT (GEN001 2,360; GEN002 5 x 1,999.99 =
    // 9,999.95; in all 16,520 + 9,999.95 + 4,720 + 2,360).
    Contiene(ImprimirExistencias(), {"1 Puesto Principal GEN001 JABON EN BARRA 7,00 2.360,00 16.520,00",
                                     "1 Puesto Principal GEN002 DETERGENTE EN POLVO 5,00 1.999,99 9.999,95",
                                     "5 BODEGA CENTRAL GEN001 JABON EN BARRA 2,00 2.360,00 4.720,00",
                                     "6 NORTE GEN001 JABON EN BARRA 1,00 2.360,00 2.360,00", "33.599,95"});
}

// A purchase line typed key by key with a fraction and a grouped price in "Facturas de compra":
// stored as typed, and the starter's formula receives the quantity typed (the stock of a type
// that tracks pending quantities counts what is received).
TEST_F(LibrosMesTest, APurchaseLineTypedWithAFractionIsReceivedAsTyped) {
    mes->Dia(2);
    const QString fc = mes->CompraVentana("900000003", "PN-7", {{"GEN001", "2,5", "1.000"}});
    ASSERT_FALSE(fc.isEmpty());
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', Cant + 0e0, Recibido + 0e0, ValorUnit + 0e0) FROM itemsentradas WHERE "
                                "DocRelacionado = '" + fc + "'"),
              "2.5|2.5|1000");
    EXPECT_ALL_ANSWERED();
}

// A discount typed on a sales line in the invoice's grid goes with the line to its return: the
// customer is credited what he paid for the unit, not its list price. The returned unit is back in
// stock at its cost, and the next purchase averages over it.
TEST_F(LibrosMesTest, AReturnOfADiscountedLineCreditsItsPriceNetOfTheDiscount) {
    auto& m = *mes;
    auto& raw = db().raw();
    // Day 2: 10 bought on credit at 2,000.
    m.Dia(2);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-400", {{"GEN001", "10", "2000"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 3: 3 sold on credit at 3,456.78 less 12 %, typed in the invoice's grid.
    m.Dia(3);
    const QString fv = m.VentaRejillaVentana("900000002", 2, {{"GEN001", "3", "3.456,78", "0.19", "12"}});
    ASSERT_FALSE(fv.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 4: the customer returns one unit of that line.
    m.Dia(4);
    const QString dc = m.DevolucionClienteVentana(
        "900000002", raw.scalar("SELECT IdSalida FROM itemssalidas WHERE DocRelacionado = '" + fv + "'"), "1");
    ASSERT_FALSE(dc.isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    // Day 5: 5 bought on credit at 2,300.
    m.Dia(5);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-401", {{"GEN001", "5", "2300"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();

    // --- The accountant's figures. ---
    //  FC 1  620505 20,000.00 + 240810 3,800.00 = 220505 23,800.00
    //  FV    3 x 3,456.78 = 10,370.34 less 12 % 1,244.4408 = 9,125.8992 -> 9,125.90;
    //        VAT 1,733.920848 -> 1,733.92; 13050505 10,859.82 = 413595 9,125.90 + 240805 1,733.92
    //  DC    1 x 3,456.78 x 0.88 = 3,041.9664 -> 3,041.97; VAT 577.973616 -> 577.97;
    //        417535 3,041.97 + 240805 577.97 = 13050505 3,619.94
    //  FC 2  620505 11,500.00 + 240810 2,185.00 = 220505 13,685.00
    EXPECT_EQ(Asiento("documentossalida", "IdDocSal", fv),
              (QStringList{"1", "13050505 10859.82 0.00 900000002", "240805 0.00 1733.92 900000002", "413595 0.00 9125.90 900000002"}));
    EXPECT_EQ(Asiento("documentosentrada", "IdDocEnt", dc),
              (QStringList{"1", "13050505 0.00 3619.94 900000002", "240805 577.97 0.00 900000002", "417535 3041.97 0.00 900000002"}));
    const Filas libros = {{"13050505", "10859.82", "3619.94"}, {"220505", "0.00", "37485.00"}, {"240805", "577.97", "1733.92"},
                          {"240810", "5985.00", "0.00"},       {"413595", "0.00", "9125.90"},  {"417535", "3041.97", "0.00"},
                          {"620505", "31500.00", "0.00"}};
    EXPECT_EQ(Libros(1), libros);
    EXPECT_EQ(Saldos(1), libros);
    // The customer owes what is left of the invoice: 10,859.82 - 3,619.94.
    EXPECT_EQ(raw.rows("SELECT Cuenta, CAST(SUM(Valor + Debito - Credito) AS DECIMAL(14,2)) FROM cartera_doc WHERE Tercero = '900000002' "
                       "GROUP BY Cuenta"),
              (Filas{{"13050505", "7239.88"}}));
    // Stock: 10 + 1 + 5 in, 3 out. The second purchase averages over the 8 on hand at 2,000:
    // (8 x 2,000 + 5 x 2,300) / 13 = 27,500 / 13 = 2,115.3846; VAT (8 x 380 + 5 x 437) / 13 =
    // 5,225 / 13 = 401.9231.
    EXPECT_EQ(raw.rows("SELECT Puesto, CodProducto, CAST(EntPAP AS DECIMAL(12,2)), CAST(SalPAP AS DECIMAL(12,2)) FROM existencias "
                       "WHERE Mes = '2603' ORDER BY Puesto, CodProducto"),
              (Filas{{"1", "GEN001", "16.00", "3.00"}}));
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CostoBase, Impuesto, CostoPP) FROM costos WHERE CodProducto = 'GEN001'"),
              "2115.3846|401.9231|2517.3077");
}

// Goods sent back to the supplier leave the average at the value they are returned at, typed in
// "Devoluciones a proveedores"; the return annulled puts that value back, and out again when the
// annulment is reverted.
TEST_F(LibrosMesTest, AReturnToTheSupplierTakesTheValueItReturnsOutOfTheAverage) {
    auto& m = *mes;
    auto costo = [this] {
        return db().raw().scalar("SELECT CONCAT_WS('|', CostoBase, Impuesto, CostoPP) FROM costos WHERE CodProducto = 'GEN001'");
    };
    // Day 2: 10 bought at 2,000; day 3: 6 at 2,600, averaged over the 10 on hand.
    m.Dia(2);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-600", {{"GEN001", "10", "2000"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    m.Dia(3);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-601", {{"GEN001", "6", "2600"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    // (10 x 2,000 + 6 x 2,600) / 16 = 2,225; VAT (10 x 380 + 6 x 494) / 16 = 422.75.
    EXPECT_EQ(costo(), "2225.0000|422.7500|2647.7500");
    // Day 4: 2 of the second purchase go back at 2,600.
    m.Dia(4);
    const QString dp = m.DevolucionProveedorVentana("900000003", {{"GEN001", "2", "2600"}});
    ASSERT_FALSE(dp.isEmpty());
    m.Contabilizar();
    EXPECT_ALL_ANSWERED();
    // (16 x 2,225 - 2 x 2,600) / 14 = 30,400 / 14 = 2,171.428571; VAT (6,764 - 2 x 494) / 14 =
    // 5,776 / 14 = 412.571428.
    EXPECT_EQ(costo(), "2171.4286|412.5714|2584.0000");
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(AfectoCosto) FROM itemssalidas WHERE DocRelacionado = '" + dp + "'"), "-1");

    // Annulled through its voucher, the 2 units are back at their value: (14 x 2,171.4286 + 5,200)
    // / 16 = 2,225.000025; VAT (14 x 412.5714 + 988) / 16 = 422.749975. Reverted, out again.
    const QString t = db().raw().scalar("SELECT Transaccion FROM documentossalida WHERE IdDocSal = '" + dp + "'");
    ASSERT_FALSE(t.isEmpty());
    m.AnularComprobante(t);
    EXPECT_EQ(costo(), "2225.0000|422.7500|2647.7500");
    m.RevertirAnulacion(t);
    EXPECT_EQ(costo(), "2171.4286|412.5714|2584.0000");
    EXPECT_ALL_ANSWERED();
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

// Annulling the voucher of a posted document annuls the document with it, as the starter company
// (type COMERCIAL) may: an annulled purchase gives no stock and owes nothing, and its voucher
// leaves the books. A credit sale that a receipt settles is not annulled until the receipt is.
TEST_F(LibrosMesTest, AnAnnulledVoucherTakesItsDocumentOutOfStockPayablesAndBooks) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto voucher = [&](const char* tabla, const char* llave, const QString& id) {
        return raw.scalar(QStringLiteral("SELECT IFNULL(Transaccion, '') FROM %1 WHERE %2 = '%3'")
                              .arg(QLatin1String(tabla), QLatin1String(llave), id));
    };
    auto existencia = [&] {
        return raw.scalar("SELECT CAST(IFNULL(SUM(EntPAP - SalPAP), 0) AS SIGNED) FROM existencias WHERE CodProducto = 'GEN001'");
    };
    // Day 2: two purchases on credit, the first one annulled through its voucher.
    m.Dia(2);
    const QString fc1 = m.CompraVentana("900000003", "PN-200", {{"GEN001", "8", "1500"}});
    const QString fc2 = m.CompraVentana("900000003", "PN-201", {{"GEN001", "5", "1800"}});
    ASSERT_FALSE(fc1.isEmpty());
    ASSERT_FALSE(fc2.isEmpty());
    m.Contabilizar();
    const QString t1 = voucher("documentosentrada", "IdDocEnt", fc1);
    ASSERT_FALSE(t1.isEmpty());
    m.AnularComprobante(t1);
    EXPECT_EQ(raw.scalar("SELECT ANULADO FROM documentosentrada WHERE IdDocEnt = '" + fc1 + "'"), "-1");
    m.Contabilizar();  // nothing is posted again
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(existencia(), "5");
    // The supplier's open items: the second purchase only (5 x 1,800 + 19 % = 10,710).
    EXPECT_EQ(raw.rows("SELECT IdCartera, CAST(SUM(Valor + Credito - Debito) AS DECIMAL(14,2)) FROM cartera_doc "
                       "WHERE Cuenta = '220505' AND Tercero = '900000003' GROUP BY IdCartera HAVING ABS(SUM(Valor + Credito - Debito)) >= 0.005"),
              (Filas{{LineaDe("documentosentrada", "IdDocEnt", fc2, "220505"), "10710.00"}}));

    // Day 3: 2 sold on credit at 3,000 (7,140 with VAT); the customer pays 4,000 of it.
    m.Dia(3);
    const QString fv = m.VentaVentana("900000002", 2, {{"GEN001", "2", "3000"}});
    ASSERT_FALSE(fv.isEmpty());
    m.Contabilizar();
    const QString rc = m.ComprobanteVentana(
        "RC", "ABONO", {{"110505", "900000002", "4000", "0", ""}, {"13050505", "900000002", "0", "4000", LineaDe("documentossalida", "IdDocSal", fv, "13050505")}});
    ASSERT_FALSE(rc.isEmpty());
    const QString numeroRc = raw.scalar("SELECT NumeroComp FROM transacciones WHERE IdTransaccion = '" + rc + "'");
    const QString tv = voucher("documentossalida", "IdDocSal", fv);
    m.AnularComprobante(tv, QStringLiteral("tiene pagos o abonos aplicados: RC ") + numeroRc);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(d.ANULADO, ' ', t.ANULADO) FROM documentossalida d JOIN transacciones t ON t.IdTransaccion = "
                         "d.Transaccion WHERE d.IdDocSal = '" + fv + "'"),
              "0 0");
    // The receipt annulled first, the sale follows.
    m.AnularComprobante(rc);
    m.AnularComprobante(tv);
    EXPECT_EQ(raw.scalar("SELECT ANULADO FROM documentossalida WHERE IdDocSal = '" + fv + "'"), "-1");
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(existencia(), "5");
    // The books keep the second purchase alone: 620505 9,000 + 240810 1,710 = 220505 10,710.
    EXPECT_EQ(Libros(1), (Filas{{"220505", "0.00", "10710.00"}, {"240810", "1710.00", "0.00"}, {"620505", "9000.00", "0.00"}}));
}

// A purchase already pre-approved, then posted, annulled through its voucher: its goods leave the
// stock at once, its cost leaves the average (the later purchase weighed again without it, and the
// next one weighed against that), and it owes nothing.
//   day 5  PN-500 10 x 2,000          none on hand               -> 2,000.0000
//          PN-501  5 x 2,600          (10 x 2,000 + 5 x 2,600) / 15 -> 2,200.0000
//   day 6  PN-502  5 x 2,300          (15 x 2,200 + 5 x 2,300) / 20 -> 2,225.0000
//          PN-501 annulled: PN-502 again over 10, (10 x 2,000 + 5 x 2,300) / 15 -> 2,100.0000
//   day 7  PN-503  6 x 2,800          (15 x 2,100 + 6 x 2,800) / 21 -> 2,300.0000
// The VAT component is 19 % of each (399 and 437), the valued cost their sum.
TEST_F(LibrosMesTest, AnAnnulledPurchaseLeavesStockAndTheAverageAtOnce) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto existencia = [&] {
        return raw.scalar("SELECT CAST(IFNULL(SUM(EntPAP - SalPAP), 0) AS SIGNED) FROM existencias WHERE CodProducto = 'GEN001'");
    };
    auto costo = [&] {
        return raw.scalar("SELECT CONCAT_WS(' ', CostoBase, Impuesto, CostoVAL, CostoPP) FROM costos WHERE CodProducto = 'GEN001'");
    };
    // Day 5: pre-approved before the accountant posts it.
    m.Dia(5);
    const QString fc1 = m.CompraVentana("900000003", "PN-500", {{"GEN001", "10", "2000"}});
    const QString fc2 = m.CompraVentana("900000003", "PN-501", {{"GEN001", "5", "2600"}});
    ASSERT_FALSE(fc1.isEmpty());
    ASSERT_FALSE(fc2.isEmpty());
    EXPECT_EQ(costo(), "2200.0000 418.0000 2618.0000 2618.0000");
    m.PreAprobarDia();
    m.Contabilizar();
    EXPECT_EQ(existencia(), "15");

    m.Dia(6);
    const QString fc3 = m.CompraVentana("900000003", "PN-502", {{"GEN001", "5", "2300"}});
    ASSERT_FALSE(fc3.isEmpty());
    EXPECT_EQ(costo(), "2225.0000 422.7500 2647.7500 2647.7500");
    m.Contabilizar();
    const QString t2 = Comprobante(fc2);
    m.AnularComprobante(t2);
    EXPECT_EQ(existencia(), "10");
    EXPECT_EQ(costo(), "2100.0000 399.0000 2499.0000 2499.0000");
    // Reverted, the purchase is weighed in again; annulled once more, out again.
    m.RevertirAnulacion(t2);
    EXPECT_EQ(existencia(), "15");
    EXPECT_EQ(costo(), "2225.0000 422.7500 2647.7500 2647.7500");
    m.AnularComprobante(t2);
    EXPECT_EQ(existencia(), "10");
    EXPECT_EQ(costo(), "2100.0000 399.0000 2499.0000 2499.0000");
    m.PreAprobarDia();
    EXPECT_EQ(existencia(), "15");

    m.Dia(7);
    const QString fc4 = m.CompraVentana("900000003", "PN-503", {{"GEN001", "6", "2800"}});
    ASSERT_FALSE(fc4.isEmpty());
    EXPECT_EQ(costo(), "2300.0000 437.0000 2737.0000 2737.0000");
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(existencia(), "21");

    // The supplier's open items, the ones "Cruzar con" offers: every purchase but the annulled
    // one, VAT included (13,685; 19,992; 23,800).
    EXPECT_EQ(raw.rows("SELECT IdCartera, CAST(SUM(Valor + Credito - Debito) AS DECIMAL(14,2)) s FROM cartera_doc WHERE Cuenta = "
                       "'220505' AND Tercero = '900000003' GROUP BY IdCartera HAVING ABS(s) >= 0.005 ORDER BY s"),
              (Filas{{LineaDe("documentosentrada", "IdDocEnt", fc3, "220505"), "13685.00"},
                     {LineaDe("documentosentrada", "IdDocEnt", fc4, "220505"), "19992.00"},
                     {LineaDe("documentosentrada", "IdDocEnt", fc1, "220505"), "23800.00"}}));
    // The books: 620505 20,000 + 11,500 + 16,800; 240810 3,800 + 2,185 + 3,192; 220505 their sum.
    EXPECT_EQ(Libros(1), (Filas{{"220505", "0.00", "57477.00"}, {"240810", "9177.00", "0.00"}, {"620505", "48300.00", "0.00"}}));
}

// The average at each purchase counts every unit the company holds when it is costed, whether or
// not its day or workstation was pre-approved: goods sent to the second warehouse the same day
// stay in it, and the purchases of one day weigh against each other in the order they are costed.
TEST_F(LibrosMesTest, EachPurchaseIsAveragedOverEveryUnitTheCompanyHolds) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto costo = [&](const char* producto) {
        return raw.scalar(QStringLiteral("SELECT CostoBase FROM costos WHERE CodProducto = '%1'").arg(QLatin1String(producto)));
    };
    // Day 2: 10 bought at 2,000 with none on hand, pre-approved.
    m.Dia(2);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-300", {{"GEN001", "10", "2000"}}).isEmpty());
    m.Contabilizar();
    m.PreAprobarDia();
    EXPECT_EQ(costo("GEN001"), "2000.0000");
    // Day 3: 4 sent to the second warehouse, the sending workstation pre-approved, then 6 bought
    // at 2,600: (10 x 2,000 + 6 x 2,600) / 16 = 2,225.
    m.Dia(3);
    ASSERT_FALSE(m.TrasladoVentana("BODEGA CENTRAL", {{"GEN001", "4", "2000"}}).isEmpty());
    m.PreAprobarDia();
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-301", {{"GEN001", "6", "2600"}}).isEmpty());
    EXPECT_EQ(costo("GEN001"), "2225.0000");
    // Day 4: three purchases of GEN002, none on hand, costed one after the other:
    //   3 x 1,234.56                                  -> 1,234.5600
    //   (3 x 1,234.56 + 2 x 1,500) / 5 = 6,703.68 / 5 -> 1,340.7360
    //   (6,703.68 + 7 x 999.99) / 12 = 13,703.61 / 12 -> 1,141.9675
    m.Dia(4);
    const struct {
        const char* cant;
        const char* valor;
        const char* promedio;
    } compras[] = {{"3", "1234,56", "1234.5600"}, {"2", "1500", "1340.7360"}, {"7", "999,99", "1141.9675"}};
    for (const auto& c : compras) {
        SCOPED_TRACE(c.valor);
        ASSERT_FALSE(m.CompraVentana("900000006", QStringLiteral("SI-%1").arg(QLatin1String(c.cant)), {{"GEN002", c.cant, c.valor}})
                         .isEmpty());
        EXPECT_EQ(costo("GEN002"), c.promedio);
    }
    EXPECT_ALL_ANSWERED();
}

// An annulled purchase leaves the average in the order the purchases were costed, whatever their
// dates, and a purchase of two lines of one article leaves it whole, however its lines' keys sort.
TEST_F(LibrosMesTest, AnAnnulledPurchaseLeavesTheAverageInTheOrderThePurchasesWereCosted) {
    auto& m = *mes;
    auto& raw = db().raw();
    // Day 4: 10 at 2,000 (VAT 380) with none on hand.
    m.Dia(4);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-600", {{"GEN001", "10", "2000"}}).isEmpty());
    EXPECT_EQ(Costo(), "2000.0000 380.0000 2380.0000");
    // Day 10: 6 at 2,900 (VAT 551) and 4 at 3,150 (VAT 598.50), its lines keyed '999' and '1000'
    // (the second sorts first), both weighed with the 10 on hand:
    //   (10 x 2,000 + 6 x 2,900 + 4 x 3,150) / 20 = 50,000 / 20 = 2,500; VAT (3,800 + 3,306 + 2,394) / 20 = 475
    raw.exec("UPDATE consecutivos SET Consecutivo = 998 WHERE Tabla = 'itemsentradas'");
    m.Dia(10);
    const QString fc = m.CompraVentana("900000003", "PN-601", {{"GEN001", "6", "2900"}, {"GEN001", "4", "3150"}});
    ASSERT_FALSE(fc.isEmpty());
    ASSERT_EQ(raw.scalar("SELECT GROUP_CONCAT(IdEntrada ORDER BY Orden) FROM itemsentradas WHERE DocRelacionado = '" + fc + "'"),
              "999,1000");
    EXPECT_EQ(Costo(), "2500.0000 475.0000 2975.0000");
    m.Contabilizar();
    // Day 8, entered afterwards: 5 at 2,600 (VAT 494) over the 20 held when it is costed:
    //   (20 x 2,500 + 5 x 2,600) / 25 = 63,000 / 25 = 2,520; VAT (9,500 + 2,470) / 25 = 478.80
    m.Dia(8);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-602", {{"GEN001", "5", "2600"}}).isEmpty());
    EXPECT_EQ(Costo(), "2520.0000 478.8000 2998.8000");
    // Day 10's purchase annulled: day 8's is weighed again over the 10 of day 4:
    //   (10 x 2,000 + 5 x 2,600) / 15 = 33,000 / 15 = 2,200; VAT (3,800 + 2,470) / 15 = 418
    const QString t = Comprobante(fc);
    m.AnularComprobante(t);
    EXPECT_EQ(Costo(), "2200.0000 418.0000 2618.0000");
    m.RevertirAnulacion(t);
    EXPECT_EQ(Costo(), "2520.0000 478.8000 2998.8000");
    EXPECT_ALL_ANSWERED();
}

// Reverting an annulment weighs each later purchase as its costing did: over the stock it had,
// even below zero, and a purchase costed without averaging takes its own cost again.
TEST_F(LibrosMesTest, AnAnnulmentRevertedWeighsEachLaterPurchaseAsItsCostingDid) {
    auto& m = *mes;
    // Day 2: 10 at 2,000 (VAT 380) with none on hand, pre-approved before it is posted; 8 sold.
    m.Dia(2);
    const QString fc = m.CompraVentana("900000003", "PN-700", {{"GEN001", "10", "2000"}});
    ASSERT_FALSE(fc.isEmpty());
    m.PreAprobarDia();
    m.Contabilizar();
    ASSERT_FALSE(m.VentaVentana("222222222222", 1, {{"GEN001", "8", "3500"}}).isEmpty());
    // Day 3: 2 at 3,000 (VAT 570) over the 2 left: (2 x 2,000 + 2 x 3,000) / 4 = 2,500; VAT 475.
    m.Dia(3);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-701", {{"GEN001", "2", "3000"}}).isEmpty());
    EXPECT_EQ(Costo(), "2500.0000 475.0000 2975.0000");
    // Day 2's purchase annulled: day 3's held 2 - 10 = -8, none to weigh against. Reverted, it
    // held -8 + 10 = 2 again; annulled once more.
    const QString t = Comprobante(fc);
    m.AnularComprobante(t);
    EXPECT_EQ(Costo(), "3000.0000 570.0000 3570.0000");
    m.RevertirAnulacion(t);
    EXPECT_EQ(Costo(), "2500.0000 475.0000 2975.0000");
    m.AnularComprobante(t);
    EXPECT_EQ(Costo(), "3000.0000 570.0000 3570.0000");
    // 4 at 2,800 (VAT 532) while the company did not average: its cost is the purchase's.
    const QString tipo = std::exchange(Sesion().tipoEmpresa, QStringLiteral("COMERCIAL_SIMP"));
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-702", {{"GEN001", "4", "2800"}}).isEmpty());
    Sesion().tipoEmpresa = tipo;
    EXPECT_EQ(Costo(), "2800.0000 532.0000 3332.0000");
    // 2 at 3,300 (VAT 627) over -8 + 2 + 4 = -2: its own cost.
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-703", {{"GEN001", "2", "3300"}}).isEmpty());
    EXPECT_EQ(Costo(), "3300.0000 627.0000 3927.0000");
    // Reverted: day 3's over -8 + 10 = 2 gives 2,500 again; 2,800 is set again; the last over
    // -2 + 10 = 8: (8 x 2,800 + 2 x 3,300) / 10 = 2,900; VAT (4,256 + 1,254) / 10 = 551.
    m.RevertirAnulacion(t);
    EXPECT_EQ(Costo(), "2900.0000 551.0000 3451.0000");
    EXPECT_ALL_ANSWERED();
}

// A purchase annulled while an earlier one is annulled too comes back weighed without it.
TEST_F(LibrosMesTest, AnnulmentsOfTwoPurchasesRevertedInAnotherOrder) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto costo = [&] {
        return raw.scalar("SELECT CONCAT_WS(' ', CostoBase, Impuesto) FROM costos WHERE CodProducto = 'GEN001'");
    };
    // The article costs 2,000 (VAT 380) with none on hand. Day 4: 10 at 2,200 (VAT 418) -> 2,200.
    // Day 5: 10 at 3,000 (VAT 570): (10 x 2,200 + 10 x 3,000) / 20 = 2,600; VAT 9,880 / 20 = 494.
    m.Dia(4);
    const QString primera = m.CompraVentana("900000003", "PN-800", {{"GEN001", "10", "2200"}});
    ASSERT_FALSE(primera.isEmpty());
    m.Contabilizar();
    m.Dia(5);
    const QString segunda = m.CompraVentana("900000003", "PN-801", {{"GEN001", "10", "3000"}});
    ASSERT_FALSE(segunda.isEmpty());
    m.Contabilizar();
    EXPECT_EQ(costo(), "2600.0000 494.0000");
    // The second annulled, then the first: back to 2,200, then to 2,000.
    m.AnularComprobante(Comprobante(segunda));
    EXPECT_EQ(costo(), "2200.0000 418.0000");
    m.AnularComprobante(Comprobante(primera));
    EXPECT_EQ(costo(), "2000.0000 380.0000");
    // The second reverted alone holds none of the first's units: its own 3,000 (VAT 570).
    m.RevertirAnulacion(Comprobante(segunda));
    EXPECT_EQ(costo(), "3000.0000 570.0000");
    // The first reverted too: 2,200, then 2,600 as at first.
    m.RevertirAnulacion(Comprobante(primera));
    EXPECT_EQ(costo(), "2600.0000 494.0000");
    EXPECT_ALL_ANSWERED();
}

// A gift line the costing ignored still held its units in the later purchases' stock: annulled
// with its purchase, they leave that stock too, also for an article the purchase only gave.
TEST_F(LibrosMesTest, AnAnnulledPurchaseTakesItsGiftUnitsOutOfTheLaterAverages) {
    auto& m = *mes;
    auto& raw = db().raw();
    auto costos = [&] {
        return raw.scalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', CostoBase, Impuesto, CostoVAL) ORDER BY CodProducto SEPARATOR ' | ') "
                          "FROM costos WHERE CodProducto IN ('GEN001', 'GEN002')");
    };
    // GEN001 costs 2,000 (VAT 380), GEN002 8,000 (VAT 1,520), none on hand. Day 2: 5 GEN001 at
    // 2,000 -> 2,000.
    raw.exec("UPDATE costos SET CostoBase = 8000, Impuesto = 1520, Gasto = 0, DescFN = 0, CostoVAL = 9520, CostoPP = 9520 "
             "WHERE CodProducto = 'GEN002'");
    m.Dia(2);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-900", {{"GEN001", "5", "2000"}}).isEmpty());
    // Day 4: 10 GEN001 at 2,300 (VAT 437), and 5 GEN001 and 4 GEN002 given free, the gifts
    // ignored by the costing:
    //   GEN001 (5 x 2,000 + 10 x 2,300) / 15 = 33,000 / 15 = 2,200; VAT (1,900 + 4,370) / 15 = 418
    //   GEN002 unchanged
    m.Dia(4);
    const QString fc = m.CompraVentana("900000003", "PN-901",
                                       {{"GEN001", "10", "2300"}, {"GEN001", "5", "0"}, {"GEN002", "4", "0"}}, {1, 1});
    ASSERT_FALSE(fc.isEmpty());
    EXPECT_EQ(costos(), "2200.0000 418.0000 2618.0000 | 8000.0000 1520.0000 9520.0000");
    m.Contabilizar();
    // Day 10: 5 GEN001 at 3,000 (VAT 570) over the 5 + 10 + 5 = 20 held, 4 GEN002 at 9,000
    // (VAT 1,710) over the 4 given:
    //   GEN001 (20 x 2,200 + 5 x 3,000) / 25 = 59,000 / 25 = 2,360; VAT (8,360 + 2,850) / 25 = 448.40
    //   GEN002 (4 x 8,000 + 4 x 9,000) / 8 = 8,500; VAT (6,080 + 6,840) / 8 = 1,615
    m.Dia(10);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-902", {{"GEN001", "5", "3000"}, {"GEN002", "4", "9000"}}).isEmpty());
    const QString pesados = "2360.0000 448.4000 2808.4000 | 8500.0000 1615.0000 10115.0000";
    EXPECT_EQ(costos(), pesados);
    // Day 4's purchase annulled: day 10's is weighed again, GEN001 over 20 - 10 - 5 = 5 (day 2's),
    // GEN002 over 4 - 4 = 0:
    //   GEN001 (5 x 2,000 + 5 x 3,000) / 10 = 2,500; VAT (1,900 + 2,850) / 10 = 475
    //   GEN002 its own 9,000 (VAT 1,710)
    const QString t = Comprobante(fc);
    m.AnularComprobante(t);
    EXPECT_EQ(costos(), "2500.0000 475.0000 2975.0000 | 9000.0000 1710.0000 10710.0000");
    m.RevertirAnulacion(t);
    EXPECT_EQ(costos(), pesados);
    EXPECT_ALL_ANSWERED();
}

// A gift line ahead of a paid line of its article in one purchase: the paid line holds the gift's
// units as a later purchase does, when it is costed and when an annulment weighs it again.
TEST_F(LibrosMesTest, AGiftLineIsHeldByTheLaterLinesOfItsArticleInTheSamePurchase) {
    auto& m = *mes;
    // GEN001 costs 2,000 (VAT 380), none on hand.
    //   day 2   5 at 2,000                                    -> 2,000.0000      380.0000
    //   day 4   5 given free (ignored), then 10 at 2,300 (VAT 437) over 5 + 5 = 10:
    //           (10 x 2,000 + 10 x 2,300) / 20 = 43,000 / 20  -> 2,150.0000
    //           (3,800 + 4,370) / 20 = 8,170 / 20             ->                 408.5000
    //   day 10  7 at 3,000 (VAT 570) over 5 + 5 + 10 = 20:
    //           (43,000 + 21,000) / 27 = 64,000 / 27          -> 2,370.3704
    //           (8,170 + 3,990) / 27 = 12,160 / 27            ->                 450.3704
    m.Dia(2);
    const QString primera = m.CompraVentana("900000003", "PN-910", {{"GEN001", "5", "2000"}});
    ASSERT_FALSE(primera.isEmpty());
    m.Contabilizar();
    m.Dia(4);
    const QString regalo = m.CompraVentana("900000003", "PN-911", {{"GEN001", "5", "0"}, {"GEN001", "10", "2300"}}, {1});
    ASSERT_FALSE(regalo.isEmpty());
    EXPECT_EQ(Costo(), "2150.0000 408.5000 2558.5000");
    m.Contabilizar();
    m.Dia(10);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-912", {{"GEN001", "7", "3000"}}).isEmpty());
    const QString pesados = "2370.3704 450.3704 2820.7408";
    EXPECT_EQ(Costo(), pesados);
    // Day 2's annulled, from the 2,000 (VAT 380) before it: day 4's paid line over 10 - 5 = 5,
    //   (5 x 2,000 + 10 x 2,300) / 15 = 33,000 / 15 = 2,200; VAT (1,900 + 4,370) / 15 = 418;
    // day 10's over 20 - 5 = 15,
    //   (15 x 2,200 + 21,000) / 22 = 54,000 / 22 = 2,454.5455; VAT (6,270 + 3,990) / 22 = 466.3636
    m.AnularComprobante(Comprobante(primera));
    EXPECT_EQ(Costo(), "2454.5455 466.3636 2920.9091");
    m.RevertirAnulacion(Comprobante(primera));
    EXPECT_EQ(Costo(), pesados);
    // Day 4's annulled, gift and all: day 10's over 20 - 15 = 5,
    //   (5 x 2,000 + 21,000) / 12 = 31,000 / 12 = 2,583.3333; VAT (1,900 + 3,990) / 12 = 490.8333
    m.AnularComprobante(Comprobante(regalo));
    EXPECT_EQ(Costo(), "2583.3333 490.8333 3074.1666");
    m.RevertirAnulacion(Comprobante(regalo));
    EXPECT_EQ(Costo(), pesados);
    EXPECT_ALL_ANSWERED();
}

// A line left pending holds no units until it is costed, whether or not its purchase was
// pre-approved: a later purchase weighs against the purchase's costed lines only, and the
// purchase's annulment takes out of it just those. Costed later, the line weighs against all
// that is held then, its own purchase's costed lines too.
TEST_F(LibrosMesTest, ALinePendingInAPreApprovedPurchaseCountsOnceCosted) {
    auto& m = *mes;
    // GEN001 costs 2,000 (VAT 380), none on hand.
    //   day 2   5 at 2,000                                           -> 2,000.0000      380.0000
    //   day 4   10 at 2,300 (VAT 437) over 5, 3 more left pending; the day pre-approved, then posted:
    //           (5 x 2,000 + 10 x 2,300) / 15 = 33,000 / 15          -> 2,200.0000      418.0000
    //   day 10  7 at 3,000 (VAT 570) over 5 + 10 = 15:
    //           (15 x 2,200 + 21,000) / 22 = 54,000 / 22             -> 2,454.5455
    //           (6,270 + 3,990) / 22 = 10,260 / 22                   ->                 466.3636
    m.Dia(2);
    const QString primera = m.CompraVentana("900000003", "PN-920", {{"GEN001", "5", "2000"}});
    ASSERT_FALSE(primera.isEmpty());
    m.Contabilizar();
    m.Dia(4);
    const QString pendiente = m.CompraVentana("900000003", "PN-921", {{"GEN001", "10", "2300"}, {"GEN001", "3", "0"}}, {3});
    ASSERT_FALSE(pendiente.isEmpty());
    EXPECT_EQ(Costo(), "2200.0000 418.0000 2618.0000");
    m.PreAprobarDia();
    m.Contabilizar();
    m.Dia(10);
    ASSERT_FALSE(m.CompraVentana("900000003", "PN-922", {{"GEN001", "7", "3000"}}).isEmpty());
    const QString pesados = "2454.5455 466.3636 2920.9091";
    EXPECT_EQ(Costo(), pesados);
    // Day 4's annulled with its pending line: day 10's over 15 - 10 = 5,
    //   (5 x 2,000 + 21,000) / 12 = 31,000 / 12 = 2,583.3333; VAT (1,900 + 3,990) / 12 = 490.8333
    m.AnularComprobante(Comprobante(pendiente));
    EXPECT_EQ(Costo(), "2583.3333 490.8333 3074.1666");
    m.RevertirAnulacion(Comprobante(pendiente));
    EXPECT_EQ(Costo(), pesados);
    // The pending line weighed at zero cost over 5 + 10 + 7 = 22:
    //   22 x 2,454.5455 / 25 = 54,000.0010 / 25 = 2,160.0000; VAT 22 x 466.3636 / 25 = 10,259.9992 / 25 = 410.4000
    m.Dia(4);
    ASSERT_TRUE(m.Costear(pendiente, {2}));
    EXPECT_EQ(Costo(), "2160.0000 410.4000 2570.4000");
    // Day 2's annulled, from the 2,000 (VAT 380) before it: day 4's paid line over 0, its own
    // 2,300 (VAT 437); day 10's over 15 - 5 = 10,
    //   (10 x 2,300 + 21,000) / 17 = 44,000 / 17 = 2,588.2353; VAT (4,370 + 3,990) / 17 = 491.7647;
    // the line costed last over 22 - 5 = 17, at zero cost,
    //   17 x 2,588.2353 / 20 = 44,000.0001 / 20 = 2,200.0000; VAT 17 x 491.7647 / 20 = 8,359.9999 / 20 = 418.0000
    m.AnularComprobante(Comprobante(primera));
    EXPECT_EQ(Costo(), "2200.0000 418.0000 2618.0000");
    EXPECT_ALL_ANSWERED();
}

// A purchase annulled while a later one has a line pending: the line, costed afterwards, weighs
// against what is held then, its own purchase's costed line included; the annulment reverted
// weighs it again with the annulled units.
TEST_F(LibrosMesTest, ALineCostedAfterAnEarlierPurchaseWasAnnulled) {
    auto& m = *mes;
    // GEN001 costs 2,000 (VAT 380), none on hand.
    //   day 2   5 at 2,000                                           -> 2,000.0000      380.0000
    //   day 4   10 at 2,300 (VAT 437) over 5, 5 more left pending    -> 2,200.0000      418.0000
    m.Dia(2);
    const QString primera = m.CompraVentana("900000003", "PN-930", {{"GEN001", "5", "2000"}});
    ASSERT_FALSE(primera.isEmpty());
    m.Contabilizar();
    const QString t = Comprobante(primera);
    m.Dia(4);
    const QString pendiente = m.CompraVentana("900000003", "PN-931", {{"GEN001", "10", "2300"}, {"GEN001", "5", "0"}}, {3});
    ASSERT_FALSE(pendiente.isEmpty());
    EXPECT_EQ(Costo(), "2200.0000 418.0000 2618.0000");
    // Day 2's annulled: day 4's paid line over 0, its own 2,300 (VAT 437).
    m.AnularComprobante(t);
    EXPECT_EQ(Costo(), "2300.0000 437.0000 2737.0000");
    // The pending line weighed at zero cost over the paid line's 10:
    //   10 x 2,300 / 15 = 1,533.3333; VAT 4,370 / 15 = 291.3333
    ASSERT_TRUE(m.Costear(pendiente, {2}));
    EXPECT_EQ(Costo(), "1533.3333 291.3333 1824.6666");
    // Reverted: day 2's 2,000; the paid line over 5 gives 2,200 (VAT 418) again; the line costed
    // last over 10 + 5 = 15: 15 x 2,200 / 20 = 1,650; VAT 6,270 / 20 = 313.50.
    m.RevertirAnulacion(t);
    EXPECT_EQ(Costo(), "1650.0000 313.5000 1963.5000");
    EXPECT_ALL_ANSWERED();
}
