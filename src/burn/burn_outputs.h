// The burn's vector and table outputs.
//
// burn.gpkg:
// - burn_pairs: one polygon per pair, the area its two sections enclose,
//   with its sections, the mode, the cells changed, the mean and largest
//   lowering and the warning that kept it from being burned;
// - section_checks: per section its DEM line with the burned levels, the
//   offset before and after the burn, the RMS under the water and whether it
//   passes the check;
// - conditioned_sections: the same lines as 3D lines, with the source id and
//   the chainage along the thalweg from section 1.
// conditioned_sections.csv: one row per DEM point,
//   source_id,chainage,station,x,y,level
//   XS-1,0.000,12.000,1500012.000,5400000.000,98.765
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "burn/burn_plan.h"
#include "burn/self_check.h"
#include "gis/gpkg_writer.h"

namespace trelvane::burn {

struct BurnRecord {
    const std::vector<SectionInput>& sections;
    const BurnPlan& plan;
    const std::vector<SectionCheck>& checks;  // one per section
    const PlanGrid& grid;
    std::string mode;
    const std::vector<double>& chainages;  // thalwegChainages of the sections
};

// Room for the text of formatThreeDecimals, whatever the value.
constexpr std::size_t ThreeDecimalsCapacity = 320;

// Writes the value as printf's "%.3f" writes it ("-0.000" for -0.0004, the
// digits of the exact binary value rounded) into out, not terminated, and
// gives its length.
int formatThreeDecimals(double value, char* out);

// The chainage of each section along the thalweg from section 1: the sums
// of the plan distances between consecutive thalwegs (the thalweg file's).
// Each section's thalweg is found on `threads` threads; the sums are made
// in order.
std::vector<double> thalwegChainages(const std::vector<SectionInput>& sections,
                                     unsigned threads = 1);

// Waits until the check of a section (0-based) is complete, or throws when
// it never will be.
using SectionAwait = std::function<void(std::size_t)>;

// The layers of burn.gpkg, in their order, without their features.
std::vector<gis::LayerSchema> burnLayerSchemas();

// The pairs' polygons, made on `threads` threads.
std::vector<gis::VectorFeature> pairFeatures(const BurnRecord& record, unsigned threads);

// The layers of burn.gpkg, with the pairs' polygons made before, each of
// which the layers give away when it is written: they are written once. The
// lines are made from the record as they are written, so the record must
// outlive the layers; a section's features are made once `await`, if
// given, has returned for it.
std::vector<gis::VectorLayer> burnLayers(const BurnRecord& record,
                                         std::vector<gis::VectorFeature> pairs,
                                         const SectionAwait& await = nullptr);

// The first line of conditioned_sections.csv.
extern const char* const ConditionedSectionsHeader;

// The rows of section s (0-based) of conditioned_sections.csv.
std::string conditionedSectionRows(const BurnRecord& record, std::size_t s);

}  // namespace trelvane::burn
