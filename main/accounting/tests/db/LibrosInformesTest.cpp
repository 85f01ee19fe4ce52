// The official books and the day reports on a company database: the books window, each book's
// definition printed and read back from its PDF, the day summary printed once and the audit tape
// printed once per document of the day.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CompanyDbSuite.h"
#include "SesionMarzo.h"
#include "InstalarReportes.h"
#include "InterfaceDia.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ReportesPrueba.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "VentanasContabilidad.h"

using namespace telvar;
using namespace telvar::accounting;

class LibrosInformesTest : public test::CompanyDbSuite<LibrosInformesTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        ed = accounting::testing::SesionMarzo(raw, db().name(), {"diario", "transacciones", "documentossalida"});
        ASSERT_TRUE(ed);
        auto& s = Sesion();
        s.tablaReportes = QStringLiteral("rpts350");
        s.caja = 1;  // the starter register, whose resolution the invoices print
        TsrSistemaArchivos::setRutaApp(tmp.path());
        reports::InstalarReportesIniciales(tmp.filePath(QStringLiteral("Reportes")));
        impresoras = std::make_unique<reports::testing::ImpresorasPrueba>(tmp.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        ctl = std::make_unique<reportctl::TsrPrinterCOM>();
        reports::TsrImpresora::InstalarControl([this] { return ctl.get(); });
    }
    void TearDown() override {
        reports::TsrImpresora::InstalarControl(nullptr);
        Sesion().fmED = nullptr;
        Sesion().tablaReportes = QStringLiteral("rpts35");
    }
    void Comprobante(const QString& id, const QString& numero, const QString& mes, const QString& lineas) {
        db().raw().exec(QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Sucursal, Ok) "
                                       "VALUES ('%1', 'GC', '%2', '20%3-%4-05', '%3%4', 1, -1)")
                            .arg(id, numero, mes.left(2), mes.right(2)));
        db().raw().exec("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Debito, Credito, Orden) VALUES " + lineas);
    }
    QString Imprimir(const QString& clave) {
        reports::TsrImpresora imp;
        imp.GenRpt(clave, nullptr, 1, QStringLiteral("REPORTES"));
        if (impresoras->archivos().isEmpty()) return {};
        return test::LectorPdf(impresoras->archivos().last()).textoCompleto();
    }

    QTemporaryDir tmp;
    std::unique_ptr<dbaccess::TsrADO> ed;
    std::unique_ptr<reports::testing::ImpresorasPrueba> impresoras;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl;
};

TEST_F(LibrosInformesTest, TheBooksWindowListsTheBooksAndAsksForTheChosenOne) {
    frmLibros w;
    EXPECT_EQ(w.windowTitle(), "Libros Oficiales");
    ASSERT_EQ(w.ListLibros()->count(), 3);
    EXPECT_EQ(w.ListLibros()->currentRow(), 0);
    EXPECT_EQ(w.Lbl1()->text(), "Imprimir Libro Diario");
    EXPECT_EQ(w.lblInfo(0)->text(), "Mes Abierto: 2603");
    EXPECT_EQ(w.lblInfo(1)->text(), "Fecha de Sesion: 10/03/2026");
    EXPECT_EQ(w.lblInfo(2)->text(), "Base de Datos: " + db().name().toLower());
    w.ListLibros()->setCurrentRow(1);
    EXPECT_EQ(w.Lbl1()->text(), "Imprimir Libro Mayor y Balance");

    // Cancelling the dialog produces nothing; Esc closes the window again afterwards.
    test::answers().answerButton(4);
    w.Imprimir();
    EXPECT_EQ(w.Logica().UltimoNombreBase, "06GenerarLibroMayorBalance");
    EXPECT_TRUE(w.Logica().UltimoReporte.isEmpty());
    EXPECT_TRUE(impresoras->archivos().isEmpty());
    EXPECT_EQ(w.cmdSalir()->shortcut(), QKeySequence(Qt::Key_Escape));

    test::answers().answerMessage(vbNo).title("Cambio de Puesto").text("¿Esta seguro que desea volver al Munu Principal?");
    EXPECT_FALSE(w.Salir());
    test::answers().answerMessage(vbYes).title("Cambio de Puesto");
    EXPECT_TRUE(w.Salir());

    // The day window's exit button closes the window itself.
    frmInterface dia;
    dia.show();
    dia.cmdSalir()->click();
    EXPECT_FALSE(dia.isVisible());
}

TEST_F(LibrosInformesTest, EachBookIsLaidOutFromItsOwnDataSource) {
    Comprobante("T0", "0007", "2602", "('T0-1', 'T0', '110505', 500, 0, 1), ('T0-2', 'T0', '413595', 0, 500, 2)");
    Comprobante("T1", "0008", "2603", "('T1-1', 'T1', '110505', 1190, 0, 1), ('T1-2', 'T1', '413595', 0, 1000, 2), "
                                      "('T1-3', 'T1', '240805', 0, 190, 3)");
    const QString diario = Imprimir("06GenerarLibroDiario0");
    for (const char* w : {"GC 0008", "110505", "413595", "240805", "1.190,00", "1.000,00", "190,00"})
        EXPECT_TRUE(diario.contains(QString::fromUtf8(w))) << w << "\n" << diario.toStdString();
    EXPECT_FALSE(diario.contains("0007")) << "another month's voucher";

    const QString mayor = Imprimir("06GenerarLibroMayorBalance0");
    // Sales: 500 before the month, 1.000 in it, 1.500 at its end.
    for (const char* w : {"4135", "500,00", "1.000,00", "1.500,00", "1105", "1.690,00", "CAJA"})
        EXPECT_TRUE(mayor.contains(QString::fromUtf8(w))) << w << "\n" << mayor.toStdString();

    const QString inventario = Imprimir("06GenerarLibroInventarioBalance0");
    for (const char* w : {"110505", "1.690,00", "240805", "190,00", "413595", "1.500,00", "ACTIVO", "INGRESOS"})
        EXPECT_TRUE(inventario.contains(QString::fromUtf8(w))) << w << "\n" << inventario.toStdString();
}

// A purchase with deductible VAT, a sale and a customer return, figured by hand: group 2408
// holds 14,630 of VAT paid or given back against 9,753.27 charged, a debit balance of 4,876.73.
TEST_F(LibrosInformesTest, AccountsOfOppositeNatureNetAndBothBooksBalance) {
    Comprobante("C1", "0011", "2603", "('C1-1', 'C1', '620505', 72000, 0, 1), ('C1-2', 'C1', '240810', 13680, 0, 2), "
                                      "('C1-3', 'C1', '220505', 0, 85680, 3)");
    Comprobante("V1", "0012", "2603", "('V1-1', 'V1', '110505', 61086.27, 0, 1), ('V1-2', 'V1', '413595', 0, 51333, 2), "
                                      "('V1-3', 'V1', '240805', 0, 9753.27, 3)");
    Comprobante("D1", "0013", "2603", "('D1-1', 'D1', '417535', 5000, 0, 1), ('D1-2', 'D1', '240805', 950, 0, 2), "
                                      "('D1-3', 'D1', '110505', 0, 5950, 3)");
    // Each major account's line: previous balance debit and credit, the month's debits and
    // credits, the new balance on its side; debit and credit balances both total 137,013.
    const QString mayor = Imprimir("06GenerarLibroMayorBalance0").simplified();
    // The account's code, its name and the six figures.
    for (const char* w : {"2408 0,00 0,00 14.630,00 9.753,27 4.876,73 0,00", "1105 0,00 0,00 61.086,27 5.950,00 55.136,27 0,00",
                          "4175 0,00 0,00 5.000,00 0,00 5.000,00 0,00", "4135 0,00 0,00 0,00 51.333,00 0,00 51.333,00",
                          "2205 0,00 0,00 0,00 85.680,00 0,00 85.680,00"}) {
        const QString codigo = QString::fromLatin1(w).left(4);
        const QRegularExpression fila(codigo + QStringLiteral(" [^0-9]+ ") + QRegularExpression::escape(QString::fromLatin1(w).mid(5)));
        EXPECT_TRUE(fila.match(mayor).hasMatch()) << w << "\n" << mayor.toStdString();
    }
    // The major accounts' names print whole.
    for (const char* w : {"2408 IMPUESTO SOBRE LAS VENTAS POR PAGAR 0,00", "4135 COMERCIO AL POR MAYOR Y AL POR MENOR 0,00",
                          "Total debitos: 152.716,27", "Total creditos: 152.716,27", "Total saldo debito: 137.013,00",
                          "Total saldo credito: 137.013,00"})
        EXPECT_TRUE(mayor.contains(QString::fromUtf8(w))) << w << "\n" << mayor.toStdString();

    // Each account signed by its class: VAT paid reduces the liabilities, returns the income;
    // assets 55,136.27 = liabilities 80,803.27 + income 46,333 - costs 72,000.
    const QString inventario = Imprimir("06GenerarLibroInventarioBalance0").simplified();
    for (const char* w : {"240810 IVA DESCONTABLE EN COMPRAS -13.680,00", "240805 IVA GENERADO EN VENTAS 8.803,27",
                          "417535 COMERCIO AL POR MAYOR Y AL POR MENOR -5.000,00", "55.136,27", "80.803,27", "46.333,00",
                          "72.000,00"})
        EXPECT_TRUE(inventario.contains(QString::fromUtf8(w))) << w << "\n" << inventario.toStdString();
}

TEST_F(LibrosInformesTest, DayReportsOnceOrPerDocumentOfTheDay) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, SubTotal, IVA, TotalDoc, ANULADO) "
             "VALUES ('D1', 'FV', '0001', '2026-03-10', '2603', 1, 1000, 190, 1190, 0), "
             "('D2', 'FV', '0002', '2026-03-10', '2603', 1, 500, 95, 595, -1), "
             "('D3', 'TV', '0003', '2026-03-10', '2603', 1, 200, 38, 238, 0), "
             "('D4', 'FV', '0004', '2026-03-09', '2603', 1, 900, 0, 900, 0)");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) VALUES "
             "('S1', 'D1', 1, 'GEN001', 1, 1000, 0.19), ('S2', 'D2', 1, 'GEN001', 1, 500, 0.19), "
             "('S3', 'D3', 1, 'GEN001', 1, 200, 0.19)");
    InterfaceDia dia;
    QList<bool> esc;
    dia.EscCierra = [&](bool cierra) { esc << cierra; };

    // Cancelling the choice prints nothing and leaves Esc to the exit button.
    test::answers().answerButton(4);
    dia.Informes();
    EXPECT_TRUE(impresoras->archivos().isEmpty());
    EXPECT_EQ(esc, QList<bool>{true});

    // The summary: annulled documents counted, not added.
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Resumen Fiscal del Dia|Impresora A"), false});
    dia.Informes();
    EXPECT_EQ(dia.ReportesGenerados, QStringList{"03ResumenFiscal0"});
    ASSERT_EQ(impresoras->archivos().size(), 1);
    test::LectorPdf pdf(impresoras->archivos().last());
    const QString t = pdf.texto(1);
    for (const char* w : {"FV", "0001", "0002", "TV", "1.190,00", "238,00", "1.428,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(w))) << w << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains("0004"));

    // The audit tape: the ticket once per sales document of the day.
    esc.clear();
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Tirilla de Auditoria|Impresora A"), false});
    dia.Informes();
    EXPECT_EQ(dia.ReportesGenerados, (QStringList{"03TiqueteVenta0", "03TiqueteVenta0", "03TiqueteVenta0"}));
    EXPECT_EQ(impresoras->archivos().size(), 4);
    EXPECT_EQ(esc, (QList<bool>{false, true}));
    EXPECT_FALSE(dia.Imprimiendo);

    // Esc as the batch starts: No goes on with every record, Yes prints none.
    dia.EscCierra = [&](bool cierra) {
        if (!cierra) dia.CancelarSolicitado = true;
    };
    const QString pregunta = QString::fromUtf8("¿Está seguro(a) que desea Cancelar la Impresion?");
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Tirilla de Auditoria|Impresora A"), false});
    test::answers().answerMessage(vbNo).text(pregunta);
    dia.Informes();
    EXPECT_EQ(dia.ReportesGenerados.size(), 3);
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Tirilla de Auditoria|Impresora A"), false});
    test::answers().answerMessage(vbYes).text(pregunta);
    dia.Informes();
    EXPECT_TRUE(dia.ReportesGenerados.isEmpty());
    EXPECT_FALSE(dia.Imprimiendo);

    // A day without sales: the tape ends silently.
    raw.exec("DELETE FROM documentossalida WHERE Fecha = '2026-03-10'");
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Tirilla de Auditoria|Impresora A"), false});
    dia.Informes();
    EXPECT_TRUE(dia.ReportesGenerados.isEmpty());
}
