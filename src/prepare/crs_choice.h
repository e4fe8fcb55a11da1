// The CRS of the coordinates that prepare writes, and how each vector layer
// reaches it.
//
// The DEM's CRS is the output CRS; when the DEM has none, the survey's is
// taken, with a warning. A layer without a CRS is taken to be in the output
// CRS, with a warning; a layer in another CRS is transformed, with a note.
// Plan units must be metres: a geographic output CRS is an error.
//
//   CrsChoice(<EPSG:25832>, survey in EPSG:4326).bringIntoOutputCrs(survey, "the survey", ...)
//   transforms the survey's lines and notes "the survey transformed from
//   WGS 84 (EPSG:4326) into ETRS89 / UTM zone 32N (EPSG:25832)".
#pragma once

#include <string>
#include <vector>

#include "gis/crs_definition.h"
#include "gis/survey_layer.h"
#include "prepare/prepare_notes.h"
#include "prepare/sections.h"

namespace trelvane::prepare {

using gis::crsName;

// True for a CRS whose plan coordinates are longitude and latitude.
bool isGeographicCrs(const std::string& wkt);

// GDAL reads a GeoJSON file without a "crs" member as WGS 84, which a survey
// in metres is not: GisError when a layer in a geographic CRS has a point
// that is no longitude and latitude.
void checkLonLatRange(const gis::SurveyLayer& layer);

class CrsChoice {
  public:
    // The WKTs of the DEM's and the survey's CRS, empty for none.
    CrsChoice(const std::string& demWkt, const std::string& surveyWkt);

    // GisError when the output CRS is geographic (degrees).
    void checkProjected() const;

    const std::string& outputWkt() const { return outputWkt_; }

    // The warnings of the choice itself.
    const PrepareNotes& notes() const { return notes_; }

    // Brings the given line of every section, taken from `layer` (of which
    // only its path and CRS count), into the output CRS; `what` names the layer in the note ("the
    // cut lines"). GisError naming the file and the section of a point that cannot be transformed.
    PrepareNotes bringIntoOutputCrs(const gis::SurveyLayer& layer, const std::string& what,
                                    std::vector<Section>& sections,
                                    std::vector<gis::PlanPoint> Section::*line) const;

  private:
    std::string outputWkt_;
    PrepareNotes notes_;
};

}  // namespace trelvane::prepare
