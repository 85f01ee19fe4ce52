#include "QuestionSeam.h"

#include "HeadlessQuestions.h"
#include "SeamWindows.h"

#include <QHash>
#include <QMutex>

namespace telvar {

namespace {
QMutex gMutex;
std::shared_ptr<QuestionSeam> gSeam;
QHash<QString, QuestionSeam::Window> gWindows;
const QuestionSeam* gMuestraVentanas = nullptr;
}  // namespace

bool seamShowsWindows() {
    const auto actual = QuestionSeam::current();
    QMutexLocker lock(&gMutex);
    return gMuestraVentanas && actual.get() == gMuestraVentanas;
}

void markSeamShowsWindows(const QuestionSeam* answerer) {
    QMutexLocker lock(&gMutex);
    gMuestraVentanas = answerer;
}

std::shared_ptr<QuestionSeam> QuestionSeam::current() {
    static const auto headless = std::make_shared<HeadlessQuestions>();
    QMutexLocker lock(&gMutex);
    return gSeam ? gSeam : headless;
}

void QuestionSeam::install(std::shared_ptr<QuestionSeam> seam) {
    QMutexLocker lock(&gMutex);
    gSeam = std::move(seam);
}

void QuestionSeam::installWindow(const QString& name, Window window) {
    QMutexLocker lock(&gMutex);
    if (window) gWindows.insert(name, std::move(window));
    else gWindows.remove(name);
}

QuestionSeam::Window QuestionSeam::window(const QString& name) {
    QMutexLocker lock(&gMutex);
    return gWindows.value(name);
}

}  // namespace telvar
