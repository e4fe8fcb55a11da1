// report.gpkg carries the QGIS style of each of its layers, as the QML files
// of src/report/styles hold them.
#include "report/report_styles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gis/gpkg_reading.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane::testing {
namespace {

// Reads the style's source file byte for byte. A file that cannot be opened gives an empty string
// and no error, so the caller has to check the content.
std::string styleFile(const std::string& layer) {
    std::ifstream in(std::string(TRELVANE_EXAMPLES_DIR) + "/../src/report/styles/" + layer + ".qml",
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Holds three copies of each style against each other: the source file, the row in the GeoPackage
// and the one built into the program. The rows must come in the order of ReportLayerNames, since
// all are matched by index.
TEST(ReportStyles, EachLayerOfReportGpkgHasItsStyleAsDefault) {
    TempFolder folder;
    copyExample(folder.path());
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
    ProgramResult report = runReport(folder.path());
    ASSERT_EQ(0, report.exitStatus) << report.standardError;
    std::vector<StyleRow> rows = readLayerStyles((folder.path() / "out/report.gpkg").string());
    ASSERT_EQ(ReportLayerNames.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& layer = ReportLayerNames[i];
        SCOPED_TRACE(layer);
        EXPECT_EQ(layer, rows[i]["f_table_name"]);
        EXPECT_EQ("1", rows[i]["useAsDefault"]);
        std::string qml = styleFile(layer);
        // Catches the empty string of a missing file, which could otherwise equal an empty style.
        EXPECT_EQ(0u, qml.find("<!DOCTYPE qgis")) << "no QML file for " << layer;
        EXPECT_EQ(qml, rows[i]["styleQML"]);
        EXPECT_EQ(qml, reportLayerStyles()[i].qml);
    }
}

}  // namespace
}  // namespace trelvane::testing
