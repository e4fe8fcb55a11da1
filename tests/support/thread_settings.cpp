#include "support/thread_settings.h"

#include <gtest/gtest.h>

namespace trelvane::testing {

namespace {

// Line 1 of a report ends with a code address, which differs between two
// builds of one path and between the two paths; its kind and everything else
// must not.
std::string withoutCodeAddress(std::string text) {
    std::size_t at = text.find(" at ");
    if (at != std::string::npos && text.compare(0, 10, "Exception ") == 0) {
        text.replace(at + 4, 16, "<address>");
    }
    return text;
}

void expectSameRun(const FolderRun& sequential, const FolderRun& onThreads) {
    EXPECT_EQ(sequential.program.exitStatus, onThreads.program.exitStatus);
    EXPECT_EQ(sequential.program.standardOutput, onThreads.program.standardOutput);
    EXPECT_EQ(withoutCodeAddress(sequential.program.standardError),
              withoutCodeAddress(onThreads.program.standardError));
    ASSERT_EQ(sequential.files.size(), onThreads.files.size());
    for (const auto& [name, bytes] : sequential.files) {
        ASSERT_EQ(1u, onThreads.files.count(name)) << name;
        // Not EXPECT_EQ: a diff of two megabytes says less than the name.
        EXPECT_TRUE(bytes == onThreads.files.at(name)) << name << " differs";
    }
}

}  // namespace

FolderRun runFolderCase(const FolderCase& c, const ThreadSetting& setting) {
    TempFolder folder;
    TempFolder logFolder;  // outside the run's folder, whose files are compared
    c.writeInputs(folder);
    RunOptions options = c.options;
    for (const auto& [name, value] : setting.environment) options.environment[name] = value;
    options.environment["TRELVANE_PATH_LOG"] = (logFolder.path() / "paths").string();
    FolderRun run{runTrelvane(folder, options), {}, {}};
    for (const std::string& name : folder.files()) run.files[name] = folder.read(name);
    if (logFolder.exists("paths")) run.pathsOnThreads = logFolder.read("paths");
    return run;
}

FolderRun expectEverySettingGivesTheSequentialRun(
    const FolderCase& c, const std::vector<ThreadSetting>& settings,
    const std::function<std::string(const ThreadSetting&)>& pathsOnThreads) {
    const ThreadSetting sequentialSetting{"Sequential", {{"TRELVANE_THREADS", "1"}}};
    FolderRun sequential = runFolderCase(c, sequentialSetting);
    EXPECT_EQ("", sequential.pathsOnThreads);
    for (const ThreadSetting& setting : settings) {
        SCOPED_TRACE(setting.name);
        FolderRun onThreads = runFolderCase(c, setting);
        expectSameRun(sequential, onThreads);
        EXPECT_EQ(pathsOnThreads(setting), onThreads.pathsOnThreads);
    }
    return sequential;
}

}  // namespace trelvane::testing
