/*
 * Stops prepare at the first section whose surveyed line has too few points or no extent in plan.
 * The two checks are independent passes over the sections that change nothing and return silently
 * when all pass.
 */
#include "prepare/section_checks.h"

#include "gis/gis_error.h"
#include "prepare/section_line.h"
#include "store/profile_store.h"

namespace trelvane::prepare {

namespace {

std::string placeOf(const Section& section, const std::string& layer) {
    return layer + ", " + sectionName(section);
}

}  // namespace

void checkSurveyedPoints(const std::vector<Section>& sections, const std::string& layer) {
    for (const Section& section : sections) {
        std::size_t count = section.plan.size();
        if (count < 2) {
            throw gis::GisError(placeOf(section, layer) + ": " + std::to_string(count) +
                                " surveyed point(s); a section needs at least 2");
        }
    }
}

void checkPlanLengths(const std::vector<Section>& sections, const std::string& layer) {
    for (const Section& section : sections) {
        // The negated test also refuses a length that is NaN. Repeated points do no harm by
        // themselves: (3,4), (3,4), (3,10) has length 6 and passes.
        if (!(planLength(section.plan) > 0)) {
            throw gis::GisError(placeOf(section, layer) +
                                ": all its points lie at one plan position");
        }
    }
}

}  // namespace trelvane::prepare
