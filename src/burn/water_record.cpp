/*
 * Turns water records into lines of text and back, and finds the record that belongs to a section.
 * The reader accepts only the writer's spacing and order of numbers. The lookup compares
 * coordinates exactly, which works because the text keeps every double unchanged.
 */
#include "burn/water_record.h"

#include <charconv>
#include <cmath>

#include "gis/gis_error.h"

namespace trelvane::burn {

namespace {

using gis::GisError;

// Without a precision, to_chars writes the shortest text that reads back to the same double, at
// most 24 characters, so the buffer always suffices.
void putNumber(std::string& text, double value) {
    char buffer[32];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, written.ptr);
}

// Five finite numbers separated by single spaces, nothing else.
bool readLine(const char* from, const char* to, WaterRecord& record) {
    double* numbers[5] = {&record.firstEdge[0], &record.firstEdge[1], &record.lastEdge[0],
                          &record.lastEdge[1], &record.level};
    for (int k = 0; k < 5; ++k) {
        if (k > 0) {
            if (from == to || *from != ' ') return false;
            ++from;
        }
        // from_chars skips no leading blanks, so a second space fails here. It does accept "inf"
        // and "nan", hence the finite check.
        auto parsed = std::from_chars(from, to, *numbers[k]);
        if (parsed.ec != std::errc() || !std::isfinite(*numbers[k])) return false;
        from = parsed.ptr;
    }
    return from == to;
}

}  // namespace

std::string writeWaterRecords(const std::vector<WaterRecord>& records) {
    std::string text;
    for (const WaterRecord& r : records) {
        for (double value : {r.firstEdge[0], r.firstEdge[1], r.lastEdge[0], r.lastEdge[1]}) {
            putNumber(text, value);
            text += ' ';
        }
        putNumber(text, r.level);
        text += '\n';
    }
    return text;
}

std::vector<WaterRecord> readWaterRecords(const std::string& text, const std::string& raster) {
    std::vector<WaterRecord> records;
    std::size_t start = 0;
    // A final newline leaves start at the text's size and adds no record, while an empty line in
    // between is refused.
    for (int line = 1; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        WaterRecord record;
        if (!readLine(text.data() + start, text.data() + end, record)) {
            throw GisError(raster + ": line " + std::to_string(line) + " of its metadata item " +
                           WaterRecordItem + " (domain " + WaterRecordDomain +
                           "), the water surfaces of the burn that wrote it, is not "
                           "\"x1 y1 x2 y2 level\"");
        }
        records.push_back(record);
        start = end + 1;
    }
    return records;
}

WaterRecords::WaterRecords(const std::vector<WaterRecord>& records) {
    for (const WaterRecord& r : records) {
        // A multimap, since sections may share a first edge and differ in the last.
        byFirstEdge_.emplace(Point{r.firstEdge[0], r.firstEdge[1]}, r);
    }
}

std::optional<RecordedWater> WaterRecords::find(const SectionInput& section) const {
    if (byFirstEdge_.empty()) return std::nullopt;
    std::map<Point, std::size_t> vertices;
    for (std::size_t i = 0; i < section.surveyed.size(); ++i) {
        // Where surveyed points coincide, emplace keeps the lowest index.
        vertices.emplace(Point{section.surveyed[i].x, section.surveyed[i].y}, i);
    }
    // Goes by ascending x, then y, not in survey order, so the first edge's index may exceed the
    // last's.
    for (const auto& [point, first] : vertices) {
        auto [from, to] = byFirstEdge_.equal_range(point);
        for (auto it = from; it != to; ++it) {
            auto last = vertices.find({it->second.lastEdge[0], it->second.lastEdge[1]});
            if (last != vertices.end())
                return RecordedWater{it->second.level, {first, last->second}};
        }
    }
    return std::nullopt;
}

}  // namespace trelvane::burn
