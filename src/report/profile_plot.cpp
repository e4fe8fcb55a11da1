/*
 * Draws one section as an SVG string: a ground panel with both profiles, and below it a strip with
 * the slot. frameOf first scans all points and levels to fix three scales, and every later step
 * maps its data through them. The station scale is shared, so the slot stands right under the
 * surveyed points it spans. placedDemStation gives the DEM's position both to the scan and to the
 * drawing, which keeps the DEM inside the panel. Elements are appended from back to front, since
 * SVG paints in document order.
 */
#include "report/profile_plot.h"

#include <algorithm>
#include <cmath>

#include "report/markup.h"
#include "report/plot_geometry.h"
#include "results/offset_csv.h"

namespace trelvane {

namespace {

// Page layout of one plot, in pixels: the ground panel above the slot strip.
constexpr double Width = 960;
// Leaves 58 pixels below the slot strip for its station ticks and the axis title.
constexpr double Height = 490;
constexpr double Left = 78;
constexpr double Right = Width - 104;  // the level labels stand right of the panel
constexpr double GroundTop = 14;
constexpr double GroundBottom = 300;
// The gap of 46 pixels under the ground panel holds that panel's station ticks, written 16 pixels
// below it.
constexpr double SlotTop = 346;
constexpr double SlotBottom = 432;

// The mappings from data to pixels. Both level scales have their low end at the larger page
// coordinate, so higher levels stand higher on the page.
struct Frame {
    LinearScale station;
    LinearScale level;
    LinearScale slotLevel;
};

// Starts inverted and stays empty until a finite value is included; NaN and infinities are passed
// over, so one bad point does not spoil the axis.
struct Range {
    double low = INFINITY;
    double high = -INFINITY;
    void include(double v) {
        if (!std::isfinite(v)) return;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    bool empty() const { return !(low <= high); }
};

std::string tickText(double value, int decimals) {
    return fixedText(value, 1, decimals);
}

Frame frameOf(const SectionDiagnosis& d, const SectionProfile& surveyed,
              const SectionProfile& dem) {
    Range stations, levels;
    for (int32_t j = 1; j <= surveyed.pointCount; ++j) {
        stations.include(surveyed.point(j).station);
        levels.include(surveyed.point(j).z);
    }
    for (int32_t j = 1; j <= dem.pointCount; ++j) {
        // The DEM counts at its placed stations, not its own, because it can reach beyond the
        // surveyed line at either end.
        stations.include(placedDemStation(surveyed, dem, d.nearFirst, j));
        levels.include(dem.point(j).z);
    }
    // The two levels may lie outside the ground's range, and their lines must still fall inside
    // the panel.
    levels.include(d.minLevel);
    levels.include(d.bankLevel);
    // A range without any finite value becomes 0 to 1, so that the scales stay finite and the
    // panel can be drawn.
    if (stations.empty()) stations = Range{0.0, 1.0};
    if (levels.empty()) levels = Range{0.0, 1.0};
    Span s = paddedSpan(stations.low, stations.high, 0.02);
    Span z = paddedSpan(levels.low, levels.high, 0.08);
    // The strip reaches a little below the slot's bottom and above its rim;
    // a slot of depth 0 still gets a strip 5 cm deep.
    double depth = std::isfinite(d.usedOffset) ? std::max(d.usedOffset, 0.05) : 0.05;
    // For a used offset of 0.2 the strip runs from -0.27 to 0.07. Level 0 then stands at y = 363.7
    // and the slot's bottom at y = 414.3, between the strip's edges at 346 and 432.
    return Frame{{s.low, s.high, Left, Right},
                 {z.low, z.high, GroundBottom, GroundTop},
                 {-depth * 1.35, depth * 0.35, SlotBottom, SlotTop}};
}

// Draws the grid, tick labels and border of either panel. It comes before the panel's lines so
// that they are painted over the grid.
void appendPanel(std::string& svg, const LinearScale& x, const LinearScale& y, double top,
                 double bottom) {
    svg += "<g class=\"grid\">";
    // The ground panel is 286 pixels high and gets up to 8 level steps; the slot strip, 86 pixels
    // high, gets up to 3.
    AxisTicks yTicks = axisTicks(y.dataLow, y.dataHigh, bottom - top > 150 ? 8 : 3);
    for (double v : yTicks.values) {
        appendLine(svg, "", Left, y.at(v), Right, y.at(v));
        appendText(svg, "tick", Left - 6, y.at(v) + 4, "end", tickText(v, yTicks.decimals));
    }
    AxisTicks xTicks = axisTicks(x.dataLow, x.dataHigh, 12);
    for (double v : xTicks.values) {
        appendLine(svg, "", x.at(v), top, x.at(v), bottom);
        appendText(svg, "tick", x.at(v), bottom + 16, "middle", tickText(v, xTicks.decimals));
    }
    svg += "</g><rect class=\"frame\"";
    appendAttribute(svg, "x", Left);
    appendAttribute(svg, "y", top);
    appendAttribute(svg, "width", Right - Left);
    appendAttribute(svg, "height", bottom - top);
    svg += "/>";
}

// The label has two rows, the name and 13 pixels below it the value. nameOffset moves both: with
// -17 they stand 17 and 4 pixels above the line, with 13 they stand 13 and 26 below it.
void appendLevelLine(std::string& svg, const Frame& f, double level, const char* cls,
                     const char* name, double nameOffset) {
    double y = f.level.at(level);
    appendLine(svg, cls, Left, y, Right, y);
    std::string labelClass = std::string("level-label ") + cls;
    appendText(svg, labelClass, Right + 6, y + nameOffset, "start", name);
    appendText(svg, labelClass, Right + 6, y + nameOffset + 13, "start",
               fixedText(level, MeasureFormat) + " m");
}

// A run of wet DEM segments j..k covers points j..k + 1 and is shaded as one
// polygon down to the minimum level: the trapezoids that make the DEM area.
void appendWetShading(std::string& svg, const Frame& f, const SectionDiagnosis& d,
                      const SectionProfile& surveyed, const SectionProfile& dem,
                      const WetStationTable& table, int32_t plotBuckets) {
    // n points make n - 1 segments, and the table must have an entry for each of them. With fewer
    // than two points the loop does not run, so the division by segments below is never by zero.
    int32_t segments = dem.pointCount - 1;
    auto level = [&](int32_t j) { return dem.point(j).z; };
    auto x = [&](int32_t j) {
        return f.station.at(placedDemStation(surveyed, dem, d.nearFirst, j));
    };
    svg += "<g class=\"wet\">";
    for (int32_t j = 1; j <= segments; ++j) {
        if (table.entry(j).wetFlag == 0.0) continue;
        // Extends the run to the last wet segment in a row, k. The bound is tested first, so no
        // entry past the last segment is read.
        int32_t k = j;
        while (k < segments && table.entry(k + 1).wetFlag != 0.0) ++k;
        // The run gets its share of the buckets by length: 333 of 999 segments get 40 of 120. A
        // short run would get 0, which decimatedPoints takes as no thinning, so at least 1 is
        // passed. The product is formed in 64 bits so that it cannot overflow.
        auto buckets = static_cast<int32_t>(int64_t{plotBuckets} * (k - j + 1) / segments);
        svg += "<polygon points=\"";
        // The outline goes up from the minimum level at the run's first point, along the ground
        // and back down at its last point; the polygon closes itself along the minimum level.
        appendPoint(svg, x(j), f.level.at(d.minLevel));
        for (int32_t p : decimatedPoints(j, k + 1, level, std::max(buckets, 1))) {
            appendPoint(svg, x(p), f.level.at(dem.point(p).z));
        }
        appendPoint(svg, x(k + 1), f.level.at(d.minLevel));
        svg += "\"/>";
        // Continues after the run; the next segment is dry or past the end.
        j = k;
    }
    svg += "</g>";
}

// stationOf gives the station of a point number, so the same code draws the surveyed line at its
// own stations and the DEM at its placed ones. Points are thinned by level, and a profile without
// points gets no element.
template <typename StationOf>
void appendGround(std::string& svg, const Frame& f, const SectionProfile& profile, const char* cls,
                  int32_t buckets, StationOf stationOf) {
    if (profile.pointCount < 1) return;
    auto level = [&](int32_t j) { return profile.point(j).z; };
    svg += std::string("<polyline class=\"") + cls + "\" points=\"";
    for (int32_t j : decimatedPoints(1, profile.pointCount, level, buckets)) {
        appendPoint(svg, f.station.at(stationOf(j)), f.level.at(profile.point(j).z));
    }
    svg += "\"/>";
}

void appendNearMark(std::string& svg, const Frame& f, const SectionProfile& surveyed, int32_t point,
                    const char* name) {
    // A number outside the surveyed points means that there is no point to mark, and nothing is
    // drawn.
    if (point < 1 || point > surveyed.pointCount) return;
    double x = f.station.at(surveyed.point(point).station);
    double y = f.level.at(surveyed.point(point).z);
    svg += "<circle class=\"near\" r=\"4\"";
    appendAttribute(svg, "cx", x);
    appendAttribute(svg, "cy", y);
    svg += "/>";
    // The label leans into the panel, so that neither end's label runs over
    // the frame or the level labels beside it.
    bool leftHalf = x < (Left + Right) / 2;
    // The panel's middle is at x = 467. A mark at x = 100 has its label start at 96 and run right;
    // one at x = 800 has it end at 804.
    appendText(svg, "near-label", leftHalf ? x - 4 : x + 4, y - 9, leftHalf ? "start" : "end",
               "point " + std::to_string(point) + " " + name);
}

// The slot exactly as the offset cross-section file holds it: point 1 at the
// rim level and at minus the offset, then the last point at minus the offset
// and at the rim level; a one-point section has the first two only.
void appendSlot(std::string& svg, const Frame& f, const SectionDiagnosis& d,
                const SectionProfile& surveyed) {
    // The strip and its zero line are drawn in every case, so a section without a slot keeps the
    // same layout and shows a note in the strip's middle.
    appendPanel(svg, f.station, f.slotLevel, SlotTop, SlotBottom);
    appendLine(svg, "slot-zero", Left, f.slotLevel.at(0.0), Right, f.slotLevel.at(0.0));
    if (!d.hasOffset || surveyed.pointCount < 1) {
        appendText(svg, "slot-note", (Left + Right) / 2, (SlotTop + SlotBottom) / 2, "middle",
                   d.hasOffset ? "no surveyed points: the section has no slot"
                               : "the run stops at this section: no slot is written");
        return;
    }
    double bottom = -d.usedOffset;
    double first = surveyed.point(1).station;
    double last = surveyed.point(surveyed.pointCount).station;
    svg += "<polyline class=\"slot\" points=\"";
    appendPoint(svg, f.station.at(first), f.slotLevel.at(SlotRimLevel));
    appendPoint(svg, f.station.at(first), f.slotLevel.at(bottom));
    // With one point the first and last stations are the same, and the slot is a single vertical
    // line from the rim to the bottom.
    if (surveyed.pointCount > 1) {
        appendPoint(svg, f.station.at(last), f.slotLevel.at(bottom));
        appendPoint(svg, f.station.at(last), f.slotLevel.at(SlotRimLevel));
    }
    svg += "\"/>";
    // The label is centred between the slot's ends, 15 pixels below its bottom line.
    appendText(svg, "slot-label", f.station.at((first + last) / 2), f.slotLevel.at(bottom) + 15,
               "middle",
               "slot level " + fixedText(bottom, SlotLevelFormat) + " m from point 1 to point " +
                   std::to_string(surveyed.pointCount));
}

void appendAxisTitles(std::string& svg) {
    appendText(svg, "axis-title", (Left + Right) / 2, Height - 8, "middle",
               "Station along the surveyed line (m)");
    // Each title is moved to the middle of its panel, y = 157 for the ground and y = 389 for the
    // slot, and then turned about that spot, so that it reads upwards and stays centred.
    for (auto [middle, title] : {std::pair{(GroundTop + GroundBottom) / 2, "Level (m)"},
                                 std::pair{(SlotTop + SlotBottom) / 2, "Slot (m)"}}) {
        svg += "<text class=\"axis-title\" text-anchor=\"middle\" transform=\"translate(18 ";
        appendCoordinate(svg, middle);
        svg += std::string(") rotate(-90)\">") + title + "</text>";
    }
}

}  // namespace

// Shifts the DEM's stations so that its point 1 falls on the anchor, keeping the distances. With
// the anchor at 12.0 and DEM point 1 at 3.0, a DEM point at 7.5 is placed at 16.5. If nearFirst is
// not a surveyed point, the DEM starts at station 0. The DEM must have at least one point, as
// point 1 is read each time.
double placedDemStation(const SectionProfile& surveyed, const SectionProfile& dem,
                        int32_t nearFirst, int32_t demPoint) {
    double anchor = nearFirst >= 1 && nearFirst <= surveyed.pointCount
                        ? surveyed.point(nearFirst).station
                        : 0.0;
    return anchor + (dem.point(demPoint).station - dem.point(1).station);
}

std::string profilePlot(const SectionDiagnosis& d, const SectionProfile& surveyed,
                        const SectionProfile& dem, const WetStationTable& wetTable,
                        int32_t buckets) {
    Frame f = frameOf(d, surveyed, dem);
    std::string number = std::to_string(d.section);
    std::string svg = "<svg class=\"profile\" data-section=\"" + number + "\" viewBox=\"0 0 " +
                      std::to_string(static_cast<int>(Width)) + " " +
                      std::to_string(static_cast<int>(Height)) + "\"" +
                      " role=\"img\" aria-label=\"Ground profiles of section " + number + "\">";
    appendPanel(svg, f.station, f.level, GroundTop, GroundBottom);
    // The shading comes before the level and ground lines, so that they stay visible on top of it.
    appendWetShading(svg, f, d, surveyed, dem, wetTable, buckets);
    // The bank's label stands above its line and the minimum's below, so the
    // two never overlap, however close the levels are.
    appendLevelLine(svg, f, d.bankLevel, "bank-level", "bank level", -17);
    appendLevelLine(svg, f, d.minLevel, "min-level", "minimum level", 13);
    appendGround(svg, f, dem, "ground-dem", buckets,
                 [&](int32_t j) { return placedDemStation(surveyed, dem, d.nearFirst, j); });
    // The surveyed ground follows the DEM and covers it where the two coincide; the near marks
    // then lie on top of both.
    appendGround(svg, f, surveyed, "ground-surveyed", buckets,
                 [&](int32_t j) { return surveyed.point(j).station; });
    appendNearMark(svg, f, surveyed, d.nearFirst, "at the DEM's first end");
    appendNearMark(svg, f, surveyed, d.nearLast, "at the DEM's last end");
    appendSlot(svg, f, d, surveyed);
    appendAxisTitles(svg);
    svg += "</svg>";
    return svg;
}

}  // namespace trelvane
