// Lining each surveyed section up with its DEM section and measuring the
// surveyed area above minLevel under the DEM wet mask.
//
// The surveyed points nearest in plan to the DEM ends (nearFirst, nearLast)
// bound the stretch; stations along it are counted from nearFirst, and each
// surveyed segment takes the wet flag of the DEM segment in which its end falls.
// A section stored opposite to its DEM section (nearFirst > nearLast) gets area 0.
#pragma once

#include <cstdint>

#include "offset/section_result.h"
#include "parallel/run_threads.h"
#include "store/profile_store.h"

namespace trelvane {

void alignSurveyedSections(const ProfileSet& surveyedSet, const ProfileSet& demSet,
                           SectionResults& results, const WetStationTables& wetTables,
                           const RunThreads& threads);

// The same steps for one section, after its DEM analysis; runningMaximum has
// room for MaxPointsPerSection values, scratch memory of the caller's own.
void alignSurveyedSection(const SectionProfile& surveyed, const SectionProfile& dem,
                          SectionResult& result, const WetStationTable& wetTable,
                          double* runningMaximum);

// The wet flag of the first table entry, in table order, whose endStation is
// r or more; beyond the last entry's endStation, the last entry's flag. A table
// without entries gives 0.0. Entries 1..entryCount are read, one by one from
// entry 1: this is the plain form of the rule.
double wetFlagAt(const WetStationTable& table, int32_t entryCount, double r);

// The same answers as wetFlagAt without a scan from entry 1: the running
// maximum of endStation rises monotonically and first reaches r at exactly the
// first entry whose own endStation reaches r, also where stations decrease. A
// search from the previous answer makes lookups along a section amortised O(1),
// and any lookup O(log n). The search moves the lookup, so each thread has its own.
class WetFlagLookup {
  public:
    // Prepares the lookup of one table; runningMaximum has room for entryCount values.
    WetFlagLookup(const WetStationTable& table, int32_t entryCount, double* runningMaximum);
    double at(double r);

  private:
    const WetStationTable& table_;
    int32_t entryCount_;
    const double* runningMaximum_;
    int32_t cursor_ = 0;  // the previous answer, where the next search starts
};

}  // namespace trelvane
