/*
 * Copies the header line, then writes the densified records either on several threads or by a
 * plain loop, and closes both files. The loop keeps one record back, because each write needs a
 * segment's start and its end. Results are checked as the work goes, so that a failure raises near
 * the step that met it.
 */
#include "pointfiles/densifier.h"

#include <string>

#include "pointfiles/parallel_densifier.h"
#include "pointfiles/point_record.h"

namespace trelvane {

namespace {

PointRecord readRecordChecked(TextFile& input) {
    PointRecord record = readPointRecord(input);
    checkIoResult();
    return record;
}

// The plain loop, one statement after the other.
void densifyRecords(TextFile& input, TextFile& output) {
    PointRecordMemos memos;
    PointRecord previous = readRecordChecked(input);
    for (;;) {
        // Asked before each read, so a file with a single record skips the loop body's writing
        // altogether.
        bool atEnd = atEndOfFile(input);
        checkIoResult();
        if (atEnd) break;
        PointRecord current = readRecordChecked(input);
        // For a file of one three-point section this runs twice, giving 20 records each time, and
        // the write after the loop adds the 41st.
        writeStepsChecked(output, previous, current, memos);
        previous = current;
    }
    writeRecordChecked(output, previous, memos);
}

}  // namespace

void densifyPointFile(std::string_view inputPath, std::string_view outputPath, TextFile& output,
                      const RunThreads& threads) {
    TextFile input;
    openForReading(input, inputPath);
    checkIoResult();
    std::string header = readLine(input);
    skipLine(input);
    checkIoResult();
    createForWriting(output, outputPath);
    checkIoResult();
    writeText(output, header);
    endLine(output);
    checkIoResult();

    ParallelDensifySettings settings{threads.count, threads.chunkBytesOr(DefaultDensifyChunkBytes)};
    if (mayDensifyInParallel(input, output, settings)) {
        notePathOnThreads(threads, "densify");
        densifyRecordsInParallel(input, output, settings);
    } else {
        densifyRecords(input, output);
    }
    closeFile(input);
    checkIoResult();
    closeFile(output);
    checkIoResult();
}

}  // namespace trelvane
