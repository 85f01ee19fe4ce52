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

// Alternated pairs, `pares` times (never fewer than five): ours then the peer's, the next pair
// the peer's then ours, so that a drift of the machine's speed, or what one side leaves warm for
// the next, falls on both sides alike. Each function returns its seconds.
struct Pares {
    std::vector<double> nuestro, par, razon;
};

inline void Agregar(Pares& p, double nuestro, double par) {
    p.nuestro.push_back(nuestro);
    p.par.push_back(par);
    p.razon.push_back(par > 0 ? nuestro / par : 0);
}

inline Pares Alternar(int pares, const std::function<double()>& nuestro, const std::function<double()>& par) {
    Pares p;
    for (int i = 0; i < std::max(5, pares); ++i) {
        if (i % 2 == 0) {
            const double a = nuestro();
            Agregar(p, a, par());
        } else {
            const double b = par();
            Agregar(p, nuestro(), b);
        }
    }
    return p;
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
// with its range, the target and whether the median is within it, and the load. A target of 0
// marks a figure that only explains another. True when within.
inline bool Informar(const QString& medida, const QString& contra, const Pares& p, double objetivo,
                     const char* unidad = "s") {
    const double r = Mediana(p.razon);
    const bool dentro = objetivo <= 0 || r <= objetivo;
    const QString meta = objetivo <= 0 ? QStringLiteral("no target")
                                       : QStringLiteral("target <= %1x: %2").arg(objetivo, 0, 'f', 2).arg(dentro ? "met" : "NOT met");
    std::printf("%s: %.4g %s, %s %.4g %s (medians); ratio median %.2fx (%.2f-%.2fx over %zu alternated pairs), %s; load %s\n",
                qPrintable(medida), Mediana(p.nuestro), unidad, qPrintable(contra), Mediana(p.par), unidad, r,
                *std::min_element(p.razon.begin(), p.razon.end()), *std::max_element(p.razon.begin(), p.razon.end()),
                p.razon.size(), qPrintable(meta), qPrintable(Carga()));
    std::fflush(stdout);
    return dentro;
}

}  // namespace telvar::bench
