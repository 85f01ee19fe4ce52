#pragma once
// The counter windows' layouts in twips, as plain tables: every control's place from the
// window's inner size, step by step, later steps reading what earlier ones set. A step that
// would give a negative size is refused and skipped (StepRunner::skipOnError), the control
// keeping its previous place, and the layout goes on.
#include <QHash>
#include <QString>
#include <array>

namespace telvar::sales {

struct CajaTw {
    int l = 0, t = 0, a = 0, h = 0;  // left, top, width, height
    bool visible = true;
    bool valida() const { return a >= 0 && h >= 0; }
    bool operator==(const CajaTw& o) const { return l == o.l && t == o.t && a == o.a && h == o.h; }
};

// The price checker: three status frames share the room right of the stock frame, the
// description frame takes what the photo frame leaves.
struct DisposicionVisor {
    std::array<CajaTw, 3> fraStatus;
    std::array<CajaTw, 3> lbl;  // Lbl(1) to Lbl(3), inside their frames
    CajaTw frame1, fotos, lbl0;
    static DisposicionVisor Calcular(int anchoTw, int altoTw);
};

// The counter sale screen: the controls by name ("PicDer", "FraEnc(2)", "ImgProd(0)", ...)
// with their design places; Disponer lays them out for an inner size and fills PosImg.
class DisposicionDocEnt {
public:
    DisposicionDocEnt();

    CajaTw& operator[](const QString& nombre) { return cajas_[nombre]; }
    CajaTw Caja(const QString& nombre) const { return cajas_.value(nombre); }
    const QHash<QString, CajaTw>& Cajas() const { return cajas_; }

    // Start-up sizes: the stock grid, the catalogue panel from the thumbnail width (twips), and
    // when the screen's scale is not exactly 1, labels and frames scaled (tops and heights by
    // `ey`, frame widths by `ex`); the module bar 800 twips high times `ey`, its options at most
    // 600 times `ey` (`MaxAltoBarra`).
    void Escalar(double ex, double ey, int anchoMiniTw);
    int MaxAltoBarra = 600;

    // The 35 steps, for the window's inner width and height; `depuracion` lets a failing step
    // raise instead of being skipped.
    void Disponer(int anchoTw, int altoTw, bool depuracion = false);

    // Rows 0 to 3: Top, Left, Height, Width of each photo box; (5, 2) and (5, 3) the enlarged size.
    std::array<std::array<int, 4>, 6> PosImg{};

    // Inner size of a panel with a single border.
    static constexpr int kBorde = 60;

private:
    // One statement: refused (and skipped) when it gives a negative width or height.
    void Poner(const QString& nombre, int l, int t, int a, int h);
    void Izq(const QString& n, int v);
    void Arr(const QString& n, int v);
    void Ancho(const QString& n, int v);
    void Alto(const QString& n, int v);
    bool depuracion_ = false;
    QHash<QString, CajaTw> cajas_;
};

} // namespace telvar::sales
