// The burn's outputs open styled in QGIS: the burned raster and the depth
// raster with a sidecar QML beside each, burn.gpkg with each layer's default
// in layer_styles.
#include "burn/burn_styles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "burn/burn_fixture.h"
#include "gis/gpkg_reading.h"

namespace trelvane::testing {
namespace {

// Reads the file in binary, so comparisons are byte for byte. A file that cannot be opened gives
// an empty string instead of an error, so a missing sidecar shows up in the content checks of the
// callers.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives the style as it stands in the source tree, reached from the examples folder, so what a run
// writes is held against the QML files themselves.
std::string styleFile(const std::string& name) {
    return fileBytes(std::filesystem::path(TRELVANE_EXAMPLES_DIR) / ".." / "src" / "burn" /
                     "styles" / (name + ".qml"));
}

TEST(BurnStyles, TheBurnedDemHasItsSidecarAndBurnGpkgItsLayersStyles) {
    StraightReach r{{500000, 6100000, 0.3}, 0, 0};
    ReachRun run(r.reach());
    // Both cases burn in the same run folder, one after the other. The first takes the default
    // names and asks for no depth raster; the second names both rasters, one with a space and
    // outside `out`, so each sidecar has to follow its own raster's name and folder.
    struct Case {
        std::vector<std::string> arguments;
        const char* raster;
        const char* sidecar;
        const char* depthSidecar;  // nullptr: no depth raster asked for
    } cases[] = {{{}, "out/dem_burned.tif", "out/dem_burned.qml", nullptr},
                 {{"--out", "slot burned.tif", "--depth", "out/lowering.tif"},
                  "slot burned.tif",
                  "slot burned.qml",
                  "out/lowering.qml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raster);
        ProgramResult burned = run.burn(c.arguments);
        ASSERT_EQ(0, burned.exitStatus) << burned.standardError;
        EXPECT_TRUE(std::filesystem::exists(run.run() / c.raster));
        std::string sidecar = fileBytes(run.run() / c.sidecar);
        // Position 0 means nothing stands before the doctype. A missing sidecar reads as empty,
        // gives npos and fails here.
        EXPECT_EQ(0u, sidecar.find("<!DOCTYPE qgis")) << sidecar;
        EXPECT_NE(std::string::npos, sidecar.find("type=\"hillshade\"")) << sidecar;
        EXPECT_EQ(styleFile("dem_burned"), sidecar);
        EXPECT_EQ(burn::burnedDemStyle(), sidecar);
        if (c.depthSidecar) {
            std::string depthSidecar = fileBytes(run.run() / c.depthSidecar);
            EXPECT_NE(std::string::npos, depthSidecar.find("type=\"singlebandpseudocolor\""));
            EXPECT_EQ(styleFile("depth"), depthSidecar);
        }
    }
    // The second run did ask for a depth raster, but as `out/lowering.tif`, so no sidecar may
    // appear under another name.
    EXPECT_FALSE(std::filesystem::exists(run.run() / "out/depth.qml"));
    std::vector<StyleRow> rows = readLayerStyles((run.run() / "out/burn.gpkg").string());
    const char* layers[] = {"burn_pairs", "section_checks", "conditioned_sections"};
    // Read after two runs in one folder, the table must still hold one row per layer. This has to
    // be an ASSERT, because the loop below indexes `layers` by the row number and would run past
    // its end on extra rows.
    ASSERT_EQ(std::size(layers), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(layers[i]);
        EXPECT_EQ(layers[i], rows[i]["f_table_name"]);
        EXPECT_EQ("1", rows[i]["useAsDefault"]);
        EXPECT_EQ(styleFile(layers[i]), rows[i]["styleQML"]);
    }
}

// Only the last extension gives way: `x.v1.tif` keeps its `.v1`, and a name without an extension
// has `.qml` appended.
TEST(BurnStyles, TheSidecarIsTheRastersNameWithQml) {
    EXPECT_EQ("out/dem_burned.qml", burn::stylePathOf("out/dem_burned.tif"));
    EXPECT_EQ("/a b/x.v1.qml", burn::stylePathOf("/a b/x.v1.tif"));
    EXPECT_EQ("raster.qml", burn::stylePathOf("raster"));
}

}  // namespace
}  // namespace trelvane::testing
