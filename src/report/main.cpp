/*
 * Parses the command line, then returns the parser's status if set, otherwise the report's.
 */
#include "report/report_options.h"
#include "report/report_program.h"

int main(int argc, char** argv) {
    trelvane::ReportOptions options;
    if (std::optional<int> status = trelvane::parseReportOptions(argc, argv, options))
        return *status;
    return trelvane::runReportProgram(options);
}
