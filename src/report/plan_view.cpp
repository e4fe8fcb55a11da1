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
constexpr double BelowBox = 52;
constexpr double RightOfBox = 24;

struct Bounds {
    double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    void include(const ProfilePoint& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        xLow = std::min(xLow, p.x);
        xHigh = std::max(xHigh, p.x);
        yLow = std::min(yLow, p.y);
        yHigh = std::max(yHigh, p.y);
    }
};

struct PlanFrame {
    LinearScale x;
    LinearScale y;
    double boxWidth;
    double boxHeight;
};

// One scale for both directions, the larger extent filling its side of the box.
PlanFrame planFrame(const ProfileSet& surveyedSet, const ProfileSet& demSet) {
    Bounds b;
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        for (const ProfileSet* set : {&surveyedSet, &demSet}) {
            const SectionProfile& p = set->section(cs);
            for (int32_t j = 1; j <= p.pointCount; ++j) b.include(p.point(j));
        }
    }
    if (!(b.xLow <= b.xHigh)) b = Bounds{0, 1, 0, 1};
    Span xs = paddedSpan(b.xLow, b.xHigh, 0.04);
    Span ys = paddedSpan(b.yLow, b.yHigh, 0.04);
    double scale = std::min(BoxWidth / (xs.high - xs.low), BoxHeight / (ys.high - ys.low));
    double w = (xs.high - xs.low) * scale;
    double h = (ys.high - ys.low) * scale;
    return PlanFrame{{xs.low, xs.high, Left, Left + w}, {ys.low, ys.high, Top + h, Top}, w, h};
}

void appendAxes(std::string& svg, const PlanFrame& f) {
    double bottom = Top + f.boxHeight;
    double right = Left + f.boxWidth;
    svg += "<g class=\"grid\">";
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

void appendPlanLine(std::string& svg, const PlanFrame& f, const SectionProfile& p, const char* cls,
                    int32_t cs) {
    if (p.pointCount < 1) return;
    svg += std::string("<polyline class=\"") + cls + "\" data-section=\"" + std::to_string(cs) +
           "\" points=\"";
    for (int32_t j : stridedPoints(1, p.pointCount, PlanLinePoints)) {
        appendPoint(svg, f.x.at(p.point(j).x), f.y.at(p.point(j).y));
    }
    svg += "\"/>";
}

// The thalweg file runs from the highest section down, each line's distance
// leading to the next; the line follows the same order.
void appendThalweg(std::string& svg, const PlanFrame& f, const ProfileSet& surveyedSet) {
    std::string points;
    for (int32_t cs = surveyedSet.sectionCount; cs >= 1; --cs) {
        const SectionProfile& p = surveyedSet.section(cs);
        if (p.pointCount < 1) continue;
        appendPoint(points, f.x.at(p.thalweg.x), f.y.at(p.thalweg.y));
        svg += "<circle class=\"thalweg-point\" r=\"3\"";
        appendAttribute(svg, "cx", f.x.at(p.thalweg.x));
        appendAttribute(svg, "cy", f.y.at(p.thalweg.y));
        svg += "/>";
    }
    svg += "<polyline class=\"thalweg\" points=\"" + points + "\"/>";
}

// The number stands beyond the first surveyed point, away from the line.
void appendLabel(std::string& svg, const PlanFrame& f, const ProfileSet& surveyedSet,
                 const ProfileSet& demSet, int32_t cs) {
    const SectionProfile& s = surveyedSet.section(cs);
    const SectionProfile& p = s.pointCount >= 1 ? s : demSet.section(cs);
    if (p.pointCount < 1) return;
    double x0 = f.x.at(p.point(1).x), y0 = f.y.at(p.point(1).y);
    double x1 = f.x.at(p.point(p.pointCount).x), y1 = f.y.at(p.point(p.pointCount).y);
    double length = std::hypot(x0 - x1, y0 - y1);
    double ux = length > 0 ? (x0 - x1) / length : -1.0;
    double uy = length > 0 ? (y0 - y1) / length : 0.0;
    std::string number = std::to_string(cs);
    svg += "<a href=\"#section-" + number + "\">";
    appendText(svg, "section-label", x0 + ux * 14, y0 + uy * 14 + 4, "middle", number);
    svg += "</a>";
}

}  // namespace

std::string planView(const ProfileSet& surveyedSet, const ProfileSet& demSet) {
    PlanFrame f = planFrame(surveyedSet, demSet);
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
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        // The DEM line goes on top, dashed: it mostly lies within a metre of
        // the surveyed one.
        appendPlanLine(svg, f, surveyedSet.section(cs), "plan-surveyed", cs);
        appendPlanLine(svg, f, demSet.section(cs), "plan-dem", cs);
    }
    appendThalweg(svg, f, surveyedSet);
    for (int32_t cs = 1; cs <= surveyedSet.sectionCount; ++cs) {
        appendLabel(svg, f, surveyedSet, demSet, cs);
    }
    svg += "</svg>";
    return svg;
}

}  // namespace trelvane
