// What the report says about each surveyed section: the numbers that the run
// used, worked out by the run's own steps, and the warnings that point at a
// section whose offset deserves a second look.
//
// For sections 1..sectionCount of the surveyed set, after analyseDemSections
// and alignSurveyedSections:
//   - computedOffset is (demArea - surveyedArea) / wetWidth, as in the
//     corrections list; usedOffset is it with a negative value set to 0, as in
//     the offset cross-section file;
//   - a section with wetWidth 0 has no offset (hasOffset false): the run stops
//     at its division, and the report says so instead of dividing;
//   - the thalweg and distanceToNext are those of the thalweg file (the plan
//     distance to the thalweg of the section numbered one lower, 0 for section 1).
//
// A DEM section (0, 5), (1, 2), (3, 2), (4, 5) (station, z) with a surveyed
// section (0, 5), (1, 1), (3, 1), (4, 5) on the same plan line gives minLevel 1,
// wetWidth 3, demArea 4.5, surveyedArea 2 (its last segment is dry) and an
// offset of 2.5 / 3, shown as 0.833, without a warning.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "offset/section_result.h"
#include "reading/run_reading.h"
#include "store/profile_store.h"

namespace trelvane {

struct DiagnosisTolerances {
    // A surveyed end may lie this share of the section's width from its DEM
    // end. The width is the larger of the plan distances between the ends of
    // the DEM line and of the surveyed line, so a DEM line whose ends meet
    // still has a width to measure against.
    double endDistanceShare = 0.05;
    // A line's station range may fall short of the plan distance between its
    // ends, or exceed its plan length along all its points, by this share.
    double stationLengthShare = 0.05;
};

enum class WarningKind : uint8_t {
    firstEndFar,        // measured: nearFirst to DEM point 1; limit: the tolerance
    lastEndFar,         // measured: nearLast to the last DEM point; limit: the tolerance
    oppositeDirection,  // measured: nearFirst; limit: nearLast
    surveyedStations,   // measured: surveyed station range; limit: the length it misses
    demStations,        // measured: DEM station range; limit: the length it misses
    negativeOffset,     // measured: the computed offset; limit: 0
    zeroWetWidth,       // measured: demArea - surveyedArea; limit: 0
    offsetBeyondDepth,  // measured: the computed offset; limit: bankLevel - minLevel
    noSurveyedPoints,   // measured: 0; limit: 0
    floodplainSpread,   // measured: wet width; limit: twice the water width
};

struct DiagnosisWarning {
    WarningKind kind;
    double measured;
    double limit;
    std::string text;  // one sentence with the measured value, in the run's digits
};

// Station range (last station minus first) of one profile line, beside the
// two plan lengths that a station range should lie between: the straight
// distance between its ends, and its length along all its points. A straight
// line has both equal; a bent one, or one whose points stray a little to
// either side, is longer along its points.
struct LineLengths {
    double stationRange;
    double endDistance;
    double planLength;
};

struct SectionDiagnosis {
    int32_t section;
    std::string sourceId;  // the survey's own id (section_index.csv), "" when not known
    int32_t surveyedPointCount;
    int32_t demPointCount;
    double wetWidth;
    double demArea;
    double surveyedArea;
    double minLevel;
    double bankLevel;
    double waterWidth;  // the DEM's water surface (report/water_surface.h); 0 without a DEM profile
    double missingDepth;    // (demArea - surveyedArea) / waterWidth; NaN without a water width
    bool hasOffset;         // false: wet width 0, the run stops at this section
    double computedOffset;  // as in the corrections list; NaN without an offset
    double usedOffset;      // as in the offset cross-section file; NaN without an offset
    int32_t nearFirst;
    int32_t nearLast;
    double nearFirstDistance;  // plan distance to DEM point 1; NaN when nearFirst is 0
    double nearLastDistance;   // plan distance to the last DEM point; NaN when nearLast is 0
    double width;              // the larger end-to-end plan distance of the two lines
    LineLengths surveyedLine;
    LineLengths demLine;
    Thalweg thalweg;
    double distanceToNext;
    std::vector<DiagnosisWarning> warnings;
};

LineLengths lineLengths(const SectionProfile& profile);

SectionDiagnosis diagnoseSection(const SectionReading& reading,
                                 const DiagnosisTolerances& tolerances = {});

// diagnoseSection of sections 1..surveyedSet.sectionCount of the run's store.
std::vector<SectionDiagnosis> diagnoseSections(const ProfileSet& surveyedSet,
                                               const ProfileSet& demSet,
                                               const SectionResults& results,
                                               const DiagnosisTolerances& tolerances = {});

// The first section without an offset, where the run stops; 0 when every
// section has one.
int32_t stoppingSection(const std::vector<SectionDiagnosis>& diagnoses);

// Text of a number in the run's digits: the field Fixed(w,d) without its
// leading blanks. fixedText(0.4512, 5, 3) gives "0.451", fixedText(-0.0, 5, 3)
// gives "0.000".
std::string fixedText(double value, int w, int d);

// The widths and decimals with which the run's files write each quantity.
struct FieldFormat {
    int w;
    int d;
};
constexpr FieldFormat OffsetFormat{5, 3};      // the corrections list
constexpr FieldFormat SlotLevelFormat{5, 2};   // the offset cross-section file
constexpr FieldFormat ThalwegXyFormat{12, 2};  // the thalweg file
constexpr FieldFormat ThalwegZFormat{6, 2};
constexpr FieldFormat DistanceFormat{6, 2};
constexpr FieldFormat MeasureFormat{9, 3};  // the densified files' three decimals

inline std::string fixedText(double value, FieldFormat format) {
    return fixedText(value, format.w, format.d);
}

}  // namespace trelvane
