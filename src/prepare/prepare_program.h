// trelvane-prepare: the run's two point files, and all it needs beside them,
// made from a survey of cross-sections (GIS vectors) and a DEM raster.
//
// It reads the survey and numbers its sections, brings them into the DEM's
// CRS, takes the surveyed profile of each section (stations along its
// polyline) and samples its DEM profile along its cut line, then writes into
// the output folder, all at once and only when everything succeeded:
//   Trelvane.txt       (input prefix empty, output prefix out/, surveyed.txt, dem.txt)
//   surveyed.txt, dem.txt  the point files, highest section first
//   section_index.csv  number,source_id,points,plan_length
//   crs.wkt            the WKT of the coordinates written (when one is known)
//   out/               the run's output folder
// so that trelvane runs in that folder as it is.
//
//   runPrepare({.survey = "xs.geojson", .dem = "dem.tif", .out = "river"}, ...)
//   writes river/Trelvane.txt, river/surveyed.txt, ... and prints the summary.
#pragma once

#include <ostream>

#include "prepare/prepare_options.h"

namespace trelvane::prepare {

// The summary goes to `summary`, each warning as one line to `warnings`
// ("trelvane-prepare: warning: the DEM has no CRS: ...").
// GisError, with nothing written, when anything is wrong.
void runPrepare(const PrepareOptions& options, std::ostream& summary, std::ostream& warnings);

}  // namespace trelvane::prepare
