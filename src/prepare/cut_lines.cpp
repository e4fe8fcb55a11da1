/*
 * Reads the optional cut-line layer, pairs its lines with the sections by id and stores each line
 * in its section. The range check sees the coordinates in the layer's own CRS, and the
 * transformation comes last, once every section has its line.
 */
#include "prepare/cut_lines.h"

#include <map>

#include "gis/gis_error.h"

namespace trelvane::prepare {

using gis::GisError;

namespace {

std::map<std::string, std::size_t> linesById(const gis::SurveyLayer& cuts) {
    std::map<std::string, std::size_t> byId;
    for (std::size_t i = 0; i < cuts.sections.size(); ++i) {
        // try_emplace leaves an existing entry alone and reports false, which is how a repeated id
        // is noticed.
        if (!byId.try_emplace(cuts.sections[i].sourceId, i).second) {
            throw GisError(layerPlace(cuts) + ": two cut lines for section id " +
                           cuts.sections[i].sourceId);
        }
    }
    return byId;
}

}  // namespace

PrepareNotes attachCutLines(const PrepareOptions& options, const CrsChoice& crs,
                            std::vector<Section>& sections) {
    PrepareNotes notes;
    if (options.cutLines.empty()) return notes;
    gis::SurveyLayer cuts =
        gis::readCutLines({options.cutLines, options.cutLayer, options.sectionField, std::string(),
                           options.requestNames});
    checkLonLatRange(cuts);
    std::map<std::string, std::size_t> byId = linesById(cuts);
    for (Section& section : sections) {
        auto found = byId.find(section.sourceId);
        if (found == byId.end()) {
            throw GisError(layerPlace(cuts) + ": no cut line for " + sectionName(section));
        }
        for (const gis::SurveyPoint& point : cuts.sections[found->second].points) {
            // Points are appended, so cutLine has to be empty on entry.
            section.cutLine.push_back({point.x, point.y});
        }
        if (section.cutLine.size() < 2) {
            throw GisError(layerPlace(cuts) + ": the cut line for " + sectionName(section) +
                           " has fewer than 2 points");
        }
        // Erasing each used line leaves the unmatched ones for the warning below. It also means
        // that a second section with the same sourceId finds no line and ends in the error above.
        byId.erase(found);
    }
    if (!byId.empty()) {
        notes.warnings.push_back(layerPlace(cuts) + ": " + std::to_string(byId.size()) +
                                 " cut line(s) match no section and are not used");
    }
    notes += crs.bringIntoOutputCrs(cuts, "the cut lines", sections, &Section::cutLine);
    return notes;
}

}  // namespace trelvane::prepare
