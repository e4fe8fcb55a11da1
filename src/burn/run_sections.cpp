#include "burn/run_sections.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gis/gis_error.h"
#include "offset/dem_analysis.h"
#include "offset/offsets.h"
#include "offset/surveyed_area.h"
#include "pointfiles/densify_steps.h"
#include "run/run_config.h"
#include "run/run_state.h"
#include "store/densified_loading.h"
#include "textio/run_error.h"

namespace trelvane::burn {

namespace {

using gis::GisError;

constexpr const char* SectionIndexName = "section_index.csv";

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

void loadDensified(const std::string& path, ProfileSet& set, bool keepThalweg) {
    try {
        TextFile file;
        openDensifiedFile(file, path);
        loadProfileSet(file, set, keepThalweg);
        closeFile(file);
        checkIoResult();
    } catch (const RunError& error) {
        throw GisError("cannot read " + path +
                       " (run trelvane in this folder first): " + error.message);
    }
}

std::string wholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

SectionInput sectionOf(int32_t s, const ProfileSet& surveyedSet, const ProfileSet& demSet,
                       const SectionResult& r) {
    SectionInput section;
    section.number = s;
    const SectionProfile& surveyed = surveyedSet.section(s);
    const SectionProfile& dem = demSet.section(s);
    section.surveyed = inputPoints(surveyed.points, surveyed.pointCount);
    section.dem = inputPoints(dem.points, dem.pointCount);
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
    RunConfig config;
    try {
        readRunConfig(config);
    } catch (const RunError& error) {
        throw GisError(
            std::string("cannot read the run configuration ") + RunConfigFileName +
            " in the working directory (run trelvane-burn in a run folder): " + error.message);
    }
    RunSections run;
    run.outputPrefix = config.outputPrefix;
    ProfileSet& surveyedSet = allocateZeroFilled<ProfileSet>();
    ProfileSet& demSet = allocateZeroFilled<ProfileSet>();
    SectionResults& results = allocateZeroFilled<SectionResults>();
    WetStationTables& wetTables = allocateZeroFilled<WetStationTables>();
    std::string surveyedPath = config.outputPrefix + "SURVEYED_interpolated.out";
    std::string demPath = config.outputPrefix + "DEM_interpolated.out";
    loadDensified(surveyedPath, surveyedSet, true);
    loadDensified(demPath, demSet, false);
    run.readFiles = {RunConfigFileName, surveyedPath, demPath};
    if (surveyedSet.sectionCount < 1 || surveyedSet.sectionCount > MaxSections) {
        throw GisError(surveyedPath + ": holds no sections (run trelvane in this folder first)");
    }
    analyseDemSections(surveyedSet, demSet, results, wetTables);
    alignSurveyedSections(surveyedSet, demSet, results, wetTables);
    std::string indexText;
    if (std::filesystem::exists(SectionIndexName)) {
        indexText = wholeFile(SectionIndexName);
        run.readFiles.push_back(SectionIndexName);
    }
    std::vector<std::string> ids = sourceIds(indexText, surveyedSet.sectionCount);
    for (int32_t s = 1; s <= surveyedSet.sectionCount; ++s) {
        SectionInput section = sectionOf(s, surveyedSet, demSet, results.of(s));
        section.sourceId = ids[static_cast<std::size_t>(s)];
        run.sections.push_back(std::move(section));
    }
    return run;
}

}  // namespace trelvane::burn
