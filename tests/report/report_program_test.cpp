/*
 * Checks trelvane-report as a separate program, by its exit status, its console text and the files
 * it leaves in a temporary folder. Where a run is needed, trelvane goes first, because the report
 * reads the configuration and the files that run has written. Small parsers turn sections.csv and
 * the page into maps keyed by section number, and the tests compare these with the run's own
 * output as text, so that a digit more or less counts as a difference. The case of missing files
 * starts no run and writes the few files it needs by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::folderBytes;
using testing::runConfig;
using testing::TempFolder;
using testing::textLines;

using Row = std::map<std::string, std::string>;

// Splits at the separator and trims spaces around each piece. Between spaces an empty piece is
// only padding and is dropped, so "1   0.5" gives two words; with a comma it is an empty field and
// is kept, so "2,,7" gives three. A separator at the very end of the line adds no last empty
// field.
std::vector<std::string> words(const std::string& line, char separator = ' ') {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string w; std::getline(in, w, separator);) {
        std::size_t a = w.find_first_not_of(' ');
        if (a == std::string::npos) {
            if (separator != ' ') result.push_back("");
            continue;
        }
        result.push_back(w.substr(a, w.find_last_not_of(' ') - a + 1));
    }
    return result;
}

// Rows of sections.csv by section number, the warnings left out (the only
// field that may hold a comma, and the last one).
std::map<std::string, Row> csvRows(const std::string& csv) {
    std::vector<std::string> all = textLines(csv);
    std::vector<std::string> keys = words(all.at(0), ',');
    std::map<std::string, Row> rows;
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> fields = words(all[i], ',');
        Row row;
        // Stops one key before the end, at the warnings. Commas inside that text only add pieces
        // past the ones read here, and a row that is too short makes at() throw.
        for (std::size_t k = 0; k + 1 < keys.size(); ++k) row[keys[k]] = fields.at(k);
        rows[row["section"]] = row;
    }
    return rows;
}

// Cells of the page's summary table by section number and column key, as
// text without markup; the warnings column, which the CSV spells out in full,
// left out.
std::map<std::string, Row> pageRows(const std::string& page) {
    std::map<std::string, Row> rows;
    // The dot does not match a line break, so a row is found only if it stands on one line of the
    // page. The lazy group ends at the first closing tag and so keeps two rows apart.
    std::regex rowPattern(R"re(<tr data-section="(\d+)"[^>]*>(.*?)</tr>)re");
    std::regex cellPattern(R"re(<td class="([a-z_]+)(?: diagnostic)?">(.*?)</td>)re");
    std::regex tag("<[^>]*>");
    for (std::sregex_iterator r(page.begin(), page.end(), rowPattern), end; r != end; ++r) {
        // A named copy, because the inner iterator keeps positions in the text it searches; a
        // temporary string would be gone before the loop reads it.
        std::string cells = (*r)[2];
        Row row;
        for (std::sregex_iterator c(cells.begin(), cells.end(), cellPattern); c != end; ++c) {
            // The class name without its "diagnostic" mark is the key, which has to equal the
            // CSV's column name for the two rows to compare equal.
            if ((*c)[1] != "warnings") row[(*c)[1]] = std::regex_replace((*c)[2].str(), tag, "");
        }
        rows[(*r)[1]] = row;
    }
    return rows;
}

// Bottom level of the slot by section number, as the page's figures carry it. A figure without the
// data-slot-level attribute does not match and leaves its section out of the map, which is how a
// section without a slot shows.
std::map<std::string, std::string> slotLevels(const std::string& page) {
    std::map<std::string, std::string> levels;
    std::regex pattern(
        R"re(<figure class="section" id="section-(\d+)" data-slot-level="([^"]*)")re");
    for (std::sregex_iterator f(page.begin(), page.end(), pattern), end; f != end; ++f) {
        levels[(*f)[1]] = (*f)[2];
    }
    return levels;
}

TEST(ReportProgram, ExampleReportGivesTheRunsOffsetsAndThalwegDigitForDigit) {
    TempFolder folder;
    testing::copyExample(folder.path());
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
    // Taken between the two programs, so that it holds the inputs and the run's output but nothing
    // of the report.
    std::map<std::string, std::string> runFiles = folderBytes(folder);

    testing::ProgramResult report = testing::runReport(folder.path());
    ASSERT_EQ(0, report.exitStatus) << report.standardError;
    EXPECT_EQ("", report.standardError);
    EXPECT_EQ(
        "Report of 12 sections written to out/report.html\n"
        "Section table written to out/sections.csv\n"
        "Coordinate reference system from crs.wkt: ETRS89 / UTM zone 32N (EPSG:25832)\n"
        "GIS layers written to out/report.gpkg\n",
        report.standardOutput);
    // The run's files stay as they were; the report adds its three.
    std::map<std::string, std::string> after = folderBytes(folder);
    // A file that is gone reads as an empty string here, so losing one that had content fails as
    // well as changing it.
    for (const auto& [name, bytes] : runFiles) EXPECT_EQ(bytes, after[name]) << name;
    EXPECT_EQ(runFiles.size() + 3, after.size());

    std::string page = folder.read("out/report.html");
    std::map<std::string, Row> csv = csvRows(folder.read("out/sections.csv"));
    std::map<std::string, Row> table = pageRows(page);
    std::map<std::string, std::string> slots = slotLevels(page);

    std::vector<std::string> corrections = textLines(folder.read("out/list_of_corrections.out"));
    ASSERT_EQ(13u, corrections.size());
    ASSERT_EQ(12u, csv.size());
    ASSERT_EQ(12u, table.size());
    for (std::size_t i = 1; i < corrections.size(); ++i) {
        std::vector<std::string> w = words(corrections[i]);
        SCOPED_TRACE("section " + w[0]);
        bool negative = corrections[i].find("negative offset is set to zero") != std::string::npos;
        EXPECT_EQ(w[1], csv[w[0]]["offset_computed"]);
        // The run's line keeps the negative number and says in words that zero is used, so the two
        // CSV columns differ just for such a section.
        EXPECT_EQ(negative ? "0.000" : w[1], csv[w[0]]["offset_used"]);
        // Compares whole maps: a column that only one of the two has fails like a differing value.
        EXPECT_EQ(csv[w[0]], table[w[0]]) << "the page's row differs from the CSV row";
    }
    for (const std::string& line : textLines(folder.read("out/thalweg.out"))) {
        std::vector<std::string> w = words(line);
        if (w[0] == "CS") continue;
        SCOPED_TRACE("thalweg of section " + w[0]);
        EXPECT_EQ(w[1], csv[w[0]]["thalweg_x"]);
        EXPECT_EQ(w[2], csv[w[0]]["thalweg_y"]);
        EXPECT_EQ(w[3], csv[w[0]]["thalweg_z"]);
        EXPECT_EQ(w[4], csv[w[0]]["distance_to_next"]);
    }
    // The second line of each section's slot holds its bottom level.
    std::vector<std::string> slotLines = textLines(folder.read("out/offset.csv"));
    // One heading line and then four lines for each section put the second lines at 2, 6, 10 and
    // so on.
    for (std::size_t i = 2; i < slotLines.size(); i += 4) {
        std::vector<std::string> f = words(slotLines[i], ',');
        EXPECT_EQ(f[5], slots[f[2]]) << "slot of section " << f[2];
    }
    // Looking up a section without a slot adds an empty entry to the map, and an extra figure adds
    // one too, so the count is checked after the loop.
    EXPECT_EQ(12u, slots.size());

    // Every section of the example has its higher DEM end on the floodplain,
    // its wet width some three times its water width; section 5 crosses a
    // riffle, and its negative offset is its second warning.
    std::regex warnings(R"re(<li data-section="(\d+)">Section <a[^>]*>\d+</a>: ([a-z]+ [a-z]+))re");
    std::vector<std::string> warned;
    // Keeps the section number and the first two words of each warning, for example "5 negative
    // offset", in the order of the page.
    for (std::sregex_iterator w(page.begin(), page.end(), warnings), end; w != end; ++w) {
        warned.push_back(std::string((*w)[1]) + " " + std::string((*w)[2]));
    }
    std::vector<std::string> expected;
    for (int s = 1; s <= 12; ++s) {
        // Section 5 has two entries, and the negative offset stands before the wet width in the
        // list.
        if (s == 5) expected.push_back("5 negative offset");
        expected.push_back(std::to_string(s) + " the wet");
    }
    EXPECT_EQ(expected, warned);

    // Nothing of the page comes from elsewhere.
    for (const char* outside : {"<script", "://", " src=", "url(", "@import", "<link"}) {
        EXPECT_EQ(std::string::npos, page.find(outside)) << outside;
    }
}

// Each case gives the folder only some of the files. Writing out/list_of_corrections.out also
// makes the folder out/, which is what sets "File not found" apart from "Invalid filename" in the
// case without any output folder.
TEST(ReportProgram, MissingFilesEndWithAMessageAndStatus1) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // a header line, or the configuration
        const char* message;
    } cases[] = {
        {"no configuration", {}, "trelvane-report: cannot read the run configuration Trelvane.txt"},
        {"no densified files",
         {"Trelvane.txt", "out/list_of_corrections.out"},
         "trelvane-report: cannot read out/SURVEYED_interpolated.out (run trelvane in this "
         "folder first): File not found\n"},
        {"no DEM densified file",
         {"Trelvane.txt", "out/SURVEYED_interpolated.out"},
         "trelvane-report: cannot read out/DEM_interpolated.out (run trelvane in this folder "
         "first): File not found\n"},
        // The system's file layer tells a missing folder from a missing file.
        {"no output folder",
         {"Trelvane.txt"},
         "cannot read out/SURVEYED_interpolated.out (run trelvane in this folder first): "
         "Invalid filename\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const std::string& name : c.files) {
            // The densified files get their heading line alone: enough to be found and opened, so
            // that the message names the next file that is missing.
            folder.write(name, name == "Trelvane.txt" ? runConfig("", "out/", "s.txt", "d.txt")
                                                      : "CS X Y Station Z\r\n");
        }
        testing::ProgramResult report = testing::runReport(folder.path());
        EXPECT_EQ(1, report.exitStatus);
        // Searched for as a part, since some messages are given without their start or their end.
        EXPECT_NE(std::string::npos, report.standardError.find(c.message)) << report.standardError;
        EXPECT_EQ("", report.standardOutput);
        EXPECT_FALSE(folder.exists("out/report.html"));
        EXPECT_FALSE(folder.exists("out/sections.csv"));
        EXPECT_FALSE(folder.exists("out/report.gpkg"));
    }
}

// Section 1 is corrected, section 2 stops the run with status 1, and section 3 is never reached by
// it. The report still ends with status 0 and has a row for all three.
TEST(ReportProgram, ZeroWetWidthSectionIsMarkedAndTheOthersGoOn) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("", "", "s.txt", "d.txt"));
    folder.write("s.txt", crlfLines({"CS X Y Station Z", "3 0 200 0 5", "3 5 200 5 1",
                                     "3 10 200 10 5", "2 0 100 0 5", "2 5 100 5 1", "2 10 100 10 5",
                                     "1 0 0 0 5", "1 5 0 5 1", "1 10 0 10 5"}));
    // Section 2 of the DEM is flat: no wet segment, and the run stops there.
    folder.write("d.txt", crlfLines({"CS X Y Station Z", "3 0 200 0 5", "3 5 200 5 2",
                                     "3 10 200 10 5", "2 0 100 0 4", "2 10 100 10 4", "1 0 0 0 5",
                                     "1 5 0 5 3", "1 10 0 10 5"}));
    ASSERT_EQ(1, runTrelvane(folder).exitStatus);
    std::vector<std::string> corrections = textLines(folder.read("list_of_corrections.out"));
    // The heading and section 1: the run works upwards from the lowest number, although the files
    // begin with section 3.
    ASSERT_EQ(2u, corrections.size());

    testing::ProgramResult report = testing::runReport(folder.path());
    ASSERT_EQ(0, report.exitStatus) << report.standardError;
    EXPECT_NE(std::string::npos,
              report.standardOutput.find("Section 2 has wet width 0: the run stops there"));
    std::map<std::string, Row> csv = csvRows(folder.read("sections.csv"));
    ASSERT_EQ(3u, csv.size());
    EXPECT_EQ(words(corrections[1])[1], csv["1"]["offset_computed"]);
    // An absent key would read as empty too; the row count checked above rules out a missing row.
    EXPECT_EQ("", csv["2"]["offset_computed"]);
    EXPECT_EQ("", csv["2"]["offset_used"]);
    EXPECT_EQ("0.000", csv["2"]["wet_width"]);
    // The run wrote no correction for section 3, so this offset is the report's own calculation.
    EXPECT_NE("", csv["3"]["offset_computed"]);
    EXPECT_NE(std::string::npos, folder.read("sections.csv")
                                     .find("the run stops at this section with an invalid "
                                           "operation (0 / 0)"));

    std::string page = folder.read("report.html");
    EXPECT_NE(std::string::npos,
              page.find("The run stops at section <a href=\"#section-2\">2</a>"));
    std::map<std::string, std::string> slots = slotLevels(page);
    EXPECT_EQ(1u, slots.count("1"));
    // The figure of section 2 carries no slot level, as there is no offset to lower its bed by.
    EXPECT_EQ(0u, slots.count("2"));
    EXPECT_EQ(1u, slots.count("3"));
    EXPECT_NE(std::string::npos, page.find("the run stops at this section: no slot is written"));
}

}  // namespace
}  // namespace trelvane
