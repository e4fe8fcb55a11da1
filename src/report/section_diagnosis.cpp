/*
 * Turns the reading of one section into its diagnosis: the measures, offsets and thalweg distance
 * first, then warnings drawn from those numbers. Each check compares a stored value with a limit
 * and appends a warning with both, so a check must run after the fields it reads are filled. A
 * section needs nothing from another's diagnosis, because the lower thalweg comes with the
 * reading.
 */
#include "report/section_diagnosis.h"

#include <cmath>
#include <limits>

#include "offset/offsets.h"
#include "report/water_surface.h"
#include "textio/number_conversion.h"

namespace trelvane {

namespace {

// Marks a value that could not be worked out; an ordered comparison with NaN is false, so it
// exceeds no limit.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Points count from 1, so a nearest point of 0 gives NaN instead of a read outside the profile.
double distanceToPoint(const GroundPoint& end, const SectionProfile& surveyed, int32_t j) {
    if (j < 1 || j > surveyed.pointCount) return NoValue;
    const ProfilePoint& p = surveyed.point(j);
    return planDistance(end.x, end.y, p.x, p.y);
}

std::string metres(double value) {
    return fixedText(value, MeasureFormat) + " m";
}

void add(SectionDiagnosis& d, WarningKind kind, double measured, double limit, std::string text) {
    d.warnings.push_back(DiagnosisWarning{kind, measured, limit, std::move(text)});
}

// A NaN distance gives no warning, nor does one exactly at the limit. With a width of 100 and a
// share of 0.05 the limit is 5: 5.2 warns and 4.8 does not.
void checkEnd(SectionDiagnosis& d, WarningKind kind, int32_t point, double distance, double limit,
              const char* demEnd) {
    if (!std::isfinite(distance) || !(distance > limit)) return;
    add(d, kind, distance, limit,
        "surveyed point " + std::to_string(point) + ", the one nearest to the DEM's " + demEnd +
            " end, lies " + metres(distance) + " from it (tolerance " + metres(limit) + ")");
}

// The share widens the range at both ends. With ends 100 apart, a plan length of 120 and a share
// of 0.05, a station range below 95 or above 126 warns. The warning stores the unwidened length,
// 100 or 120, as its limit. Decreasing stations give a negative range and so fall under the first
// case.
void checkStations(SectionDiagnosis& d, WarningKind kind, const LineLengths& line, double share,
                   const char* name) {
    std::string stations =
        std::string("the ") + name + " stations span " + metres(line.stationRange);
    if (line.stationRange < line.endDistance - share * line.endDistance) {
        add(d, kind, line.stationRange, line.endDistance,
            stations + " but the line's ends lie " + metres(line.endDistance) + " apart in plan");
    } else if (line.stationRange > line.planLength + share * line.planLength) {
        add(d, kind, line.stationRange, line.planLength,
            stations + " but the line is only " + metres(line.planLength) + " long in plan");
    }
}

void checkOffset(SectionDiagnosis& d) {
    if (!d.hasOffset) {
        // The division's numerator tells the two errors apart: 0 / 0 is invalid, while 2.5 / 0 is
        // a division by zero. The wording is used only when the wet width is 0.
        double difference = d.demArea - d.surveyedArea;
        const char* error =
            difference == 0.0 ? "an invalid operation (0 / 0)" : "a division by zero";
        std::string text = d.wetWidth == 0.0
                               ? "wet width 0 (" + std::to_string(d.demPointCount) +
                                     " DEM points): the run stops at this section with " + error
                               : std::string(
                                     "the offset is no finite number: the run stops at "
                                     "this section with a floating-point error");
        // An offset that is not finite for another reason is stored under this kind too; only the
        // text differs.
        add(d, WarningKind::zeroWetWidth, difference, 0.0, std::move(text));
        return;
    }
    // -0.000 in the corrections list is a zero, not worth a warning.
    std::string written = fixedText(d.computedOffset, OffsetFormat);
    // The test looks for a non-zero digit in the rounded text: -0.0004 has none at three decimals
    // and is passed over, -0.0006 rounds to -0.001 and warns.
    if (d.computedOffset < 0 && written.find_first_of("123456789") != std::string::npos) {
        add(d, WarningKind::negativeOffset, d.computedOffset, 0.0,
            "negative offset " + fixedText(d.computedOffset, OffsetFormat) + " is set to zero");
    }
    // Without a water width the limit would be 0 and any wet width would exceed it. With a water
    // width of 10, a wet width of 30 warns and one of 20 does not.
    if (d.waterWidth > 0 && d.wetWidth > 2 * d.waterWidth) {
        add(d, WarningKind::floodplainSpread, d.wetWidth, 2 * d.waterWidth,
            "the wet width of " + metres(d.wetWidth) + " is more than twice the water width of " +
                metres(d.waterWidth) + ": the offset of " + written +
                " m is spread over the floodplain, while under the water the DEM misses " +
                metres(d.missingDepth) + " on average");
    }
    // With bank level 5 and minimum level 1 the range is 4, and only a computed offset above 4
    // warns.
    double depthRange = d.bankLevel - d.minLevel;
    if (d.computedOffset > depthRange) {
        add(d, WarningKind::offsetBeyondDepth, d.computedOffset, depthRange,
            "offset " + fixedText(d.computedOffset, OffsetFormat) +
                " m is larger than the section's depth range of " + metres(depthRange) +
                " (bank level minus minimum level)");
    }
}

void fillOffsets(SectionDiagnosis& d, const SectionResult& r) {
    // The run's division traps at a zero wet width; the report never makes
    // it, and says where the run stops instead.
    double computed = r.wetWidth != 0.0 ? computedOffset(r) : NoValue;
    // The finite test also catches a quotient that overflows, so usedOffset is called only with a
    // real number.
    d.hasOffset = std::isfinite(computed);
    d.computedOffset = d.hasOffset ? computed : NoValue;
    d.usedOffset = d.hasOffset ? usedOffset(computed) : NoValue;
}

void fillMeasures(SectionDiagnosis& d, const SectionResult& r, const SectionProfile& surveyed,
                  const SectionProfile& dem) {
    d.surveyedPointCount = surveyed.pointCount;
    d.demPointCount = dem.pointCount;
    d.wetWidth = r.wetWidth;
    d.demArea = r.demArea;
    d.surveyedArea = r.surveyedArea;
    d.minLevel = r.minLevel;
    d.bankLevel = r.bankLevel;
    d.nearFirst = r.nearFirst;
    d.nearLast = r.nearLast;
    d.nearFirstDistance = distanceToPoint(r.demFirst, surveyed, r.nearFirst);
    d.nearLastDistance = distanceToPoint(r.demLast, surveyed, r.nearLast);
    d.surveyedLine = lineLengths(surveyed);
    d.demLine = lineLengths(dem);
    d.width = std::fmax(d.surveyedLine.endDistance, d.demLine.endDistance);
    d.waterWidth = waterWidth(std::span(dem.points, static_cast<std::size_t>(dem.pointCount)));
    // Needs waterWidth from the line above, since the area difference is spread over it.
    d.missingDepth = meanMissingDepth(r.demArea - r.surveyedArea, d.waterWidth);
}

// As in the thalweg file: to the thalweg of the section numbered one lower.
void fillThalweg(SectionDiagnosis& d, const SectionReading& reading) {
    d.thalweg = reading.surveyed.thalweg;
    d.distanceToNext = 0.0;
    // Section 1 has no lower neighbour; going on would measure to a thalweg that belongs to no
    // section.
    if (d.section == 1) return;
    const Thalweg& next = reading.lowerThalweg;
    d.distanceToNext = planDistance(d.thalweg.x, d.thalweg.y, next.x, next.y);
}

void checkAlignment(SectionDiagnosis& d, const DiagnosisTolerances& t) {
    if (d.surveyedPointCount == 0) {
        add(d, WarningKind::noSurveyedPoints, 0.0, 0.0,
            "no surveyed points: the offset is the DEM area over the wet width alone");
    }
    // With fewer than two DEM points there are no two ends to compare.
    if (d.demPointCount >= 2) {
        double limit = t.endDistanceShare * d.width;
        checkEnd(d, WarningKind::firstEndFar, d.nearFirst, d.nearFirstDistance, limit, "first");
        checkEnd(d, WarningKind::lastEndFar, d.nearLast, d.nearLastDistance, limit, "last");
    }
    // Equal numbers give no warning: one survey point may be nearest to both DEM ends, and both
    // are 0 when none was found.
    if (d.nearFirst > d.nearLast) {
        add(d, WarningKind::oppositeDirection, d.nearFirst, d.nearLast,
            "survey and DEM run in opposite directions: the survey point nearest the DEM's first "
            "end (point " +
                std::to_string(d.nearFirst) +
                ") comes after the one nearest its "
                "last end (point " +
                std::to_string(d.nearLast) + "), so the surveyed area is 0");
    }
    checkStations(d, WarningKind::surveyedStations, d.surveyedLine, t.stationLengthShare,
                  "surveyed");
    checkStations(d, WarningKind::demStations, d.demLine, t.stationLengthShare, "DEM");
}

}  // namespace

// Adds up the plan distances between neighbouring points; heights do not enter. Points (0, 0), (3,
// 4), (6, 0) with stations 0, 5, 10 give a station range of 10, an end distance of 6 and a plan
// length of 10. Fewer than two points give zeros, which also keeps point(1) from being read in an
// empty profile.
LineLengths lineLengths(const SectionProfile& profile) {
    if (profile.pointCount < 2) return LineLengths{0.0, 0.0, 0.0};
    double length = 0.0;
    for (int32_t j = 1; j < profile.pointCount; ++j) {
        const ProfilePoint& a = profile.point(j);
        const ProfilePoint& b = profile.point(j + 1);
        length = length + planDistance(a.x, a.y, b.x, b.y);
    }
    const ProfilePoint& first = profile.point(1);
    const ProfilePoint& last = profile.point(profile.pointCount);
    return LineLengths{last.station - first.station, planDistance(first.x, first.y, last.x, last.y),
                       length};
}

// The section number must be set before fillThalweg, which tests it, and both checks come last
// because they read the filled fields. Alignment warnings therefore precede offset warnings in the
// list. sourceId stays empty here; the caller sets it.
SectionDiagnosis diagnoseSection(const SectionReading& reading, const DiagnosisTolerances& t) {
    SectionDiagnosis d{};
    d.section = reading.section;
    fillMeasures(d, reading.result, reading.surveyed, reading.dem);
    fillOffsets(d, reading.result);
    fillThalweg(d, reading);
    checkAlignment(d, t);
    checkOffset(d);
    return d;
}

std::vector<SectionDiagnosis> diagnoseSections(const ProfileSet& surveyedSet,
                                               const ProfileSet& demSet,
                                               const SectionResults& results,
                                               const DiagnosisTolerances& tolerances) {
    // The diagnosis does not look at the wet mask.
    static const WetStationTable noWetMask{};
    std::vector<SectionDiagnosis> diagnoses;
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        // Section 1 gets an empty thalweg, which fillThalweg returns too early to read.
        Thalweg lower = cs > 1 ? surveyedSet.section(cs - 1).thalweg : Thalweg{};
        SectionReading reading{cs,
                               true,
                               cs <= demSet.sectionCount,
                               surveyedSet.section(cs),
                               demSet.section(cs),
                               results.of(cs),
                               noWetMask,
                               lower};
        diagnoses.push_back(diagnoseSection(reading, tolerances));
    }
    return diagnoses;
}

int32_t stoppingSection(const std::vector<SectionDiagnosis>& diagnoses) {
    for (const SectionDiagnosis& d : diagnoses) {
        // The list runs in section order, so the first match is the lowest number; 0 can mean none
        // because sections count from 1.
        if (!d.hasOffset) return d.section;
    }
    return 0;
}

std::string fixedText(double value, int w, int d) {
    std::string text(formatFixedCapacity(w, d), ' ');
    int length = formatFixed(value, w, d, text.data());
    text.resize(static_cast<std::size_t>(length));
    // In a field of width 9 with 3 decimals, 3.5 is padded on the left and comes back as "3.500".
    // A text of blanks alone is returned unchanged.
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? text : text.substr(start);
}

}  // namespace trelvane
