// trelvane-burn on curved channels: a constant-radius bend with radial
// sections and a sinusoidal meander with a section every eighth of its
// wavelength. Between sections the frame's deepest line is straight from
// thalweg to thalweg, so the burned thalweg keeps within one cell of the
// channel's own as long as the chord between sections strays less than a
// cell from the curve (here at most 0.5 m and 0.9 m).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "burn/burn_fixture.h"

namespace trelvane::testing {

namespace {

// A V-shaped bed, lowest on the channel's line, and the DEM's water at 12.
double vBed(double n) {
    return std::min(10 + 0.4 * std::fabs(n), 16.0);
}

struct Centreline {
    std::vector<std::array<double, 2>> points;  // dense, about every 0.05 m
    std::vector<double> chainages;

    void add(double x, double y) {
        double c = points.empty()
                       ? 0
                       : chainages.back() + std::hypot(x - points.back()[0], y - points.back()[1]);
        points.push_back({x, y});
        chainages.push_back(c);
    }
    // (chainage, signed offset) of the nearest point of the line.
    std::array<double, 2> frame(double x, double y) const {
        std::size_t best = 0;
        double bestDistance = 1e300;
        for (std::size_t i = 0; i < points.size(); ++i) {
            double d = std::hypot(x - points[i][0], y - points[i][1]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        std::size_t j = best + 1 < points.size() ? best + 1 : best;
        std::size_t i = j == best ? best - 1 : best;
        double tx = points[j][0] - points[i][0], ty = points[j][1] - points[i][1];
        double side = tx * (y - points[best][1]) - ty * (x - points[best][0]);
        return {chainages[best], side >= 0 ? bestDistance : -bestDistance};
    }
    // Section across the line at chainage index i, vertices every metre.
    gis::SurveySection section(std::size_t i, int number) const {
        std::size_t j = i + 1 < points.size() ? i + 1 : i;
        std::size_t k = j == i ? i - 1 : i;
        double tx = points[j][0] - points[k][0], ty = points[j][1] - points[k][1];
        double length = std::hypot(tx, ty);
        double nx = -ty / length, ny = tx / length;
        gis::SurveySection section{std::to_string(number), {}};
        for (int n = -20; n <= 20; ++n) {
            section.points.push_back({points[i][0] + n * nx, points[i][1] + n * ny, vBed(n)});
        }
        return section;
    }
    std::size_t indexAt(double chainage) const {
        auto at = std::lower_bound(chainages.begin(), chainages.end(), chainage - 1e-9);
        return std::min(static_cast<std::size_t>(at - chainages.begin()), points.size() - 1);
    }
};

struct CurveCase {
    const char* name;
    Centreline line;
    std::vector<double> sectionChainages;
    TestRaster raster;
};

void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

CurveCase bend() {
    CurveCase c{"BendOfRadius60", {}, {}, burnRaster(500000, 6100100, 110, 110)};
    const double cx = 500005, cy = 6099995, radius = 60;
    for (int k = 0; k <= 1800; ++k) {
        double a = M_PI / 2 * k / 1800.0;
        c.line.add(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    for (int k = 0; k <= 6; ++k) c.sectionChainages.push_back(radius * M_PI / 2 * k / 6.0);
    return c;
}

CurveCase meander() {
    CurveCase c{"MeanderOfWavelength200", {}, {}, burnRaster(500000, 6100040, 240, 80)};
    const double wavelength = 200, amplitude = 10;
    for (int k = 0; k <= 4400; ++k) {
        double x = 500010 + 0.05 * k;
        c.line.add(x, 6100000 + amplitude * std::sin(2 * M_PI * (x - 500010) / wavelength));
    }
    for (int k = 0; k <= 8; ++k) {
        double x = 500010 + wavelength / 8 * k;
        c.sectionChainages.push_back(
            c.line.chainages[static_cast<std::size_t>(std::lround((x - 500010) / 0.05))]);
    }
    return c;
}

class CurvedChannel : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurvedChannel, TheBurnedThalwegFollowsTheChannelWithinOneCellAndNothingFolds) {
    const CurveCase& c = GetParam();
    Reach reach;
    for (std::size_t k = 0; k < c.sectionChainages.size(); ++k) {
        reach.sections.push_back(
            c.line.section(c.line.indexAt(c.sectionChainages[k]), static_cast<int>(k + 1)));
    }
    reach.raster = c.raster;
    const Centreline& line = c.line;
    reach.dem = [&line](double x, double y) { return std::max(vBed(line.frame(x, y)[1]), 12.0); };
    ReachRun run(reach);
    ProgramResult burned = run.burn({});
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    std::string pairs =
        "Pairs: " + std::to_string(c.sectionChainages.size() - 1) + " burned, 0 skipped";
    EXPECT_NE(burned.standardOutput.find(pairs), std::string::npos) << burned.standardOutput;
    std::vector<double> before = cellsOf(run.demPath());
    std::vector<double> after = cellsOf(run.run() / "out/dem_burned.tif");
    // The lowest burned cell of every metre of the channel, between the
    // first and the last section, must be the cell that the channel's line
    // passes through there or one of its eight neighbours.
    struct Lowest {
        double level;
        int column, row;
    };
    std::map<long, Lowest> lowest;  // by chainage, to the metre
    for (const CellCentre& cell : cellCentres(reach.raster)) {
        std::size_t i = static_cast<std::size_t>(cell.row * reach.raster.columns + cell.column);
        ASSERT_LE(after[i], before[i]);
        std::array<double, 2> f = line.frame(cell.x, cell.y);
        if (f[0] < c.sectionChainages.front() + 1 || f[0] > c.sectionChainages.back() - 1 ||
            std::fabs(f[1]) > 10) {
            continue;
        }
        Lowest here{after[i], cell.column, cell.row};
        auto [entry, added] = lowest.try_emplace(std::lround(f[0]), here);
        if (!added && after[i] < entry->second.level) entry->second = here;
    }
    ASSERT_GT(lowest.size(), 50u);
    const std::array<double, 6>& g = reach.raster.geoTransform;
    for (const auto& [chainage, cell] : lowest) {
        const std::array<double, 2>& p = line.points[line.indexAt(static_cast<double>(chainage))];
        int column = static_cast<int>(std::floor((p[0] - g[0]) / g[1]));
        int row = static_cast<int>(std::floor((p[1] - g[3]) / g[5]));
        EXPECT_LE(std::abs(cell.column - column), 1) << "at chainage " << chainage;
        EXPECT_LE(std::abs(cell.row - row), 1) << "at chainage " << chainage;
        EXPECT_LT(cell.level, 11.0) << "at chainage " << chainage;
    }
}

INSTANTIATE_TEST_SUITE_P(Reaches, CurvedChannel, ::testing::Values(bend(), meander()),
                         [](const ::testing::TestParamInfo<CurveCase>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace

}  // namespace trelvane::testing
