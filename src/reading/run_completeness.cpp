#include "reading/run_completeness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "offset/section_walk.h"
#include "pointfiles/densify_steps.h"
#include "pointfiles/point_record.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

constexpr const char* RunAgain = ": the run that wrote it did not finish; run trelvane again";

struct LineCount {
    int64_t lines = 0;
    bool endsAtLineEnd = true;  // also for an empty file
};

int64_t lineFeedsIn(const char* at, const char* end) {
    int64_t lines = 0;
    while ((at = static_cast<const char*>(
                std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
        ++lines;
        ++at;
    }
    return lines;
}

// A densified file at capacity is about a gigabyte: a regular file is counted
// in pieces on the run's threads.
constexpr std::size_t CountPieceBytes = std::size_t{1} << 20;

LineCount countInPieces(int fd, off_t size, unsigned threads) {
    auto pieces = static_cast<int32_t>((static_cast<std::size_t>(size) + CountPieceBytes - 1) /
                                       CountPieceBytes);
    std::vector<int64_t> lines(static_cast<std::size_t>(pieces), 0);
    SectionWalk walk(pieces, threads);
    std::vector<std::vector<char>> buffers(walk.workers());
    walk.run([&](int32_t k, unsigned worker) {
        std::vector<char>& buffer = buffers[worker];
        buffer.resize(CountPieceBytes);
        off_t from = static_cast<off_t>(k - 1) * static_cast<off_t>(CountPieceBytes);
        ssize_t got = ::pread(fd, buffer.data(), CountPieceBytes, from);
        if (got > 0)
            lines[static_cast<std::size_t>(k - 1)] =
                lineFeedsIn(buffer.data(), buffer.data() + got);
    });
    LineCount count;
    for (int64_t n : lines) count.lines += n;
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1) count.endsAtLineEnd = last == '\n';
    return count;
}

// Lines of a file as LF bytes, none when it cannot be opened.
std::optional<LineCount> countLines(const std::string& path, unsigned threads) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    LineCount count;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        count = countInPieces(fd, status.st_size, threads);
        ::close(fd);
        return count;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) break;
        count.lines += lineFeedsIn(buffer.data(), buffer.data() + got);
        count.endsAtLineEnd = buffer[static_cast<std::size_t>(got) - 1] == '\n';
    }
    ::close(fd);
    return count;
}

// The modification time in nanoseconds, none for a missing file.
std::optional<int64_t> modified(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
}

std::optional<std::string> densifiedMismatch(const std::string& densified, const std::string& input,
                                             unsigned threads) {
    std::optional<LineCount> lines = countLines(densified, threads);
    if (!lines) return std::nullopt;
    if (!lines->endsAtLineEnd) return densified + " ends inside a record" + RunAgain;
    if (lines->lines == 0) return densified + " is empty" + RunAgain;
    std::optional<int64_t> expected;
    try {
        expected = densifiedRecordCount(input);
    } catch (const RunError& error) {
        return densified + " was written from " + input +
               ", which the run cannot read to its end (" + error.message +
               "); run trelvane to see where";
    }
    int64_t records = lines->lines - 1;  // below the header line
    if (!expected || records == *expected) return std::nullopt;
    std::string counts = " holds " + std::to_string(records) + " records, but " + input +
                         " gives " + std::to_string(*expected);
    if (records < *expected) return densified + counts + RunAgain;
    return densified + counts + ": " + input + " changed after the run; run trelvane again";
}

// A second: see the header.
constexpr int64_t CopyMargin = 1000000000;

std::optional<std::string> olderThanAny(const RunFiles& files, RunFile later,
                                        std::initializer_list<RunFile> earlier,
                                        const char* meaning) {
    std::optional<int64_t> laterTime = modified(files[later]);
    if (!laterTime) return std::nullopt;
    for (RunFile file : earlier) {
        std::optional<int64_t> time = modified(files[file]);
        if (!time || *laterTime >= *time - CopyMargin) continue;
        return files[later] + " is older than " + files[file] + ": " + meaning +
               "; run trelvane again";
    }
    return std::nullopt;
}

}  // namespace

std::optional<int64_t> densifiedRecordCount(const std::string& path) {
    if (!modified(path)) return std::nullopt;
    TextFile file;
    openForReading(file, path);
    checkIoResult();
    readLine(file);
    skipLine(file);
    checkIoResult();
    PointRecord previous = readPointRecord(file);
    checkIoResult();
    int64_t records = 1;  // the last point, once
    for (;;) {
        bool atEnd = atEndOfFile(file);
        checkIoResult();
        if (atEnd) break;
        PointRecord current = readPointRecord(file);
        checkIoResult();
        records += current.sectionNumber == previous.sectionNumber ? DensifySteps : 1;
        previous = current;
    }
    closeFile(file);
    checkIoResult();
    return records;
}

std::optional<std::string> unfinishedRun(const RunFiles& files, unsigned threads) {
    using enum RunFile;
    for (auto [densified, input] :
         {std::pair{surveyedDensified, surveyedInput}, std::pair{demDensified, demInput}}) {
        if (auto reason = densifiedMismatch(files[densified], files[input], threads)) {
            return reason;
        }
    }
    for (auto [densified, input] :
         {std::pair{surveyedDensified, surveyedInput}, std::pair{demDensified, demInput}}) {
        if (auto reason =
                olderThanAny(files, densified, {input}, "the input changed after the run"))
            return reason;
    }
    for (RunFile result : {corrections, offsetCsv, thalweg}) {
        if (auto reason = olderThanAny(
                files, result, {surveyedDensified, demDensified, surveyedInput, demInput, config},
                "it is left from an earlier run, which the last run did "
                "not finish")) {
            return reason;
        }
    }
    return std::nullopt;
}

}  // namespace trelvane
