// Report runs on the starter company, read back from the printed PDF: the starter invoice (its
// named view keyed by the window's IdDocSal, its resolution lines), a variant kept in the reports
// table (written into "TMP" and printed from there), and the page header of header style 3 by
// the document type's `Mostrar`, with the repair of databases that still call it `Mstrar`.
#include <numeric>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "CompanyDbSuite.h"
#include "Fields.h"
#include "GeneralPRG.h"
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

// A document with line discounts and VAT, its totals kept by the program's own triggers as its
// windows leave them: 4 x 3.000 less 10 %, 3 x 1.234 less 5 % and twice 1 x 10,125, all at
// 19 %. Every starter document report prints the cents the document holds: its lines' nets add
// up to the printed subtotal, which is the stored one, subtotal and VAT add up to the total, and
// the words say that total, cents and all.
TEST_F(FacturaDbTest, EveryStarterDocumentReportPrintsTheCentsTheDocumentHoldsAndAddsUp) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                            "VALUES ('FV10', 'FV', '0010', '2026-03-02', '2603', '900777')"));
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva) "
                            "VALUES ('S10', 'FV10', 1, 'GEN001', 4, 3000, 0.10, 0.19), ('S11', 'FV10', 2, 'GEN002', 3, 1234, 0.05, 0.19), "
                            "('S13', 'FV10', 3, 'PAP001', 1, 10.125, 0, 0.19), ('S14', 'FV10', 4, 'PAP001', 1, 10.125, 0, 0.19)"));
    const QStringList guardado =
        raw.scalar(QStringLiteral("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = 'FV10'"))
            .split(u'|');
    // 10.800 + 3.516,90 + 10,13 + 10,13 (each line in cents, as it prints); 19 % of that.
    ASSERT_EQ(guardado, (QStringList{QStringLiteral("14337.1600"), QStringLiteral("2724.0600"), QStringLiteral("17061.2200")}));
    const QString palabras = GeneralPRG::PesosEnLetras(Currency::fromDouble(17061.22)).simplified();

    const QStringList hoja = {QStringLiteral("GEN001 JABON EN BARRA 4,00 3.000,00 10,00% 10.800,00"),
                              QStringLiteral("GEN002 DETERGENTE EN POLVO 3,00 1.234,00 5,00% 3.516,90"),
                              QStringLiteral("Descuento: 1.385,10"),
                              QStringLiteral("Son: ") + palabras};
    const QStringList tiquete = {QStringLiteral("JABON EN BARRA 4 10,0% 10.800,00"), QStringLiteral("Descuento: 1.385,10")};
    const struct {
        const char* reporte;
        const QStringList& filas;
    } casos[] = {{"03FacturaVenta0", hoja}, {"03FacturaVenta1", hoja}, {"03FacturaVenta2", hoja},
                 {"03FacturaVenta3", hoja}, {"03FacturaVenta4", hoja}, {"03Cotizacion0", hoja},
                 {"01OrdenSalida0", hoja},  {"03TiqueteVenta0", tiquete}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.reporte);
        QStringList filas;
        Factura(QStringLiteral("FV10"), &filas, QString::fromLatin1(c.reporte));
        for (QString& f : filas) f = f.simplified();
        const std::string pagina = filas.join(u'\n').toStdString();
        for (const QString& esperada : c.filas) EXPECT_TRUE(filas.contains(esperada)) << esperada.toStdString() << "\n" << pagina;
        // The band says what the document holds, to the cent; the item rows end with their
        // nets, which add up to it.
        const test::CifrasVenta cifras = LectorPdf::cifrasVenta(filas);
        EXPECT_EQ(cifras.subtotal, 1433716) << pagina;
        EXPECT_EQ(cifras.iva, 272406) << pagina;
        EXPECT_EQ(cifras.total, 1706122) << pagina;
        ASSERT_EQ(cifras.netos.size(), 4) << pagina;
        EXPECT_FALSE(cifras.netos.contains(-1)) << pagina;
        EXPECT_EQ(std::accumulate(cifras.netos.cbegin(), cifras.netos.cend(), qint64(0)), cifras.subtotal) << pagina;
        EXPECT_TRUE(filas.join(u' ').contains(palabras) || c.filas == tiquete) << pagina;
        EXPECT_ALL_ANSWERED();
    }

    // Two lines whose discounts each end in half a cent: quantity by price less the printed
    // discount is the printed subtotal, 300,10 - 30,00 = 270,10.
    raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                            "VALUES ('FV05', 'FV', '0014', '2026-03-02', '2603', '900777')"));
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, DtoDir, Iva) "
                            "VALUES ('S17', 'FV05', 1, 'GEN001', 1, 100.05, 0.10, 0), ('S18', 'FV05', 2, 'GEN002', 1, 200.05, 0.10, 0)"));
    QStringList filas;
    Factura(QStringLiteral("FV05"), &filas);
    for (QString& f : filas) f = f.simplified();
    EXPECT_TRUE(filas.contains(QStringLiteral("Descuento: 30,00"))) << filas.join(u'\n').toStdString();
    EXPECT_EQ(LectorPdf::cifrasVenta(filas).subtotal, 27010) << filas.join(u'\n').toStdString();
}

// An annulled invoice printed again says so under its header, clear of its fields, and keeps its
// column headings, in each document report; a live one does not.
TEST_F(FacturaDbTest, AnAnnulledDocumentPrintsAgainStampedAnulado) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                            "VALUES ('FV12', 'FV', '0012', '2026-03-02', '2603', '900777')"));
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                            "VALUES ('S15', 'FV12', 1, 'GEN001', 1, 1000, 0.19)"));
    raw.exec(QStringLiteral("UPDATE documentossalida SET ANULADO = -1 WHERE IdDocSal = 'FV12'"));
    for (const char* r : {"03FacturaVenta0", "03TiqueteVenta0", "03Cotizacion0"}) {
        SCOPED_TRACE(r);
        const QString anulado = Factura(QStringLiteral("FV12"), nullptr, QString::fromLatin1(r));
        EXPECT_TRUE(anulado.contains(QStringLiteral("ANULADO"))) << anulado.toStdString();
        // The stamp keeps clear of the header's date and address, and the lines keep their headings.
        test::LectorPdf pdf(impresoras_->archivos().last());
        const test::Palabra* sello = pdf.buscar(1, QStringLiteral("ANULADO"));
        ASSERT_TRUE(sello);
        for (const char* clave : {"Fecha:", "Direccion:", "Cliente:", "Nit:", "Telefono:", "Ciudad:", "02/03/2026", "JABON"}) {
            const test::Palabra* p = pdf.buscar(1, QString::fromLatin1(clave));
            if (!p) continue;
            const bool cruza = p->x < sello->derecha() && sello->x < p->derecha() && p->y < sello->y + sello->alto &&
                               sello->y < p->y + p->alto;
            EXPECT_FALSE(cruza) << clave;
        }
        const QString hoja = anulado.simplified();
        EXPECT_TRUE(hoja.contains(QStringLiteral("Cant")) && hoja.contains(QStringLiteral("Dto."))) << hoja.toStdString();
        EXPECT_FALSE(Factura(QStringLiteral("FV01"), nullptr, QString::fromLatin1(r)).contains(QStringLiteral("ANULADO")));
        EXPECT_ALL_ANSWERED();
    }
}

// A customer's name and surname of 61 characters and a product's name of 68: the name wraps at
// a word inside its box, clear of "Factura No." beside it and above the Nit under it; the product's
// name wraps at words inside its column. Every word prints whole.
TEST_F(FacturaDbTest, LongNamesStayInTheirBoxesWrappedBetweenWords) {
    auto& raw = db().raw();
    const QString nombre = QStringLiteral("DISTRIBUIDORA INTERNACIONAL DE");
    const QString apellido = QStringLiteral("PAPELERIA Y MATERIALES DEL SUR");
    const QString producto =
        QStringLiteral("CUADERNO ARGOLLADO CUADRICULADO GRANDE DE CIEN HOJAS CON SEPARADORES");
    raw.exec("INSERT INTO terceros (IdTercero, Nombre, Apellido, Ciudad) VALUES ('900888', '" + nombre + "', '" + apellido +
             "', 'Pasto')");
    raw.exec("INSERT INTO productos (IdProd, NomProd) VALUES ('LARGO1', '" + producto + "')");
    raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                            "VALUES ('FV11', 'FV', '0011', '2026-03-02', '2603', '900888')"));
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                            "VALUES ('S12', 'FV11', 1, 'LARGO1', 1, 1000, 0.19)"));
    Factura(QStringLiteral("FV11"));
    test::LectorPdf pdf(impresoras_->archivos().last());
    const test::Palabra* factura = pdf.buscar(1, QStringLiteral("Factura"));
    const test::Palabra* cliente = pdf.buscar(1, QStringLiteral("Cliente:"));
    const test::Palabra* nit = pdf.buscar(1, QStringLiteral("Nit:"));
    const test::Palabra* titulo = pdf.buscar(1, QStringLiteral("Descripcion"));
    ASSERT_TRUE(factura && cliente && nit && titulo);
    // The words between two edges and two heights, in reading order.
    const auto entre = [&](double izq, double der, double desde, double hasta) {
        QStringList r;
        for (const auto& fila : pdf.filas(1))
            for (const test::Palabra& p : fila)
                if (p.x >= izq - 1 && p.x < der && p.y >= desde - 1 && p.y < hasta) {
                    r << p.texto;
                    EXPECT_LE(p.derecha(), der) << p.texto.toStdString();
                    EXPECT_LE(p.y + p.alto, hasta) << p.texto.toStdString();
                }
        return r;
    };
    // The name's box ends 5 mm before the number's.
    EXPECT_EQ(entre(cliente->x, factura->x - 5 * 56.7, cliente->y, nit->y).join(u' '),
              QStringLiteral("Cliente: ") + nombre + u' ' + apellido);
    // The product's column: after the margin of 12 mm and the code's 22 mm, 66 mm wide.
    EXPECT_EQ(entre(34 * 56.7, 100 * 56.7, titulo->y + 100, titulo->y + 1500).join(u' '), producto);
}

// A total with cents: the words say the printed figure, cents included, cut between words
// where they wrap; the resolution without a date prints no "de {FechaRes}".
TEST_F(FacturaDbTest, TheAmountInWordsIsThePrintedTotal) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("INSERT IGNORE INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, "
                            "SubTotal, IVA, TotalDoc) VALUES ('FV02', 'FV', '0008', '2026-03-01', '2603', '900777', "
                            "1234567.5, 234567.825, 1469135.325)"));
    raw.exec(QStringLiteral("INSERT IGNORE INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                            "VALUES ('S3', 'FV02', 1, 'GEN001', 1, 1234567.5, 0.19)"));
    const QString t = Factura(QStringLiteral("FV02")).simplified();
    // The line's VAT rounds to the cent the document keeps; the total and its words print it.
    EXPECT_TRUE(t.contains(QStringLiteral("Total: 1.469.135,33 "))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("UN MILLON CUATROCIENTOS SESENTA Y NUEVE MIL CIENTO TREINTA Y CINCO PESOS CON "
                                          "TREINTA Y TRES CENTAVOS")))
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
                                              "SETENTA Y SIETE PESOS CON OCHENTA Y NUEVE CENTAVOS")))
        << filas.join(u'\n').toStdString();
    EXPECT_EQ(filas.filter(QRegularExpression(QStringLiteral("MILLONES|PESOS"))).size(), 2) << filas.join(u'\n').toStdString();

    // 30.925 at 19 %: the pesos and the cents each named, as the law reads them.
    raw.exec(QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                            "VALUES ('FV04', 'FV', '0013', '2026-03-02', '2603', '900777')"));
    raw.exec(QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                            "VALUES ('S16', 'FV04', 1, 'GEN001', 1, 30925, 0.19)"));
    const QString conCentavos = Factura(QStringLiteral("FV04")).simplified();
    EXPECT_TRUE(conCentavos.contains(QStringLiteral("Total: 36.800,75"))) << conCentavos.toStdString();
    EXPECT_TRUE(conCentavos.contains(QStringLiteral("Son: TREINTA Y SEIS MIL OCHOCIENTOS PESOS CON SETENTA Y CINCO CENTAVOS")))
        << conCentavos.toStdString();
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
