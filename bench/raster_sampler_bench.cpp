// The DEM sampler at the size of a real survey: 2000 lines of 500 points on a
// tiled Float32 GeoTIFF of 10000 x 10000 cells (400 MB of cells), made once
// per process in a temporary folder. The counters give the points sampled
// per second, the blocks read, and the process's peak resident memory, which
// stays far below the raster's size since only the cache of blocks holds
// cells. The raster is written by a child process, so that the memory of
// writing it does not count in this process's peak.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_srs_api.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gis/block_cache.h"
#include "gis/gdal_registration.h"
#include "gis/raster_sampler.h"

namespace trelvane::gis {
namespace {

constexpr int Side = 10000;
constexpr int Tile = 256;
constexpr double CellSize = 1.0;
constexpr double West = 1500000;
constexpr double North = 5200000;
constexpr int Lines = 2000;
constexpr int PointsPerLine = 500;

// Hills of a few metres on a gentle slope, cut by a valley that meanders
// down the raster.
float surface(int column, int row) {
    const double x = column * CellSize;
    const double y = row * CellSize;
    const double valleyCentre = 5000 + 1500 * std::sin(y / 1700);
    const double across = (x - valleyCentre) / 80;
    return static_cast<float>(120 - 0.004 * y + 4 * std::sin(x / 310) * std::cos(y / 470) -
                              9 * std::exp(-across * across));
}

void writeTiledRaster(const std::string& path) {
    gis::registerGdal();
    const char* options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "BIGTIFF=IF_SAFER",
                             nullptr};
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), Side, Side, 1,
                                      GDT_Float32, const_cast<char**>(options));
    if (dataset == nullptr) std::_Exit(1);
    double geoTransform[6] = {West, CellSize, 0, North, 0, -CellSize};
    GDALSetGeoTransform(dataset, geoTransform);
    GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
    std::vector<float> cells(static_cast<std::size_t>(Tile) * Tile);
    for (int top = 0; top < Side; top += Tile) {
        for (int left = 0; left < Side; left += Tile) {
            const int width = std::min(Tile, Side - left);
            const int height = std::min(Tile, Side - top);
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    cells[static_cast<std::size_t>(r * width + c)] = surface(left + c, top + r);
            if (GDALRasterIO(band, GF_Write, left, top, width, height, cells.data(), width, height,
                             GDT_Float32, 0, 0) != CE_None)
                std::_Exit(1);
        }
        GDALFlushCache(dataset);
    }
    GDALClose(dataset);
}

// The raster, made once by a child process and removed when the process ends.
struct BenchRaster {
    std::filesystem::path folder;
    std::string path;

    BenchRaster() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelvane-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        path = (folder / "dem.tif").string();
        const pid_t child = ::fork();
        if (child == 0) {
            writeTiledRaster(path);
            std::_Exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            throw std::runtime_error("cannot write the benchmark raster " + path);
    }
    ~BenchRaster() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const std::string& benchRaster() {
    static const BenchRaster raster;
    return raster.path;
}

// Lines of 500 points `step` cells apart at random places and bearings, kept
// inside the raster: step 1 is a cross-section sampled at the cell size,
// step 19 a line that crosses the whole raster.
std::vector<PlanPoint> surveyLines(double step) {
    std::mt19937_64 random(2000);
    const double length = (PointsPerLine - 1) * step * CellSize;
    std::uniform_real_distribution<double> bearing(0, 2 * 3.14159265358979323846);
    std::vector<PlanPoint> points;
    points.reserve(static_cast<std::size_t>(Lines) * PointsPerLine);
    for (int line = 0; line < Lines; ++line) {
        const double angle = bearing(random);
        const double dx = std::cos(angle);
        const double dy = std::sin(angle);
        const double margin = 1 + length / 2 * 1.0001;
        std::uniform_real_distribution<double> east(margin, Side * CellSize - margin);
        const double cx = West + east(random);
        const double cy = North - east(random);
        for (int i = 0; i < PointsPerLine; ++i) {
            const double s = i * step * CellSize - length / 2;
            points.push_back({cx + s * dx, cy + s * dy});
        }
    }
    return points;
}

long peakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void sampleSurveyLines(benchmark::State& state) {
    const std::string& path = benchRaster();
    const std::vector<PlanPoint> points = surveyLines(static_cast<double>(state.range(0)));
    std::size_t reads = 0;
    double sum = 0;
    for (auto _ : state) {
        RasterSampler sampler(path, 1);
        for (std::size_t first = 0; first < points.size(); first += PointsPerLine) {
            const auto line = std::span(points).subspan(first, PointsPerLine);
            for (const Sample& sample : sampler.sample(line)) sum += sample.level;
        }
        reads = sampler.cache().blockReads();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
    state.counters["blockReads"] = static_cast<double>(reads);
    state.counters["peakRssMiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
    state.counters["rasterMiB"] = Side * double(Side) * sizeof(float) / (1 << 20);
}
BENCHMARK(sampleSurveyLines)
    ->Name("RasterSampler, 2000 lines of 500 points on 10000 x 10000 Float32 cells, step in cells")
    ->Arg(1)
    ->Arg(19)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace trelvane::gis
