#include "EvaluadorFormula.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace telvar::dbaccess {

namespace {

// A value as the server would hold it mid-expression: a number, a text or NULL.
struct Valor {
    // Nulo is the default, so Valor{} is how the code below writes NULL. n counts only for Numero
    // and t only for Texto.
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
    // The exponent is taken only when a digit follows it: "2e+3" is read whole, while "2e" ends
    // after the 2 and leaves the "e" to the caller.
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
    // NULL becomes 0 here, so a caller for which NULL matters must test EsNulo first.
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
    // Nothing is rounded before the test, so 0.5 is true; a text such as "abc" counts as 0 and is
    // false.
    return ComoNumero(v) != 0;
}

// Texts compare without regard to case or trailing blanks, as the server's default collation.
int CompararTextos(const QString& a, const QString& b) {
    auto sinCola = [](const QString& s) {
        int n = s.size();
        while (n > 0 && s[n - 1] == u' ') --n;
        // Only spaces at the end are cut; leading blanks and tabs still make two texts differ.
        return s.left(n);
    };
    return QString::compare(sinCola(a), sinCola(b), Qt::CaseInsensitive);
}

// Reads and evaluates one text in a single forward pass. It keeps references to the text and to
// the fields, so both must outlive it, and p_ is not rewound, so each text needs a new object.
class Analizador {
public:
    Analizador(const QString& s, const QHash<QString, double>& campos, bool vb = false)
        : s_(s), campos_(campos), vb_(vb) {}

    Valor Todo() {
        const Valor v = O();
        Blancos();
        // Whatever the grammar could not use is an error instead of being ignored: "2 3" reads the
        // 2 and fails at position 3, counted from one.
        if (p_ != s_.size()) Fallar(QStringLiteral("texto no reconocido en la posición %1").arg(p_ + 1));
        return v;
    }

private:
    // The noreturn mark lets methods that return a value end in a call to Fallar without a return
    // after it.
    [[noreturn]] void Fallar(const QString& why) { throw std::runtime_error(why.toStdString()); }

    void Blancos() {
        while (p_ < s_.size() && s_[p_].isSpace()) ++p_;
    }
    // On a mismatch only blanks have been consumed, so callers can try one token after another
    // from the same place.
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
        // The word must end here: a letter, digit or underscore after it means a longer name,
        // which is left unread for Primario.
        if (fin < s_.size() && (s_[fin].isLetterOrNumber() || s_[fin] == u'_')) return false;
        p_ = fin;
        return true;
    }

    Valor O() {
        // The script syntax has no logical or comparison level. Parentheses come back through O,
        // so they hold arithmetic only in that mode too.
        if (vb_) return Suma();
        Valor v = Y();
        while (TomaPalabra(u"OR")) {
            // The right side is evaluated even when the left already decides, because its text
            // must be consumed. An unknown name there fails the formula: 1 OR x fails if x is not
            // a field.
            const auto a = Verdad(v), b = Verdad(Y());
            // Three-valued logic: a true side wins over NULL, so NULL OR 1 is 1 but NULL OR 0 is
            // NULL.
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
            // The mirror of OR: a false side wins over NULL, so NULL AND 0 is 0 but NULL AND 1 is
            // NULL.
            if ((a && !*a) || (b && !*b)) v = Valor::DeBool(false);
            else if (!a || !b) v = Valor{};
            else v = Valor::DeBool(true);
        }
        return v;
    }
    Valor No() {
        // NOT calls itself, so it can be repeated, and it takes a whole comparison as its operand:
        // NOT 1 = 2 is NOT (1 = 2), which gives 1. NOT NULL stays NULL.
        if (TomaPalabra(u"NOT")) {
            const auto a = Verdad(No());
            return a ? Valor::DeBool(!*a) : Valor{};
        }
        return Comparacion();
    }
    Valor Comparacion() {
        Valor v = Suma();
        // Comparisons chain from left to right on the 0 or 1 of the previous one: 3 > 2 > 1
        // becomes 1 > 1, which is 0.
        for (;;) {
            if (TomaPalabra(u"IS")) {
                const bool niega = TomaPalabra(u"NOT");
                if (!TomaPalabra(u"NULL")) Fallar(QStringLiteral("falta NULL tras IS"));
                // IS gives 0 or 1 even for NULL. With NOT the test is inverted: for 5 IS NOT NULL,
                // false != true gives 1.
                v = Valor::DeBool(v.EsNulo() != niega);
                continue;
            }
            int op = 0;  // 1 =, 2 <>, 3 <=, 4 >=, 5 <, 6 >
            // The two-character operators must be tried first. Otherwise "<=" would be taken as
            // "<" and the "=" left over would fail as an operand.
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
            // Only two texts compare as texts; any other pair compares as numbers. So '10' < '9'
            // is 1, while '10' < 9 is 0.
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
            // Taking one operand per turn groups from the left: 10 - 3 - 2 is 5. A NULL on either
            // side makes the result NULL.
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
            // The test follows the rounding, so a divisor of 0.5 has already become 0 and fails as
            // well.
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
    // * / and, in the server's syntax, DIV, % and MOD, all of one precedence.
    Valor Termino() {
        Valor v = Unario();
        for (;;) {
            int op = Toma(u'*') ? 1 : Toma(u'/') ? 2 : 0;
            // These words are tried only in the server's syntax, where they share the level of *
            // and /: 7 DIV 2 * 2 is 3 * 2, that is 6. In script mode they stay unread here, so
            // that Modulo can see Mod at its own level.
            if (!op && !vb_) op = TomaPalabra(u"DIV") ? 3 : (Toma(u'%') || TomaPalabra(u"MOD")) ? 4 : 0;
            if (!op) return v;
            const Valor d = Unario();
            if (v.EsNulo() || d.EsNulo()) {
                v = Valor{};
            } else if (op == 1) {
                v = Valor::DeNumero(ComoNumero(v) * ComoNumero(d));
            } else if (op == 2) {
                const double b = ComoNumero(d);
                // Only the script syntax treats a zero divisor as an error; in the server's syntax
                // the NULL goes on through the rest of the formula.
                if (b == 0 && vb_) Fallar(QStringLiteral("división por cero"));
                v = b == 0 ? Valor{} : Valor::DeNumero(ComoNumero(v) / b);  // the server gives NULL
            } else {
                v = op == 3 ? DivisionEntera(ComoNumero(v), ComoNumero(d)) : Resto(ComoNumero(v), ComoNumero(d));
            }
        }
    }
    // The server's whole division cuts towards zero; both give NULL for a zero divisor.
    static Valor DivisionEntera(double a, double b) {
        return b == 0 ? Valor{} : Valor::DeNumero(std::trunc(Exacto(a / b)));
    }
    // fmod keeps the sign of the dividend and any fraction: -7 % 3 is -1 and 5.5 % 2 is 1.5.
    static Valor Resto(double a, double b) { return b == 0 ? Valor{} : Valor::DeNumero(std::fmod(a, b)); }
    // The server computes decimals exactly: 0.57 * 100 is 57 there, not 56.99999999999999, and
    // 1.005 * 100 is 100.5; so a value a rounding error away from a whole or a half is that value
    // before it is cut or rounded.
    static double Exacto(double x) {
        // Finds the nearest multiple of one half. For 56.99999999999999 the double rounds to 114
        // and r is 57, well within the tolerance, so 57 is returned. For 2.3, r is 2.5, too far
        // away, and 2.3 stays. The tolerance grows with x but does not fall below 1e-9.
        const double r = std::nearbyint(x * 2) / 2;
        return std::fabs(x - r) <= 1e-9 * std::max(1.0, std::fabs(x)) ? r : x;
    }
    Valor Unario() {
        if (Toma(u'-')) {
            const Valor v = Unario();
            // Negating yields a number even from a text, so -'5' is -5, while a leading + returns
            // its operand unchanged, text included.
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
            // The exponent may carry one sign of its own, which Primario would not accept: 2^-2 is
            // 0.25. The loop applies each exponent to the result so far, so 2^3^2 is 8^2, or 64.
            if (Toma(u'-')) e = -ComoNumero(Primario());
            else {
                Toma(u'+');
                e = ComoNumero(Primario());
            }
            v = std::pow(v, e);
            // Catches both overflow and powers with no real value, such as (-8)^0.5.
            if (!std::isfinite(v)) Fallar(QStringLiteral("resultado fuera de rango"));
        }
        return Valor::DeNumero(v);
    }
    Valor Primario() {
        Blancos();
        if (p_ >= s_.size()) Fallar(QStringLiteral("falta un operando"));
        if (Toma(u'(')) {
            // Parentheses start again at the loosest level, so a full expression may stand inside
            // them.
            const Valor v = O();
            if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
            return v;
        }
        const QChar c = s_[p_];
        if (c.isDigit() || c == u'.') return Valor::DeNumero(Numero());
        if (!vb_ && (c == u'\'' || c == u'"')) return Texto(c);
        // Braces admit field names that hold blanks or signs. The name ends at the first closing
        // brace and is trimmed.
        if (c == u'{') {
            const int fin = s_.indexOf(u'}', p_);
            if (fin < 0) Fallar(QStringLiteral("falta '}'"));
            const QString nombre = s_.mid(p_ + 1, fin - p_ - 1).trimmed();
            p_ = fin + 1;
            return Valor::DeNumero(Campo(nombre));
        }
        if (c.isLetter() || c == u'_') {
            // CASE has to be tested before the general name below, which would otherwise look it
            // up as a field. A name such as CASE_1 is not caught, since TomaPalabra wants the word
            // to end.
            if (!vb_ && TomaPalabra(u"CASE")) return Caso();
            const int ini = p_;
            while (p_ < s_.size() && (s_[p_].isLetterOrNumber() || s_[p_] == u'_')) ++p_;
            const QString nombre = s_.mid(ini, p_ - ini);
            // A name followed by "(", with or without blanks between, is a function call;
            // otherwise it is a constant or a field.
            if (Toma(u'(')) return vb_ ? Valor::DeNumero(FuncionScript(nombre)) : Funcion(nombre.toUpper());
            if (!vb_) {
                const QString n = nombre.toUpper();
                // These constants win over a field of the same name, which can then be reached
                // only in braces, as {null}.
                if (n == QLatin1String("NULL")) return {};
                if (n == QLatin1String("TRUE") || n == QLatin1String("FALSE")) return Valor::DeBool(n == QLatin1String("TRUE"));
            }
            return Valor::DeNumero(Campo(nombre));
        }
        Fallar(QStringLiteral("carácter no permitido '%1'").arg(c));
    }
    // Arguments already opened by '('; reads up to the closing ')'.
    QList<Valor> Argumentos() {
        QList<Valor> args;
        if (Toma(u')')) return args;
        // After each comma another argument must follow, so a list such as (1,) fails.
        do args.append(O());
        while (Toma(u','));
        if (!Toma(u')')) Fallar(QStringLiteral("falta ')'"));
        return args;
    }
    // CASE [valor] WHEN ... THEN ... [ELSE ...] END, CASE already taken.
    Valor Caso() {
        // Empty means the CASE has no subject and each WHEN is a condition. That differs from a
        // subject that is NULL, which equals no WHEN and so leads to ELSE.
        std::optional<Valor> sujeto;
        if (!TomaPalabra(u"WHEN")) {
            sujeto = O();
            if (!TomaPalabra(u"WHEN")) Fallar(QStringLiteral("falta WHEN en CASE"));
        }
        std::optional<Valor> elegido;
        do {
            const Valor cuando = O();
            if (!TomaPalabra(u"THEN")) Fallar(QStringLiteral("falta THEN en CASE"));
            const Valor entonces = O();
            // The first match wins, but the later branches are still read so that p_ reaches END.
            // The continue jumps to the while test, which takes the next WHEN.
            if (elegido) continue;
            bool cumple = false;
            if (!sujeto) {
                const auto c = Verdad(cuando);
                cumple = c && *c;
            } else if (!sujeto->EsNulo() && !cuando.EsNulo()) {
                cumple = sujeto->clase == Valor::Texto && cuando.clase == Valor::Texto
                             ? CompararTextos(sujeto->t, cuando.t) == 0
                             : ComoNumero(*sujeto) == ComoNumero(cuando);
            }
            if (cumple) elegido = entonces;
        } while (TomaPalabra(u"WHEN"));
        // Without an ELSE, a CASE with no match gives NULL.
        Valor otro;
        if (TomaPalabra(u"ELSE")) otro = O();
        if (!TomaPalabra(u"END")) Fallar(QStringLiteral("falta END en CASE"));
        return elegido ? *elegido : otro;
    }
    // The server's functions a formula may use, with its results (NULL in, NULL out; NULL where
    // the server has no value, as the square root of a negative number).
    Valor Funcion(const QString& nombre) {
        // The arguments are evaluated before the function is chosen, so IF does not shield the
        // branch it drops: IF(1, 2, EXP(1000)) fails on the overflow, whereas IF(1, 2, 1/0) gives
        // 2 because 1/0 is just NULL.
        const QList<Valor> a = Argumentos();
        const qsizetype n = a.size();
        // Matches name and number of arguments together, so ABS(1, 2) fits no case and ends at the
        // failure on the last line.
        const auto es = [&](const char* f, qsizetype minimo, qsizetype maximo) {
            return nombre == QLatin1String(f) && n >= minimo && n <= maximo;
        };
        if (es("IF", 3, 3)) {
            const auto c = Verdad(a[0]);
            // A NULL condition counts as not true and picks the third argument.
            return c && *c ? a[1] : a[2];
        }
        if (es("IFNULL", 2, 2)) return a[0].EsNulo() ? a[1] : a[0];
        if (es("COALESCE", 1, 1000)) {
            for (const Valor& v : a)
                if (!v.EsNulo()) return v;
            return {};
        }
        if (es("NULLIF", 2, 2)) {
            // With a NULL on either side nothing can be equal, so the first argument is returned
            // as it is.
            if (a[0].EsNulo() || a[1].EsNulo()) return a[0];
            const bool igual = a[0].clase == Valor::Texto && a[1].clase == Valor::Texto
                                   ? CompararTextos(a[0].t, a[1].t) == 0
                                   : ComoNumero(a[0]) == ComoNumero(a[1]);
            return igual ? Valor{} : a[0];
        }
        if (es("GREATEST", 2, 1000) || es("LEAST", 2, 1000)) {
            bool textos = true;
            for (const Valor& v : a) {
                if (v.EsNulo()) return {};
                // Texts are compared as texts only when all the arguments are texts; a single
                // number among them makes the whole comparison numeric.
                textos = textos && v.clase == Valor::Texto;
            }
            const bool mayor = nombre == QLatin1String("GREATEST");
            Valor r = a[0];
            for (qsizetype i = 1; i < n; ++i) {
                const int c = textos ? CompararTextos(a[i].t, r.t) : (ComoNumero(a[i]) > ComoNumero(r) ? 1 : ComoNumero(a[i]) < ComoNumero(r) ? -1 : 0);
                if (mayor ? c > 0 : c < 0) r = a[i];
            }
            // In a numeric comparison the winner is returned as a number even if it was written as
            // a text: GREATEST('10', 9) is the number 10.
            return textos ? r : Valor::DeNumero(ComoNumero(r));
        }
        if (nombre == QLatin1String("PI") && n == 0) return Valor::DeNumero(std::numbers::pi);
        // From here on one NULL argument makes the result NULL. IF, IFNULL, COALESCE and NULLIF
        // have their own rules for NULL and must stay above this loop.
        for (const Valor& v : a)
            if (v.EsNulo()) return {};
        const auto x = [&](qsizetype i) { return ComoNumero(a[i]); };
        // Separates two outcomes: NaN, which the cases below also use to say "no value", becomes
        // NULL, while an infinite result fails the formula.
        const auto numero = [&](double v) {
            if (std::isnan(v)) return Valor{};
            if (!std::isinf(v)) return Valor::DeNumero(v);
            Fallar(QStringLiteral("resultado fuera de rango en %1").arg(nombre));
        };
        if (es("ABS", 1, 1)) return numero(std::fabs(x(0)));
        if (es("SIGN", 1, 1)) return numero(double((x(0) > 0) - (x(0) < 0)));
        if (es("FLOOR", 1, 1)) return numero(std::floor(Exacto(x(0))));
        if (es("CEIL", 1, 1) || es("CEILING", 1, 1)) return numero(std::ceil(Exacto(x(0))));
        if (es("ROUND", 1, 2) || es("TRUNCATE", 2, 2)) {
            const double d = n == 2 ? std::trunc(x(1)) : 0;
            const double f = std::pow(10.0, d);
            // ROUND(1.005, 2) gives 100.49999999999999 here, which Exacto turns into 100.5; it
            // rounds to 101 and ends as 1.01. Without that step it would be 1. A negative number
            // of decimals works left of the point: ROUND(1234, -2) is 1200.
            const double y = Exacto(x(0) * f);
            return numero((nombre == QLatin1String("ROUND") ? std::round(y) : std::trunc(y)) / f);
        }
        if (es("MOD", 2, 2)) return Resto(x(0), x(1));
        if (es("POW", 2, 2) || es("POWER", 2, 2)) return numero(std::pow(x(0), x(1)));
        if (es("SQRT", 1, 1)) return numero(x(0) < 0 ? std::nan("") : std::sqrt(x(0)));
        if (es("EXP", 1, 1)) return numero(std::exp(x(0)));
        if (es("LN", 1, 1) || es("LOG", 1, 1)) return numero(x(0) <= 0 ? std::nan("") : std::log(x(0)));
        // With two arguments the base comes first: LOG(2, 8) is 3. Base 1 is excluded because its
        // logarithm is 0 and would be the divisor.
        if (es("LOG", 2, 2))
            return numero(x(0) <= 0 || x(0) == 1 || x(1) <= 0 ? std::nan("") : std::log(x(1)) / std::log(x(0)));
        if (es("LOG10", 1, 1)) return numero(x(0) <= 0 ? std::nan("") : std::log10(x(0)));
        if (es("LOG2", 1, 1)) return numero(x(0) <= 0 ? std::nan("") : std::log2(x(0)));
        Fallar(QStringLiteral("función no permitida '%1'").arg(nombre));
    }
    // Entered with "(" already taken; it reads its own argument and the closing ")". INT and FIX
    // differ below zero: INT(-2.5) is -3, FIX(-2.5) is -2.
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
        // Kept out of the table because of its optional second argument. Halves go to the even
        // neighbour, so ROUND(2.5) is 2 here but 3 in the server's syntax.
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
        // A function without a value, such as SQR(-1), fails here, where the server's SQRT would
        // give NULL.
        if (!std::isfinite(v)) Fallar(QStringLiteral("resultado fuera de rango"));
        return v;
    }
    // A quoted text: the delimiter doubled or after a backslash stands for itself.
    Valor Texto(QChar delim) {
        ++p_;
        QString t;
        while (p_ < s_.size()) {
            const QChar c = s_[p_++];
            // A backslash as the very last character has nothing to escape and is kept as plain
            // text; the text then fails as unclosed.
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
                // A doubled delimiter adds one and goes on, so 'it''s' reads as it's; a single one
                // ends the text.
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
        // Reached by a lone ".", which FinNumero accepts but which is not a number.
        if (!ok) Fallar(QStringLiteral("número mal escrito"));
        return v;
    }
    double Campo(const QString& nombre) {
        // The hash looks keys up by exact case, so the fields are walked one by one to compare
        // without case. Keys that differ only in case would make the choice depend on the hash's
        // order.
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
    // Script formulas get no fields, so a bare name fails as unknown. The empty hash is a
    // temporary that lives until Calcular returns, long enough for the reference Analizador keeps.
    return Calcular(expresion, resultado, {}, true, error, nullptr);
}

bool EvaluadorFormula::Calcular(const QString& expresion, double& resultado, const QHash<QString, double>& campos,
                                bool script, QString* error, bool* nulo) {
    // The caller's resultado is written only on success. A NULL result also returns false, and
    // nulo, when given, is what tells it from an error.
    if (nulo) *nulo = false;
    try {
        if (expresion.trimmed().isEmpty()) throw std::runtime_error("fórmula vacía");
        const Valor v = Analizador(expresion, campos, script).Todo();
        if (v.EsNulo()) {
            if (nulo) *nulo = true;
            throw std::runtime_error("resultado nulo");
        }
        // A formula that ends in a text is converted too: '12abc' gives 12.
        const double d = ComoNumero(v);
        // The arithmetic operators do not check their range, so an overflow such as 1e308 * 10 is
        // caught here.
        if (!std::isfinite(d)) throw std::runtime_error("resultado fuera de rango");
        resultado = d;
        return true;
    } catch (const std::exception& e) {
        // Fallar encodes its messages with toStdString, which writes UTF-8, so they must be read
        // back as UTF-8 to keep their accents.
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace telvar::dbaccess
