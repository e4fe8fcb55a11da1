/*
 * Builds the one valley that the tests share, runs the trelvane-prepare binary and reads back what
 * it wrote. Survey and DEM take their levels from the same valleyGround, so the ground differs
 * only where the DEM is filled to the water level. A test that needs another DEM changes a copy of
 * valleyRaster and writes it itself.
 */
#include "prepare/prepare_fixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace trelvane::testing {

namespace fs = std::filesystem;

// The pieces meet without a step: 15 m off the middle both give 13, and 18 m off the bank reaches
// 16.
double valleyGround(double x) {
    double across = std::fabs(x - 500050);
    if (across <= 15) return 10 + 0.2 * across;
    return std::min(13 + (across - 15), 16.0);
}

std::vector<gis::SurveySection> valleySections() {
    std::vector<gis::SurveySection> sections;
    for (auto [id, y] : {std::pair{"XS-B", 6100040.0}, std::pair{"XS-A", 6100020.0}}) {
        gis::SurveySection section{id, {}};
        for (double x = 500010; x <= 500090; x += 1)
            section.points.push_back({x, y, valleyGround(x)});
        sections.push_back(section);
    }
    return sections;
}

TestRaster valleyRaster() {
    TestRaster raster;
    raster.columns = 100;
    raster.rows = 60;
    // Rows run south from the corner, hence the -1.
    raster.geoTransform = {500000, 1, 0, 6100060, 0, -1};
    raster.type = GDT_Float32;
    raster.tileSide = 16;
    raster.crs = "EPSG:" + std::to_string(ReachEpsg);
    return raster;
}

// An epsg of 0 writes the DEM without a CRS.
void writeValleyDem(const std::string& path, int epsg) {
    TestRaster raster = valleyRaster();
    raster.crs = epsg == 0 ? "" : "EPSG:" + std::to_string(epsg);
    writeRasterAtCentres(path, raster,
                         [](double x, double) { return std::max(valleyGround(x), WaterLevel); });
}

ProgramResult runPrepareProgram(const std::vector<std::string>& arguments, const fs::path& folder) {
    std::vector<std::string> argv{TRELVANE_PREPARE_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv, folder);
}

std::vector<std::vector<double>> pointRecords(const std::string& text) {
    std::vector<std::vector<double>> records;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        // Starts as zeros, so a number missing from the line reads as 0.
        std::vector<double> record(5);
        for (double& value : record) fields >> value;
        records.push_back(record);
    }
    return records;
}

std::vector<std::string> folderSnapshot(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            entries.push_back(name + "/");
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        entries.push_back(name + ": " + bytes.str());
    }
    // Directory iteration has no fixed order, so two snapshots can be compared only when sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace trelvane::testing
