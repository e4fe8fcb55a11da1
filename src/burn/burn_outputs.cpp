/*
 * Turns a finished or still running burn into what is written about it: the features of three
 * vector layers and the CSV rows of the conditioned sections. The pairs' polygons are built
 * beforehand on several threads, while the sections' lines are made one by one when a layer's
 * callback is called, after waiting for that section's check where an await is given. Features
 * carry their values by position, so the functions that fill them and burnLayerSchemas must keep
 * the same order. The chainages along the thalweg are computed here as well.
 */
#include "burn/burn_outputs.h"

#include <cstdio>
#include <memory>

#include "offset/section_result.h"
#include "offset/section_walk.h"
#include "textio/csv_field.h"
#include "textio/number_conversion.h"

namespace trelvane::burn {

namespace {

using gis::AttributeType;
using gis::AttributeValue;
using gis::GeometryKind;
using gis::VectorFeature;

// The thalweg file's thalweg: the first lowest surveyed point in file order.
ProfilePoint thalwegOf(const SectionInput& section) {
    // The section must have at least one surveyed point, as front() of an empty vector is
    // undefined.
    ProfilePoint lowest = section.surveyed.front();
    for (const ProfilePoint& p : section.surveyed) {
        // Strictly lower, so that the first of equal levels stays: of 3, 1, 1 the second point is
        // taken.
        if (p.z < lowest.z) lowest = p;
    }
    return lowest;
}

std::string fixed3(double value) {
    char text[ThreeDecimalsCapacity];
    return {text, static_cast<std::size_t>(formatThreeDecimals(value, text))};
}

// The values follow the fields of "burn_pairs" in burnLayerSchemas one for one. The outline is
// held in local coordinates and goes through the record's grid to plan ones; its vertices get
// level 0.
VectorFeature pairFeature(const PairReport& pair, const BurnRecord& record) {
    VectorFeature f;
    f.vertices.reserve(pair.outline.size());
    for (const LocalPoint& p : pair.outline) {
        std::array<double, 2> plan = record.grid.toPlan(p);
        f.vertices.push_back({plan[0], plan[1], 0});
    }
    const StripEffect& e = pair.effect;
    // The mean is over the lowered cells alone, as the burn counts filled cells apart and adds no
    // lowering for them: 4 cells with a sum of 2.0 give 0.5, however many were filled. With no
    // lowered cell it is 0 instead of a division by zero.
    double mean = e.cells > 0 ? e.loweringSum / static_cast<double>(e.cells) : 0.0;
    f.values = {AttributeValue(int64_t{pair.lower}),
                AttributeValue(int64_t{pair.upper}),
                AttributeValue(record.mode),
                AttributeValue(int64_t{pair.burned ? 1 : 0}),
                AttributeValue(static_cast<int64_t>(e.cells)),
                AttributeValue(static_cast<int64_t>(e.filled)),
                AttributeValue(mean),
                AttributeValue(e.loweringMax),
                pair.warning.empty() ? AttributeValue() : AttributeValue(pair.warning)};
    return f;
}

std::vector<gis::Vertex> burnedLine(const SectionCheck& check) {
    std::vector<gis::Vertex> line;
    for (const ProfilePoint& p : check.burned) line.push_back({p.x, p.y, p.z});
    // A line needs two vertices, so a single burned point is doubled into a line of no length.
    // Without burned points the line stays empty.
    if (line.size() == 1) line.push_back(line.front());
    return line;
}

// The values follow the fields of "section_checks" one for one. An offset that the check does not
// have becomes a default-made value, not a 0 that would read as a measured offset.
VectorFeature checkFeature(const SectionInput& section, const SectionCheck& check) {
    VectorFeature f;
    f.vertices = burnedLine(check);
    f.values = {AttributeValue(int64_t{section.number}),
                AttributeValue(section.sourceId),
                AttributeValue(check.offsetBefore),
                check.offsetAfter ? AttributeValue(*check.offsetAfter) : AttributeValue(),
                AttributeValue(check.rmsUnderWater),
                AttributeValue(int64_t{check.passes ? 1 : 0}),
                check.offsetOfSurvey ? AttributeValue(*check.offsetOfSurvey) : AttributeValue()};
    return f;
}

}  // namespace

// Far from a rounding tie the fixed-point writer's digits are those of the
// exact value, which printf rounds; near one, and for zero, printf decides.
int formatThreeDecimals(double value, char* out) {
    // A negative length means that the writer left the number to printf. So 0.0625, halfway
    // between 0.062 and 0.063, is a case for the call below.
    int length = formatFixedAwayFromTies(value, 0, 3, out);
    if (length >= 0) return length;
    return std::snprintf(out, ThreeDecimalsCapacity, "%.3f", value);
}

// The thalwegs are found in parallel, each call writing only its own element; the distances are
// then summed in section order on one thread, as each chainage builds on the one before. Distances
// of 5 and 6 between three sections give 0, 5 and 11.
std::vector<double> thalwegChainages(const std::vector<SectionInput>& sections, unsigned threads) {
    std::vector<ProfilePoint> thalwegs(sections.size());
    SectionWalk(static_cast<int32_t>(sections.size()), threads).run([&](int32_t k, unsigned) {
        auto s = static_cast<std::size_t>(k - 1);
        thalwegs[s] = thalwegOf(sections[s]);
    });
    std::vector<double> chainages(sections.size(), 0.0);
    for (std::size_t s = 1; s < sections.size(); ++s) {
        const ProfilePoint& a = thalwegs[s];
        const ProfilePoint& b = thalwegs[s - 1];
        chainages[s] = chainages[s - 1] + planDistance(a.x, a.y, b.x, b.y);
    }
    return chainages;
}

// burnLayers picks these schemas by index, and the features give their values in the order of the
// fields, so a layer or field moved here must be moved there too.
std::vector<gis::LayerSchema> burnLayerSchemas() {
    return {{"burn_pairs",
             GeometryKind::polygonZ,
             {{"lower_section", AttributeType::integer},
              {"upper_section", AttributeType::integer},
              {"mode", AttributeType::text},
              {"burned", AttributeType::integer},
              {"cells_changed", AttributeType::integer},
              {"cells_filled", AttributeType::integer},
              {"mean_lowering", AttributeType::real},
              {"largest_lowering", AttributeType::real},
              {"warning", AttributeType::text}}},
            {"section_checks",
             GeometryKind::lineStringZ,
             {{"section", AttributeType::integer},
              {"source_id", AttributeType::text},
              {"offset_before", AttributeType::real},
              {"offset_after", AttributeType::real},
              {"rms_under_water", AttributeType::real},
              {"passes", AttributeType::integer},
              {"offset_of_survey", AttributeType::real}}},
            {"conditioned_sections",
             GeometryKind::lineStringZ,
             {{"section", AttributeType::integer},
              {"source_id", AttributeType::text},
              {"chainage", AttributeType::real}}}};
}

// The vector has its full size before the walk starts, so the threads fill separate elements and
// nothing is reallocated under them.
std::vector<VectorFeature> pairFeatures(const BurnRecord& record, unsigned threads) {
    std::vector<VectorFeature> pairs(record.plan.pairs.size());
    SectionWalk(static_cast<int32_t>(pairs.size()), threads).run([&](int32_t k, unsigned) {
        auto i = static_cast<std::size_t>(k - 1);
        pairs[i] = pairFeature(record.plan.pairs[i], record);
    });
    return pairs;
}

// The callbacks refer to `record`, which must therefore outlive the returned layers; the await is
// copied into them.
std::vector<gis::VectorLayer> burnLayers(const BurnRecord& record, std::vector<VectorFeature> pairs,
                                         const SectionAwait& await) {
    auto line = [&record, await](std::size_t s) {
        // The wait has to come before the first look at checks[s], which may still be being filled
        // while the layers are written. An empty await means no waiting.
        if (await) await(s);
        VectorFeature f;
        f.vertices = burnedLine(record.checks[s]);
        f.values = {AttributeValue(int64_t{record.sections[s].number}),
                    AttributeValue(record.sections[s].sourceId),
                    AttributeValue(record.chainages[s])};
        return f;
    };
    auto check = [&record, await](std::size_t s) {
        if (await) await(s);
        return checkFeature(record.sections[s], record.checks[s]);
    };
    std::vector<gis::LayerSchema> schemas = burnLayerSchemas();
    gis::VectorLayer sectionChecks{schemas[1].name, schemas[1].geometry, schemas[1].fields,
                                   record.sections.size(), check};
    gis::VectorLayer conditioned{schemas[2].name,
                                 schemas[2].geometry,
                                 schemas[2].fields,
                                 record.sections.size(),
                                 line,
                                 true};
    // Each pair's polygon is handed over as it is written, so that the
    // polygons, the largest part of the file, do not stay whole while the
    // check goes on beside the writing.
    auto given = std::make_shared<std::vector<VectorFeature>>(std::move(pairs));
    // Each polygon can be asked for only once, since the call moves it out and leaves an emptied
    // feature behind. The elements themselves stay, so indices and size hold.
    gis::VectorLayer pairLayer{schemas[0].name, schemas[0].geometry, schemas[0].fields,
                               given->size(),
                               [given](std::size_t i) { return std::move((*given)[i]); }};
    // A vector made from a braced list copies its layers with their callbacks; the shared pointer
    // lets the copies use the one set of polygons.
    return {std::move(pairLayer), std::move(sectionChecks), std::move(conditioned)};
}

const char* const ConditionedSectionsHeader = "source_id,chainage,station,x,y,level\r\n";

// Does not wait for the section's check itself: checks[s].burned must be complete before the call.
// A section without burned points gives an empty text. The columns are those of
// ConditionedSectionsHeader, with the lead, the same for the whole section, made once.
std::string conditionedSectionRows(const BurnRecord& record, std::size_t s) {
    std::string lead =
        csvField(record.sections[s].sourceId) + "," + fixed3(record.chainages[s]) + ",";
    const std::vector<ProfilePoint>& burned = record.checks[s].burned;
    // Rows of plan coordinates take some 40 characters besides the lead;
    // the room is made once, and what is left over is given back below, as
    // a section's rows are held until the CSV's writer takes them.
    std::string text;
    text.reserve(burned.size() * (lead.size() + 48));
    // Room for four numbers, the three commas between them and the line end, 5 characters besides
    // the numbers.
    char numbers[4 * ThreeDecimalsCapacity + 8];
    for (const ProfilePoint& p : burned) {
        char* at = numbers;
        for (double value : {p.station, p.x, p.y}) {
            at += formatThreeDecimals(value, at);
            *at++ = ',';
        }
        at += formatThreeDecimals(p.z, at);
        *at++ = '\r';
        *at++ = '\n';
        text += lead;
        text.append(numbers, static_cast<std::size_t>(at - numbers));
    }
    text.shrink_to_fit();
    return text;
}

}  // namespace trelvane::burn
