#pragma once
// The face a report's family is measured in, as the report library's canvas measures it. A report
// laid out in a fallback face breaks its lines and pages elsewhere (the generator's report took
// 1,263 pages in one, 1,058 in a face of Arial's metrics), so a report bench checks that the
// canvas measures "Arial" with Arial's widths and refuses to run otherwise.
#include <cmath>
#include <cstdio>

#include "Canvas.h"

namespace telvar::bench {

// True when the canvas measures "Arial" with Arial's advance widths: "i" over "M" is 455/1706 of
// the em in Arial and its metric twins, 569/1767 in the common fallback.
inline bool CaraMapeada() {
    reportctl::ImageCanvas lienzo(1000, 1000, 1);
    lienzo.FontName = QStringLiteral("Arial");
    lienzo.FontSize = 10;
    const double razon = lienzo.TextWidth(QStringLiteral("iiiiiiiiii")) / lienzo.TextWidth(QStringLiteral("MMMMMMMMMM"));
    const bool propia = std::abs(razon - 455.0 / 1706.0) < 0.005;
    std::printf("report font Arial measured with %s widths (i/M %.3f, Arial's %.3f)\n", propia ? "Arial's" : "OTHER",
                razon, 455.0 / 1706.0);
    std::fflush(stdout);
    return propia;
}

}  // namespace telvar::bench
