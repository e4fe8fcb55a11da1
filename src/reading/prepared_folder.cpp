/*
 * Reads two optional files beside a run folder into a PreparedFolder. Each goes through
 * readIfThere, which tells an absent file, left as an empty result, from one that cannot be read,
 * which throws. The index text is then split by csvRows and turned into a map by sourceIdsOf,
 * which finds its columns by their header names, so their order does not matter; the options text
 * is split into lines.
 */
#include "reading/prepared_folder.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reading/run_reading.h"

namespace trelvane {

namespace {

// The file's bytes; false when there is no such file. RunFolderError when it
// is there but cannot be read.
bool readIfThere(const std::string& path, std::string& text) {
    std::error_code error;
    // The link itself is looked at, not its target: a link to a missing file counts as there and
    // then fails to open, which is an error.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return false;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (file.is_open()) bytes << file.rdbuf();
    // An empty file sets the failure flag on bytes, not on file, so it passes here with an empty
    // text.
    if (!file.is_open() || file.bad()) throw RunFolderError{"cannot read " + path};
    text = bytes.str();
    return true;
}

std::size_t columnOf(const std::vector<std::string>& header, const char* name,
                     const std::string& path) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) return i;
    }
    throw RunFolderError{path + ": no column " + name + " in its first line"};
}

std::map<int32_t, std::string> sourceIdsOf(const std::string& text, const std::string& path) {
    std::vector<std::vector<std::string>> rows = csvRows(text);
    std::map<int32_t, std::string> ids;
    if (rows.empty()) return ids;
    std::size_t number = columnOf(rows[0], "number", path);
    std::size_t id = columnOf(rows[0], "source_id", path);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        int32_t value = 0;
        // A row too short for the column gives an empty field, which from_chars refuses below, as
        // it does a blank line.
        const std::string& field = number < row.size() ? row[number] : std::string();
        auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // The number must fill the whole field: "12a" stops before its end and is refused.
        if (error != std::errc() || end != field.data() + field.size() || id >= row.size()) {
            throw RunFolderError{path + ", line " + std::to_string(r + 1) +
                                 ": not a section number and its id"};
        }
        // A number that comes twice keeps the later id.
        ids[value] = row[id];
    }
    return ids;
}

}  // namespace

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // Whether the current row has taken any character: a last line without a line end still
    // becomes a row, while a text that ends in a line end gets no empty row after it.
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // CR LF is taken as one line end, or its LF would add an empty row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

PreparedFolder readPreparedFolder(const RunFiles& files) {
    PreparedFolder prepared;
    std::string text;
    const std::string& index = files[RunFile::sectionIndex];
    if (readIfThere(index, text)) prepared.sourceIds = sourceIdsOf(text, index);
    if (readIfThere(files[RunFile::prepareOptions], text)) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) prepared.prepareOptions.push_back(line);
        }
    }
    return prepared;
}

}  // namespace trelvane
