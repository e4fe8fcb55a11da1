// A whole run on arbitrary input point files: the input is the surveyed file,
// "%%%%", then the DEM file. The configuration is fixed, so that the run
// writes nothing but its own files in a folder of its own.
//
// The run goes in this process, on a fresh zero-filled run state for every
// input, with the driver's own steps (runSteps), and the run's errors are
// caught where the driver catches them. A fork and exec of the program per input would be faithful
// to the process's end as well, but libFuzzer would see no coverage of the run and could only
// mutate blindly; the program's end (report and exit status) is what the fault and bad-input tests
// check on the built program.
//
// Two things of the process are handled here instead:
//   - the floating-point traps stay masked. The program would stop at the
//     first trap with its report; here the arithmetic gives its IEEE default
//     values (an infinity, a NaN) and the run goes on to its next file error
//     or to its end. So the run covers at least every path that the program
//     takes, and no path may misbehave on such values either;
//   - what the program leaves at its end, it leaves to the process: the files
//     still open when an error ends a run are closed here, and the state is
//     unmapped. Each part of the state lies between inaccessible pages, so
//     that an access outside the store's capacity faults.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "run/run_driver.h"
#include "run/run_state.h"
#include "textio/console.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t PageSize = 4096;

fs::path runFolder;
fs::path fuzzerFolder;

// Zero-filled pages between two inaccessible stretches of 1 MiB, more than
// the largest element of any part. The part either ends right at the stretch
// behind it, so that any access past its end faults, or begins right after
// the one in front, so that any access before its start faults.
template <typename T>
class Guarded {
  public:
    explicit Guarded(bool atStart) {
        void* base = ::mmap(nullptr, mappedSize(), PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        FUZZ_CHECK(base != MAP_FAILED);
        base_ = static_cast<char*>(base);
        FUZZ_CHECK(::mprotect(base_ + GuardSize, usableSize(), PROT_READ | PROT_WRITE) == 0);
        part_ = reinterpret_cast<T*>(base_ + GuardSize + (atStart ? 0 : usableSize() - sizeof(T)));
    }
    ~Guarded() { ::munmap(base_, mappedSize()); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    T& get() { return *part_; }

  private:
    static constexpr std::size_t GuardSize = std::size_t{1} << 20;
    static std::size_t usableSize() { return (sizeof(T) + PageSize - 1) / PageSize * PageSize; }
    static std::size_t mappedSize() { return usableSize() + 2 * GuardSize; }
    char* base_ = nullptr;
    T* part_ = nullptr;
};

void writeFile(const char* name, std::string_view bytes) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The descriptors above the standard ones that are open now.
std::vector<bool> openDescriptors() {
    std::vector<bool> open(64);
    for (int fd = 3; fd < 64; ++fd) open[static_cast<std::size_t>(fd)] = ::fcntl(fd, F_GETFD) != -1;
    return open;
}

void closeDescriptorsOpenedSince(const std::vector<bool>& before) {
    for (int fd = 3; fd < 64; ++fd) {
        if (!before[static_cast<std::size_t>(fd)] && ::fcntl(fd, F_GETFD) != -1) ::close(fd);
    }
}

// The input chooses where the parts lie, so that a finding comes back when
// the input is run again.
void runOn(std::string_view surveyed, std::string_view dem, bool atStart) {
    Guarded<trelvane::ProfileSet> surveyedSet(atStart);
    Guarded<trelvane::ProfileSet> demSet(atStart);
    Guarded<trelvane::SectionResults> results(atStart);
    Guarded<trelvane::WetStationTables> wetTables(atStart);
    std::vector<bool> before = openDescriptors();
    FUZZ_CHECK(::chdir(runFolder.c_str()) == 0);
    writeFile("s.txt", surveyed);
    writeFile("d.txt", dem);
    {
        trelvane::RunState state{trelvane::RunConfig{},
                                 {},
                                 {},
                                 {},
                                 surveyedSet.get(),
                                 demSet.get(),
                                 results.get(),
                                 wetTables.get(),
                                 trelvane::readRunThreads()};
        try {
            trelvane::runSteps(state);
        } catch (const trelvane::RunError&) {
            // The run's end with a report; nothing of it is checked here.
        }
    }
    trelvane::ioResult = 0;
    closeDescriptorsOpenedSince(before);
    FUZZ_CHECK(::chdir(fuzzerFolder.c_str()) == 0);
}

void removeRunFolder() {
    std::error_code ignored;
    fs::remove_all(runFolder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzerFolder = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "trelvane-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    runFolder = pattern;
    std::atexit(removeRunFolder);
    // Both pauses return at once at the end of standard input; the console
    // lines go nowhere.
    int null = ::open("/dev/null", O_RDWR);
    FUZZ_CHECK(null >= 0 && ::dup2(null, STDIN_FILENO) >= 0 && ::dup2(null, STDOUT_FILENO) >= 0);
    if (null > STDOUT_FILENO) ::close(null);
    FUZZ_CHECK(::chdir(runFolder.c_str()) == 0);
    writeFile("Trelvane.txt", "\r\n\r\ns.txt\r\nd.txt\r\n");
    FUZZ_CHECK(::chdir(fuzzerFolder.c_str()) == 0);
    trelvane::startConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find("%%%%");
    std::string_view surveyed = input.substr(0, split);
    std::string_view dem =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 4);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < size; ++i) bytes += data[i];
    runOn(surveyed, dem, bytes % 2 == 0);
    return 0;
}
