// The files that prepare writes: the point files in the run's own record
// layout, the run configuration, the section index and the CRS.
//
//   writePointFile(path, {{12, {{1234.5, 567.25, 0, 98.765}}}}) writes
//     "CS X Y Station Z\r\n 12  1234.500   567.250     0.000    98.765\r\n"
//   runConfigText(preparedRunConfig()) gives "\r\nout/\r\nsurveyed.txt\r\ndem.txt\r\n"
//   sectionIndexText({{1, "XS,1", 14, 52.25, ""}}) gives
//     "number,source_id,points,plan_length,warnings\r\n1,\"XS,1\",14,52.250,\r\n"
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pointfiles/point_record.h"
#include "run/run_config.h"
#include "run/run_files.h"

namespace trelvane::prepare {

constexpr const char* PointFileHeader = "CS X Y Station Z";
constexpr const char* RunOutputFolder = "out";

// The run that prepare sets up: the point files "surveyed.txt" and "dem.txt"
// beside its Trelvane.txt, the run's outputs in RunOutputFolder.
RunConfig preparedRunConfig();

struct NumberedProfile {
    int number = 0;
    std::vector<ProfilePoint> points;
};

struct SectionIndexEntry {
    int number = 0;
    std::string sourceId;
    std::size_t points = 0;
    double planLength = 0;
    std::string warnings;  // "; " between them
};

// The header line, then the records of the profiles in the order given (the
// caller gives the highest number first), each written by the run's record
// writer. GisError "<path>: <the run's message for the failure>".
void writePointFile(const std::string& path, const std::vector<NumberedProfile>& profiles);

// The same with the profiles made one at a time, profile(0) first, so that a
// caller need not hold them all.
void writePointFile(const std::string& path, std::size_t count,
                    const std::function<NumberedProfile(std::size_t)>& profile);

// The text as it stands, through the same file layer and with the same errors.
void writeTextFile(const std::string& path, const std::string& text);

// The four lines of Trelvane.txt for the configuration, CR LF line ends.
std::string runConfigText(const RunConfig& config);

// A length, coordinate or level as prepare writes it in its text files and
// messages: three decimals, threeDecimals(52.25) gives "52.250".
std::string threeDecimals(double value);

// The entries in the order given, CR LF line ends, plan lengths with three
// decimals, a source id quoted when it holds a comma, a quote or a line end.
std::string sectionIndexText(const std::vector<SectionIndexEntry>& entries);

}  // namespace trelvane::prepare
