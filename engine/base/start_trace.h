#pragma once
// A trace of the way to the first picture: with QV_START_TRACE=1 in the environment, each mark
// prints the milliseconds since the process started (exec) and since the mark before to stderr.
// Without it a mark costs one test of a flag. QV_START_TRACE=exit also ends the window as soon
// as its first picture is presented (for profiling the way there).
namespace engine {

bool startTraceOn();
bool startTraceExits();
void startMark(const char* what);

}  // namespace engine
