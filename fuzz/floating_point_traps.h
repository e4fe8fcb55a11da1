// The run's floating-point traps around one call of the code under test.
//
// The program enables the invalid-operation, division-by-zero and overflow
// traps for the whole run, and a trap ends the run with its report. A fuzz
// target runs the code under the same traps: an overflow trap is a legitimate
// end (a number token beyond the double range, say) and is handed back to the
// target, which checks that the input called for it; any other trap is a
// finding, and the process aborts so that libFuzzer keeps the input.
#pragma once

#include <fenv.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace trelvane::fuzz {

inline sigjmp_buf trapReturn;
inline volatile sig_atomic_t overflowMayReturn = 0;

inline void writeMessage(const char* text) {
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

inline void onTrap(int, siginfo_t* info, void*) {
    if (info->si_code == FPE_FLTOVF && overflowMayReturn) {
        overflowMayReturn = 0;
        siglongjmp(trapReturn, 1);
    }
    writeMessage(info->si_code == FPE_FLTINV   ? "invalid floating-point operation trapped\n"
                 : info->si_code == FPE_FLTDIV ? "floating-point division by zero trapped\n"
                 : info->si_code == FPE_FLTOVF ? "floating-point overflow trapped\n"
                                               : "floating-point trap\n");
    std::abort();
}

inline void installTrapHandler() {
    static bool installed = false;
    if (installed) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onTrap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
    installed = true;
}

enum class TrapOutcome { none, overflow };

// Runs f() with the traps enabled. With allowOverflow false an overflow trap
// is a finding as well. f must own nothing that needs destroying when an
// overflow trap jumps out of it.
template <typename F>
TrapOutcome underRunTraps(bool allowOverflow, F&& f) {
    installTrapHandler();
    feclearexcept(FE_ALL_EXCEPT);
    overflowMayReturn = allowOverflow ? 1 : 0;
    if (sigsetjmp(trapReturn, 1) != 0) {
        fedisableexcept(FE_ALL_EXCEPT);
        feclearexcept(FE_ALL_EXCEPT);
        return TrapOutcome::overflow;
    }
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    f();
    fedisableexcept(FE_ALL_EXCEPT);
    overflowMayReturn = 0;
    return TrapOutcome::none;
}

}  // namespace trelvane::fuzz
