/*
 * Prints the closing report of a successful run, from the survey through numbering, DEM, CRS and
 * profiles to the files written. printSummary sets the order and leaves the longer parts to
 * helpers that write to the same stream. It only reads the sections, so they must already hold
 * their DEM profiles, changes and warnings when it is called.
 */
#include "prepare/prepare_summary.h"

#include <cstdio>

#include "prepare/crs_choice.h"
#include "prepare/prepared_files.h"
#include "prepare/section_line.h"
#include "store/profile_store.h"

namespace trelvane::prepare {

namespace {

struct Totals {
    std::size_t surveyedPoints = 0;
    std::size_t demPoints = 0;
    std::size_t skippedNoData = 0;
    // Points into the vector given to totalsOf, so a Totals must not outlive that vector or a
    // change to its size.
    std::vector<const Section*> widened;
};

Totals totalsOf(const std::vector<Section>& sections) {
    Totals totals;
    for (const Section& section : sections) {
        totals.surveyedPoints += section.plan.size();
        totals.demPoints += section.dem.points.size();
        totals.skippedNoData += section.dem.skippedNoData;
        if (section.dem.widened) totals.widened.push_back(&section);
    }
    return totals;
}

// "a, b and c"
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last separator is " and ", the others are commas; a single item gets neither, and an
        // empty list gives empty text.
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// How the sections were numbered, and which end of the reach is section 1.
std::string numberingText(NumberingRule rule, const std::vector<Section>& sections) {
    // Stays empty without sections, which also keeps front() and back() from being called on an
    // empty vector. The first section is called section 1 outright, while the last one's number is
    // read from it.
    std::string ends;
    if (!sections.empty()) {
        ends = ": section 1 is id " + sections.front().sourceId + ", section " +
               std::to_string(sections.back().number) + " is id " + sections.back().sourceId;
    }
    switch (rule) {
        case NumberingRule::idsAsNumbers:
            return "the section ids as they stand" + ends;
        case NumberingRule::orderOfIds:
            return "in the order of the integer section ids, the smallest first" + ends;
        case NumberingRule::firstAppearance:
            // Leaves the switch for the return below it, so the function gives a text whatever the
            // value of rule.
            break;
    }
    return "in order of first appearance" + ends;
}

void printNumbering(std::ostream& out, const std::vector<Section>& sections) {
    out << "  number  points  plan length  source id\n";
    for (const Section& section : sections) {
        // Only the numbers go through the fixed buffer, which snprintf cannot overrun; the id may
        // be of any length and is streamed after it.
        char line[96];
        std::snprintf(line, sizeof line, "  %6d  %6zu  %11.3f  ", section.number,
                      section.plan.size(), planLength(section.plan));
        out << line << section.sourceId << "\n";
    }
}

void printDemProfiles(std::ostream& out, const PrepareOptions& options, const gis::RasterGrid& grid,
                      const std::vector<Section>& sections) {
    Totals totals = totalsOf(sections);
    // The same choice as in the sampling: the option if given, else the smaller cell size.
    // Sections that used another spacing are listed one by one below.
    double spacing = options.spacing.value_or(grid.smallerCellSize);
    out << "Spacing: " << threeDecimals(spacing) << " m"
        << (options.spacing ? " (--spacing)" : " (the DEM's cell size)") << "\n";
    for (const Section* section : totals.widened) {
        out << "  widened to " << threeDecimals(section->dem.spacing) << " m for "
            << sectionName(*section) << ", to keep its DEM profile within " << MaxProfilePoints
            << " points\n";
    }
    out << "DEM profiles: " << sections.size() << " sections, " << totals.demPoints << " points";
    // Shown whenever the option is on, even for 0 points, so the reader sees that skipping was
    // allowed.
    if (options.skipNoData) out << "; " << totals.skippedNoData << " on nodata cells left out";
    out << "\n";
}

// Each section's lines of one kind, under a heading with their count.
void printPerSection(std::ostream& out, const char* heading, const std::vector<Section>& sections,
                     std::vector<std::string> Section::*lines) {
    // Counts lines, not sections: two sections with 2 and 1 warnings give "Warnings: 3". With
    // none, the heading is left out as well.
    std::size_t count = 0;
    for (const Section& section : sections) count += (section.*lines).size();
    if (count == 0) return;
    out << heading << ": " << count << "\n";
    for (const Section& section : sections) {
        for (const std::string& line : section.*lines)
            out << "  " << sectionName(section) << ": " << line << "\n";
    }
}

}  // namespace

void printSummary(std::ostream& out, const PrepareOptions& options, const PrepareSummary& summary,
                  const std::vector<Section>& sections) {
    const char* shape = summary.shape == gis::SurveyShape::lines ? "3D lines" : "points";
    out << "Survey: " << summary.surveyPlace << ": " << sections.size() << " sections of " << shape
        << ", " << totalsOf(sections).surveyedPoints << " points\n";
    out << "Numbering: " << numberingText(summary.numbering, sections) << "\n";
    printNumbering(out, sections);
    const gis::RasterGrid& grid = summary.grid;
    out << "DEM: " << grid.path << ", band " << grid.band << ": " << grid.columns << " x "
        << grid.rows << " cells of " << threeDecimals(grid.smallerCellSize) << "\n";
    out << "CRS: " << crsName(summary.outputWkt) << "\n";
    for (const std::string& note : summary.notes) out << "  " << note << "\n";
    // The default is read from a fresh PrepareOptions, so this remark follows a change to it. The
    // values are compared, so an explicit --thin 0.01 is also called the default.
    out << "Thinning: surveyed sections of more than " << MaxInputPointsPerSection
        << " points, within " << threeDecimals(options.thin) << " m"
        << (options.thin == PrepareOptions().thin ? " (the default; --thin)" : " (--thin)") << "\n";
    printDemProfiles(out, options, grid, sections);
    printPerSection(out, "Changes", sections, &Section::changes);
    printPerSection(out, "Warnings", sections, &Section::warnings);
    out << "Wrote " << listed(summary.written) << " in " << options.out << "\n";
}

}  // namespace trelvane::prepare
