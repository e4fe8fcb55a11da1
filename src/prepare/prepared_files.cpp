/*
 * Builds the texts that prepare leaves for the run and sends them through the run's own text
 * layer. The text builders return whole strings, while the writers open, fill and close a file and
 * test ioResult along the way, so that the first failure ends the writing with a GisError naming
 * the path.
 */
#include "prepare/prepared_files.h"

#include <cstdio>

#include "gis/gis_error.h"
#include "textio/csv_field.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace trelvane::prepare {

namespace {

// The run's text layer reports failures through ioResult; here they end
// prepare with one message instead of the run's error report.
void checkWrite(const std::string& what) {
    if (ioResult == 0) return;
    int32_t code = ioResult;
    // The code is kept and cleared before the throw, so that a caught error does not leave it
    // behind for a later checkWrite.
    ioResult = 0;
    throw gis::GisError(what + ": " + fileErrorMessage(code));
}

}  // namespace

std::string threeDecimals(double value) {
    char text[64];
    // snprintf cuts the text at 63 characters, which leaves 59 for the sign and the digits before
    // the point.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

void writePointFile(const std::string& path, const std::vector<NumberedProfile>& profiles) {
    // Copies one profile at a time out of the vector, as its turn comes.
    writePointFile(path, profiles.size(), [&](std::size_t i) { return profiles[i]; });
}

void writePointFile(const std::string& path, std::size_t count,
                    const std::function<NumberedProfile(std::size_t)>& profile) {
    TextFile file;
    createForWriting(file, path);
    checkWrite(path);
    writeText(file, PointFileHeader);
    endLine(file);
    checkWrite(path);
    PointRecordMemos memos;
    for (std::size_t i = 0; i < count; ++i) {
        // Lives for one turn of the loop, so one profile is held at a time; profile is called once
        // per index, in rising order.
        NumberedProfile made = profile(i);
        for (const ProfilePoint& point : made.points) {
            writePointRecord(file, made.number, point, memos);
            checkWrite(path);
        }
    }
    closeFile(file);
    // The close is checked as well, since a write can fail as late as that.
    checkWrite(path);
}

void writeTextFile(const std::string& path, const std::string& text) {
    TextFile file;
    createForWriting(file, path);
    checkWrite(path);
    writeText(file, text);
    checkWrite(path);
    closeFile(file);
    checkWrite(path);
}

RunConfig preparedRunConfig() {
    return {"", std::string(RunOutputFolder) + "/", "surveyed.txt", "dem.txt"};
}

std::string runConfigText(const RunConfig& config) {
    return config.inputPrefix + "\r\n" + config.outputPrefix + "\r\n" + config.surveyedFileName +
           "\r\n" + config.demFileName + "\r\n";
}

std::string sectionIndexText(const std::vector<SectionIndexEntry>& entries) {
    std::string text = "number,source_id,points,plan_length,warnings\r\n";
    for (const SectionIndexEntry& entry : entries) {
        text += std::to_string(entry.number) + "," + csvField(entry.sourceId) + "," +
                std::to_string(entry.points) + "," + threeDecimals(entry.planLength) + "," +
                csvField(entry.warnings) + "\r\n";
    }
    return text;
}

}  // namespace trelvane::prepare
