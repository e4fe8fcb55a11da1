// The GeoPackage writer on layers of a burn's size: 2000 sections as lines
// of 1000 vertices in two layers written beside each other, and 2000
// polygons between them, on large pages. Side by side: the spatial indexes
// built by GDAL, which reads every geometry back when the file closes, and
// by the writer from the vertices it holds. The counter gives the features
// written per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gis/gpkg_writer.h"

namespace trelvane::gis {
namespace {

constexpr std::size_t Sections = 2000;
constexpr std::size_t VerticesPerLine = 1000;

// Section s, across a valley that runs north, 5 m after the one before.
std::vector<Vertex> sectionLine(std::size_t s) {
    std::vector<Vertex> line(VerticesPerLine);
    const double y = 5190000 + 5.0 * static_cast<double>(s);
    for (std::size_t i = 0; i < VerticesPerLine; ++i) {
        const double x = 1503700 + 0.3 * static_cast<double>(i) + 40 * std::sin(y / 300);
        line[i] = {x, y + 0.01 * static_cast<double>(i), 20 + std::cos(x / 50)};
    }
    return line;
}

std::vector<VectorLayer> burnSizedLayers() {
    std::vector<AttributeField> fields = {{"section", AttributeType::integer}};
    auto line = [](std::size_t s) {
        return VectorFeature{sectionLine(s), {AttributeValue(static_cast<int64_t>(s))}};
    };
    auto pair = [](std::size_t s) {
        std::vector<Vertex> lower = sectionLine(s), upper = sectionLine(s + 1);
        return VectorFeature{{lower.front(), lower.back(), upper.back(), upper.front()},
                             {AttributeValue(static_cast<int64_t>(s))}};
    };
    std::vector<VectorLayer> layers = {
        {"pairs", GeometryKind::polygonZ, fields, Sections - 1, pair},
        {"checks", GeometryKind::lineStringZ, fields, Sections, line},
        {"sections", GeometryKind::lineStringZ, fields, Sections, line},
    };
    layers[2].besidePrevious = true;
    return layers;
}

void writeBurnSized(benchmark::State& state, bool indexFromVertices) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gpkg-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "burn.gpkg").string();
    const std::vector<VectorLayer> layers = burnSizedLayers();
    for (auto _ : state)
        writeGeoPackage(path, layers, "", {},
                        {.largePages = true, .indexFromVertices = indexFromVertices});
    state.counters["features/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * (3 * Sections - 1)), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}

void BM_GeoPackageIndexedByGdal(benchmark::State& state) {
    writeBurnSized(state, false);
}

void BM_GeoPackageIndexedByTheWriter(benchmark::State& state) {
    writeBurnSized(state, true);
}

BENCHMARK(BM_GeoPackageIndexedByGdal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeoPackageIndexedByTheWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trelvane::gis
