// The GIS programs' shared command line: the number checks' words, the
// nearest option to a slip of the keys, and --version of each program.
#include "gis/command_line.h"

#include <gtest/gtest.h>

#include "support/program_run.h"

namespace trelvane::gis {
namespace {

// A check answers with an empty string for a value it takes and with the message for one it
// refuses, so the answer is compared whole.
TEST(CommandLine, NumberChecksSayWhatIsWrong) {
    // A single comma is read as a decimal comma and the message offers the text with a point, 2.5
    // for 2,5; with two commas, as in 1,000,5, there is no offer. 1e999 is beyond the range of a
    // double, and a leading blank is refused too. Zero is where the two ranges differ: positive
    // refuses it, zeroOrMore takes it.
    struct Case {
        NumberRange range;
        std::string text;
        std::string message;  // "" when the value passes
    } cases[] = {
        {NumberRange::positive, "0.5", ""},
        {NumberRange::positive, "2e1", ""},
        {NumberRange::positive, "0,5", "0,5 is not a number; use a point (0.5)"},
        {NumberRange::positive, "1,000,5", "1,000,5 is not a number"},
        {NumberRange::positive, "abc", "abc is not a number"},
        {NumberRange::positive, "1e999", "1e999 is not a number"},
        {NumberRange::positive, "nan", "nan is not a number"},
        {NumberRange::positive, " 1", " 1 is not a number"},
        {NumberRange::positive, "", " is not a number"},
        {NumberRange::positive, "0", "0 is not above 0"},
        {NumberRange::positive, "-1", "-1 is not above 0"},
        {NumberRange::zeroOrMore, "0", ""},
        {NumberRange::zeroOrMore, "-0.5", "-0.5 is below 0"},
        {NumberRange::zeroOrMore, "2,5", "2,5 is not a number; use a point (2.5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy, so that the case keeps its text even if the check rewrites its argument.
        std::string text = c.text;
        EXPECT_EQ(c.message, numberIn(c.range)(text));
    }
}

TEST(CommandLine, CountsAreWholeNumbersFromOne) {
    // A text that is not whole is told apart from a whole number that is too small: 1.5 gets the
    // first message, 0 the second. 2e0 is refused here although numberIn takes 2e1.
    std::pair<std::string, std::string> cases[] = {
        {"1", ""},
        {"12", ""},
        {"0", "0 is not 1 or more"},
        {"1.5", "1.5 is not a whole number"},
        {"x", "x is not a whole number"},
        {"2e0", "2e0 is not a whole number"},
    };
    for (auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::string value = text;
        EXPECT_EQ(message, countFrom1()(value));
    }
}

TEST(CommandLine, NearestOptionOnlyForASlipOfTheKeys) {
    CLI::App app;
    // One variable serves all the options, as nothing is parsed here and only the names count.
    std::string value;
    app.add_option("--survey", value);
    app.add_option("--survey-layer", value);
    app.add_option("--dem", value);
    app.add_option("--spacing", value);
    // One letter changed, one too many or two swapped still finds the option. --survay-layer has
    // to find the longer name, not --survey.
    std::pair<std::string, std::optional<std::string>> cases[] = {
        {"--servey", "--survey"},    {"--survay-layer", "--survey-layer"},
        {"--spaceing", "--spacing"}, {"--dme", "--dem"},
        {"--zzzzzz", std::nullopt},  {"--colour", std::nullopt},
        {"--survey", std::nullopt},  // known: nothing to suggest
    };
    for (auto& [unknown, nearest] : cases) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(nearest, nearestOption(app, unknown));
    }
}

TEST(CommandLine, EveryGisProgramAnswersVersion) {
    std::pair<const char*, const char*> programs[] = {
        {TRELVANE_PREPARE_BINARY, "trelvane-prepare"},
        {TRELVANE_REPORT_BINARY, "trelvane-report"},
    };
    for (auto& [binary, name] : programs) {
        SCOPED_TRACE(name);
        testing::ProgramResult result =
            testing::runCommand({binary, "--version"}, std::filesystem::temp_directory_path());
        // Both streams are compared whole, so an extra line or a warning fails the test even when
        // the version is right.
        EXPECT_EQ(0, result.exitStatus);
        EXPECT_EQ(std::string(name) + " " + TRELVANE_VERSION + "\n", result.standardOutput);
        EXPECT_EQ("", result.standardError);
    }
}

}  // namespace
}  // namespace trelvane::gis
