#include "results/offset_csv.h"

#include "textio/console.h"
#include "textio/number_fields.h"

namespace trelvane {

namespace {

void writeSlotPoint(TextFile& output, int32_t section, const ProfilePoint& p, double level) {
    writeText(output, "Offset,Reach,");
    writeInteger(output, section, 3);
    writeChar(output, ',');
    writeFixed(output, p.x, 12, 3);
    writeChar(output, ',');
    writeFixed(output, p.y, 12, 3);
    writeChar(output, ',');
    writeFixed(output, level, 5, 2);
    endLine(output);
    checkIoResult();
}

}  // namespace

void writeOffsetCsv(const ProfileSet& surveyedSet, const SectionResults& results,
                    const std::string& offsetCsvPath, TextFile& output) {
    writeConsoleLine("Writing Cross-section file with offset in " + offsetCsvPath);
    checkIoResult();
    createForWriting(output, offsetCsvPath);
    checkIoResult();
    writeText(output, "River, Reach, XS, X,Y, Z");
    endLine(output);
    checkIoResult();
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        const SectionProfile& section = surveyedSet.section(cs);
        // The sign bit inverted: an offset of 0 gives negative zero, written " 0.00".
        double bottom = -results.of(cs).offset;
        for (int32_t j = 1; j <= section.pointCount; ++j) {
            if (j == 1) {
                writeSlotPoint(output, cs, section.point(j), SlotRimLevel);
                writeSlotPoint(output, cs, section.point(j), bottom);
            } else if (j == section.pointCount) {
                writeSlotPoint(output, cs, section.point(j), bottom);
                writeSlotPoint(output, cs, section.point(j), SlotRimLevel);
            }
        }
    }
    closeFile(output);
    checkIoResult();
}

}  // namespace trelvane
