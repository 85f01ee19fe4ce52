#pragma once
// A tool's connection killed from the test's own just before each of its statements in turn:
// every run must leave the data as before or as after a whole run, and tell the user when it
// left nothing.
#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>
#include <functional>

#include "QuestionSeam.h"
#include "StatementObserver.h"
#include "ScriptedAnswers.h"

namespace telvar::tools::fixtures {

// A user who gives up once something went wrong: the questions the test names (by the start of
// their text) get their answer, input boxes named in `textos` their text; any other is answered
// Abort, No or OK, or closed, and kept.
class RespuestasCorte : public QuestionSeam {
public:
    QHash<QString, int> previstas;
    QHash<QString, QString> textos;
    QStringList otras;

    Answer ask(const Question& q) override {
        Answer a;
        for (auto it = previstas.cbegin(); it != previstas.cend(); ++it)
            if (q.text.startsWith(it.key())) {
                a.code = it.value();
                return a;
            }
        if (q.kind == Question::Kind::Input)
            for (auto it = textos.cbegin(); it != textos.cend(); ++it)
                if (q.text.startsWith(it.key())) {
                    a.text = it.value();
                    return a;
                }
        otras << q.text;
        if (q.kind != Question::Kind::Message) {
            a.cancelled = true;
            a.code = q.kind == Question::Kind::Buttons ? q.cancelIndex : -1;
            return a;
        }
        const auto posibles = Question::answersOf(q.style);
        a.code = posibles.contains(vbAbort)    ? vbAbort
                 : posibles.contains(vbNo)     ? vbNo
                 : posibles.contains(vbCancel) ? vbCancel
                                               : vbOK;
        return a;
    }
};

// The loop: `preparar` sets the data up, `ejecutar` runs the tool on the connection
// `conexion()` gives at that moment, `reabrir` gives the session a new connection after a run,
// `matar` kills a connection by its id from another one, `estado` reads the data. `parcial`, when
// set, names the states between before and after that the work may stop at by design (whole
// steps each; the user must be told there too).
struct CorteConexion {
    std::function<void()> preparar;
    std::function<void(RespuestasCorte&)> ejecutar;
    std::function<const void*()> conexion;
    std::function<QString()> idConexion;
    std::function<void()> reabrir;
    std::function<void(const QString&)> matar;
    std::function<QString()> estado;
    std::function<bool(const QString& antes, const QString& despues, const QString& estado)> parcial;
    QHash<QString, int> previstas;
    QHash<QString, QString> textos;

    // Runs the tool once, its connection killed before statement `matarEn` (0: never); the
    // statements it sent on that connection.
    int Correr(int matarEn, RespuestasCorte& r) {
        int enviadas = 0;
        const void* cn = conexion();
        const QString id = idConexion();
        ado::setStatementObserver([&](const ado::Connection& c, const QString&) {
            if (static_cast<const void*>(&c) != cn) return;
            if (++enviadas == matarEn) matar(id);
        });
        r.previstas = previstas;
        r.textos = textos;
        QuestionSeam::install(std::shared_ptr<QuestionSeam>(std::shared_ptr<void>(), &r));
        // The answerer lives on this frame: put back whatever way the run ends.
        struct Restaurar {
            ~Restaurar() {
                ado::setStatementObserver({});
                QuestionSeam::install(std::shared_ptr<QuestionSeam>(std::shared_ptr<void>(), &test::answers()));
            }
        } restaurar;
        ejecutar(r);
        reabrir();
        return enviadas;
    }

    void Verificar() {
        preparar();
        const QString antes = estado();
        RespuestasCorte entera;
        const int total = Correr(0, entera);
        const QString despues = estado();
        ASSERT_NE(antes, despues) << "the whole run changed nothing: " << entera.otras.join(u'|').toStdString();
        ASSERT_GT(total, 0);
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE(n);
            preparar();
            ASSERT_EQ(estado(), antes);
            RespuestasCorte r;
            Correr(n, r);
            const QString s = estado();
            const bool aMedias = s != antes && s != despues && parcial && parcial(antes, despues, s);
            EXPECT_TRUE(s == antes || s == despues || aMedias) << s.toStdString();
            if (s != despues) {
                EXPECT_FALSE(r.otras.isEmpty()) << "the user was not told";
            }
        }
    }
};

}  // namespace telvar::tools::fixtures
