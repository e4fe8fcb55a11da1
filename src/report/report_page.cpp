#include "report/report_page.h"

#include <cmath>

#include "report/markup.h"
#include "report/plan_view.h"
#include "report/profile_plot.h"
#include "report/summary_table.h"

namespace trelvane {

namespace {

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
.summary th { background: #f1f4f7; vertical-align: bottom; white-space: normal; min-width: 52px; }
.summary td.warnings { text-align: left; white-space: normal; min-width: 130px; }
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

std::string percent(double share) {
    return fixedText(share * 100, 1, 0) + " %";
}

std::string sectionLink(int32_t cs) {
    std::string n = std::to_string(cs);
    return "<a href=\"#section-" + n + "\">" + n + "</a>";
}

void appendIntroduction(std::string& page, const ReportInput& in) {
    page += "<h1>Cross-section offsets</h1>\n<p>" + std::to_string(in.diagnoses.size()) +
            " surveyed sections and " + std::to_string(in.sections.counts.dem) +
            " DEM sections, read from the densified files under the output prefix &quot;" +
            escapeHtml(in.outputPrefix) +
            "&quot; and computed by the run's own steps. Lengths and levels in metres, areas in "
            "square metres. The offset is (DEM area &minus; surveyed area) / wet width; a "
            "negative one is used as 0.</p>\n";
    if (!in.crsText.empty()) page += "<p class=\"crs\">" + escapeHtml(in.crsText) + "</p>\n";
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

void appendSummary(std::string& page, const ReportInput& in) {
    page +=
        "<h2 id=\"summary\">Summary</h2>\n<div class=\"table-wrap\"><table class=\"summary\">"
        "<thead><tr>";
    for (const SummaryColumn& c : summaryColumns()) {
        page += std::string("<th>") + c.heading;
        if (*c.unit != '\0') page += std::string(" (") + c.unit + ")";
        page += "</th>";
    }
    page += "<th>Warnings</th></tr></thead>\n<tbody>\n";
    for (const SectionDiagnosis& d : in.diagnoses) {
        const char* rowClass = !d.hasOffset          ? " class=\"stops\""
                               : !d.warnings.empty() ? " class=\"warned\""
                                                     : "";
        page += "<tr data-section=\"" + std::to_string(d.section) + "\"" + rowClass + ">";
        for (const SummaryColumn& c : summaryColumns()) {
            std::string text = escapeHtml(c.text(d));
            if (std::string_view(c.key) == "section") text = sectionLink(d.section);
            page += std::string("<td class=\"") + c.key + "\">" + text + "</td>";
        }
        page += "<td class=\"warnings\">";
        for (std::size_t i = 0; i < d.warnings.size(); ++i) {
            if (i > 0) page += ", ";
            page += warningLabel(d.warnings[i].kind);
        }
        page += "</td></tr>\n";
    }
    page += "</tbody></table></div>\n";
}

void appendWarnings(std::string& page, const ReportInput& in) {
    page +=
        "<h2 id=\"warnings\">Warnings</h2>\n<p>A surveyed end is flagged when it lies more than " +
        percent(in.tolerances.endDistanceShare) +
        " of the section's width (the larger distance between the two ends of its DEM line "
        "and of its surveyed line) from its DEM end; "
        "a line's station range when it falls more than " +
        percent(in.tolerances.stationLengthShare) +
        " short of the plan distance between the line's ends, or exceeds the line's plan "
        "length along all its points by more than that.</p>\n";
    std::string items;
    for (const SectionDiagnosis& d : in.diagnoses) {
        for (const DiagnosisWarning& w : d.warnings) {
            items += "<li data-section=\"" + std::to_string(d.section) + "\">Section " +
                     sectionLink(d.section) + ": " + escapeHtml(w.text) + "</li>\n";
        }
    }
    page += items.empty() ? "<p>No warnings.</p>\n"
                          : "<ul class=\"warning-list\">\n" + items + "</ul>\n";
}

std::vector<PlanSection> planSections(const ReportSections& sections) {
    std::vector<PlanSection> plans;
    for (std::size_t i = 0; i < sections.diagnoses.size(); ++i)
        plans.push_back(sections.geometry[i].plan);
    return plans;
}

void appendPlan(std::string& page, const ReportInput& in) {
    page +=
        "<h2 id=\"plan\">Plan view</h2>\n<ul class=\"legend\">"
        "<li><span class=\"swatch line\" style=\"border-color:#1f5fa8\"></span>surveyed line</li>"
        "<li><span class=\"swatch dashed\" style=\"border-color:#d9822b\"></span>DEM line</li>"
        "<li><span class=\"swatch line\" style=\"border-color:#a3162b\"></span>thalweg "
        "(lowest surveyed points)</li><li>numbers: sections, beside surveyed point 1</li></ul>\n";
    page += planView(planSections(in.sections), in.diagnoses) + "\n";
}

std::string captionNumbers(const SectionDiagnosis& d) {
    std::string offset = d.hasOffset ? "offset " + fixedText(d.computedOffset, OffsetFormat) +
                                           " m as computed, " +
                                           fixedText(d.usedOffset, OffsetFormat) + " m as used"
                                     : "no offset: the run stops at this section";
    std::string anchor =
        d.nearFirst == 0 ? "station 0 (no surveyed point was chosen)"
                         : "the station of surveyed point nearFirst " + std::to_string(d.nearFirst);
    return offset + "; wet width " + fixedText(d.wetWidth, MeasureFormat) + " m; " +
           std::to_string(d.surveyedPointCount) + " surveyed and " +
           std::to_string(d.demPointCount) + " DEM points; DEM point 1 placed on " + anchor;
}

void appendProfiles(std::string& page, const ReportInput& in) {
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
    for (const SectionDiagnosis& d : in.diagnoses) {
        std::string n = std::to_string(d.section);
        page += "<figure class=\"section\" id=\"section-" + n + "\"";
        if (d.hasOffset)
            page += " data-slot-level=\"" + fixedText(-d.usedOffset, SlotLevelFormat) + "\"";
        page += "><figcaption><strong>Section " + n + "</strong> <span class=\"numbers\">" +
                escapeHtml(captionNumbers(d)) + "</span>";
        if (!d.warnings.empty()) {
            page += "<ul>";
            for (const DiagnosisWarning& w : d.warnings)
                page += "<li>" + escapeHtml(w.text) + "</li>";
            page += "</ul>";
        }
        page += "</figcaption>\n";
        page += in.sections.geometry[static_cast<std::size_t>(d.section - 1)].plot;
        page += "\n</figure>\n";
    }
}

}  // namespace

std::string reportPage(const ReportInput& in) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Cross-section offsets: " +
        std::to_string(in.diagnoses.size()) + " sections</title>\n<style>" + Style +
        "</style>\n</head>\n<body>\n";
    appendIntroduction(page, in);
    appendSummary(page, in);
    appendWarnings(page, in);
    appendPlan(page, in);
    appendProfiles(page, in);
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace trelvane
