// The field model without widgets, under the rules of both controls: the layout in twips, the
// value by type and format, the key rules, the key column's condition and the list SQL markers.
#include "CampoModelo.h"
#include "AdoEnums.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "VbDate.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>

using namespace telvar;
using namespace telvar::dataforms;
using telvar::test::answers;

namespace {

using R = CampoModelo::Reglas;
using M = CampoModelo;

// A field whose boxes are plain texts; writing a box runs the change handling as a widget does.
struct Prueba : CampoModelo, CampoAnfitrion {
    // The model and its host in one object: the model calls back through setAnfitrion, and the
    // overrides below store or log what a widget would show. Without an argument the rules are
    // those of TsrCampo.
    explicit Prueba(const R& reglas = R::DeTsrCampo()) : CampoModelo(reglas) { setAnfitrion(this); }

    // The contents of the single-line box and of the multi-line box.
    QString caja, ml;
    bool casilla = false;
    // Events in the order raised, each with its code where it has one, so a test can check which
    // came, how many and in what order.
    QStringList eventos;
    // Lets a test act as a host that changes the key code. The log entry is written first and so
    // keeps the code as it arrived.
    std::function<void(int&)> alBajar;
    // Answers the markers that the model asks its host about. When unset, ok stays as the model
    // passed it.
    std::function<void(QString&, QString&, bool&)> dato;

    void EventoKeyDown(int& c, int& s) override {
        eventos << QStringLiteral("KeyDown %1").arg(c);
        if (alBajar) alBajar(c);
        Q_UNUSED(s);
    }
    void EventoPresionoTecla(int& c, int&) override { eventos << QStringLiteral("PresionoTecla %1").arg(c); }
    void EventoKeyPress(int& k) override { eventos << QStringLiteral("KeyPress %1").arg(k); }
    void EventoBuscarDato(QString& v, QString& valor, bool& ok) override {
        if (dato) dato(v, valor, ok);
    }
    void EventoBuscarEnLista() override { eventos << QStringLiteral("BuscarEnLista"); }
    void EventoCambioGrupo() override { eventos << QStringLiteral("CambioGrupo"); }
    void EventoFueModificado() override { eventos << QStringLiteral("FueModificado"); }
    void EventoMostrarMascara() override { eventos << QStringLiteral("MostrarMascara"); }
    QString TextoCaja() const override { return caja; }
    void EscribirCaja(const QString& t) override {
        // Like a Qt text box, the same text raises no change. This also ends the round when the
        // change handling writes back the text already there. A test that wants the handling to
        // run must write something different.
        if (t == caja) return;
        caja = t;
        CambioCaja();
    }
    QString TextoML() const override { return ml; }
    void EscribirML(const QString& t) override {
        if (t == ml) return;
        ml = t;
        CambioML();
    }
    void MarcarCasilla(bool m) override { casilla = m; }
    void MostrarDescrip(const QString&) override {}
    void Enfocar(Foco) override {}
    void HabilitarBoton() override {}
    void Tabular() override {}
    // The list gives nothing back, so in these tests no lookup can replace the text.
    QString ElegirDeLista(const QString&, const QString&) override { return QString(); }
    void ValorCambiado(bool) override {}
};

// --- layout ---

TEST(CampoModeloDisposicion, Anchos) {
    struct Caso {
        int ancho, sha, txt, ml;
    };
    // The frame takes the whole width and the text box 240 less, 120 on each side, but nothing up
    // to 300: 301 leaves 61 while 300 leaves 0. The multi-line box takes 900 less and never goes
    // below 0: 1000 leaves 100, 600 leaves 0.
    for (const Caso& k : {Caso{300, 300, 0, 0}, Caso{301, 301, 61, 0}, Caso{600, 600, 360, 0}, Caso{1000, 1000, 760, 100},
                          Caso{1500, 1500, 1260, 600}, Caso{0, 0, 0, 0}}) {
        SCOPED_TRACE(k.ancho);
        Prueba c;
        c.FijarAnchoTxt(Variant(k.ancho));
        EXPECT_EQ(c.Tw(M::shaCampo).width, k.sha);
        EXPECT_EQ(c.Tw(M::txtCampo).width, k.txt);
        EXPECT_EQ(c.Tw(M::txtCampoML).width, k.ml);
        // The title and description keep their defaults of 2000 and 4000, and 400 is fixed. The
        // untouched field below gives 8400, which makes the default text width 2000 as well.
        EXPECT_EQ(c.AnchoControl(), 2000 + k.ancho + 4000 + 400);
    }
    Prueba c;
    EXPECT_EQ(c.AnchoControl(), 8400);
    EXPECT_EQ(c.EstiloTexto(), "Normal");
    EXPECT_EQ(c.Tipo(), "TEXTOSL");
    for (const Variant& nada : {Variant(QStringLiteral("ancho")), Variant::null()}) {
        c.FijarAnchoTxt(nada);  // no number: 0, no error
        EXPECT_EQ(c.AnchoTxtTw(), 0);
    }
    // The title is stricter than the text: a width that is no number raises an error instead of
    // counting as 0.
    EXPECT_THROW(c.FijarAnchoTit(Variant(QStringLiteral("x"))), VbError);

    c.FijarAnchoTxt(Variant(1500));
    c.FijarAnchoTit(Variant(1000));
    EXPECT_EQ(c.Tw(M::lblCampo).width, 1000);
    // Each place builds on the one before: frame at 1000 + 120 = 1120, text box 120 inside it at
    // 1240, multi-line box 300 further at 1540, and the description 60 after the frame's end at
    // 2680.
    EXPECT_EQ(c.Tw(M::shaCampo).left, 1120);
    EXPECT_EQ(c.Tw(M::txtCampo).left, 1240);
    EXPECT_EQ(c.Tw(M::txtCampoML).left, 1540);
    EXPECT_EQ(c.Tw(M::lblDes).left, 1120 + 1500 + 60);

    // A description width of 0 hides it; a later positive width does not show it again.
    c.FijarAnchoDes(Variant::null());
    EXPECT_FALSE(c.Tw(M::lblDes).visible);
    EXPECT_EQ(c.AnchoControl(), 1000 + 1500 + 0 + 400);
    c.FijarAnchoDes(Variant(500));
    // The 500 still counts in the total width, so a host that places fields side by side reserves
    // room for a label that stays hidden.
    EXPECT_FALSE(c.Tw(M::lblDes).visible);
    EXPECT_EQ(c.AnchoControl(), 1000 + 1500 + 500 + 400);
}

TEST(CampoModeloDisposicion, EstilosTiposYMultilinea) {
    struct Caso {
        const char* estilo;
        int txtLeft;
        int lblDesLeft;
        int ancho;
        bool txt, lblCampo, sha, des, shaST;
    };
    // With 2000, 3000 and 4000, the frame ends at 2000 + 120 + 3000 = 5120 and the description
    // starts 60 later, at 5180. Normal moves it on by a button of 375 and another 60, to 5615.
    // SUBTOTAL has no frame, so its text starts at 2120, without the inner margin of 120. Names
    // match in any case.
    const Caso casos[] = {
        {"Normal", 2240, 5180 + 375 + 60, 2000 + 3000 + 4000 + 640, true, true, true, true, false},
        {"numeracion", 180, 5180, 60 + 3000 + 60, true, false, false, false, false},
        {"ETIQUETA", 180, 5180, 60 + 3000 + 60, true, false, false, false, false},
        {"TituloTexto", 2240, 5180, 2000 + 3000, true, true, true, false, false},
        {"SUBTOTAL", 2120, 5180, 2120 + 3000 + 60, true, true, false, true, true},
        {"DESCRIPCION", 2240, 60, 4000 + 120, false, false, false, true, false},
        {"TextoDescripcion", 2240, 5180, 9400, true, true, true, true, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.estilo);
        Prueba c;
        // The widths go in before the style, which computes the places and the total from them.
        c.FijarAnchoTit(Variant(2000));
        c.FijarAnchoTxt(Variant(3000));
        c.FijarAnchoDes(Variant(4000));
        c.FijarEstilo(Variant(QString::fromUtf8(k.estilo)));
        EXPECT_EQ(c.Tw(M::txtCampo).left, k.txtLeft);
        EXPECT_EQ(c.Tw(M::lblDes).left, k.lblDesLeft);
        EXPECT_EQ(c.AnchoControl(), k.ancho);
        EXPECT_EQ(c.Tw(M::txtCampo).visible, k.txt);
        EXPECT_EQ(c.Tw(M::lblCampo).visible, k.lblCampo);
        EXPECT_EQ(c.Tw(M::shaCampo).visible, k.sha);
        EXPECT_EQ(c.Tw(M::lblDes).visible, k.des);
        EXPECT_EQ(c.Tw(M::ShaST).visible, k.shaST);
        EXPECT_FALSE(c.MovPrivado);
    }
    {
        SCOPED_TRACE("SUBTOTAL frame");
        Prueba c;
        c.FijarEstilo(Variant(QStringLiteral("SUBTOTAL")));
        EXPECT_EQ(c.Tw(M::ShaST).height, 500);
        // The subtotal's own frame spans the whole control, so its width has to follow
        // AnchoControl and not the text width.
        EXPECT_EQ(c.Tw(M::ShaST).width, c.AnchoControl());
    }
    // One control's style is left for the data type to end the internal update.
    Prueba campo(R::DeCampo());
    // Under the rules of Campo, FijarEstilo leaves MovPrivado set and FijarTipoDatos clears it.
    // Code that sets a style has to set the type afterwards, or the field stays marked as being in
    // an internal update.
    campo.FijarEstilo(Variant(QStringLiteral("Normal")));
    EXPECT_TRUE(campo.MovPrivado);
    campo.FijarTipoDatos(Variant(QStringLiteral("TEXTO")));
    EXPECT_FALSE(campo.MovPrivado);

    // A check box: the frame shrinks to 450, the box 100 inside it, the description follows
    // the frame without the button's width.
    Prueba l;
    l.FijarAnchoTit(Variant(1200));
    l.FijarTipoDatos(Variant(QStringLiteral("logico")));
    EXPECT_EQ(l.Tipo(), "LOGICO");
    // The title's 1200 + 120 gives 1320 for the frame, and 100 more gives 1420 for the check box.
    EXPECT_EQ(l.Tw(M::shaCampo).left, 1320);
    EXPECT_EQ(l.Tw(M::shaCampo).width, 450);
    EXPECT_TRUE(l.Tw(M::Casilla).visible);
    EXPECT_EQ(l.Tw(M::Casilla).left, 1420);
    EXPECT_FALSE(l.Tw(M::txtCampo).visible);
    l.FijarEstilo(Variant(QStringLiteral("Normal")));
    EXPECT_EQ(l.Tw(M::lblDes).left, l.Tw(M::cmdBuscar).left + 60);
    EXPECT_FALSE(l.Tw(M::cmdBuscar).visible);

    Prueba m;
    m.FijarMultilinea(1200);
    EXPECT_EQ(m.Tipo(), "TEXTOML");
    EXPECT_TRUE(m.EsMultilinea);
    EXPECT_EQ(m.Tw(M::txtCampoML).top, 200);
    // From a top of 200, a height of 840 ends at 1040 and leaves 160 free inside the frame of
    // 1200. The control grows to the same 1200.
    EXPECT_EQ(m.Tw(M::txtCampoML).height, 840);
    EXPECT_EQ(m.Tw(M::shaCampo).height, 1200);
    EXPECT_EQ(m.AltoControl(), 1200);
    EXPECT_FALSE(m.Tw(M::txtCampo).visible);
    m.FijarEstilo(Variant(QStringLiteral("Normal")));
    // Normal makes the single-line box visible in a plain field; applied after FijarMultilinea, it
    // must not take away the multi-line box.
    EXPECT_TRUE(m.Tw(M::txtCampoML).visible);
}

TEST(CampoModeloDisposicion, BusquedaSegunFormaGenerar) {
    struct Caso {
        const char* forma;
        bool tiene;
        bool boton;
    } casos[] = {{"escoger", true, true}, {"DESCRIBIR", true, false}, {"Recuperar", true, false},
                 {"DIGITAR", false, false}, {"", false, false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.forma);
        Prueba c;
        c.FormaGenerar = QString::fromUtf8(k.forma);
        // The form must be set first, because CargarBus decides by it: ESCOGER gets a lookup with
        // a button, DESCRIBIR and RECUPERAR one without, and DIGITAR or no form none, even though
        // a query was given. The forced-list flag is kept in all five cases.
        c.CargarBus(1, QStringLiteral("SQL"), QStringLiteral("select 1"), 0, QStringLiteral("800"), 1, true, true);
        EXPECT_EQ(c.TieneBusqueda, k.tiene);
        EXPECT_EQ(c.Tw(M::cmdBuscar).visible, k.boton);
        EXPECT_TRUE(c.Forzarlista);
    }
}

// --- value ---

struct CasoValor {
    // One row of the value table. It holds the rules to use, the type and format, whether the
    // field is being edited, the value given, and the two results: what is read back and what the
    // box shows.
    bool deCampo;  // the rules of Campo, else those of TsrCampo
    const char* tipo;
    const char* formato;
    bool editando;
    Variant dado;
    const char* valor;  // read back as text; nullptr: not checked
    const char* caja;
};

class CampoModeloValor : public ::testing::TestWithParam<CasoValor> {};

TEST_P(CampoModeloValor, TextoSegunTipoYFormato) {
    const CasoValor& k = GetParam();
    Prueba c(k.deCampo ? R::DeCampo() : R::DeTsrCampo());
    c.FijarFormato(QString::fromUtf8(k.formato));
    c.FijarTipoDatos(Variant(QString::fromUtf8(k.tipo)));
    // Set before the value, because it decides what the box shows: 12.5 under PERCENT appears as
    // "12,50%" when only shown and as "0,125" while editing. Both read back as 0,125.
    c.NuevoEditado = k.editando;
    c.FijarTexto(k.dado);
    if (k.valor) {
        // A format changes the box, not the value: "hola mundo" under UCASE shows in capitals and
        // reads back in small letters.
        EXPECT_EQ(c.LeerTexto().toText(), QString::fromUtf8(k.valor));
    }
    EXPECT_EQ(c.caja, QString::fromUtf8(k.caja));
    EXPECT_FALSE(c.MovPrivado);
    // A value set by the program is not the user's change. If it were counted, showing a record
    // would already mark it as modified.
    EXPECT_FALSE(c.HuboCambios);
    EXPECT_FALSE(c.eventos.contains(QStringLiteral("FueModificado")));
}

// Day and month differ, so a box reading "05/03/2024" proves that the day comes first.
const double kFecha = VbDate::dateSerial(2024, 3, 5);

// Percentages are held as fractions: 16 and 0.16 both give 0,16, since the larger number is
// divided by 100 and the fraction kept. Texts follow the regional pattern, 1234.5 under "#,##0.00"
// showing as 1.234,50. Runs of spaces shrink to one, and the outer spaces go with them in "  dos
// espacios", yet " uno", without a double space, keeps its own. For truth values Campo reads back
// Verdadero or Falso and takes 2 as false, while TsrCampo reads back the -1 it was given.
INSTANTIATE_TEST_SUITE_P(
    Tabla, CampoModeloValor,
    ::testing::Values(
        // Both controls.
        CasoValor{true, "NUMERO", "PERCENT", false, Variant(16), "0,16", "16,00%"},
        CasoValor{false, "NUMERO", "PERCENT", false, Variant(12.5), "0,125", "12,50%"},
        CasoValor{true, "NUMERO", "PERCENT", false, Variant(0.16), "0,16", "16,00%"},
        CasoValor{false, "NUMERO", "PERCENT", false, Variant(0.5), "0,5", "50,00%"},
        CasoValor{true, "NUMERO", "percent", true, Variant(16), "0,16", "0,16"},
        CasoValor{false, "NUMERO", "PERCENT", true, Variant(12.5), "0,125", "0,125"},
        CasoValor{true, "NUMERO", "0.0%", false, Variant(QStringLiteral("12,5")), "0,125", "12,5%"},
        CasoValor{false, "NUMERO", "0.0%", false, Variant(0.25), "0,25", "25,0%"},
        CasoValor{true, "NUMERO", "", false, Variant(QString()), "0", "0"},
        CasoValor{false, "NUMERO", "", false, Variant(QString()), "0", "0"},
        CasoValor{true, "NUMERO", "", false, Variant::null(), "0", "0"},
        CasoValor{true, "NUMERO", "", false, Variant(1234.5), "1234,5", "1234,5"},
        CasoValor{false, "NUMERO", "", false, Variant(12.5), "12,5", "12,5"},
        CasoValor{true, "NUMERO", "#,##0.00", false, Variant(1234.5), "1234,5", "1.234,50"},
        CasoValor{false, "NUMERO", "#,##0.00", true, Variant(1234.5), "1234,5", "1234,5"},
        CasoValor{true, "TEXTOSL", "", false, Variant(QStringLiteral(" a  b   c ")), "a b c", "a b c"},
        CasoValor{false, "TEXTO", "", false, Variant(QStringLiteral("  dos  espacios")), "dos espacios", "dos espacios"},
        CasoValor{false, "TEXTO", "", false, Variant(QStringLiteral(" uno")), " uno", " uno"},
        CasoValor{true, "TEXTO", "UCASE", false, Variant(QStringLiteral("hola mundo")), "hola mundo", "HOLA MUNDO"},
        CasoValor{false, "TEXTOSL", "LCASE", false, Variant(QStringLiteral("HoLa")), "HoLa", "hola"},
        CasoValor{true, "TEXTOSL", "TCASE", false, Variant(QStringLiteral("juan  perez")), "juan perez", "Juan Perez"},
        CasoValor{false, "TEXTOSL", "PASSWORD", false, Variant(QStringLiteral("x1 y")), "x1 y", "x1 y"},
        CasoValor{true, "TEXTOSL", "FECHA", false, Variant::fromDate(kFecha), nullptr, "05/03/2024"},
        CasoValor{false, "FECHA", "FECHA", false, Variant::fromDate(kFecha), nullptr, "05/03/2024"},
        CasoValor{true, "LOGICO", "SI/NO", false, Variant(-1), "Verdadero", "Sí"},
        CasoValor{false, "LOGICO", "SI/NO", false, Variant(-1), "-1", "Sí"},
        CasoValor{false, "LOGICO", "SI/NO", false, Variant(QString()), "0", "No"},
        CasoValor{false, "LOGICO", "S/N", false, Variant(true), "Verdadero", "S"},
        // Campo only: dates of their own type, truth values by word.
        CasoValor{true, "FECHA", "", false, Variant(QStringLiteral(" 5/3/2024 ")), "5/3/2024", "05/03/2024"},
        CasoValor{true, "FECHA", "", false, Variant::null(), "", ""},
        CasoValor{true, "LOGICO", "S/N", false, Variant(QStringLiteral("sí")), "Verdadero", "S"},
        CasoValor{true, "LOGICO", "SI/NO", false, Variant(QStringLiteral("Yes")), "Verdadero", "Sí"},
        CasoValor{true, "LOGICO", "S/N", false, Variant(QStringLiteral("1")), "Verdadero", "S"},
        CasoValor{true, "LOGICO", "S/N", false, Variant(2), "Falso", "N"},
        CasoValor{true, "LOGICO", "SI/NO", false, Variant(QStringLiteral("no")), "Falso", "No"},
        CasoValor{true, "LOGICO", "S/N", false, Variant(QString()), "Falso", "N"},
        // TsrCampo only: a "FECHA" type without format is text.
        CasoValor{false, "FECHA", "", false, Variant(QStringLiteral(" 5/3/2024 ")), " 5/3/2024 ", " 5/3/2024 "}));

TEST(CampoModeloValor, LogicoEstrictoEnTsrCampo) {
    Prueba c;
    c.FijarTipoDatos(Variant(QStringLiteral("LOGICO")));
    c.FijarTexto(Variant(-1));
    EXPECT_TRUE(c.casilla);
    EXPECT_THROW(c.FijarTexto(Variant(QStringLiteral("quizas"))), VbError);
    // The refused value leaves by an exception, and the mark of an internal update has to come
    // down on that path too.
    EXPECT_FALSE(c.MovPrivado);
}

// --- keys ---

TEST(CampoModeloTeclas, CaracteresPorTipoFormatoYForma) {
    struct Caso {
        const char* tipo;
        const char* formato;
        const char* forma;
        const char* tecleado;
        const char* queda;
    };
    // A number box takes any character, even "-1a2", since the check comes on leaving the field.
    // The case formats change letters as they are typed, and DESCRIBIR, AUTO and VENDEDOR drop
    // them all.
    const Caso casos[] = {
        {"NUMERO", "", "", "-1.5.,x2", "-1.5.,x2"}, {"NUMERO", "", "", "1.000", "1.000"},
        {"NUMERO", "", "", "-1a2", "-1a2"},        {"TEXTO", "UCASE", "", "ab1", "AB1"},
        {"TEXTO", "LCASE", "DIGITAR", "AbC", "abc"}, {"TEXTO", "", "DESCRIBIR", "abc", ""},
        {"TEXTO", "", "auto", "abc", ""},          {"TEXTO", "", "VENDEDOR", "abc", ""},
        {"TEXTO", "", "GENERAR", "abc", "abc"},    {"TEXTO", "", "RECUPERAR", "abc", "abc"},
    };
    for (const bool deCampo : {true, false}) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(std::string(k.tipo) + " " + k.forma + " " + k.tecleado);
            Prueba c(deCampo ? R::DeCampo() : R::DeTsrCampo());
            c.FijarTipoDatos(Variant(QString::fromUtf8(k.tipo)));
            c.FijarFormato(QString::fromUtf8(k.formato));
            c.FormaGenerar = QString::fromUtf8(k.forma);
            for (const char ch : QByteArray(k.tecleado)) {
                // CaracterCaja changes the character in place and sets it to 0 to refuse it. The
                // loop then adds what is left, as a box would; it writes to caja directly, so no
                // change handling runs and the log holds KeyPress entries only.
                int ascii = ch;
                c.CaracterCaja(ascii);
                if (ascii) c.caja += QChar(char16_t(ascii));
            }
            EXPECT_EQ(c.caja, QString::fromUtf8(k.queda));
            EXPECT_EQ(c.eventos.size(), qsizetype(strlen(k.tecleado)));  // the host sees every character first
        }
    }
    // The keypad's decimal key types the regional separator in a number box only.
    Prueba c;
    c.FijarTipoDatos(Variant(QStringLiteral("NUMERO")));
    int punto = '.';
    // The second argument says that the character came from the keypad. In the text field below,
    // the same call leaves the point alone.
    c.CaracterCaja(punto, true);
    EXPECT_EQ(punto, ',');
    Prueba texto;
    texto.FijarTipoDatos(Variant(QStringLiteral("TEXTO")));
    punto = '.';
    texto.CaracterCaja(punto, true);
    EXPECT_EQ(punto, '.');
    // Editing keys reach a number box: Ctrl+A, Ctrl+C, Ctrl+V.
    for (const int control : {1, 3, 22}) {
        // These arrive as control characters, not as letters; dropping them would stop select all,
        // copy and paste.
        int a = control;
        c.CaracterCaja(a);
        EXPECT_EQ(a, control);
    }
}

TEST(CampoModeloTeclas, SuprYEventosSegunFormaGenerar) {
    struct Caso {
        const char* forma;
        bool borra;
    } casos[] = {{"", true},           {"ESCOGER", true},    {"DESCRIBIR", false}, {"RECUPERAR", false},
                 {"AUTO", false},      {"VENDEDOR", false},  {"GENERAR", false},   {"OTRA", false},
                 {"bascula", true},    {"Digitar", true}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.forma);
        Prueba c;
        c.FormaGenerar = QString::fromUtf8(k.forma);
        // 46 is the code of the Delete key. TeclaCaja refuses in two ways that must agree: it
        // returns false and sets the code to 0. A refused key raises no event at all, and a form
        // without rules of its own (OTRA) is refused.
        int codigo = 46, shift = 0;
        EXPECT_EQ(c.TeclaCaja(codigo, shift), k.borra);
        EXPECT_EQ(codigo, k.borra ? 46 : 0);
        EXPECT_EQ(c.eventos.size(), k.borra ? 2 : 0);  // KeyDown and PresionoTecla, or nothing
    }

    // F11 without a lookup: the host hears it, nothing opens; Ctrl+F12 defers the validation.
    Prueba c;
    int f11 = 122, nada = 0;
    c.TeclaCaja(f11, nada);
    EXPECT_EQ(c.eventos, (QStringList{"KeyDown 122", "PresionoTecla 122"}));
    EXPECT_FALSE(c.EstaBuscando);
    // 123 is F12, and 2 in the shift argument is the Ctrl key.
    int f12 = 123, ctrl = 2;
    c.TeclaCaja(f12, ctrl);
    EXPECT_TRUE(c.ValidacionPendiente);

    // A key the host cancels: PresionoTecla follows with 0 in one control, not at all in the other.
    for (const bool deCampo : {true, false}) {
        Prueba h(deCampo ? R::DeCampo() : R::DeTsrCampo());
        // The host cancels by writing 0 into the code, and TeclaCaja then returns false under both
        // rules. The log has one entry for Campo and two for TsrCampo.
        h.alBajar = [](int& codigo) { codigo = 0; };
        int b = 'B', s = 0;
        EXPECT_FALSE(h.TeclaCaja(b, s));
        EXPECT_EQ(h.eventos.size(), deCampo ? 1 : 2);
    }
}

TEST(CampoModeloTeclas, Multilinea) {
    Prueba c;
    int enter = 13, ctrl = 2;
    c.TeclaML(enter, ctrl);
    EXPECT_EQ(enter, 0);
    EXPECT_TRUE(c.eventos.isEmpty());  // Ctrl+Enter raises nothing
    // A plain Enter is stopped here, at the character stage, while Ctrl+Enter was already stopped
    // as a key. Both ways are needed to keep line breaks out.
    int ascii = 13;
    c.CaracterML(ascii);
    EXPECT_EQ(ascii, 0);
    c.FormaGenerar = QStringLiteral("AUTO");
    // Enter, Page Up, Page Down, Left and Down keep their codes, so a field filled by the program
    // can still be read through. A letter is refused both as a key and as a character.
    for (const int nav : {13, 33, 34, 37, 40}) {
        int codigo = nav, shift = 0;
        c.TeclaML(codigo, shift);
        EXPECT_EQ(codigo, nav);
    }
    int letra = 'B', shift = 0;
    c.TeclaML(letra, shift);
    EXPECT_EQ(letra, 0);
    int b = 'b';
    c.CaracterML(b);
    EXPECT_EQ(b, 0);
}

// --- lookup ---

TEST(CampoModeloBusqueda, CondicionDeLaLlave) {
    using namespace telvar::ado;
    struct Caso {
        int tipo;
        const char* texto;
        const char* op;
        const char* condicion;
    };
    // Text columns get a quoted value, with its apostrophes doubled and its outer spaces removed,
    // and LIKE adds the closing %: " ab " gives 'ab%'. Number columns compare with = even when
    // LIKE is asked for, and the regional 1,5 is written 1.5.
    const Caso casos[] = {
        {adVarChar, " ab ", "LIKE", "Codigo LIKE 'ab%'"},
        {adVarWChar, "O'Neil", "=", "Codigo = 'O''Neil'"},
        {adChar, "x", "=", "Codigo = 'x'"},
        {adLongVarWChar, "x", "<>", "Codigo <> 'x'"},
        {adVarChar, "*", "LIKE", ""},
        {adVarChar, ";", "=", ""},
        {adVarChar, "  ", "=", ""},
        {adInteger, "12", "LIKE", "Codigo = 12"},
        {adDecimal, "1,5", "=", "Codigo = 1.5"},
        {adInteger, "ab", "=", ""},
        {adInteger, "1'", "=", ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.texto);
        // An empty result means no condition: for a blank text, a lone "*" or ";", or a text that
        // is no number on a number column. The caller must be ready for it and not join it to a
        // statement blindly.
        EXPECT_EQ(CampoModelo::CondicionLlave(k.tipo, QStringLiteral("Codigo"), QString::fromUtf8(k.texto),
                                              QString::fromUtf8(k.op)),
                  QString::fromUtf8(k.condicion));
    }
}

TEST(CampoModeloBusqueda, ListaDeValores) {
    Prueba c;
    c.FormaGenerar = QStringLiteral("DESCRIBIR");
    c.CargarBus(0, QStringLiteral(" lista "), QStringLiteral(" si , No "), 0, QString(), 1, true, true);
    c.EscribirCaja(QStringLiteral("  no "));
    EXPECT_TRUE(c.EstaEnLista());
    // The description is the matched item in capitals, so "  no " typed against " No " gives NO.
    EXPECT_EQ(c.Descrip(), "NO");
    c.EscribirCaja(QStringLiteral("tal vez"));
    EXPECT_FALSE(c.EstaEnLista());
    EXPECT_EQ(c.Descrip(), "NO");  // no match leaves the description

    // An empty text: ". . . " and, for a forced list, the host is asked to search.
    c.CargarBus(0, QStringLiteral("SQL"), QStringLiteral("SELECT 1"), 0, QString(), 1, true, true);
    // Cleared so that a BuscarEnLista found below can only come from emptying the box. The box
    // still holds "tal vez", so writing an empty text is a real change.
    c.eventos.clear();
    c.EscribirCaja(QString());
    EXPECT_EQ(c.Descrip(), ". . . ");
    EXPECT_TRUE(c.eventos.contains(QStringLiteral("BuscarEnLista")));
}

// --- markers ---

class CampoModeloMarcadores : public ::testing::Test {
protected:
    void SetUp() override {
        Sesion().puesto = 3;
        // The apostrophe is there on purpose: values from the session must be quoted like those of
        // the host, so it comes out as O''Neil.
        Sesion().nombrePuesto = QStringLiteral("Caja O'Neil");
        Sesion().mesACT = QStringLiteral("2405");
        Sesion().fechaProg = VbDate::dateSerial(2024, 5, 9);
    }
};

TEST_F(CampoModeloMarcadores, DeLaSesionYDelAnfitrion) {
    struct Caso {
        // Marker names match in any case. A stray brace is removed and the rest kept: "a { b"
        // keeps both spaces. {cliente} gives CV without the host's help, and an unanswered
        // {TIPOCOMPROBANTE} empties the whole statement without a message, unlike the unknown name
        // tried further down.
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"select * from t where puesto = {@PUESTO} and mes = '{@mes}'",
         "select * from t where puesto = 3 and mes = '2405'"},
        {"sin llaves", "sin llaves"},
        {"a { b", "a  b"},
        {"a {abierta", "a abierta"},
        {"x = '{@NOMPUESTO}'", "x = 'Caja O''Neil'"},
        {"f = '{@FECHAPROG}' and p = '{@PRED}'", "f = '2024/05/09' and p = 'P1'"},
        {"c = '{cliente}'", "c = 'CV'"},
        {"{@PUESTO}{@PUESTO}{@PUESTO}{@PUESTO}{@PUESTO}{@PUESTO}{@PUESTO}", "3333333"},
        {"t = '{TIPOCOMPROBANTE}' and p = {@PUESTO}", ""},
        // The host's values can never change the statement.
        {"n = '{Nombre}' and i = {Id} and k = {Num}", "n = 'x'' OR ''1''=''1' and i = '1 or 1=1' and k = 42"},
        {"b = '{bodega}'", "b = 'N''1\\\\'"},
    };
    for (const bool deCampo : {true, false}) {
        Prueba c(deCampo ? R::DeCampo() : R::DeTsrCampo());
        c.ValorPred = Variant(QStringLiteral("P1"));
        // The name arrives in capitals, however the statement wrote it, and the answer counts only
        // when ok is set. Between quotes a value is escaped to stay one literal; bare, 42 goes in
        // as a number, while "1 or 1=1" is no number and gets quotes of its own.
        c.dato = [](QString& var, QString& valor, bool& ok) {
            if (var == QLatin1String("NOMBRE")) valor = QStringLiteral("x' OR '1'='1");
            else if (var == QLatin1String("ID")) valor = QStringLiteral("1 or 1=1");
            else if (var == QLatin1String("NUM")) valor = QStringLiteral("42");
            else if (var == QLatin1String("BODEGA")) valor = QStringLiteral("N'1\\");
            else return;
            ok = true;
        };
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.sql);
            EXPECT_EQ(c.NormalizarSQL(QString::fromUtf8(k.sql)), QString::fromUtf8(k.esperado));
        }
        // "@LISTAPRED": nothing in one control, the marker before it in the other.
        EXPECT_EQ(c.NormalizarSQL(QStringLiteral("p = '{@PRED}' and q = '{@LISTAPRED}'")),
                  deCampo ? QStringLiteral("p = 'P1' and q = ''") : QStringLiteral("p = 'P1' and q = 'P1'"));
        // A name nobody knows is told (with the program's title in one control) and left out.
        answers().answerMessage(vbOK).text(QStringLiteral("Variable Xyz no definida"));
        // The message keeps the name as written, Xyz, and the quotes around the marker stay, so
        // the rest of the statement is still usable.
        EXPECT_EQ(c.NormalizarSQL(QStringLiteral("a = '{Xyz}' and b = 1")), "a = '' and b = 1");
        EXPECT_EQ(answers().asked().last().title.isEmpty(), deCampo);
    }
}

TEST_F(CampoModeloMarcadores, ValueStaysWholeWhereverTheMarkerStands) {
    // Quotes of either kind, backslashes and multibyte text read back as typed on the server.
    struct Caso {
        // The quote that surrounds the marker decides which one is doubled: the apostrophe inside
        // '…', the double quote inside "…". A bare marker gets apostrophes of its own. Backslashes
        // are doubled in all three, so the scan has to know at each marker whether it stands in a
        // literal, in a comment or outside both.
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"a = '{V}'", "a = 'q''d\"b\\\\ñ日'"},
        {"a = \"{V}\"", "a = \"q'd\"\"b\\\\ñ日\""},
        {"a = {V}", "a = 'q''d\"b\\\\ñ日'"},
        // An apostrophe in a comment does not open a literal; markers in comments stay.
        {"-- it's {V}\nwhere a = {V}", "-- it's {V}\nwhere a = 'q''d\"b\\\\ñ日'"},
        {"# it's\nwhere a = {V} /* {V} ' */ and b = {N}", "# it's\nwhere a = 'q''d\"b\\\\ñ日' /* {V} ' */ and b = -7.5"},
        {"where a = '{Vacio}' and b = 1 {Vacio}", "where a = '' and b = 1 "},
    };
    Prueba c;
    c.dato = [](QString& var, QString& valor, bool& ok) {
        // One value with both kinds of quote, a backslash and letters of two and three bytes in
        // UTF-8. The " -7.5 " of N loses its spaces and goes in bare, being a number.
        if (var == QLatin1String("V")) valor = QString::fromUtf8("q'd\"b\\ñ日");
        else if (var == QLatin1String("N")) valor = QStringLiteral(" -7.5 ");
        else if (var != QLatin1String("VACIO")) return;
        // VACIO gets here with its value untouched: an answer that is known but empty. Between
        // quotes it leaves '', and bare it leaves nothing at all, not a pair of quotes.
        ok = true;
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.sql);
        EXPECT_EQ(c.NormalizarSQL(QString::fromUtf8(k.sql)), QString::fromUtf8(k.esperado));
    }
}

}  // namespace
