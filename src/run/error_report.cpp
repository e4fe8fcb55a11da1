/*
 * Reports a failed run on standard error, whether the failure was caught as an exception or
 * arrived as a floating-point signal. Both ways meet in writeErrorReport, which composes the text
 * in a buffer on the stack. The program's name is looked up once at the start, so that a report
 * only has to copy it.
 */
#include "run/error_report.h"

#include <fenv.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "parallel/run_traps.h"
#include "textio/console.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

char programName[256] = "trelvane";

// The report is composed in a fixed buffer without allocating, since the trap
// handler composes it too.
struct ReportText {
    char bytes[4096];
    std::size_t length = 0;

    void add(std::string_view text) {
        // Text that no longer fits is cut, so length never passes the buffer's 4096 bytes.
        std::size_t n = text.size() < sizeof bytes - length ? text.size() : sizeof bytes - length;
        std::memcpy(bytes + length, text.data(), n);
        length += n;
    }
    void addHex16(uintptr_t value) {
        char digits[16];
        // Filled from the last digit backwards, which keeps the leading zeros: 0x2F gives
        // 000000000000002F.
        for (int i = 15; i >= 0; --i) {
            digits[i] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        }
        add(std::string_view(digits, 16));
    }
};

void noteProgramName(const char* argv0) {
    char resolved[4096];
    // The link names the running file itself; argv0 serves only when it cannot be read. readlink
    // adds no terminating zero, so one byte is kept free for it.
    ssize_t n = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    const char* path = argv0;
    if (n > 0) {
        resolved[n] = '\0';
        path = resolved;
    }
    // Without a usable path the default name stays.
    if (path == nullptr || *path == '\0') return;
    const char* slash = std::strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    std::size_t length = std::strlen(base);
    if (length > sizeof programName - 1) length = sizeof programName - 1;
    std::memcpy(programName, base, length);
    programName[length] = '\0';
}

void floatingPointTrap(int, siginfo_t* info, void*) {
    std::string_view kind = "FloatingPointError";
    std::string_view message = "Floating point error";
    switch (info->si_code) {
        case FPE_FLTINV:
            kind = "InvalidOperation";
            message = "Invalid floating point operation";
            break;
        case FPE_FLTDIV:
            kind = "DivisionByZero";
            message = "Floating point division by zero";
            break;
        case FPE_FLTOVF:
            kind = "Overflow";
            message = "Floating point overflow";
            break;
        case FPE_INTDIV:
            kind = "DivisionByZero";
            message = "Division by zero";
            break;
        default:
            break;
    }
    // For SIGFPE si_addr is the address of the failing instruction. The process ends right after
    // the report, since returning from the handler would run that instruction again.
    writeErrorReport(kind, message, reinterpret_cast<uintptr_t>(info->si_addr));
    ::_exit(1);
}

}  // namespace

void prepareErrorReports(const char* argv0) {
    noteProgramName(argv0);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = floatingPointTrap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGFPE, &action, nullptr);
    // Flags left from earlier arithmetic are cleared before the traps are enabled, as a pending
    // one could trap at once. The handler is already installed by then, so the first trap finds
    // it.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(RunTraps);
}

void writeErrorReport(std::string_view kind, std::string_view message, uintptr_t position) {
    // Output that still waits goes out first, so that the report comes after what the run had
    // already written.
    writeOutPendingOutput();
    flushConsoleForReport();
    ReportText report;
    report.add("Exception ");
    report.add(kind);
    report.add(" in module ");
    report.add(programName);
    report.add(" at ");
    report.addHex16(position);
    report.add(".\r\n");
    report.add(message);
    // "File not found" gains a period, "File not found." stays as it is, and an empty message
    // stays empty.
    if (!message.empty() && message.back() != '.') report.add(".");
    report.add("\r\n\r\n");
    std::size_t written = 0;
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; on another failure the rest is given up, as there is nowhere
    // left to report it.
    while (written < report.length) {
        ssize_t n = ::write(STDERR_FILENO, report.bytes + written, report.length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace trelvane
