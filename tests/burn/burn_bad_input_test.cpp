// trelvane-burn on input it cannot burn: one message naming the file and
// what is wrong, exit status 1, and the folder exactly as it was.
#include <gdal.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "burn/burn_fixture.h"
#include "prepare/prepare_fixture.h"
#include "support/immutable_file.h"

namespace trelvane::testing {

namespace {

namespace fs = std::filesystem;

const StraightReach Straight{{500000, 6100000, 0}, 0, 0};

// A fault made for real in a finished run's folder, undone afterwards; the
// reason when this machine cannot make it.
struct Fault {
    std::function<std::string(const ReachRun&, const Reach&)> make;
    std::function<void(const ReachRun&)> undo = [](const ReachRun&) {};
};

struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    Fault fault;
    const char* message;  // a part of the one line on standard error
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

std::string readOnlyOut(const ReachRun& run, const Reach&) {
    fs::path out = run.run() / "out";
    if (::geteuid() != 0) {
        fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
        return "";
    }
    return setImmutable(out, true) ? "" : "running as root without an immutable attribute here";
}

void writableOut(const ReachRun& run) {
    fs::path out = run.run() / "out";
    if (::geteuid() == 0) {
        setImmutable(out, false);
    } else {
        fs::permissions(out, fs::perms::owner_all);
    }
}

// out/ on a tmpfs with its files and a page to spare.
std::string fullOut(const ReachRun& run, const Reach&) {
    fs::path out = run.run() / "out";
    fs::path saved = run.folder() / "saved-out";
    fs::rename(out, saved);
    fs::create_directory(out);
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(saved)) {
        bytes += (entry.file_size() + 4095) / 4096 * 4096;
    }
    std::string size = "size=" + std::to_string(bytes + 4096);
    if (::mount("tmpfs", out.c_str(), "tmpfs", 0, size.c_str()) != 0) {
        fs::remove(out);
        fs::rename(saved, out);
        return "cannot mount a small tmpfs here (needs root)";
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(saved)) {
        fs::copy(entry.path(), out / entry.path().filename(), fs::copy_options::copy_symlinks);
    }
    // Copies are newer than their inputs; the run's order of times is kept.
    for (const char* result : {"list_of_corrections.out", "offset.csv", "thalweg.out"}) {
        fs::last_write_time(out / result, fs::file_time_type::clock::now());
    }
    return "";
}

void unmountOut(const ReachRun& run) {
    fs::path out = run.run() / "out";
    ::umount(out.c_str());
    fs::remove(out);
    fs::rename(run.folder() / "saved-out", out);
}

std::string noRunYet(const ReachRun& run, const Reach&) {
    for (const fs::directory_entry& entry : fs::directory_iterator(run.run() / "out")) {
        fs::remove(entry.path());
    }
    return "";
}

std::string demWithoutCrs(const ReachRun& run, const Reach& reach) {
    TestRaster raster = reach.raster;
    raster.crs = "";
    writeRasterAtCentres((run.folder() / "nocrs.tif").string(), raster, reach.dem);
    return "";
}

std::string narrowDem(const ReachRun& run, const Reach& reach) {
    TestRaster raster = reach.raster;
    raster.columns -= 20;  // the last section, at x 500080, is 10 m beyond it
    writeRasterAtCentres((run.folder() / "narrow.tif").string(), raster, reach.dem);
    return "";
}

// The DEM in tiles of 16 x 16 cells, the column of tiles from 22 to 38 m
// along the channel damaged: the sections at 20 and 40 m read none of its
// cells, so only the burn of the pair between them meets the damage.
std::string damagedTiles(const ReachRun& run, const Reach& reach) {
    TestRaster raster = reach.raster;
    raster.tileSide = 16;
    std::string path = (run.folder() / "damaged.tif").string();
    writeRasterAtCentres(path, raster, reach.dem);
    std::vector<std::pair<long, long>> tiles;  // offset, bytes
    {
        GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
        if (dataset == nullptr) return "cannot open " + path;
        GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
        for (int row = 0; row * 16 < raster.rows; ++row) {
            std::string at = "2_" + std::to_string(row);
            const char* offset = GDALGetMetadataItem(band, ("BLOCK_OFFSET_" + at).c_str(), "TIFF");
            const char* bytes = GDALGetMetadataItem(band, ("BLOCK_SIZE_" + at).c_str(), "TIFF");
            if (offset != nullptr && bytes != nullptr) {
                tiles.push_back({std::stol(offset), std::stol(bytes)});
            }
        }
        GDALClose(dataset);
    }
    if (tiles.empty()) return "no tile offsets in " + path;
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) return "cannot write " + path;
    for (auto [offset, bytes] : tiles) {
        std::vector<unsigned char> garbage(static_cast<std::size_t>(bytes), 0xff);
        std::fseek(file, offset, SEEK_SET);
        std::fwrite(garbage.data(), 1, garbage.size(), file);
    }
    std::fclose(file);
    return "";
}

// A survey burn's outputs in place, and the name of the last output the
// burn puts in place taken by a folder: a second burn fails at its last
// move, after the raster, burn.gpkg and the CSV would have been replaced.
std::string earlierBurnAndStyleAFolder(const ReachRun& run, const Reach&) {
    ProgramResult first = run.burn({});
    if (first.exitStatus != 0) return "the first burn failed: " + first.standardError;
    fs::path style = run.run() / "out" / "dem_burned.qml";
    fs::remove(style);
    fs::create_directories(style / "kept");
    return "";
}

const BadCase BadCases[] = {
    {"NoRunYet", {}, {noRunYet}, "cannot read out/SURVEYED_interpolated.out (run trelvane"},
    // The DEM is opened while the run is read; the reading's failure is the
    // one reported.
    {"NoRunYetNorDem",
     {"--dem", "../missing.tif"},
     {noRunYet},
     "cannot read out/SURVEYED_interpolated.out (run trelvane"},
    {"RasterWithoutCrs",
     {"--dem", "../nocrs.tif"},
     {demWithoutCrs},
     "../nocrs.tif: the raster has no CRS, but the run's coordinates are in ETRS89 / UTM zone 32N "
     "(EPSG:25832) (crs.wkt)"},
    {"SectionOffTheRaster",
     {"--dem", "../narrow.tif"},
     {narrowDem},
     "../narrow.tif: section 5 lies off the raster by up to 10.000 m (first outside at x "
     "500080.000, y 6099970.000)"},
    {"DamagedDemTiles",
     {"--dem", "../damaged.tif"},
     {damagedTiles},
     "../damaged.tif: cannot read the cells of block 2, "},
    {"NoSuchDem",
     {"--dem", "../missing.tif"},
     {},
     "../missing.tif: cannot open it as a raster: no such file"},
    {"LastOutputCannotBePutInPlace",
     {"--mode", "slot"},
     {earlierBurnAndStyleAFolder},
     "out/dem_burned.qml: cannot put the written file in place"},
    {"ReadOnlyOutputFolder", {}, {readOnlyOut, writableOut}, "out/dem_burned.tif"},
    // The burned raster still fits in the page to spare; burn.gpkg does not.
    {"FullOutputFolder", {}, {fullOut, unmountOut}, ": cannot write it: database or disk is full"},
    {"OutputIsTheDem",
     {"--out", "../dem.tif"},
     {},
     "cannot write ../dem.tif: it is the same file as ../dem.tif, which the burn reads"},
    {"OutputIsADensifiedFile",
     {"--depth", "out/DEM_interpolated.out"},
     {},
     "cannot write out/DEM_interpolated.out: it is the same file as out/DEM_interpolated.out"},
};

class BadBurnInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBurnInput, GivesOneMessageAndStatus1AndLeavesTheFolderAsItWas) {
    const BadCase& c = GetParam();
    Reach reach = Straight.reach();
    ReachRun run(reach);
    if (c.fault.make) {
        std::string reason = c.fault.make(run, reach);
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
    std::vector<std::string> before = folderSnapshot(run.folder());
    std::vector<std::string> arguments = c.arguments;
    ProgramResult burned = run.burn(arguments);
    std::vector<std::string> after = folderSnapshot(run.folder());
    c.fault.undo(run);
    EXPECT_EQ(burned.exitStatus, 1) << burned.standardOutput;
    EXPECT_EQ(burned.standardError.rfind("trelvane-burn: ", 0), 0u) << burned.standardError;
    EXPECT_NE(burned.standardError.find(c.message), std::string::npos) << burned.standardError;
    EXPECT_EQ(std::count(burned.standardError.begin(), burned.standardError.end(), '\n'), 1)
        << burned.standardError;
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBurnInput, ::testing::ValuesIn(BadCases),
                         [](const ::testing::TestParamInfo<BadCase>& test) {
                             return std::string(test.param.name);
                         });

struct WrongCommandLine {
    std::vector<std::string> arguments;
    const char* message;  // the first line on standard error, whole
};

TEST(BurnCommandLine, AWrongCommandLineGivesStatus2AndSaysWhatIsWrongInPlainText) {
    ReachRun run(Straight.reach());
    const WrongCommandLine cases[] = {
        {{"--mode", "deep"}, "trelvane-burn: --mode: deep not in {survey,slot}"},
        {{"--water-tolerance", "0,5"}, "trelvane-burn: --water-tolerance: "},
        {{"--crs", "2193"}, "trelvane-burn: --crs: \"2193\" is not of the form EPSG:NNNN"},
        {{"extra"}, "trelvane-burn: "},
    };
    for (const WrongCommandLine& c : cases) {
        ProgramResult burned = run.burn(c.arguments);
        std::string firstLine = burned.standardError.substr(0, burned.standardError.find('\n'));
        EXPECT_EQ(burned.exitStatus, 2) << c.arguments[0];
        EXPECT_EQ(firstLine.rfind(c.message, 0), 0u) << firstLine;
        EXPECT_TRUE(std::all_of(firstLine.begin(), firstLine.end(), [](char ch) {
            return ch >= ' ' && ch != 127;
        })) << firstLine;
    }
}

}  // namespace

}  // namespace trelvane::testing
