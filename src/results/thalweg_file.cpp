/*
 * Lists the stored thalwegs in descending section order, each with the plan distance to the next
 * one listed. Every line is checked as it is written, so a failed write ends the file at that
 * line.
 */
#include "results/thalweg_file.h"

#include "offset/section_result.h"
#include "textio/console.h"
#include "textio/number_fields.h"

namespace trelvane {

namespace {

void writeThalwegLine(TextFile& output, int32_t cs, const Thalweg& t, double distance) {
    writeInteger(output, cs, 4);
    writeChar(output, ' ');
    writeFixed(output, t.x, 12, 2);
    writeText(output, "  ");
    writeFixed(output, t.y, 12, 2);
    writeText(output, "  ");
    writeFixed(output, t.z, 6, 2);
    writeText(output, "  ");
    writeFixed(output, distance, 6, 2);
    endLine(output);
    checkIoResult();
}

}  // namespace

void writeThalwegFile(const ProfileSet& surveyedSet, const std::string& path, TextFile& output) {
    // Created before its console line: a failed creation shows no line.
    createForWriting(output, path);
    // Must come before the console line, so that a failed creation is raised first.
    checkIoResult();
    writeConsoleLine("Writing file with thalweg and distance in " + path);
    checkIoResult();
    writeText(output, "CS  X  Y   Z  distance");
    endLine(output);
    checkIoResult();
    for (int32_t cs = surveyedSet.sectionCount; cs >= 1; --cs) {
        const Thalweg& here = surveyedSet.section(cs).thalweg;
        double distance = 0.0;
        // Section 1 has no lower neighbour, and asking for section 0 would leave the valid range.
        // With 3 sections the distances are 3 to 2, 2 to 1, and then 0.
        if (cs != 1) {
            const Thalweg& next = surveyedSet.section(cs - 1).thalweg;
            distance = planDistance(here.x, here.y, next.x, next.y);
        }
        writeThalwegLine(output, cs, here, distance);
    }
    closeFile(output);
    checkIoResult();
}

}  // namespace trelvane
