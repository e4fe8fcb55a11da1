// The water surfaces that a burn used, kept in the raster it writes.
//
// A section's water surface and water edges come from the DEM, whose
// channel stops at the water. A burned DEM has lost that surface: along a
// burned section its lowest level is the surveyed thalweg. So the burned
// raster keeps, per section, the water level and the two surveyed points
// that were its water edges, and a later burn of that raster takes them
// from there for every section whose surveyed line still holds both points:
// the same frames, so burning the burned terrain again changes nothing.
//
// The record is one metadata item of the raster, a line per section:
//     x1 y1 x2 y2 level
// the water edges' plan coordinates as the survey gives them and the water
// level, each written so that it reads back to the same double.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "burn/run_sections.h"

namespace trelvane::burn {

inline constexpr const char* WaterRecordDomain = "TRELVANE_BURN";
inline constexpr const char* WaterRecordItem = "WATER_SURFACES";

struct WaterRecord {
    std::array<double, 2> firstEdge{};
    std::array<double, 2> lastEdge{};
    double level = 0;
};

// A section's recorded water: the level, and its water edges as indices of
// the section's surveyed points.
struct RecordedWater {
    double level = 0;
    std::array<std::size_t, 2> edges{};
};

std::string writeWaterRecords(const std::vector<WaterRecord>& records);

// GisError "<raster>: ..." naming the line that does not read.
std::vector<WaterRecord> readWaterRecords(const std::string& text, const std::string& raster);

class WaterRecords {
  public:
    WaterRecords() = default;
    explicit WaterRecords(const std::vector<WaterRecord>& records);

    bool empty() const { return byFirstEdge_.empty(); }

    // The record whose two water edges are both surveyed points of the
    // section, exactly.
    std::optional<RecordedWater> find(const SectionInput& section) const;

  private:
    using Point = std::pair<double, double>;
    std::multimap<Point, WaterRecord> byFirstEdge_;
};

}  // namespace trelvane::burn
