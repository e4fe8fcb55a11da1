// trelvane-burn --mode slot: the run's missing area put into the terrain as
// a rectangular channel where the DEM shows water, and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <sstream>

#include "burn/burn_fixture.h"
#include "prepare/prepare_fixture.h"

namespace trelvane::testing {

namespace {

// The trapezoid with an island 4 m wide at 13.5, above the water at 12,
// its sides falling to the bed 2 m from its edge: two channels.
double islandBed(double n) {
    double across = std::fabs(n);
    if (across <= 2) return 13.5;
    if (across <= 4) return 13.5 - 1.75 * (across - 2);
    return trapezoid(n);
}

const ChannelAxis Axis{500000, 6100000, 0};

Reach islandReach() {
    Reach reach;
    const std::vector<double> offsets{-30, -20, -14, -8, -4, -2, 2, 4, 8, 14, 20, 30};
    reach.sections = straightSections(Axis, {0, 20, 40, 60, 80}, offsets,
                                      [](double, double n) { return islandBed(n); });
    reach.raster = burnRaster(499990, 6100045, 100, 90);
    reach.dem = [](double x, double y) { return std::max(islandBed(Axis.frame(x, y)[1]), 12.0); };
    return reach;
}

// Column `name` of a CSV row of sections.csv or conditioned_sections.csv.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

TEST(SlotMode, KeepsTheIslandAndLowersTheRunsMissingAreaAlongEachSection) {
    Reach reach = islandReach();
    ReachRun run(reach);
    ProgramResult burned = run.burn({"--mode", "slot"});
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    std::vector<double> before = cellsOf(run.demPath());
    std::vector<double> after = cellsOf(run.run() / "out/dem_burned.tif");
    std::size_t islandCells = 0, lowered = 0;
    for (const CellCentre& cell : cellCentres(reach.raster)) {
        std::size_t i = static_cast<std::size_t>(cell.row * reach.raster.columns + cell.column);
        ASSERT_LE(after[i], before[i]);
        if (before[i] > 12.05) {
            ASSERT_EQ(std::memcmp(&after[i], &before[i], sizeof(double)), 0)
                << "cell " << cell.column << ", " << cell.row << " above the water changed";
            islandCells += std::fabs(Axis.frame(cell.x, cell.y)[1]) < 2 ? 1 : 0;
        }
        lowered += after[i] < before[i] ? 1 : 0;
    }
    EXPECT_GT(islandCells, 200u);
    EXPECT_GT(lowered, 1000u);

    // Along every interior section: the lowering between its DEM profile and
    // the burned profile, against demArea - surveyedArea of the run.
    ASSERT_EQ(runReport(run.run()).exitStatus, 0);
    std::vector<std::vector<std::string>> sections =
        csvRows(bytesOf(run.run() / "out/sections.csv"));
    std::vector<std::vector<double>> dem = pointRecords(bytesOf(run.run() / "dem.txt"));
    std::vector<std::vector<std::string>> burnedRows =
        csvRows(bytesOf(run.run() / "out/conditioned_sections.csv"));
    for (int section = 2; section <= 4; ++section) {
        std::vector<double> stations, drop;
        std::size_t k = 1;
        for (const std::vector<double>& record : dem) {
            if (static_cast<int>(record[0]) != section) continue;
            while (burnedRows[k][0] != std::to_string(section)) ++k;
            stations.push_back(record[3]);
            drop.push_back(record[4] - std::stod(burnedRows[k][5]));
            ++k;
        }
        double area = 0;
        for (std::size_t j = 0; j + 1 < stations.size(); ++j) {
            area += (drop[j] + drop[j + 1]) / 2 * (stations[j + 1] - stations[j]);
        }
        const std::vector<std::string>& row = sections[static_cast<std::size_t>(section)];
        auto column = [&](const char* key) {
            const std::vector<std::string>& header = sections[0];
            return static_cast<std::size_t>(std::find(header.begin(), header.end(), key) -
                                            header.begin());
        };
        double missing =
            std::stod(row.at(column("dem_area"))) - std::stod(row.at(column("surveyed_area")));
        // Every burned level is written to the millimetre, and the areas of
        // sections.csv to three decimals.
        double rounding = 0.0005 * (stations.back() - stations.front()) + 0.001;
        EXPECT_NEAR(area, missing, rounding) << "section " << section;
    }
}

}  // namespace

}  // namespace trelvane::testing
