// What every section must be before prepare samples and writes it. Each
// check raises GisError naming the layer (layerPlace) and the section:
//   "xs.gpkg, layer xs, section 2 (id XS-B): 1 surveyed point(s); a section
//   needs at least 2"
#pragma once

#include <vector>

#include "prepare/sections.h"

namespace trelvane::prepare {

// At least 2 surveyed points (more than the run takes are thinned, see
// survey_thinning).
void checkSurveyedPoints(const std::vector<Section>& sections, const std::string& layer);

// A surveyed line of some length in plan, in the CRS of the written
// coordinates.
void checkPlanLengths(const std::vector<Section>& sections, const std::string& layer);

}  // namespace trelvane::prepare
