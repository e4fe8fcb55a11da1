// The profile plot of one section: surveyed and DEM ground against station,
// with the levels, the wet stretch and the offset slot that the run uses.
//
// The DEM is placed as the run aligns it: DEM point 1 on the station of
// surveyed point nearFirst, each further DEM point at its station distance
// from DEM point 1. The wet DEM segments are shaded down to the minimum level,
// so the shaded area is the DEM area. Below the ground, a strip shows the slot
// of the offset cross-section file: from surveyed point 1 to the last surveyed
// point, down from the rim level 0.001 to minus the used offset.
#pragma once

#include <string>

#include "offset/section_result.h"
#include "report/section_diagnosis.h"
#include "store/profile_store.h"

namespace trelvane {

// A line of more than 2 × buckets + 2 points is drawn with the lowest and
// highest of each of `buckets` runs (see decimatedPoints): PlotBuckets gives
// about one point per 3 pixels, and a page of many plots takes
// CompactPlotBuckets; the computations use every point.
constexpr int32_t PlotBuckets = 120;
constexpr int32_t CompactPlotBuckets = 40;

// The station at which a DEM point stands in the plot.
double placedDemStation(const SectionProfile& surveyed, const SectionProfile& dem,
                        int32_t nearFirst, int32_t demPoint);

// An <svg> element with data-section set to the section number.
std::string profilePlot(const SectionDiagnosis& d, const SectionProfile& surveyed,
                        const SectionProfile& dem, const WetStationTable& wetTable,
                        int32_t buckets = PlotBuckets);

}  // namespace trelvane
