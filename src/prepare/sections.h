// The survey's sections as trelvane-prepare works on them: numbered 1..N (see
// section_numbering), each with its surveyed points in plan and level, the
// line to sample the DEM along, and its DEM profile once sampled.
//
// Messages name a section by number and source id, and the layer by file and
// name:
//   sectionName(section 3 with id "XS-3") gives "section 3 (id XS-3)"
//   layerPlace(layer xs of xs.gpkg) gives "xs.gpkg, layer xs"
#pragma once

#include <string>
#include <vector>

#include "gis/survey_layer.h"
#include "prepare/dem_profiles.h"
#include "prepare/prepared_files.h"
#include "prepare/section_numbering.h"

namespace trelvane::prepare {

struct Section {
    int number = 0;
    std::string sourceId;
    std::vector<gis::PlanPoint> plan;  // in the CRS of the written coordinates
    std::vector<double> levels;
    std::vector<gis::PlanPoint> cutLine;  // before its lengthening; empty: the surveyed line
    DemProfile dem;
    // What prepare changed in the section ("its cut line is reversed to run
    // the survey's way"), and what a user should look at before the run.
    std::vector<std::string> changes;
    std::vector<std::string> warnings;
};

std::string sectionName(const Section& section);
std::string layerPlace(const gis::SurveyLayer& layer);

struct NumberedSurvey {
    std::vector<Section> sections;  // by number, from 1
    NumberingRule rule = NumberingRule::firstAppearance;
};

// The sections of the survey (as read, in order of first appearance) numbered
// and sorted by number. `where` places numbering errors (layerPlace).
NumberedSurvey numberSurvey(std::vector<gis::SurveySection> surveyed, bool idsFromSectionField,
                            const std::string& where);

// The surveyed points with their stations along the section's line.
NumberedProfile surveyedProfile(const Section& section);

}  // namespace trelvane::prepare
