// Whole report runs over a caller's recordset, read back from the PDF the printer wrote: groups,
// subtotals and their roll-up, a formula line, page flow and feet, labels, signatures, photo
// columns, the annulled stamp, the run's error handler, cancelling, and the preview printed
// afterwards.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "FicherosINI.h"
#include "Fields.h"
#include "BarraEstado.h"
#include "GeneralPRG.h"
#include "Impresoras.h"
#include "InstalarReportes.h"
#include "ReportesPrueba.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"
#include "VbError.h"
#include "frmVistaPrev.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;
using telvar::reports::testing::ImpresorasPrueba;
using telvar::test::LectorPdf;
using telvar::test::Palabra;

namespace {

class GenRptTest : public ::testing::Test {
protected:
    void SetUp() override {
        TsrSistemaArchivos::setRutaApp(tmp_.path());
        QDir(tmp_.path()).mkpath(QStringLiteral("Reportes"));
        impresoras_ = std::make_unique<ImpresorasPrueba>(tmp_.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        ctl_ = std::make_unique<reportctl::TsrPrinterCOM>();
        TsrImpresora::InstalarControl([this] { return ctl_.get(); });
    }
    void TearDown() override {
        TsrImpresora::InstalarControl(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<reportctl::frmVistaPrev*>(w)) w->close();
    }

    void Definicion(const QString& clave, const QString& texto) {
        QFile f(tmp_.filePath(QStringLiteral("Reportes/") + clave + QStringLiteral(".ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    static RecordsetPtr Ventas(int filas) {
        auto rs = Recordset::create();
        rs->Fields().Append(QStringLiteral("Ciudad"), adVarChar, 20);
        rs->Fields().Append(QStringLiteral("Cliente"), adVarChar, 40);
        rs->Fields().Append(QStringLiteral("Valor"), adDouble);
        rs->setLockType(adLockOptimistic);
        rs->Open();
        const char* ciudades[] = {"Cali", "Cali", "Neiva"};
        for (int i = 0; i < filas; ++i)
            rs->AddNew({QStringLiteral("Ciudad"), QStringLiteral("Cliente"), QStringLiteral("Valor")},
                       {Variant(QString::fromUtf8(ciudades[std::min(i, 2)])), Variant(QStringLiteral("C%1").arg(i + 1)),
                        Variant(double(100 * (i + 1)))});
        rs->MoveFirst();
        return rs;
    }

    QString UltimoPdf() const {
        const QStringList l = impresoras_->archivos();
        return l.isEmpty() ? QString() : l.last();
    }

    QTemporaryDir tmp_;
    std::unique_ptr<ImpresorasPrueba> impresoras_;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl_;
};

// Two sections grouped by city: the city once per group, the detail rows, the detail band with
// its formula line after each city, and the report total rolled up from the city totals.
const char* kGrupos =
    "[General]\nVersion=3.5\nTitulo=Ventas\nPapel=1\nIzq=10\nDer=10\nSup=20\nInf=20\nNumeroDeSecciones=2\n"
    "VerPie=True\nTipoInforme=1\nOrigenDatos=RS1\nFuente=Arial\nTamaño=10\n"
    "[Fuentes]\nFuente1=F1; Arial; Normal\n"
    "[Pie]\nFila1=Hoja {Pag}; 0\n"
    "[Seccion1]\nEstilo=1\nAgruparPor=Ciudad\nEtiqetas=0\nOrdenS=INDEXC; TITULO; ALIN; ANCHO; FORMATO; POSX\n"
    "Campo1=Ciudad; Ciudad; 0; 60; UCASE; ; 0; 0\n"
    "Campo2=Valor; Total; 1; 30; ; ; 0; 0\n"
    "SubTotal1=2; Total general; 1; 30; #,##0; 100\n"
    "[Seccion2]\nEstilo=0\nBordes=1\nOrdenS=INDEXC; TITULO; ALIN; ANCHO; FORMATO; POSX; FORMULA\n"
    "Campo1=Cliente; Cliente; 0; 40\nCampo2=Valor; Valor; 1; 30; #,##0; SUMA\n"
    "SubTotal1=2; Subtotal {MARCADOR}; 1; 30; #,##0; 100; \n"
    "SubTotal2=-1; Iva; 1; 30; #,##0.00; 140; = SI1 * 0.19\n";

TEST_F(GenRptTest, GroupsSubtotalsAndTheirRollUpPrintedOnTheChosenPrinter) {
    Definicion(QStringLiteral("VENTAS"), QString::fromUtf8(kGrupos));
    auto rs = Ventas(3);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("VENTAS"), rs, 1, QStringLiteral("Reportes"));
    ASSERT_FALSE(UltimoPdf().isEmpty());
    EXPECT_TRUE(UltimoPdf().contains(QStringLiteral("Impresora A")));
    LectorPdf pdf(UltimoPdf());
    ASSERT_EQ(pdf.paginas(), 1);
    const QString t = pdf.texto(1);
    for (const char* w : {"CALI", "NEIVA", "Cliente", "C1", "C2", "C3", "100", "200", "300", "Hoja 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(w))) << w << "\n" << t.toStdString();
    // Cali's band: 300 and its tax; Neiva's: 300 and 57.00; the report's total rolls both up.
    EXPECT_TRUE(t.contains(QStringLiteral("Subtotal Cali"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Subtotal Neiva"))) << t.toStdString();  // the last band names its own group
    EXPECT_TRUE(t.contains(QStringLiteral("57.00")) || t.contains(QStringLiteral("57,00"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Total general 600"))) << t.toStdString();
    // Rows go down the page; the detail starts under its city.
    const auto* cali = pdf.buscar(1, QStringLiteral("CALI"));
    const auto* c1 = pdf.buscar(1, QStringLiteral("C1"));
    const auto* c3 = pdf.buscar(1, QStringLiteral("C3"));
    ASSERT_TRUE(cali && c1 && c3);
    EXPECT_LT(cali->y, c1->y);
    EXPECT_LT(c1->y, c3->y);
    EXPECT_NEAR(c1->x, 10 * 56.7 + 56.7, 40);  // left margin plus the cell's 1 mm
    // The run writes the data's field list back into the definition.
    EXPECT_EQ(FicherosINI::LeerINI(tmp_.filePath(QStringLiteral("Reportes/VENTAS.ini")), QStringLiteral("OrigenDatos"),
                                   QStringLiteral("Fields(2)"), Variant(QString())),
              QStringLiteral("Valor; 5"));
}

TEST_F(GenRptTest, PageFlowRepeatsTitlesAndNumbersTheFeet) {
    Definicion(QStringLiteral("LISTA"),
               QStringLiteral("[General]\nVersion=3.5\nPapel=1\nIzq=10\nDer=10\nSup=20\nInf=20\nVerPie=True\n"
                              "TipoInforme=1\nOrigenDatos=RS1\n[Fuentes]\nFuente1=F1; Arial; Normal\n"
                              "[Pie]\nFila1=@linea; 0\nFila2=Pagina {Pag}; 2\n"
                              "[Seccion1]\nEstilo=0\nCampo1=Cliente; Cliente; 0; 40\nCampo2=Valor; Valor; 1; 30; #,##0\n"));
    auto rs = Ventas(120);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("LISTA"), rs, 1, QStringLiteral("Reportes"));
    LectorPdf pdf(UltimoPdf());
    ASSERT_GE(pdf.paginas(), 2);
    EXPECT_EQ(imp.NumPagina, pdf.paginas());
    for (int p = 1; p <= pdf.paginas(); ++p) {
        EXPECT_TRUE(pdf.texto(p).contains(QStringLiteral("Pagina %1").arg(p))) << p;
        EXPECT_NE(pdf.buscar(p, QStringLiteral("Cliente")), nullptr) << "titles on page " << p;
        // Nothing runs into the bottom margin but the foot, which starts on its line.
        for (const auto& w : pdf.palabras(p)) {
            if (w.texto != QStringLiteral("Pagina") && w.texto != QString::number(p)) {
                EXPECT_LT(w.y, pdf.alto(p) - 20 * 56.7) << w.texto.toStdString();
            }
        }
    }
    EXPECT_TRUE(pdf.texto(pdf.paginas()).contains(QStringLiteral("C120")));
}

TEST_F(GenRptTest, TheVirtualPrinterWritesAFileForTheOpener) {
    Definicion(QStringLiteral("LISTA"),
               QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\n[Seccion1]\nCampo1=Cliente; Cliente; 0; 40\n"));
    Impresoras::setActual(QStringLiteral("PDFCreator"));
    auto rs = Ventas(2);
    BarraEstado barra;
    GeneralPRG::RegistrarBarraEstado(&barra);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("LISTA"), rs, 1, QStringLiteral("Reportes"));
    GeneralPRG::RegistrarBarraEstado(nullptr);
    ASSERT_EQ(impresoras_->abiertos.size(), 1);
    EXPECT_TRUE(impresoras_->abiertos[0].contains(QStringLiteral("PDFCreator")));
    // The status bar says where the file went.
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("PDF guardado en: ") + QDir::toNativeSeparators(impresoras_->abiertos[0]));
    EXPECT_TRUE(LectorPdf(impresoras_->abiertos[0]).texto(1).contains(QStringLiteral("C2")));
}

TEST_F(GenRptTest, APreviewPrintsWhatItShows) {
    Definicion(QStringLiteral("LISTA"),
               QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\n[Seccion1]\nCampo1=Cliente; Cliente; 0; 40\n"));
    auto rs = Ventas(3);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("LISTA"), rs, 0, QStringLiteral("Reportes"));
    reportctl::frmVistaPrev* vista = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<reportctl::frmVistaPrev*>(w); v && v->isVisible()) vista = v;
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->windowTitle(), QStringLiteral("Vista Previa"));
    EXPECT_TRUE(vista->cargaCompleta());
    EXPECT_TRUE(impresoras_->archivos().isEmpty());  // nothing printed while previewing
    EXPECT_TRUE(impresoras_->abiertos.isEmpty());
    BarraEstado barra;
    GeneralPRG::RegistrarBarraEstado(&barra);
    vista->Imprimir(QStringLiteral("TODO"));
    GeneralPRG::RegistrarBarraEstado(nullptr);
    ASSERT_EQ(impresoras_->archivos().size(), 1);
    LectorPdf pdf(impresoras_->archivos()[0]);
    EXPECT_EQ(pdf.paginas(), 1);
    EXPECT_TRUE(pdf.texto(1).contains(QStringLiteral("C3")));
    // The PDF printed from the preview says where it went, as printing directly does.
    ASSERT_EQ(impresoras_->abiertos.size(), 1);
    EXPECT_EQ(QFileInfo(impresoras_->abiertos[0]), QFileInfo(impresoras_->archivos()[0]));
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("PDF guardado en: ") + QDir::toNativeSeparators(impresoras_->abiertos[0]));
}

TEST_F(GenRptTest, TheHostCancelsFromTheEvent) {
    Definicion(QStringLiteral("LISTA"),
               QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\n[Seccion1]\nCampo1=Cliente; Cliente; 0; 40\n"));
    auto rs = Ventas(3);
    TsrImpresora imp;
    int llamadas = 0;
    QObject::connect(&imp, &TsrImpresora::AntesDeEnviarDato, [&](bool& cancel) { cancel = ++llamadas == 2; });
    imp.GenRpt(QStringLiteral("LISTA"), rs, 1, QStringLiteral("Reportes"));
    EXPECT_EQ(llamadas, 2);
    // Stopped: no field list refresh, nothing handed to the opener.
    EXPECT_TRUE(FicherosINI::LeerINI(tmp_.filePath(QStringLiteral("Reportes/LISTA.ini")), QStringLiteral("OrigenDatos"),
                                     QStringLiteral("Fields(0)"), Variant(QString())).isEmpty());
    EXPECT_TRUE(impresoras_->abiertos.isEmpty());
}

TEST_F(GenRptTest, TheHandlerTellsTwoErrorsThenAsksToSkipTheRest) {
    // Each city's band names a subtotal line the section lacks: one error per band.
    Definicion(QStringLiteral("MAL"),
               QStringLiteral("[General]\nVersion=3.5\nNumeroDeSecciones=2\nOrigenDatos=RS1\n"
                              "[Seccion1]\nEstilo=1\nAgruparPor=Cliente\nCampo1=Cliente; Cliente; 0; 40\n"
                              "[Seccion2]\nOrdenS=INDEXC; TITULO; ALIN; ANCHO; FORMATO; POSX; FORMULA\n"
                              "Campo1=Valor; Valor; 1; 30; ; SUMA\nSubTotal1=9; X; 1; 30; ; 100; = SI7 + 1\n"));
    auto rs = Ventas(4);
    test::answers().answerMessage(vbOK).text(QStringLiteral("9 Subscript out of range"));
    test::answers().answerMessage(vbOK).text(QStringLiteral("9 Subscript out of range"));
    test::answers()
        .answerMessage(vbYes)
        .title(QStringLiteral("Generador de Reportes"))
        .text(QStringLiteral("Ocurrió el Error 9: Subscript out of range\r¿Desea omitir todos los Errores?"));
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("MAL"), rs, 1, QStringLiteral("Reportes"));
    EXPECT_EQ(imp.ContErrores, 4);  // the fourth is silent
    EXPECT_FALSE(UltimoPdf().isEmpty());
}

TEST_F(GenRptTest, LabelsStartAtTheGivenPlace) {
    Definicion(QStringLiteral("ETIQ"),
               QStringLiteral("[General]\nVersion=3.5\nTipoInforme=2\nOrigenDatos=RS1\nIzq=5\nSup=10\n"
                              "[Seccion1]\nEstilo=2\nColumnas=3\nFilas=10\nAncho=60\nAlto=25\nEspCols=2\nEspFilas=2\n"
                              "IdxCampoCant=0\nCampo1=Cliente; ; 0; 50; UCASE; ; 0; 0\n"));
    auto rs = Ventas(2);
    std::uint8_t posIni = 5;
    bool xls = false, items = false;
    QString clave = QStringLiteral("ETIQ");
    TsrImpresora imp;
    imp.GenRpt(clave, rs, false, 0, posIni, nullptr, 1, QString(), QStringLiteral("Reportes"), nullptr, xls, items);
    LectorPdf pdf(UltimoPdf());
    const auto* c1 = pdf.buscar(1, QStringLiteral("C1"));
    const auto* c2 = pdf.buscar(1, QStringLiteral("C2"));
    ASSERT_TRUE(c1 && c2) << pdf.texto(1).toStdString();
    // Place 5 is row 2, column 2; place 6 row 2, column 3: same row, one label width apart.
    EXPECT_NEAR(c2->y, c1->y, 30);
    EXPECT_NEAR(c2->x - c1->x, 62 * 56.7, 60);
    EXPECT_NEAR(c1->x, 5 * 56.7 * 2 + 62 * 56.7 + 56.7, 60);
    EXPECT_GT(c1->y, 10 * 56.7 + 25 * 56.7);
}

const char* kFirma = "[General]\nVersion=3.5\nNumeroDeSecciones=2\nOrigenDatos=RS1\nEstiloFirmas=1\nSup=20\nInf=20\n"
                     "[Seccion1]\nEstilo=1\nAgruparPor=Ciudad\nCampo1=Ciudad; ; 0; 60\n"
                     "[Seccion2]\nCampo1=Cliente; Cliente; 0; 40\n";

TEST_F(GenRptTest, ASignatureBlockThatDoesNotFitMovesToANewPage) {
    Definicion(QStringLiteral("FIRMA"), QString::fromUtf8(kFirma));
    auto rs = Ventas(46);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("FIRMA"), rs, 1, QStringLiteral("Reportes"));
    LectorPdf pdf(UltimoPdf());
    const int ultima = pdf.paginas();
    const auto* firma = pdf.buscar(ultima, QStringLiteral("Elaborado"));
    ASSERT_NE(firma, nullptr) << pdf.texto(ultima).toStdString();
    EXPECT_LT(firma->y + 25 * 56.7, pdf.alto(ultima) - 20 * 56.7 + 20 * 56.7);
}

// A preview closed before its first page is complete stays closed, though the run opens page 2
// (the signatures after the last row, 42 rows leaving them no room) before it stops.
TEST_F(GenRptTest, APreviewClosedOnItsFirstPageStaysClosed) {
    Definicion(QStringLiteral("FIRMA"), QString::fromUtf8(kFirma));
    auto rs = Ventas(42);
    int filas = 0, ultima = 0;  // the rows sent, and the page the last one went to
    {
        TsrImpresora directa;
        QObject::connect(&directa, &TsrImpresora::AntesDeEnviarDato, [&](bool&) {
            ++filas;
            ultima = directa.NumPagina;
        });
        directa.GenRpt(QStringLiteral("FIRMA"), rs, 1, QStringLiteral("Reportes"));
        ASSERT_EQ(ultima, 1);
        ASSERT_EQ(directa.NumPagina, 2);
    }
    const auto vista = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<reportctl::frmVistaPrev*>(w); v && v->ImpresoraVP && !v->Cancelado) return v;
        return static_cast<reportctl::frmVistaPrev*>(nullptr);
    };
    TsrImpresora imp;
    int llamadas = 0;
    bool cerrada = false;
    QObject::connect(&imp, &TsrImpresora::AntesDeEnviarDato, [&](bool&) {
        if (++llamadas != filas || !vista()) return;
        cerrada = vista()->close();
    });
    imp.GenRpt(QStringLiteral("FIRMA"), rs, 0, QStringLiteral("Reportes"));
    EXPECT_TRUE(cerrada);
    EXPECT_EQ(imp.NumPagina, 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<reportctl::frmVistaPrev*>(w) && w->isVisible());
}

}  // namespace

namespace {

RecordsetPtr Tabla(const QStringList& nombres, const QList<int>& tipos, const QList<QList<Variant>>& filas) {
    auto rs = Recordset::create();
    for (int i = 0; i < nombres.size(); ++i) rs->Fields().Append(nombres[i], tipos[i], tipos[i] == adVarChar ? 100 : 0);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    for (const auto& f : filas) rs->AddNew(nombres, f);
    rs->MoveFirst();
    return rs;
}

TEST_F(GenRptTest, TheStarterListOfThirdParties) {
    InstalarReportesIniciales(tmp_.filePath(QStringLiteral("Reportes")));
    QList<QList<Variant>> filas;
    // The columns of the third parties' window.
    for (int i = 1; i <= 70; ++i)
        filas.append({Variant(QStringLiteral("9000%1").arg(i)), Variant(QStringLiteral("cliente numero %1").arg(100 + i)),
                      Variant(QStringLiteral("ruiz")), Variant(QStringLiteral("555")), Variant(QStringLiteral("Pasto"))});
    auto rs = Tabla({QStringLiteral("IdTercero"), QStringLiteral("Nombre"), QStringLiteral("Apellido"),
                     QStringLiteral("Telefono"), QStringLiteral("Ciudad")},
                    {adVarChar, adVarChar, adVarChar, adVarChar, adVarChar}, filas);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("08Terceros0"), rs, 1, QStringLiteral("REPORTES"));
    LectorPdf pdf(UltimoPdf());
    ASSERT_GE(pdf.paginas(), 2);
    for (int p = 1; p <= pdf.paginas(); ++p) {
        EXPECT_NE(pdf.buscar(p, QStringLiteral("Nit")), nullptr) << p;  // titles on every page
        EXPECT_TRUE(pdf.texto(p).contains(QStringLiteral("Pagina %1").arg(p))) << p;
    }
    const QString primera = pdf.texto(1);
    EXPECT_TRUE(primera.contains(QStringLiteral("90001 Cliente Numero 101 Ruiz 555 Pasto"))) << primera.toStdString();  // TCASE
    EXPECT_FALSE(primera.contains(u'!')) << primera.toStdString();  // no column the window lacks
    EXPECT_TRUE(pdf.texto(pdf.paginas()).contains(QStringLiteral("900070")));
}

TEST_F(GenRptTest, TheStarterInvoiceLayout) {
    InstalarReportesIniciales(tmp_.filePath(QStringLiteral("Reportes")));
    // The same definition over the caller's rows instead of its named view.
    const QString ruta = tmp_.filePath(QStringLiteral("Reportes/03FacturaVenta0.ini"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString texto = QString::fromUtf8(f.readAll());
    f.close();
    texto.replace(QStringLiteral("OrigenDatos=03DocSalidaRpt"), QStringLiteral("OrigenDatos=RS1"));
    texto.replace(QStringLiteral("ImprimirResolucion=True"), QStringLiteral("ImprimirResolucion=False"));  // no document type here
    Definicion(QStringLiteral("FACTURA"), texto);
    QList<QList<Variant>> filas;
    for (int i = 1; i <= 3; ++i)
        filas.append({Variant(QStringLiteral("D1")), Variant(QStringLiteral("FV-0007")), Variant(QStringLiteral("Ana Ruiz")),
                      Variant(QStringLiteral("P%1").arg(i)), Variant(QStringLiteral("Producto %1").arg(i)), Variant(2.0),
                      Variant(500.0 * i), Variant(0.0), Variant(1000.0 * i), Variant(0.0), Variant(6000.0), Variant(1140.0),
                      Variant(7140.0)});
    auto rs = Tabla({QStringLiteral("IdDocSal"), QStringLiteral("NumeroDoc"), QStringLiteral("Cliente"),
                     QStringLiteral("CodProducto"), QStringLiteral("NomProd"), QStringLiteral("Cant"),
                     QStringLiteral("ValorUnit"), QStringLiteral("DtoDir"), QStringLiteral("Total"),
                     QStringLiteral("Descuentos"), QStringLiteral("SubTotal"), QStringLiteral("IVA"), QStringLiteral("TotalDoc")},
                    {adVarChar, adVarChar, adVarChar, adVarChar, adVarChar, adDouble, adDouble, adDouble, adDouble, adDouble,
                     adDouble, adDouble, adDouble},
                    filas);
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("FACTURA"), rs, 1, QStringLiteral("Reportes"));
    LectorPdf pdf(UltimoPdf());
    ASSERT_EQ(pdf.paginas(), 1);
    const QString t = pdf.texto(1);
    for (const char* w : {"FV-0007", "Ana Ruiz", "Producto 3", "Descripcion", "6.000", "1.140", "7.140", "Elaborado",
                          "SIETE", "PESOS"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(w))) << w << "\n" << t.toStdString();
}

// A starter invoice installed when amounts printed in whole pesos: the lines still as the program
// wrote them take the cents; a line the user changed stays as the user left it.
TEST_F(GenRptTest, AnInstalledStarterInvoiceTakesTheCentsWhereTheUserLeftItAlone) {
    const QString carpeta = tmp_.filePath(QStringLiteral("Reportes"));
    InstalarReportesIniciales(carpeta);
    QFile f(carpeta + QStringLiteral("/03FacturaVenta0.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray nuevo = f.readAll();
    f.close();
    QByteArray viejo = nuevo;
    viejo.replace("; #,##0.00; 0;", "; #,##0; 0;").replace("Total; 1; 36; #,##0.00; ;", "Total; 1; 36; #,##0; ;");
    viejo.replace("SubTotal3=-1; Iva; 1; 36; #,##0;", "SubTotal3=-1; IVA 19%; 1; 36; #,##0;");
    ASSERT_NE(viejo, nuevo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(viejo);
    f.close();
    InstalarReportesIniciales(carpeta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray esperado = nuevo;
    esperado.replace("SubTotal3=-1; Iva; 1; 36; #,##0.00;", "SubTotal3=-1; IVA 19%; 1; 36; #,##0;");
    EXPECT_EQ(f.readAll(), esperado);
}

// The starter stock report: the total's label printed whole in its bold font, the total under
// the values it adds.
TEST_F(GenRptTest, TheStarterStockReportTotalsUnderItsValueColumn) {
    InstalarReportesIniciales(tmp_.filePath(QStringLiteral("Reportes")));
    auto rs = Tabla({QStringLiteral("Bodega"), QStringLiteral("NombreBodega"), QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                     QStringLiteral("Existencia"), QStringLiteral("Costo"), QStringLiteral("Valor")},
                    {adDouble, adVarChar, adVarChar, adVarChar, adDouble, adDouble, adDouble},
                    {{Variant(1.0), Variant(QStringLiteral("Puesto Principal")), Variant(QStringLiteral("GEN001")),
                      Variant(QStringLiteral("JABON EN BARRA")), Variant(11.0), Variant(2737.0), Variant(30107.0)}});
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("Existencias0"), rs, 1, QStringLiteral("REPORTES"));
    LectorPdf pdf(UltimoPdf());
    ASSERT_EQ(pdf.paginas(), 1);
    QList<Palabra> detalle, total;
    for (const auto& fila : pdf.filas(1)) {
        QStringList textos;
        for (const Palabra& p : fila) textos << p.texto;
        if (textos.contains(QStringLiteral("GEN001"))) detalle = fila;
        if (textos.join(u' ').contains(QStringLiteral("Valor del inventario"))) total = fila;
    }
    ASSERT_FALSE(detalle.isEmpty());
    ASSERT_FALSE(total.isEmpty()) << pdf.texto(1).toStdString();
    EXPECT_EQ(total.last().texto, detalle.last().texto);
    EXPECT_NEAR(total.last().derecha(), detalle.last().derecha(), 60);
}

}  // namespace

#include "BotonesStandard.h"
#include "FrmMenu.h"
#include "cFormulario.h"

namespace {

TEST_F(GenRptTest, AWindowsPrintButtonReachesTheGeneratorThroughTheHook) {
    InstalarReportes();  // the hooks, and the starter reports into the program folder
    TsrImpresora::InstalarControl([this] { return ctl_.get(); });
    QList<QList<Variant>> filas;
    for (int i = 1; i <= 3; ++i)
        filas.append({Variant(QStringLiteral("800%1").arg(i)), Variant(QStringLiteral("K%1").arg(i)),
                      Variant(QStringLiteral("tercero %1").arg(i)), Variant(QString()), Variant(QStringLiteral("Ipiales"))});
    auto rs = Tabla({QStringLiteral("IdTercero"), QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                     QStringLiteral("Telefono"), QStringLiteral("Ciudad")},
                    {adVarChar, adVarChar, adVarChar, adVarChar, adVarChar}, filas);
    engine::BotonesStandard bar;
    bar.setConjuntoDatos(rs);
    // The dialog: the table of variants cannot be read here; "Imprimir" on the second printer.
    test::answers().answerMessage(vbOK).textContains(QStringLiteral("No se han podido obtener"));
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("|Impresora B|"), false});
    // The bar hands the caller's data and destination through the hook, and the choice back.
    long destino = 0;
    bar.VerImprimir(destino, rs, nullptr, QStringLiteral("08Terceros"));
    EXPECT_EQ(destino, 1);
    ASSERT_FALSE(UltimoPdf().isEmpty());
    EXPECT_TRUE(UltimoPdf().contains(QStringLiteral("Impresora B")));
    EXPECT_TRUE(LectorPdf(UltimoPdf()).texto(1).contains(QStringLiteral("Tercero 3")));
    // An empty window says so and opens no dialog.
    auto vacio = Tabla({QStringLiteral("IdTercero")}, {adVarChar}, {});
    bar.setConjuntoDatos(vacio);
    test::answers().answerMessage(vbOK).text(QStringLiteral("No hay datos para Imprimir"));
    ImprimirFormulario(bar, destino, nullptr, QString());
    // A form without a report (a customer return's) says so in one line: no dialog, no page.
    bar.setConjuntoDatos(rs);
    bar.FrmCfg = std::make_shared<appdef::cFormulario>();
    bar.FrmCfg->Titulo = QStringLiteral("Devoluciones de clientes");
    const auto paginas = impresoras_->archivos().size();
    test::answers().answerMessage(vbOK).text(QStringLiteral("El formulario << Devoluciones de clientes >> no tiene un reporte para imprimir"));
    ImprimirFormulario(bar, destino, nullptr, QString());
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(impresoras_->archivos().size(), paginas);
}

TEST_F(GenRptTest, AMenuReportItemRunsTheDialogThenTheGeneratorOverTheItemsData) {
    InstalarReportes();
    TsrImpresora::InstalarControl([this] { return ctl_.get(); });
    const auto& reporte = shell::FrmMenu::ReporteMenuInstalado();
    ASSERT_TRUE(reporte);
    QList<QList<Variant>> filas;
    for (int i = 1; i <= 2; ++i)
        filas.append({Variant(QStringLiteral("700%1").arg(i)), Variant(QStringLiteral("socio %1").arg(i)),
                      Variant(QStringLiteral("gil")), Variant(QString()), Variant(QStringLiteral("Tumaco"))});
    auto rs = Tabla({QStringLiteral("IdTercero"), QStringLiteral("Nombre"), QStringLiteral("Apellido"),
                     QStringLiteral("Telefono"), QStringLiteral("Ciudad")},
                    {adVarChar, adVarChar, adVarChar, adVarChar, adVarChar}, filas);
    const int antes = int(impresoras_->archivos().size());
    // Cancel in the dialog: nothing is printed.
    test::answers().answerMessage(vbOK).textContains(QStringLiteral("No se han podido obtener"));
    test::answers().answer(Question::Kind::Buttons, Answer{4, QString(), false});
    reporte(QStringLiteral("08Terceros"), rs);
    EXPECT_EQ(int(impresoras_->archivos().size()), antes);
    // "Imprimir" on the second printer prints the item's rows there.
    test::answers().answerMessage(vbOK).textContains(QStringLiteral("No se han podido obtener"));
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("|Impresora B|"), false});
    reporte(QStringLiteral("08Terceros"), rs);
    ASSERT_EQ(int(impresoras_->archivos().size()), antes + 1);
    EXPECT_TRUE(UltimoPdf().contains(QStringLiteral("Impresora B")));
    const QString t = LectorPdf(UltimoPdf()).texto(1);
    EXPECT_TRUE(t.contains(QStringLiteral("7002 Socio 2 Gil"))) << t.toStdString();
}

}  // namespace

namespace {

TEST_F(GenRptTest, PaperAndOrientationOfTheDefinition) {
    struct Caso {
        const char* general;
        double ancho, alto;  // mm
    };
    const Caso casos[] = {
        {"Papel=256\nAnchoPapel=100\nAltoPapel=150\n", 100, 150},
        {"Papel=256\nAnchoPapel=100\nAltoPapel=150\nOrientacion=horizontal \n", 100, 150},  // as written
        {"Papel=5\nOrientacion=2\n", 355.6, 215.9},
        {"Papel=1\nOrientacion=Horisontal\n", 215.9, 279.4},
    };
    for (const auto& c : casos) {
        Definicion(QStringLiteral("PAPEL"), QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\n") + QString::fromUtf8(c.general) +
                                                QStringLiteral("[Seccion1]\nCampo1=Cliente; Cliente; 0; 40\n"));
        auto rs = Ventas(1);
        TsrImpresora imp;
        imp.GenRpt(QStringLiteral("PAPEL"), rs, 1, QStringLiteral("Reportes"));
        LectorPdf pdf(UltimoPdf());
        EXPECT_NEAR(pdf.ancho(1) / 56.7, c.ancho, 1) << c.general;
        EXPECT_NEAR(pdf.alto(1) / 56.7, c.alto, 1) << c.general;
    }
}

TEST_F(GenRptTest, RecordColumnsCountAccumulateNumberAndStamp) {
    Definicion(QStringLiteral("COLS"),
               QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\nIzq=15\n[Seccion1]\nCampo1=Cliente; Cliente; 0; 40\n"
                              "Campo2=Valor; N; 1; 20; ; CUENTA\nCampo3=Valor; Acum; 1; 30; #,##0; ACUM\n"
                              "Campo4=Ciudad; Oculta; 0; 0; ; CUENTA\nCampo5=Falta; Falta; 0; 20\n"));
    auto rs = Ventas(3);
    bool xls = false, items = true;
    std::uint8_t pos = 0;
    QString clave = QStringLiteral("COLS");
    TsrImpresora imp;
    imp.GenRpt(clave, rs, false, 0, pos, nullptr, 1, QString(), QStringLiteral("Reportes"), nullptr, xls, items);
    LectorPdf pdf(UltimoPdf());
    QStringList filas;
    for (const char* c : {"C1", "C2", "C3"}) {
        const auto* w = pdf.buscar(1, QString::fromUtf8(c));
        ASSERT_NE(w, nullptr) << c;
        QStringList fila;
        for (const auto& p : pdf.palabras(1))
            if (std::abs(p.y - w->y) < 30 && p.texto != QString::fromUtf8(c)) fila << p.texto;
        filas << fila.join(u' ');
    }
    // Item number, running count, running sum, and "!" for a column the data lacks; the
    // zero-width column prints nothing.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1 1 100 !"), QStringLiteral("2 2 300 !"), QStringLiteral("3 3 600 !")}));
}

// Text stays in its box, cut between words: a placed field of one line ends at a word before
// the field beside it, a cell of two lines wraps at a word and its last line ends at one; a
// single word wider than its cell is the only one cut.
TEST_F(GenRptTest, TextStaysInItsBoxCutBetweenWords) {
    Definicion(QStringLiteral("CAJAS"),
               QStringLiteral("[General]\nVersion=3.5\nPapel=1\nIzq=10\nSup=20\nNumeroDeSecciones=2\nOrigenDatos=RS1\n"
                              "[Fuentes]\nFuente1=F1; Arial; Normal\n"
                              "[Seccion1]\nEstilo=1\nAgruparPor=Doc\nEtiqetas=3\nAlto=15\nMaxLineas=1\n"
                              "Campo1=Cliente; Cliente; 0; 60; ; ; 0; 0; F1; 10\nCampo2=Doc; Numero; 0; 40; ; ; 65; 0; F1; 10\n"
                              "[Seccion2]\nEstilo=0\nBordes=1\nMaxLineas=2\n"
                              "Campo1=Nombre; Nombre; 0; 40; ; ; 0; 0; F1; 9\nCampo2=Codigo; Codigo; 0; 15; ; ; 0; 0; F1; 9\n"));
    const QString cliente = QStringLiteral("DISTRIBUIDORA INTERNACIONAL DE PAPELERIA Y MATERIALES DEL SUR");
    const QString nombre =
        QStringLiteral("CUADERNO ARGOLLADO CUADRICULADO GRANDE DE CIEN HOJAS CON SEPARADORES DE COLORES SURTIDOS");
    const QString codigo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    auto rs = Recordset::create();
    for (const char* c : {"Doc", "Cliente", "Nombre", "Codigo"}) rs->Fields().Append(QString::fromLatin1(c), adVarChar, 100);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    rs->AddNew({QStringLiteral("Doc"), QStringLiteral("Cliente"), QStringLiteral("Nombre"), QStringLiteral("Codigo")},
               {Variant(QStringLiteral("D-1")), Variant(cliente), Variant(nombre), Variant(codigo)});
    rs->MoveFirst();
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("CAJAS"), rs, 1, QStringLiteral("Reportes"));
    LectorPdf pdf(UltimoPdf());
    ASSERT_EQ(pdf.paginas(), 1);
    const double mm = 56.7;
    const Palabra* numero = pdf.buscar(1, QStringLiteral("Numero:"));
    const Palabra* titulo = pdf.buscar(1, QStringLiteral("Nombre"));
    ASSERT_NE(numero, nullptr);
    ASSERT_NE(titulo, nullptr);
    // The words printed in a box, top to bottom and left to right.
    const auto enCaja = [&](double izq, double der, double desde, double hasta) {
        QList<Palabra> r;
        for (const auto& fila : pdf.filas(1))
            for (const Palabra& p : fila)
                if (p.x >= izq - 1 && p.x < der && p.y > desde && p.y < hasta) r << p;
        return r;
    };
    const auto textos = [](const QList<Palabra>& l) {
        QStringList t;
        for (const Palabra& p : l) t << p.texto;
        return t;
    };
    const auto prefijo = [](const QStringList& impresas, const QString& entero) {
        const QStringList palabras = entero.split(u' ');
        return !impresas.isEmpty() && impresas.size() < palabras.size() && palabras.mid(0, impresas.size()) == impresas;
    };

    // The customer: one line, whole words, inside its 60 mm and so clear of "Numero:".
    const QList<Palabra> enc = enCaja(10 * mm, 75 * mm, numero->y - 60, numero->y + 60);
    ASSERT_FALSE(enc.isEmpty());
    EXPECT_EQ(enc.first().texto, QStringLiteral("Cliente:"));
    EXPECT_TRUE(prefijo(textos(enc).mid(1), cliente)) << textos(enc).join(u' ').toStdString();
    for (const Palabra& p : enc) EXPECT_LE(p.derecha(), 70 * mm) << p.texto.toStdString();
    EXPECT_GE(numero->x, 75 * mm);

    // The product's name: two lines of whole words within its 40 mm, the rest left out.
    const QList<Palabra> nom = enCaja(10 * mm, 50 * mm, titulo->y + 60, pdf.alto(1));
    EXPECT_TRUE(prefijo(textos(nom), nombre)) << textos(nom).join(u' ').toStdString();
    QList<double> lineas;
    for (const Palabra& p : nom) {
        EXPECT_LE(p.derecha(), 50 * mm) << p.texto.toStdString();
        if (lineas.isEmpty() || std::abs(lineas.last() - p.y) > 40) lineas << p.y;
    }
    EXPECT_EQ(lineas.size(), 2);

    // The code, one word wider than its cell: cut where it must, in its cell.
    const QList<Palabra> cod = enCaja(50 * mm, 65 * mm, titulo->y + 60, pdf.alto(1));
    ASSERT_EQ(cod.size(), 2) << textos(cod).join(u' ').toStdString();
    EXPECT_TRUE(codigo.startsWith(textos(cod).join(QString()))) << textos(cod).join(u' ').toStdString();
    for (const Palabra& p : cod) EXPECT_LE(p.derecha(), 65 * mm) << p.texto.toStdString();
}

TEST_F(GenRptTest, APictureColumnShowsThePhotoWithItsCaptionOrTheValueWhenThePhotoIsMissing) {
    QDir(tmp_.path()).mkpath(QStringLiteral("Fotos"));
    const QString fotos = Sesion().rutaFotos;
    Sesion().rutaFotos = tmp_.filePath(QStringLiteral("Fotos"));
    struct Restaurar {
        QString f;
        ~Restaurar() { Sesion().rutaFotos = f; }
    } restaurar{fotos};
    QImage negra(40, 40, QImage::Format_RGB32);
    negra.fill(Qt::black);
    ASSERT_TRUE(negra.save(tmp_.filePath(QStringLiteral("Fotos/p1.JPG")), "JPG"));
    // A 30 mm square picture cell beside the amount; the left margin is 10 mm (567 twips).
    Definicion(QStringLiteral("FOTOS"),
               QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\nIzq=10\nSup=20\n[Seccion1]\n"
                              "Campo1=Codigo; Foto; 0; 30; IMG\nCampo2=Valor; Valor; 1; 30; 0\n"));
    auto rs = Tabla({QStringLiteral("Codigo"), QStringLiteral("Valor")}, {adVarChar, adDouble},
                    {{Variant(QStringLiteral("p1")), Variant(1500.0)}, {Variant(QStringLiteral("p2")), Variant(2500.0)}});
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("FOTOS"), rs, 1, QStringLiteral("Reportes"));
    const LectorPdf pdf(UltimoPdf());
    ASSERT_TRUE(pdf.valido());
    ASSERT_EQ(pdf.paginas(), 1);
    const double lado = 30 * 56.7;

    // The photo: its caption (the value upper-cased) sits at the foot of the picture, centred.
    const Palabra* p1 = pdf.buscar(1, QStringLiteral("P1"));
    ASSERT_NE(p1, nullptr) << pdf.texto(1).toStdString();
    EXPECT_NEAR((p1->x + p1->derecha()) / 2, 567 + lado / 2, 60);
    const double arriba = p1->y + 170.1 - lado;  // the top of the row
    const QImage img = pdf.imagen(1, 144);
    EXPECT_TRUE(LectorPdf::oscuro(img, 567 + lado / 2, arriba + lado / 3));
    EXPECT_FALSE(LectorPdf::oscuro(img, 567 + lado + 400, arriba + lado / 3));  // nothing right of the cell
    // The amount of the same row stands at the row's top, not under the picture.
    const Palabra* monto1 = pdf.buscar(1, QStringLiteral("1500"));
    ASSERT_NE(monto1, nullptr) << pdf.texto(1).toStdString();
    EXPECT_LT(monto1->y, arriba + 300);

    // A missing photo prints the value upper-cased as text, in a row that starts below the picture.
    const Palabra* p2 = pdf.buscar(1, QStringLiteral("P2"));
    ASSERT_NE(p2, nullptr);
    EXPECT_GT(p2->y, p1->y);
    EXPECT_NEAR(p2->x, 567 + 56.7, 40);  // left-aligned in its cell
    EXPECT_FALSE(LectorPdf::oscuro(img, 567 + lado / 2, p2->y + 400));
    EXPECT_EQ(pdf.buscar(1, QStringLiteral("p2")), nullptr);
}

TEST_F(GenRptTest, AnnulledVouchersAndDocumentsAreStampedOnlyWhenTheSectionGroupsByTheirKey) {
    struct Caso {
        const char* grupo;
        bool columna;  // the data carries "ANULADO"
        int sellos;
    };
    const Caso casos[] = {{"IdTransaccion", true, 1}, {"idtransaccion", true, 1}, {"IdDocSal", true, 1},
                          {"IDDOCENT", true, 1},      {"Detalle", true, 0},       {"IdTransaccion", false, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.grupo) + (c.columna ? " with ANULADO" : " without ANULADO"));
        Definicion(QStringLiteral("ANULA"),
                   QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\nIzq=10\nSup=20\n[Seccion1]\nEstilo=1\n"
                                  "Ancho=150\nAgruparPor=%1\nEtiqetas=0\n"
                                  "Campo1=IdTransaccion; Comprobante; 0; 40; ; ; 0; 0\n"
                                  "Campo2=Detalle; Detalle; 0; 60; ; ; 450; 0\n")
                       .arg(QString::fromLatin1(c.grupo)));
        QStringList nombres{QStringLiteral("IdTransaccion"), QStringLiteral("Detalle"), QStringLiteral("IdDocSal"),
                            QStringLiteral("IdDocEnt")};
        QList<int> tipos{adVarChar, adVarChar, adVarChar, adVarChar};
        QList<QList<Variant>> filas{{Variant(QStringLiteral("T1")), Variant(QStringLiteral("primero")), Variant(QStringLiteral("T1")),
                                     Variant(QStringLiteral("T1"))},
                                    {Variant(QStringLiteral("T2")), Variant(QStringLiteral("segundo")), Variant(QStringLiteral("T2")),
                                     Variant(QStringLiteral("T2"))}};
        if (c.columna) {
            nombres << QStringLiteral("ANULADO");
            tipos << adBoolean;
            filas[0] << Variant(true);
            filas[1] << Variant(false);
        }
        TsrImpresora imp;
        imp.GenRpt(QStringLiteral("ANULA"), Tabla(nombres, tipos, filas), 1, QStringLiteral("Reportes"));
        const LectorPdf pdf(UltimoPdf());
        ASSERT_TRUE(pdf.valido());
        EXPECT_EQ(imp.ManejaAnulados, c.columna);
        int sellos = 0;
        const Palabra* sello = nullptr;
        for (const Palabra& w : pdf.palabras(1))
            if (w.texto == QLatin1String("ANULADO")) {
                ++sellos;
                sello = &w;
            }
        EXPECT_EQ(sellos, c.sellos) << pdf.texto(1).toStdString();
        if (sello) {
            // On the annulled record's line, in large type.
            const Palabra* t1 = pdf.buscar(1, QStringLiteral("T1"));
            ASSERT_NE(t1, nullptr);
            EXPECT_NEAR(sello->y, t1->y, 400);
            EXPECT_GT(sello->alto, 4 * t1->alto);
        }
    }
}

// A company's own layout with subtotal formulas over the server's functions prints the values
// the server gives for them; a formula that cannot be computed stops the report before it
// prints, naming it, rather than printing 0.
TEST_F(GenRptTest, SubtotalFormulasPrintTheServersValuesOrTheReportRefusesNamingTheFormula) {
    const QString definicion = QStringLiteral(
        "[General]\nVersion=3.5\nOrigenDatos=RS1\nIzq=10\nSup=20\n[Seccion1]\nEtiqetas=1\nStEstilo=1\n"
        "OrdenS=INDEXC; TITULO; ALIN; ANCHO; FORMATO; POSX; FORMULA\n"
        "Campo1=Cliente; Cliente; 0; 40\nCampo2=Valor; Valor; 1; 30; #,##0; SUMA\n%1");
    const char* lineas[] = {"= FLOOR(12.7)", "= TRUNCATE(12.789,1)", "= GREATEST(3,9)", "= 10 DIV 3", "= MOD(10,3)",
                            "= CEILING( ST2 / 7 ) + LEAST( SI1 , 2 )"};
    QString st;
    for (int i = 0; i < 6; ++i)
        st += QStringLiteral("SubTotal%1=-1; F%1; 1; 30; #,##0.00; 100; %2\n").arg(i + 1).arg(QString::fromLatin1(lineas[i]));
    Definicion(QStringLiteral("FORMULAS"), definicion.arg(st));
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("FORMULAS"), Ventas(3), 1, QStringLiteral("Reportes"));
    EXPECT_ALL_ANSWERED();
    ASSERT_FALSE(UltimoPdf().isEmpty());
    QStringList filas;
    for (const auto& f : LectorPdf(UltimoPdf()).filas(1)) filas << LectorPdf::unir(f).simplified();
    // 600 / 7 is 85,7: 86, and LEAST(12, 2) is 2.
    const char* valores[] = {"12.00", "12.70", "9.00", "3.00", "1.00", "88.00"};
    for (int i = 0; i < 6; ++i) {
        const QString esperada = QStringLiteral("F%1: %2").arg(i + 1).arg(QString::fromLatin1(valores[i]));
        // The decimal mark is the regional one.
        const QRegularExpression fila(QRegularExpression::escape(esperada).replace(QStringLiteral("\\."), QStringLiteral("[.,]")) +
                                      QLatin1Char('$'));
        EXPECT_FALSE(filas.filter(fila).isEmpty()) << lineas[i] << "\n" << filas.join(u'\n').toStdString();
    }

    const int antes = int(impresoras_->archivos().size());
    Definicion(QStringLiteral("FORMULAS"), definicion.arg(QStringLiteral("SubTotal1=-1; Total; 1; 30; #,##0; 100; = ST2 * 2\n"
                                                                         "SubTotal2=-1; Raro; 1; 30; #,##0; 100; = RAND( ST2 )\n")));
    test::answers()
        .answerMessage(vbOK)
        .text(QStringLiteral("La fórmula << = RAND( ST2 ) >> de este reporte no se puede calcular (función no permitida 'RAND'). "
                             "Corrija la fórmula en la definición del reporte."));
    TsrImpresora otra;
    otra.GenRpt(QStringLiteral("FORMULAS"), Ventas(3), 1, QStringLiteral("Reportes"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(int(impresoras_->archivos().size()), antes);  // nothing printed
}

TEST_F(GenRptTest, InDebugModeErrorsReachTheCaller) {
    Definicion(QStringLiteral("MAL"),
               QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\n[Seccion1]\n"
                              "OrdenS=INDEXC; TITULO; ALIN; ANCHO; FORMATO; POSX; FORMULA\n"
                              "Campo1=Valor; Valor; 1; 30; ; SUMA\nSubTotal1=-1; X; 1; 30; ; 100; = SI7 + 1\n"));
    auto rs = Ventas(2);
    Sesion().modoDepuracion = true;
    TsrImpresora imp;
    EXPECT_THROW(imp.GenRpt(QStringLiteral("MAL"), rs, 1, QStringLiteral("Reportes")), VbError);
    Sesion().modoDepuracion = false;
}

}  // namespace
