/*
 * Gathers per section what the burn needs from a finished run. Opening the folder gives the paths
 * and threads; reading then sizes the list of sections, and the visits fill its slots from the
 * profiles and results they are shown. Source ids are added last, once the slots are filled.
 * Folder errors leave here as GisError, so callers handle one type.
 */
#include "burn/run_sections.h"

#include <cmath>
#include <map>

#include "gis/gis_error.h"
#include "offset/offsets.h"
#include "pointfiles/densify_steps.h"
#include "reading/prepared_folder.h"
#include "reading/run_reading.h"

namespace trelvane::burn {

namespace {

using gis::GisError;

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
    // Without wet width the offset is not worked out at all; a result that is not finite counts as
    // none too, and both offsets are then 0.
    double computed = r.wetWidth != 0.0 ? computedOffset(r) : 0.0;
    section.hasOffset = r.wetWidth != 0.0 && std::isfinite(computed);
    section.computedOffset = section.hasOffset ? computed : 0.0;
    section.usedOffset = section.hasOffset ? usedOffset(computed) : 0.0;
    // Packed here, while the reading's points are at hand; whether it worked can be asked later
    // through kept().
    section.surveyedDensified.keep(reading.surveyed, true);
    section.demDensified.keep(reading.dem, false);
    return section;
}

}  // namespace

std::vector<ProfilePoint> inputPoints(const ProfilePoint* densified, int32_t count) {
    if (count < 1) return {};
    // With 20 steps, 41 points give those at 0, 20 and 40; 42 points do not fit the pattern, and
    // all 42 are kept.
    if ((count - 1) % DensifySteps != 0) return {densified, densified + count};
    std::vector<ProfilePoint> points;
    points.reserve(static_cast<std::size_t>((count - 1) / DensifySteps + 1));
    for (int32_t i = 0; i < count; i += DensifySteps) points.push_back(densified[i]);
    return points;
}

RunSections openRunSections() {
    RunSections run;
    try {
        RunFolder folder = openRunFolder();
        run.folder = folder;
        run.files = folder.files;
        run.threads = folder.threads;
    } catch (const RunFolderError& error) {
        throw GisError(error.message);
    }
    return run;
}

void readSections(RunSections& run, WorkerPool* disposer) {
    try {
        // The folder must be open already: openRunSections sets it.
        const RunFolder& folder = *run.folder;
        SectionVisitor visitor;
        visitor.start = [&](const SectionCounts& counts) {
            // The slots must exist before the first visit, so that visits write without the vector
            // growing under them.
            run.sections.assign(static_cast<std::size_t>(counts.surveyed), SectionInput{});
        };
        // Each visit fills only its own section's slot.
        visitor.visit = [&](const SectionReading& reading) {
            if (!reading.surveyedListed) return;
            // Sections count from 1, slots from 0.
            run.sections[static_cast<std::size_t>(reading.section - 1)] = sectionOf(reading);
        };
        visitSections(folder, visitor, VisitThreads::run, disposer);
        if (run.sections.empty()) {
            throw GisError(folder.files[RunFile::surveyedDensified] +
                           ": holds no sections (run trelvane in this folder first)");
        }
        // A section that the index does not name is known by its number.
        std::map<int32_t, std::string> ids = readPreparedFolder(folder.files).sourceIds;
        for (SectionInput& section : run.sections) {
            auto id = ids.find(section.number);
            section.sourceId = id != ids.end() ? id->second : std::to_string(section.number);
        }
    } catch (const RunFolderError& error) {
        throw GisError(error.message);
    }
}

RunSections readRunSections() {
    RunSections run = openRunSections();
    readSections(run);
    return run;
}

}  // namespace trelvane::burn
