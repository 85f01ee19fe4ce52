// The starter invoice on the starter company: its named view keyed by the window's IdDocSal,
// the document type's header rule and its resolution lines, read back from the printed PDF.
#include <QDir>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "CompanyDbSuite.h"
#include "Fields.h"
#include "InstalarReportes.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "ReportesPrueba.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;

namespace {

class FacturaDbTest : public test::CompanyDbSuite<FacturaDbTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ed_ = test::openTsrADO(db().name());
        ASSERT_TRUE(ed_);
        Sesion().fmED = ed_.get();
        Sesion().caja = 1;
        TsrSistemaArchivos::setRutaApp(tmp_.path());
        InstalarReportesIniciales(tmp_.filePath(QStringLiteral("Reportes")));
        impresoras_ = std::make_unique<reports::testing::ImpresorasPrueba>(tmp_.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        ctl_ = std::make_unique<reportctl::TsrPrinterCOM>();
        TsrImpresora::InstalarControl([this] { return ctl_.get(); });
        auto& raw = db().raw();
        raw.exec(QStringLiteral("INSERT INTO terceros (IdTercero, Nombre, Apellido, Ciudad) VALUES ('900777', 'Ana', 'Ruiz', 'Pasto')"));
        raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, "
                                "SubTotal, IVA, TotalDoc) VALUES ('FV01', 'FV', '0007', '2026-03-01', '2603', '900777', "
                                "3000, 570, 3570)"));
        raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
                                "('S1', 'FV01', 1, 'GEN001', 2, 1000), ('S2', 'FV01', 2, 'PAP001', 1, 1000)"));
        raw.exec(QStringLiteral("UPDATE comprobantes SET ManejaResoluciones = -1 WHERE IdComprobante = 'FV'"));
        raw.exec(QStringLiteral("INSERT INTO resoluciones (ID, TipDoc, NumeroRes, ConsecutivoIni, ConsecutivoFin) "
                                "VALUES (51, 'FV', '18760001', 1, 5000)"));
        raw.exec(QStringLiteral("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) VALUES (1, 51, 'FV') ON DUPLICATE KEY UPDATE CodRes = 51"));
    }
    void TearDown() override {
        TsrImpresora::InstalarControl(nullptr);
        Sesion().fmED = nullptr;
    }

    QTemporaryDir tmp_;
    std::unique_ptr<dbaccess::TsrADO> ed_;
    std::unique_ptr<reports::testing::ImpresorasPrueba> impresoras_;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl_;
};

TEST_F(FacturaDbTest, TheStarterInvoiceOfTheWindowsDocument) {
    // The window's record: only its key matters.
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("IdDocSal"), adVarChar, 15);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    rs->AddNew({QStringLiteral("IdDocSal")}, {Variant(QStringLiteral("FV01"))});
    rs->MoveFirst();
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("03FacturaVenta0"), rs, 1, QStringLiteral("REPORTES"));
    ASSERT_FALSE(impresoras_->archivos().isEmpty());
    test::LectorPdf pdf(impresoras_->archivos().last());
    ASSERT_EQ(pdf.paginas(), 1);
    const QString t = pdf.texto(1);
    for (const char* w : {"0007", "Ana Ruiz", "JABON", "CUADERNO", "3.000", "3.570", "Resol. Dian 18760001", "Del 1 al 5000",
                          "Gracias", "Elaborado"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(w))) << w << "\n" << t.toStdString();
}

}  // namespace
