#pragma once
// The answerer of the benchmarks that run business code: each question is answered yes where it
// offers yes (OK otherwise), and an input box with the text given, so a timed run never stops.
#include <QString>
#include <cstdio>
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

// Installs the answerer for the rest of the run.
inline void ResponderSi(const QString& texto = {}, bool mostrar = false) {
    QuestionSeam::install(std::make_shared<RespuestasSi>(texto, mostrar));
}

} // namespace telvar::bench
