#include "report/report_program.h"

int main() {
    return trelvane::runReportProgram();
}
