#include "QuestionSeam.h"

#include "HeadlessQuestions.h"

#include <QMutex>

namespace telvar {

namespace {
QMutex gMutex;
std::shared_ptr<QuestionSeam> gSeam;
}  // namespace

std::shared_ptr<QuestionSeam> QuestionSeam::current() {
    static const auto headless = std::make_shared<HeadlessQuestions>();
    QMutexLocker lock(&gMutex);
    return gSeam ? gSeam : headless;
}

void QuestionSeam::install(std::shared_ptr<QuestionSeam> seam) {
    QMutexLocker lock(&gMutex);
    gSeam = std::move(seam);
}

}  // namespace telvar
