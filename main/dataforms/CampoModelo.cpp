/*
 * Runs a form field's value, layout in twips, keys, list lookup and validation, and reaches the
 * widgets only through the host object behind A(). Values from the program enter by FijarTexto,
 * which raises MovPrivado so that CambioCaja can tell them from typing. Typed text goes through
 * CambioCaja and gets its display form in SaleCaja; Validar then checks it and asks Describir
 * whether it is in the list. The switches in Reglas settle the points where the kinds of field
 * differ. FormaGenerar has to be set before CargarBus, which decides from it whether lookups run.
 */
#include "CampoModelo.h"

#include "Ask.h"
#include "Decimal.h"
#include "DlgPersonal.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "AdoEnums.h"
#include "CriteriaText.h"
#include "Porcentaje.h"
#include "RegionalSettings.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrKeyCodes.h"
#include "UnansweredQuestion.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VbStrings.h"

#include <QDate>
#include <algorithm>
#include <initializer_list>
#include <optional>

namespace telvar::dataforms {

namespace {

using K = TsrKeyCodes;

// The match is exact, so callers put words in upper case first.
bool EsUna(const QString& palabra, std::initializer_list<const char*> lista) {
    for (const char* p : lista)
        if (palabra == QLatin1String(p)) return true;
    return false;
}

// No value stands alike for null, empty, text that is no number and a number that cDec refuses.
// Text goes through normalizeNumber first, because Decimal::parse needs its uniform form.
std::optional<Decimal> ComoDecimal(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return std::nullopt;
    if (v.isNumber()) {
        try {
            return v.cDec();
        } catch (const VbError&) {
            return std::nullopt;
        }
    }
    const auto inv = VbConvert::normalizeNumber(v.toText());
    if (!inv) return std::nullopt;
    return Decimal::parse(*inv);
}

QString Fecha(double serial) { return VbFormat::formatDate(serial, QStringLiteral("dd/mm/yyyy")); }

bool Vacio(const Variant& v) { return v.isNull() || v.isEmpty() || v.toText().trimmed().isEmpty(); }

// Null and empty count as 0, but text that is no number throws. FijarAnchoTxt catches that and
// uses 0; the other width setters let it go on to their caller.
int Twips(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    if (!VbConvert::isNumeric(v)) throw VbError::typeMismatch();
    return v.cLng();
}

// One opener shared by all fields. As a static inside a function it is built on first use,
// whatever the order in which other statics start.
CampoModelo::AbridorNR& abridorNR() {
    static CampoModelo::AbridorNR abridor;
    return abridor;
}

}  // namespace

CampoModelo::Reglas CampoModelo::Reglas::DeCampo() {
    Reglas r;
    // FijarEstilo then ends with MovPrivado still raised, so box changes count as the program's
    // own until a later step lowers it.
    r.estiloDejaMovPrivado = true;
    // Gives FECHA fields their own branch in FijarTexto and makes Validar apply ControlFecha.
    r.fechaEstricta = true;
    r.logicoPorPalabras = true;
    // GenerarValor then writes with MovPrivado raised, so CambioCaja does not take the generated
    // text for a change by the user.
    r.generadoComoInterno = true;
    // CambioML then counts a change even while MovPrivado is raised.
    r.cambioMLSiempreCuenta = true;
    r.listaEnMinusculas = true;
    return r;
}

CampoModelo::Reglas CampoModelo::Reglas::DeTsrCampo() {
    Reglas r;
    // PresionoTecla is then raised even for a key that KeyDown has set to 0.
    r.presionoTeclaSiCancelada = true;
    // A {@LISTAPRED} marker then repeats the value of the marker before it, instead of standing
    // for nothing.
    r.listaPredRepiteAnterior = true;
    // A text that cannot be compared with a key column of another type then also empties the box.
    r.llaveNoNumericaVaciaCaja = true;
    r.avisosConTitulo = true;
    r.porcentajeVacioEscribeCero = true;
    // On leaving, the case rules then change the stored value and not just the box, and other
    // patterns format only numbers and dates.
    r.salirConvierteValor = true;
    return r;
}

CampoModelo::CampoModelo(const Reglas& reglas) : reglas_(reglas) {
    // Design places in twips.
    g_[lblCampo] = {60, 40, 2000, 300, true};
    // The places follow the offsets that the width setters keep: title width 2000 plus 120 gives
    // the frame at 2120, and 120 more gives the box at 2240.
    g_[shaCampo] = {2120, 0, 3000, 360, true};
    g_[txtCampo] = {2240, 40, 2760, 300, true};
    g_[txtCampoML] = {2235, 40, 1920, 300, false};
    g_[Casilla] = {2200, 40, 250, 250, false};
    g_[cmdBuscar] = {5160, 0, 375, 375, false};
    g_[lblDes] = {5535, 45, 3645, 300, true};
    g_[ShaST] = {0, 0, 5175, 360, false};
    PropiedadesIniciales();
    // A null value means that nothing was given yet; LeerTexto hands it out as empty text.
    valor_ = Variant::null();
}

// Plain assignments: the setters are not called, so the pieces stay where the constructor placed
// them.
void CampoModelo::PropiedadesIniciales() {
    anchoTit_ = 2000;
    anchoTxt_ = 3000;
    anchoDes_ = 4000;
    ancho_ = 8400;
    estilo_ = QStringLiteral("Normal");
}

// Changes how origin forms are opened for all fields at once. Passing an empty function brings
// back GeneralPRG::OpenNR.
void CampoModelo::setAbridorNR(AbridorNR abridor) { abridorNR() = std::move(abridor); }

// valor goes in as the box's text and comes back as the form's answer. The fallback overwrites it
// even when it returns false, so callers must look at the result before they use it.
bool CampoModelo::AbrirNR(const QString& formulario, int modo, QString& valor) {
    if (abridorNR()) return abridorNR()(formulario, modo, valor);
    QString ventana = QStringLiteral("FrmNR"), devuelto;
    const bool devolvio = GeneralPRG::OpenNR(formulario, ventana, devuelto, modo, valor);
    valor = devuelto;
    return devolvio;
}

bool CampoModelo::Depurando() const { return Sesion().modoDepuracion; }

// Runs an event's work under guardEvent. If that fails, the search flag drops too; left up, it
// would make Validar skip its length and list checks.
bool CampoModelo::Atrapar(const QString& evento, const std::function<void()>& trabajo) {
    if (StepRunner::guardEvent(evento, trabajo)) return true;
    EstaBuscando = false;
    return false;
}

void CampoModelo::Avisar(const QString& texto) const {
    Ask::msgBox(texto, vbOKOnly, reglas_.avisosConTitulo ? GeneralPRG::TituloPrograma() : QString());
}

// The writes to the single-line box pass through here, so textoPropio_ holds what the field itself
// wrote last. CambioCaja uses it to tell typing from a lookup's answer, and SaleCaja to keep an
// untouched percentage. It is set before the box is written because that write can bring
// CambioCaja in at once.
void CampoModelo::Mostrar(const QString& texto) {
    textoPropio_ = texto;
    A().EscribirCaja(texto);
}

// Restores the former flag and does not simply lower it, so it can be called in the middle of
// another internal write.
void CampoModelo::EscribirInterno(const QString& texto) {
    const bool antes = MovPrivado;
    MovPrivado = true;
    Mostrar(texto);
    MovPrivado = antes;
}

void CampoModelo::setDescrip(const QString& d) {
    descrip_ = d;
    // Without a host the description is only stored.
    if (a_) a_->MostrarDescrip(d);
}

void CampoModelo::FijarDescripcion(const QString& d) { setDescrip(d); }

// ---------------------------------------------------------------------------------------------
// Conversions

QString CampoModelo::ColapsarBlancos(const QString& texto) {
    // Each pass turns pairs of blanks into one, so four become two and then one. The outer blanks
    // go only when a pair was found: " A  B" becomes "A B", while " A" keeps its blank.
    QString t = texto;
    while (t.contains(QStringLiteral("  "))) t = t.replace(QStringLiteral("  "), QStringLiteral(" ")).trimmed();
    return t;
}

bool CampoModelo::EsFormatoPorcentaje(const QString& formato) {
    const QString f = formato.trimmed().toUpper();
    return f == QLatin1String("PERCENT") || f.endsWith(u'%');
}

// Among numbers only 1 and -1 are true, so 2 is false. Text is true only if it is one of the
// listed words in any letter case; other text, null and empty are false.
bool CampoModelo::ValorLogico(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return false;
    if (v.type() == VarType::Boolean) return v.boolValue();
    if (v.isNumber()) {
        const double d = v.cDbl();
        return d == 1 || d == -1;
    }
    const QString t = v.toText().toUpper();
    // The accented word is compared on its own because EsUna reads its words as Latin-1, and the
    // UTF-8 bytes of the accented letter would become two characters.
    return EsUna(t, {"S", "SI", "Y", "YES", "1", "-1"}) || t == QStringLiteral("SÍ");
}

bool CampoModelo::EsReglaTexto(const QString& formato) {
    const QString f = formato.trimmed().toUpper();
    return f == QLatin1String("LCASE") || f == QLatin1String("UCASE") || f == QLatin1String("TCASE");
}

// Only the three case words act here; with another format the text comes back unchanged.
QString CampoModelo::TextoPorFormato(const QString& texto, const QString& formato) {
    const QString f = formato.trimmed().toUpper();
    if (f == QLatin1String("LCASE")) return texto.toLower();
    if (f == QLatin1String("UCASE")) return texto.toUpper();
    if (f == QLatin1String("TCASE")) return VbStrings::properCase(texto);
    return texto;
}

QString CampoModelo::NumeroFormateado(const Variant& v) const {
    // "PERCENT" is the named per-cent format; other per-cent patterns stay as written.
    const QString patron = Formato.toUpper() == QLatin1String("PERCENT") ? QStringLiteral("Percent") : Formato;
    // A value readable as a number is formatted as a Decimal; another goes to the formatter as it
    // came.
    const auto d = ComoDecimal(v);
    QString t = d ? VbFormat::format(Variant(*d), patron) : VbFormat::format(v, patron);
    // Optional digits ("#.##%") leave a bare decimal mark, and for 0 no digit at all: ",%" reads as
    // nothing, so the box shows "0%", "50%".
    if (EsPorcentaje() && t.endsWith(u'%')) {
        const QString marca = RegionalSettings::current().decimalSeparator;
        // With a comma as the mark, "50,%" has 4 characters and loses the one at 4 - 1 - 1 = 2,
        // which leaves "50%". For zero ",%" shrinks to "%", and the digit test below then puts the
        // 0 in front.
        if (!marca.isEmpty() && t.endsWith(marca + u'%')) t.remove(t.size() - 1 - marca.size(), marca.size());
        if (!std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) t.insert(t.size() - 1, u'0');
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Layout

int CampoModelo::AltoControl() const {
    // The result is the lowest edge among the visible pieces and at least altoFila_; a hidden
    // piece does not stretch the control.
    int alto = altoFila_;
    for (const Geometria& g : g_)
        if (g.visible) alto = std::max(alto, g.top + g.height);
    return alto;
}

bool CampoModelo::Unalinea() const { return tipo_ != QLatin1String("LOGICO") && tipo_ != QLatin1String("TEXTOML"); }

// Places the pieces to the right of the title in a chain, each from the one before. A width of
// 1500 puts the frame at 1620, the box at 1740 and the multi-line box at 2040; with a frame 3000
// wide the description starts at 4680. Text that is no number throws before anything has moved.
void CampoModelo::FijarAnchoTit(const Variant& v) {
    const int w = Twips(v);
    anchoTit_ = w;
    g_[lblCampo].width = w;
    g_[shaCampo].left = w + 120;
    g_[txtCampo].left = g_[shaCampo].left + 120;
    g_[txtCampoML].left = g_[txtCampo].left + 300;
    g_[lblDes].left = g_[shaCampo].left + g_[shaCampo].width + 60;
    ancho_ = w + g_[shaCampo].width + g_[lblDes].width + 400;
}

// The width given is the frame's; the boxes inside are narrower. 3000 gives 2760 for the box and
// 2100 for the multi-line one. Up to 300 both get 0, and from 301 to 900 only the single-line box
// has a width.
void CampoModelo::FijarAnchoTxt(const Variant& v) {
    int w = 0;
    try {
        w = Twips(v);
    } catch (const VbError&) {
        w = 0;  // a width that is no number counts as none
    }
    // The number is remembered as given, even if negative, while the frame's width is cut at 0.
    anchoTxt_ = w;
    g_[shaCampo].width = std::max(w, 0);
    g_[txtCampo].width = 0;
    g_[txtCampoML].width = 0;
    if (w > 300) {
        g_[txtCampo].width = w - 240;
        if (w - 900 > 0) g_[txtCampoML].width = w - 900;
    }
    RecalcularAncho();
}

void CampoModelo::FijarAnchoDes(const Variant& v) {
    // Read first, so that a value that is no number throws before any width has changed.
    const int w = Twips(v);
    anchoDes_ = w;
    g_[lblDes].width = std::max(w, 0);
    // A positive width does not show it again; a style or VisibleDescripcion does.
    if (w <= 0) g_[lblDes].visible = false;
    RecalcularAncho();
}

void CampoModelo::FijarTipoDatos(const Variant& v) {
    // Raised so that changes set off by the new type do not count as the user's.
    MovPrivado = true;
    tipo_ = v.toText().toUpper();
    if (tipo_ == QLatin1String("LOGICO")) {
        // The frame shrinks to fit the check box: after a title of 2000 it starts at 2120 and the
        // check box at 2220.
        g_[shaCampo].left = g_[lblCampo].width + 120;
        g_[shaCampo].width = 450;
        g_[txtCampo].visible = false;
        g_[txtCampoML].visible = false;
        g_[Casilla].visible = true;
        g_[Casilla].left = g_[shaCampo].left + 100;
    } else if (tipo_ == QLatin1String("TEXTOML")) {
        g_[txtCampo].visible = false;
        g_[Casilla].visible = false;
        g_[txtCampoML].visible = true;
    } else {
        g_[txtCampo].visible = true;
        g_[Casilla].visible = false;
    }
    MovPrivado = false;
}

// Turns the field into a multi-line one of the given height. With the single-line box at 40, an
// Alto of 1500 puts the text at 200 with a height of 1140, so it ends at 1340, inside the frame.
// altoFila_ grows as well, so AltoControl returns at least Alto.
void CampoModelo::FijarMultilinea(int Alto) {
    tipo_ = QStringLiteral("TEXTOML");
    g_[txtCampo].visible = false;
    g_[txtCampoML].visible = true;
    g_[txtCampoML].top = g_[txtCampo].top + 160;
    g_[txtCampoML].height = Alto - 360;
    g_[shaCampo].height = Alto;
    altoFila_ = Alto;
    EsMultilinea = true;
}

// A style outside this list counts as normal, which matches the last branch of FijarEstilo.
bool CampoModelo::EstiloNormal() const {
    return !EsUna(estilo_.toUpper(), {"NUMERACION", "ETIQUETA", "TITULOTEXTO", "SUBTOTAL", "TEXTODESCRIPCION", "DESCRIPCION"});
}

// Shows, hides and moves the pieces for a style. The places are worked out from the widths stored
// at the moment of the call.
void CampoModelo::FijarEstilo(const Variant& v) {
    MovPrivado = true;
    estilo_ = v.toText();
    const QString e = estilo_.toUpper();
    try {
        if (e == QLatin1String("NUMERACION") || e == QLatin1String("ETIQUETA")) {
            g_[shaCampo].visible = g_[lblCampo].visible = g_[lblDes].visible = false;
            // With the title hidden the rest moves to the left edge: frame at 60, box at 180,
            // multi-line box at 480.
            g_[shaCampo].left = 60;
            g_[txtCampo].left = g_[shaCampo].left + 120;
            g_[txtCampoML].left = g_[txtCampo].left + 300;
            ancho_ = g_[shaCampo].left + anchoTxt_ + 60;
        } else if (e == QLatin1String("TITULOTEXTO")) {
            g_[lblDes].visible = false;
            ancho_ = anchoTit_ + anchoTxt_;
        } else if (e == QLatin1String("SUBTOTAL")) {
            g_[shaCampo].visible = false;
            g_[lblCampo].visible = true;
            g_[ShaST].visible = true;
            g_[ShaST].height = 500;
            g_[txtCampo].visible = true;
            g_[txtCampo].left = g_[lblCampo].width + 120;
            g_[txtCampoML].left = g_[txtCampo].left + 300;
            ancho_ = g_[shaCampo].left + anchoTxt_ + 60;
            // Comes last because it needs the total width just worked out.
            g_[ShaST].width = ancho_;
        } else if (e == QLatin1String("TEXTODESCRIPCION")) {
            // nothing moves
        } else if (e == QLatin1String("DESCRIPCION")) {
            g_[lblCampo].visible = g_[shaCampo].visible = g_[txtCampo].visible = false;
            g_[lblDes].visible = true;
            g_[lblDes].left = 60;
            g_[ShaST].visible = false;
            ancho_ = g_[lblDes].width + 120;
        } else {
            g_[lblCampo].visible = g_[shaCampo].visible = true;
            g_[shaCampo].left = g_[lblCampo].width + 120;
            if (tipo_ == QLatin1String("LOGICO")) {
                g_[txtCampo].visible = g_[txtCampoML].visible = g_[cmdBuscar].visible = false;
            } else if (Unalinea()) {
                g_[txtCampo].visible = true;
                g_[txtCampo].left = g_[shaCampo].left + 120;
            }
            g_[txtCampoML].left = g_[txtCampo].left + 300;
            g_[lblDes].visible = anchoDes_ > 0;
            g_[cmdBuscar].left = g_[shaCampo].left + g_[shaCampo].width + 60;
            // The button's width is added only for single-line fields. With a title of 2000 and a
            // frame of 3000 the button is at 5180, so the description starts at 5615, or at 5240
            // for a multi-line field.
            g_[lblDes].left = g_[cmdBuscar].left + 60 + (Unalinea() ? g_[cmdBuscar].width : 0);
            g_[ShaST].visible = false;
            ancho_ = g_[lblCampo].width + g_[shaCampo].width + g_[lblDes].width + 640;
        }
    } catch (...) {
        // When not debugging, the error is dropped and the style keeps the places set so far.
        if (Depurando()) {
            MovPrivado = false;
            throw;
        }
    }
    if (!reglas_.estiloDejaMovPrivado) MovPrivado = false;
}

// ---------------------------------------------------------------------------------------------
// The value

void CampoModelo::FijarTexto(const Variant& v) {
    // Takes a value from the program, stores it in valor_ and shows it as the type and Formato
    // ask. MovPrivado is up meanwhile, so CambioCaja does not take the write for typing. Both ways
    // out lower it to false, not to its former state, so a caller that needs it raised must raise
    // it again.
    MovPrivado = true;
    tecleado_ = false;
    try {
        const QString f = Formato.toUpper();
        // Under the strict rule FECHA fields skip this text branch and use their own further down.
        const bool fechaPropia = reglas_.fechaEstricta && tipo_ == QLatin1String("FECHA");
        if (!fechaPropia && (tipo_ == QLatin1String("TEXTO") || tipo_ == QLatin1String("TEXTOSL") ||
                             tipo_ == QLatin1String("FECHA"))) {
            // Only strings have their blanks collapsed; other kinds of value keep their type.
            valor_ = v.isString() ? Variant(ColapsarBlancos(v.stringValue())) : v;
            if (f == QLatin1String("FECHA")) {
                if (VbConvert::isDate(v)) {
                    Mostrar(Fecha(v.cDate()));
                } else if (reglas_.fechaEstricta) {
                    // The value is stored but the box keeps its former text; the status line alone
                    // tells that it is no date.
                    try {
                        GeneralPRG::MensajeEstado(QStringLiteral("El valor introducido << ") + v.toText() +
                                                  QStringLiteral(" >> no es una Fecha"));
                    } catch (const VbError&) {
                        // no status line in this run
                    }
                } else {
                    Mostrar(ColapsarBlancos(v.toText()));
                }
            } else {
                Mostrar(TextoPorFormato(ColapsarBlancos(v.toText())));
            }
        } else if (tipo_ == QLatin1String("TEXTOML")) {
            valor_ = v;
            // Blanks and line breaks stay as given, unlike in the single-line types; only the
            // letter case may change.
            A().EscribirML(TextoPorFormato(v.toText()));
        } else if (fechaPropia) {
            if (Vacio(v)) {
                valor_ = Variant::null();
                Mostrar(QString());
            } else {
                valor_ = v.isString() ? Variant(ColapsarBlancos(v.stringValue().trimmed())) : v;
                if (VbConvert::isDate(valor_)) {
                    Mostrar(Fecha(valor_.cDate()));
                } else {
                    // Lowered while the message is open, so that input handled meanwhile does not
                    // pass for an internal write, and raised again for the rest of the method.
                    MovPrivado = false;
                    Ask::msgBox(QStringLiteral("El valor introducido << ") + valor_.toText() +
                                QStringLiteral(" >> no es una Fecha"));
                    MovPrivado = true;
                }
            }
        } else if (tipo_ == QLatin1String("LOGICO")) {
            bool cierto = false;
            if (reglas_.logicoPorPalabras) {
                cierto = ValorLogico(v);
                valor_ = Variant(cierto);
            } else {
                // Without the word rule the value is kept as given, and only an empty one turns
                // into 0.
                valor_ = Vacio(v) ? Variant(0) : v;
                cierto = valor_.cBool();
            }
            if (f == QLatin1String("SI/NO"))
                Mostrar(cierto ? QStringLiteral("Sí") : QStringLiteral("No"));
            else if (f == QLatin1String("S/N"))
                Mostrar(cierto ? QStringLiteral("S") : QStringLiteral("N"));
            // Without the word rule the check box is left alone when the answer is shown as text.
            if (reglas_.logicoPorPalabras || (f != QLatin1String("SI/NO") && f != QLatin1String("S/N")))
                A().MarcarCasilla(cierto);
        } else if (tipo_ == QLatin1String("NUMERO")) {
            // A missing number is stored as 0, just like a real 0. This flag keeps them apart, and
            // EntraCaja uses it to decide whether a value has to be generated.
            sinNumero_ = Vacio(v);
            valor_ = sinNumero_ ? Variant(0) : v;
            const auto d = ComoDecimal(valor_);
            if (!d) {
                Mostrar(valor_.toText());
            } else if (Formato.isEmpty()) {
                Mostrar(valor_.toText());
            } else {
                if (EsPorcentaje()) {
                    // A given number of 1 or more is percentage points; below 1 it is the fraction.
                    valor_ = Variant(Porcentaje::DesdeTecleado(*d));
                }
                // While editing, the box shows the plain stored value; the pattern is applied when
                // the field is only displayed.
                Mostrar(NuevoEditado ? valor_.toText() : NumeroFormateado(valor_));
            }
        } else {
            valor_ = v;
        }
        // True tells the host that the program gave the value; the calls that follow the user's
        // input pass false.
        A().ValorCambiado(true);
    } catch (...) {
        MovPrivado = false;
        throw;
    }
    MovPrivado = false;
}

Variant CampoModelo::LeerTexto() {
    if (tipo_ == QLatin1String("TEXTOML")) {
        const QString caja = A().TextoML();
        const QString t = caja.trimmed();
        // The trimmed text is written back so that box and value agree, but only if they differ.
        // The raised flag keeps CambioML from counting this as a change, unless
        // cambioMLSiempreCuenta is on.
        if (t != caja) {
            const bool antes = MovPrivado;
            MovPrivado = true;
            A().EscribirML(t);
            MovPrivado = antes;
        }
        return Variant(t);
    }
    if (valor_.isNull()) return Variant(QString());
    // Reading also tidies the stored value, so later readers see the collapsed text too.
    if (valor_.isString()) valor_ = Variant(ColapsarBlancos(valor_.stringValue()));
    return valor_;
}

void CampoModelo::CambioCaja() {
    // A value the program set (a record shown) may take the rows kept; a typed one never does.
    DescribirDesde(QStringLiteral("LIKE"), MovPrivado);
    // A write by the program only refreshes the description; what follows concerns changes that
    // count as the user's.
    if (MovPrivado) return;
    if (NuevoEditado) HuboCambios = true;
    ValidacionPendiente = false;
    sinNumero_ = false;
    const QString t = ColapsarBlancos(A().TextoCaja().trimmed());
    valor_ = Variant(t);
    // Text the field wrote itself "as typed" (a lookup's answer) is not the user's.
    tecleado_ = NuevoEditado && t != ColapsarBlancos(textoPropio_.trimmed());
    if (NuevoEditado) {
        if (tipo_ != QLatin1String("LOGICO")) {
            A().MarcarCasilla(false);
            // Typed per cents follow the one rule: "10" and "0,1" are 10 %.
            if (EsPorcentaje()) {
                if (t.isEmpty()) {
                    if (reglas_.porcentajeVacioEscribeCero) {
                        Mostrar(QStringLiteral("0"));
                        return;  // the change of that text goes on from there
                    }
                    valor_ = Variant(0);
                } else if (const auto d = VbConvert::readTypedNumber(t)) {
                    // Text that reads as no number stays in valor_ as typed, for Validar to
                    // refuse.
                    valor_ = Variant(Porcentaje::DesdeTecleado(*d));
                }
            }
        } else if (t == QLatin1String("-1")) {
            // A LOGICO field gets its state as text from ClickCasilla: -1 ticks the box, and other
            // text unticks it and stores 0.
            A().MarcarCasilla(true);
        } else {
            A().MarcarCasilla(false);
            valor_ = Variant(0);
        }
    }
    // The host is told last, when the value and the flags already agree.
    A().EventoFueModificado();
    A().ValorCambiado(false);
}

void CampoModelo::CambioML() {
    // Writes by the program are skipped, except under the rule that counts each change of the
    // multi-line box.
    if (MovPrivado && !reglas_.cambioMLSiempreCuenta) return;
    HuboCambios = true;
    QString t = A().TextoML();
    const QString f = Formato.toUpper();
    // This empty branch keeps the text as typed. Without it, a note such as "007" would reach the
    // number branch below and turn into "7".
    if (f.isEmpty() || f == QLatin1String("FECHA")) {
    } else if (f == QLatin1String("LCASE")) {
        t = t.toLower();
    } else if (f == QLatin1String("UCASE")) {
        t = t.toUpper();
    } else if (EsPorcentaje()) {
        t = t.trimmed();
    } else if (VbConvert::isNumeric(Variant(t))) {
        t = VbFormat::format(Variant(t).cDbl(), QStringLiteral("General Number"));
    }
    valor_ = Variant(t);
    A().ValorCambiado(false);
}

void CampoModelo::ClickCasilla(bool marcada) {
    // The click continues as text: the host hears of the change, then -1 or 0 is written and
    // CambioCaja turns it into the value.
    A().EventoFueModificado();
    Mostrar(marcada ? QStringLiteral("-1") : QStringLiteral("0"));
}

void CampoModelo::EntraCaja() {
    EstaBuscando = false;
    if (NuevoEditado) {
        // The box changes from its display form to its editing form, a percentage through
        // TextoEdicion. That is no change of the value, so it happens under MovPrivado.
        MovPrivado = true;
        try {
            const auto d = ComoDecimal(valor_);
            if (EsPorcentaje() && d)
                Mostrar(Porcentaje(*d).TextoEdicion());
            else
                Mostrar(valor_.toText());
            // Lowered before GenerarValor, so that the generadoComoInterno rule alone decides
            // whether the generated text counts as a change.
            MovPrivado = false;
            // A number box without a value shows 0: it is as empty as a blank text box.
            if (FormaGenerar.toUpper() == QLatin1String("GENERAR") && (A().TextoCaja().isEmpty() || sinNumero_)) GenerarValor();
        } catch (...) {
            MovPrivado = false;
            throw;
        }
    }
    // MascaraAct makes the host show the mask once, not on each entry, and only fields with a
    // group ask for it.
    if (!MascaraAct && !grupoArt_.isEmpty()) {
        MascaraAct = true;
        A().EventoMostrarMascara();
    }
}

void CampoModelo::EntraML() {
    EstaBuscando = false;
    // Here a pending validation ends on entry; in the single-line box it ends when the user
    // changes the text.
    ValidacionPendiente = false;
    if (!MascaraAct && !grupoArt_.isEmpty()) {
        MascaraAct = true;
        if (NuevoEditado) A().EventoMostrarMascara();
    }
}

void CampoModelo::SaleCaja() {
    if (!NuevoEditado) return;
    // Leaving undoes what EntraCaja did: the text is read, stored and shown in display form. The
    // former value is kept because an unchanged percentage must come from it and not from the text
    // in the box.
    const Variant antes = valor_;
    const QString t = A().TextoCaja();
    MovPrivado = true;
    try {
        const QString f = Formato.toUpper();
        if (EsPorcentaje()) {
            // One conversion each way: a text the user did not change keeps the stored fraction.
            const auto d = ComoDecimal(antes);
            Porcentaje p(d ? *d : Decimal());
            if (t.trimmed().isEmpty())
                p.setFraccion(Decimal());
            else if (!(d && t == textoPropio_))  // the text the field wrote itself keeps the value
                p.AlSalir(t);
            valor_ = Variant(p.Fraccion());
            Mostrar(NumeroFormateado(valor_));
        } else {
            // The raw text is stored first because the date and number tests below work on valor_.
            valor_ = Variant(t);
            if (f.isEmpty() || f == QLatin1String("FECHA")) {
                // A date is rewritten only for the FECHA type or format. In a plain text field
                // something that looks like a date stays as typed.
                if ((tipo_ == QLatin1String("FECHA") || !f.isEmpty()) && VbConvert::isDate(valor_))
                    Mostrar(Fecha(valor_.cDate()));
            } else if (EsUna(f, {"LCASE", "UCASE", "TCASE"})) {
                if (reglas_.salirConvierteValor) valor_ = Variant(TextoPorFormato(t));
                Mostrar(TextoPorFormato(t));
            } else if (f != QLatin1String("PASSWORD")) {
                // A PASSWORD field keeps its text. Under salirConvierteValor, text that is neither
                // number nor date also stays as typed.
                if (!reglas_.salirConvierteValor || VbConvert::isNumeric(valor_) || VbConvert::isDate(valor_))
                    Mostrar(NumeroFormateado(valor_));
            }
        }
    } catch (...) {
        MovPrivado = false;
        throw;
    }
    MovPrivado = false;
    A().ValorCambiado(false);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool CampoModelo::TeclaCaja(int& codigo, int& shift) {
    // The host can cancel or replace the key through codigo before the field acts on it. The
    // result only says whether codigo is still other than 0, so F11, F3 and F6 return true after
    // doing their work.
    const QString fg = FormaGenerar.toUpper();
    if (codigo == K::Delete &&
        !(fg.isEmpty() || EsUna(fg, {"DIGITAR", "ESCOGER", "CODPROD", "RECORDAR", "SCANNER", "BASCULA"}))) {
        // Cancelled before the host is told, so a field outside the list raises no event for
        // Delete.
        codigo = 0;
        return false;
    }
    A().EventoKeyDown(codigo, shift);
    // Normally a cancelled key stops here. Under presionoTeclaSiCancelada the host gets the second
    // event as well and may even put a key back.
    if (codigo == 0 && !reglas_.presionoTeclaSiCancelada) return false;
    A().EventoPresionoTecla(codigo, shift);
    switch (codigo) {
    case K::F11:
        Buscar();
        break;
    case K::F3:
        AbrirOrigen(1);
        break;
    case K::F6:
        AbrirOrigen(2);
        break;
    case K::F12:
        if (shift == K::CtrlMask) ValidacionPendiente = true;
        break;
    default:
        break;
    }
    return codigo != 0;
}

// Filters one character in place, where 0 means refused. The host sees it first and may change it;
// then come the generation mode, the number rule and the letter case, each working on what the
// step before left.
void CampoModelo::CaracterCaja(int& ascii, bool teclado) {
    A().EventoKeyPress(ascii);
    if (ascii == 0) return;
    // Stands before the test for control characters, so these modes stop Backspace too.
    if (EsUna(FormaGenerar.toUpper(), {"AUTO", "FORMULA", "DESCRIBIR", "ETIQUETA", "VENDEDOR"})) {
        ascii = 0;
        return;
    }
    // Control characters are editing keys (Backspace, Enter, Esc, Ctrl+A, Ctrl+C, Ctrl+V...).
    if (ascii < 32) return;
    if (tipo_ == QLatin1String("NUMERO")) ascii = VbConvert::numberBoxKey(QChar(char16_t(ascii)), teclado).unicode();
    const QString f = Formato.toUpper();
    if (f == QLatin1String("UCASE")) ascii = QChar(char16_t(ascii)).toUpper().unicode();
    else if (f == QLatin1String("LCASE")) ascii = QChar(char16_t(ascii)).toLower().unicode();
}

void CampoModelo::TeclaML(int& codigo, int& shift) {
    // The Ctrl bit is tested alone, so Ctrl+Shift+Enter is dropped as well, and the host does not
    // hear of it.
    if (codigo == K::Enter && (shift & K::CtrlMask)) {
        codigo = 0;
        return;
    }
    // "AUTO" only lets the box be read: Enter, Page Up and Down and the arrows.
    if (FormaGenerar.toUpper() == QLatin1String("AUTO") &&
        !(codigo == K::Enter || codigo == 33 || codigo == 34 || (codigo >= 37 && codigo <= 40)))
        codigo = 0;
    // A key that AUTO refused still raises the event, with code 0.
    A().EventoKeyDown(codigo, shift);
}

void CampoModelo::CaracterML(int& ascii) {
    A().EventoKeyPress(ascii);
    // Enter is refused as a character in each mode, after the host has seen it.
    if (ascii == K::Enter || FormaGenerar.toUpper() == QLatin1String("AUTO")) ascii = 0;
}

void CampoModelo::TeclaBoton(int codigo, int shift) {
    // Marks the validation as pending, so Validar lets a value off the list pass without asking.
    if (codigo == K::F12 && shift == K::CtrlMask) ValidacionPendiente = true;
}

// ---------------------------------------------------------------------------------------------
// Lookup

void CampoModelo::CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                            const QString& AnchoCols, int IdCampoDev, bool ForzarLis, bool Buscar) {
    // Rows kept from an earlier lookup are not dropped here; DescribirDesde compares query texts
    // to see whether they still fit.
    idxCampo_ = IdxCampo;
    tipoOrigen_ = TipoOrigen;
    origenSQL_ = OrigenSQL;
    idCampoDep_ = IdCampoDep;
    anchoCols_ = AnchoCols;
    idCampoDev_ = IdCampoDev;
    Forzarlista = ForzarLis;
    const QString fg = FormaGenerar.toUpper();
    if (fg == QLatin1String("ESCOGER")) {
        TieneBusqueda = Buscar;
        g_[cmdBuscar].visible = true;
    } else if (fg == QLatin1String("DESCRIBIR") || fg == QLatin1String("RECUPERAR")) {
        TieneBusqueda = Buscar;
    } else {
        // In the other modes the lookup is off whatever Buscar says, and Describir then accepts
        // any text as listed.
        TieneBusqueda = false;
    }
}

QString CampoModelo::NormalizarSQL(const QString& sql) {
    if (!sql.contains(u'{')) return sql;
    // A "{" with no "}" after it is dropped and the text after it stays literal.
    QString texto = sql;
    // Without a closing brace lastIndexOf gives -1 and the search starts at 0. In "a {b} {c" the
    // last closing brace is at 4, so the one opened at 6 is removed and "a {b} c" remains.
    const qsizetype abierta = texto.indexOf(u'{', texto.lastIndexOf(u'}') + 1);
    if (abierta >= 0) texto.remove(abierta, 1);

    // Markers are read by the SQL lexer: in plain code a value is a number or one whole literal,
    // inside a literal it is escaped for that literal's quote, in comments nothing is replaced.
    ado::SqlMarkerOptions op;
    op.forms.append({QStringLiteral("{"), QStringLiteral("}"), false});
    // Each marker leaves its value here, so that a {@LISTAPRED} after it can repeat it.
    QString anterior;
    // Set by the resolver when the query must be given up, so the result is empty whatever the
    // substitution makes of the refusal.
    bool anularTodo = false;
    auto resolver = [&](const ado::SqlMarker& m) {
        const QString mayus = m.name.toUpper();
        const SesionPrg& s = Sesion();
        QString valor;
        if (mayus == QLatin1String("@PUESTO")) valor = QString::number(s.puesto);
        else if (mayus == QLatin1String("@NOMPUESTO")) valor = s.nombrePuesto;
        else if (mayus == QLatin1String("@MES")) valor = s.mesACT;
        else if (mayus == QLatin1String("@PRED")) valor = ValorPred.toText();
        else if (mayus == QLatin1String("@FECHAPROG")) valor = GeneralPRG::FechaSQL(s.fechaProg);
        else if (mayus == QLatin1String("@LISTAPRED")) valor = reglas_.listaPredRepiteAnterior ? anterior : QString();
        else {
            QString variable = mayus;
            bool ok = false;
            A().EventoBuscarDato(variable, valor, ok);
            if (!ok) {
                // The host may have written to valor without claiming an answer, so that text must
                // not be used.
                valor.clear();
                if (mayus == QLatin1String("CLIENTE")) {
                    valor = QStringLiteral("CV");
                } else if (mayus == QLatin1String("TIPOCOMPROBANTE")) {
                    anularTodo = true;
                    return ado::SqlMarkerValue::refused(QString());
                } else {
                    // The name is reported and goes on as empty text, so in plain code the marker
                    // just disappears.
                    Avisar(QStringLiteral("Variable ") + m.name + QStringLiteral(" no definida"));
                }
            }
        }
        anterior = valor;
        if (m.inLiteral()) return ado::SqlMarkerValue::text(valor);
        // In plain code nothing stands for nothing, a number as it is, any other text as a literal.
        const QString recortado = valor.trimmed();
        if (recortado.isEmpty()) return ado::SqlMarkerValue::programClause(QString());
        // " 12 " is written as the number 12, while "12 A" becomes one literal with its text as
        // given.
        if (ado::isSqlNumber(recortado)) return ado::SqlMarkerValue::number(recortado);
        return ado::SqlMarkerValue::text(valor);
    };
    const auto r = ado::substituteSqlMarkers(texto, op, resolver);
    // Callers take an empty text as a query that must not run.
    if (anularTodo || !r) return QString();
    return *r;
}

// Builds the filter on the key column. An empty result means that the text forms no condition,
// which DescribirDesde treats as not found.
QString CampoModelo::CondicionLlave(int tipoColumna, const QString& columna, const QString& texto, const QString& op) {
    const QString t = texto.trimmed();
    if (ado::isTextType(tipoColumna)) {
        if (t.isEmpty() || EsUna(t, {"*", "%", "-", ";"})) return QString();
        // LIKE searches by beginnings: AB is compared with "AB%".
        return ado::criterionCompare(columna, op, Variant(op == QLatin1String("LIKE") ? t + u'%' : t), tipoColumna);
    }
    // A number as typed under the regional settings; a text the column cannot take forms none.
    const auto n = VbConvert::normalizeNumber(t);
    if (!n || !VbConvert::isNumeric(Variant(t)) || !ado::criterionLiteral(Variant(*n), tipoColumna)) return QString();
    // Numeric keys are compared for equality whatever op says, since a beginning means nothing for
    // a number.
    return ado::criterionCompare(columna, QStringLiteral("="), Variant(*n), tipoColumna);
}

void CampoModelo::Describir(const QString& Operador) { DescribirDesde(Operador, false); }

// For a record just shown: the empty operator turns into "=", and rows kept from the last lookup
// may serve.
void CampoModelo::DescribirMostrado() { DescribirDesde(QString(), true); }

// The common path for typing, validation and records shown. Its answer is the description and
// estaEnLista_, which Validar reads. A list of moderate size stays open in listaLeida_, with the
// connection and query it came from, so that the next record shown need not read it again.
void CampoModelo::DescribirDesde(const QString& Operador, bool mostrado) {
    if (!TieneBusqueda) {
        estaEnLista_ = true;
        setDescrip(QString());
        return;
    }
    const QString tipo = tipoOrigen_.trimmed().toUpper();
    const QString texto = A().TextoCaja();
    if (tipo == QLatin1String("LISTA")) {
        estaEnLista_ = false;
        // Letter case and outer blanks do not count, and the description becomes the matched entry
        // in upper case.
        const QString buscado = texto.trimmed().toUpper();
        for (const QString& v : origenSQL_.split(u',')) {
            if (v.trimmed().toUpper() == buscado) {
                estaEnLista_ = true;
                setDescrip(buscado);
                break;
            }
        }
        return;
    }
    QString op = Operador.trimmed().toUpper();
    if (!EsUna(op, {">", "<", ">=", "<=", "=", "<>", "LIKE"})) op = QStringLiteral("=");
    if (texto.isEmpty()) {
        setDescrip(QStringLiteral(". . . "));
        estaEnLista_ = false;
        // An empty box counts as not listed; where the list is compulsory the host is told as
        // well.
        if (Forzarlista) A().EventoBuscarEnLista();
        return;
    }
    if (origenSQL_.isEmpty()) return;
    try {
        QString sql = NormalizarSQL(origenSQL_);
        if (reglas_.listaEnMinusculas) {
            // The lowered query is kept and worked out again only when the query text changes. The
            // null test covers the first use, when there is no result yet.
            if (minusculas_.isNull() || minusculasDe_ != sql) {
                minusculasDe_ = sql;
                minusculas_ = ado::sqlLowerCode(sql);
            }
            sql = minusculas_;
        }
        if (sql.trimmed().isEmpty()) {
            setDescrip(QString());
            return;
        }
        auto* ed = Sesion().fmED;
        // The catch at the end takes this error as well, so it is seen only when debugging.
        if (!ed) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
        // A record shown after another takes the rows read for the last one; what is typed is
        // always looked up afresh.
        const bool guardada = mostrado && listaLeida_ && edLeida_ == ed && sqlLeida_ == sql;
        ado::RecordsetPtr rs;
        if (guardada) {
            rs = listaLeida_;
            // The kept rows still carry the filter of the last lookup; uncleared, RecordCount
            // below would count only its matches.
            rs->setFilter(QString());
        } else {
            // Let go before the new query, so that if it fails no older rows remain to be taken
            // for the current list.
            listaLeida_.reset();
            // Only read: the list's rows are filtered here, never written back.
            rs = ed->OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
        }
        if (!rs) {
            if (ed->LastErrorNumber() == 180)
                Ask::msgBox(QStringLiteral("Ha perdido conexion con el Servidor. \r\n") +
                            QStringLiteral("Se recomienda salir del Sistema y volver a entrar"));
            setDescrip(QString());
            return;
        }
        // Counted before the filter, so it is the size of the list, on which keeping or closing it
        // depends.
        const long long filas = rs->RecordCount();
        const auto soltar = [&] {
            // Rows that came from listaLeida_ already belong to it and must stay open.
            if (guardada) return;
            // A list of 1 to kFilasGuardadas rows is kept open; an empty or longer one is closed.
            if (filas > 0 && filas <= kFilasGuardadas) {
                listaLeida_ = rs;
                edLeida_ = ed;
                sqlLeida_ = sql;
            } else {
                rs->Close();
            }
        };
        if (filas == 0) {
            soltar();
            return;
        }
        const ado::Field llave = rs->Fields().Item(idCampoDep_);
        const QString condicion = CondicionLlave(llave.Type(), llave.Name(), texto, op);
        if (condicion.isEmpty() && reglas_.llaveNoNumericaVaciaCaja && !ado::isTextType(llave.Type())) {
            // The rows are released first because emptying the box can lead back into this method.
            // That inner call sets the dots for an empty box, so the description is cleared after
            // it.
            soltar();
            Mostrar(QString());
            setDescrip(QString());
            estaEnLista_ = false;
            return;
        }
        bool hallado = false;
        if (!condicion.isEmpty()) {
            // The filter narrows the rows in place, so the next RecordCount gives the number of
            // matches.
            rs->setFilter(condicion);
            if (rs->RecordCount() > 0) {
                rs->MoveFirst();
                const Variant d = rs->Fields().Item(idCampoDev_).Value();
                setDescrip(d.isNull() ? QStringLiteral("!NULL") : d.toText());
                hallado = true;
            }
        }
        // A value added to the list since it was read is looked for again.
        if (!hallado && guardada) return DescribirDesde(Operador, false);
        // A text that forms no condition matches nothing.
        if (!hallado) setDescrip(QString());
        estaEnLista_ = hallado;
        soltar();
    } catch (const UnansweredQuestion&) {
        // Rethrown on its own so that the general clause below cannot swallow it when not
        // debugging.
        throw;
    } catch (...) {
        if (Depurando()) throw;
    }
}

void CampoModelo::Buscar() {
    if (!TieneBusqueda) return;
    // While this is up, Validar stops before its length and list checks, as the value is still
    // being chosen.
    EstaBuscando = true;
    const QString tipo = tipoOrigen_.trimmed().toUpper();
    if (tipo == QLatin1String("SQL")) {
        const QString sql = NormalizarSQL(origenSQL_);
        Variant dev;
        QString desc, registro;
        long long filas = 0;
        const bool elegido = !sql.isEmpty() && GeneralBD::BuscarEnLista(anchoCols_, A().TextoCaja(), idCampoDep_, dev, sql,
                                                                        desc, registro, filas, QStringLiteral("BOUND"));
        if (!elegido) {
            // EstaBuscando is not lowered on this way out; EntraCaja does that when the box is
            // entered.
            A().Enfocar(CampoAnfitrion::Foco::Caja);
            return;
        }
        if (!NuevoEditado) return;
        // Written without MovPrivado, so CambioCaja stores it as a change. As it equals
        // textoPropio_, it does not count as typed.
        Mostrar(dev.toText());
        HuboCambios = true;
        A().EventoFueModificado();
        // Has to drop before Tabular, or a validation on leaving would skip the checks of the new
        // value.
        EstaBuscando = false;
        A().Tabular();
    } else if (tipo == QLatin1String("LISTA")) {
        const QString elegido = A().ElegirDeLista(origenSQL_, A().TextoCaja());
        // An empty answer stands for no choice, so the box keeps its text.
        if (NuevoEditado && !elegido.isEmpty()) {
            Mostrar(elegido);
            A().Tabular();
        }
    }
}

void CampoModelo::AbrirOrigen(int modo) {
    if (FormOrigen.isEmpty()) return;
    // Up only while the form is open. If an exception ends the call early, Atrapar lowers it when
    // the event runs under it.
    EstaBuscando = true;
    QString valor = A().TextoCaja();
    const bool devolvio = AbrirNR(FormOrigen, modo, valor);
    // The returned value is typed into the box, as the user would.
    if (devolvio) Mostrar(valor);
    EstaBuscando = false;
}

void CampoModelo::GenerarValor() {
    const QString sql = NormalizarSQL(origenSQL_);
    if (sql.isEmpty()) return;
    const QString valor = GeneralBD::EjecutarSQL(sql, conexion_);
    // A generated value ends the state of a missing number; otherwise EntraCaja would generate
    // again on the next entry.
    sinNumero_ = false;
    if (reglas_.generadoComoInterno) EscribirInterno(valor);
    else Mostrar(valor);
}

// ---------------------------------------------------------------------------------------------
// Validation

void CampoModelo::Validar(bool& Cancelar) {
    // The checks stop at the first failure: date, number, minimum length, list. Cancelar is only
    // ever set to true here, so the caller has to pass it in as false.
    if (!NuevoEditado || locked_) return;
    const SesionPrg& s = Sesion();
    const Variant v = LeerTexto();
    if (tipo_ == QLatin1String("FECHA")) {
        const QString t = v.toText().trimmed();
        if (t.isEmpty()) {
            if (reglas_.fechaEstricta && ControlFecha) {
                Avisar(QStringLiteral("Es Obligatorio digitar una Fecha que Corresponda al Año Fiscal << ") +
                       s.anioFiscal + QStringLiteral(" >> y al MesActivo << ") + s.mesACT.right(2) + QStringLiteral(" >>"));
                // Proposes the session's date in the box; Cancelar still holds the user there to
                // confirm it.
                Mostrar(VbConvert::dateToString(s.fechaProg));
                Cancelar = true;
                return;
            }
        } else {
            const auto fecha = VbConvert::parseDate(t);
            if (!fecha) {
                // A header's box says what to type instead and the ways out that keep the date it had.
                if (reglas_.fechaEstricta)
                    Avisar(QStringLiteral("En este campo debe digitar una Fecha\r\r<< ") + t +
                           QStringLiteral(" >> no es una fecha: escríbala como día/mes/año (por ejemplo ") +
                           Fecha(s.fechaProg ? s.fechaProg : VbDate::fromQDate(QDate::currentDate())) +
                           QStringLiteral("), o pulse Escape o Cancelar para dejar la que tenía."));
                else
                    Avisar(QStringLiteral("En este campo debe digitar una Fecha"));
                Cancelar = true;
                A().Enfocar(CampoAnfitrion::Foco::Caja);
                return;
            }
            if (reglas_.fechaEstricta && ControlFecha) {
                // mesACT is read as two year digits followed, at its end, by two month digits.
                // 2007 % 100 is 7, so it is padded to "07" before the comparison.
                const QString anio = QStringLiteral("%1").arg(VbDate::year(*fecha) % 100, 2, 10, QLatin1Char('0'));
                const QString mes = QStringLiteral("%1").arg(VbDate::month(*fecha), 2, 10, QLatin1Char('0'));
                if (anio != s.mesACT.left(2)) {
                    Avisar(QStringLiteral("Esta fecha no pertenece a este Año"));
                    Cancelar = true;
                    return;
                }
                const QString activo = s.mesACT.right(2);
                // With 00 or 13 as the active month any month passes; the year has been tested
                // already.
                if (mes != activo && activo != QLatin1String("00") && activo != QLatin1String("13")) {
                    Avisar(QStringLiteral("Esta fecha no pertenece a este mes"));
                    Cancelar = true;
                    return;
                }
            }
        }
    }
    const auto numero = [&] {
        // A value from the program is judged by isNumeric, a typed one by the same reading that
        // CambioCaja uses.
        if (!ValorTecleado()) return VbConvert::isNumeric(v);
        QString t = v.toText().trimmed();
        // A percentage may be typed with its sign: "10%" is read as "10".
        if (EsPorcentaje() && t.endsWith(u'%')) t.chop(1);
        return VbConvert::readTypedNumber(t).has_value();
    };
    // Blank text is refused first, so the number reading does not have to decide about it.
    if (tipo_ == QLatin1String("NUMERO") && (v.toText().trimmed().isEmpty() || !numero())) {
        Avisar(QStringLiteral("En este campo debe digitar un Número"));
        Cancelar = true;
        return;
    }
    // The type checks above apply even during a search; the rest waits until no search or internal
    // write is under way.
    if (EstaBuscando || MovPrivado) return;
    const QString nombre = NombreCampo.toUpper();
    if (nombre == QLatin1String("GRUPOEM") || nombre == QLatin1String("CODIGOSP")) A().EventoCambioGrupo();

    const QString visto = tipo_ == QLatin1String("TEXTOML") ? A().TextoML() : A().TextoCaja();
    // The length counts what the box shows, not the stored value.
    if (visto.length() < LongitudMin) {
        Cancelar = true;
        EstaBuscando = false;
        const QString n = QString::number(LongitudMin);
        if (g_[cmdBuscar].visible) {
            Avisar(QStringLiteral("Debe digitar por lo menos ") + n + QStringLiteral(" caracteres"));
            A().Enfocar(CampoAnfitrion::Foco::Boton);
        } else {
            Avisar(QStringLiteral("Este campo requiere un mínimo de ") + n + QStringLiteral(" Caracteres"));
            A().Enfocar(CampoAnfitrion::Foco::Caja);
        }
        return;
    }

    Describir(QStringLiteral("="));
    // Also the way out for a field without a lookup, since Describir then reports any text as
    // listed.
    if (estaEnLista_) return;
    setDescrip(QString());
    if (ValidacionPendiente) return;
    A().HabilitarBoton();
    // When the list is not compulsory the value is kept and only labelled, and Cancelar stays as
    // it was.
    if (!Forzarlista) {
        setDescrip(QStringLiteral("NO EXISTE"));
        return;
    }
    // The answer is used as the option's position in the text, counted from 0.
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("Valor Obligatorio"), QStringLiteral("Este campo exige un valor de la Lista\n¿Qué desea hacer?"),
        QStringLiteral("Mostrar Lista; Digitar un Valor; Crear un Item; Validacion Pendiente"), 0, 3);
    int sinShift = 0;
    switch (r) {
    case 0: {
        Cancelar = true;
        A().Enfocar(CampoAnfitrion::Foco::Caja);
        // TeclaCaja takes references and may rewrite them, so it gets variables and not the
        // constants. Going through it lets the host cancel or replace the key.
        int f11 = K::F11;
        TeclaCaja(f11, sinShift);
        break;
    }
    case 1:
        Cancelar = true;
        A().Enfocar(CampoAnfitrion::Foco::Caja);
        break;
    case 2: {
        Cancelar = true;
        A().Enfocar(CampoAnfitrion::Foco::Caja);
        int f3 = K::F3;
        TeclaCaja(f3, sinShift);
        break;
    }
    default:
        // Cancelar is untouched, so the value goes through; until the text changes or the flag is
        // lowered, later checks do not ask again.
        ValidacionPendiente = true;
        estaEnLista_ = false;
        break;
    }
}

}  // namespace telvar::dataforms
