/*
 * Runs the whole preparation, from the survey and DEM files to the finished folder and its
 * summary. runPrepare reads and numbers the survey, opens the DEM and passes both to
 * prepareSections, which works on the one list of sections in place: each step fills in or checks
 * what later steps read. writeResults stages every file and commits at the end, so a failure
 * before that leaves no half-made folder. Warnings gather in a PrepareNotes owned by runPrepare,
 * and those about a single section on the section itself.
 */
#include "prepare/prepare_program.h"

#include <cmath>

#include "gis/gdal_registration.h"
#include "gis/gis_error.h"
#include "gis/progress_lines.h"
#include "gis/quiet_gdal_errors.h"
#include "gis/raster_sampler.h"
#include "prepare/crs_choice.h"
#include "prepare/cut_lines.h"
#include "prepare/extend_table.h"
#include "prepare/line_directions.h"
#include "prepare/options_record.h"
#include "prepare/prepare_summary.h"
#include "prepare/prepared_files.h"
#include "prepare/profile_checks.h"
#include "prepare/section_checks.h"
#include "prepare/section_line.h"
#include "prepare/staged_folder.h"
#include "prepare/survey_thinning.h"
#include "run/run_files.h"

namespace trelvane::prepare {

namespace {

using gis::GisError;

// Holds a caller that fills PrepareOptions without the command line to the same ranges. The
// isfinite tests are needed for infinity, which would pass the comparisons alone.
void checkOptions(const PrepareOptions& options) {
    if (options.spacing && !(std::isfinite(*options.spacing) && *options.spacing > 0)) {
        throw GisError("--spacing must be a number of metres above 0");
    }
    if (!(std::isfinite(options.extend) && options.extend >= 0)) {
        throw GisError("--extend must be a number of metres, 0 or more");
    }
    if (options.band < 1) throw GisError("--band must be 1 or more");
    if (!(std::isfinite(options.thin) && options.thin >= 0)) {
        throw GisError("--thin must be a number of metres, 0 or more");
    }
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
    // Only a warning, since the field does no harm for lines: their vertices already have an
    // order.
    if (survey.shape == gis::SurveyShape::lines && !options.orderField.empty()) {
        notes.warnings.push_back("--order-field orders points; the lines keep their vertex order");
    }
    return notes;
}

void sampleDemProfiles(const PrepareOptions& options, gis::RasterSampler& sampler,
                       std::vector<Section>& sections, gis::ProgressLines& progress) {
    // One value per section, in the order of the sections; the table, when given, replaces the
    // whole vector and falls back to --extend for ids it does not list.
    std::vector<double> extend(sections.size(), options.extend);
    if (!options.extendTable.empty()) {
        extend = extendOfSections(sections, readExtendTable(options.extendTable), options.extend,
                                  options.extendTable);
    }
    // Whether the spacing was explicit travels with its value, because sampleDemProfile widens a
    // default spacing that gives too many points but refuses an explicit one.
    SpacingRule rule{options.spacing.value_or(sampler.grid().smallerCellSize),
                     options.spacing.has_value(), options.skipNoData};
    LevelSampler levels = [&](std::span<const gis::PlanPoint> points) {
        return sampler.sample(points);
    };
    std::size_t done = 0;
    for (Section& section : sections) {
        // Without a cut line of its own a section is sampled along its surveyed line, and messages
        // then call it the "DEM line".
        const std::vector<gis::PlanPoint>& cut =
            section.cutLine.empty() ? section.plan : section.cutLine;
        std::vector<gis::PlanPoint> line = extendedLine(cut, extend[done]);
        const char* lineName = section.cutLine.empty() ? "DEM line" : "cut line";
        section.dem =
            sampleDemProfile(line, rule, levels, sectionName(section), options.dem, lineName);
        // The counter is also the index into extend, so it may go up only after this section's
        // value has been used.
        progress.advance(++done, sections.size());
    }
}

std::vector<SectionIndexEntry> sectionIndex(const std::vector<Section>& sections) {
    std::vector<SectionIndexEntry> entries;
    for (const Section& section : sections) {
        std::string warnings;
        for (const std::string& warning : section.warnings)
            warnings += (warnings.empty() ? "" : "; ") + warning;
        entries.push_back({section.number, section.sourceId, section.plan.size(),
                           planLength(section.plan), warnings});
    }
    return entries;
}

// The results of an earlier run in the folder's out/ (as paths within the
// folder); GisError when there are some and --overwrite was not given.
std::vector<std::string> earlierResults(const PrepareOptions& options) {
    // The paths come from the same configuration that writeResults puts into the folder, so the
    // files looked for are the ones a run there would write.
    const RunFiles files(preparedRunConfig());
    std::vector<std::string> found;
    for (RunFile output :
         {RunFile::surveyedDensified, RunFile::demDensified, RunFile::corrections,
          RunFile::offsetCsv, RunFile::thalweg, RunFile::reportPage, RunFile::sectionsCsv,
          RunFile::reportGpkg, RunFile::burnedDem, RunFile::burnGpkg, RunFile::conditionedCsv}) {
        std::error_code error;
        std::filesystem::path path = std::filesystem::path(options.out) / files[output];
        // symlink_status does not follow links, so a dangling link counts as a result too. The
        // error_code form keeps a missing out/ from throwing.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            found.push_back(files[output]);
    }
    if (!found.empty() && !options.overwrite) {
        std::string names;
        for (const std::string& name : found) names += (names.empty() ? "" : ", ") + name;
        throw GisError(options.out + ": its out/ holds the results of an earlier run (" + names +
                       "), which the new point files would not match: give --overwrite to "
                       "remove them, or another --out");
    }
    return found;
}

// Writes the folder; gives what it wrote there, in order.
std::vector<std::string> writeResults(const PrepareOptions& options,
                                      const std::vector<Section>& sections,
                                      const std::string& outputWkt, double spacing,
                                      gis::ProgressLines& progress) {
    std::vector<std::filesystem::path> inputs{options.survey, options.dem};
    if (!options.cutLines.empty()) inputs.push_back(options.cutLines);
    if (!options.extendTable.empty()) inputs.push_back(options.extendTable);
    StagedFolder staged(options.out, inputs);
    // The results are looked up again here, so ones that appeared since the check at the start are
    // also refused, or removed with --overwrite. The removal waits for the commit.
    staged.removeOnCommit(earlierResults(options));
    const RunConfig config = preparedRunConfig();
    const RunFiles files(config);
    std::vector<std::string> written;
    // Recording the name and giving the path in one step keeps the summary's list equal to what
    // was staged, in the same order.
    auto stage = [&](const std::string& name) {
        written.push_back(name);
        return staged.stagedPath(name);
    };
    writeTextFile(stage(files[RunFile::config]), runConfigText(config));
    // Highest number first; one profile at a time, at full capacity they are
    // some 30 MB each.
    std::size_t count = sections.size();
    // The index is turned round: with 3 sections, i = 0, 1, 2 takes sections[2], [1], [0].
    writePointFile(stage(files[RunFile::surveyedInput]), count, [&](std::size_t i) {
        progress.advance(i, 2 * count);
        return surveyedProfile(sections[count - 1 - i]);
    });
    writePointFile(stage(files[RunFile::demInput]), count, [&](std::size_t i) {
        // Both files share one progress scale: with 4 sections the surveyed file reports 0 to 3 of
        // 8 and this one 4 to 7 of 8.
        progress.advance(count + i, 2 * count);
        const Section& section = sections[count - 1 - i];
        return NumberedProfile{section.number, section.dem.points};
    });
    writeTextFile(stage(SectionIndexFileName), sectionIndexText(sectionIndex(sections)));
    writeTextFile(stage(files[RunFile::prepareOptions]), optionsRecordText(options, spacing));
    // With no CRS known there is no WKT, and the file is left out instead of written empty.
    if (!outputWkt.empty()) writeTextFile(stage(files[RunFile::crs]), outputWkt + "\n");
    // Must follow every write above, since the staged files become the folder's contents here.
    staged.commit({RunOutputFolder});
    written.push_back(std::string(RunOutputFolder) + "/");
    return written;
}

void printWarnings(std::ostream& out, const PrepareNotes& notes) {
    for (const std::string& line : notes.warnings) {
        out << "trelvane-prepare: warning: " << line << "\n";
    }
}

void printSectionWarnings(std::ostream& out, const std::vector<Section>& sections) {
    std::size_t warned = 0;
    // Counts sections, not warnings: one section with three warnings counts once.
    for (const Section& section : sections) warned += section.warnings.empty() ? 0 : 1;
    if (warned == 0) return;
    out << "trelvane-prepare: warning: " << warned << " section" << (warned == 1 ? "" : "s")
        << " with warnings, listed in the summary and in section_index.csv\n";
}

// The steps from the sampler on; the warnings gathered so far reach `notes`
// also when a step fails, since they are often the hint to the failure.
std::vector<std::string> prepareSections(const PrepareOptions& options, gis::RasterSampler& sampler,
                                         const CrsChoice& crs, NumberedSurvey& numbered,
                                         const gis::SurveyLayer& survey, PrepareNotes& notes,
                                         gis::ProgressLines& progress) {
    const std::string surveyPlace = layerPlace(survey);
    std::vector<Section>& sections = numbered.sections;
    // The CRS steps come first because lengths, thinning and spacing are in metres of the output
    // coordinates. Cut lines must be attached and turned round before sampling, or the DEM profile
    // would run the wrong way. The checks of wet parts and the warnings after them follow the
    // sampling, when the sections hold both profiles.
    crs.checkProjected();
    notes += crs.bringIntoOutputCrs(survey, "the survey", sections, &Section::plan);
    checkPlanLengths(sections, surveyPlace);
    thinSurveys(sections, static_cast<std::size_t>(MaxInputPointsPerSection), options.thin,
                surveyPlace);
    notes += attachCutLines(options, crs, sections);
    orientCutLines(sections);
    progress.stage("sampling DEM profiles", 15, 75);
    sampleDemProfiles(options, sampler, sections, progress);
    checkWetParts(sections, options.dem);
    warnOppositeDirections(sections);
    warnSurveyEndsUnderWater(sections);
    warnNoDataGaps(sections);
    warnSpacingJumps(sections);
    progress.stage("writing the point files", 75, 100);
    // The spacing of the run as a whole; a section whose profile was widened keeps its own in
    // section.dem.
    double spacing = options.spacing.value_or(sampler.grid().smallerCellSize);
    return writeResults(options, sections, crs.outputWkt(), spacing, progress);
}

}  // namespace

void runPrepare(const PrepareOptions& options, std::ostream& summary, std::ostream& warnings) {
    checkOptions(options);
    gis::ProgressLines progress(options.progress ? &summary : nullptr);
    progress.stage("reading the survey", 0, 10);
    gis::QuietGdalErrors quiet;
    gis::registerGdal();
    // Called for its error alone: a folder that would be refused is refused before the survey and
    // the DEM are read.
    earlierResults(options);
    gis::SurveyLayer survey = readSurvey(options);
    const std::string surveyPlace = layerPlace(survey);
    // The sections move out of survey here; afterwards it serves only for its shape, CRS and
    // place, and numbered owns the sections until the summary is printed.
    NumberedSurvey numbered =
        numberSurvey(std::move(survey.sections), !options.sectionField.empty(), surveyPlace);
    checkSurveyedPoints(numbered.sections, surveyPlace);
    progress.stage("opening the DEM", 10, 15);
    gis::RasterSampler sampler(options.dem, options.band);
    PrepareNotes notes = orderFieldNotes(options, survey);
    const CrsChoice crs(sampler.grid().crsWkt, survey.crsWkt);
    notes += crs.notes();
    std::vector<std::string> written;
    try {
        written = prepareSections(options, sampler, crs, numbered, survey, notes, progress);
    } catch (const GisError&) {
        // On success the warnings are printed further down, so either way they appear once, and
        // here ahead of the error that the caller reports.
        printWarnings(warnings, notes);
        throw;
    }
    // Progress lines and summary share a stream, so progress has to end before the summary starts.
    progress.finish();
    printWarnings(warnings, notes);
    printSectionWarnings(warnings, numbered.sections);
    printSummary(summary, options,
                 {surveyPlace, survey.shape, numbered.rule, sampler.grid(), crs.outputWkt(),
                  notes.notes, written},
                 numbered.sections);
}

}  // namespace trelvane::prepare
