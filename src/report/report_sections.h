// What the report keeps of each section once the reading has visited it: the
// diagnosis, the lines of the GIS layers, the slot, what the plan view draws
// and the section's profile plot. This is all the report writes from, so it
// never holds a whole densified file.
//
// The GIS lines carry the points that define them: the input points, which
// are the densified points 1, 21, 41, ... (the densifier writes 20 steps per
// input segment, the first one the input point itself), and the last point
// when it is not one of them and differs from the one before it in the line.
#pragma once

#include <string>
#include <vector>

#include "gis/gpkg_writer.h"
#include "reading/run_reading.h"
#include "report/plan_view.h"
#include "report/section_diagnosis.h"
#include "results/offset_csv.h"

namespace trelvane {

struct SectionGeometry {
    std::vector<gis::Vertex> surveyedLine;
    std::vector<gis::Vertex> demLine;
    SectionSlot slot;  // cornerCount 0: none (no offset or no surveyed points)
    PlanSection plan;
    std::string plot;  // the profile plot's SVG
};

// A report of more surveyed sections than this draws each plot on the page
// when it comes into view or is chosen, from compact data (report_page.h).
constexpr int32_t InlinePlotSections = 50;

struct ReportSections {
    SectionCounts counts{};
    bool compact = false;  // more than InlinePlotSections surveyed sections
    // diagnoses[s - 1] of every surveyed section s = 1..counts.surveyed.
    std::vector<SectionDiagnosis> diagnoses;
    // geometry[s - 1] of every section s = 1..counts.visited().
    std::vector<SectionGeometry> geometry;
};

// The densified points that a GIS line of the profile carries, as above.
std::vector<gis::Vertex> inputPointLine(const SectionProfile& profile);

// A visitor that fills `sections`, one slot per section, on any thread.
SectionVisitor reportSectionVisitor(ReportSections& sections,
                                    const DiagnosisTolerances& tolerances);

}  // namespace trelvane
