/*
 * Builds the record text by appending one line per option in a fixed order, so equal options and
 * spacing give equal text.
 */
#include "prepare/options_record.h"

#include "prepare/prepared_files.h"

namespace trelvane::prepare {

std::string optionsRecordText(const PrepareOptions& options, double spacing) {
    std::string text = std::string("trelvane-prepare ") + TRELVANE_VERSION + "\n";
    // Text options left empty get no line at all, whereas the numeric ones are always written,
    // with their defaults if need be.
    auto line = [&](const char* option, const std::string& value) {
        if (!value.empty()) text += std::string(option) + " " + value + "\n";
    };
    line("--survey", options.survey);
    line("--survey-layer", options.surveyLayer);
    line("--section-field", options.sectionField);
    line("--order-field", options.orderField);
    line("--cut-lines", options.cutLines);
    line("--cut-layer", options.cutLayer);
    line("--dem", options.dem);
    line("--band", std::to_string(options.band));
    // The remark depends on whether the option was set, not on the number.
    line("--spacing", threeDecimals(spacing) + (options.spacing ? "" : " (the DEM's cell size)"));
    line("--extend", threeDecimals(options.extend));
    line("--extend-table", options.extendTable);
    line("--thin", threeDecimals(options.thin));
    // Flags carry no value, and the helper would drop them as empty, so they are appended
    // directly.
    if (options.skipNoData) text += "--skip-nodata\n";
    if (options.overwrite) text += "--overwrite\n";
    line("--out", options.out);
    return text;
}

}  // namespace trelvane::prepare
