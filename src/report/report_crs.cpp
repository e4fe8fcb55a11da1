/*
 * Settles which coordinate reference system the report's layers get, and words that choice for the
 * console and the page. chooseReportCrs first looks whether the file exists, then goes by the
 * option, the file or neither, in that order. An option's form is checked before it is looked up,
 * and a file is read whole before its text is parsed. Failures leave as GisError.
 */
#include "report/report_crs.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "gis/gis_error.h"

namespace trelvane {

namespace {

std::string fileText(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) throw gis::GisError(path + ": cannot read it: " + std::strerror(errno));
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
    // fread gives 0 both at the end and on an error; without this check a half-read file would
    // pass as complete.
    if (std::ferror(file.get()))
        throw gis::GisError(path + ": cannot read it: " + std::strerror(errno));
    return text;
}

// A dangling link counts as there: it is named, and cannot be read.
bool isThere(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

bool isEpsgForm(const std::string& text) {
    constexpr std::size_t prefix = 5;  // "EPSG:"
    // One to nine digits may follow the prefix: "EPSG:2193" has 9 characters and passes, "EPSG:"
    // has 5 and is refused, as is text of 15 or more.
    if (text.size() <= prefix || text.size() > prefix + 9) return false;
    if (strncasecmp(text.c_str(), "EPSG:", prefix) != 0) return false;
    for (std::size_t i = prefix; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

ReportCrs known(gis::CrsDefinition crs, const std::string& source) {
    // The title is taken first, because the return statement moves crs away.
    std::string title = gis::crsTitle(crs);
    return {std::move(crs),
            {"Coordinate reference system from " + source + ": " + title},
            "Coordinates in " + title + ", from " + source + "."};
}

}  // namespace

gis::CrsDefinition crsFromEpsgOption(const std::string& text) {
    if (!isEpsgForm(text))
        throw gis::GisError("\"" + text + "\" is not of the form EPSG:NNNN (say EPSG:2193)");
    try {
        return gis::crsFromUserInput(text);
    } catch (const gis::GisError&) {
        throw gis::GisError(text + " is not a coordinate reference system of the EPSG database");
    }
}

ReportCrs chooseReportCrs(const std::string& crsOption, const std::string& crsFile) {
    bool fileThere = isThere(crsFile);
    if (!crsOption.empty()) {
        // With an option the file is not opened, so an unreadable crs.wkt does not stop the
        // report.
        ReportCrs chosen = known(crsFromEpsgOption(crsOption), "--crs");
        if (fileThere) chosen.consoleLines.push_back(crsFile + " is not used: --crs wins over it");
        return chosen;
    }
    if (fileThere) return known(gis::crsFromWkt(fileText(crsFile), crsFile), crsFile);
    return {{},
            {"No coordinate reference system: no " + crsFile +
             " in the working folder and no --crs, so report.gpkg has none"},
            "The coordinate reference system is not known (no " + crsFile +
                " in the working folder and no --crs)."};
}

}  // namespace trelvane
