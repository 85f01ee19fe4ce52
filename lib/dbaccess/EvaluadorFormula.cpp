#include "EvaluadorFormula.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace telvar::dbaccess {

namespace {

// A value as the server would hold it mid-expression: a number, a text or NULL.
struct Valor {
    enum Clase { Nulo, Numero, Texto } clase = Nulo;
    double n = 0;
    QString t;

    static Valor DeNumero(double v) { return {Numero, v, {}}; }
    static Valor DeTexto(QString s) { return {Texto, 0, std::move(s)}; }
    static Valor DeBool(bool b) { return DeNumero(b ? 1 : 0); }
    bool EsNulo() const { return clase == Nulo; }
};

// End of the unsigned number (digits, a decimal point, an exponent) that starts at p.
int FinNumero(const QString& s, int p) {
    while (p < s.size() && s[p].isDigit()) ++p;
    if (p < s.size() && s[p] == u'.') {
        ++p;
        while (p < s.size() && s[p].isDigit()) ++p;
    }
    if (p < s.size() && (s[p] == u'e' || s[p] == u'E')) {
        int q = p + 1;
        if (q < s.size() && (s[q] == u'+' || s[q] == u'-')) ++q;
        if (q < s.size() && s[q].isDigit()) {
            p = q;
            while (p < s.size() && s[p].isDigit()) ++p;
        }
    }
    return p;
}

// Text used as a number takes its leading numeric part, as the server does ("12abc" is 12).
double ComoNumero(const Valor& v) {
    if (v.clase == Valor::Numero) return v.n;
    if (v.clase != Valor::Texto) return 0;
    const QString s = v.t.trimmed();
    int p = 0;
    if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) ++p;
    p = FinNumero(s, p);
    bool ok = false;
    const double d = s.left(p).toDouble(&ok);
    return ok ? d : 0;
}

// Truth of a value; NULL stays unknown.
std::optional<bool> Verdad(const Valor& v) {
    if (v.EsNulo()) return std::nullopt;
    return ComoNumero(v) != 0;
}

// Texts compare without regard to case or trailing blanks, as the server's default collation.
int CompararTextos(const QString& a, const QString& b) {
    auto sinCola = [](const QString& s) {
        int n = s.size();
        while (n > 0 && s[n - 1] == u' ') --n;
        return s.left(n);
    };
    return QString::compare(sinCola(a), sinCola(b), Qt::CaseInsensitive);
}

class Analizador {
public:
    Analizador(const QString& s, const QHash<QString, double>& campos, bool vb = false)
        : s_(s), campos_(campos), vb_(vb) {}

    Valor Todo() {
        const Valor v = O();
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
    bool Toma(QStringView op) {
        Blancos();
        if (QStringView(s_).mid(p_).startsWith(op)) {
            p_ += int(op.size());
            return true;
        }
        return false;
    }
    // A whole word, any case: AND does not match the start of ANDES.
    bool TomaPalabra(QStringView w) {
        Blancos();
        const int fin = p_ + int(w.size());
        if (fin > s_.size()) return false;
        if (QStringView(s_).mid(p_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        if (fin < s_.size() && (s_[fin].isLetterOrNumber() || s_[fin] == u'_')) return false;
        p_ = fin;
        return true;
    }

    Valor O() {
        if (vb_) return Suma();
        Valor v = Y();
        while (TomaPalabra(u"OR")) {
            const auto a = Verdad(v), b = Verdad(Y());
            if ((a && *a) || (b && *b)) v = Valor::DeBool(true);
            else if (!a || !b) v = Valor{};
            else v = Valor::DeBool(false);
        }
        return v;
    }
    Valor Y() {
        Valor v = No();
        while (TomaPalabra(u"AND")) {
            const auto a = Verdad(v), b = Verdad(No());
            if ((a && !*a) || (b && !*b)) v = Valor::DeBool(false);
            else if (!a || !b) v = Valor{};
            else v = Valor::DeBool(true);
        }
        return v;
    }
    Valor No() {
        if (TomaPalabra(u"NOT")) {
            const auto a = Verdad(No());
            return a ? Valor::DeBool(!*a) : Valor{};
        }
        return Comparacion();
    }
    Valor Comparacion() {
        Valor v = Suma();
        for (;;) {
            if (TomaPalabra(u"IS")) {
                const bool niega = TomaPalabra(u"NOT");
                if (!TomaPalabra(u"NULL")) Fallar(QStringLiteral("falta NULL tras IS"));
                v = Valor::DeBool(v.EsNulo() != niega);
                continue;
            }
            int op = 0;  // 1 =, 2 <>, 3 <=, 4 >=, 5 <, 6 >
            if (Toma(u"<>") || Toma(u"!=")) op = 2;
            else if (Toma(u"<=")) op = 3;
            else if (Toma(u">=")) op = 4;
            else if (Toma(u'=')) op = 1;
            else if (Toma(u'<')) op = 5;
            else if (Toma(u'>')) op = 6;
            if (!op) return v;
            const Valor d = Suma();
            if (v.EsNulo() || d.EsNulo()) {
                v = Valor{};
                continue;
            }
            int c;
            if (v.clase == Valor::Texto && d.clase == Valor::Texto) {
                c = CompararTextos(v.t, d.t);
            } else {
                const double a = ComoNumero(v), b = ComoNumero(d);
                c = a < b ? -1 : (a > b ? 1 : 0);
            }
            const bool r = op == 1 ? c == 0 : op == 2 ? c != 0 : op == 3 ? c <= 0 : op == 4 ? c >= 0 : op == 5 ? c < 0 : c > 0;
            v = Valor::DeBool(r);
        }
    }
    Valor Suma() {
        Valor v = Modulo();
        for (;;) {
            int op = Toma(u'+') ? 1 : Toma(u'-') ? 2 : 0;
            if (!op) return v;
            const Valor d = Modulo();
            if (v.EsNulo() || d.EsNulo()) v = Valor{};
            else v = Valor::DeNumero(op == 1 ? ComoNumero(v) + ComoNumero(d) : ComoNumero(v) - ComoNumero(d));
        }
    }
    // Script mode only. Mod and \ work on whole numbers rounded half to even, as the script
    // language does.
    static double Entero(double v) { return std::nearbyint(v); }
    Valor Modulo() {
        Valor v = DivEntera();
        while (vb_ && TomaPalabra(u"Mod")) {
            const double d = Entero(ComoNumero(DivEntera()));
            if (d == 0) Fallar(QStringLiteral("división por cero"));
            v = Valor::DeNumero(std::fmod(Entero(ComoNumero(v)), d));
        }
        return v;
    }
    Valor DivEntera() {
        Valor v = Termino();
        while (vb_ && Toma(u'\\')) {
            const double d = Entero(ComoNumero(Termino()));
            if (d == 0) Fallar(QStringLiteral("división por cero"));
            v = Valor::DeNumero(std::trunc(Entero(ComoNumero(v)) / d));
        }
        return v;
    }
    Valor Termino() {
        Valor v = Unario();
        for (;;) {
            int op = Toma(u'*') ? 1 : Toma(u'/') ? 2 : 0;
            if (!op) return v;
            const Valor d = Unario();
            if (v.EsNulo() || d.EsNulo()) {
                v = Valor{};
            } else if (op == 1) {
                v = Valor::DeNumero(ComoNumero(v) * ComoNumero(d));
            } else {
                const double b = ComoNumero(d);
                if (b == 0 && vb_) Fallar(QStringLiteral("división por cero"));
                v = b == 0 ? Valor{} : Valor::DeNumero(ComoNumero(v) / b);  // the server gives NULL
            }
        }
    }
    Valor Unario() {
        if (Toma(u'-')) {
            const Valor v = Unario();
            return v.EsNulo() ? v : Valor::DeNumero(-ComoNumero(v));
        }
        if (Toma(u'+')) return Unario();
        return vb_ ? Potencia() : Primario();
    }
    // ^ binds tighter than a sign (-2^2 is -4) and runs left to right.
    Valor Potencia() {
        double v = ComoNumero(Primario());
        while (Toma(u'^')) {
            double e = 0;
            if (Toma(u'-')) e = -ComoNumero(Primario());
            else {
                Toma(u'+');
                e = ComoNumero(Primario());
            }
            v = std::pow(v, e);
            if (!std::isfinite(v)) Fallar(QStringLiteral("resultado fuera de rango"));
        }
        return Valor::DeNumero(v);
    }
    Valor Primario() {
        Blancos();
        if (p_ >= s_.size()) Fallar(QStringLiteral("falta un operando"));
        if (Toma(u'(')) {
            const Valor v = O();
            if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
            return v;
        }
        const QChar c = s_[p_];
        if (c.isDigit() || c == u'.') return Valor::DeNumero(Numero());
        if (!vb_ && (c == u'\'' || c == u'"')) return Texto(c);
        if (c == u'{') {
            const int fin = s_.indexOf(u'}', p_);
            if (fin < 0) Fallar(QStringLiteral("falta '}'"));
            const QString nombre = s_.mid(p_ + 1, fin - p_ - 1).trimmed();
            p_ = fin + 1;
            return Valor::DeNumero(Campo(nombre));
        }
        if (c.isLetter() || c == u'_') {
            const int ini = p_;
            while (p_ < s_.size() && (s_[p_].isLetterOrNumber() || s_[p_] == u'_')) ++p_;
            const QString nombre = s_.mid(ini, p_ - ini);
            if (Toma(u'(')) return vb_ ? Valor::DeNumero(FuncionScript(nombre)) : Funcion(nombre.toUpper());
            if (!vb_ && nombre.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return {};
            return Valor::DeNumero(Campo(nombre));
        }
        Fallar(QStringLiteral("carácter no permitido '%1'").arg(c));
    }
    // Arguments already opened by '('; reads up to the closing ')'.
    QList<Valor> Argumentos() {
        QList<Valor> args;
        if (Toma(u')')) return args;
        do args.append(O());
        while (Toma(u','));
        if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
        return args;
    }
    Valor Funcion(const QString& nombre) {
        const QList<Valor> a = Argumentos();
        if (nombre == QLatin1String("IF") && a.size() == 3) {
            const auto c = Verdad(a[0]);
            return c && *c ? a[1] : a[2];
        }
        if (nombre == QLatin1String("ABS") && a.size() == 1)
            return a[0].EsNulo() ? a[0] : Valor::DeNumero(std::fabs(ComoNumero(a[0])));
        if (nombre == QLatin1String("ROUND") && (a.size() == 1 || a.size() == 2)) {
            if (a[0].EsNulo() || (a.size() == 2 && a[1].EsNulo())) return {};
            const double d = a.size() == 2 ? std::trunc(ComoNumero(a[1])) : 0;
            const double f = std::pow(10.0, d);
            return Valor::DeNumero(std::round(ComoNumero(a[0]) * f) / f);
        }
        Fallar(QStringLiteral("función no permitida '%1'").arg(nombre));
    }
    double FuncionScript(const QString& nombre) {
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
            const double x = ComoNumero(Suma());
            double dec = 0;
            if (Toma(u',')) dec = Entero(ComoNumero(Suma()));
            if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
            const double f = std::pow(10.0, dec);
            return std::nearbyint(x * f) / f;
        }
        const auto it = funciones.find(n);
        if (it == funciones.end()) Fallar(QStringLiteral("función desconocida '%1'").arg(nombre));
        const double x = ComoNumero(Suma());
        if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
        const double v = it.value()(x);
        if (!std::isfinite(v)) Fallar(QStringLiteral("resultado fuera de rango"));
        return v;
    }
    // A quoted text: the delimiter doubled or after a backslash stands for itself.
    Valor Texto(QChar delim) {
        ++p_;
        QString t;
        while (p_ < s_.size()) {
            const QChar c = s_[p_++];
            if (c == u'\\' && p_ < s_.size()) {
                const QChar e = s_[p_++];
                switch (e.unicode()) {
                case u'0': t += QChar(0); break;
                case u'Z': t += QChar(26); break;
                case u'n': t += u'\n'; break;
                case u't': t += u'\t'; break;
                case u'r': t += u'\r'; break;
                default: t += e;
                }
                continue;
            }
            if (c == delim) {
                if (p_ < s_.size() && s_[p_] == delim) {
                    t += delim;
                    ++p_;
                    continue;
                }
                return Valor::DeTexto(t);
            }
            t += c;
        }
        Fallar(QStringLiteral("texto sin cerrar"));
    }
    double Numero() {
        const int ini = p_;
        p_ = FinNumero(s_, p_);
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
                               const QHash<QString, double>& campos, QString* error, bool* nulo) {
    return Calcular(expresion, resultado, campos, false, error, nulo);
}

bool EvaluadorFormula::EvaluarScript(const QString& expresion, double& resultado, QString* error) {
    return Calcular(expresion, resultado, {}, true, error, nullptr);
}

bool EvaluadorFormula::Calcular(const QString& expresion, double& resultado, const QHash<QString, double>& campos,
                                bool script, QString* error, bool* nulo) {
    if (nulo) *nulo = false;
    try {
        if (expresion.trimmed().isEmpty()) throw std::runtime_error("fórmula vacía");
        const Valor v = Analizador(expresion, campos, script).Todo();
        if (v.EsNulo()) {
            if (nulo) *nulo = true;
            throw std::runtime_error("resultado nulo");
        }
        const double d = ComoNumero(v);
        if (!std::isfinite(d)) throw std::runtime_error("resultado fuera de rango");
        resultado = d;
        return true;
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace telvar::dbaccess
