// The summary that trelvane-prepare prints when it has written its folder:
// the survey and its numbering, the DEM, the CRS with the notes of the steps,
// the spacing, the DEM profiles and what was written where.
//
//   Survey: xs.geojson, layer xs: 2 sections of 3D lines, 162 points
//   Numbering: in order of first appearance
//     number  points  plan length  source id
//          1      81       80.000  XS-B
//   ...
//   Wrote Trelvane.txt, surveyed.txt, dem.txt, section_index.csv, crs.wkt and out/ in river
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "gis/raster_grid.h"
#include "gis/survey_layer.h"
#include "prepare/prepare_options.h"
#include "prepare/section_numbering.h"
#include "prepare/sections.h"

namespace trelvane::prepare {

struct PrepareSummary {
    std::string surveyPlace;  // layerPlace of the survey
    gis::SurveyShape shape = gis::SurveyShape::lines;
    NumberingRule numbering = NumberingRule::firstAppearance;
    gis::RasterGrid grid;
    std::string outputWkt;
    std::vector<std::string> notes;
    std::vector<std::string> written;  // in the output folder, in order; a folder ends in "/"
};

void printSummary(std::ostream& out, const PrepareOptions& options, const PrepareSummary& summary,
                  const std::vector<Section>& sections);

}  // namespace trelvane::prepare
