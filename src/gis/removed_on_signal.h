// Temporary files and folders that a SIGTERM or SIGINT removes before the
// program ends by that signal, so that a program stopped from outside (a
// cancel in QGIS, Ctrl-C in a terminal) leaves none of its temporaries behind.
//
//   RemovedOnSignal staging("river/.trelvane-prepare-Ab12Cd");
//   ...                          // a SIGTERM now removes the folder and its files
//   {
//       SignalsHeld held;        // a SIGTERM now waits ...
//       moveResultsIntoPlace();
//   }                            // ... until here, and then ends the program
//
// A folder is removed with the files and empty folders directly in it. The
// signal's default action follows, so the program still ends by the signal.
// A signal that the program was started ignoring stays ignored.
#pragma once

#include <signal.h>

#include <string>

namespace trelvane::gis {

class RemovedOnSignal {
  public:
    // A path too long for the table, or a full table (a handful of paths at
    // once), goes unguarded: the program works as before without it.
    explicit RemovedOnSignal(const std::string& path);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  private:
    int slot_;
};

// SIGTERM and SIGINT held back on this thread while it lives (and as before
// after it): a step that must not be cut in the middle, such as moving
// results into place.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before_;
};

}  // namespace trelvane::gis
