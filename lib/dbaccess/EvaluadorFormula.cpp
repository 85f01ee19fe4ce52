#include "EvaluadorFormula.h"

#include <cmath>
#include <stdexcept>

namespace telvar::dbaccess {

namespace {

class Analizador {
public:
    Analizador(const QString& s, const QHash<QString, double>& campos) : s_(s), campos_(campos) {}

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
        double v = Termino();
        for (;;) {
            if (Toma(u'+')) v += Termino();
            else if (Toma(u'-')) v -= Termino();
            else return v;
        }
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
        return Primario();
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
            return Campo(s_.mid(ini, p_ - ini));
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
    int p_ = 0;
};

}  // namespace

bool EvaluadorFormula::Evaluar(const QString& expresion, double& resultado,
                               const QHash<QString, double>& campos, QString* error) {
    try {
        if (expresion.trimmed().isEmpty()) throw std::runtime_error("fórmula vacía");
        const double v = Analizador(expresion, campos).Todo();
        if (!std::isfinite(v)) throw std::runtime_error("resultado fuera de rango");
        resultado = v;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace telvar::dbaccess
