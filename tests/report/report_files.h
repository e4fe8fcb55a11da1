// The text files that a run and the report write, read back for the tests,
// and the check that report.gpkg's sections layer holds what sections.csv
// holds.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gis/gpkg_reading.h"
#include "gis/gpkg_writer.h"
#include "support/program_run.h"

namespace trelvane::testing {

// Runs trelvane-report in the folder.
ProgramResult runReport(const std::filesystem::path& folder);

// The bundled example copied into the folder, with its output folder made,
// ready for a run of trelvane.
void copyExample(const std::filesystem::path& folder);

// The layers of report.gpkg, in file order.
extern const std::vector<std::string> ReportLayerNames;

// Every file below the folder, read through any link, by relative path.
std::map<std::string, std::string> folderBytes(const TempFolder& folder);

// The lines of a text, each without its LF or CR LF.
std::vector<std::string> textLines(const std::string& text);

// The fields of a line split at separator, blanks around each trimmed; with
// ' ' as the separator, runs of blanks count as one.
std::vector<std::string> separatedFields(const std::string& line, char separator);

// One CSV line, quoted fields with their doubled quotes undone.
std::vector<std::string> csvFields(const std::string& line);

// The records of a point file (an input or a densified file), by section, as
// x, y, z.
std::map<int, std::vector<gis::Vertex>> pointLines(const std::string& text);

// Within the tolerance vertex by vertex.
void expectNear(const std::vector<gis::Vertex>& expected, const std::vector<gis::Vertex>& got,
                double tolerance = 1e-9);

// The fields of the layer are the columns of the CSV, in order; its features
// are the CSV's rows, each attribute the value of its cell (an empty cell: no
// value), each line the surveyed input points of its section, within the
// tolerance (the densified files keep three decimals).
void expectSectionsEqualTheCsv(const ReadLayer& sections, const std::string& csv,
                               const std::map<int, std::vector<gis::Vertex>>& surveyed,
                               double tolerance = 1e-9);

}  // namespace trelvane::testing
