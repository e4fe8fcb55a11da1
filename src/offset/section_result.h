// What the offset computation works out per section number, and the plan
// distance that every distance of the system uses.
#pragma once

#include <cstdint>

#include "store/profile_store.h"

namespace trelvane {

// A point of a profile: its plan position and its level.
struct GroundPoint {
    double x;
    double y;
    double z;
};

struct SectionResult {
    double minLevel;       // the lower of the surveyed and the DEM minZ
    GroundPoint demFirst;  // DEM point 1
    GroundPoint demLast;   // DEM point pointCount
    double bankLevel;      // the higher of the two DEM end levels
    double wetWidth;       // summed station length of the wet DEM segments
    double demArea;        // between the wet DEM segments and minLevel
    int32_t nearFirst;     // surveyed point nearest in plan to demFirst; 0: none
    int32_t nearLast;      // surveyed point nearest in plan to demLast; 0: none
    double surveyedArea;   // surveyed ground above minLevel under the DEM wet mask
    double offset;         // (demArea - surveyedArea) / wetWidth, never below 0 at the end
};

struct SectionResults {
    SectionResult sections[MaxSections];

    SectionResult& of(int32_t s) { return sections[s - 1]; }
    const SectionResult& of(int32_t s) const { return sections[s - 1]; }
};

// Entry j describes DEM segment j, from point j to point j + 1.
struct WetStationEntry {
    double endStation;  // running sum of the station differences of segments 1..j
    double wetFlag;     // 1.0 wet, 0.0 dry: a factor for the area terms
};

struct WetStationTable {
    WetStationEntry entries[MaxPointsPerSection];

    // Entry j, numbered from 1.
    const WetStationEntry& entry(int32_t j) const { return entries[j - 1]; }
    WetStationEntry& entry(int32_t j) { return entries[j - 1]; }
};

struct WetStationTables {
    WetStationTable tables[MaxSections];

    WetStationTable& of(int32_t s) { return tables[s - 1]; }
    const WetStationTable& of(int32_t s) const { return tables[s - 1]; }
};

// sqrt(dx × dx + dy × dy) with dx := x1 - x2 and dy := y1 - y2, in this order.
double planDistance(double x1, double y1, double x2, double y2);

}  // namespace trelvane
