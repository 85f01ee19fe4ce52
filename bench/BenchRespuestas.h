#pragma once
// The answerers of the benchmarks that run business code: each question answered yes where it
// offers yes (OK otherwise; No to the questions that start with one of `no`), and an input box
// with the text given, so a timed run never stops; or none expected, any question ending the run.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "QuestionSeam.h"

namespace telvar::bench {

class RespuestasSi : public QuestionSeam {
public:
    explicit RespuestasSi(QString texto = {}, bool mostrar = false, QStringList no = {})
        : texto_(std::move(texto)), mostrar_(mostrar), no_(std::move(no)) {}
    Answer ask(const Question& q) override {
        if (mostrar_) std::fprintf(stderr, "question: %s\n", qPrintable(q.text));
        Answer a;
        if (q.kind == Question::Kind::Input && !texto_.isEmpty()) {
            a.text = texto_;
            return a;
        }
        // A box of one button (a report's "Aceptar") takes it.
        if (q.kind == Question::Kind::Buttons && !q.accepts(vbOK)) {
            a.code = 0;
            return a;
        }
        const auto posibles = Question::answersOf(q.style);
        for (const QString& n : no_)
            if (q.text.startsWith(n) && posibles.contains(vbNo)) {
                a.code = vbNo;
                return a;
            }
        a.code = posibles.contains(vbYes) ? vbYes : vbOK;
        return a;
    }

private:
    QString texto_;
    bool mostrar_;
    QStringList no_;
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
inline void ResponderSi(const QString& texto = {}, bool mostrar = false, const QStringList& no = {}) {
    QuestionSeam::install(std::make_shared<RespuestasSi>(texto, mostrar, no));
}

} // namespace telvar::bench
