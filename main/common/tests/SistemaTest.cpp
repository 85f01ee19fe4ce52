// INI and resource access, photos, stored mail passwords, shortcuts and per-cent fields.
#include "BarraEstado.h"
#include "Cifrar.h"
#include "FicherosINI.h"
#include "GeneralBD.h"
#include "GeneralPRG.h"
#include "Porcentaje.h"
#include "ProgramFolder.h"
#include "Provisional.h"
#include "RegionalSettings.h"
#include "mFotos.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <TestSupport.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

using namespace telvar;

namespace {

TEST(FicherosINI, LeerYEscribir) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("vbTelvarMnu.ini"));
    // The file does not exist yet, so the default comes back, turned from a number into text.
    EXPECT_EQ(FicherosINI::LeerINI(ini, QStringLiteral("CN1"), QStringLiteral("Puerto"), Variant(3306)), QStringLiteral("3306"));
    FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("Host"), Variant(QStringLiteral("127.0.0.1")));
    FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("Largo"), Variant(QString(300, u'x')));
    // Section and key are found whatever their letter case: written as CN1 and Host, read as cn1
    // and HOST.
    EXPECT_EQ(FicherosINI::LeerINI(ini, QStringLiteral("cn1"), QStringLiteral("HOST")), QStringLiteral("127.0.0.1"));
    // A read gives at most 255 characters, so the 300 written come back cut short.
    EXPECT_EQ(FicherosINI::LeerINI(ini, QStringLiteral("CN1"), QStringLiteral("Largo")).size(), 255);
    EXPECT_EQ(FicherosINI::LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("Host"), Variant(QStringLiteral("x"))), QStringLiteral("x"));
}

TEST(Provisional, RecursosPorTipoYNombreEnCualquierCaso) {
    // Filled beforehand, so that a failed lookup can be seen to leave the caller's buffer as it
    // was.
    QByteArray datos("sin tocar");
    EXPECT_TRUE(Provisional::LeerRecursoBytes(datos, QStringLiteral("version"), QStringLiteral("CONFIGAPP")));
    // The bytes come as stored, with the UTF-8 byte order mark in front; the text read further
    // down starts at the bracket, without the mark.
    EXPECT_TRUE(datos.startsWith("\xEF\xBB\xBF[VERSION]"));
    QByteArray otro("sin tocar");
    EXPECT_FALSE(Provisional::LeerRecursoBytes(otro, QStringLiteral("NOEXISTE"), QStringLiteral("CONFIGAPP")));
    EXPECT_EQ(otro, QByteArray("sin tocar"));
    EXPECT_FALSE(Provisional::LeerRecursoBytes(otro, QStringLiteral("VERSION"), QStringLiteral("NOTIPO")));
    EXPECT_TRUE(Provisional::LeerRecursoTexto(QStringLiteral("VERSION"), QStringLiteral("configapp"), 64).startsWith(QStringLiteral("[VERSION]")));
    // Name without its extension; Windows-1252 text keeps "¬".
    EXPECT_EQ(Provisional::LeerRecursoTexto(QStringLiteral("12rsmenu"), QStringLiteral("Vistas")),
              QStringLiteral("[VISTA]\r\nSQL = SELECT 1¬2\r\n[FINSECCION]\r\n"));
    EXPECT_EQ(Provisional::LeerRecursoTexto(QStringLiteral("x"), QStringLiteral("VISTAS")), QString());
}

// Names told apart only by their case: the first in the folder's order, a whole name before a
// name without its extension, at every lookup as at the first.
TEST(Provisional, UnNombreEnVariosCasosEsElPrimeroDeLaCarpeta) {
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        EXPECT_EQ(Provisional::LeerRecursoTexto(QStringLiteral("DOBLE.TXT"), QStringLiteral("vistas")), QStringLiteral("mayuscula"));
        EXPECT_EQ(Provisional::LeerRecursoTexto(QStringLiteral("doble.txt"), QStringLiteral("Vistas")), QStringLiteral("mayuscula"));
        EXPECT_EQ(Provisional::LeerRecursoTexto(QStringLiteral("Doble"), QStringLiteral("VISTAS")), QStringLiteral("entera"));
        EXPECT_EQ(Provisional::RutaRecurso(QStringLiteral("12RSMENU"), QStringLiteral("vistas")), QStringLiteral(":/recursos/VISTAS/12RsMenu.txt"));
        // A name must match whole or without its whole extension; a piece of the extension, .tx
        // for .txt, finds nothing.
        EXPECT_EQ(Provisional::RutaRecurso(QStringLiteral("12RsMenu.tx"), QStringLiteral("vistas")), QString());
    }
}

// Takes the installation key through its three sources in rising priority: the built-in default,
// the key file, then the setting. Both environment variables point into the temporary folder, so a
// key kept on the machine plays no part.
TEST(Cifrar, ClaveDeCorreoConLaClaveDeLaInstalacion) {
    QTemporaryDir dir;
    qputenv("TELVAR_INSTALL_SETTINGS", dir.filePath(QStringLiteral("instalacion.ini")).toUtf8());
    const QString archivo = dir.filePath(QStringLiteral("sub/clave.key"));
    qputenv("TELVAR_MAIL_KEY_FILE", archivo.toUtf8());

    // Neither setting nor key file: the default key, so passwords stored with it read.
    Cifrar::FijarClaveInstalacion(QString());
    EXPECT_EQ(Cifrar::ClaveInstalacion(), QStringLiteral("TelvarSQ"));
    // A stored password has two hexadecimal digits per character: 0x35 ^ 0x54 ("T") = 0x61, which
    // is "a".
    EXPECT_EQ(Cifrar::DescifrarClave(QStringLiteral("35")), QStringLiteral("a"));  // "a" ^ "T"
    // Falling back to the default key must not create the key file.
    EXPECT_FALSE(QFile::exists(archivo));

    // The key file of an earlier installation still decrypts what was stored with it.
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ABCDEFGH");
    f.close();
    // Setting an empty key makes the next use look the key up again, and now the file is there to
    // be found.
    Cifrar::FijarClaveInstalacion(QString());
    // Pair k is combined with key character ((k - 1) mod 8) + 1: "A" ^ 0x20 = 0x61.
    EXPECT_EQ(Cifrar::DescifrarClave(QStringLiteral("20")), QStringLiteral("a"));
    EXPECT_EQ(Cifrar::DescifrarClave(QString()), QString());
    const QString secreto = QStringLiteral("contraseña123");  // more than 8 characters: the key repeats
    const QString cifrada = Cifrar::CifrarClave(secreto);
    // The 13 characters give 26 digits. The "ñ" takes one pair like the rest, so the length counts
    // characters and not UTF-8 bytes.
    EXPECT_EQ(cifrada.size(), 2 * secreto.size());
    EXPECT_EQ(Cifrar::DescifrarClave(cifrada), secreto);
    // 17 digits are 8 whole pairs and one digit over, which makes the ninth character.
    EXPECT_EQ(Cifrar::DescifrarClave(cifrada.left(17)).size(), 9);  // an odd length reads its last digit alone

    // The setting wins, and saving the key writes the setting.
    Cifrar::FijarClaveInstalacion(QStringLiteral("12345678"), true);
    // The key file still holds ABCDEFGH here, so getting 12345678 back shows both that the setting
    // was saved and that it comes before the file.
    Cifrar::FijarClaveInstalacion(QString());
    EXPECT_EQ(Cifrar::ClaveInstalacion(), QStringLiteral("12345678"));
    EXPECT_EQ(Cifrar::DescifrarClave(Cifrar::CifrarClave(secreto)), secreto);

    Cifrar::FijarClaveInstalacion(QString());
    // The environment belongs to the whole process: left set, these would send later tests to a
    // folder deleted with this one.
    qunsetenv("TELVAR_MAIL_KEY_FILE");
    qunsetenv("TELVAR_INSTALL_SETTINGS");
}

TEST(Cifrar, Atajos) {
    const struct { char tecla; int barra; int items; } casos[] = {
        {'Y', 8, 9}, {'I', 11, 255}, {'B', 9, 11}, {'Z', 255, 255}, {'P', 0, 0}, {'G', 7, 7},
    };
    for (const auto& c : casos) {
        // One letter has two separate numbers, picked by the second argument: "Y" gives 8 without
        // it and 9 with 2.
        EXPECT_EQ(Cifrar::BuscarAtajo(c.tecla), c.barra) << c.tecla;
        EXPECT_EQ(Cifrar::BuscarAtajo(c.tecla, 2), c.items) << c.tecla;
    }
}

TEST(GeneralBD, FiltrosYRegionales) {
    BarraEstado barra(2);
    // AplicarFiltro is given no bar; it reports through the one registered here.
    GeneralPRG::RegistrarBarraEstado(&barra);
    EXPECT_EQ(GeneralBD::AplicarFiltro(QStringLiteral("contiene")), 7);
    EXPECT_EQ(GeneralBD::AplicarFiltro(QStringLiteral("Igual")), 4);
    // An unknown filter name gives 0 and leaves its message in panel 1 of the registered bar.
    EXPECT_EQ(GeneralBD::AplicarFiltro(QStringLiteral("Parecido")), 0);
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("Hay un error en la aplicación de un filtro"));
    // The bar is local to this test, so the registration must end before it is destroyed, or a
    // later message would go to a dead object.
    GeneralPRG::RegistrarBarraEstado(nullptr);

    RegionalSettings::setCurrent(RegionalSettings::colombia());
    EXPECT_EQ(GeneralBD::InfoRegional(14), QStringLiteral(","));
    EXPECT_EQ(GeneralBD::InfoRegional(29), QStringLiteral("/"));
    EXPECT_EQ(GeneralBD::InfoRegional(31).toUpper(), QStringLiteral("DD/MM/YYYY"));
    // A copy with only the decimal separator changed: item 14 must follow the settings current at
    // the time of the call, not those of the first one.
    RegionalSettings us = RegionalSettings::colombia();
    us.decimalSeparator = QStringLiteral(".");
    RegionalSettings::setCurrent(us);
    EXPECT_EQ(GeneralBD::InfoRegional(14), QStringLiteral("."));
    // The current settings are shared by the whole process, so the change is put back for the
    // tests that follow.
    RegionalSettings::setCurrent(RegionalSettings::colombia());

    QString serial;
    GeneralBD::SerialDisco(serial);
    bool ok = false;
    // The serial differs on each machine, so only its form is checked: a decimal number that fits
    // an int. An empty text would fail too.
    serial.toInt(&ok);
    EXPECT_TRUE(ok) << serial.toStdString();
}

TEST(Porcentaje, EntrarYSalirNoCambiaElValor) {
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    // 0.005 is the delicate one: it is 0,5 per cent, yet a typed "0,5" means the fraction 0.5, so
    // leaving the field with its own editing text must not be taken that way.
    for (const char* f : {"0.16", "0.005", "1.5", "0.125", "0"}) {
        Porcentaje p(*Decimal::parse(QString::fromUtf8(f)));
        // Three rounds on the same object, so that a small drift at each entry and exit would add
        // up and show.
        for (int vuelta = 0; vuelta < 3; ++vuelta) EXPECT_TRUE(p.AlSalir(p.TextoEdicion()));
        EXPECT_EQ(p.Fraccion(), *Decimal::parse(QString::fromUtf8(f))) << f;
    }
    Porcentaje p(*Decimal::parse(QStringLiteral("0.16")));
    EXPECT_EQ(p.TextoEdicion(), QStringLiteral("16"));
    EXPECT_EQ(p.TextoMostrado(), QStringLiteral("16,00%"));
    // A typed number of 1 or more is a percentage; below 1, the fraction itself.
    const struct {
        const char* tecleado;
        const char* fraccion;
    } tecleados[] = {{"10", "0.1"}, {"0,1", "0.1"}, {"0,5", "0.5"}, {"1", "0.01"}, {"12,5%", "0.125"}, {"100", "1"},
                     {"0", "0"},    {"-5", "-0.05"}};
    // "1" is the boundary: it gives 1 / 100 = 0.01, while "0,5" stays 0.5. The size decides and
    // not the sign, as -5 is below 1 and still gives -0.05. The comma is the decimal separator of
    // the settings put above.
    for (const auto& t : tecleados) {
        EXPECT_TRUE(p.AlSalir(QString::fromUtf8(t.tecleado))) << t.tecleado;
        EXPECT_EQ(p.Fraccion(), *Decimal::parse(QString::fromUtf8(t.fraccion))) << t.tecleado;
    }
    EXPECT_TRUE(p.AlSalir(QStringLiteral("12,5%")));
    // Text that is no number is refused, and the fraction keeps the 0.125 of the line before.
    EXPECT_FALSE(p.AlSalir(QStringLiteral("doce")));
    EXPECT_EQ(p.Fraccion(), *Decimal::parse(QStringLiteral("0.125")));
}

// A window with a frame and four photo boxes, wired into the host that the mFotos functions work
// on. The window owns the frame and the frame owns the boxes, so the host's plain pointers need no
// deleting.
class Fotos : public ::testing::Test {
protected:
    void SetUp() override {
        ventana.resize(800, 600);
        marco = new QWidget(&ventana);
        marco->setGeometry(400, 10, 380, 500);
        for (int i = 0; i < 4; ++i) {
            host.ImgProd[i] = new QLabel(marco);
            // Boxes are 80 wide and start every 90 pixels: box 1 is at 8 + 90 = 98, where
            // AgrandarYVolver expects it back.
            host.ImgProd[i]->setGeometry(8 + i * 90, 16, 80, 80);
        }
        host.ventana = &ventana;
        host.fraFotos = marco;
        // Comes last, when frame and boxes have their geometry: what is recorded here is the place
        // of rest that ClickFoto returns them to.
        mFotos::TomarPosiciones(host);
    }
    // A real picture, since the loaders have to decode it. An ASSERT that fails here leaves only
    // this helper; the calling test goes on.
    static void jpg(const QString& path) {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(path, "JPG"));
    }
    // The boxes' tags once the background has put them as `esperadas` (or after 5 s): "NONE" or
    // `foto` (each box's file, shown as "IMG").
    QString Esperar(const char* esperadas, const QString& foto = QString()) {
        QString t;
        QElapsedTimer reloj;
        reloj.start();
        do {
            // Photos loaded in the background reach the boxes through the event loop, so waiting
            // without running events would never see them.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            t.clear();
            for (QLabel* l : host.ImgProd) {
                const QString tag = l->property("Tag").toString();
                // With a `foto` given, a box holding some other file contributes that file's path,
                // so the failed comparison shows what was loaded. Without one, whatever is not
                // NONE counts as a picture.
                t += (tag == u"NONE" ? QStringLiteral("NONE") : foto.isEmpty() || tag == foto ? QStringLiteral("IMG") : tag) + u' ';
            }
            t = t.trimmed();
        } while (t != QString::fromUtf8(esperadas) && reloj.elapsed() < 5000);
        // After the time limit this is the last state seen, and the caller's comparison fails
        // showing it.
        return t;
    }
    QWidget ventana;
    QWidget* marco = nullptr;
    FotosHost host;
};

TEST_F(Fotos, CargaLasCuatroFotosSinImportarMayusculas) {
    QTemporaryDir dir;
    jpg(dir.filePath(QStringLiteral("ABC-1.JPG")));
    jpg(dir.filePath(QStringLiteral("abc-3.jpg")));
    // There are only four boxes, for photos 1 to 4: number 5 must not turn up in any of them.
    jpg(dir.filePath(QStringLiteral("abc-5.jpg")));
    // The code comes with spaces around it and in lower case, and the folder ends in a backslash;
    // all of it must still lead to the files.
    mFotos::CargarFoto(QStringLiteral("  abc "), host, dir.path() + QStringLiteral("\\"));
    const char* tags[] = {"IMG", "NONE", "IMG", "NONE"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(host.ImgProd[i]->property("Tag").toString(), QString::fromUtf8(tags[i])) << i;
        // Box i shows photo i + 1, so boxes 0 and 2 have ABC-1 and abc-3, and the odd ones stay
        // without a picture.
        EXPECT_EQ(host.ImgProd[i]->pixmap().isNull(), i % 2 == 1) << i;
    }
    // The path returned carries the name as it is on disk, not as it was asked for.
    EXPECT_EQ(mFotos::RutaFoto(QStringLiteral("abc"), 1, dir.path()), dir.filePath(QStringLiteral("ABC-1.JPG")));
    ProgramFolder::setPath(dir.path());
    // Without a folder, the photos are looked for in Imagenes under the program folder; the result
    // ends in a slash whether or not the folder given did.
    EXPECT_EQ(mFotos::CarpetaFotos(QString()), dir.path() + QStringLiteral("/Imagenes/"));
    EXPECT_EQ(mFotos::CarpetaFotos(dir.path()), mFotos::CarpetaFotos(dir.path() + u'/'));
    QDir(dir.path()).mkpath(QStringLiteral("empresa2026/fotosmini"));
    jpg(dir.filePath(QStringLiteral("empresa2026/fotosmini/abc-1.jpg")));
    EXPECT_EQ(mFotos::RutaMiniatura(QStringLiteral("ABC"), QStringLiteral("empresa2026")),
              dir.filePath(QStringLiteral("empresa2026/fotosmini/abc-1.jpg")));
    // The program folder is shared state and this one is about to be deleted.
    ProgramFolder::setPath(QString());
}

TEST_F(Fotos, LaCarpetaSeLeeDeNuevoCuandoCambia) {
    QTemporaryDir dir;
    // Asked for with a capital, while the folder made later is imagenes: it has to be found
    // despite the case.
    const QString carpeta = dir.filePath(QStringLiteral("Imagenes"));
    // The folders as changed a day ago and `k` seconds: a listing may be kept between products.
    const auto envejecer = [&](int k) {
        // The access time is left alone and the modification time set. Each step passes a higher
        // k, so the folder's time moves by at least a second even when the steps run within the
        // same one.
        const timespec t[2] = {{0, UTIME_OMIT}, {time(nullptr) - 86400 + k, 0}};
        // The parent is included because a subfolder appearing changes the parent's time. Until
        // imagenes exists its call just fails, which does no harm.
        for (const QString& c : {dir.path(), dir.filePath(QStringLiteral("imagenes"))})
            utimensat(AT_FDCWD, QFile::encodeName(c).constData(), t, 0);
    };
    const auto tags = [&] {
        mFotos::CargarFoto(QStringLiteral("abc"), host, carpeta);
        QString t;
        for (int i = 0; i < 4; ++i) t += host.ImgProd[i]->property("Tag").toString() + u' ';
        return t.trimmed();
    };
    // The same in the background into empty boxes, first: a listing kept that finds no photo
    // answers without the reader, one of a folder changed since is not trusted.
    const auto fondo = [&](const char* esperadas) {
        // Emptied by hand, so a photo seen afterwards can only come from this background call and
        // not from an earlier step.
        for (QLabel* l : host.ImgProd) {
            l->clear();
            l->setProperty("Tag", QStringLiteral("NONE"));
        }
        mFotos::CargarFotosFondo(QStringLiteral("abc"), host, carpeta);
        return Esperar(esperadas);
    };
    envejecer(1);
    // The folder does not exist yet; that is no error, just four empty boxes.
    EXPECT_EQ(tags(), "NONE NONE NONE NONE");
    EXPECT_EQ(fondo("NONE NONE NONE NONE"), "NONE NONE NONE NONE");
    // The folder comes in another letter case with a photo; another comes; one goes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("imagenes")));
    jpg(dir.filePath(QStringLiteral("imagenes/ABC-2.JPG")));
    envejecer(2);
    // The background goes before the direct load: the other way round, the direct load could renew
    // the listing and the background would not meet the old one.
    EXPECT_EQ(fondo("NONE IMG NONE NONE"), "NONE IMG NONE NONE");
    EXPECT_EQ(tags(), "NONE IMG NONE NONE");
    jpg(dir.filePath(QStringLiteral("imagenes/Abc-4.jpg")));
    envejecer(3);
    EXPECT_EQ(tags(), "NONE IMG NONE IMG");
    // Renamed and not deleted: the file is still in the folder, but x.jpg is no longer a photo of
    // this product.
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("imagenes/ABC-2.JPG")), dir.filePath(QStringLiteral("imagenes/x.jpg"))));
    envejecer(4);
    EXPECT_EQ(tags(), "NONE NONE NONE IMG");
    // Emptied, listed, and a photo comes to the folder kept as empty.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("imagenes/Abc-4.jpg"))));
    envejecer(5);
    EXPECT_EQ(tags(), "NONE NONE NONE NONE");
    EXPECT_EQ(fondo("NONE NONE NONE NONE"), "NONE NONE NONE NONE");
    jpg(dir.filePath(QStringLiteral("imagenes/abc-3.jpg")));
    envejecer(6);
    EXPECT_EQ(fondo("NONE NONE IMG NONE"), "NONE NONE IMG NONE");
}

// In the background: a product's photos show, the next product's absence clears them, and a
// product without photos leaves empty boxes empty.
TEST_F(Fotos, EnSegundoPlanoUnProductoSinFotosVaciaLasCajas) {
    QTemporaryDir dir;
    jpg(dir.filePath(QStringLiteral("abc-2.jpg")));
    const auto esperar = [&](const char* tags) { return Esperar(tags, dir.filePath(QStringLiteral("abc-2.jpg"))); };
    // The boxes start empty and the product has no photos, so nothing should change.
    mFotos::CargarFotosFondo(QStringLiteral("xyz"), host, dir.path());
    EXPECT_EQ(esperar("NONE NONE NONE NONE"), "NONE NONE NONE NONE");
    mFotos::CargarFotosFondo(QStringLiteral("abc"), host, dir.path());
    EXPECT_EQ(esperar("NONE IMG NONE NONE"), "NONE IMG NONE NONE");
    EXPECT_FALSE(host.ImgProd[1]->pixmap().isNull());
    mFotos::CargarFotosFondo(QStringLiteral("xyz"), host, dir.path());
    EXPECT_EQ(esperar("NONE NONE NONE NONE"), "NONE NONE NONE NONE");
    // The picture itself must go as well as the tag, or the previous product's photo would stay in
    // view.
    EXPECT_TRUE(host.ImgProd[1]->pixmap().isNull());
    bool listo = false;
    // The callback writes to a local variable, so the loop below keeps the test alive until it has
    // run or five seconds have passed.
    mFotos::CargarFotosFondo(QStringLiteral("xyz"), host, dir.path(), [&] { listo = true; });
    QElapsedTimer reloj;
    reloj.start();
    while (!listo && reloj.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(listo);  // what waits for the photos is told even when there are none
}

TEST_F(Fotos, AgrandarYVolver) {
    // Box 1 moves to the left edge of the row, x = 8, and grows from 80 to 360 pixels wide.
    mFotos::ClickFoto(1, host);  // enlarge in the frame
    EXPECT_EQ(host.ImgProd[1]->geometry(), QRect(8, 16, 360, 346));
    // The width tells the second click from the first: at 15 twips per pixel, 360 pixels are the
    // 5400 twips.
    mFotos::ClickFoto(1, host);  // 5400 twips wide: back to rest
    EXPECT_EQ(host.ImgProd[1]->geometry(), QRect(98, 16, 80, 80));
    EXPECT_EQ(marco->geometry(), QRect(400, 10, 380, 500));
    // Frame and box 2 both fill the 800 x 600 window.
    mFotos::AjustarFotos(0, 2, host);
    EXPECT_EQ(marco->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(host.ImgProd[2]->geometry(), QRect(0, 0, 800, 600));
    // From the full window a click goes back one step only: the frame returns to its place, but
    // the box stays enlarged at 360 and not at its resting 80.
    mFotos::ClickFoto(2, host);
    EXPECT_EQ(marco->geometry(), QRect(400, 10, 380, 500));
    EXPECT_EQ(host.ImgProd[2]->width(), 360);
}

}  // namespace
