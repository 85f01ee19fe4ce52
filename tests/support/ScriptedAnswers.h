#pragma once
// The scripted answerer every test executable installs. It is emptied before each test; a
// question the test did not script fails the test, and so do answers left unused at its end.
//
//   telvar::test::answers().answerMessage(telvar::vbYes).text("¿Desea continuar?");
#include "ScriptedQuestions.h"

#include <gtest/gtest.h>

namespace telvar::test {

telvar::ScriptedQuestions& answers();

}  // namespace telvar::test

// Mid-test check that every queued answer was used (the end of each test checks it anyway).
#define EXPECT_ALL_ANSWERED()                                   \
    EXPECT_TRUE(::telvar::test::answers().allConsumed())       \
        << ::telvar::test::answers().report().toStdString()
