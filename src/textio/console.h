// The console dialogue: progress lines on standard output and the pauses that
// wait for Enter on standard input.
//
// Lines reach a terminal at their line end; otherwise they wait in a plain
// byte buffer of this module, which the error report writes out before itself
// (also from the floating-point trap handler, so it is no library stream).
// Failures leave their code in ioResult like every other I/O operation.
#pragma once

#include <string_view>

namespace trelvane {

// Decides once whether standard output is a terminal.
void startConsole();

// Writes the text and CR LF.
void writeConsoleLine(std::string_view text);

// Writes out every buffered console byte.
void flushConsole();

// Writes out the buffered bytes for an error report: no ioResult, no
// allocation, safe in a signal handler.
void flushConsoleForReport();

// Reads one line of standard input and discards it; at the end of standard
// input it returns at once.
void pauseForEnter();

}  // namespace trelvane
