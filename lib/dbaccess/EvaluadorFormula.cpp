#include "EvaluadorFormula.h"

#include <cmath>
#include <stdexcept>

namespace telvar::dbaccess {

namespace {

class Analizador {
public:
    Analizador(const QString& s, const QHash<QString, double>& campos, bool vb = false)
        : s_(s), campos_(campos), vb_(vb) {}

    double Todo() {
        const double v = Expresion();
        Blancos();
        if (p_ != s_.size()) Fallar(QStringLiteral("texto no reconocido en la posición %1").arg(p_ + 1));
        return v;
    }

private:
    [[noreturn]] void Fallar(const QString& why) { throw std::runtime_error(why.toStdString()); }

    void Blancos() {
        while (p_ < s_.size() && s_[p_].isSpace()) ++p_;
    }
    bool Toma(QChar c) {
        Blancos();
        if (p_ < s_.size() && s_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }

    double Expresion() {
        double v = Modulo();
        for (;;) {
            if (Toma(u'+')) v += Modulo();
            else if (Toma(u'-')) v -= Modulo();
            else return v;
        }
    }
    // Mod and \ work on whole numbers rounded half to even, as the script language does.
    static double Entero(double v) { return std::nearbyint(v); }
    bool TomaPalabra(const QString& w) {
        Blancos();
        if (s_.mid(p_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const int fin = p_ + w.size();
        if (fin < s_.size() && (s_[fin].isLetterOrNumber() || s_[fin] == u'_')) return false;
        p_ = fin;
        return true;
    }
    double Modulo() {
        double v = DivEntera();
        while (vb_ && TomaPalabra(QStringLiteral("Mod"))) {
            const double d = Entero(DivEntera());
            if (d == 0) Fallar(QStringLiteral("división por cero"));
            v = std::fmod(Entero(v), d);
        }
        return v;
    }
    double DivEntera() {
        double v = Termino();
        while (vb_ && Toma(u'\\')) {
            const double d = Entero(Termino());
            if (d == 0) Fallar(QStringLiteral("división por cero"));
            v = std::trunc(Entero(v) / d);
        }
        return v;
    }
    double Termino() {
        double v = Unario();
        for (;;) {
            if (Toma(u'*')) {
                v *= Unario();
            } else if (Toma(u'/')) {
                const double d = Unario();
                if (d == 0) Fallar(QStringLiteral("división por cero"));
                v /= d;
            } else {
                return v;
            }
        }
    }
    double Unario() {
        if (Toma(u'-')) return -Unario();
        if (Toma(u'+')) return Unario();
        return vb_ ? Potencia() : Primario();
    }
    // ^ binds tighter than a sign (-2^2 is -4) and runs left to right.
    double Potencia() {
        double v = Primario();
        while (Toma(u'^')) {
            double e = 0;
            if (Toma(u'-')) e = -Primario();
            else {
                Toma(u'+');
                e = Primario();
            }
            v = std::pow(v, e);
            if (!std::isfinite(v)) Fallar(QStringLiteral("resultado fuera de rango"));
        }
        return v;
    }
    double Funcion(const QString& nombre) {
        static const QHash<QString, double (*)(double)> funciones = {
            {QStringLiteral("ABS"), [](double x) { return std::fabs(x); }},
            {QStringLiteral("INT"), [](double x) { return std::floor(x); }},
            {QStringLiteral("FIX"), [](double x) { return std::trunc(x); }},
            {QStringLiteral("SQR"), [](double x) { return x < 0 ? std::nan("") : std::sqrt(x); }},
            {QStringLiteral("SGN"), [](double x) { return double((x > 0) - (x < 0)); }},
            {QStringLiteral("CDBL"), [](double x) { return x; }},
            {QStringLiteral("CCUR"), [](double x) { return std::nearbyint(x * 10000) / 10000; }},
            {QStringLiteral("CLNG"), [](double x) { return std::nearbyint(x); }},
            {QStringLiteral("CINT"), [](double x) { return std::nearbyint(x); }},
        };
        const QString n = nombre.toUpper();
        if (n == u"ROUND") {
            const double x = Expresion();
            double dec = 0;
            if (Toma(u',')) dec = Entero(Expresion());
            if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
            const double f = std::pow(10.0, dec);
            return std::nearbyint(x * f) / f;
        }
        const auto it = funciones.find(n);
        if (it == funciones.end()) Fallar(QStringLiteral("función desconocida '%1'").arg(nombre));
        const double x = Expresion();
        if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
        const double v = it.value()(x);
        if (!std::isfinite(v)) Fallar(QStringLiteral("resultado fuera de rango"));
        return v;
    }
    double Primario() {
        Blancos();
        if (p_ >= s_.size()) Fallar(QStringLiteral("falta un operando"));
        if (Toma(u'(')) {
            const double v = Expresion();
            if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
            return v;
        }
        const QChar c = s_[p_];
        if (c.isDigit() || c == u'.') return Numero();
        if (c == u'{') {
            const int fin = s_.indexOf(u'}', p_);
            if (fin < 0) Fallar(QStringLiteral("falta '}'"));
            const QString nombre = s_.mid(p_ + 1, fin - p_ - 1).trimmed();
            p_ = fin + 1;
            return Campo(nombre);
        }
        if (c.isLetter() || c == u'_') {
            const int ini = p_;
            while (p_ < s_.size() && (s_[p_].isLetterOrNumber() || s_[p_] == u'_')) ++p_;
            const QString nombre = s_.mid(ini, p_ - ini);
            if (vb_ && Toma(u'(')) return Funcion(nombre);
            return Campo(nombre);
        }
        Fallar(QStringLiteral("carácter no permitido '%1'").arg(c));
    }
    double Numero() {
        const int ini = p_;
        while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
        if (p_ < s_.size() && s_[p_] == u'.') {
            ++p_;
            while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
        }
        if (p_ < s_.size() && (s_[p_] == u'e' || s_[p_] == u'E')) {
            int q = p_ + 1;
            if (q < s_.size() && (s_[q] == u'+' || s_[q] == u'-')) ++q;
            if (q < s_.size() && s_[q].isDigit()) {
                p_ = q;
                while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
            }
        }
        bool ok = false;
        const double v = s_.mid(ini, p_ - ini).toDouble(&ok);
        if (!ok) Fallar(QStringLiteral("número mal escrito"));
        return v;
    }
    double Campo(const QString& nombre) {
        for (auto it = campos_.constBegin(); it != campos_.constEnd(); ++it)
            if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) return it.value();
        Fallar(QStringLiteral("nombre desconocido '%1'").arg(nombre));
    }

    const QString& s_;
    const QHash<QString, double>& campos_;
    bool vb_ = false;
    int p_ = 0;
};

}  // namespace

bool EvaluadorFormula::Evaluar(const QString& expresion, double& resultado,
                               const QHash<QString, double>& campos, QString* error) {
    return Calcular(expresion, resultado, campos, false, error);
}

bool EvaluadorFormula::EvaluarScript(const QString& expresion, double& resultado, QString* error) {
    return Calcular(expresion, resultado, {}, true, error);
}

bool EvaluadorFormula::Calcular(const QString& expresion, double& resultado, const QHash<QString, double>& campos,
                                bool script, QString* error) {
    try {
        if (expresion.trimmed().isEmpty()) throw std::runtime_error("fórmula vacía");
        const double v = Analizador(expresion, campos, script).Todo();
        if (!std::isfinite(v)) throw std::runtime_error("resultado fuera de rango");
        resultado = v;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace telvar::dbaccess
