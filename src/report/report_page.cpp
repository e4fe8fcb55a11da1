/*
 * Builds the whole HTML page as one string. reportPage writes the head and then calls the append
 * functions in page order, each adding its part to the same string. In compact mode the table
 * rows, the warning list and the figures are not written as plain HTML but handed to the packing
 * functions, with placeholders in the body and a script at the end to unpack them. Element ids,
 * data attributes and class names tie the parts together: links, style rules and the script all
 * rely on them.
 */
#include "report/report_page.h"

#include <algorithm>
#include <cmath>

#include "report/compact_page.h"
#include "report/markup.h"
#include "report/plan_view.h"
#include "report/profile_plot.h"
#include "report/summary_table.h"

namespace trelvane {

namespace {

// The class names here are those the functions below and the plots write, so rename them together.
// The two #show-diagnostic rules hide the diagnostic cells while the box is unticked; they use the
// sibling selector "~", which works just when the checkbox comes before the table and the glossary
// under the same parent.
constexpr const char* Style = R"(
body { font: 14px/1.45 system-ui, "Segoe UI", "DejaVu Sans", sans-serif; color: #1d232a;
       margin: 0 auto; padding: 16px 24px 48px; max-width: 1480px; background: #fff; }
h1 { font-size: 22px; margin: 8px 0 4px; }
h2 { font-size: 18px; margin: 28px 0 8px; border-bottom: 1px solid #d5dbe1; padding-bottom: 4px; }
nav a { margin-right: 14px; }
a { color: #1f5fa8; }
.stop { background: #fde8e6; border-left: 4px solid #c0392b; padding: 8px 12px; }
.table-wrap { overflow-x: auto; border: 1px solid #d5dbe1; }
table.summary { border-collapse: collapse; font-size: 12.5px; white-space: nowrap; }
.summary th, .summary td { padding: 3px 7px; border-bottom: 1px solid #e6eaee; text-align: right; }
.summary th { background: #f1f4f7; vertical-align: bottom; white-space: normal; min-width: 48px;
             max-width: 92px; font-weight: 600; }
.summary td.warnings { text-align: left; white-space: normal; min-width: 160px; }
.summary th.warnings { max-width: none; }
#show-diagnostic:not(:checked) ~ .table-wrap .diagnostic,
#show-diagnostic:not(:checked) ~ .glossary .diagnostic { display: none; }
.glossary { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px;
            font-size: 12.5px; margin: 10px 0 0; }
.glossary dt { font-weight: 600; }
.glossary dd { margin: 0; color: #46515c; }
.sources { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px;
           font-size: 13px; margin: 6px 0 10px; }
.sources dt { font-weight: 600; }
.sources dd { margin: 0; }
.sources code { font-size: 12px; background: #f1f4f7; padding: 0 3px; }
.summary tr.warned td { background: #fff6e0; }
.summary tr.stops td { background: #fde8e6; }
.warning-list li { margin: 2px 0; }
.legend { list-style: none; padding: 0; margin: 4px 0 8px; font-size: 13px; }
.legend li { display: inline-block; margin-right: 18px; }
.swatch { display: inline-block; width: 26px; height: 10px; margin-right: 6px; vertical-align: middle; }
.swatch.line { height: 0; border-top: 3px solid; }
.swatch.dashed { height: 0; border-top: 2px dashed; }
figure.section { margin: 18px 0 26px; }
figcaption { font-size: 13px; margin-bottom: 4px; }
figcaption .numbers { color: #46515c; }
figcaption ul { margin: 2px 0; color: #8a4b00; }
svg { display: block; background: #fff; }
svg.profile { width: 100%; max-width: 1100px; height: auto; }
svg.plan { max-width: 100%; height: auto; }
svg text { font: 12px system-ui, "DejaVu Sans", sans-serif; fill: #1d232a; }
svg .grid line { stroke: #e3e8ed; stroke-width: 1; }
svg .frame { fill: none; stroke: #8a96a3; }
svg .tick { font-size: 11px; fill: #46515c; }
svg .axis-title { font-size: 12.5px; font-weight: 600; }
svg .wet polygon { fill: #9cc8ea; fill-opacity: 0.65; stroke: none; }
svg .ground-surveyed { fill: none; stroke: #1f5fa8; stroke-width: 2; }
svg .ground-dem { fill: none; stroke: #d9822b; stroke-width: 1.6; }
svg .min-level { stroke: #5b6670; stroke-width: 1.2; stroke-dasharray: 6 4; }
svg .bank-level { stroke: #2e8b57; stroke-width: 1.2; stroke-dasharray: 6 4; }
svg .level-label { font-size: 11px; }
svg text.min-level { fill: #5b6670; stroke: none; }
svg text.bank-level { fill: #2e8b57; stroke: none; }
svg .near { fill: #fff; stroke: #1f5fa8; stroke-width: 2; }
svg .near-label { font-size: 11px; fill: #1f5fa8; }
svg .slot { fill: #f6dfbd; stroke: #8b4513; stroke-width: 2; }
svg .slot-zero { stroke: #5b6670; stroke-width: 1; }
svg .slot-label, svg .slot-note { font-size: 11.5px; fill: #8b4513; }
svg .plan-surveyed { fill: none; stroke: #1f5fa8; stroke-width: 2; }
svg .plan-dem { fill: none; stroke: #d9822b; stroke-width: 1.5; stroke-dasharray: 5 3; }
svg .thalweg { fill: none; stroke: #a3162b; stroke-width: 1.8; }
svg .thalweg-point { fill: #a3162b; }
svg .section-label { font-size: 13px; font-weight: 700; fill: #1d232a; }
@media print { .table-wrap { overflow: visible; } figure.section { break-inside: avoid; } }
)";

// Takes a fraction of one: a share of 0.05 is formatted as 5 and followed by the percent sign.
std::string percent(double share) {
    return fixedText(share * 100, 1, 0) + " %";
}

// The target is the id "section-N" that appendProfiles gives a figure, so both must keep the same
// form.
std::string sectionLink(int32_t cs) {
    std::string n = std::to_string(cs);
    return "<a href=\"#section-" + n + "\">" + n + "</a>";
}

// Where the numbers come from: the run's inputs, how prepare made them when
// it did, and this page's program and date.
void appendSources(std::string& page, const ReportInput& in) {
    page += "<dl class=\"sources\">";
    // The two names are told apart by position, surveyed points first and DEM points second; with
    // another number of entries the line is left out.
    if (in.runInputs.size() == 2) {
        page += "<dt>Run inputs</dt><dd>surveyed points <code>" + escapeHtml(in.runInputs[0]) +
                "</code>, DEM points <code>" + escapeHtml(in.runInputs[1]) + "</code></dd>";
    }
    if (!in.prepareOptions.empty()) {
        // The first entry stands right after the heading and the others follow, separated by
        // spaces, each escaped in a code element of its own so that an option's bounds stay
        // visible.
        page += "<dt>Made by</dt><dd><code>" + escapeHtml(in.prepareOptions.front()) + "</code>";
        for (std::size_t i = 1; i < in.prepareOptions.size(); ++i)
            page += " <code>" + escapeHtml(in.prepareOptions[i]) + "</code>";
        page += "</dd>";
    }
    page += "<dt>Report</dt><dd>" + escapeHtml(in.madeBy) + "</dd></dl>\n";
}

void appendIntroduction(std::string& page, const ReportInput& in) {
    // The two counts are given separately because surveyed and DEM sections need not be equal in
    // number. The prefix is free text from outside the page, so it is escaped.
    page += "<h1>Cross-section offsets</h1>\n<p>" + std::to_string(in.diagnoses.size()) +
            " surveyed sections and " + std::to_string(in.sections.counts.dem) +
            " DEM sections, read from the densified files under the output prefix &quot;" +
            escapeHtml(in.outputPrefix) +
            "&quot; and computed by the run's own steps. Lengths and levels in metres, areas in "
            "square metres. The offset is (DEM area &minus; surveyed area) / wet width; a "
            "negative one is used as 0.</p>\n";
    if (!in.crsText.empty()) page += "<p class=\"crs\">" + escapeHtml(in.crsText) + "</p>\n";
    appendSources(page, in);
    // 0 means that no section stops the run, which works because section numbers start at 1.
    int32_t stop = stoppingSection(in.diagnoses);
    if (stop != 0) {
        page += "<p class=\"stop\"><strong>The run stops at section " + sectionLink(stop) +
                ".</strong> Its DEM wet width is 0, so its offset cannot be divided out: the "
                "corrections list ends before its line, and neither the offset cross-section "
                "file nor the thalweg file is written. The sections after it are shown as they "
                "compute here, not as any file of the run holds them.</p>\n";
    }
    page +=
        "<nav><a href=\"#summary\">Summary</a><a href=\"#warnings\">Warnings</a>"
        "<a href=\"#plan\">Plan view</a><a href=\"#profiles\">Profiles</a></nav>\n";
}

// Header cells, body cells and glossary entries share this class, so one style rule hides a
// diagnostic column in all three places. A column with key "k" gets "k diagnostic" when it is
// diagnostic, else just "k".
std::string cellClass(const SummaryColumn& c) {
    return std::string(c.key) + (c.diagnostic ? " diagnostic" : "");
}

void appendGlossary(std::string& page) {
    page += "<dl class=\"glossary\">";
    for (const SummaryColumn& c : summaryColumns()) {
        // The heading goes in as HTML, here and in the table head, while the meaning is escaped as
        // plain text. A new heading therefore has to write a bare "&" or "<" as an entity.
        page += "<dt class=\"" + cellClass(c) + "\">" + c.heading + "</dt><dd class=\"" +
                cellClass(c) + "\">" + escapeHtml(c.meaning) + "</dd>";
    }
    page += "<dt>Warnings</dt><dd>what deserves a second look (see Warnings below)</dd></dl>\n";
}

// In section order; on a page of many sections, the ones that stop the run
// first, then the ones with warnings, each group in section order.
std::vector<const SectionDiagnosis*> rowOrder(const ReportInput& in) {
    // The rows point into in.diagnoses, so nothing is copied, and they are valid as long as that
    // list is unchanged.
    std::vector<const SectionDiagnosis*> rows;
    for (const SectionDiagnosis& d : in.diagnoses) rows.push_back(&d);
    if (!in.sections.compact) return rows;
    // A section without offset gets rank 0 even if it has warnings as well. With section 3
    // stopping the run and 2 and 4 warned, sections 1 to 4 come out as 3, 2, 4, 1.
    auto rank = [](const SectionDiagnosis* d) {
        return !d->hasOffset ? 0 : !d->warnings.empty() ? 1 : 2;
    };
    // The sort must be stable: ranks tie for most rows of a long table, and a plain sort could mix
    // up the section order within a group.
    std::stable_sort(
        rows.begin(), rows.end(),
        [&](const SectionDiagnosis* a, const SectionDiagnosis* b) { return rank(a) < rank(b); });
    return rows;
}

void appendSummary(std::string& page, const ReportInput& in) {
    page += "<h2 id=\"summary\">Summary</h2>\n";
    if (in.sections.compact) page += sectionFinder(static_cast<int32_t>(in.diagnoses.size()));
    // The checkbox must stay ahead of the table and the glossary and beside them, not inside a
    // wrapper, or the style rules that react to it find nothing to hide or show.
    page +=
        "<input type=\"checkbox\" id=\"show-diagnostic\">"
        "<label for=\"show-diagnostic\">show the diagnostic columns (areas, the survey points "
        "at the DEM's ends, the thalweg's position)</label>\n"
        "<div class=\"table-wrap\"><table class=\"summary\"><thead><tr>";
    for (const SummaryColumn& c : summaryColumns()) {
        page += "<th class=\"" + cellClass(c) + "\">" + c.heading;
        if (*c.unit != '\0') page += std::string(" (") + c.unit + ")";
        page += "</th>";
    }
    page += "<th class=\"warnings\">Warnings</th></tr></thead>\n<tbody>\n";
    // The rows are collected apart from the page because they end up in one of two places: in the
    // table body, or in a packed block after the table.
    std::string rows;
    for (const SectionDiagnosis* row : rowOrder(in)) {
        const SectionDiagnosis& d = *row;
        // Same precedence as the ranks in rowOrder: a stopping section that also has warnings is
        // coloured as stopping.
        const char* rowClass = !d.hasOffset          ? " class=\"stops\""
                               : !d.warnings.empty() ? " class=\"warned\""
                                                     : "";
        // The section number is kept as data on the row, so that a row can be found by section
        // whatever the order of the table.
        rows += "<tr data-section=\"" + std::to_string(d.section) + "\"" + rowClass + ">";
        for (const SummaryColumn& c : summaryColumns()) {
            // The cell shows the same column text that report_layers.cpp turns into attributes.
            // The section column alone is replaced, by a link to the section's figure.
            std::string text = escapeHtml(c.text(d));
            if (std::string_view(c.key) == "section") text = sectionLink(d.section);
            rows += "<td class=\"" + cellClass(c) + "\">" + text + "</td>";
        }
        rows += "<td class=\"warnings\">";
        // The table gives just the short label of a warning's kind; the full sentence with its
        // numbers stands in the warning list and in the figure's caption.
        for (std::size_t i = 0; i < d.warnings.size(); ++i) {
            if (i > 0) rows += ", ";
            rows += warningLabel(d.warnings[i].kind);
        }
        rows += "</td></tr>\n";
    }
    // A page of many sections unpacks its rows as it opens.
    if (!in.sections.compact) page += rows;
    page += "</tbody></table></div>\n";
    // In compact mode the table body above is left empty, and the block carries the complete rows
    // under the name "rows-data".
    if (in.sections.compact) page += packedBlock("rows-data", rows);
    appendGlossary(page);
}

void appendWarnings(std::string& page, const ReportInput& in) {
    // The limits are read from in.tolerances, so the sentence follows a change of the tolerances.
    // The wording of the rules is fixed text, though, and has to be changed by hand when the way a
    // warning is decided changes.
    page +=
        "<h2 id=\"warnings\">Warnings</h2>\n<p>A surveyed end is flagged when it lies more than " +
        percent(in.tolerances.endDistanceShare) +
        " of the section's width (the larger distance between the two ends of its DEM line "
        "and of its surveyed line) from its DEM end; "
        "a line's station range when it falls more than " +
        percent(in.tolerances.stationLengthShare) +
        " short of the plan distance between the line's ends, or exceeds the line's plan "
        "length along all its points by more than that.</p>\n";
    // One item per warning, not per section: a section with two warnings gives two items with the
    // same data-section.
    std::string items;
    for (const SectionDiagnosis& d : in.diagnoses) {
        for (const DiagnosisWarning& w : d.warnings) {
            items += "<li data-section=\"" + std::to_string(d.section) + "\">Section " +
                     sectionLink(d.section) + ": " + escapeHtml(w.text) + "</li>\n";
        }
    }
    // Without warnings a compact page gets neither the empty list nor the "warnings-data" block,
    // so a script that unpacks them has to cope with their absence.
    if (items.empty()) {
        page += "<p>No warnings.</p>\n";
    } else if (in.sections.compact) {
        // Unpacked as the page opens, like the table's rows.
        page += "<ul class=\"warning-list\" id=\"warning-list\"></ul>\n" +
                packedBlock("warnings-data", items);
    } else {
        page += "<ul class=\"warning-list\">\n" + items + "</ul>\n";
    }
}

// Copies the plans of the surveyed sections, so that entry i belongs to diagnosis i. Geometry
// beyond the last diagnosis, as when there are more DEM sections than surveyed ones, is left out
// of the plan view.
std::vector<PlanSection> planSections(const ReportSections& sections) {
    std::vector<PlanSection> plans;
    for (std::size_t i = 0; i < sections.diagnoses.size(); ++i)
        plans.push_back(sections.geometry[i].plan);
    return plans;
}

void appendPlan(std::string& page, const ReportInput& in) {
    // The legend's colours are written out here and repeat those of .plan-surveyed, .plan-dem and
    // .thalweg in Style; change them in both places.
    page +=
        "<h2 id=\"plan\">Plan view</h2>\n<ul class=\"legend\">"
        "<li><span class=\"swatch line\" style=\"border-color:#1f5fa8\"></span>surveyed line</li>"
        "<li><span class=\"swatch dashed\" style=\"border-color:#d9822b\"></span>DEM line</li>"
        "<li><span class=\"swatch line\" style=\"border-color:#a3162b\"></span>thalweg "
        "(lowest surveyed points)</li><li>numbers: sections, beside surveyed point 1</li></ul>\n";
    // The plans come from in.sections and the diagnoses from in, so the two lists must hold the
    // same sections in the same order.
    page += planView(planSections(in.sections), in.diagnoses) + "\n";
}

// Gives plain text, which figureInside escapes, so no markup may be put in here. The parts are
// built separately because the offset, the anchor and the water depth each have a case in which
// their number does not exist.
std::string captionNumbers(const SectionDiagnosis& d) {
    std::string offset = d.hasOffset ? "offset " + fixedText(d.computedOffset, OffsetFormat) +
                                           " m as computed, " +
                                           fixedText(d.usedOffset, OffsetFormat) + " m as used"
                                     : "no offset: the run stops at this section";
    // Surveyed points are numbered from 1, which leaves 0 to say that none was chosen; the DEM
    // profile then starts at station 0.
    std::string anchor = d.nearFirst == 0
                             ? "station 0 (no surveyed point was chosen)"
                             : "the station of surveyed point " + std::to_string(d.nearFirst) +
                                   ", the one nearest the DEM's first end";
    std::string water = "water width " + fixedText(d.waterWidth, MeasureFormat) + " m";
    // A missing depth that is not finite has no number to print, so that clause is dropped and the
    // water width stands alone.
    if (std::isfinite(d.missingDepth))
        water += ", under it " + fixedText(d.missingDepth, MeasureFormat) + " m missing on average";
    return offset + "; wet width " + fixedText(d.wetWidth, MeasureFormat) + " m; " + water + "; " +
           std::to_string(d.surveyedPointCount) + " surveyed and " +
           std::to_string(d.demPointCount) + " DEM points; the DEM profile's start placed at " +
           anchor;
}

// A figure's caption and plot.
std::string figureInside(const SectionDiagnosis& d, const std::string& plot) {
    // The caption text is escaped but the plot is added as it is, because it is already markup.
    // Both page modes use this same inside, so a figure reads alike whether it is packed or not.
    std::string inside = "<figcaption><strong>Section " + std::to_string(d.section) +
                         "</strong> <span class=\"numbers\">" + escapeHtml(captionNumbers(d)) +
                         "</span>";
    if (!d.warnings.empty()) {
        inside += "<ul>";
        for (const DiagnosisWarning& w : d.warnings)
            inside += "<li>" + escapeHtml(w.text) + "</li>";
        inside += "</ul>";
    }
    return inside + "</figcaption>\n" + plot;
}

void appendProfiles(std::string& page, const ReportInput& in) {
    // As in the plan view, the colours repeat those of Style: the two ground lines, the wet area,
    // the minimum and bank levels and the slot.
    page +=
        "<h2 id=\"profiles\">Profiles</h2>\n<ul class=\"legend\">"
        "<li><span class=\"swatch line\" style=\"border-color:#1f5fa8\"></span>surveyed ground</li>"
        "<li><span class=\"swatch line\" style=\"border-color:#d9822b\"></span>DEM ground</li>"
        "<li><span class=\"swatch\" style=\"background:#9cc8ea\"></span>wet DEM segments down "
        "to the minimum level (the DEM area)</li>"
        "<li><span class=\"swatch dashed\" style=\"border-color:#5b6670\"></span>minimum level</li>"
        "<li><span class=\"swatch dashed\" style=\"border-color:#2e8b57\"></span>bank level</li>"
        "<li><span class=\"swatch\" style=\"background:#f6dfbd;border:1px solid #8b4513\"></span>"
        "offset slot as in the offset cross-section file</li></ul>\n";
    std::vector<std::string> packed;
    for (const SectionDiagnosis& d : in.diagnoses) {
        // The slot's level is the used offset below zero, in the same digits as the bottom_level
        // attribute of the slots layer. It is empty for a section without offset, which has no
        // slot.
        std::string slotLevel = d.hasOffset ? fixedText(-d.usedOffset, SlotLevelFormat) : "";
        // The plot is found by section number, where the plan view goes by position. Both agree as
        // long as diagnosis i has section number i + 1: section 3 takes geometry[2].
        std::string inside =
            figureInside(d, in.sections.geometry[static_cast<std::size_t>(d.section - 1)].plot);
        if (in.sections.compact) {
            // The placeholder goes into the page now and the contents into packed, so both lists
            // run in section order and the first packed entry belongs to the first placeholder.
            page += figurePlaceholder(d.section, slotLevel);
            packed.push_back(std::move(inside));
            continue;
        }
        page += "<figure class=\"section\" id=\"section-" + std::to_string(d.section) + "\"";
        // The attribute is left out, not written empty, when there is no slot level, so its
        // presence tells that the section has an offset.
        if (!slotLevel.empty()) page += " data-slot-level=\"" + slotLevel + "\"";
        page += ">" + inside + "\n</figure>\n";
    }
    if (in.sections.compact) {
        page += "<noscript><p>The profiles are drawn by the page's script.</p></noscript>\n";
        // The packed figures and the script follow the last placeholder, so that the elements they
        // fill are already in the document when the script is reached. The noscript line above
        // tells a reader without scripts why the figures are empty.
        page += plotBlocks(packed, in.threads) + compactPageScript();
    }
}

}  // namespace

std::string reportPage(const ReportInput& in) {
    // The compact style comes after Style, so its rules win over equally specific ones before it.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Cross-section offsets: " +
        std::to_string(in.diagnoses.size()) + " sections</title>\n<style>" + Style +
        (in.sections.compact ? compactPageStyle() : "") + "</style>\n</head>\n<body>\n";
    // This order fixes the order of the page. Profiles must stay last: in compact mode they end
    // with the script, which has to come after the packed rows and warnings of the earlier parts.
    appendIntroduction(page, in);
    appendSummary(page, in);
    appendWarnings(page, in);
    appendPlan(page, in);
    appendProfiles(page, in);
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace trelvane
