/*
 * Turns the survey as read into numbered sections, and a section back into a profile with
 * stations. numberSurvey fills plan and levels side by side, one entry in each per point, and
 * surveyedProfile relies on that pairing when it joins them again.
 */
#include "prepare/sections.h"

#include <algorithm>

#include "prepare/section_line.h"
#include "prepare/section_numbering.h"

namespace trelvane::prepare {

std::string sectionName(const Section& section) {
    return "section " + std::to_string(section.number) + " (id " + section.sourceId + ")";
}

std::string layerPlace(const gis::SurveyLayer& layer) {
    return layer.path + ", layer " + layer.layerName;
}

NumberedSurvey numberSurvey(std::vector<gis::SurveySection> surveyed, bool idsFromSectionField,
                            const std::string& where) {
    std::vector<std::string> ids;
    // The ids are copied here, because the loop below still moves them out of surveyed into the
    // sections.
    for (const gis::SurveySection& section : surveyed) ids.push_back(section.sourceId);
    SectionNumbering numbering = numberSections(ids, idsFromSectionField, where);
    NumberedSurvey numbered{{}, numbering.rule};
    for (std::size_t i = 0; i < surveyed.size(); ++i) {
        Section section;
        // Numbers and surveyed sections match by index, so sorting has to wait until all sections
        // are built.
        section.number = numbering.numbers[i];
        section.sourceId = std::move(surveyed[i].sourceId);
        for (const gis::SurveyPoint& point : surveyed[i].points) {
            section.plan.push_back({point.x, point.y});
            section.levels.push_back(point.z);
        }
        numbered.sections.push_back(std::move(section));
    }
    // The numbers are distinct, so the order is fully settled although std::sort does not keep
    // ties in place.
    std::sort(numbered.sections.begin(), numbered.sections.end(),
              [](const Section& a, const Section& b) { return a.number < b.number; });
    return numbered;
}

NumberedProfile surveyedProfile(const Section& section) {
    // Worked out from the plan at each call, so the stations fit the coordinates the section holds
    // at that moment.
    std::vector<double> stations = stationsAlong(section.plan);
    NumberedProfile profile{section.number, {}};
    for (std::size_t i = 0; i < section.plan.size(); ++i) {
        profile.points.push_back(
            {section.plan[i].x, section.plan[i].y, stations[i], section.levels[i]});
    }
    return profile;
}

}  // namespace trelvane::prepare
