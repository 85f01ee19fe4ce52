#pragma once
// Alternated pairs of a benchmark's side and its peer's, their medians, the target and the load:
// the one way every bench reports a comparison.
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace telvar::bench {

// The machine's load averages (1, 5 and 15 minutes): every figure is printed beside them, since
// other processes move a wall time several-fold.
inline QString Carga() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2);
}

// Seconds `f` takes.
inline double Tiempo(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

inline double Mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Pairs of ours and the peer's. Each pair records which side ran first, and a bench sets
// `comprobado` once it has checked that both sides did the same work, so that the line printed
// says what the code did.
struct Pares {
    std::vector<double> nuestro, par, razon;
    std::size_t parPrimero = 0;  // pairs whose peer ran first
    bool comprobado = false;
};

inline void Agregar(Pares& p, double nuestro, double par, bool parPrimero) {
    p.nuestro.push_back(nuestro);
    p.par.push_back(par);
    p.razon.push_back(par > 0 ? nuestro / par : 0);
    if (parPrimero) ++p.parPrimero;
}

// The side that runs first in pair `i`: ours on even pairs, the peer's on odd ones, so that a
// drift of the machine's speed, or what one side leaves warm for the next, falls on both alike.
inline bool ParPrimero(int i) { return i % 2 != 0; }

// Pair `i`, in the order ParPrimero gives. Each function returns its seconds.
inline void Par(Pares& p, int i, const std::function<double()>& nuestro, const std::function<double()>& par) {
    if (ParPrimero(i)) {
        const double b = par();
        Agregar(p, nuestro(), b, true);
    } else {
        const double a = nuestro();
        Agregar(p, a, par(), false);
    }
}

// Alternated pairs, `pares` times (never fewer than five).
inline Pares Alternar(int pares, const std::function<double()>& nuestro, const std::function<double()>& par) {
    Pares p;
    for (int i = 0; i < std::max(5, pares); ++i) Par(p, i, nuestro, par);
    return p;
}

// How the pairs ran, as the line prints it.
inline QString Orden(const Pares& p) {
    const std::size_t n = p.razon.size();
    if (p.parPrimero == 0) return QStringLiteral("%1 pairs, ours first in each").arg(n);
    if (p.parPrimero == n) return QStringLiteral("%1 pairs, the peer first in each").arg(n);
    if (p.parPrimero == n / 2 || p.parPrimero == (n + 1) / 2) return QStringLiteral("%1 alternated pairs").arg(n);
    return QStringLiteral("%1 pairs, the peer first in %2").arg(n).arg(p.parPrimero);
}

// What every side of a bench must leave alike: the first digest given is kept and each later
// one compared with it; an empty digest (no rows) counts as different.
class Huellas {
public:
    bool operator()(const QString& h) {
        if (primera_.isNull()) primera_ = h;
        iguales_ = iguales_ && !h.isEmpty() && h == primera_;
        return iguales_;
    }
    bool Iguales() const { return iguales_; }
    const QString& Primera() const { return primera_; }

private:
    QString primera_;
    bool iguales_ = true;
};

// The item dialogs' targets against the mariadb client: a lookup, a save of lines.
constexpr double kObjetivoConsulta = 1.3;
constexpr double kObjetivoGuardado = 1.5;

// One line: the medians of both sides (seconds unless `unidad` says otherwise), the median ratio
// with its range, how the pairs ran and whether both sides' work was checked, the target and
// whether the median is within it, and the load. A target of 0 marks a figure that only explains
// another. When the pairs' ratios spread wider than the target allows (highest over lowest above
// the target), the machine decided the figure more than the code: the line says so instead of
// "met" or "NOT met". True when within.
inline bool Informar(const QString& medida, const QString& contra, const Pares& p, double objetivo,
                     const char* unidad = "s") {
    const double r = Mediana(p.razon);
    const double bajo = *std::min_element(p.razon.begin(), p.razon.end());
    const double alto = *std::max_element(p.razon.begin(), p.razon.end());
    const bool dentro = objetivo <= 0 || r <= objetivo;
    const bool disperso = objetivo > 0 && bajo > 0 && alto / bajo > objetivo;
    QString meta;
    if (objetivo <= 0) meta = QStringLiteral("no target");
    else if (disperso)
        meta = QStringLiteral("target <= %1x: undecided, the pairs spread %2x, wider than the target")
                   .arg(objetivo, 0, 'f', 2)
                   .arg(alto / bajo, 0, 'f', 2);
    else meta = QStringLiteral("target <= %1x: %2").arg(objetivo, 0, 'f', 2).arg(dentro ? "met" : "NOT met");
    std::printf("%s: %.4g %s, %s %.4g %s (medians); ratio median %.2fx (%.2f-%.2fx over %s; %s), %s; load %s\n",
                qPrintable(medida), Mediana(p.nuestro), unidad, qPrintable(contra), Mediana(p.par), unidad, r, bajo, alto,
                qPrintable(Orden(p)), p.comprobado ? "both sides checked" : "sides not checked", qPrintable(meta),
                qPrintable(Carga()));
    std::fflush(stdout);
    return dentro && !disperso;
}

}  // namespace telvar::bench
