// The counter's core without a window or a server: price rules on their worked examples, the
// discount limits, scanner frames, dropped photo names, the resume record, the settled
// price list and price-code expression, and the catalogue's thumbnails in a scratch folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <vector>

#include "AjustesMostrador.h"
#include "CatalogoFotos.h"
#include "CuadroImagen.h"
#include "ConfRs232.h"
#include "DisposicionMostrador.h"
#include "DocumentoMostrador.h"
#include "LectorEscaner.h"
#include "PerfilMostrador.h"
#include "ReglasPrecio.h"
#include "UserSettings.h"
#include "VbFormat.h"
#include "clsCDImage.h"
#include "mFotos.h"

using namespace telvar;
using namespace telvar::sales;

namespace {

// Takes text rather than a double so the amounts stay exact decimals. The parse result is
// dereferenced unchecked, so a text given here must be a valid number.
Decimal DecPrueba(const char* t) { return *Decimal::parse(QString::fromUtf8(t)); }
// Uses the production money format, so the message checks compare wording and amounts but do not
// pin down the format itself.
QString MonedaPrueba(const char* t) { return ReglasPrecio::Moneda(DecPrueba(t)); }

} // namespace

// Runs a table of products through Revisar. In the plain rows the minimum is price × (1 − limit),
// so 1000 at 0.1 gives 900, and the net is unit × (1 − discount). A net under the minimum is
// refused when adding, one between minimum and cost asks for authorisation, and the rest pass.
TEST(ReglasPrecio, LinesOfTheWorkedExamples) {
    // Amounts are text so that they reach Decimal unrounded. Limit and discount are fractions (0.1
    // is 10 %), and agregando tells a line being added from a change to an existing one. An empty
    // piso is allowed only where the verdict is not BajoMinimo, because it is parsed only there.
    struct Caso {
        const char* nombre;
        const char *precio, *costo;
        bool remate;
        const char *origen, *limite, *unit, *dto;
        bool agregando;
        VeredictoLinea veredicto;
        const char *minimo, *piso;  // piso: the floor of the second message (BajoMinimo)
    };
    // Some rows leave the plain formula. With price 1001 and limit 0.1 the minimum is 900.9, yet
    // 1000.4 less 10 % is 900.36 and passes because both have whole part 900. When cost exceeds
    // price the minimum is the price itself: 900 against a cost of 950 gives 900, not 810.
    // Clearance ignores the limit, so 1 % off is already refused. Without a price the cost serves
    // as minimum, but only when adding.
    const Caso casos[] = {
        {"minimum 900, net 900 added", "1000", "700", false, "NAL", "0.1", "1000", "0.1", true, VeredictoLinea::Aceptada, "900", ""},
        {"net 850 refused, floor stays 900", "1000", "700", false, "NAL", "0.1", "1000", "0.15", true, VeredictoLinea::BajoMinimo, "900", "900"},
        {"cost 950 raises the floor", "1000", "950", false, "NAL", "0.1", "1000", "0.15", true, VeredictoLinea::BajoMinimo, "900", "950"},
        {"above the minimum, below cost", "1000", "950", false, "NAL", "0.1", "1000", "0.1", true, VeredictoLinea::PedirAutorizacion, "900", ""},
        {"limit 0.2, net 850 below cost 900", "1000", "900", false, "nal", "0.2", "1000", "0.15", true, VeredictoLinea::PedirAutorizacion, "800", ""},
        {"same whole part passes", "1001", "0", false, "NAL", "0.1", "1000.4", "0.1", true, VeredictoLinea::Aceptada, "900.9", ""},
        {"cost above price: minimum is the price", "1000", "1200", false, "NAL", "0.5", "1000", "0.01", true, VeredictoLinea::BajoMinimo, "1000", "1000"},
        {"clearance keeps the list price", "1000", "100", true, "NAL", "0.5", "1000", "0.01", true, VeredictoLinea::BajoMinimo, "1000", "1000"},
        {"clearance without price takes anything", "0", "300", true, "NAL", "0.1", "0", "0", true, VeredictoLinea::Aceptada, "0", ""},
        {"no price: minimum is the cost", "0", "300", false, "NAL", "0.1", "250", "0", true, VeredictoLinea::BajoMinimo, "300", "300"},
        {"a change does not enforce the minimum", "1000", "700", false, "NAL", "0.1", "1000", "0.2", false, VeredictoLinea::Aceptada, "900", ""},
        {"no price on change: anything from 0", "0", "300", false, "NAL", "0.1", "0", "0", false, VeredictoLinea::Aceptada, "300", ""},
        {"imported products take their own limit", "1000", "0", false, "imp", "0.3", "1000", "0.3", true, VeredictoLinea::Aceptada, "700", ""},
        {"8 % off: above the minimum, below cost", "1000", "950", false, "NAL", "0.1", "1000", "0.08", true, VeredictoLinea::PedirAutorizacion, "900", ""},
        {"priced below cost sells at its price", "900", "950", false, "NAL", "0.1", "900", "0", true, VeredictoLinea::Aceptada, "900", ""},
        {"priced below cost: no discount", "900", "950", false, "NAL", "0.1", "900", "0.01", true, VeredictoLinea::BajoMinimo, "900", "900"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Built anew for each row, so the limits set for one case cannot leak into the next.
        ReglasPrecio reglas({DecPrueba("0.1"), DecPrueba("0.3")});
        // The row's limit goes in as the national one, so an imported row keeps the 0.3 given to
        // the constructor and its minimum is 700. Case is folded because the rows also spell the
        // origin in lower case, which the rules must accept as well.
        if (QString::fromUtf8(c.origen).toUpper() != u"IMP") reglas.setLimites({DecPrueba(c.limite), DecPrueba("0.3")});
        const ProductoPrecio p{DecPrueba(c.precio), DecPrueba(c.costo), c.remate, QString::fromUtf8(c.origen)};
        const RevisionLinea r = reglas.Revisar(p, DecPrueba(c.unit), DecPrueba(c.dto), c.agregando);
        EXPECT_EQ(r.veredicto, c.veredicto);
        EXPECT_EQ(r.minimo, DecPrueba(c.minimo));
        // The texts are compared for refusals only; the other verdicts leave both messages
        // unchecked here.
        if (c.veredicto == VeredictoLinea::BajoMinimo) {
            // The net comes from the result and not from the table, so this checks that the
            // message quotes the same net that the revision returned.
            const QString vendiendo = QStringLiteral(" Se está intentando vender en: ") + ReglasPrecio::Moneda(r.neto);
            // The clearance form of the first message ends at the minimum, without the amount
            // being sold at; the second message carries that amount in both cases.
            if (c.remate)
                EXPECT_EQ(r.mensaje1, QStringLiteral("Este producto está en << REMATE >> \r\nEl precio mínimo es: ") + MonedaPrueba(c.minimo));
            else
                EXPECT_EQ(r.mensaje1, QStringLiteral("El precio mínimo es: ") + MonedaPrueba(c.minimo) + vendiendo);
            // The second message names the floor actually in force, which may be above the
            // minimum. For price 1000, cost 950 and net 850 the first message says 900 and this
            // one 950.
            EXPECT_EQ(r.mensaje2, QStringLiteral("El precio mínimo es: ") + MonedaPrueba(c.piso) + vendiendo);
        }
    }
}

// Covers what Revisar reports besides the verdict, then the static helpers for net, proposed
// quantity and stored discount, which need no limits.
TEST(ReglasPrecio, WarningsQuantitiesAndStoredDiscounts) {
    ReglasPrecio reglas({DecPrueba("0.1"), DecPrueba("0.1")});
    EXPECT_EQ(reglas.Revisar({DecPrueba("0"), DecPrueba("5"), true, "NAL"}, DecPrueba("1"), DecPrueba("0"), true).advertencia,
              QStringLiteral("ADVERTENCIA!!!. Producto en [REMATE] sin Precio de Venta"));
    // A negative price counts as no price: −3 brings the same kind of warning as zero would, and
    // the sale price comes back as 0 instead of −3.
    const RevisionLinea sinPrecio = reglas.Revisar({DecPrueba("-3"), DecPrueba("5"), false, "NAL"}, DecPrueba("9"), DecPrueba("0"), true);
    EXPECT_EQ(sinPrecio.advertencia, QStringLiteral("ADVERTENCIA!!!. Este producto no tiene Precio de Venta"));
    EXPECT_EQ(sinPrecio.precioVenta, DecPrueba("0"));
    EXPECT_TRUE(reglas.Revisar({DecPrueba("10"), DecPrueba("5"), false, "NAL"}, DecPrueba("10"), DecPrueba("0"), true).advertencia.isEmpty());

    // The discount is a fraction of the unit price: 1000 × (1 − 0.15) = 850.
    EXPECT_EQ(ReglasPrecio::Neto(DecPrueba("1000"), DecPrueba("0.15")), DecPrueba("850"));
    EXPECT_EQ(ReglasPrecio::Neto(DecPrueba("0.33335"), DecPrueba("0")), DecPrueba("0.3334"));  // money: four decimals, half to even

    // The proposal is the smaller of the two numbers, so 20 against 12 gives 12, and 0 stays 0
    // instead of being raised to one.
    EXPECT_EQ(ReglasPrecio::CantidadPropuesta(3, 12), DecPrueba("3"));
    EXPECT_EQ(ReglasPrecio::CantidadPropuesta(20, 12), DecPrueba("12"));
    EXPECT_EQ(ReglasPrecio::CantidadPropuesta(0, 12), DecPrueba("0"));

    // A stored discount above 1 is read as a percentage and divided by 100, so 5 becomes 0.05.
    // Exactly 1 is the boundary and stays 1, meaning 100 % and not 1 %.
    EXPECT_EQ(ReglasPrecio::DescuentoGuardado(DecPrueba("5")), DecPrueba("0.05"));
    EXPECT_EQ(ReglasPrecio::DescuentoGuardado(DecPrueba("1")), DecPrueba("1"));
    EXPECT_EQ(ReglasPrecio::DescuentoGuardado(DecPrueba("0.2")), DecPrueba("0.2"));
}

// The quantity against the stock: local first, then global, then the question until it fits.
TEST(ReglasPrecio, StockCheckAsksUntilTheQuantityFits) {
    // cant is the whole quantity of the line, while extra is the part still to be covered by
    // stock; they differ only when an existing line is changed. respuestas are the typed answers
    // in order, and leeGlobal says whether the global stock should have been asked for.
    struct Caso {
        const char* nombre;
        const char *cant, *extra;
        double local, global;
        std::vector<const char*> respuestas;
        VeredictoExistencia veredicto;
        const char* final;
        bool leeGlobal;
    };
    // In the third row 12 exceeds both 3 and 10, so the question comes up; 15 is still too much,
    // and "8 unidades" counts as 8 and fits. In the last row only the increase of 2 is held
    // against the global 5, yet the accepted quantity is the full 9. An empty answer gives up with
    // quantity 0, whereas a lack of global stock leaves the requested quantity as it was.
    const Caso casos[] = {
        {"local stock covers it", "5", "5", 3, 10, {}, VeredictoExistencia::Aceptada, "5", true},
        {"within the local stock only", "2", "2", 3, 10, {}, VeredictoExistencia::Aceptada, "2", false},
        {"asked until 10 or less", "12", "12", 3, 10, {"15", "8 unidades"}, VeredictoExistencia::Aceptada, "8", true},
        {"nothing typed stops", "12", "12", 3, 10, {""}, VeredictoExistencia::Desistio, "0", true},
        {"no global stock", "1", "1", 0, 0, {}, VeredictoExistencia::SinExistencia, "1", true},
        {"zero with stock not negative", "0", "0", 0, 0, {}, VeredictoExistencia::Aceptada, "0", false},
        {"a change needs only its increase", "9", "2", 0, 5, {}, VeredictoExistencia::Aceptada, "9", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Counts the answers handed out and is also the index of the next one, so comparing it
        // with the list's size at the end proves that the question was repeated as often as
        // expected.
        size_t pregunta = 0;
        bool leida = false;
        QString texto, titulo;
        const RevisionExistencia r = ReglasPrecio::RevisarExistencia(
            DecPrueba(c.cant), DecPrueba(c.extra), c.local,
            [&] {
                // Records that the global figure was fetched; the local stock comes as a plain
                // value, but this one through a function, so that it is read only when the local
                // stock falls short.
                leida = true;
                return c.global;
            },
            [&](const QString& t, const QString& ti) {
                texto = t;
                titulo = ti;
                // Once the answers run out an empty text is returned, which counts as giving up,
                // so an unexpected extra question ends the loop instead of repeating it forever.
                return pregunta < c.respuestas.size() ? QString::fromUtf8(c.respuestas[pregunta++]) : QString();
            });
        EXPECT_EQ(r.veredicto, c.veredicto);
        EXPECT_EQ(r.cantidad, DecPrueba(c.final));
        EXPECT_EQ(leida, c.leeGlobal);
        EXPECT_EQ(pregunta, c.respuestas.size());
        EXPECT_EQ(r.mensaje, c.veredicto == VeredictoExistencia::SinExistencia ? QStringLiteral("La existencia global es 0") : QString());
        // texto and titulo hold the last question asked. The ending is fixed at 10, so a new row
        // with answers must also have a global stock of 10.
        if (!c.respuestas.empty()) {
            EXPECT_EQ(titulo, "Digite la cantidad que desea vender");
            EXPECT_TRUE(texto.startsWith("La cantidad solicitada es: ")) << texto.toStdString();
            EXPECT_TRUE(texto.endsWith("\rLa existencia Global es: 10")) << texto.toStdString();
        }
    }
}

// Limits are fractions, so 1.5 is reported as 150 %. A refused value leaves the earlier limit
// standing, and an empty list means that both were taken.
TEST(ReglasPrecio, SupervisorLimits) {
    const QString nal = QStringLiteral("No se permite un descuento mayor al 100% en Mercancia Nacional.\r\nValor digitado << 150% >>");
    const QString imp = QStringLiteral("No se permite un descuento mayor al 100% en Mercancia Importada.\r\nValor digitado << 150% >>");
    ReglasPrecio r({DecPrueba("0.1"), DecPrueba("0.1")});
    EXPECT_TRUE(r.CambiarLimites(DecPrueba("0.2"), DecPrueba("0.2")).isEmpty());
    EXPECT_EQ(r.Limites().nal, DecPrueba("0.2"));
    EXPECT_EQ(r.Limites().imp, DecPrueba("0.2"));
    // With both values over 100 % there are two messages, national first; callers that show them
    // in turn depend on that order.
    EXPECT_EQ(r.CambiarLimites(DecPrueba("1.5"), DecPrueba("1.5")), (QStringList{nal, imp}));
    EXPECT_EQ(r.Limites().nal, DecPrueba("0.2"));
    // The two limits are judged separately: 1.2 is refused and the national one stays 0.2, while
    // 0.3 is taken for imports in the same call.
    EXPECT_EQ(r.CambiarLimites(DecPrueba("1.2"), DecPrueba("0.3")).size(), 1);
    EXPECT_EQ(r.Limites().nal, DecPrueba("0.2"));
    EXPECT_EQ(r.Limites().imp, DecPrueba("0.3"));
    EXPECT_TRUE(r.CambiarLimites(DecPrueba("1"), DecPrueba("1")).isEmpty());  // 100 % is allowed
}

// The start-up sizes as twips: fixed at scale 1, labels and frames scaled otherwise.
TEST(DisposicionDocEnt, StartUpScaling) {
    DisposicionDocEnt uno;
    // The third argument is a width in twips, 128 pixels at 15 twips each, or 1920. It shows up
    // below in PicIzq as 1920 + 1900 and in ListView1 as 120 less.
    uno.Escalar(1, 1, 128 * 15);
    EXPECT_EQ(uno.Caja("BarraH1").h, 800);
    EXPECT_EQ(uno.MaxAltoBarra, 600);
    EXPECT_EQ(uno.Caja("PicIzq").a, 1920 + 1900);
    EXPECT_EQ(uno.Caja("ListView1").a, 1920 + 1900 - 120);
    EXPECT_EQ(uno.Caja("DGprod").a, 2600);
    EXPECT_EQ(uno.Caja("FraDet(0)").a, 2300);  // unscaled
    DisposicionDocEnt d;
    // The first factor acts on widths and the second on heights: FraDet goes from 2300 to 2875
    // wide (× 1.25), and the bar's limit from 600 to 720 (× 1.2). PicCD's width of 3820 is still
    // 1920 + 1900, without the factor.
    d.Escalar(1.25, 1.2, 128 * 15);
    EXPECT_EQ(d.MaxAltoBarra, 720);
    struct {
        const char* caja;
        int l, t, a, h;
    } const casos[] = {{"FraDet(3)", 30, 768, 2875, 720}, {"LblDet(0)", 60, 240, 2180, 444}, {"BarraH1", 7560, 60, 11175, 960},
                       {"PicCD", 0, 8040, 3820, 1170},    {"DGprod", 8400, 0, 3250, 1530},   {"DataMciaDisp", 840, 180, 4335, 582},
                       {"TsrData1", 120, 120, 4335, 444}, {"fraFotos", 6600, 0, 4250, 3840}};
    for (const auto& c : casos) {
        const CajaTw k = d.Caja(QString::fromLatin1(c.caja));
        // Comparing the four numbers as one list makes a failure print the whole box instead of a
        // single side.
        EXPECT_EQ(QList<int>({k.l, k.t, k.a, k.h}), QList<int>({c.l, c.t, c.a, c.h})) << c.caja;
    }
}

// One reader goes through all the steps, so what an earlier step leaves in its buffer matters to
// the next; the order of the calls is part of the test.
TEST(LectorEscaner, FramesByTheirEndOrByAQuietTick) {
    // The prefix lives in configuration shared by the whole process, not in the reader, so it has
    // to be cleared again before the test ends.
    telvar::ConfRs232().PrefijoScanner = QStringLiteral("##");
    LectorEscaner l;
    EXPECT_EQ(l.Llegada(QStringLiteral("##7701234567890\r")), QStringList{QStringLiteral("7701234567890")});
    // Split frame: nothing until its end comes.
    EXPECT_TRUE(l.Llegada(QStringLiteral("##77012")).isEmpty());
    EXPECT_TRUE(l.Tick().isEmpty());  // still arriving
    // The pieces are joined before the prefix is removed: "77012" was held through the tick and
    // "345" completes it. A line feed closes a frame just as a carriage return does.
    EXPECT_EQ(l.Llegada(QStringLiteral("345\n")), QStringList{QStringLiteral("77012345")});
    // Two frames in one read, CR LF closing: both codes, no empty one.
    EXPECT_EQ(l.Llegada(QStringLiteral("##A1\r\n##B2\r\n")), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    // A scanner closing with another character: the tick after a quiet one takes it.
    EXPECT_TRUE(l.Tick(QStringLiteral("##XYZ9;")).isEmpty());
    // This tick brings nothing new, so the held text is taken as complete. The prefix and the
    // closing ";" are both cut, leaving XYZ9.
    EXPECT_EQ(l.Tick(), QStringList{QStringLiteral("XYZ9")});
    // Not this scanner's frame, the prefix alone, an empty read: nothing to look up.
    EXPECT_TRUE(l.Llegada(QStringLiteral("7701\r")).isEmpty());
    EXPECT_TRUE(l.Llegada(QStringLiteral("##\r")).isEmpty());
    EXPECT_TRUE(l.Tick(QString()).isEmpty());
    // Half a prefix is held by this tick, and the quiet one after it must drop the text without
    // giving a code.
    EXPECT_TRUE(l.Tick(QStringLiteral("#")).isEmpty());
    EXPECT_TRUE(l.Tick().isEmpty());
    // The same reader follows the change at once, so the prefix is consulted on each reading and
    // not kept from construction.
    telvar::ConfRs232().PrefijoScanner.clear();
    EXPECT_TRUE(l.Tick().isEmpty());  // empty prefix: an idle read holds no code
    // Without a prefix any text that reaches its end counts as a code.
    EXPECT_EQ(l.Llegada(QStringLiteral("ABC\r")), QStringList{QStringLiteral("ABC")});
}

// The rows cut the last dash and number only when at least four characters stand before them:
// AB12-3 gives AB12, but ABC-1 and X9-12 stay whole. P-100-123 loses only its last group. Both
// kinds of path separator and an extension in capitals are accepted.
TEST(LectorEscaner, CodesOfDroppedPhotos) {
    const std::pair<const char*, const char*> casos[] = {
        {"/fotos/AB1234-3.jpg", "AB1234"}, {"AB12-3.jpg", "AB12"},   {"ABC-1.jpg", "ABC-1"},
        {"LONGNAME.jpg", "LONGNAME"},       {"C:\\F\\X9-12.JPG", "X9-12"}, {"C:\\F\\AX99-12.JPG", "AX99"}, {"P-100-123.jpg", "P-100"},
    };
    for (const auto& [ruta, codigo] : casos) EXPECT_EQ(CodigoDeFoto(QString::fromUtf8(ruta)), QString::fromUtf8(codigo)) << ruta;
}

TEST(RegistroReanudar, TextKeyAndStore) {
    QTemporaryDir dir;
    // Sends the settings store to the scratch folder, so the test neither reads nor overwrites the
    // records of whoever runs it.
    UserSettings::setStoreFolder(dir.path());
    const RegistroReanudar r{QStringLiteral("CT"), QStringLiteral("EDICION"), QStringLiteral("0000000012")};
    // The text is compared exactly, including the space after EDICION and the one before IDDOC.
    // Reading must trim them, since the record loaded below gives back the bare values.
    EXPECT_EQ(r.Texto(), QStringLiteral("[GENERAL]\r\nTIPODOC = CT\r\nMODO = EDICION \r\n IDDOC = 0000000012\r\n[FINSECCION]"));
    // The key joins server, database and user, so one machine can hold a separate record for each
    // combination.
    const QString clave = RegistroReanudar::Clave(QStringLiteral("127.0.0.1"), QStringLiteral("telvar2026"), QStringLiteral("ana"));
    EXPECT_EQ(clave, QStringLiteral("127.0.0.1:telvar2026:ana"));
    EXPECT_TRUE(RegistroReanudar::Cargar(clave).idDoc.isEmpty());  // first use: nothing
    r.Guardar(clave);
    const RegistroReanudar leido = RegistroReanudar::Cargar(clave);
    EXPECT_EQ(leido.tipoDoc, "CT");
    EXPECT_EQ(leido.modo, "EDICION");
    EXPECT_EQ(leido.idDoc, "0000000012");
    // Another user of the same server keeps his own record.
    EXPECT_TRUE(RegistroReanudar::Cargar(RegistroReanudar::Clave("127.0.0.1", "telvar2026", "luis")).idDoc.isEmpty());
    // A document number made only of blanks counts as none, so there is nothing to resume.
    EXPECT_TRUE(RegistroReanudar::Leer(QStringLiteral("[GENERAL]\r\nIDDOC =    \r\n[FINSECCION]")).idDoc.isEmpty());
    // The online screen keeps its record in a section of its own.
    EXPECT_TRUE(RegistroReanudar::Cargar(clave, PerfilMostrador::VentaEnLinea().seccionReanudar).idDoc.isEmpty());
    // The folder is static state that outlives this test, while the scratch folder is deleted when
    // dir goes out of scope, so the store must not keep pointing to it.
    UserSettings::setStoreFolder(QString());
}

TEST(AjustesMostrador, PriceListAndPriceCode) {
    // Wraps a text as a function, the form in which ListaPred and FormulaCF take the configured
    // value and the parameter.
    auto da = [](const char* v) { return [v] { return QString::fromUtf8(v); }; };
    struct Caso {
        const char *actual, *cfg, *parametro;
        bool depuracion;
        const char *lista, *mensaje;
    };
    const QString entorno = QStringLiteral("El parámetro << ListaPred >> debe definirse por variables de Entorno");
    const QString invalida = QStringLiteral("La << Lista de Precios >> predeterminada no es válida");
    // A current list other than 0 stands unless depuracion is on: 2 against a configured 4 gives
    // 2, or 4 with it. From 0 the configured list is used, and if that is 0 or empty, the
    // parameter, which brings the notice about environment variables. Values such as 7 and 9 fall
    // back to list 1 with the invalid-list message, while nothing defined anywhere gives 1
    // silently.
    const Caso casos[] = {
        {"0", "0", "3", false, "3", "entorno"}, {"0", "0", "0", false, "1", ""},   {"0", "7", "0", false, "1", "invalida"},
        {"0", "5", "0", false, "5", ""},        {"0", "", "", false, "1", ""},     {"2", "4", "0", false, "2", ""},
        {"2", "4", "0", true, "4", ""},         {"0", "x", "-2", false, "1", "invalida"},  {"0", "0", "9", false, "1", "invalida"},
    };
    for (const Caso& c : casos) {
        const AjusteMostrador a = AjustesMostrador::ListaPred(QString::fromUtf8(c.actual), c.depuracion, da(c.cfg), da(c.parametro));
        EXPECT_EQ(a.valor, QString::fromUtf8(c.lista)) << c.cfg << " " << c.parametro;
        const QString m = QString::fromUtf8(c.mensaje);
        EXPECT_EQ(a.mensaje, m == u"entorno" ? entorno : m == u"invalida" ? invalida : QString()) << c.cfg << " " << c.parametro;
    }
    // With no expression in either place the built-in one is returned together with a notice, so
    // callers get a usable value even when there is a message.
    const AjusteMostrador vacia = AjustesMostrador::FormulaCF(QString(), false, da(""));
    EXPECT_EQ(vacia.valor, QStringLiteral("ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)"));
    EXPECT_EQ(vacia.mensaje, QStringLiteral("No se ha definido Formula para ClaveCif"));
    // The same precedence as for the price list: an expression already present wins over the
    // configured one, and depuracion reverses that.
    EXPECT_EQ(AjustesMostrador::FormulaCF(QStringLiteral("ClaveCif(1,2,3,0,0,0)"), false, da("otra")).valor, "ClaveCif(1,2,3,0,0,0)");
    EXPECT_EQ(AjustesMostrador::FormulaCF(QStringLiteral("vieja"), true, da("nueva")).valor, "nueva");
}

// A client's type as a price list: on creation and resume 0 to 6 stand, on reopen 1 to 6.
TEST(AjustesMostrador, ClientTypeAsPriceList) {
    const struct {
        const char* tipo;
        bool desdeUno;
        int lista;
    } casos[] = {{"3", false, 3}, {"0", false, 0}, {"0", true, 2}, {"7", false, 2}, {"", false, 2},
                 {"Error", false, 2}, {"A", false, 2}, {" 6 ", true, 6}, {"-1", false, 2}};
    // The 2 passed here is the list to fall back on, so an expected 2 means that the type was
    // rejected. A "0" shows the difference between the two modes, and " 6 " shows that blanks
    // around the number are ignored.
    for (const auto& c : casos) EXPECT_EQ(AjustesMostrador::ListaCliente(QString::fromUtf8(c.tipo), 2, c.desdeUno), c.lista) << c.tipo;
}

TEST(AjustesMostrador, CodedCost) {
    // The class's own alphabets: 1234567890 -> MURCIELAGO.
    EXPECT_EQ(AjustesMostrador::CostoCifrado("NAL", DecPrueba("1234.5"), false, DecPrueba("0")), "MURC");   // units, halves to even
    // 1235.5 rounds to the even 1236, hence MURE, whereas 1234.5 above rounds down to 1234 and
    // gives MURC.
    EXPECT_EQ(AjustesMostrador::CostoCifrado("NAL", DecPrueba("1235.5"), true, DecPrueba("80.25")), "MURE");  // national: never the import cost
    // The cost of 99 is left aside and 80.25 is coded digit by digit (8 A, 0 O, 2 U, 5 I), with
    // the decimal point kept as it is.
    EXPECT_EQ(AjustesMostrador::CostoCifrado("IMP", DecPrueba("99"), true, DecPrueba("80.25")), "AO.UI");  // import cost, to cents
    EXPECT_EQ(AjustesMostrador::CostoCifrado("IMP", DecPrueba("1234.5"), false, DecPrueba("0")), "MURC");   // no import cost: the cost
}

// Thumbnails are drawn on the canvas from the first photo (found in any letter case) and saved
// from it as a bitmap under the photo's name on disk; a gap, a damaged photo, an unsafe code or
// a missing thumbnail folder give none. A second load reads them and makes none.
TEST(CatalogoFotos, ThumbnailsDrawnOnTheCanvasAndMadeOnce) {
    QTemporaryDir dir;
    const QString fotos = dir.filePath(QStringLiteral("Fotos/")), mini = dir.filePath(QStringLiteral("bd/FotosMini/"));
    ASSERT_TRUE(QDir().mkpath(fotos) && QDir().mkpath(mini));
    // The 2:1 shape is deliberate: fitted into 128 × 128 it becomes 128 × 64, leaving white bands
    // of 32 rows above and below for the pixel checks further on.
    QImage foto(400, 200, QImage::Format_RGB32);
    foto.fill(Qt::red);
    ASSERT_TRUE(foto.save(fotos + QStringLiteral("Ab1-1.JPG"), "JPG"));
    ASSERT_TRUE(foto.save(fotos + QStringLiteral("P2-1.jpg"), "JPG"));
    // A file with a valid photo name whose content cannot be decoded, to tell a damaged photo from
    // an absent one.
    QFile malo(fotos + QStringLiteral("MALO-1.jpg"));
    ASSERT_TRUE(malo.open(QIODevice::WriteOnly) && malo.write("no es una foto") > 0);
    malo.close();
    CuadroImagen PicMini;
    PicMini.resize(128, 128);
    // Seen from the photo folder, "../Fotos/P2" leads to a photo that does exist, so its lack of a
    // thumbnail shows that the code was refused for its form and not for a missing file.
    const QStringList codigos{QStringLiteral("AB1"), QStringLiteral("HUECO"), QStringLiteral("MALO"), QStringLiteral("../Fotos/P2"),
                              QStringLiteral("P2")};
    const CatalogoFotos catalogo(fotos, mini);
    QStringList avance;
    const auto m = catalogo.Cargar(codigos, false, PicMini, [&](const QString& t) { avance << t; });
    ASSERT_EQ(m.size(), 5u);
    const struct {
        const char* sufijo;
        bool creada;
    } esperado[] = {{" << FotoMini >>", true}, {" << SIN FOTO >>", false}, {" << SIN FOTO >>", false},
                    {" << SIN FOTO >>", false}, {" << FotoMini >>", true}};
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].sufijo, QString::fromUtf8(esperado[i].sufijo)) << i;
        EXPECT_EQ(m[i].creada, esperado[i].creada) << i;
    }
    EXPECT_EQ(avance.first(), "Cargando catalogo dinámico 1 de 5 << FotoMini >>");
    // Two files only: the products without a usable photo leave nothing behind, not even an empty
    // file. The name keeps the spelling on disk, Ab1 and not the requested AB1.
    EXPECT_EQ(QDir(mini).entryList(QDir::Files), (QStringList{"Ab1-1.JPG", "P2-1.jpg"}));
    // The last thumbnail made is the canvas's picture, tagged with its name; the file holds it.
    EXPECT_EQ(PicMini.property("Tag").toString(), "P2-1.jpg");
    // QImage equality also compares the pixel format, so the canvas's picture is converted first.
    EXPECT_EQ(m[4].imagen, PicMini.imagen().convertToFormat(QImage::Format_RGB32));
    QFile hecha(mini + QStringLiteral("Ab1-1.JPG"));
    ASSERT_TRUE(hecha.open(QIODevice::ReadOnly));
    // "BM" opens a bitmap file, although the name still ends in JPG.
    EXPECT_EQ(hecha.read(2), "BM");
    hecha.close();
    QImageReader lector(mini + QStringLiteral("Ab1-1.JPG"));
    // The extension and the content disagree, so the reader has to look at the bytes. A bitmap
    // loses nothing, which is why the picture read back can be compared for exact equality.
    lector.setDecideFormatFromContent(true);
    const QImage leida = lector.read();
    ASSERT_EQ(leida.size(), QSize(128, 128));
    EXPECT_EQ(leida, m[0].imagen);
    EXPECT_GT(qRed(leida.pixel(64, 64)), 200);  // the photo, fitted and centred
    EXPECT_LT(qGreen(leida.pixel(64, 64)), 60);
    // Row 4 lies in the upper white band, since the picture fills rows 32 to 95; the centre pixel
    // checked above lies inside it.
    EXPECT_EQ(leida.pixel(64, 4), QColor(Qt::white).rgb());

    // Next load: read back, none made, even for a photo deleted since.
    ASSERT_TRUE(QFile::remove(fotos + QStringLiteral("Ab1-1.JPG")));
    const auto otra = catalogo.Cargar(codigos, false, PicMini);
    EXPECT_FALSE(otra[0].creada || otra[4].creada);
    EXPECT_EQ(otra[0].imagen, m[0].imagen);
    EXPECT_EQ(otra[0].sufijo, " << FotoMini >>");
    // A catalogue of many blocks for the workers comes back in its order, each product its own.
    QStringList muchos;
    // Every third product has a photo and the numbered H codes have none, so a result put in the
    // wrong place would show up as a wrong suffix or code.
    for (int i = 0; i < 100; ++i) muchos << (i % 3 == 0 ? QStringLiteral("P2") : QStringLiteral("H%1").arg(i));
    QStringList lineas;
    // The callback appends to a plain list without a lock and its lines are checked by position,
    // so progress has to be reported one product at a time and in catalogue order, however the
    // work is shared out.
    const auto grande = catalogo.Cargar(muchos, false, PicMini, [&](const QString& t) { lineas << t; });
    ASSERT_EQ(grande.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(grande[size_t(i)].codigo, muchos[i]);
        EXPECT_EQ(grande[size_t(i)].sufijo, i % 3 == 0 ? " << FotoMini >>" : " << SIN FOTO >>") << i;
        EXPECT_TRUE(lineas.value(i).startsWith(QStringLiteral("Cargando catalogo dinámico %1 de 100").arg(i + 1))) << i;
    }
    // Forced: made again from the photos there are.
    const auto forzada = catalogo.Cargar({QStringLiteral("AB1"), QStringLiteral("P2")}, true, PicMini);
    // The photo was deleted above, and forcing ignores the thumbnail still on disk, so this
    // product now shows none.
    EXPECT_EQ(forzada[0].sufijo, " << SIN FOTO >>");
    EXPECT_TRUE(forzada[1].creada);
    // No thumbnail folder: nothing can be saved, so nothing is shown.
    avance.clear();
    const auto sinCarpeta = CatalogoFotos(fotos, dir.filePath(QStringLiteral("otra/FotosMini/")))
                                .Cargar({QStringLiteral("P2")}, false, PicMini, [&](const QString& t) { avance << t; });
    // P2 does have a photo, so the thumbnail folder, which this test does not create and Cargar
    // must not either, is the only reason for the refusal.
    EXPECT_FALSE(sinCarpeta[0].creada);
    EXPECT_EQ(sinCarpeta[0].sufijo, " << SIN FOTO >>");
    EXPECT_EQ(avance, QStringList{"Cargando catalogo dinámico 1 de 1 << SIN FOTO >>"});
    // A photo folder that cannot be read (missing, or no folder at all) is told; its products
    // show without photo.
    for (const QString& carpeta : {dir.filePath(QStringLiteral("ninguna/")), fotos + QStringLiteral("P2-1.jpg/")}) {
        avance.clear();
        const auto sinFotos = CatalogoFotos(carpeta, mini).Cargar({QStringLiteral("HUECO")}, true, PicMini,
                                                                  [&](const QString& t) { avance << t; });
        EXPECT_EQ(sinFotos[0].sufijo, " << SIN FOTO >>");
        EXPECT_EQ(avance.value(0), "Es posible que no tenga acceso al recurso compartido: " + carpeta);
        // The warning about the folder comes first, followed by the usual line for the single
        // product.
        EXPECT_EQ(avance.size(), 2);
    }
}

// A thumbnail from a photo decoded at a reduced scale looks as one from the photo decoded whole
// and then fitted: same canvas, the picture at the same place and size, the same way up, colours
// within the decoders' rounding. Shapes: reduced by 1/4 and 1/8, odd sizes, portrait, very wide,
// a photo too small to reduce, and another format under a photo's name (never reduced: equal).
TEST(CatalogoFotos, ThumbnailOfAReducedDecodingLooksAsOfTheWholePhoto) {
    QTemporaryDir dir;
    const QSize caja(128, 128);
    // The last column is the largest difference accepted in a channel. It is 0 where both paths
    // must decode the picture at full size and so give identical pixels.
    const struct {
        int ancho, alto;
        const char* formato;
        int difMaxima;  // per channel
    } casos[] = {{800, 600, "JPG", 48}, {801, 603, "JPG", 48}, {599, 811, "JPG", 48}, {2400, 1800, "JPG", 48},
                 {1000, 130, "JPG", 48}, {150, 100, "JPG", 0}, {800, 600, "PNG", 0}};
    for (const auto& c : casos) {
        const QString nombre = QStringLiteral("%1x%2%3").arg(c.ancho).arg(c.alto).arg(QLatin1String(c.formato));
        // No pure white in the photo: the canvas's white shows where the picture ends. A red corner
        // top left shows which way up it is.
        QImage foto(c.ancho, c.alto, QImage::Format_RGB32);
        // Red runs from 40 to below 220 and green from 30 to below 180, with blue fixed at 90, so
        // the gradient stays clear of the canvas's 255 and also differs from one side to the
        // other.
        for (int y = 0; y < c.alto; ++y)
            for (int x = 0; x < c.ancho; ++x) foto.setPixel(x, y, qRgb(40 + 180 * x / c.ancho, 30 + 150 * y / c.alto, 90));
        QPainter p(&foto);
        p.fillRect(0, 0, c.ancho / 4, c.alto / 4, QColor(230, 20, 20));
        for (int k = 0; k < 30; ++k) {
            p.setPen(QColor::fromHsv(k * 47 % 360, 200, 120));
            p.drawEllipse(QPoint(k * 97 % c.ancho, k * 61 % c.alto), 5 + k * 3, 4 + k * 2);
        }
        // The painter must release the image before it is saved.
        p.end();
        // The name ends in .jpg for every format, and the format is passed to save explicitly;
        // that is how the PNG case gets a photo's name.
        const QString ruta = dir.filePath(nombre + QStringLiteral("-1.jpg"));
        ASSERT_TRUE(foto.save(ruta, c.formato, 85)) << nombre.toStdString();

        // The reference: the photo is read whole and then fitted. The next call starts from the
        // path instead, so it can choose a reduced decoding itself.
        const QImage entera = clsCDImage::CreateThumbNail(mFotos::LeerImagen(ruta), caja, 0);
        const QImage reducida = mFotos::AjustarMiniatura(ruta, caja);
        ASSERT_EQ(reducida.size(), caja) << nombre.toStdString();
        ASSERT_EQ(entera.size(), caja);
        // Bounding boxes of whatever is not pure white, one for each path. They start empty and
        // grow pixel by pixel; an 800 × 600 photo should fill 128 × 96.
        QRect dibujo[2];
        int difMaxima = 0;
        double difTotal = 0;
        for (int y = 0; y < caja.height(); ++y)
            for (int x = 0; x < caja.width(); ++x) {
                const QRgb a = entera.pixel(x, y), b = reducida.pixel(x, y);
                if (a != qRgb(255, 255, 255)) dibujo[0] |= QRect(x, y, 1, 1);
                if (b != qRgb(255, 255, 255)) dibujo[1] |= QRect(x, y, 1, 1);
                // A pixel's difference is that of its worst channel, so an error in one colour is
                // not diluted by the other two.
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                difMaxima = std::max(difMaxima, d);
                difTotal += d;
            }
        EXPECT_EQ(dibujo[1], dibujo[0]) << nombre.toStdString();
        EXPECT_LE(difMaxima, c.difMaxima) << nombre.toStdString();
        // The average is taken over all 16384 pixels of the canvas. It allows a few strong
        // differences along sharp lines, which the maximum tolerates, but not a general shift in
        // colour.
        EXPECT_LT(difTotal / (caja.width() * caja.height()), 2.0) << nombre.toStdString();
        // Two pixels inside the picture's corner, away from the edge, where scaling may blend
        // colours. The red patch gives about 230 red and 20 green there; upside down, the gradient
        // would give little red and much green and fail both checks.
        const QPoint esquina = dibujo[1].topLeft() + QPoint(2, 2);
        EXPECT_GT(qRed(reducida.pixel(esquina)), 180) << nombre.toStdString();
        EXPECT_LT(qGreen(reducida.pixel(esquina)), 80) << nombre.toStdString();
    }
}
