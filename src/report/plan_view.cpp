/*
 * Draws the plan of the sections as one SVG string. planSection first reduces the two lines of a
 * section to their extent, thinned points and label ends, so planView needs no full profiles.
 * planView then fits a frame around all extents and passes it to each drawing step, which maps
 * metres to pixels through the frame's two scales. SVG paints later elements over earlier ones, so
 * the order of the steps sets what lies on top: grid, section lines, thalweg, numbers. A section's
 * number is its index in the vector plus one.
 */
#include "report/plan_view.h"

#include <algorithm>
#include <cmath>

#include "report/markup.h"
#include "report/plot_geometry.h"
#include "report/section_diagnosis.h"

namespace trelvane {

namespace {

constexpr double BoxWidth = 900;
constexpr double BoxHeight = 720;
constexpr double Left = 96;
constexpr double Top = 14;
// Room for the tick labels, 16 pixels below the box, and the axis title, 40 pixels below it.
constexpr double BelowBox = 52;
constexpr double RightOfBox = 24;

// Starts inverted, low at +infinity and high at -infinity, so the first finite point sets all four
// limits and xLow > xHigh means that nothing was included.
struct Bounds {
    double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    void include(const ProfilePoint& p) {
        // A point counts with both coordinates or not at all; one infinite value would leave no
        // usable scale.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        xLow = std::min(xLow, p.x);
        xHigh = std::max(xHigh, p.x);
        yLow = std::min(yLow, p.y);
        yHigh = std::max(yHigh, p.y);
    }
    void include(const PlanSection& s) {
        if (!(s.xLow <= s.xHigh)) return;
        xLow = std::min(xLow, s.xLow);
        xHigh = std::max(xHigh, s.xHigh);
        yLow = std::min(yLow, s.yLow);
        yHigh = std::max(yHigh, s.yHigh);
    }
};

// The two scales and the size in pixels of the box they map onto. The box is at most BoxWidth by
// BoxHeight and shrinks to the shape of the data.
struct PlanFrame {
    LinearScale x;
    LinearScale y;
    double boxWidth;
    double boxHeight;
};

// One scale for both directions, the larger extent filling its side of the box.
PlanFrame planFrame(const std::vector<PlanSection>& sections) {
    Bounds b;
    for (const PlanSection& s : sections) b.include(s);
    // Without any finite point the frame covers a unit square, so the axes can still be drawn.
    if (!(b.xLow <= b.xHigh)) b = Bounds{0, 1, 0, 1};
    Span xs = paddedSpan(b.xLow, b.xHigh, 0.04);
    Span ys = paddedSpan(b.yLow, b.yHigh, 0.04);
    // The smaller ratio wins, so both directions fit. An extent of 1000 m by 400 m is padded to
    // 1080 by 432; the ratios are 900/1080 = 0.83 and 720/432 = 1.67, and at 0.83 pixels per metre
    // the box is 900 by 360.
    double scale = std::min(BoxWidth / (xs.high - xs.low), BoxHeight / (ys.high - ys.low));
    double w = (xs.high - xs.low) * scale;
    double h = (ys.high - ys.low) * scale;
    // The y scale runs from the bottom of the box up to Top, because page coordinates grow
    // downwards while northing grows upwards.
    return PlanFrame{{xs.low, xs.high, Left, Left + w}, {ys.low, ys.high, Top + h, Top}, w, h};
}

void appendAxes(std::string& svg, const PlanFrame& f) {
    double bottom = Top + f.boxHeight;
    double right = Left + f.boxWidth;
    svg += "<g class=\"grid\">";
    // The number of steps follows the box size, about 110 pixels for each easting step and 60 for
    // each northing step, but at least 2 are asked for in a narrow box. A box 900 wide asks for at
    // most 8.
    AxisTicks xt = axisTicks(f.x.dataLow, f.x.dataHigh, std::max(2, int(f.boxWidth / 110)));
    for (double v : xt.values) {
        appendLine(svg, "", f.x.at(v), Top, f.x.at(v), bottom);
        appendText(svg, "tick", f.x.at(v), bottom + 16, "middle", fixedText(v, 1, xt.decimals));
    }
    AxisTicks yt = axisTicks(f.y.dataLow, f.y.dataHigh, std::max(2, int(f.boxHeight / 60)));
    for (double v : yt.values) {
        appendLine(svg, "", Left, f.y.at(v), right, f.y.at(v));
        appendText(svg, "tick", Left - 6, f.y.at(v) + 4, "end", fixedText(v, 1, yt.decimals));
    }
    svg += "</g><rect class=\"frame\"";
    appendAttribute(svg, "x", Left);
    appendAttribute(svg, "y", Top);
    appendAttribute(svg, "width", f.boxWidth);
    appendAttribute(svg, "height", f.boxHeight);
    svg += "/>";
    appendText(svg, "axis-title", Left + f.boxWidth / 2, bottom + 40, "middle", "Easting (m)");
    svg += "<text class=\"axis-title\" text-anchor=\"middle\" transform=\"translate(16 ";
    appendCoordinate(svg, Top + f.boxHeight / 2);
    svg += ") rotate(-90)\">Northing (m)</text>";
}

void appendPlanLine(std::string& svg, const PlanFrame& f, const std::vector<PlanXY>& line,
                    const char* cls, int32_t cs) {
    // A section without points on this line gets no element.
    if (line.empty()) return;
    svg += std::string("<polyline class=\"") + cls + "\" data-section=\"" + std::to_string(cs) +
           "\" points=\"";
    for (const PlanXY& p : line) appendPoint(svg, f.x.at(p.x), f.y.at(p.y));
    svg += "\"/>";
}

// The thalweg file runs from the highest section down, each line's distance
// leading to the next; the line follows the same order.
void appendThalweg(std::string& svg, const PlanFrame& f,
                   const std::vector<SectionDiagnosis>& diagnoses) {
    // The points are gathered apart from svg because the circles are written to svg in the same
    // loop; the line follows them as one element.
    std::string points;
    bool dots = diagnoses.size() <= MaxPlanLabels;
    for (auto d = diagnoses.rbegin(); d != diagnoses.rend(); ++d) {
        // A section without surveyed points is skipped, and the line runs straight between its
        // neighbours.
        if (d->surveyedPointCount < 1) continue;
        appendPoint(points, f.x.at(d->thalweg.x), f.y.at(d->thalweg.y));
        if (!dots) continue;
        svg += "<circle class=\"thalweg-point\" r=\"3\"";
        appendAttribute(svg, "cx", f.x.at(d->thalweg.x));
        appendAttribute(svg, "cy", f.y.at(d->thalweg.y));
        svg += "/>";
    }
    svg += "<polyline class=\"thalweg\" points=\"" + points + "\"/>";
}

// The number stands beyond the first surveyed point, away from the line.
void appendLabel(std::string& svg, const PlanFrame& f, const PlanSection& s, int32_t cs) {
    if (!s.labelled) return;
    double x0 = f.x.at(s.labelFirst.x), y0 = f.y.at(s.labelFirst.y);
    double x1 = f.x.at(s.labelLast.x), y1 = f.y.at(s.labelLast.y);
    double length = std::hypot(x0 - x1, y0 - y1);
    // (ux, uy) is the unit vector from the last point towards the first. With the first at (200,
    // 100) and the last at (500, 100) it is (-1, 0), and the number goes to x = 186, y = 104. When
    // both ends fall on the same spot there is no direction, and the number goes to the left.
    double ux = length > 0 ? (x0 - x1) / length : -1.0;
    double uy = length > 0 ? (y0 - y1) / length : 0.0;
    std::string number = std::to_string(cs);
    svg += "<a href=\"#section-" + number + "\">";
    appendText(svg, "section-label", x0 + ux * 14, y0 + uy * 14 + 4, "middle", number);
    svg += "</a>";
}

std::vector<PlanXY> planLine(const SectionProfile& p, int32_t linePoints) {
    std::vector<PlanXY> line;
    if (p.pointCount < 1) return line;
    for (int32_t j : stridedPoints(1, p.pointCount, linePoints))
        line.push_back({p.point(j).x, p.point(j).y});
    return line;
}

// The step between numbered sections: 1 up to MaxPlanLabels sections.
std::size_t labelStep(std::size_t sections) {
    // Tries 1, 2, 5, 10, 20, 50 and so on until 40 steps reach the number of sections. For 100
    // sections, 40 and 80 are too few and 200 is enough, so the step is 5.
    for (std::size_t power = 1;; power *= 10) {
        for (std::size_t step : {power, 2 * power, 5 * power}) {
            if (sections <= MaxPlanLabels * step) return step;
        }
    }
}

bool labelled(int32_t section, std::size_t step) {
    // Section 1 is added to the multiples of the step: with step 5 the numbers are 1, 5, 10, 15.
    return static_cast<std::size_t>(section) % step == 0 || section == 1;
}

}  // namespace

PlanSection planSection(const SectionProfile& surveyed, const SectionProfile& dem,
                        int32_t linePoints) {
    Bounds b;
    // The extent comes from the full lines, before thinning, so it also covers points that are not
    // drawn.
    for (const SectionProfile* p : {&surveyed, &dem})
        for (int32_t j = 1; j <= p->pointCount; ++j) b.include(p->point(j));
    PlanSection s{
        b.xLow, b.xHigh, b.yLow, b.yHigh, planLine(surveyed, linePoints), planLine(dem, linePoints),
        false,  {},      {}};
    // The label ends are the true first and last points of the chosen line. If neither line has
    // points, labelled stays false and appendLabel draws nothing.
    const SectionProfile& labelled = surveyed.pointCount >= 1 ? surveyed : dem;
    if (labelled.pointCount >= 1) {
        s.labelled = true;
        s.labelFirst = {labelled.point(1).x, labelled.point(1).y};
        s.labelLast = {labelled.point(labelled.pointCount).x,
                       labelled.point(labelled.pointCount).y};
    }
    return s;
}

std::string planView(const std::vector<PlanSection>& sections,
                     const std::vector<SectionDiagnosis>& diagnoses) {
    PlanFrame f = planFrame(sections);
    // The drawing keeps its own size, so a narrow reach is not blown up to
    // the page's width with its text.
    double width = Left + f.boxWidth + RightOfBox;
    double height = Top + f.boxHeight + BelowBox;
    std::string svg = "<svg class=\"plan\"";
    appendAttribute(svg, "width", width);
    appendAttribute(svg, "height", height);
    svg += " viewBox=\"0 0 ";
    appendCoordinate(svg, width);
    svg += ' ';
    appendCoordinate(svg, height);
    svg += "\" role=\"img\" aria-label=\"Plan view of the cross-section lines\">";
    appendAxes(svg, f);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The DEM line goes on top, dashed: it mostly lies within a metre of
        // the surveyed one.
        auto cs = static_cast<int32_t>(i + 1);
        appendPlanLine(svg, f, sections[i].surveyed, "plan-surveyed", cs);
        appendPlanLine(svg, f, sections[i].dem, "plan-dem", cs);
    }
    appendThalweg(svg, f, diagnoses);
    // Numbers are drawn in a loop of their own after all lines, so that no later section's line
    // covers them.
    std::size_t step = labelStep(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (labelled(static_cast<int32_t>(i + 1), step))
            appendLabel(svg, f, sections[i], static_cast<int32_t>(i + 1));
    }
    svg += "</svg>";
    return svg;
}

}  // namespace trelvane
