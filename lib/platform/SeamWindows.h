#pragma once
// Whether a user sees the installed answerer's dialogs. The program's own windows (the lookup
// lists) show only then; under a script or headless run they ask through the question seam
// instead, so that a modal window never waits for an answer that cannot come.

namespace telvar {

class QuestionSeam;

bool seamShowsWindows();
// The GUI's answerer marks itself; any other answerer installed later does not show windows.
void markSeamShowsWindows(const QuestionSeam* answerer);

}  // namespace telvar
