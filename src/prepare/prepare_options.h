// What trelvane-prepare is asked to do: its command line as plain values.
#pragma once

#include <optional>
#include <string>

#include "gis/survey_layer.h"

namespace trelvane::prepare {

struct PrepareOptions {
    std::string survey;
    std::string dem;
    std::string out = ".";
    std::string surveyLayer;
    std::string sectionField;
    std::string orderField;
    std::string cutLines;
    std::string cutLayer;
    std::optional<double> spacing;  // default: the DEM's smaller cell size
    double extend = 0;
    std::string extendTable;  // a CSV of section id and metres, for those sections
    double thin = 0.01;       // metres a thinned surveyed profile may move
    bool overwrite = false;   // remove an earlier run's results from out/
    int band = 1;
    bool skipNoData = false;
    bool progress = false;  // progress lines (gis/progress_lines.h) before the summary
    // What the messages about the vector files call their layer and fields.
    gis::RequestNames requestNames;
};

}  // namespace trelvane::prepare
