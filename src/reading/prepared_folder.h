// What trelvane-prepare left beside a run folder's Trelvane.txt, when it made
// the folder: the survey's own id of each section (section_index.csv) and the
// options it was run with (prepare_options.txt), for the report to show.
// Neither file is needed: a folder made by hand has no ids and no options.
//
//   section_index.csv "number,source_id,points,plan_length,warnings\r\n
//   1,XS-12,9,115.020,\r\n2,\"A,2\",18,115.121,\r\n" gives the ids {1: "XS-12", 2: "A,2"}.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "run/run_files.h"

namespace trelvane {

struct PreparedFolder {
    std::map<int32_t, std::string> sourceIds;  // by section number
    std::vector<std::string> prepareOptions;   // the record's lines, its version line first
};

// The rows of a CSV text, each as its fields: fields in double quotes may
// hold commas, quotes (doubled) and line ends; lines end with LF or CR LF.
std::vector<std::vector<std::string>> csvRows(const std::string& text);

// Reads both files where they are. RunFolderError naming the file when one is
// there but cannot be read, or the index lacks its number or source_id column
// or has a line without a section number.
PreparedFolder readPreparedFolder(const RunFiles& files);

}  // namespace trelvane
