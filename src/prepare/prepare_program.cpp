#include "prepare/prepare_program.h"

#include <cmath>

#include "gis/gdal_registration.h"
#include "gis/gis_error.h"
#include "gis/progress_lines.h"
#include "gis/quiet_gdal_errors.h"
#include "gis/raster_sampler.h"
#include "prepare/crs_choice.h"
#include "prepare/cut_lines.h"
#include "prepare/prepare_summary.h"
#include "prepare/prepared_files.h"
#include "prepare/section_checks.h"
#include "prepare/section_line.h"
#include "prepare/staged_folder.h"
#include "run/run_files.h"

namespace trelvane::prepare {

namespace {

using gis::GisError;

void checkOptions(const PrepareOptions& options) {
    if (options.spacing && !(std::isfinite(*options.spacing) && *options.spacing > 0)) {
        throw GisError("--spacing must be a number of metres above 0");
    }
    if (!(std::isfinite(options.extend) && options.extend >= 0)) {
        throw GisError("--extend must be a number of metres, 0 or more");
    }
    if (options.band < 1) throw GisError("--band must be 1 or more");
}

gis::SurveyLayer readSurvey(const PrepareOptions& options) {
    gis::SurveyLayer survey =
        gis::readSurveyLayer({options.survey, options.surveyLayer, options.sectionField,
                              options.orderField, options.requestNames});
    checkLonLatRange(survey);
    return survey;
}

PrepareNotes orderFieldNotes(const PrepareOptions& options, const gis::SurveyLayer& survey) {
    PrepareNotes notes;
    if (survey.shape == gis::SurveyShape::lines && !options.orderField.empty()) {
        notes.warnings.push_back("--order-field orders points; the lines keep their vertex order");
    }
    return notes;
}

void sampleDemProfiles(const PrepareOptions& options, gis::RasterSampler& sampler,
                       std::vector<Section>& sections, gis::ProgressLines& progress) {
    SpacingRule rule{options.spacing.value_or(sampler.grid().smallerCellSize),
                     options.spacing.has_value(), options.skipNoData};
    LevelSampler levels = [&](std::span<const gis::PlanPoint> points) {
        return sampler.sample(points);
    };
    std::size_t done = 0;
    for (Section& section : sections) {
        const std::vector<gis::PlanPoint>& cut =
            section.cutLine.empty() ? section.plan : section.cutLine;
        std::vector<gis::PlanPoint> line = extendedLine(cut, options.extend);
        const char* lineName = section.cutLine.empty() ? "DEM line" : "cut line";
        section.dem =
            sampleDemProfile(line, rule, levels, sectionName(section), options.dem, lineName);
        progress.advance(++done, sections.size());
    }
}

std::vector<SectionIndexEntry> sectionIndex(const std::vector<Section>& sections) {
    std::vector<SectionIndexEntry> entries;
    for (const Section& section : sections) {
        entries.push_back(
            {section.number, section.sourceId, section.plan.size(), planLength(section.plan)});
    }
    return entries;
}

// Writes the folder; gives what it wrote there, in order.
std::vector<std::string> writeResults(const PrepareOptions& options,
                                      const std::vector<Section>& sections,
                                      const std::string& outputWkt, gis::ProgressLines& progress) {
    std::vector<std::filesystem::path> inputs{options.survey, options.dem};
    if (!options.cutLines.empty()) inputs.push_back(options.cutLines);
    StagedFolder staged(options.out, inputs);
    const RunConfig config = preparedRunConfig();
    const RunFiles files(config);
    std::vector<std::string> written;
    auto stage = [&](const std::string& name) {
        written.push_back(name);
        return staged.stagedPath(name);
    };
    writeTextFile(stage(files[RunFile::config]), runConfigText(config));
    // Highest number first; one profile at a time, at full capacity they are
    // some 30 MB each.
    std::size_t count = sections.size();
    writePointFile(stage(files[RunFile::surveyedInput]), count, [&](std::size_t i) {
        progress.advance(i, 2 * count);
        return surveyedProfile(sections[count - 1 - i]);
    });
    writePointFile(stage(files[RunFile::demInput]), count, [&](std::size_t i) {
        progress.advance(count + i, 2 * count);
        const Section& section = sections[count - 1 - i];
        return NumberedProfile{section.number, section.dem.points};
    });
    writeTextFile(stage(SectionIndexFileName), sectionIndexText(sectionIndex(sections)));
    if (!outputWkt.empty()) writeTextFile(stage(files[RunFile::crs]), outputWkt + "\n");
    staged.commit({RunOutputFolder});
    written.push_back(std::string(RunOutputFolder) + "/");
    return written;
}

void printWarnings(std::ostream& out, const PrepareNotes& notes) {
    for (const std::string& line : notes.warnings) {
        out << "trelvane-prepare: warning: " << line << "\n";
    }
}

}  // namespace

void runPrepare(const PrepareOptions& options, std::ostream& summary, std::ostream& warnings) {
    checkOptions(options);
    gis::ProgressLines progress(options.progress ? &summary : nullptr);
    progress.stage("reading the survey", 0, 10);
    gis::QuietGdalErrors quiet;
    gis::registerGdal();
    gis::SurveyLayer survey = readSurvey(options);
    const std::string surveyPlace = layerPlace(survey);
    NumberedSurvey numbered =
        numberSurvey(std::move(survey.sections), !options.sectionField.empty(), surveyPlace);
    std::vector<Section>& sections = numbered.sections;
    checkSurveyedPoints(sections, surveyPlace);
    progress.stage("opening the DEM", 10, 15);
    gis::RasterSampler sampler(options.dem, options.band);
    PrepareNotes notes = orderFieldNotes(options, survey);
    const CrsChoice crs(sampler.grid().crsWkt, survey.crsWkt);
    notes += crs.notes();
    notes += crs.bringIntoOutputCrs(survey, "the survey", sections, &Section::plan);
    checkPlanLengths(sections, surveyPlace);
    notes += attachCutLines(options, crs, sections);
    progress.stage("sampling DEM profiles", 15, 75);
    sampleDemProfiles(options, sampler, sections, progress);
    progress.stage("writing the point files", 75, 100);
    std::vector<std::string> written = writeResults(options, sections, crs.outputWkt(), progress);
    progress.finish();
    printWarnings(warnings, notes);
    printSummary(summary, options,
                 {surveyPlace, survey.shape, numbered.idsAreNumbers, sampler.grid(),
                  crs.outputWkt(), notes.notes, written},
                 sections);
}

}  // namespace trelvane::prepare
