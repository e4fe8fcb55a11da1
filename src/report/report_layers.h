// The GIS layers of the report, built from the same per-section values as
// the summary table, so that they agree with "sections.csv" by construction.
// Every line carries the input points of its profile (see report_sections.h):
//   - "sections": per surveyed section its surveyed line (LineString Z),
//     with every column of sections.csv as an attribute of the same name;
//   - "dem_profiles": per DEM section its DEM line, with its section number;
//   - "thalweg": one line through the thalwegs from the highest section down;
//   - "thalweg_points": per section its thalweg (Point Z) with the level and
//     the distance to the next as the thalweg file writes them;
//   - "slots": per section the corners of its slot as they go into the
//     offset cross-section file, with the slot's bottom level.
//
// An attribute holds the value of the text that the summary table or the run's
// file shows: sections.csv's "0.451" is the real 0.451, its "12" the integer
// 12, its empty field a null. A line needs two points: a section with fewer
// has no geometry, and a section without surveyed points has no thalweg, so
// it stays out of the thalweg line. A section without offset (the run stops
// there) or without points has no slot.
#pragma once

#include <string>
#include <vector>

#include "gis/gpkg_writer.h"
#include "report/report_sections.h"

namespace trelvane {

std::vector<gis::VectorLayer> reportLayers(const ReportSections& sections);

// The attribute of a summary table text: empty gives null, an integer column
// (one without unit) an integer, the others a real.
gis::AttributeValue attributeOfText(const std::string& text, gis::AttributeType type);

}  // namespace trelvane
