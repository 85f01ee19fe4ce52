/*
 * Works out in twips where the controls of two layouts go; it computes boxes and moves no control.
 * DisposicionVisor::Calcular is one calculation from the window's size. DisposicionDocEnt keeps
 * named boxes in cajas_, which start at the constructor's sizes, are scaled by Escalar and then
 * fitted to the window by Disponer. Escalar multiplies what it finds, so it belongs once, before
 * the first Disponer. The steps of Disponer read boxes set by earlier steps, so their order
 * matters.
 */
#include "DisposicionMostrador.h"

#include "StepRunner.h"
#include "VbError.h"

#include <cmath>

namespace telvar::sales {

namespace {

// Sizes go to whole twips as the runtime stores them: halves to the even neighbour.
int TwRedondo(double v) { return int(std::nearbyint(v)); }

// Gives keys such as FraDet(2). Disponer also writes some by hand, such as ImgProd(0), so both
// must keep the same form.
QString NombreCaja(const char* n, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(n)).arg(i); }

} // namespace

DisposicionVisor DisposicionVisor::Calcular(int W, int H) {
    DisposicionVisor d;
    const int izqExis = 360, anchoExis = 3735, anchoFotos = 5655, altoSup = 975, altoInf = 2295;
    // The three status frames share what is left of the width. For W = 15000, R is 10905 and the
    // widths are 2626, 4262 and 3617; they start at 4195, 6921 and 11283, and the last ends at
    // 14900, 100 short of the edge.
    const double R = W - izqExis - anchoExis;
    const double anchos[3] = {R * 0.25 - 100, R * 0.4 - 100, R * 0.35 - 200};
    int izq = izqExis + anchoExis + 100;
    for (int i = 0; i < 3; ++i) {
        d.fraStatus[size_t(i)] = {izq, 120, TwRedondo(anchos[i]), 1935};
        d.lbl[size_t(i)] = {100, 600, TwRedondo(anchos[i]) - 400, 975};
        izq += TwRedondo(anchos[i]) + 100;
    }
    // The frame ends exactly where the photos begin: for W = 15000 both edges are at 9145. Its
    // size is positive only while W is above 5955 and H above 3470.
    d.frame1 = {100, altoSup + 100, W - anchoFotos - 300, H - altoSup - altoInf - 200};
    d.fotos = {W - anchoFotos - 200, d.frame1.t, anchoFotos, 5535};
    d.lbl0 = {120, 240, d.frame1.a - 300, d.frame1.h - 300};
    return d;
}

DisposicionDocEnt::DisposicionDocEnt() {
    // The order is left, top, width, height, visible. Later code finds boxes by these names, and a
    // misspelt one makes a new box through operator[] instead of failing.
    auto c = [this](const QString& n, int l, int t, int a, int h, bool v = true) { cajas_[n] = {l, t, a, h, v}; };
    c(QStringLiteral("PicIzq"), 0, 240, 4695, 12990, false);
    c(QStringLiteral("ListView1"), 240, 840, 3855, 5415);
    c(QStringLiteral("PicCD"), 0, 8040, 4815, 975);
    c(QStringLiteral("TsrDataCD"), 480, 480, 2385, 375);
    c(QStringLiteral("cmdMenos"), 6240, 0, 300, 375, false);
    c(QStringLiteral("PicDer"), 4800, 0, 14175, 9255);
    c(QStringLiteral("PicSup"), 0, 0, 22950, 1000);
    c(QStringLiteral("BarraH1"), 7560, 60, 11175, 615);
    c(QStringLiteral("PicM1"), 0, 960, 12855, 3200);
    c(QStringLiteral("FraMciaDisp"), 120, 0, 6375, 735);
    c(QStringLiteral("DataMciaDisp"), 840, 180, 4335, 435);
    c(QStringLiteral("chkCargarIni"), 6000, 120, 255, 255);
    c(QStringLiteral("FraDescrip"), 120, 840, 6375, 2340);
    c(QStringLiteral("LblNombreProd"), 60, 200, 6255, 2100);
    c(QStringLiteral("lblDP"), 120, 1200, 1335, 855, false);
    c(QStringLiteral("LblDatosProd"), 1560, 1200, 4335, 855, false);
    c(QStringLiteral("fraFotos"), 6600, 0, 3400, 3200);
    // Two by two: photo 3 falls in column 1, row 1, at left 1700 and top 1690.
    for (int i = 0; i < 4; ++i) c(NombreCaja("ImgProd", i), 60 + (i % 2) * 1640, 240 + (i / 2) * 1450, 1580, 1400);
    c(QStringLiteral("PicM2"), 0, 4560, 12615, 1275);
    c(QStringLiteral("FraDetalles"), 120, 0, 7335, 1360);
    for (int i = 0; i < 6; ++i) {
        c(NombreCaja("FraDet", i), 30 + (i % 3) * 2400, i < 3 ? 0 : 640, 2300, 600);
        c(NombreCaja("LblDet", i), 60, 200, 2180, 370);
    }
    c(QStringLiteral("DGprod"), 8400, 0, 3495, 1275);
    c(QStringLiteral("PicInf"), 240, 6240, 12315, 1455);
    const int enc[4] = {2535, 2055, 4815, 2000}, items[4] = {6735, 1095, 1575, 2000};
    for (int i = 0; i < 4; ++i) {
        c(NombreCaja("FraEnc", i), 0, 0, enc[i], 615);
        c(NombreCaja("LblEnc", i), 60, 200, enc[i] - 120, 375);
        c(NombreCaja("FraItems", i), 0, 720, items[i], 620);
        // FraItems(0) has no label of its own; TsrData1 is sized and centred to it instead. The
        // loop in Disponer skips the same index.
        if (i > 0) c(NombreCaja("LblItems", i), 60, 200, items[i] - 120, 375);
    }
    c(QStringLiteral("TsrData1"), 120, 120, 4335, 375);
}

void DisposicionDocEnt::Escalar(double ex, double ey, int anchoMiniTw) {
    CajaTw& izq = cajas_[QStringLiteral("PicIzq")];
    cajas_[QStringLiteral("DGprod")].a = TwRedondo(2600 * ex);
    izq.a = anchoMiniTw + 1900;
    cajas_[QStringLiteral("ListView1")].a = izq.a - 120;
    CajaTw& barra = cajas_[QStringLiteral("BarraH1")];
    // The panel widths above are set at any scale. At exactly 1 the other boxes keep the
    // constructor's sizes, apart from the bar's height.
    if (ex == 1.0 && ey == 1.0) {
        barra.h = 800;
        MaxAltoBarra = 600;
        return;
    }
    for (auto it = cajas_.begin(); it != cajas_.end(); ++it) {
        const QString& n = it.key();
        CajaTw& c = it.value();
        // The match ignores case, so lblDP and fraFotos are scaled too. Labels keep their width
        // here, while frames change in width as well.
        if (n.startsWith(u"Lbl", Qt::CaseInsensitive)) {
            c.t = TwRedondo(c.t * ey);
            c.h = TwRedondo(c.h * ey);
        } else if (n.startsWith(u"Fra", Qt::CaseInsensitive)) {
            c.t = TwRedondo(c.t * ey);
            c.h = TwRedondo(c.h * ey);
            c.a = TwRedondo(c.a * ex);
        }
    }
    barra.h = TwRedondo(800 * ey);
    MaxAltoBarra = TwRedondo(600 * ey);
    CajaTw& cd = cajas_[QStringLiteral("PicCD")];
    cd.h = TwRedondo(cd.h * ey);
    cd.a = izq.a;
    for (const char* n : {"DGprod", "PicInf", "PicM2"}) {
        CajaTw& c = cajas_[QString::fromLatin1(n)];
        c.h = TwRedondo(c.h * ey);
    }
    // Must follow the loop, as it uses the scaled frame: with ey = 1.25 the frame grows from 735
    // to 919 and this box gets 619.
    CajaTw& disp = cajas_[QStringLiteral("DataMciaDisp")];
    disp.h = cajas_.value(QStringLiteral("FraMciaDisp")).h - 300;
    disp.t = 180;
    CajaTw& items = cajas_[QStringLiteral("TsrData1")];
    items.h = cajas_.value(NombreCaja("FraItems", 0)).h - 300;
    items.t = 120;
}

void DisposicionDocEnt::Poner(const QString& nombre, int l, int t, int a, int h) {
    StepRunner::skipOnError(depuracion_, [&] {
        // The test comes before any write, so a refused box keeps all four of its old values.
        // Small windows can make the subtractions in Disponer go negative.
        if (a < 0 || h < 0) throw VbError(380, QStringLiteral("Invalid property value"));
        CajaTw& c = cajas_[nombre];
        c.l = l;
        c.t = t;
        c.a = a;
        c.h = h;
    });
}

void DisposicionDocEnt::Izq(const QString& n, int v) { cajas_[n].l = v; }
void DisposicionDocEnt::Arr(const QString& n, int v) { cajas_[n].t = v; }
// Widths and heights go through Poner for its negative check; Izq and Arr write directly, as a
// negative position is allowed.
void DisposicionDocEnt::Ancho(const QString& n, int v) {
    const CajaTw c = cajas_.value(n);
    Poner(n, c.l, c.t, v, c.h);
}
void DisposicionDocEnt::Alto(const QString& n, int v) {
    const CajaTw c = cajas_.value(n);
    Poner(n, c.l, c.t, c.a, v);
}

// Sets sizes outright instead of multiplying them, so unlike Escalar it can run again at each
// resize.
void DisposicionDocEnt::Disponer(int W, int H, bool depuracion) {
    depuracion_ = depuracion;
    auto k = [this](const char* n) -> CajaTw& { return cajas_[QString::fromUtf8(n)]; };
    auto q = [](const char* n) { return QString::fromUtf8(n); };
    // A hidden left panel takes no room, and the right one then starts at 30 and fills the width.
    const int L = k("PicIzq").visible ? k("PicIzq").a : 0;

    Poner(q("PicIzq"), 30, 30, k("PicIzq").a, H);                                           // 1
    Poner(q("PicDer"), L + 30, 30, W - (L + 30), H);                                        // 2
    Poner(q("ListView1"), 60, 60, k("ListView1").a, k("ListView1").h);                      // 3
    Alto(q("ListView1"), k("PicIzq").h - kBorde - k("PicCD").h - 120);                      // 4
    Poner(q("PicCD"), 0, k("ListView1").t + k("ListView1").h, k("PicCD").a, k("PicCD").h);  // 5
    Arr(q("cmdMenos"), 430);                                                                // 6
    Izq(q("cmdMenos"), k("PicIzq").a - k("cmdMenos").a);
    Poner(q("PicSup"), 20, 20, k("PicDer").a, k("PicSup").h);                                          // 7
    // The bands are placed from the bottom up and PicM1 takes what remains. With H = 9000 and
    // unscaled heights, PicInf is at 7425, PicM2 at 6150 and PicM1 runs from 1020 for 5130.
    Poner(q("PicInf"), 20, k("PicDer").h - k("PicInf").h - 120, k("PicDer").a, k("PicInf").h);        // 8
    Poner(q("PicM2"), 20, k("PicInf").t - k("PicM2").h, k("PicDer").a, k("PicM2").h);                 // 9
    Poner(q("PicM1"), 20, k("PicSup").t + k("PicSup").h, k("PicDer").a, k("PicM1").h);                // 10
    Alto(q("PicM1"), k("PicM2").t - k("PicM1").t);
    Alto(q("fraFotos"), k("PicM1").h - 60);                                                 // 11
    Ancho(q("fraFotos"), TwRedondo(k("fraFotos").h * 1.2));
    Izq(q("fraFotos"), k("PicDer").a - k("fraFotos").a - 60);
    const int ai = TwRedondo((k("fraFotos").a - 120) * 0.5), hi = TwRedondo((k("fraFotos").h - 300) * 0.5);
    Poner(q("ImgProd(0)"), 60, 240, ai, hi);                                                // 12
    Poner(q("ImgProd(1)"), k("ImgProd(0)").a + 60, 240, ai, hi);                            // 13
    Poner(q("ImgProd(2)"), 60, k("ImgProd(0)").h + 240, ai, hi);                            // 14
    Poner(q("ImgProd(3)"), k("ImgProd(0)").a + 60, k("ImgProd(2)").t, ai, hi);              // 15
    // 16: the window draws the photos again at the new size.
    for (int i = 0; i < 4; ++i) {                                                           // 17
        const CajaTw c = cajas_.value(NombreCaja("ImgProd", i));
        // The order here is top, left, height, width, unlike the boxes.
        PosImg[size_t(i)] = {c.t, c.l, c.h, c.a};
    }
    PosImg[5][2] = k("fraFotos").a - 120;
    PosImg[5][3] = k("fraFotos").h - 300;
    Ancho(q("BarraH1"), k("PicDer").a - k("BarraH1").l - 400);                                          // 18
    Poner(q("FraMciaDisp"), 60, 0, k("PicDer").a - k("fraFotos").a - 180, k("FraMciaDisp").h);        // 19
    Poner(q("chkCargarIni"), k("FraMciaDisp").a - 60 - k("chkCargarIni").a,                            // 20
          (k("FraMciaDisp").h - k("chkCargarIni").h) / 2, k("chkCargarIni").a, k("chkCargarIni").h);
    // Its bottom lines up with the photo frame: the top is the upper frame's height plus 120, and
    // the same amount is taken off the height.
    Poner(q("FraDescrip"), 60, k("FraMciaDisp").h + 120, k("FraMciaDisp").a,                            // 21
          k("fraFotos").h - k("FraMciaDisp").h - 120);
    Poner(q("LblNombreProd"), 60, 200, k("FraDescrip").a - 120, k("FraDescrip").h - 240);              // 22
    Izq(q("DataMciaDisp"), k("FraDescrip").a / 2 - k("DataMciaDisp").a / 2);                           // 23

    // FraEnc(2) fills the gap between its neighbours, so FraEnc(3) must be pinned to the right
    // first. With PicInf 14000 wide and unscaled frames, p reaches 4770, FraEnc(3) starts at 11880
    // and the gap gives a width of 7050.
    int p = 60;                                                                             // 24
    Izq(q("FraEnc(0)"), 60);
    p += k("FraEnc(0)").a + 60;
    Izq(q("FraEnc(1)"), p);
    p += k("FraEnc(1)").a + 60;
    Izq(q("FraEnc(3)"), k("PicInf").a - 120 - k("FraEnc(3)").a);
    Izq(q("FraEnc(2)"), p);
    Ancho(q("FraEnc(2)"), k("FraEnc(3)").l - p - 60);

    // Placed from right to left, each needing the left edge of the one before; FraItems(0) takes
    // the rest.
    Izq(q("FraItems(3)"), k("PicInf").a - k("FraItems(3)").a - 120);                       // 25
    Izq(q("FraItems(2)"), k("FraItems(3)").l - 60 - k("FraItems(2)").a);
    Izq(q("FraItems(1)"), k("FraItems(2)").l - 60 - k("FraItems(1)").a);
    Izq(q("FraItems(0)"), 60);
    Ancho(q("FraItems(0)"), k("FraItems(1)").l - 180);
    Izq(q("TsrData1"), (k("FraItems(0)").a - k("TsrData1").a) / 2);                        // 26
    Izq(q("TsrDataCD"), (k("PicCD").a - k("TsrDataCD").a) / 2);                             // 27
    for (int i = 0; i < 4; ++i) {                                                           // 28
        if (i > 0) {
            const CajaTw l = cajas_.value(NombreCaja("LblItems", i));
            Poner(NombreCaja("LblItems", i), 60, l.t, cajas_.value(NombreCaja("FraItems", i)).a - 120, l.h);
        }
        const CajaTw e = cajas_.value(NombreCaja("LblEnc", i));
        Poner(NombreCaja("LblEnc", i), 60, e.t, cajas_.value(NombreCaja("FraEnc", i)).a - 120, e.h);
    }
    Poner(q("DGprod"), k("PicM2").a - k("DGprod").a - 90, 0, k("DGprod").a, k("DGprod").h);                // 29
    Poner(q("FraDetalles"), 60, 0, k("PicM2").a - k("DGprod").a - 180, k("FraDetalles").h);               // 30
    // A 40/30/30 split: a base of 9000 gives widths 3540, 2640 and 2640 at 30, 3630 and 6330,
    // which leaves 30 at the right.
    const double base = k("FraDetalles").a;                                                 // 31
    const int anchos[3] = {TwRedondo(base * 0.4 - 60), TwRedondo(base * 0.3 - 60), TwRedondo(base * 0.3 - 60)};
    int izq[3];
    izq[0] = 30;
    izq[1] = izq[0] + anchos[0] + 60;
    izq[2] = izq[1] + anchos[1] + 60;
    for (int col = 0; col < 3; ++col) {
        for (int fila = 0; fila < 2; ++fila) {
            const int i = col + fila * 3;
            const CajaTw d = cajas_.value(NombreCaja("FraDet", i));
            Poner(NombreCaja("FraDet", i), izq[col], fila == 0 ? 30 : d.t, anchos[col], d.h);
        }
    }
    // Runs after the frames have their new widths, because each label is cut to its own frame.
    for (int i = 0; i < 6; ++i) {                                                           // 32
        const CajaTw d = cajas_.value(NombreCaja("FraDet", i));
        Poner(NombreCaja("LblDet", i), 60, 200, d.a - 120, d.h - 230);
    }
    // Uses the height of LblDatosProd and not its own, so that both labels get the same top.
    Arr(q("lblDP"), k("FraDescrip").h - k("LblDatosProd").h - 300);                         // 33
    Izq(q("LblDatosProd"), k("lblDP").l + k("lblDP").a + 60);                               // 34
    Ancho(q("LblDatosProd"), k("FraDescrip").a - k("lblDP").a - 500);
    Arr(q("LblDatosProd"), k("FraDescrip").h - k("LblDatosProd").h - 300);
    // 35: the window redraws the module bar.
}

} // namespace telvar::sales
