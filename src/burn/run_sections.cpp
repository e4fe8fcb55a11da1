#include "burn/run_sections.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "gis/gis_error.h"
#include "offset/offsets.h"
#include "pointfiles/densify_steps.h"
#include "reading/run_reading.h"

namespace trelvane::burn {

namespace {

using gis::GisError;

// The fields of one CSV line, quotes undone.
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r' || quoted) {
            fields.back() += c;
        }
    }
    return fields;
}

std::string wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

SectionInput sectionOf(const SectionReading& reading) {
    SectionInput section;
    section.number = reading.section;
    section.surveyed = inputPoints(reading.surveyed.points, reading.surveyed.pointCount);
    section.dem = inputPoints(reading.dem.points, reading.dem.pointCount);
    const SectionResult& r = reading.result;
    section.minLevel = r.minLevel;
    section.wetWidth = r.wetWidth;
    section.demArea = r.demArea;
    section.surveyedArea = r.surveyedArea;
    double computed = r.wetWidth != 0.0 ? computedOffset(r) : 0.0;
    section.hasOffset = r.wetWidth != 0.0 && std::isfinite(computed);
    section.computedOffset = section.hasOffset ? computed : 0.0;
    section.usedOffset = section.hasOffset ? usedOffset(computed) : 0.0;
    return section;
}

}  // namespace

std::vector<ProfilePoint> inputPoints(const ProfilePoint* densified, int32_t count) {
    if (count < 1) return {};
    if ((count - 1) % DensifySteps != 0) return {densified, densified + count};
    std::vector<ProfilePoint> points;
    for (int32_t i = 0; i < count; i += DensifySteps) points.push_back(densified[i]);
    return points;
}

std::vector<std::string> sourceIds(const std::string& indexText, int32_t sections) {
    std::vector<std::string> ids(static_cast<std::size_t>(sections) + 1);
    for (int32_t s = 1; s <= sections; ++s) ids[static_cast<std::size_t>(s)] = std::to_string(s);
    std::istringstream lines(indexText);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields = csvFields(line);
        if (fields.size() < 2) continue;
        char* end = nullptr;
        long number = std::strtol(fields[0].c_str(), &end, 10);
        if (end == fields[0].c_str() || number < 1 || number > sections) continue;
        ids[static_cast<std::size_t>(number)] = fields[1];
    }
    return ids;
}

RunSections readRunSections() {
    RunSections run;
    try {
        RunFolder folder = openRunFolder();
        run.folder = folder;
        run.files = folder.files;
        run.threads = folder.threads;
        SectionVisitor visitor;
        visitor.start = [&](const SectionCounts& counts) {
            run.sections.assign(static_cast<std::size_t>(counts.surveyed), SectionInput{});
        };
        visitor.visit = [&](const SectionReading& reading) {
            if (!reading.surveyedListed) return;
            run.sections[static_cast<std::size_t>(reading.section - 1)] = sectionOf(reading);
        };
        visitSections(folder, visitor, VisitThreads::one);
    } catch (const RunFolderError& error) {
        throw GisError(error.message);
    }
    if (run.sections.empty()) {
        throw GisError(run.files->operator[](RunFile::surveyedDensified) +
                       ": holds no sections (run trelvane in this folder first)");
    }
    std::string indexPath = (*run.files)[RunFile::sectionIndex];
    std::ifstream index(indexPath, std::ios::binary);
    std::vector<std::string> ids = sourceIds(index ? wholeFile(indexPath) : std::string(),
                                             static_cast<int32_t>(run.sections.size()));
    for (SectionInput& section : run.sections) {
        section.sourceId = ids[static_cast<std::size_t>(section.number)];
    }
    return run;
}

}  // namespace trelvane::burn
