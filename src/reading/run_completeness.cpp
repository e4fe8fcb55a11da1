/*
 * Decides whether a run folder is finished by two kinds of evidence: record counts first, then
 * modification times, and returns the first reason found. The expected count comes from each
 * input, either by reading plain lines in pieces on several threads or, for any other file, record
 * by record with the run's own reader; both ways must give the same number. The actual count is
 * the densified file's line feeds less its header. Counts that the caller already has are used
 * instead of reading the files again.
 */
#include "reading/run_completeness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

#include "offset/section_walk.h"
#include "pointfiles/densify_steps.h"
#include "pointfiles/point_record.h"
#include "reading/densified_line.h"
#include "reading/file_bytes.h"
#include "textio/number_line.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

constexpr const char* RunAgain = ": the run that wrote it did not finish; run trelvane again";

struct LineCount {
    int64_t lines = 0;
    bool endsAtLineEnd = true;  // also for an empty file
};

// A densified file at capacity is about a gigabyte: a regular file is counted
// in pieces on the run's threads.
constexpr std::size_t CountPieceBytes = std::size_t{1} << 20;

// Pieces are numbered from 1 and each writes its own slot of lines, so the threads need no lock;
// the sum is made after the walk. Each worker keeps one buffer for all the pieces it takes.
LineCount countInPieces(int fd, off_t size, unsigned threads) {
    // Rounded up, so that a part piece at the end counts as one: 2.5 MiB gives 3 pieces.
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
    // Starts as a line feed so that an empty file counts as ending at a line end.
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
    // What is not a regular file, such as a pipe, has no size to cut into pieces, so it is read in
    // order to its end. The flag is set anew for each block, and the last block's value stays.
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

// What the densifier makes of the records of a piece of a point file: the
// lines that begin in [from, to), every one of them plain.
struct PieceRecords {
    // When false, the other fields mean nothing and the whole file goes to the run's reader.
    bool plain = true;
    int64_t records = 0;
    int64_t repeats = 0;  // records of the same section as the record before
    // Both hold a section only when records is above 0; they let the pieces be joined without
    // their bytes.
    int32_t first = 0;    // the sections of the first and the last record
    int32_t last = 0;
};

// The bytes [at, at + n) of the file into buffer, with PlainLineLookahead
// zero bytes past what the file gives: no plain line holds a 0, so a line is
// only ever taken whole. The bytes read.
std::size_t readZeroPadded(int fd, off_t at, std::size_t n, std::vector<char>& buffer) {
    buffer.resize(n + PlainLineLookahead);
    std::size_t got = readAt(fd, at, n, buffer.data());
    // The buffer is used again from piece to piece, so what an earlier piece left past the bytes
    // read has to be cleared.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), '\0');
    return got;
}

// A line of a plain file is at most LineLayoutWindow bytes: a piece reads
// that far past its end for its last line.
PieceRecords recordsOfPiece(int fd, off_t from, off_t to, bool atLineStart,
                            std::vector<char>& buffer) {
    PieceRecords piece;
    // A later piece starts one byte early to see whether a line begins exactly at from. With from
    // 100, a line feed at byte 99 makes the line at 100 this piece's; otherwise the search runs on
    // to the next line feed, and the line cut by the boundary stays with the piece where it
    // begins. Thus no line is counted twice or missed.
    off_t start = atLineStart ? from : from - 1;
    auto limit = static_cast<std::size_t>(to - start);
    std::size_t got = readZeroPadded(fd, start, limit + LineLayoutWindow, buffer);
    const char* bytes = buffer.data();
    std::size_t p = 0;
    if (!atLineStart) {
        const char* lineFeed = static_cast<const char*>(std::memchr(bytes, '\n', got));
        // No line feed even in the bytes past the piece's end: the line is too long to be plain or
        // has no line end.
        if (lineFeed == nullptr) return PieceRecords{false};
        p = static_cast<std::size_t>(lineFeed - bytes) + 1;
    }
    // The plain reader's readings, faster (densified_line.h): point files
    // of aligned columns keep their layout as densified files do.
    DensifiedLineReader reader;
    std::array<double, 4> values{};
    int32_t section = 0;
    // limit is the piece's end measured from start. A line that begins before it is read whole,
    // even where it ends beyond; if the first line feed already lies past it, the piece has no
    // records.
    while (p < limit && p < got) {
        std::size_t taken =
            bytes[p] == CtrlZ ? 0 : reader.read(bytes + p, buffer.size() - p, section, values);
        // A line that reaches past the bytes read would owe its end to the zero padding, so it is
        // refused like one that is not plain.
        if (taken == 0 || p + taken > got) return PieceRecords{false};
        p += taken;
        if (piece.records == 0) {
            piece.first = section;
        } else if (section == piece.last) {
            // Only neighbours within the piece are compared here; plainRecordCount compares the
            // first record with the piece before.
            ++piece.repeats;
        }
        piece.last = section;
        ++piece.records;
    }
    return piece;
}

constexpr std::size_t RecordPieceBytes = std::size_t{1} << 20;

// The densified records of a file with a header line (see recordsStart)
// whose records are all plain lines, at least one: what the run's reader
// counts. None for any other file.
std::optional<int64_t> plainRecordCount(int fd, off_t size, const RunThreads& threads) {
    std::optional<off_t> start = recordsStart(fd);
    // A header with nothing below it is left to the run's reader, which decides what such a file
    // means.
    if (!start || *start >= size) return std::nullopt;
    const off_t body = *start;
    const auto pieceBytes = static_cast<off_t>(threads.chunkBytesOr(RecordPieceBytes));
    auto pieces = static_cast<int32_t>((size - body + pieceBytes - 1) / pieceBytes);
    std::vector<PieceRecords> counts(static_cast<std::size_t>(pieces));
    SectionWalk walk(pieces, threads.count);
    std::vector<std::vector<char>> buffers(walk.workers());
    walk.run([&](int32_t k, unsigned worker) {
        off_t from = body + static_cast<off_t>(k - 1) * pieceBytes;
        counts[static_cast<std::size_t>(k - 1)] =
            recordsOfPiece(fd, from, std::min(size, from + pieceBytes), k == 1, buffers[worker]);
    });
    int64_t records = 0;
    int64_t repeats = 0;
    int32_t last = 0;
    // The pieces are joined in file order, whatever order the threads read them in.
    for (const PieceRecords& piece : counts) {
        if (!piece.plain) return std::nullopt;
        // A piece inside one long line has no sections to compare; skipping it keeps last at the
        // record really before the next one.
        if (piece.records == 0) continue;
        if (records > 0 && piece.first == last) ++repeats;
        records += piece.records;
        repeats += piece.repeats;
        last = piece.last;
    }
    if (records == 0) return std::nullopt;
    // The first record counts 1, each repeat DensifySteps and each change of section 1. With the
    // header's 20 steps, sections 2, 2, 2, 1 have 4 records and 2 repeats: 1 + (4 - 1 - 2) + 2 *
    // 20 = 42, which is 41 for section 2 and 1 for section 1.
    return 1 + (records - 1 - repeats) + repeats * DensifySteps;
}

// The modification time in nanoseconds, none for a missing file.
std::optional<int64_t> modified(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
}

// Turns the reader's error into a value, so that counting can be done ahead and the message shown
// only if the densified file gets as far as being compared. A missing input leaves both fields
// empty.
InputRecords::Count countOf(const std::string& input, const RunThreads& threads) {
    try {
        return {densifiedRecordCount(input, threads), std::nullopt};
    } catch (const RunError& error) {
        return {std::nullopt, error.message};
    }
}

// The signs that need only the densified file come first, since counting the input means reading
// all of it. Fewer records than expected are put down to a run that stopped, more to an input
// changed since.
std::optional<std::string> densifiedMismatch(const std::string& densified, const std::string& input,
                                             const RunThreads& threads,
                                             std::optional<int64_t> countedLines,
                                             const InputRecords::Count* counted) {
    // Given counts come from a reading that took each line with its line end, so the end needs no
    // look of its own.
    std::optional<LineCount> lines =
        countedLines ? LineCount{*countedLines, true} : countLines(densified, threads.count);
    if (!lines) return std::nullopt;
    if (!lines->endsAtLineEnd) return densified + " ends inside a record" + RunAgain;
    if (lines->lines == 0) return densified + " is empty" + RunAgain;
    InputRecords::Count count = counted != nullptr ? *counted : countOf(input, threads);
    if (count.unreadable) {
        return densified + " was written from " + input +
               ", which the run cannot read to its end (" + *count.unreadable +
               "); run trelvane to see where";
    }
    std::optional<int64_t> expected = count.records;
    int64_t records = lines->lines - 1;  // below the header line
    // Without an input there is nothing to compare with, so its absence is no sign here.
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
        // Exactly one second older still passes. With the later file at 10.0 s, an earlier one at
        // 10.8 s is accepted, while one at 11.5 s is reported, as 10.0 is below 10.5. Missing
        // files are passed over.
        if (!time || *laterTime >= *time - CopyMargin) continue;
        return files[later] + " is older than " + files[file] + ": " + meaning +
               "; run trelvane again";
    }
    return std::nullopt;
}

}  // namespace

std::optional<int64_t> densifiedRecordCount(const std::string& path, const RunThreads& threads) {
    // Asked first, so that a missing file gives none instead of the error that opening it for
    // reading would raise.
    if (!modified(path)) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        std::optional<int64_t> plain;
        struct stat status;
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
            plain = plainRecordCount(fd, status.st_size, threads);
        ::close(fd);
        // Without a plain count the file is opened again by its path and read from the start;
        // nothing of the attempt in pieces is kept.
        if (plain) return plain;
    }
    TextFile file;
    openForReading(file, path);
    checkIoResult();
    readLine(file);
    skipLine(file);
    checkIoResult();
    // Read before the end is asked for, so a file without records meets the reader here and is not
    // counted as 0.
    PointRecord previous = readPointRecord(file);
    checkIoResult();
    int64_t records = 1;  // the last point, once
    for (;;) {
        bool atEnd = atEndOfFile(file);
        checkIoResult();
        if (atEnd) break;
        PointRecord current = readPointRecord(file);
        checkIoResult();
        // Only the record just before matters, as in the pieces: a section that comes back after
        // another one starts anew with 1.
        records += current.sectionNumber == previous.sectionNumber ? DensifySteps : 1;
        previous = current;
    }
    closeFile(file);
    checkIoResult();
    return records;
}

InputRecords countInputRecords(const RunFiles& files, const RunThreads& threads) {
    return {countOf(files[RunFile::surveyedInput], threads),
            countOf(files[RunFile::demInput], threads)};
}

// Both pairs are compared by count before any time is looked at, so a cut or short file is named
// as such even if its time is wrong too. The result files come last, because their times mean
// something only once the densified files are in order.
std::optional<std::string> unfinishedRun(const RunFiles& files, const RunThreads& threads,
                                         const std::optional<DensifiedLineCounts>& counted,
                                         const InputRecords* inputs) {
    using enum RunFile;
    std::optional<int64_t> surveyedLines, demLines;
    if (counted) {
        surveyedLines = counted->surveyed;
        demLines = counted->dem;
    }
    for (auto [densified, input, lines, records] :
         {std::tuple{surveyedDensified, surveyedInput, surveyedLines,
                     inputs != nullptr ? &inputs->surveyed : nullptr},
          std::tuple{demDensified, demInput, demLines,
                     inputs != nullptr ? &inputs->dem : nullptr}}) {
        if (auto reason =
                densifiedMismatch(files[densified], files[input], threads, lines, records)) {
            return reason;
        }
    }
    for (auto [densified, input] :
         {std::pair{surveyedDensified, surveyedInput}, std::pair{demDensified, demInput}}) {
        if (auto reason =
                olderThanAny(files, densified, {input}, "the input changed after the run"))
            return reason;
    }
    // A result has to be as new as everything it is made from, the config included; one that is
    // not there is passed over.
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
