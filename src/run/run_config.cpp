/*
 * Reads the four configuration values in the fixed order of their lines. They go straight into the
 * given object, so a failure at the third leaves the first two already replaced.
 */
#include "run/run_config.h"

#include "textio/text_file.h"

namespace trelvane {

namespace {

std::string readConfigLine(TextFile& file) {
    std::string value = readLine(file);
    skipLine(file);
    checkIoResult();
    return value;
}

}  // namespace

void readRunConfig(RunConfig& config) {
    TextFile file;
    openForReading(file, RunConfigFileName);
    checkIoResult();
    config.inputPrefix = readConfigLine(file);
    config.outputPrefix = readConfigLine(file);
    config.surveyedFileName = readConfigLine(file);
    config.demFileName = readConfigLine(file);
    closeFile(file);
    checkIoResult();
}

}  // namespace trelvane
