// The standard page header and report footer of a document.
#include "ReportSettings.h"
#include "Variables.h"
#include "VbDate.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VbStrings.h"
#include "cDocumento.h"

#include <QDateTime>

namespace telvar::reportctl {

namespace {

// Distances on the drawing surface: k1 to k5 are whole multiples of 56.7, which is twice kMedioMm.
constexpr float kMedioMm = 28.35f;
constexpr float k1 = 56.7f;
constexpr float k2 = 113.4f;
constexpr float k3 = 170.1f;
constexpr float k4 = 226.8f;
constexpr float k5 = 283.5f;

QString companyField(const char* name) {
    RowSource* rs = ReportSettings::RsVariablesPrg().get();
    if (!rs) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return rs->value(QString::fromLatin1(name)).cStr();
}

} // namespace

Canvas& cDocumento::surface() const {
    Canvas* s = Lienzo();
    if (!s) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *s;
}

// Draws a text at (x, y), cut or wrapped to W when W is positive, and leaves its font set on S,
// which callers rely on when they measure afterwards. Lines break between characters, not words.
// With W zero or negative the text goes out whole at x and alin is ignored.
void cDocumento::ImprimirParrafo(float x, float y, const QString& texto, Canvas& S, int alin, float W,
                                 bool variasLineas, bool cortar, const QString& fontId, int size,
                                 const std::shared_ptr<DisplayList>& list, const QString& variable, bool forzar) {
    const QString id = fontId.size() < 2 ? QStringLiteral("F1") : fontId;
    const auto font = Fonts ? Fonts->Item(id) : nullptr;
    if (!font) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    S.FontName = font->Nombre;
    S.FontBold = font->FontBold;
    S.FontItalic = font->FontItalic;
    if (size > 0) S.FontSize = size;
    const double h = S.TextHeight(QStringLiteral("A"));
    const int len = static_cast<int>(texto.size());
    int p = 0;
    double t = y;
    double left = x;
    for (bool finished = false; !finished;) {
        QString P;
        int k = p;
        if (W > 0) {
            double wp = 0;
            while (k < len) {
                // One character is taken before the width is tested, so each piece advances and
                // the loop ends even if W is narrower than a character. Left-trimming as P grows
                // drops the blanks a wrapped line would start with.
                ++k;
                P = VbStrings::lTrim(P + texto[k - 1]);
                wp = S.TextWidth(P);
                const double nw = k < len ? S.TextWidth(QString(texto[k])) : 0;
                // Stops when the next character would reach W. With characters 30 wide and W =
                // 100, the widths left to fill are tested against 70: 30 and 60 pass, 90 stops, so
                // three characters make the line.
                if (wp >= W - nw) break;
            }
            if (!variasLineas) {
                // Without cortar the whole text is drawn, but wp stays the width of the part
                // measured, and the alignment below uses that.
                if (!cortar) P = texto;
                finished = true;
            } else {
                finished = k >= len;
            }
            if (alin == 0) left = x;
            else if (alin == 1) left = x + W - wp;
            else if (alin == 2) left = x + (W - wp) / 2;
        } else {
            P = texto;
            left = x;
            finished = true;
        }
        S.CurrentX = left;
        // NewPosY takes the top of the piece being drawn, not the height below it.
        NewPosY = static_cast<float>(t);
        Variant dato(VbStrings::trim(P));
        ImprimirTexto(dato, static_cast<float>(left), static_cast<float>(t), id,
                      static_cast<float>(size > 0 ? size : S.FontSize), list, variable, forzar, 0);
        if (variasLineas) t += h;
        p = k;
    }
}

// Draws the definition lines in order. Texts starting as keywords draw a picture, rule or frame
// instead; the picture and frame words count only when header is true and otherwise print as plain
// text. w and h change only when a picture line is drawn, and B returns the final height, also
// left in NewPosY.
void cDocumento::lineas(const EncPie& lines, bool header, float& w, float& h, float& B) {
    Canvas& S = surface();
    // For the page header this height may come from the date or page number drawn just before.
    B = NewPosY;
    for (int i = 1; i <= lines.Count(); ++i) {
        const auto L = lines.LineaTexto(i);
        if (!L || L->Texto.isEmpty()) continue;
        // Zero means "not given": the width between the margins, the running height and the left
        // margin. A given PosX counts from the left margin, a given Posy from the top of the
        // surface.
        const float W = L->Ancho != 0 ? L->Ancho : static_cast<float>(S.Width() - MIzq - MDer);
        const float y = L->Posy != 0 ? L->Posy : NewPosY;
        const float x = L->PosX != 0 ? L->PosX + MIzq : MIzq;
        const QString keyword = L->Texto.trimmed().toUpper();
        if (header && (keyword == u"@LOGO" || keyword == u"@LOGO02")) {
            if (!ReportSettings::LogoOk()) continue;
            const bool second = keyword == u"@LOGO02";
            w = L->Ancho;
            h = L->Alto;
            // Default sizes: @LOGO is a square of side MSup - k4, so w must be filled after h;
            // @LOGO02 is 6237 wide by 850.5 high, that is 110 by 15 times k1.
            if (h == 0) h = second ? 850.5f : MSup - k4;
            if (w == 0) w = second ? 6237.0f : h;
            const float lx = L->PosX != 0 ? L->PosX + MIzq : MIzq + k1;
            const float ly = L->Posy != 0 ? L->Posy : k3;
            B = ly;
            ImprimirImagen(second ? QStringLiteral("Logo02") : QStringLiteral("Logo"), lx, ly, h, w, 0, 1, 0, RsEP, true);
        } else if (keyword == u"@LINEA") {
            ImprimirLinea(MIzq, y, MIzq + W, y, 1, 0, 0, 1, 0, RsEP, true);
        } else if (header && keyword == u"@MARCO") {
            Marco(static_cast<float>(S.Width() - MIzq - MDer), MSup - k2, 10, MIzq, k2, 1, 0, 0, 1, 0, RsEP, true);
        } else {
            const QString text = SustituirCampos(L->Texto, rsRpt_.get());
            ImprimirParrafo(x, y, text, S, L->Alin, W, true, true, L->Font, L->Size, RsEP, QString(), true);
            // B only grows here, so a text placed higher by its own Posy does not pull up the
            // lines that follow: with B at 500 and NewPosY left at 300, the next line without a
            // Posy starts at 500.
            if (NewPosY > B) B = NewPosY;
            NewPosY = B;
        }
    }
    NewPosY = B;
}

// Leaves a gap of k2 in every style; style 1 also draws a double rule, its lines kMedioMm apart. y
// is taken once so that both lines are placed from the same height.
void cDocumento::reglas(Canvas& S) {
    NewPosY += k2;
    if (EstiloEncabezado != 1) return;
    const float right = static_cast<float>(S.Width() - MIzq - MDer);
    const float y = NewPosY;
    ImprimirLinea(MIzq, y, right, y, 1, 0, 0, 1, 0, RsEP, true);
    ImprimirLinea(MIzq, y + kMedioMm, right, y + kMedioMm, 1, 0, 0, 1, 0, RsEP, true);
}

// Builds the page header in RsEP and leaves NewPosY where the body can start. Date and number come
// first, then either the lines of EncP (style 0) or a fixed block with logo, frame, company data
// and title. With VerEncab off only the gap remains: k2 + k1 = 170.1.
void cDocumento::ConfigurarEncabezado() {
    Canvas& S = surface();
    NewPosY = k2;
    S.FontSize = 10;
    S.FontBold = false;
    float B = 0, w = 0, h = 0;
    if (VerEncab) {
        const QDateTime now = QDateTime::currentDateTime();
        QString D = QStringLiteral("Impreso el dia ") + VbFormat::format(Variant(now.date()), QStringLiteral("Medium Date"));
        // The time is passed as a fraction of a day: 06:00 is 21600000 ms, which gives 0.25.
        if (HoraImpresion)
            D += QStringLiteral(" a las ") + VbFormat::format(Variant::fromDate(now.time().msecsSinceStartOfDay() / 86400000.0));
        const double wD = S.TextWidth(D);
        const float xD = static_cast<float>(S.Width() - MIzq - wD - k5);
        // The width passed is often negative, which makes ImprimirParrafo print the text whole at
        // xD: with MIzq = 567 and wD = 3000 it is -2376.3.
        if (FechaImpresion)
            ImprimirParrafo(xD, k3, D, S, 0, static_cast<float>(MIzq - wD + k1), false, false, QStringLiteral("F1"), 10,
                            RsEP, QString(), true);
        if (Numeracion) {
            const QString N = TipoOUT == DirectoImpresora ? QStringLiteral("Pag. {Pag} ")
                                                          : QStringLiteral("Pag. {Pag} ") + QStringLiteral(" de {Pags}");
            // Right-aligned in a box 2835 wide from xD. The width measured is that of the text
            // with its placeholders still in braces.
            ImprimirParrafo(xD, MSup - k5, N, S, 1, 2835, false, false, QStringLiteral("F1"), 10, RsEP,
                            QStringLiteral("NUMERACION"), true);
        }
        if (ReportSettings::LogoOk()) w = h = MSup - k4;
        if (EstiloEncabezado == 0) {
            if (EncP) lineas(*EncP, true, w, h, B);
        } else {
            // Texts start to the right of the logo; with no logo w is 0 and they start k2 inside
            // the left margin.
            const float xb = w + MIzq + k2;
            ImprimirImagen(QStringLiteral("Logo"), MIzq + k1, k3, h, w, 0, 1, 0, RsEP, true);
            Marco(static_cast<float>(S.Width() - MIzq - MDer), MSup - k2, 10, MIzq, k2, 1, 0, 0, 1, 0, RsEP, true);
            ImprimirParrafo(xb, k3, companyField("Establecimiento"), S, 0, 6804, false, false, QStringLiteral("F4"), 15, RsEP, QString(), true);
            // TH is read again after each paragraph because it depends on the font that paragraph
            // set on S; moving a measurement changes the spacing of the rows.
            double TH = S.TextHeight(QStringLiteral("A"));
            ImprimirParrafo(xb, static_cast<float>(k2 + TH), companyField("Empresa"), S, 0, 6804, false, false, QStringLiteral("F4"), 12, RsEP, QString(), true);
            TH = S.TextHeight(QStringLiteral("A"));
            ImprimirParrafo(xb, static_cast<float>(k3 + 2 * TH), companyField("Nit"), S, 0, 5670, false, false, QStringLiteral("F4"), 12, RsEP, QString(), true);
            TH = S.TextHeight(QStringLiteral("A"));
            ImprimirParrafo(xb, static_cast<float>(k3 + 2 * TH), Titulo, S, 2, static_cast<float>(S.Width() - MIzq - MDer - w),
                            false, false, QStringLiteral("F4"), 16, RsEP, QString(), true);
        }
        reglas(S);
    }
    // B matters only after the EncP lines; in the fixed block it is still 0. The font size and
    // weight are then put back for what is drawn next.
    NewPosY = NewPosY + k1 < B ? B : NewPosY + k1;
    S.FontSize = FuenteSize;
    S.FontBold = false;
}

// Same scheme as the page header, for the report footer: a fixed block when EstiloFirmas is not 0,
// otherwise the lines of PieR, if any. The company fields are read only in the fixed block, so
// error 91 for missing company data can arise only there.
void cDocumento::ConfigurarPieRpt() {
    Canvas& S = surface();
    NewPosY = k2;
    S.FontSize = 10;
    S.FontBold = false;
    float B = 0;
    if (EstiloFirmas != 0) {
        const float xb = MIzq + k2;
        Marco(static_cast<float>(S.Width() - MIzq - MDer), MSup - k2, 10, MIzq, k2, 1, 0, 0, 1, 0, RsEP, true);
        ImprimirParrafo(xb, k3, companyField("Empresa"), S, 0, 6804, false, false, QStringLiteral("F4"), 15, RsEP, QString(), true);
        double TH = S.TextHeight(QStringLiteral("A"));
        ImprimirParrafo(xb, static_cast<float>(k3 + TH), companyField("Nit"), S, 0, 5670, false, false, QStringLiteral("F4"), 12, RsEP, QString(), true);
        TH = S.TextHeight(QStringLiteral("A"));
        ImprimirParrafo(xb, static_cast<float>(k3 + 2 * TH), Titulo, S, 2, static_cast<float>(S.Width() - MIzq - MDer), false,
                        false, QStringLiteral("F4"), 16, RsEP, QString(), true);
    } else if (PieR) {
        float w = 0, h = 0;
        lineas(*PieR, false, w, h, B);
    }
    // The double rule depends on EstiloEncabezado here too, not on EstiloFirmas.
    reglas(S);
    NewPosY = NewPosY + k1 < B ? B : NewPosY + k1;
    S.FontSize = FuenteSize;
    S.FontBold = false;
}

} // namespace telvar::reportctl
