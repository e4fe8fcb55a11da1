/*
 * Computes each section's offset in order, writes it to the corrections list and leaves the usable
 * value in the results. The list is created first and closed after the last section. Each line is
 * written straight after its division, so the lines of earlier sections precede any trap.
 */
#include "offset/offsets.h"

#include "textio/console.h"
#include "textio/number_fields.h"

namespace trelvane {

namespace {

void writeOffsetLine(TextFile& output, int32_t section, SectionResult& result) {
    writeInteger(output, section, 4);
    writeText(output, "  ");
    writeFixed(output, result.offset, 5, 3);
    if (result.offset < 0) {
        writeText(output, " negative offset is set to zero");
        endLine(output);
        // Replaced only after the computed value is written, so the list shows -0.200 while the
        // result holds 0.
        result.offset = usedOffset(result.offset);
    } else {
        endLine(output);
    }
    checkIoResult();
}

}  // namespace

void computeOffsets(const ProfileSet& surveyedSet, SectionResults& results, const std::string& path,
                    TextFile& output) {
    writeConsoleLine("Writing list of corrections in " + path);
    checkIoResult();
    createForWriting(output, path);
    checkIoResult();
    writeText(output, "CS   computed_offset");
    endLine(output);
    checkIoResult();
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        SectionResult& result = results.of(cs);
        // A zero wet width traps here and ends the run before the section's line.
        result.offset = computedOffset(result);
        writeOffsetLine(output, cs, result);
    }
    closeFile(output);
    checkIoResult();
}

}  // namespace trelvane
