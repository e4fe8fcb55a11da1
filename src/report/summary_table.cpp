#include "report/summary_table.h"

#include <cmath>

#include "textio/csv_field.h"

namespace trelvane {

namespace {

std::string valueText(double value, FieldFormat format) {
    return std::isfinite(value) ? fixedText(value, format) : std::string();
}

std::string pointText(int32_t point) {
    return point == 0 ? std::string() : std::to_string(point);
}

}  // namespace

std::string warningTexts(const SectionDiagnosis& d) {
    std::string joined;
    for (const DiagnosisWarning& w : d.warnings) {
        if (!joined.empty()) joined += "; ";
        joined += w.text;
    }
    return joined;
}

const std::vector<SummaryColumn>& summaryColumns() {
    static const std::vector<SummaryColumn> columns = {
        {"section", "Section", "",
         [](const SectionDiagnosis& d) { return std::to_string(d.section); }},
        {"offset_computed", "Offset as computed", "m",
         [](const SectionDiagnosis& d) { return valueText(d.computedOffset, OffsetFormat); }},
        {"offset_used", "Offset as used", "m",
         [](const SectionDiagnosis& d) { return valueText(d.usedOffset, OffsetFormat); }},
        {"wet_width", "Wet width", "m",
         [](const SectionDiagnosis& d) { return valueText(d.wetWidth, MeasureFormat); }},
        {"dem_area", "DEM area", "m²",
         [](const SectionDiagnosis& d) { return valueText(d.demArea, MeasureFormat); }},
        {"surveyed_area", "Surveyed area", "m²",
         [](const SectionDiagnosis& d) { return valueText(d.surveyedArea, MeasureFormat); }},
        {"min_level", "Minimum level", "m",
         [](const SectionDiagnosis& d) { return valueText(d.minLevel, MeasureFormat); }},
        {"bank_level", "Bank level", "m",
         [](const SectionDiagnosis& d) { return valueText(d.bankLevel, MeasureFormat); }},
        {"near_first", "nearFirst", "",
         [](const SectionDiagnosis& d) { return pointText(d.nearFirst); }},
        {"near_first_distance", "nearFirst to DEM first", "m",
         [](const SectionDiagnosis& d) { return valueText(d.nearFirstDistance, MeasureFormat); }},
        {"near_last", "nearLast", "",
         [](const SectionDiagnosis& d) { return pointText(d.nearLast); }},
        {"near_last_distance", "nearLast to DEM last", "m",
         [](const SectionDiagnosis& d) { return valueText(d.nearLastDistance, MeasureFormat); }},
        {"thalweg_x", "Thalweg x", "m",
         [](const SectionDiagnosis& d) { return valueText(d.thalweg.x, ThalwegXyFormat); }},
        {"thalweg_y", "Thalweg y", "m",
         [](const SectionDiagnosis& d) { return valueText(d.thalweg.y, ThalwegXyFormat); }},
        {"thalweg_z", "Thalweg level", "m",
         [](const SectionDiagnosis& d) { return valueText(d.thalweg.z, ThalwegZFormat); }},
        {"distance_to_next", "Distance to next", "m",
         [](const SectionDiagnosis& d) { return valueText(d.distanceToNext, DistanceFormat); }},
    };
    return columns;
}

const char* warningLabel(WarningKind kind) {
    switch (kind) {
        case WarningKind::firstEndFar:
            return "survey start far from DEM";
        case WarningKind::lastEndFar:
            return "survey end far from DEM";
        case WarningKind::oppositeDirection:
            return "opposite directions";
        case WarningKind::surveyedStations:
            return "surveyed stations off plan length";
        case WarningKind::demStations:
            return "DEM stations off plan length";
        case WarningKind::negativeOffset:
            return "negative offset";
        case WarningKind::zeroWetWidth:
            return "zero wet width: run stops";
        case WarningKind::offsetBeyondDepth:
            return "offset beyond depth range";
        case WarningKind::noSurveyedPoints:
            return "no surveyed points";
    }
    return "";
}

std::string sectionsCsv(const std::vector<SectionDiagnosis>& diagnoses) {
    std::string csv;
    for (const SummaryColumn& column : summaryColumns()) csv += std::string(column.key) + ",";
    csv += "warnings\r\n";
    for (const SectionDiagnosis& d : diagnoses) {
        for (const SummaryColumn& column : summaryColumns()) csv += csvField(column.text(d)) + ",";
        csv += csvField(warningTexts(d)) + "\r\n";
    }
    return csv;
}

}  // namespace trelvane
