// The coordinate reference system of the report's GIS layers, and what the
// report says about it.
//
// An explicit --crs wins: it is what the person running the report asked for
// now, where "crs.wkt" in the working folder is what an earlier step left
// there (trelvane-prepare writes it with the DEM's CRS). Without --crs the
// report takes crs.wkt when the folder has one, and else writes its layers
// without a CRS. With --crs EPSG:2193 the console line reads
//   Coordinate reference system from --crs: NZGD2000 / New Zealand Transverse
//   Mercator 2000 (EPSG:2193)
// followed, when crs.wkt is there too, by a line saying that it is not used.
#pragma once

#include <string>
#include <vector>

#include "gis/crs_definition.h"
#include "reading/run_reading.h"

namespace trelvane {

struct ReportCrs {
    gis::CrsDefinition crs;                 // wkt empty: none
    std::vector<std::string> consoleLines;  // what the program says about it
    std::string pageText;                   // the sentence of the HTML page
};

// The report takes --crs only as an EPSG code: text of the form EPSG:NNNN
// (the authority in any case) naming a CRS of the EPSG database.
//   crsFromEpsgOption("EPSG:2193") gives NZGD2000 / New Zealand Transverse
//   Mercator 2000 (EPSG:2193); ("2193"), ("EPSG:"), ("EPSG:99999999") and
//   ("+proj=utm +zone=59 +south") raise GisError, with a message fit for the
//   console.
gis::CrsDefinition crsFromEpsgOption(const std::string& text);

// crsOption: the text given with --crs, empty when none; crsFile: crs.wkt.
// GisError when --crs is not an EPSG code or crs.wkt cannot be read or holds
// no CRS.
ReportCrs chooseReportCrs(const std::string& crsOption, const std::string& crsFile);

}  // namespace trelvane
