// The DEM analysis: for every DEM section 1..sectionCount of demSet, its
// minimum level, end points, bank level, wet segments, wet width and DEM area.
//
// A segment is wet when its end point lies strictly below bankLevel; its start
// point is not looked at. For a DEM section (0, 5), (1, 2), (3, 2), (4, 5)
// (station, z) with minLevel 1: bankLevel 5, segments 1 and 2 wet, segment 3
// dry (it ends at the bank), wetWidth 3 and demArea 2.5 + 2 = 4.5.
#pragma once

#include "offset/section_result.h"
#include "parallel/run_threads.h"
#include "store/profile_store.h"

namespace trelvane {

void analyseDemSections(const ProfileSet& surveyedSet, const ProfileSet& demSet,
                        SectionResults& results, WetStationTables& wetTables,
                        const RunThreads& threads);

// The same steps for one section: what analyseDemSections gives section s
// from surveyedSet.section(s) and demSet.section(s).
void analyseDemSection(const SectionProfile& surveyed, const SectionProfile& dem,
                       SectionResult& result, WetStationTable& wetTable);

}  // namespace trelvane
