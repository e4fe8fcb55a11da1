/*
 * Writes each section's offset as a slot that the cross-section file can cut into the ground. The
 * shape is worked out apart from the writing: sectionSlot gives the corners, and the file writer
 * prints one line for each. The results must hold the final offsets before the writer is called.
 */
#include "results/offset_csv.h"

#include "textio/console.h"
#include "textio/number_fields.h"

namespace trelvane {

namespace {

void writeSlotPoint(TextFile& output, int32_t section, const SlotCorner& corner) {
    writeText(output, "Offset,Reach,");
    writeInteger(output, section, 3);
    writeChar(output, ',');
    writeFixed(output, corner.x, 12, 3);
    writeChar(output, ',');
    writeFixed(output, corner.y, 12, 3);
    writeChar(output, ',');
    writeFixed(output, corner.level, 5, 2);
    endLine(output);
    checkIoResult();
}

}  // namespace

SectionSlot sectionSlot(const SectionProfile& section, double offset) {
    SectionSlot slot{};
    // The sign bit inverted: an offset of 0 gives negative zero, written " 0.00".
    double bottom = -offset;
    // The count decides how many corners are filled: 0 points give 0 corners, 1 point gives 2, and
    // 2 or more give 4, which is all that the array holds. Points between the ends play no part.
    int32_t n = section.pointCount;
    if (n >= 1) {
        const ProfilePoint& first = section.point(1);
        slot.corners[slot.cornerCount++] = {first.x, first.y, SlotRimLevel};
        slot.corners[slot.cornerCount++] = {first.x, first.y, bottom};
    }
    if (n >= 2) {
        const ProfilePoint& last = section.point(n);
        slot.corners[slot.cornerCount++] = {last.x, last.y, bottom};
        slot.corners[slot.cornerCount++] = {last.x, last.y, SlotRimLevel};
    }
    return slot;
}

void writeOffsetCsv(const ProfileSet& surveyedSet, const SectionResults& results,
                    const std::string& path, TextFile& output) {
    writeConsoleLine("Writing Cross-section file with offset in " + path);
    checkIoResult();
    createForWriting(output, path);
    checkIoResult();
    writeText(output, "River, Reach, XS, X,Y, Z");
    endLine(output);
    checkIoResult();
    // Section numbers start at 1. An empty section has a cornerCount of 0 and so leaves no line.
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        SectionSlot slot = sectionSlot(surveyedSet.section(cs), results.of(cs).offset);
        for (int32_t k = 0; k < slot.cornerCount; ++k) writeSlotPoint(output, cs, slot.corners[k]);
    }
    closeFile(output);
    checkIoResult();
}

}  // namespace trelvane
