/*
 * Gathers what the report keeps of each section as the reading visits it. The visitor's start
 * sizes the result vectors from the section counts; each visit then diagnoses a surveyed section
 * and stores the lines, slot, plan and plot made from its reading. A visit writes only the
 * elements at its own section number, so after start the visits can come in any order.
 */
#include "report/report_sections.h"

#include "offset/offsets.h"
#include "pointfiles/densify_steps.h"
#include "report/markup.h"
#include "report/profile_plot.h"

namespace trelvane {

namespace {

gis::Vertex vertexOf(const ProfilePoint& p) {
    return {p.x, p.y, p.z};
}

// Height counts too: a last point at the same plan position but another z stays in the line.
bool sameVertex(const gis::Vertex& a, const gis::Vertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void fillGeometry(SectionGeometry& g, const SectionReading& reading, const SectionDiagnosis* d,
                  bool compact) {
    g.surveyedLine = inputPointLine(reading.surveyed);
    g.demLine = inputPointLine(reading.dem);
    g.slot = SectionSlot{};
    g.plot.clear();
    // A section outside the surveyed list has no diagnosis and keeps only its lines, with slot and
    // plot empty.
    if (d == nullptr) return;
    if (d->hasOffset && d->surveyedPointCount > 0)
        g.slot = sectionSlot(reading.surveyed, d->usedOffset);
    g.plan = planSection(reading.surveyed, reading.dem,
                         compact ? CompactPlanLinePoints : PlanLinePoints);
    g.plot = profilePlot(*d, reading.surveyed, reading.dem, reading.wetTable,
                         compact ? CompactPlotBuckets : PlotBuckets);
    // Plots packed for a page of many sections keep whole pixels.
    if (compact) g.plot = wholePixelCoordinates(g.plot);
}

}  // namespace

std::vector<gis::Vertex> inputPointLine(const SectionProfile& profile) {
    std::vector<gis::Vertex> line;
    if (profile.pointCount < 2) return line;
    line.reserve(static_cast<std::size_t>(profile.pointCount / DensifySteps + 2));
    for (int32_t j = 1; j <= profile.pointCount; j += DensifySteps)
        line.push_back(vertexOf(profile.point(j)));
    gis::Vertex last = vertexOf(profile.point(profile.pointCount));
    // With 45 points the loop takes 1, 21 and 41, and 44 % 20 = 4 adds point 45; with 41 points
    // the remainder is 0, as the loop already took the last.
    if ((profile.pointCount - 1) % DensifySteps != 0 && !sameVertex(line.back(), last))
        line.push_back(last);
    // A line needs two vertices: a section whose points all lie on one spot
    // keeps its first and last.
    if (line.size() < 2) line.push_back(last);
    return line;
}

SectionVisitor reportSectionVisitor(ReportSections& sections,
                                    const DiagnosisTolerances& tolerances) {
    SectionVisitor visitor;
    visitor.start = [&sections](const SectionCounts& counts) {
        sections.counts = counts;
        sections.compact = counts.surveyed > InlinePlotSections;
        sections.diagnoses.assign(static_cast<std::size_t>(counts.surveyed), SectionDiagnosis{});
        sections.geometry.assign(static_cast<std::size_t>(counts.visited()), SectionGeometry{});
    };
    // The tolerances are copied because the visitor outlives this call; sections is held by
    // reference and must outlive the visitor.
    visitor.visit = [&sections, tolerances](const SectionReading& reading) {
        auto slot = static_cast<std::size_t>(reading.section - 1);
        const SectionDiagnosis* d = nullptr;
        // diagnoses has counts.surveyed elements, so a section beyond them must not index it.
        if (reading.surveyedListed) {
            sections.diagnoses[slot] = diagnoseSection(reading, tolerances);
            d = &sections.diagnoses[slot];
        }
        fillGeometry(sections.geometry[slot], reading, d, sections.compact);
    };
    return visitor;
}

}  // namespace trelvane
