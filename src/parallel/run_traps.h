// The run's floating-point traps, and work done with them masked.
//
// The run traps invalid operations, divisions by zero and overflows: the
// arithmetic itself stops the run with its report (run/error_report). Work
// done ahead of its turn, on a worker or on the owning thread, must not stop
// the run there, since the sequential run might have stopped earlier or not
// at all. So it runs with the traps masked and its flags are tested after
// each piece; the owning thread then redoes the work in order, with the traps
// on, from the first piece that raised one, and the trap comes from the same
// operation as in the sequential run.
#pragma once

#include <cfenv>

namespace trelvane {

// The floating-point exceptions that the run traps.
constexpr int RunTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Masks every trap of the calling thread and clears its flags: how each
// worker of parallel/worker_pool starts.
void maskTrapsOfThisThread();

// The RunTraps flags raised on the calling thread since they were last
// cleared; clears them.
int takeRaisedTraps();

// The traps of the owning thread masked while it works ahead of its turn,
// and put back as they were when it ends.
class MaskedTraps {
  public:
    MaskedTraps();
    ~MaskedTraps();
    MaskedTraps(const MaskedTraps&) = delete;
    MaskedTraps& operator=(const MaskedTraps&) = delete;

    // The traps that were on before masking: of the flags raised meanwhile,
    // those are the ones that the sequential run traps.
    int trapsToRaise() const { return trapsToRaise_; }
    // The traps on again (for a piece redone in order), or masked again; the
    // flags are cleared either way.
    void unmask() const;
    void mask() const;

  private:
    int trapsToRaise_;
};

// Raises `exception` (FE_OVERFLOW, FE_DIVBYZERO or FE_INVALID) at a real
// operation with its trap on, so that the run ends with the report of that
// trap. It never returns: should no trap fire, the process aborts rather than
// go on past a failure.
[[noreturn]] void raiseTrap(int exception);

}  // namespace trelvane
