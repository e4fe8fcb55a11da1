/*
 * Describes the report's results as five vector layers for the GeoPackage. A layer holds its
 * fields, a feature count and a callback that builds feature i when asked, so geometry is not
 * gathered here. The callbacks refer to the caller's ReportSections, which must outlive the layers
 * and stay unchanged until they are written. Numbers are first formatted as text and then parsed
 * back by attributeOfText, which is what keeps the attributes equal to the printed digits.
 */
#include "report/report_layers.h"

#include <charconv>
#include <cmath>

#include "gis/gis_error.h"
#include "report/summary_table.h"
#include "results/offset_csv.h"

namespace trelvane {

namespace {

using gis::AttributeField;
using gis::AttributeType;
using gis::AttributeValue;
using gis::GeometryKind;
using gis::VectorFeature;
using gis::VectorLayer;
using gis::Vertex;

template <typename Number>
AttributeValue parsedNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that does not fit and still reports success, so "12
    // m" would give 12; comparing stop with the end refuses such text.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        throw gis::GisError("the value \"" + text + "\" of the summary is not a number");
    return value;
}

// A value in the digits with which a run's file writes it; null for none.
AttributeValue runDigits(double value, FieldFormat format) {
    if (!std::isfinite(value)) return std::monostate{};
    // Going through the text drops the digits that the file does not show: with three decimals,
    // 0.45149 becomes "0.451" and then the real 0.451.
    return attributeOfText(fixedText(value, format), AttributeType::real);
}

AttributeType columnType(const SummaryColumn& column) {
    if (column.isText) return AttributeType::text;
    // An empty unit marks a count or a number of a section, so a new measured column needs a unit
    // or its decimals will fail to parse as an integer.
    return *column.unit == '\0' ? AttributeType::integer : AttributeType::real;
}

VectorLayer sectionsLayer(const ReportSections& sections) {
    const std::vector<SectionDiagnosis>& diagnoses = sections.diagnoses;
    std::vector<AttributeField> fields;
    for (const SummaryColumn& column : summaryColumns())
        fields.push_back({column.key, columnType(column)});
    fields.push_back({"warnings", AttributeType::text});
    // Values must be pushed in the order of the fields above: the summary columns first, then the
    // warnings. Entry i of geometry and of diagnoses must be the same section.
    auto feature = [&sections](std::size_t i) {
        const SectionDiagnosis& d = sections.diagnoses[i];
        VectorFeature f{sections.geometry[i].surveyedLine, {}};
        for (const SummaryColumn& column : summaryColumns())
            f.values.push_back(attributeOfText(column.text(d), columnType(column)));
        f.values.push_back(attributeOfText(warningTexts(d), AttributeType::text));
        return f;
    };
    return {"sections", GeometryKind::lineStringZ, fields, diagnoses.size(), feature};
}

VectorLayer demProfilesLayer(const ReportSections& sections) {
    auto feature = [&sections](std::size_t i) {
        // Section numbers start at 1, so feature 0 is section 1. The count comes from the DEM
        // sections, which may differ in number from the surveyed ones; geometry needs an entry for
        // each of them.
        int32_t section = static_cast<int32_t>(i) + 1;
        return VectorFeature{sections.geometry[i].demLine, {int64_t{section}}};
    };
    return {"dem_profiles",
            GeometryKind::lineStringZ,
            {{"section", AttributeType::integer}},
            static_cast<std::size_t>(sections.counts.dem),
            feature};
}

bool hasThalweg(const SectionDiagnosis& d) {
    return d.surveyedPointCount > 0;
}

VectorLayer thalwegLayer(const std::vector<SectionDiagnosis>& diagnoses) {
    auto feature = [&diagnoses](std::size_t) {
        VectorFeature f;
        for (auto d = diagnoses.rbegin(); d != diagnoses.rend(); ++d)
            if (hasThalweg(*d)) f.vertices.push_back({d->thalweg.x, d->thalweg.y, d->thalweg.z});
        // A single point makes no line; the layer's one feature then stays, without vertices.
        if (f.vertices.size() < 2) f.vertices.clear();
        return f;
    };
    return {"thalweg", GeometryKind::lineStringZ, {}, 1, feature};
}

VectorLayer thalwegPointsLayer(const std::vector<SectionDiagnosis>& diagnoses) {
    // From the highest section down, as the thalweg file lists them.
    auto feature = [&diagnoses](std::size_t i) {
        // Reverses the index: of 5 diagnoses, feature 0 reads entry 4 and feature 4 reads entry 0.
        const SectionDiagnosis& d = diagnoses[diagnoses.size() - 1 - i];
        VectorFeature f;
        if (hasThalweg(d)) f.vertices.push_back({d.thalweg.x, d.thalweg.y, d.thalweg.z});
        f.values = {int64_t{d.section}, runDigits(d.thalweg.z, ThalwegZFormat),
                    runDigits(d.distanceToNext, DistanceFormat)};
        return f;
    };
    return {"thalweg_points",
            GeometryKind::pointZ,
            {{"section", AttributeType::integer},
             {"level", AttributeType::real},
             {"distance_to_next", AttributeType::real}},
            diagnoses.size(),
            feature};
}

VectorLayer slotsLayer(const ReportSections& sections) {
    // Maps feature numbers to sections that have a slot. If just entries 1 and 3 have corners,
    // slotted is {1, 3} and feature 1 reads entry 3. The callback keeps its own copy, since this
    // vector ends with the function.
    std::vector<std::size_t> slotted;
    for (std::size_t i = 0; i < sections.diagnoses.size(); ++i)
        if (sections.geometry[i].slot.cornerCount > 0) slotted.push_back(i);
    auto feature = [&sections, slotted](std::size_t i) {
        const SectionDiagnosis& d = sections.diagnoses[slotted[i]];
        const SectionSlot& slot = sections.geometry[slotted[i]].slot;
        VectorFeature f;
        for (int32_t k = 0; k < slot.cornerCount; ++k)
            f.vertices.push_back({slot.corners[k].x, slot.corners[k].y, slot.corners[k].level});
        f.values = {int64_t{d.section}, runDigits(-d.usedOffset, SlotLevelFormat)};
        return f;
    };
    return {"slots",
            GeometryKind::lineStringZ,
            {{"section", AttributeType::integer}, {"bottom_level", AttributeType::real}},
            slotted.size(),
            feature};
}

}  // namespace

AttributeValue attributeOfText(const std::string& text, AttributeType type) {
    // Tested before the type, so an empty text column gives null too, not an empty string.
    if (text.empty()) return std::monostate{};
    switch (type) {
        case AttributeType::integer:
            return parsedNumber<int64_t>(text);
        case AttributeType::real:
            return parsedNumber<double>(text);
        case AttributeType::text:
            break;
    }
    return text;
}

std::vector<VectorLayer> reportLayers(const ReportSections& sections) {
    return {sectionsLayer(sections), demProfilesLayer(sections), thalwegLayer(sections.diagnoses),
            thalwegPointsLayer(sections.diagnoses), slotsLayer(sections)};
}

}  // namespace trelvane
