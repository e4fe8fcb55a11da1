/*
 * Reads a small CSV of section ids and metres and turns it into one lengthening for each section.
 * readExtendTable takes the file line by line: splitFields cuts a line in two, unquoted strips the
 * CSV quotes and readMetres parses the number; the first bad line ends the reading with a
 * GisError. extendOfSections then joins the table with the sections, and its result matches them
 * by position.
 */
#include "prepare/extend_table.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "gis/gis_error.h"

namespace trelvane::prepare {

namespace {

using gis::GisError;

// The line split at its first comma outside quotes; false without one.
bool splitFields(const std::string& line, std::string& id, std::string& metres) {
    // A doubled quote inside a quoted field flips the state twice, so it needs no case of its own:
    // in "XS,7",12.5 the first comma is passed over and the second one splits.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ',' && !quoted) {
            id = line.substr(0, i);
            metres = line.substr(i + 1);
            return true;
        }
    }
    return false;
}

std::string unquoted(std::string text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
        // After an erase the search goes on behind the quote that was kept, so a run of four
        // quotes becomes two and not one.
        for (std::size_t at = text.find("\"\""); at != std::string::npos;
             at = text.find("\"\"", at + 1))
            text.erase(at, 1);
    }
    return text;
}

bool readMetres(const std::string& text, double& metres) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod reports a number out of range through errno alone and does not clear it on success,
    // so an old value would refuse good input.
    errno = 0;
    metres = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12m" and "12 " are refused, as are inf and nan, which
    // strtod itself accepts.
    return *end == '\0' && errno == 0 && std::isfinite(metres);
}

}  // namespace

std::map<std::string, double> readExtendTable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw GisError(path + ": cannot read the --extend-table file");
    std::map<std::string, double> table;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // The file is opened in binary mode, so CRLF line ends leave a carriage return that would
        // spoil the number.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but still counted, so the numbers in messages match the file,
        // and a header below a blank line is not taken as one.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string where = path + ", line " + std::to_string(number);
        std::string id, text;
        if (!splitFields(line, id, text)) throw GisError(where + ": not \"id,metres\"");
        id = unquoted(id);
        text = unquoted(text);
        double metres = 0;
        if (!readMetres(text, metres)) {
            if (number == 1) continue;  // a header
            std::string pointed = text;
            // Since the line splits at its first comma, Section4,12,5 arrives here as "12,5"; the
            // message then suggests 12.5, but only if that parses.
            std::replace(pointed.begin(), pointed.end(), ',', '.');
            double ignored = 0;
            throw GisError(where + ": " + text + " is not a number of metres" +
                           (readMetres(pointed, ignored) ? "; use a point (" + pointed + ")" : ""));
        }
        if (metres < 0) throw GisError(where + ": the metres must be 0 or more");
        // try_emplace leaves the first entry in place and reports the repeat, which is an error
        // even when both metres agree.
        if (!table.try_emplace(id, metres).second) {
            throw GisError(where + ": section id " + id + " is given twice");
        }
    }
    return table;
}

std::vector<double> extendOfSections(const std::vector<Section>& sections,
                                     std::map<std::string, double> table, double extend,
                                     const std::string& path) {
    std::vector<double> metres;
    for (const Section& section : sections) {
        auto entry = table.find(section.sourceId);
        metres.push_back(entry == table.end() ? extend : entry->second);
        // The table is this function's own copy, so used entries can be struck out; what is left
        // after the loop names no section.
        if (entry != table.end()) table.erase(entry);
    }
    if (!table.empty()) {
        throw GisError(path + ": section id " + table.begin()->first +
                       " is the id of no section of the survey");
    }
    return metres;
}

}  // namespace trelvane::prepare
