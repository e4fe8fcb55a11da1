/*
 * Checks option values and turns a failed parse into one message and an exit status. The
 * validators share one strict number reader, and each returns an empty string for a good value or
 * the complaint about a bad one. When parsing fails, the leftover arguments are searched for an
 * unknown option first, and edit distance picks the known name to suggest.
 */
#include "gis/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace trelvane::gis {

namespace {

// The value of the whole text as a number, none when any of it is left over
// or it is no finite number.
std::optional<double> wholeNumber(const std::string& text) {
    // strtod skips leading blanks, and on empty text it stops at the terminator just as after a
    // full read, so both are refused beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would refuse a good number.
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string notANumber(const std::string& text) {
    // The point is suggested only if it makes the text a number: "1,000,5" becomes "1.000.5",
    // which is none, and gets the plain message.
    std::string pointed = text;
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (pointed != text && wholeNumber(pointed)) {
        return text + " is not a number; use a point (" + pointed + ")";
    }
    return text + " is not a number";
}

// Letters to change, insert, delete or swap with a neighbour to turn a into b.
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b, so the answer
    // ends up in the last corner.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({change, d[i - 1][j] + 1, d[i][j - 1] + 1});
            // Two neighbours swapped cost 1 instead of two changes: "--dme" is 1 away from
            // "--dem".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The first argument that CLI11 left over and that looks like an option, as
// it was written before any "=value".
std::optional<std::string> unknownOption(const CLI::App& app) {
    for (const std::string& argument : app.remaining()) {
        // A lone "-" is not taken for an option.
        if (argument.size() < 2 || argument[0] != '-') continue;
        return argument.substr(0, argument.find('='));
    }
    return std::nullopt;
}

int usageError(const std::string& program, const std::string& message) {
    std::cerr << program << ": " << message << "\nRun with --help for the options.\n";
    return 2;
}

}  // namespace

void addVersionFlag(CLI::App& app, const std::string& program) {
    app.set_version_flag("--version", program + " " + TRELVANE_VERSION,
                         "print the program's version and exit");
}

CLI::Validator numberIn(NumberRange range) {
    return CLI::Validator(
        [range](std::string& text) -> std::string {
            // The range is captured by value because the validator outlives this call.
            std::optional<double> value = wholeNumber(text);
            if (!value) return notANumber(text);
            if (range == NumberRange::positive && !(*value > 0)) return text + " is not above 0";
            if (range == NumberRange::zeroOrMore && *value < 0) return text + " is below 0";
            return {};
        },
        range == NumberRange::positive ? "METRES > 0" : "METRES >= 0");
}

CLI::Validator countFrom1() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::optional<double> value = wholeNumber(text);
            // The character check refuses forms that are whole in value but not written as plain
            // digits, such as "1e3" or "2.0".
            if (!value || *value != std::floor(*value) ||
                text.find_first_not_of("+-0123456789") != std::string::npos) {
                return text + " is not a whole number";
            }
            if (*value < 1) return text + " is not 1 or more";
            return {};
        },
        "N >= 1");
}

// On a tie the option met first wins. The limit counts the dashes too: "--servey" has 8 characters
// and distance 1, and 3 <= 8 passes, while for "--zzz" with 5 a distance of 2 is already too far.
std::optional<std::string> nearestOption(const CLI::App& app, const std::string& unknown) {
    std::optional<std::string> nearest;
    std::size_t best = 0;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            // CLI11 gives long names without their dashes, while the unknown option still has
            // them.
            std::string known = "--" + name;
            std::size_t distance = editDistance(unknown, known);
            if (!nearest || distance < best) {
                nearest = known;
                best = distance;
            }
        }
    }
    // A third of the name's letters wrong is a slip; more is another word.
    if (!nearest || best == 0 || best * 3 > unknown.size()) return std::nullopt;
    return nearest;
}

std::optional<int> parseCommandLine(CLI::App& app, const std::string& program, int argc,
                                    char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version as exceptions with exit code 0; app.exit prints their
        // text.
        if (error.get_exit_code() == 0) return app.exit(error);
        // This goes before the library's own message, since a misspelt required option could
        // otherwise be reported merely as missing.
        if (std::optional<std::string> unknown = unknownOption(app)) {
            std::optional<std::string> nearest = nearestOption(app, *unknown);
            return usageError(program, "unknown option " + *unknown +
                                           (nearest ? "; did you mean " + *nearest + "?" : ""));
        }
        return usageError(program, error.what());
    }
    return std::nullopt;
}

}  // namespace trelvane::gis
