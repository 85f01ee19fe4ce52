#pragma once
// The answerers of the benchmarks that run business code: each question answered yes where it
// offers yes (OK otherwise), and an input box with the text given, so a timed run never stops;
// or none expected, any question ending the run.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "QuestionSeam.h"

namespace telvar::bench {

class RespuestasSi : public QuestionSeam {
public:
    explicit RespuestasSi(QString texto = {}, bool mostrar = false) : texto_(std::move(texto)), mostrar_(mostrar) {}
    Answer ask(const Question& q) override {
        if (mostrar_) std::fprintf(stderr, "question: %s\n", qPrintable(q.text));
        Answer a;
        if (q.kind == Question::Kind::Input && !texto_.isEmpty()) {
            a.text = texto_;
            return a;
        }
        a.code = Question::answersOf(q.style).contains(vbYes) ? vbYes : vbOK;
        return a;
    }

private:
    QString texto_;
    bool mostrar_;
};

// A question the measured road should never ask ends the run with its text.
class SinPreguntas : public QuestionSeam {
public:
    Answer ask(const Question& q) override {
        std::fprintf(stderr, "unexpected question \"%s\": %s\n", qPrintable(q.title), qPrintable(q.text));
        std::exit(6);
    }
};

// Installs the answerer for the rest of the run.
inline void ResponderSi(const QString& texto = {}, bool mostrar = false) {
    QuestionSeam::install(std::make_shared<RespuestasSi>(texto, mostrar));
}

} // namespace telvar::bench
