// The summary of every surveyed section, one row each: the columns that the
// page's table and "sections.csv" share, and the CSV text.
//
// Every number is written with the run's own digits at the decimals of the
// run's file that holds it, so the offsets read exactly as in the corrections
// list and the thalweg as in the thalweg file:
//   section,source_id,offset_computed,offset_used,...,distance_to_next,warnings
//   5,5,-0.010,0.000,...,34.93,"negative offset -0.010 is set to zero"
// A value that does not exist (the offset of a section with wet width 0, the
// distance of a nearest point that was never chosen) is an empty field.
#pragma once

#include <string>
#include <vector>

#include "report/section_diagnosis.h"

namespace trelvane {

struct SummaryColumn {
    const char* key;      // the CSV header and the class of the page's cells
    const char* heading;  // the page's column heading, in an engineer's words
    const char* unit;     // "" for a count, a point number or a text
    const char* meaning;  // the glossary's line under the page's table
    bool diagnostic;      // folded away on the page until asked for
    bool isText;          // a text, not a number (the survey's ids)
    std::string (*text)(const SectionDiagnosis&);
};

// Every column but the warnings, in table order.
const std::vector<SummaryColumn>& summaryColumns();

// A short name of the kind, for the table: "negative offset".
const char* warningLabel(WarningKind kind);

// The warnings column: every warning's sentence, joined by "; ".
std::string warningTexts(const SectionDiagnosis& d);

// The whole CSV file: header, then one row per section, lines ended by CR LF.
std::string sectionsCsv(const std::vector<SectionDiagnosis>& diagnoses);

}  // namespace trelvane
