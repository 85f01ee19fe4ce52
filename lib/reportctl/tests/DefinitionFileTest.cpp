// Loading report definitions: the file, its sections and the cache of loaded reports.
#include "Cp1252.h"
#include "ProgramFolder.h"
#include "ReportSettings.h"
#include "Secciones.h"
#include "VbError.h"
#include "cReportes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "ErrorOf.h"

#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::reportctl;

namespace {

class DefinitionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ProgramFolder::path();
        ProgramFolder::setPath(dir_.path());
        QDir(dir_.path()).mkdir(QStringLiteral("Reportes"));
        QDir(dir_.path()).mkdir(QStringLiteral("TMP"));
        ReportSettings::setModoDepuracion(false);
        ReportSettings::setFolderRpt(QString(dir_.path()).replace(u'/', u'\\') + QStringLiteral("\\Reportes"));
        ReportSettings::setFechaSesion(0);
    }
    void TearDown() override {
        ProgramFolder::setPath(saved_);
        ReportSettings::setModoDepuracion(false);
    }
    // A definition in Windows-1252 with CR LF, as stored files are.
    void write(const QString& key, const QString& text, const QString& folder = QStringLiteral("Reportes")) {
        QFile f(dir_.path() + u'/' + folder + u'/' + key + QStringLiteral(".ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1252::encode(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
    }
    std::shared_ptr<cReporte> load(const QString& key) {
        cReportes rs;
        QString folder = QStringLiteral("Reportes");
        return rs.Add(key, folder);
    }
    QTemporaryDir dir_;
    QString saved_;
};

TEST_F(DefinitionFileTest, MissingFileLoadsDefaults) {
    auto r = load(QStringLiteral("NOHAY"));
    EXPECT_EQ(r->Version, QStringLiteral("1.X"));
    EXPECT_EQ(r->OrigenDatos()->TipoOrigen, QStringLiteral("VIEW"));
    EXPECT_EQ(r->OrigenDatos()->IdxLlave, 255);
    EXPECT_EQ(r->FuenteName, QStringLiteral("Arial"));
    EXPECT_EQ(r->FuenteSize, 12);
    EXPECT_EQ(r->Font, QStringLiteral("F1"));
    EXPECT_EQ(r->TipoInforme, 1);
    EXPECT_EQ(r->Papel, 1);
    EXPECT_EQ(r->Orientacion, QStringLiteral("Vertical"));
    EXPECT_TRUE(r->Numeracion);
    EXPECT_EQ(r->CantSecciones, 1);
    EXPECT_EQ(r->MargenIzq, 0);
    EXPECT_FLOAT_EQ(r->MargenSup, 1701);  // the skeleton's 30 mm
    EXPECT_FLOAT_EQ(r->MargenInf, 1701);
    EXPECT_EQ(r->Fuentes()->Count(), 1);
    EXPECT_EQ(r->Fuentes()->Item(1)->Nombre, QStringLiteral("Arial"));
    ASSERT_EQ(r->Secciones()->Count(), 1);
    EXPECT_EQ(r->Secciones()->Item(1)->Campos()->Count(), 0);
    EXPECT_EQ(r->EncabezadoPag()->Count(), 0);
    EXPECT_EQ(r->cDocumento(), nullptr);
}

TEST_F(DefinitionFileTest, GeneralKeysWithTheirKinds) {
    write("VENTAS",
          "[General]\n"
          "Version=3.5\n"
          "Titulo=\"Ventas del día\"\n"
          "Sup=20\nIzq=10\nInf=15,5\n"
          "Numeracion=Falso\nVerEncab=Verdadero\nVerPie=0\n"
          "Tamaño=9\n"
          "TipoOrigen=RS1\nIdxLlave=2\n"
          "NumeroDeSecciones=0\n"
          "Titulo=segundo\n");
    auto r = load(QStringLiteral("ventas"));
    EXPECT_EQ(r->Version, QStringLiteral("3.5"));
    EXPECT_EQ(r->Titulo, QStringLiteral("Ventas del día"));
    EXPECT_FLOAT_EQ(r->MargenSup, 1134);
    EXPECT_FLOAT_EQ(r->MargenIzq, 567);
    EXPECT_FLOAT_EQ(r->MargenInf, static_cast<float>(15.5 * 56.7));
    EXPECT_FALSE(r->Numeracion);
    EXPECT_TRUE(r->VerEncab);
    EXPECT_FALSE(r->VerPie);
    EXPECT_EQ(r->FuenteSize, 9);
    EXPECT_EQ(r->OrigenDatos()->TipoOrigen, QStringLiteral("RS1"));
    EXPECT_EQ(r->OrigenDatos()->IdxLlave, 2);
    EXPECT_EQ(r->Secciones()->Count(), 0);
}

TEST_F(DefinitionFileTest, ValuesOfTheWrongKindStopTheLoad) {
    struct Case { const char* general; int error; };
    const Case cases[] = {
        {"TipoInforme=", 13},
        {"EstiloFirmas=300", 6},
        {"Numeracion=quizas", 13},
        {"Papel=40000", 6},
    };
    for (const Case& c : cases) {
        write("MAL", QStringLiteral("[General]\n") + QString::fromUtf8(c.general) + u'\n');
        cReportes rs;
        QString folder = QStringLiteral("Reportes");
        EXPECT_EQ(errorOf([&] { rs.Add(QStringLiteral("MAL"), folder); }), c.error) << c.general;
        EXPECT_EQ(rs.Count(), 0);
    }
    write("BIEN", "[General]\nTitulo=\n");
    EXPECT_EQ(load(QStringLiteral("BIEN"))->Titulo, QString());
}

TEST_F(DefinitionFileTest, NumberedLinesRunToTheFirstGap) {
    write("LISTAS",
          "[General]\nNumeroDeSecciones=0\n"
          "[Fuentes]\nFuente2=F2; Courier; Bold\n"
          "[Encabezado]\nOrdenC=Alin; Texto\nFila1=1; Uno\nFila2=2; Dos\nFila4=0; Cuatro\n"
          "[Pie]\nOrdenC=Texto; Alin\nFila1=1; Pie\n"
          "[Objetos]\nLinea1=0; A\nLinea2=0; B\nLinea3=0; C\n"
          "[SubTotalGeneral]\nSubTotal1=3; Total; 1\nSubTotal3=4; Perdido\n");
    auto r = load(QStringLiteral("LISTAS"));
    ASSERT_EQ(r->Fuentes()->Count(), 2);
    EXPECT_EQ(r->Fuentes()->Item(1)->ID, QStringLiteral("F1"));
    EXPECT_EQ(r->Fuentes()->Item(2)->Nombre, QStringLiteral("Courier"));
    EXPECT_EQ(r->EncabezadoPag()->Count(), 2);
    EXPECT_EQ(r->EncabezadoPag()->Item(2)->Texto, QStringLiteral("Dos"));
    ASSERT_EQ(r->PiePag()->Count(), 1);
    EXPECT_EQ(r->PiePag()->Item(1)->Alin, 1);  // split by the order of [Encabezado]
    EXPECT_EQ(r->PiePag()->Item(1)->Texto, QStringLiteral("Pie"));
    EXPECT_EQ(r->EncabezadoRpt()->Count(), 3);
    EXPECT_EQ(r->PieRpt()->Count(), 3);
    ASSERT_EQ(r->SubTotal()->Count(), 1);
    EXPECT_EQ(r->SubTotal()->Item(1)->IndexC, 3);
    EXPECT_EQ(r->SubTotal()->Item(1)->Size, 12);  // the report's size

    write("F13", "[Fuentes]\nFuente1=F1; Arial\nFuente3=F3; Courier\n");
    EXPECT_EQ(load(QStringLiteral("F13"))->Fuentes()->Count(), 1);
    write("FDUP", "[Fuentes]\nFuente1=F1; Arial\nFuente2=F1; Courier\n");
    EXPECT_EQ(errorOf([&] { load(QStringLiteral("FDUP")); }), 457);
}

TEST_F(DefinitionFileTest, SubtitleTakesTheWorkingDate) {
    ReportSettings::setFechaSesion(Variant(QDate(2015, 3, 5)).cDate());
    write("SUB", "[General]\nSubTitulo=Corte {FechaProg} / {fechaprog}\n");
    EXPECT_EQ(load(QStringLiteral("SUB"))->SubTitulo, QStringLiteral("Corte 05/marzo/2015 / {fechaprog}"));
}

TEST_F(DefinitionFileTest, SectionsWithColumnsAndSubtotals) {
    write("SEC",
          "[General]\nNumeroDeSecciones=3\nFont=F2\n"
          "[Fuentes]\nFuente1=F1; Arial\nFuente2=F2; Arial; Bold\n"
          "[Seccion1]\n"
          "AgruparPor=Cliente\nEtiquetas=1\nTamaño=9\nPosicionY=20\nIdxMarcador=2\n"
          "Campo1=0; Fecha; 0; 15\nCampo2=1; Cliente; 0; 12\nCampo3=2; Valor; 1; 35; #,##0; Suma\n"
          "Campo4=3; Saldo\nCampo5=4; Nota\n"
          "SubTotal1=2; Total; 1; 35\nSubTotal3=3; Nunca\n"
          "[Seccion2]\nCampo1=0; Uno\nCampo2=1; Dos\nCampo4=3; Cuatro\n");
    auto r = load(QStringLiteral("SEC"));
    auto& secciones = *r->Secciones();
    ASSERT_EQ(secciones.Count(), 3);
    auto s1 = secciones.Item(QStringLiteral("seccion1"));
    EXPECT_EQ(s1->Campos()->Count(), 5);
    EXPECT_EQ(s1->SubTotales()->Count(), 1);
    EXPECT_EQ(s1->Campos()->Item(3)->SubTot, QStringLiteral("Suma"));
    EXPECT_EQ(s1->Campos()->Item(3)->Font, QStringLiteral("F2"));  // the report's Font
    EXPECT_EQ(s1->Campos()->Item(3)->Size, 10);                    // never the report's size
    EXPECT_EQ(s1->Ancho, 3514 + 0 + 0);  // 850, 1530, 3514: rounded at every sum (and two width-less columns)
    EXPECT_EQ(s1->NomCG, QStringLiteral("Cliente"));
    EXPECT_EQ(s1->Etiquetas, 3);  // only "Etiqetas" is read
    EXPECT_EQ(s1->FuenteSize, 9);
    EXPECT_EQ(s1->Size, 9);
    EXPECT_FLOAT_EQ(s1->PosicionY, 1134);
    EXPECT_EQ(s1->IdxMarcador, 2);
    EXPECT_EQ(s1->IdxCantCU, 4);
    EXPECT_TRUE(s1->Multilinea);
    EXPECT_EQ(s1->MaxLineas, 1);
    auto s2 = secciones.Item(2);
    EXPECT_EQ(s2->Campos()->Count(), 2);
    EXPECT_EQ(s2->FuenteSize, 0);
    EXPECT_EQ(s2->Size, 10);
    EXPECT_EQ(s2->IdxMarcador, -1);
    EXPECT_EQ(secciones.Item(3)->Campos()->Count(), 0);
    EXPECT_EQ(secciones.Item(5), nullptr);
    ReportSettings::setModoDepuracion(true);
    EXPECT_EQ(errorOf([&] { secciones.Item(5); }), 9);
}

TEST_F(DefinitionFileTest, VersionComparedAsTextChoosesTheColumnOrder) {
    struct Case { const char* version; bool byName; };
    const Case cases[] = {{"1.X", false}, {"3.5", true}, {"4.0", true}, {"10.0", false}};
    for (const Case& c : cases) {
        write("VER", QStringLiteral("[General]\nVersion=%1\n[Seccion1]\nCampo1=7; Titulo\n").arg(QString::fromUtf8(c.version)));
        auto col = load(QStringLiteral("VER"))->Secciones()->Item(1)->Campos()->Item(1);
        EXPECT_EQ(col->Nombre, c.byName ? QStringLiteral("7") : QString()) << c.version;
        EXPECT_EQ(col->IndexC, c.byName ? 0 : 7) << c.version;
    }
}

TEST_F(DefinitionFileTest, SectionAddWithoutNameReadsNothing) {
    Secciones s;
    EXPECT_EQ(s.Add(QString()), nullptr);
    EXPECT_EQ(s.AddSeccion(QStringLiteral("[Seccion1]\nCampo1=1\n[FINSECCION]")), nullptr);
    EXPECT_EQ(s.Count(), 0);
}

using cReportesTest = DefinitionFileTest;

TEST_F(cReportesTest, ReportsAreCachedByKey) {
    write("FV", "[General]\nTitulo=Factura\n");
    write("FV", "[General]\nTitulo=Temporal\n", QStringLiteral("TMP"));
    cReportes rs;
    QString reportes = QStringLiteral("REPORTES");
    auto a = rs.Add(QStringLiteral("FV"), reportes);
    write("FV", "[General]\nTitulo=Cambiado\n");
    EXPECT_EQ(rs.Add(QStringLiteral("FV"), reportes), a);
    EXPECT_EQ(rs.Add(QStringLiteral("fv"), reportes), a);
    EXPECT_EQ(a->Titulo, QStringLiteral("Factura"));
    QString tmp = QStringLiteral(" TMP ");
    EXPECT_EQ(rs.Add(QStringLiteral("FV"), tmp), a);
    EXPECT_EQ(tmp, QStringLiteral("TMP"));
    EXPECT_TRUE(rs.RutaRpt.endsWith(QStringLiteral("\\TMP")));
    EXPECT_EQ(rs.Count(), 1);

    QString none;
    write("DEF", "[General]\nTitulo=Predeterminado\n");
    EXPECT_EQ(rs.Add(QStringLiteral("DEF"), none)->Titulo, QStringLiteral("Predeterminado"));
    EXPECT_EQ(rs.RutaRpt, ReportSettings::FolderRpt());
}

TEST_F(cReportesTest, FailedLoadIsNotCached) {
    write("MAL", "[General]\nTipoInforme=x\n");
    cReportes rs;
    QString folder = QStringLiteral("Reportes");
    EXPECT_EQ(errorOf([&] { rs.Add(QStringLiteral("MAL"), folder); }), 13);
    EXPECT_EQ(rs.Count(), 0);
    write("MAL", "[General]\nTipoInforme=2\n");
    EXPECT_EQ(rs.Add(QStringLiteral("MAL"), folder)->TipoInforme, 2);
}

TEST_F(cReportesTest, EmptyEntryIsDropped) {
    cReportes rs;
    rs.store(nullptr, QStringLiteral("X"));
    std::shared_ptr<cReporte> found;
    EXPECT_FALSE(rs.ExisteObj(found, QStringLiteral("x")));
    EXPECT_EQ(rs.Count(), 0);
    EXPECT_FALSE(rs.ExisteObj(found, QStringLiteral("Y")));
}

TEST_F(cReportesTest, KeysAndFoldersStayUnderTheProgramFolder) {
    write("FV", "[General]\nTitulo=Factura\n");
    cReportes rs;
    const struct { const char* key; const char* folder; } bad[] = {
        {"..\\Reportes\\FV", "TMP"}, {"sub/FV", "Reportes"}, {"FV", "..\\otro"}, {"FV", "Reportes/../.."},
    };
    for (const auto& b : bad) {
        QString folder = QString::fromUtf8(b.folder);
        EXPECT_EQ(errorOf([&] { rs.Add(QString::fromUtf8(b.key), folder); }), 52) << b.key << " " << b.folder;
    }
    EXPECT_EQ(rs.Count(), 0);
}

TEST_F(cReportesTest, DefinitionFromText) {
    ReportSettings::setFechaSesion(Variant(QDate(2015, 3, 5)).cDate());
    cReportes rs;
    cReporte r;
    rs.Cargar(QStringLiteral("[general]\r\nVersion=3.5\r\nCopyRight=Verdadero\r\n Titulo = Cartera \r\n"
                             "SubTitulo=Al {FechaProg}\r\nSup=20\r\nFont=F2\r\nNumeroDeSecciones=2\r\n[FINSECCION]\r\n"
                             "[Fuentes]\r\nFuente1=F1; Arial\r\nFuente2=F2; Courier; Bold\r\n[FINSECCION]\r\n"
                             "[Encabezado]\r\nOrdenC=Alin; Texto\r\nFila1=1; Uno\r\n[FINSECCION]\r\n"
                             "[Pie]\r\nFila1=2; Pie\r\n[FINSECCION]\r\n"
                             "[Objetos]\r\nLinea1=0; A\r\n[FINSECCION]\r\n"
                             "[Seccion1]\r\nCampo1=0; Fecha; 0; 15\r\n[FINSECCION]\r\n"),
              r);
    EXPECT_EQ(r.Version, QString());  // neither Version nor CopyRight is read from text
    EXPECT_FALSE(r.ImprimirCopyRight);
    EXPECT_EQ(r.Titulo, QStringLiteral("Cartera"));
    EXPECT_EQ(r.SubTitulo, QStringLiteral("Al 05/marzo/2015"));
    EXPECT_FLOAT_EQ(r.MargenSup, 1134);
    EXPECT_FLOAT_EQ(r.MargenInf, 1701);
    EXPECT_EQ(r.CantSecciones, 2);
    ASSERT_EQ(r.Fuentes()->Count(), 2);
    EXPECT_EQ(r.Fuentes()->Item(2)->Nombre, QStringLiteral("Courier"));
    ASSERT_EQ(r.EncabezadoPag()->Count(), 1);
    EXPECT_EQ(r.EncabezadoPag()->Item(1)->Texto, QStringLiteral("Uno"));
    ASSERT_EQ(r.PiePag()->Count(), 1);
    EXPECT_EQ(r.PiePag()->Item(1)->Alin, 2);  // split by the order of [Encabezado]
    EXPECT_EQ(r.EncabezadoRpt()->Count(), 1);
    EXPECT_EQ(r.Secciones()->FontPred, QStringLiteral("F2"));
    EXPECT_EQ(r.Secciones()->FontSizePred, 10);
    EXPECT_EQ(r.Secciones()->Count(), 0);  // sections from text are not built

    cReporte vacio;
    rs.Cargar(QStringLiteral("[Otra]\r\nTitulo=No\r\n[FINSECCION]"), vacio);
    EXPECT_EQ(vacio.Version, QString());
    EXPECT_EQ(vacio.Titulo, QString());
    EXPECT_EQ(vacio.FuenteName, QStringLiteral("Arial"));
    EXPECT_EQ(vacio.CantSecciones, 1);
    EXPECT_FLOAT_EQ(vacio.MargenSup, 1701);
    EXPECT_EQ(vacio.Fuentes()->Count(), 1);
    EXPECT_EQ(rs.Count(), 0);

    cReporte malo;
    EXPECT_EQ(errorOf([&] { rs.Cargar(QStringLiteral("[GENERAL]\r\nPapel=40000\r\n[FINSECCION]"), malo); }), 6);
}

TEST(cReporteModel, OwnedCollectionsComeBackNew) {
    cReporte r;
    r.setPiePag(nullptr);
    r.setSecciones(nullptr);
    r.setFuentes(nullptr);
    EXPECT_EQ(r.PiePag()->Count(), 0);
    EXPECT_EQ(r.Secciones()->Count(), 0);
    EXPECT_EQ(r.Fuentes()->Count(), 0);
    EXPECT_EQ(r.EncabezadoPag()->FontPred, QStringLiteral("F1"));
    cSeccion s;
    EXPECT_EQ(s.Campos()->Count(), 0);
    s.setCampos(nullptr);
    EXPECT_EQ(s.Campos()->Count(), 0);
}

} // namespace
