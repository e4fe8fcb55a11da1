// The run: one pass through a fixed list of steps, from the configuration to
// the closing dialogue, with the console's two pauses for Enter.
//
// Every failure ends the run with the error report on standard error and exit
// status 1; there is no retry and no cleanup, and files closed before the
// failure stay complete.
#pragma once

namespace trelvane {

struct RunState;

// Every step of the run in order, on the given zero-filled state; a failure
// raises the run's error (a RunError, or a floating-point trap) and leaves the
// state as the failing step left it.
void runSteps(RunState& state);

// The program: gives the exit status, 0 after a complete run, 1 after a report.
int runProgram(const char* argv0);

}  // namespace trelvane
