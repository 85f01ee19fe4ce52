// Report runs that need the company database: a variant kept in the reports table (written into
// "TMP" and printed from there), and the page header of header style 3 by the document type's
// `Mostrar`, with the repair of databases that still call it `Mstrar`.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "CompanyDbSuite.h"
#include "Fields.h"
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

// TipoInforme=2 and the title set this definition apart from the folder's file, which has neither
// value, so the test can tell which of the two was used.
const char* kDefinicionTabla =
    "[General]\r\nVersion=3.5\r\nTitulo=Desde la tabla\r\nTipoInforme=2\r\nOrigenDatos=RS1\r\nIzq=10\r\nSup=20\r\n"
    "[Seccion1]\r\nCampo1=Nombre; Nombre; 0; 60\r\n";

// Gives each test a temporary application folder with Reportes and TMP, a connection to the
// company database, test printers whose output is read back as PDF, and the print control. The
// session and the control hook are global, so whatever SetUp puts there has to be taken out again.
class VariantesDbTest : public test::CompanyDbSuite<VariantesDbTest> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or a failure in the base SetUp does not stop this one by itself, and everything
        // below needs the database.
        if (IsSkipped() || HasFailure()) return;
        ed_ = test::openTsrADO(db().name());
        ASSERT_TRUE(ed_);
        Sesion().fmED = ed_.get();
        // Kept before it is replaced, because the session outlives the test and TearDown puts the
        // name back.
        tabla_ = Sesion().tablaReportes;
        Sesion().tablaReportes = QStringLiteral("rpts350");
        TsrSistemaArchivos::setRutaApp(tmp_.path());
        QDir(tmp_.path()).mkpath(QStringLiteral("Reportes"));
        QDir(tmp_.path()).mkpath(QStringLiteral("TMP"));
        impresoras_ = std::make_unique<reports::testing::ImpresorasPrueba>(tmp_.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        ctl_ = std::make_unique<reportctl::TsrPrinterCOM>();
        // The hook hands out a bare pointer; ctl_ stays the owner.
        TsrImpresora::InstalarControl([this] { return ctl_.get(); });
    }
    // Runs before the fixture's members are destroyed, so neither the hook nor the session is left
    // pointing at a control or a connection that no longer exists.
    void TearDown() override {
        TsrImpresora::InstalarControl(nullptr);
        Sesion().fmED = nullptr;
        Sesion().tablaReportes = tabla_;
    }

    // `ruta` is relative to the temporary folder, and its directory must exist already. The ASSERT
    // leaves this helper only, not the test that called it.
    void Archivo(const QString& ruta, const QByteArray& texto) {
        QFile f(tmp_.filePath(ruta));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // A recordset in memory, with no connection behind it: its fields are appended before Open,
    // and MoveFirst returns to the first row because AddNew leaves the last one current.
    static RecordsetPtr Nombres(const QStringList& nombres) {
        auto rs = Recordset::create();
        rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 40);
        rs->setLockType(adLockOptimistic);
        rs->Open();
        for (const QString& n : nombres) rs->AddNew({QStringLiteral("Nombre")}, {Variant(n)});
        rs->MoveFirst();
        return rs;
    }
    // Takes the last entry of the printers' list, or an empty string when nothing was printed,
    // which the tests check before they open the file.
    QString UltimoPdf() const {
        const QStringList l = impresoras_->archivos();
        return l.isEmpty() ? QString() : l.last();
    }

    // Declared first, so it is destroyed last: the printers write into this folder and have to go
    // before it.
    QTemporaryDir tmp_;
    QString tabla_;
    std::unique_ptr<dbaccess::TsrADO> ed_;
    std::unique_ptr<reports::testing::ImpresorasPrueba> impresoras_;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl_;
};

TEST_F(VariantesDbTest, ATableVariantIsWrittenIntoTmpAndPrintedFromThere) {
    Archivo(QStringLiteral("Reportes/99Prueba.ini"), "[General]\r\nTitulo=De la carpeta\r\nOrigenDatos=RS1\r\n"
                                                     "[Seccion1]\r\nCampo1=Nombre; Nombre; 0; 60\r\n");
    auto& raw = db().raw();
    // The row with the folder file's key is not listed again; a quote in a title travels as text.
    raw.exec(QStringLiteral("INSERT INTO rpts350 (ID, NombreBase, Titulo, rpt) VALUES "
                            "('99Prueba', '99Prueba', 'Repetida', 'x'), "
                            "('99Prueba1', '99Prueba', 'Desde la tabla', '%1'), "
                            "('99PruebaX', '99Prueba', 'Forma d''otra', 'x')")
                 .arg(QString::fromLatin1(kDefinicionTabla)));

    // Three rows were inserted and two are expected, after the folder's own file, which is listed
    // as Estandar: '99Prueba' has the same key as that file and is dropped.
    DlgImpresora d;
    d.NombreBase = QStringLiteral("99Prueba");
    d.Abrir();
    EXPECT_EQ(d.CmbFormato, (QStringList{QStringLiteral("Estandar"), QStringLiteral("Desde la tabla"), QStringLiteral("Forma d'otra")}));

    long destino = 1;
    QString nombre, folder;
    std::uint8_t tipo = 0;
    bool xls = false, items = false;
    // The scripted answer joins the chosen title and printer with bars. The title leads to the
    // row's ID, 99Prueba1, and the printer is looked for later in the PDF's path.
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Desde la tabla|Impresora B|"), false});
    ASSERT_TRUE(Reportes::SeleccionarReporte(destino, QStringLiteral("99Prueba"), nombre, tipo, folder, QString(), xls, items));
    EXPECT_EQ(nombre, QStringLiteral("99Prueba1"));
    EXPECT_EQ(folder, QStringLiteral("TMP"));
    EXPECT_EQ(tipo, 2);  // read from the written file
    ASSERT_TRUE(QFile::exists(tmp_.filePath(QStringLiteral("TMP/99Prueba1.ini"))));

    TsrImpresora imp;
    // Name, destination and folder go on just as the selection returned them, so this also proves
    // that they are enough to find the written file.
    imp.GenRpt(nombre, Nombres({QStringLiteral("Ana"), QStringLiteral("Beto")}), destino, folder);
    ASSERT_FALSE(UltimoPdf().isEmpty());
    EXPECT_TRUE(UltimoPdf().contains(QStringLiteral("Impresora B")));
    const QString t = LectorPdf(UltimoPdf()).texto(1);
    EXPECT_TRUE(t.contains(QStringLiteral("Ana")) && t.contains(QStringLiteral("Beto"))) << t.toStdString();

    // The folder's own variant stays in "REPORTES".
    test::answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Estandar||"), false});
    // The same variables are passed again, still holding 99Prueba1, TMP and 2, so the selection
    // must overwrite all three. Type 1 is what a file without TipoInforme gives.
    ASSERT_TRUE(Reportes::SeleccionarReporte(destino, QStringLiteral("99Prueba"), nombre, tipo, folder, QString(), xls, items));
    EXPECT_EQ(nombre, QStringLiteral("99Prueba"));
    EXPECT_EQ(folder, QStringLiteral("REPORTES"));
    EXPECT_EQ(tipo, 1);
}

// The header is recognised by two texts: "prueba" from the report's title and "Almacen" from the
// company block. "renglon" belongs to the body and must be printed in each case, so a missing
// header cannot be mistaken for an empty page.
TEST_F(VariantesDbTest, HeaderStyleThreeFollowsTheDocumentTypesMostrar) {
    Archivo(QStringLiteral("Reportes/ENCAB3.ini"),
            "[General]\r\nVersion=3.5\r\nTitulo=Encabezado de prueba\r\nEstiloEncabezado=3\r\nVerEncab=True\r\n"
            "Numeracion=True\r\nOrigenDatos=RS1\r\nIzq=10\r\nSup=30\r\n[Seccion1]\r\nCampo1=Detalle; Detalle; 0; 60\r\n");
    // Builds the one-row document; an empty Variant as `tipo` leaves it without a document type.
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
    // Puts the companies' recordset back on whatever way the test ends, including the return of a
    // failed ASSERT.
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
    // The order matters. The second case sets FV to -1 and the last sets it to 0 again; that 0 is
    // what the renamed column must still hold after the loop. The last case also shows that the 0
    // of FV does not touch a document without a type.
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
        ASSERT_FALSE(UltimoPdf().isEmpty());
        const QString t = LectorPdf(UltimoPdf()).texto(1);
        EXPECT_TRUE(t.contains(QStringLiteral("renglon"))) << t.toStdString();
        // Compared for equality, so a header that appears where it should be hidden fails just
        // like one that is missing.
        EXPECT_EQ(t.contains(QStringLiteral("prueba")), c.encabezado) << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("Almacen")), c.encabezado) << t.toStdString();
    }

    // An older database still calls the column `Mstrar`: the first such run renames it.
    raw.exec(QStringLiteral("ALTER TABLE comprobantes CHANGE COLUMN Mostrar Mstrar tinyint(1) DEFAULT '0'"));
    // The column carries the old name at this point, so this run has to rename it before it can
    // read the rule for FV.
    TsrImpresora imp;
    imp.GenRpt(QStringLiteral("ENCAB3"), datos(Variant(QStringLiteral("FV"))), 1, QStringLiteral("Reportes"));
    EXPECT_TRUE(ed_->ExisteCampo(QStringLiteral("comprobantes"), QStringLiteral("Mostrar")));
    EXPECT_FALSE(ed_->ExisteCampo(QStringLiteral("comprobantes"), QStringLiteral("Mstrar")));
    EXPECT_FALSE(LectorPdf(UltimoPdf()).texto(1).contains(QStringLiteral("prueba")));  // the renamed column kept its 0
}

}  // namespace
