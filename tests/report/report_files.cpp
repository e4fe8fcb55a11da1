/*
 * Prepares a folder, runs the report in it and turns the text files into values that tests can
 * compare with GIS layers. Text is cut by textLines first, then line by line by separatedFields or
 * csvFields; pointLines and expectSectionsEqualTheCsv build on that path. The helpers share no
 * state but the constant list of layer names. A failed ASSERT ends only the helper it stands in,
 * so the calling test goes on.
 */
#include "report/report_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace trelvane::testing {

namespace {

std::string trimmed(const std::string& text) {
    // Strips blanks only, not tabs: "  7.5 " gives a = 2 and a last position of 4, so 3
    // characters. An all-blank text has to be caught here, as substr would throw at npos.
    std::size_t a = text.find_first_not_of(' ');
    return a == std::string::npos ? "" : text.substr(a, text.find_last_not_of(' ') - a + 1);
}

double number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

ProgramResult runReport(const std::filesystem::path& folder) {
    return runCommand({TRELVANE_REPORT_BINARY}, folder);
}

void copyExample(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Puts the contents of river directly into the folder. Without an overwrite option, a file
    // that is already there makes the copy throw.
    fs::copy(fs::path(TRELVANE_EXAMPLES_DIR) / "river", folder, fs::copy_options::recursive);
    fs::create_directories(folder / "out");
}

const std::vector<std::string> ReportLayerNames = {"sections", "dem_profiles", "thalweg",
                                                   "thalweg_points", "slots"};

std::map<std::string, std::string> folderBytes(const TempFolder& folder) {
    std::map<std::string, std::string> bytes;
    for (const std::string& name : folder.files()) bytes[name] = folder.read(name);
    return bytes;
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> separatedFields(const std::string& line, char separator) {
    std::vector<std::string> result;
    std::istringstream in(line);
    // Blank runs yield empty pieces, dropped only for ' '. With ',' an empty field stays and keeps
    // later columns in position, but "a,b," gives two fields, as getline reports nothing after a
    // final separator.
    for (std::string f; std::getline(in, f, separator);)
        if (separator != ' ' || !f.empty()) result.push_back(trimmed(f));
    return result;
}

std::vector<std::string> csvFields(const std::string& line) {
    // Starting with one field makes an empty line one empty cell and keeps the empty cell after a
    // final comma.
    std::vector<std::string> result(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Must be tested before the single quote: in "a""b" the inner pair adds one quote and the
        // text stays quoted.
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            result.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            result.emplace_back();
        } else {
            result.back() += c;
        }
    }
    return result;
}

std::map<int, std::vector<gis::Vertex>> pointLines(const std::string& text) {
    std::map<int, std::vector<gis::Vertex>> sections;
    std::vector<std::string> all = textLines(text);
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> f = separatedFields(all[i], ' ');
        // Expects five or more fields in each line after the heading; the fourth, f[3], is left
        // out.
        sections[std::stoi(f[0])].push_back({number(f[1]), number(f[2]), number(f[4])});
    }
    return sections;
}

void expectNear(const std::vector<gis::Vertex>& expected, const std::vector<gis::Vertex>& got,
                double tolerance) {
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].x, got[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(expected[i].y, got[i].y, tolerance) << "vertex " << i;
        EXPECT_NEAR(expected[i].z, got[i].z, tolerance) << "vertex " << i;
    }
}

void expectSectionsEqualTheCsv(const ReadLayer& sections, const std::string& csv,
                               const std::map<int, std::vector<gis::Vertex>>& surveyed,
                               double tolerance) {
    std::vector<std::string> rows = textLines(csv);
    EXPECT_EQ(csvFields(rows.at(0)), sections.fieldNames);
    ASSERT_EQ(rows.size() - 1, sections.features.size());
    for (std::size_t i = 0; i < sections.features.size(); ++i) {
        std::vector<std::string> row = csvFields(rows[i + 1]);
        SCOPED_TRACE("sections.csv row of section " + row.at(0));
        ASSERT_EQ(sections.fieldNames.size(), row.size());
        for (std::size_t k = 0; k < row.size(); ++k) {
            const gis::AttributeValue& value =
                sections.features[i].values.at(sections.fieldNames[k]);
            // An empty cell must match a missing value, not 0 or "". The comparison also covers
            // the type: integer 3 differs from real 3.0.
            gis::AttributeValue expected = std::monostate{};
            if (!row[k].empty()) {
                switch (sections.fieldTypes[k]) {
                    case gis::AttributeType::integer:
                        expected = int64_t{std::stoll(row[k])};
                        break;
                    case gis::AttributeType::real:
                        expected = number(row[k]);
                        break;
                    case gis::AttributeType::text:
                        expected = row[k];
                }
            }
            EXPECT_EQ(expected, value) << sections.fieldNames[k] << " \"" << row[k] << "\"";
        }
        expectNear(surveyed.at(std::stoi(row[0])), sections.features[i].vertices, tolerance);
    }
}

}  // namespace trelvane::testing
