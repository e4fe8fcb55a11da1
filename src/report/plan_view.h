// The plan view: every surveyed and DEM cross-section line, the thalweg line
// through the sections' lowest surveyed points, and the section numbers, at
// one scale for easting and northing (north up).
#pragma once

#include <string>
#include <vector>

#include "report/section_diagnosis.h"
#include "store/profile_store.h"

namespace trelvane {

// Plan lines are drawn with at most this many points each, a plan of many
// sections with CompactPlanLinePoints; cross-section lines are nearly straight.
constexpr int32_t PlanLinePoints = 64;
constexpr int32_t CompactPlanLinePoints = 8;

struct PlanXY {
    double x;
    double y;
};

// What the plan view draws of one section, taken from its two lines.
struct PlanSection {
    // The plan extent of every finite point of both lines; xLow > xHigh when
    // there is none.
    double xLow, xHigh, yLow, yHigh;
    std::vector<PlanXY> surveyed;  // at most PlanLinePoints of each line
    std::vector<PlanXY> dem;
    // The ends of the surveyed line, or of the DEM line when the surveyed one
    // has no points: the label stands beyond the first.
    bool labelled;
    PlanXY labelFirst;
    PlanXY labelLast;
};

PlanSection planSection(const SectionProfile& surveyed, const SectionProfile& dem,
                        int32_t linePoints = PlanLinePoints);

// An <svg> element of sections 1..sections.size() (sections[s - 1] and
// diagnoses[s - 1] of section s); each section number links to its profile
// (#section-N). Sections without surveyed points have no thalweg and are left
// out of the thalweg line. Of more than MaxPlanLabels sections, every k-th
// is numbered (k of 1, 2 or 5 times a power of ten, the smallest that keeps
// the labels within MaxPlanLabels, and section 1), and the thalweg is drawn
// as its line alone, without a dot per section.
constexpr std::size_t MaxPlanLabels = 40;
std::string planView(const std::vector<PlanSection>& sections,
                     const std::vector<SectionDiagnosis>& diagnoses);

}  // namespace trelvane
