// The report page "report.html": one self-contained HTML file (inline CSS and
// SVG, no script, nothing fetched) with the summary table of every surveyed
// section, the warnings, the plan view and one profile plot per section.
//
// Each section has a table row <tr data-section="N"> whose cells carry the
// summary column keys as classes (<td class="offset_computed">0.451</td>), and
// a figure id="section-N" holding <svg class="profile" data-section="N">; the
// figure's data-slot-level is the slot's bottom level as the offset
// cross-section file writes it.
#pragma once

#include <string>
#include <vector>

#include "report/report_sections.h"

namespace trelvane {

struct ReportInput {
    std::string outputPrefix;
    const ReportSections& sections;
    const std::vector<SectionDiagnosis>& diagnoses;  // sections.diagnoses
    DiagnosisTolerances tolerances;
    std::string crsText;                 // the sentence that names the coordinate reference system
    std::vector<std::string> runInputs;  // the surveyed and DEM point files of the run
    std::vector<std::string> prepareOptions;  // how trelvane-prepare made the folder, if it did
    std::string madeBy;                       // the program, its version and the date
    unsigned threads;                         // that pack the plots of a compact page
};

std::string reportPage(const ReportInput& input);

}  // namespace trelvane
