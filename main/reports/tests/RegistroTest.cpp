// Record printing read back from the printed PDF: picture columns (a shrunk photo with its
// caption, or the value as text when the photo is missing) and the stamp on annulled vouchers.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "AdoEnums.h"
#include "Fields.h"
#include "ReportesPrueba.h"
#include "SesionPrg.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::reports;
using telvar::reports::testing::ImpresorasPrueba;
using telvar::test::LectorPdf;
using telvar::test::Palabra;

namespace {

class RegistroTest : public ::testing::Test {
protected:
    void SetUp() override {
        TsrSistemaArchivos::setRutaApp(tmp_.path());
        QDir(tmp_.path()).mkpath(QStringLiteral("Reportes"));
        QDir(tmp_.path()).mkpath(QStringLiteral("Fotos"));
        fotos_ = Sesion().rutaFotos;
        Sesion().rutaFotos = tmp_.filePath(QStringLiteral("Fotos"));
        impresoras_ = std::make_unique<ImpresorasPrueba>(tmp_.filePath(QStringLiteral("salida")));
        reportctl::RegistrarTsrPrinterCOM();
        ctl_ = std::make_unique<reportctl::TsrPrinterCOM>();
        TsrImpresora::InstalarControl([this] { return ctl_.get(); });
    }
    void TearDown() override {
        TsrImpresora::InstalarControl(nullptr);
        Sesion().rutaFotos = fotos_;
    }

    void Definicion(const QString& clave, const QString& texto) {
        QFile f(tmp_.filePath(QStringLiteral("Reportes/") + clave + QStringLiteral(".ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    static RecordsetPtr Tabla(const QStringList& nombres, const QList<int>& tipos, const QList<QList<Variant>>& filas) {
        auto rs = Recordset::create();
        for (int i = 0; i < nombres.size(); ++i) rs->Fields().Append(nombres[i], tipos[i], tipos[i] == adVarChar ? 100 : 0);
        rs->setLockType(adLockOptimistic);
        rs->Open();
        for (const auto& f : filas) rs->AddNew(nombres, f);
        rs->MoveFirst();
        return rs;
    }

    // Prints the report on the current printer and reads the PDF back.
    LectorPdf Imprimir(const QString& clave, const RecordsetPtr& rs, TsrImpresora& imp) {
        imp.GenRpt(clave, rs, 1, QStringLiteral("Reportes"));
        const QStringList l = impresoras_->archivos();
        return LectorPdf(l.isEmpty() ? QString() : l.last());
    }

    QTemporaryDir tmp_;
    QString fotos_;
    std::unique_ptr<ImpresorasPrueba> impresoras_;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl_;
};

// Dark anywhere in the 3 x 3 pixels around the twips of a page drawn at 144 dpi (10 twips a pixel).
bool Oscuro(const QImage& img, double x, double y) {
    const int cx = static_cast<int>(x / 10), cy = static_cast<int>(y / 10);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(img.pixel(cx + dx, cy + dy)) < 128) return true;
    return false;
}

TEST_F(RegistroTest, APictureColumnShowsThePhotoWithItsCaptionOrTheValueWhenThePhotoIsMissing) {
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
    const LectorPdf pdf = Imprimir(QStringLiteral("FOTOS"), rs, imp);
    ASSERT_TRUE(pdf.valido());
    ASSERT_EQ(pdf.paginas(), 1);
    const double lado = 30 * 56.7;

    // The photo: its caption (the value upper-cased) sits at the foot of the picture, centred.
    const Palabra* p1 = pdf.buscar(1, QStringLiteral("P1"));
    ASSERT_NE(p1, nullptr) << pdf.texto(1).toStdString();
    EXPECT_NEAR((p1->x + p1->derecha()) / 2, 567 + lado / 2, 60);
    const double arriba = p1->y + 170.1 - lado;  // the top of the row
    const QImage img = pdf.imagen(1, 144);
    EXPECT_TRUE(Oscuro(img, 567 + lado / 2, arriba + lado / 3));
    EXPECT_FALSE(Oscuro(img, 567 + lado + 400, arriba + lado / 3));  // nothing right of the cell
    // The amount of the same row stands at the row's top, not under the picture.
    const Palabra* monto1 = pdf.buscar(1, QStringLiteral("1500"));
    ASSERT_NE(monto1, nullptr) << pdf.texto(1).toStdString();
    EXPECT_LT(monto1->y, arriba + 300);

    // A missing photo prints the value upper-cased as text, in a row that starts below the picture.
    const Palabra* p2 = pdf.buscar(1, QStringLiteral("P2"));
    ASSERT_NE(p2, nullptr);
    EXPECT_GT(p2->y, p1->y);
    EXPECT_NEAR(p2->x, 567 + 56.7, 40);  // left-aligned in its cell
    EXPECT_FALSE(Oscuro(img, 567 + lado / 2, p2->y + 400));
    EXPECT_EQ(pdf.buscar(1, QStringLiteral("p2")), nullptr);
}

TEST_F(RegistroTest, AnnulledVouchersAreStampedOnlyWhenTheSectionGroupsByTransaction) {
    struct Caso {
        const char* grupo;
        bool columna;  // the data carries "ANULADO"
        int sellos;
    };
    const Caso casos[] = {{"IdTransaccion", true, 1}, {"idtransaccion", true, 1}, {"Detalle", true, 0}, {"IdTransaccion", false, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.grupo) + (c.columna ? " with ANULADO" : " without ANULADO"));
        Definicion(QStringLiteral("ANULA"),
                   QStringLiteral("[General]\nVersion=3.5\nOrigenDatos=RS1\nIzq=10\nSup=20\n[Seccion1]\nEstilo=1\n"
                                  "Ancho=150\nAgruparPor=%1\nEtiqetas=0\n"
                                  "Campo1=IdTransaccion; Comprobante; 0; 40; ; ; 0; 0\n"
                                  "Campo2=Detalle; Detalle; 0; 60; ; ; 450; 0\n")
                       .arg(QString::fromLatin1(c.grupo)));
        QStringList nombres{QStringLiteral("IdTransaccion"), QStringLiteral("Detalle")};
        QList<int> tipos{adVarChar, adVarChar};
        QList<QList<Variant>> filas{{Variant(QStringLiteral("T1")), Variant(QStringLiteral("primero"))},
                                    {Variant(QStringLiteral("T2")), Variant(QStringLiteral("segundo"))}};
        if (c.columna) {
            nombres << QStringLiteral("ANULADO");
            tipos << adBoolean;
            filas[0] << Variant(true);
            filas[1] << Variant(false);
        }
        TsrImpresora imp;
        const LectorPdf pdf = Imprimir(QStringLiteral("ANULA"), Tabla(nombres, tipos, filas), imp);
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

}  // namespace
