// The report program, run after trelvane in the same working directory: it
// reads "Trelvane.txt" and the two densified files that the run wrote under
// the output prefix, computes every section with the run's own steps, and
// writes "report.html", "sections.csv" and the GIS layers "report.gpkg" under
// the same prefix (see run/run_files.h), the layers in the CRS that report_crs chooses. It writes
// none of the run's files.
//
// Unlike the run, it does not stop at a section with wet width 0: it marks
// that section as the one where the run stops and goes on with the others.
// A missing configuration or densified file, an unreadable crs.wkt, or any
// other file error, ends it with one line on standard error and exit status 1.
#pragma once

#include <string>
#include <vector>

#include "report/report_options.h"

namespace trelvane {

// The program: gives the exit status, 0 when both files are written.
int runReportProgram(const ReportOptions& options);

// Called before the report writes an output: when outputPath names the same
// file as one of the files the report read (through any symbolic or hard
// link), it ends the report, under runReportProgram, with
//   trelvane-report: cannot write out/report.html: it is the same file as
//   Trelvane.txt, which the report reads
// and nothing written. A path that does not exist yet is never one of them.
void refuseReportOutput(const std::string& outputPath, const std::vector<std::string>& readFiles);

}  // namespace trelvane
