/*
 * Separates the leading progress lines of a captured output from the rest, and checks that such
 * lines rise from 0% to 100%.
 */
#include "gis/progress_output.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace trelvane::testing {

ProgressOutput splitProgress(const std::string& output) {
    ProgressOutput parts;
    std::istringstream in(output);
    std::string line;
    std::size_t restStart = 0;
    while (std::getline(in, line) && line.rfind("progress: ", 0) == 0) {
        parts.progress.push_back(line);
        restStart += line.size() + 1;
    }
    // Each line was counted with a newline; if the last one has none, restStart is one past the
    // end, where substr would throw.
    parts.rest = output.substr(std::min(restStart, output.size()));
    return parts;
}

void expectRisingProgress(const std::vector<std::string>& lines, const std::string& firstStage) {
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("progress: 0% " + firstStage, lines.front());
    EXPECT_EQ("progress: 100% done", lines.back());
    std::regex shape("progress: ([0-9]+)% [a-z].*");
    int last = 0;
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
        // Equal numbers pass, as when a stage starts where the one before ended.
        EXPECT_LE(last, std::stoi(match[1])) << line;
        last = std::stoi(match[1]);
    }
}

}  // namespace trelvane::testing
