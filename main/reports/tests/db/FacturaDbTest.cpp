// Report runs on the starter company, read back from the printed PDF: the starter invoice (its
// named view keyed by the window's IdDocSal, its resolution lines), a variant kept in the reports
// table (written into "TMP" and printed from there), and the page header of header style 3 by
// the document type's `Mostrar`, with the repair of databases that still call it `Mstrar`.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "CompanyDbSuite.h"
#include "Fields.h"
#include "InstalarReportes.h"
#include "OpenTsrADO.h"
#include "RawOdbc.h"
#include "Reportes.h"
#include "ReportesPrueba.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;
using telvar::test::LectorPdf;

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
        // One database serves the suite: the rows go in once.
        auto& raw = db().raw();
        raw.exec(QStringLiteral("INSERT IGNORE INTO terceros (IdTercero, Nombre, Apellido, Ciudad) VALUES ('900777', 'Ana', 'Ruiz', 'Pasto')"));
        raw.exec(QStringLiteral("INSERT IGNORE INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, "
                                "SubTotal, IVA, TotalDoc) VALUES ('FV01', 'FV', '0007', '2026-03-01', '2603', '900777', "
                                "3000, 570, 3570)"));
        // The lines at 19 %: the header's totals follow its lines.
        raw.exec(QStringLiteral("INSERT IGNORE INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                                "VALUES ('S1', 'FV01', 1, 'GEN001', 2, 1000, 0.19), ('S2', 'FV01', 2, 'PAP001', 1, 1000, 0.19)"));
        raw.exec(QStringLiteral("UPDATE comprobantes SET ManejaResoluciones = -1 WHERE IdComprobante = 'FV'"));
        raw.exec(QStringLiteral("INSERT IGNORE INTO resoluciones (ID, TipDoc, NumeroRes, ConsecutivoIni, ConsecutivoFin) "
                                "VALUES (51, 'FV', '18760001', 1, 5000)"));
        raw.exec(QStringLiteral("INSERT INTO cajas_res (CodCaja, CodRes, TipDoc) VALUES (1, 51, 'FV') ON DUPLICATE KEY UPDATE CodRes = 51"));
    }
    void TearDown() override {
        TsrImpresora::InstalarControl(nullptr);
        Sesion().fmED = nullptr;
    }

    // The text of the one page the starter invoice prints for a document; the window's record
    // gives only its key.
    QString Factura(const QString& id, QStringList* filas = nullptr,
                    const QString& reporte = QStringLiteral("03FacturaVenta0")) {
        auto rs = Recordset::create();
        rs->Fields().Append(QStringLiteral("IdDocSal"), adVarChar, 15);
        rs->setLockType(adLockOptimistic);
        rs->Open();
        rs->AddNew({QStringLiteral("IdDocSal")}, {Variant(id)});
        rs->MoveFirst();
        TsrImpresora imp;
        imp.GenRpt(reporte, rs, 1, QStringLiteral("REPORTES"));
        if (impresoras_->archivos().isEmpty()) {
            ADD_FAILURE() << "nothing printed";
            return QString();
        }
        test::LectorPdf pdf(impresoras_->archivos().last());
        EXPECT_EQ(pdf.paginas(), 1);
        if (filas)
            for (const auto& f : pdf.filas(1)) *filas << test::LectorPdf::unir(f);
        return pdf.texto(1);
    }

    QTemporaryDir tmp_;
    std::unique_ptr<dbaccess::TsrADO> ed_;
    std::unique_ptr<reports::testing::ImpresorasPrueba> impresoras_;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl_;
};

TEST_F(FacturaDbTest, TheStarterInvoiceOfTheWindowsDocument) {
    const QString t = Factura(QStringLiteral("FV01"));
    for (const char* w : {"0007", "Ana Ruiz", "JABON", "CUADERNO", "3.000", "3.570", "Resol. Dian 18760001", "Del 1 al 5000",
                          "Gracias", "Elaborado"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(w))) << w << "\n" << t.toStdString();
}

// Each starter document report the menus print closes its lines with the subtotal band
// (subtotal, VAT, total) and no error box follows the print.
TEST_F(FacturaDbTest, EveryStarterDocumentReportPrintsItsSubtotalsWithoutAnErrorBox) {
    for (const char* r : {"03FacturaVenta0", "03FacturaVenta1", "03FacturaVenta2", "03FacturaVenta3", "03FacturaVenta4",
                          "03Cotizacion0", "01OrdenSalida0", "03TiqueteVenta0"}) {
        SCOPED_TRACE(r);
        const QString t = Factura(QStringLiteral("FV01"), nullptr, QString::fromLatin1(r)).simplified();
        // Each report lays its band's captions out its own way ("Subtotal 3.000", "Iva: 570").
        for (const char* w : {"Subtotal:? 3\\.000", "Iva:? 570", "Total:? 3\\.570"})
            EXPECT_TRUE(t.contains(QRegularExpression(QString::fromUtf8(w)))) << w << "\n" << t.toStdString();
        EXPECT_ALL_ANSWERED();
    }
}

// A total with cents printed without them: the words say the printed figure, cut between words
// where they wrap; the resolution without a date prints no "de {FechaRes}".
TEST_F(FacturaDbTest, TheAmountInWordsIsThePrintedTotal) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("INSERT IGNORE INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, "
                            "SubTotal, IVA, TotalDoc) VALUES ('FV02', 'FV', '0008', '2026-03-01', '2603', '900777', "
                            "1234567.5, 234567.825, 1469135.325)"));
    raw.exec(QStringLiteral("INSERT IGNORE INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                            "VALUES ('S3', 'FV02', 1, 'GEN001', 1, 1234567.5, 0.19)"));
    const QString t = Factura(QStringLiteral("FV02")).simplified();
    // The total prints without cents: so do its words.
    EXPECT_TRUE(t.contains(QStringLiteral("Total: 1.469.135 "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("UN MILLON CUATROCIENTOS SESENTA Y NUEVE MIL CIENTO TREINTA Y CINCO PESOS")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Resol. Dian 18760001"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("FechaRes"))) << t.toStdString();

    // Words too long for one line go on in the next, cut between two of them.
    raw.exec(QStringLiteral("INSERT IGNORE INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, "
                            "SubTotal, IVA, TotalDoc) VALUES ('FV03', 'FV', '0009', '2026-03-01', '2603', '900777', "
                            "653594771.34, 124183006.5546, 777777777.8946)"));
    raw.exec(QStringLiteral("INSERT IGNORE INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                            "VALUES ('S4', 'FV03', 1, 'GEN001', 1, 653594771.34, 0.19)"));
    QStringList filas;
    const QString largo = Factura(QStringLiteral("FV03"), &filas).simplified();
    EXPECT_TRUE(largo.contains(QStringLiteral("SETECIENTOS SETENTA Y SIETE MILLONES SETECIENTOS SETENTA Y SIETE MIL SETECIENTOS "
                                              "SETENTA Y OCHO PESOS")))
        << filas.join(u'\n').toStdString();
    EXPECT_EQ(filas.filter(QRegularExpression(QStringLiteral("MILLONES|PESOS"))).size(), 2) << filas.join(u'\n').toStdString();
}

void Archivo(const QTemporaryDir& tmp, const QString& ruta, const QByteArray& texto) {
    QFile f(tmp.filePath(ruta));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

RecordsetPtr Nombres(const QStringList& nombres) {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 40);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    for (const QString& n : nombres) rs->AddNew({QStringLiteral("Nombre")}, {Variant(n)});
    rs->MoveFirst();
    return rs;
}

const char* kDefinicionTabla =
    "[General]\r\nVersion=3.5\r\nTitulo=Desde la tabla\r\nTipoInforme=2\r\nOrigenDatos=RS1\r\nIzq=10\r\nSup=20\r\n"
    "[Seccion1]\r\nCampo1=Nombre; Nombre; 0; 60\r\n";

TEST_F(FacturaDbTest, ATableVariantIsWrittenIntoTmpAndPrintedFromThere) {
    Archivo(tmp_, QStringLiteral("Reportes/99Prueba.ini"), "[General]\r\nTitulo=De la carpeta\r\nOrigenDatos=RS1\r\n"
                                                     "[Seccion1]\r\nCampo1=Nombre; Nombre; 0; 60\r\n");
    auto& raw = db().raw();
    // The row with the folder file's key is not listed again; a quote in a title travels as text.
    raw.exec(QStringLiteral("INSERT INTO rpts350 (ID, NombreBase, Titulo, rpt) VALUES "
                            "('99Prueba', '99Prueba', 'Repetida', 'x'), "
                            "('99Prueba1', '99Prueba', 'Desde la tabla', '%1'), "
                            "('99PruebaX', '99Prueba', 'Forma d''otra', 'x')")
                 .arg(QString::fromLatin1(kDefinicionTabla)));

    const QString tabla = Sesion().tablaReportes;
    Sesion().tablaReportes = QStringLiteral("rpts350");
    struct Restaurar {
        QString t;
        ~Restaurar() { Sesion().tablaReportes = t; }
    } restaurar{tabla};
    QDir(tmp_.path()).mkpath(QStringLiteral("TMP"));
    DlgImpresora d;
    d.NombreBase = QStringLiteral("99Prueba");
    d.Abrir();
    EXPECT_EQ(d.CmbFormato, (QStringList{QStringLiteral("Estandar"), QStringLiteral("Desde la tabla"), QStringLiteral("Forma d'otra")}));

    long destino = 1;
    QString nombre, folder;
    std::uint8_t tipo = 0;
    bool xls = false, items = false;
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Desde la tabla|Impresora B|"), false});
    ASSERT_TRUE(Reportes::SeleccionarReporte(destino, QStringLiteral("99Prueba"), nombre, tipo, folder, QString(), xls, items));
    EXPECT_EQ(nombre, QStringLiteral("99Prueba1"));
    EXPECT_EQ(folder, QStringLiteral("TMP"));
    EXPECT_EQ(tipo, 2);  // read from the written file
    ASSERT_TRUE(QFile::exists(tmp_.filePath(QStringLiteral("TMP/99Prueba1.ini"))));

    TsrImpresora imp;
    imp.GenRpt(nombre, Nombres({QStringLiteral("Ana"), QStringLiteral("Beto")}), destino, folder);
    ASSERT_FALSE(impresoras_->archivos().last().isEmpty());
    EXPECT_TRUE(impresoras_->archivos().last().contains(QStringLiteral("Impresora B")));
    const QString t = LectorPdf(impresoras_->archivos().last()).texto(1);
    EXPECT_TRUE(t.contains(QStringLiteral("Ana")) && t.contains(QStringLiteral("Beto"))) << t.toStdString();

    // The folder's own variant stays in "REPORTES".
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Estandar||"), false});
    ASSERT_TRUE(Reportes::SeleccionarReporte(destino, QStringLiteral("99Prueba"), nombre, tipo, folder, QString(), xls, items));
    EXPECT_EQ(nombre, QStringLiteral("99Prueba"));
    EXPECT_EQ(folder, QStringLiteral("REPORTES"));
    EXPECT_EQ(tipo, 1);
}

TEST_F(FacturaDbTest, HeaderStyleThreeFollowsTheDocumentTypesMostrar) {
    Archivo(tmp_, QStringLiteral("Reportes/ENCAB3.ini"),
            "[General]\r\nVersion=3.5\r\nTitulo=Encabezado de prueba\r\nEstiloEncabezado=3\r\nVerEncab=True\r\n"
            "Numeracion=True\r\nOrigenDatos=RS1\r\nIzq=10\r\nSup=30\r\n[Seccion1]\r\nCampo1=Detalle; Detalle; 0; 60\r\n");
    const auto datos = [](const Variant& tipo) {
        auto rs = Recordset::create();
        rs->Fields().Append(QStringLiteral("TipoDocumento"), adVarChar, 2);
        rs->Fields().Append(QStringLiteral("Detalle"), adVarChar, 40);
        rs->setLockType(adLockOptimistic);
        rs->Open();
        rs->AddNew({QStringLiteral("TipoDocumento"), QStringLiteral("Detalle")}, {tipo, Variant(QStringLiteral("renglon"))});
        rs->MoveFirst();
        return rs;
    };
    // The company block of the header reads the companies' row.
    auto empresas = Recordset::create();
    for (const char* c : {"Establecimiento", "Empresa", "Nit"}) empresas->Fields().Append(QString::fromLatin1(c), adVarChar, 40);
    empresas->setLockType(adLockOptimistic);
    empresas->Open();
    empresas->AddNew({QStringLiteral("Establecimiento"), QStringLiteral("Empresa"), QStringLiteral("Nit")},
                     {Variant(QStringLiteral("Almacen")), Variant(QStringLiteral("Telvar")), Variant(QStringLiteral("900"))});
    empresas->MoveFirst();
    const auto guardadas = Sesion().rsDatosEmpresas;
    Sesion().rsDatosEmpresas = empresas;
    struct Restaurar {
        std::shared_ptr<Recordset> e;
        ~Restaurar() { Sesion().rsDatosEmpresas = e; }
    } restaurar{guardadas};
    auto& raw = db().raw();
    struct Caso {
        const char* preparar;
        Variant tipo;
        bool encabezado;
    };
    const Caso casos[] = {
        {"UPDATE comprobantes SET Mostrar = 0 WHERE IdComprobante = 'FV'", Variant(QStringLiteral("FV")), false},
        {"UPDATE comprobantes SET Mostrar = -1 WHERE IdComprobante = 'FV'", Variant(QStringLiteral("FV")), true},
        {"DELETE FROM comprobantes WHERE IdComprobante = 'ZZ'", Variant(QStringLiteral("ZZ")), true},  // no row
        {"UPDATE comprobantes SET Mostrar = 0 WHERE IdComprobante = 'FV'", Variant(), true},  // no type: no rule
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.preparar);
        raw.exec(QString::fromLatin1(c.preparar));
        TsrImpresora imp;
        imp.GenRpt(QStringLiteral("ENCAB3"), datos(c.tipo), 1, QStringLiteral("Reportes"));
        ASSERT_FALSE(impresoras_->archivos().last().isEmpty());
        const QString t = LectorPdf(impresoras_->archivos().last()).texto(1);
        EXPECT_TRUE(t.contains(QStringLiteral("renglon"))) << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("prueba")), c.encabezado) << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("Almacen")), c.encabezado) << t.toStdString();
    }

    // An older database still calls the column `Mstrar`: the first such run renames it.
    raw.exec(QStringLiteral("ALTER TABLE comprobantes CHANGE COLUMN Mostrar Mstrar tinyint(1) DEFAULT '0'"));
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("ENCAB3"), datos(Variant(QStringLiteral("FV"))), 1, QStringLiteral("Reportes"));
    EXPECT_TRUE(ed_->ExisteCampo(QStringLiteral("comprobantes"), QStringLiteral("Mostrar")));
    EXPECT_FALSE(ed_->ExisteCampo(QStringLiteral("comprobantes"), QStringLiteral("Mstrar")));
    EXPECT_FALSE(LectorPdf(impresoras_->archivos().last()).texto(1).contains(QStringLiteral("prueba")));  // the renamed column kept its 0
}

}  // namespace
