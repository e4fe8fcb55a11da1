/*
 * Turns the diagnoses of the surveyed sections into text through one shared table of columns. Each
 * column pairs its descriptions with a function that formats one value of a diagnosis, so the CSV
 * writer needs no knowledge of single fields: it walks the table once for the header and once more
 * for every row. The warnings stand outside the table and are added by hand as the last field.
 * Values that do not exist become empty texts before they reach the CSV.
 */
#include "report/summary_table.h"

#include <cmath>

#include "textio/csv_field.h"

namespace trelvane {

namespace {

// Gives the number at the decimals of the format, or an empty text for NaN and the infinities. A
// NaN, such as meanMissingDepth gives for a water width of 0, therefore becomes an empty field and
// never the word "nan".
std::string valueText(double value, FieldFormat format) {
    return std::isfinite(value) ? fixedText(value, format) : std::string();
}

// Points are numbered from 1, so 0 is free to mean that no point was chosen; it gives an empty
// text, while 7 gives "7".
std::string pointText(int32_t point) {
    return point == 0 ? std::string() : std::to_string(point);
}

}  // namespace

// Keeps the order of d.warnings and adds no separator at either end: the texts "a", "b" and "c"
// give "a; b; c", and a section without warnings gives an empty text.
std::string warningTexts(const SectionDiagnosis& d) {
    std::string joined;
    for (const DiagnosisWarning& w : d.warnings) {
        // The separator depends on the text joined so far, not on the position in the list, so
        // nothing is put before the first sentence.
        if (!joined.empty()) joined += "; ";
        joined += w.text;
    }
    return joined;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The order of the entries is the order of the CSV's columns: moving an entry moves its
// header and its values together. Of an entry, sectionsCsv uses only the key and the text
// function, so a changed heading, unit or meaning leaves the CSV as it is.
const std::vector<SummaryColumn>& summaryColumns() {
    using D = const SectionDiagnosis&;
    // The two flags in each entry are diagnostic and then isText. Both are bool, so the compiler
    // accepts them swapped. The lambdas must capture nothing, since only then do they convert to
    // the plain function pointer that SummaryColumn holds.
    static const std::vector<SummaryColumn> columns = {
        {"section", "Section", "", "the section's number in the run's files", false, false,
         [](D d) { return std::to_string(d.section); }},
        {"source_id", "Survey id", "",
         "the section's id in the survey, from section_index.csv (empty without it)", false, true,
         [](D d) { return d.sourceId; }},
        {"offset_computed", "Offset as computed", "m",
         "the mean depth by which the DEM ground stands above the surveyed ground over the wet "
         "width: (DEM area - surveyed area) / wet width, as in the corrections list",
         false, false, [](D d) { return valueText(d.computedOffset, OffsetFormat); }},
        {"offset_used", "Offset used (slot depth)", "m",
         "the offset as the offset cross-section file cuts it into the DEM, a negative one as 0",
         false, false, [](D d) { return valueText(d.usedOffset, OffsetFormat); }},
        {"water_width", "Water width", "m",
         "the DEM profile's stretch within 5 cm of its lowest level: the DEM's water surface",
         false, false, [](D d) { return valueText(d.waterWidth, MeasureFormat); }},
        {"wet_width", "Wet width", "m",
         "the DEM profile's stretch below its higher end, over which the run spreads the offset; "
         "much wider than the water where the DEM's higher end stands on the floodplain",
         false, false, [](D d) { return valueText(d.wetWidth, MeasureFormat); }},
        {"missing_depth", "Mean missing depth under the water", "m",
         "the area that the DEM misses (DEM area - surveyed area) over the water width: how "
         "much deeper the survey lies under the DEM's water surface on average",
         false, false, [](D d) { return valueText(d.missingDepth, MeasureFormat); }},
        {"dem_area", "DEM area", "m²",
         "the area between the DEM ground and the lowest level over the wet width", true, false,
         [](D d) { return valueText(d.demArea, MeasureFormat); }},
        {"surveyed_area", "Surveyed area", "m²",
         "the area between the surveyed ground and the lowest level under the same wet part", true,
         false, [](D d) { return valueText(d.surveyedArea, MeasureFormat); }},
        {"min_level", "Lowest level", "m",
         "the lowest level of the section, surveyed or DEM: the floor of both areas", false, false,
         [](D d) { return valueText(d.minLevel, MeasureFormat); }},
        {"bank_level", "Bank level", "m", "the higher of the DEM profile's two ends", false, false,
         [](D d) { return valueText(d.bankLevel, MeasureFormat); }},
        {"near_first", "Survey point at the DEM's first end", "",
         "the surveyed point nearest the DEM's first end, where the run lines the two profiles "
         "up",
         true, false, [](D d) { return pointText(d.nearFirst); }},
        {"near_first_distance", "Its distance from that end", "m",
         "the plan distance of that surveyed point from the DEM's first end", true, false,
         [](D d) { return valueText(d.nearFirstDistance, MeasureFormat); }},
        {"near_last", "Survey point at the DEM's last end", "",
         "the surveyed point nearest the DEM's last end", true, false,
         [](D d) { return pointText(d.nearLast); }},
        {"near_last_distance", "Its distance from that end", "m",
         "the plan distance of that surveyed point from the DEM's last end", true, false,
         [](D d) { return valueText(d.nearLastDistance, MeasureFormat); }},
        {"thalweg_x", "Thalweg x", "m", "the easting of the lowest surveyed point", true, false,
         [](D d) { return valueText(d.thalweg.x, ThalwegXyFormat); }},
        {"thalweg_y", "Thalweg y", "m", "the northing of the lowest surveyed point", true, false,
         [](D d) { return valueText(d.thalweg.y, ThalwegXyFormat); }},
        {"thalweg_z", "Thalweg level", "m", "the level of the lowest surveyed point", false, false,
         [](D d) { return valueText(d.thalweg.z, ThalwegZFormat); }},
        {"distance_to_next", "Distance to the next section down", "m",
         "the plan distance between the thalwegs of this section and the one numbered one lower, "
         "as in the thalweg file",
         false, false, [](D d) { return valueText(d.distanceToNext, DistanceFormat); }},
    };
    return columns;
}

// The switch has no default on purpose of checking: a compiler that warns about unhandled
// enumerators can then point at a kind that was added without a label. The labels are string
// literals, so the returned pointer stays valid for the whole program.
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
        case WarningKind::floodplainSpread:
            return "offset spread over the floodplain";
    }
    // Reached only by a value that matches none of the cases; the empty label keeps the result a
    // valid string and not a null pointer.
    return "";
}

// Writes the rows in the order of the given list, without sorting. An empty list gives the header
// line alone.
std::string sectionsCsv(const std::vector<SectionDiagnosis>& diagnoses) {
    std::string csv;
    // The keys go out without csvField, so a key must hold no comma, quote or line break. Each key
    // is followed by a comma because the warnings header always comes after the last of them.
    for (const SummaryColumn& column : summaryColumns()) csv += std::string(column.key) + ",";
    csv += "warnings\r\n";
    for (const SectionDiagnosis& d : diagnoses) {
        // The same table in the same order as for the header keeps each value under its key. An
        // empty value still gets its comma, so the later fields do not shift.
        for (const SummaryColumn& column : summaryColumns()) csv += csvField(column.text(d)) + ",";
        // The sentences are joined first and passed through csvField as one text, so however many
        // warnings a section has, they fill a single field.
        csv += csvField(warningTexts(d)) + "\r\n";
    }
    return csv;
}

}  // namespace trelvane
