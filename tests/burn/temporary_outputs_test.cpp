// Outputs put in place all together: what they replace goes, on one thread
// or several, and a move that fails leaves every name holding what it held.
#include "burn/temporary_outputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gis/gis_error.h"
#include "support/program_run.h"

namespace trelvane::burn {
namespace {

using testing::TempFolder;

// Registers each name and writes "new " plus the name into the temporary that `add` returns. Only
// the file name of that path is used for the writing, so the temporaries have to lie directly in
// the folder, beside their outputs. Nothing reaches its final name before `commit`.
std::vector<std::string> written(TemporaryOutputs& outputs, const TempFolder& folder,
                                 const std::vector<std::string>& names) {
    std::vector<std::string> temporaries;
    for (const std::string& name : names) {
        std::string temporary = outputs.add((folder.path() / name).string());
        folder.write(std::filesystem::path(temporary).filename().string(), "new " + name);
        temporaries.push_back(temporary);
    }
    return temporaries;
}

TEST(TemporaryOutputs, ACommitReplacesTheOutputsAndLeavesNothingElseOnAnyThreadCount) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TempFolder folder;
        // Two of the three outputs already exist and the CSV does not, so one commit covers both
        // replacing a file and creating one.
        folder.write("dem_burned.tif", "old raster");
        folder.write("burn.gpkg", "old layers");
        {
            // The block ends the owner before the folder is listed, so anything its destructor
            // failed to clear would show up as an extra name.
            TemporaryOutputs outputs;
            written(outputs, folder, {"dem_burned.tif", "burn.gpkg", "conditioned_sections.csv"});
            outputs.commit(threads);
        }
        EXPECT_EQ(folder.files(), (std::vector<std::string>{"burn.gpkg", "conditioned_sections.csv",
                                                            "dem_burned.tif"}));
        EXPECT_EQ(folder.read("dem_burned.tif"), "new dem_burned.tif");
        EXPECT_EQ(folder.read("burn.gpkg"), "new burn.gpkg");
        EXPECT_EQ(folder.read("conditioned_sections.csv"), "new conditioned_sections.csv");
    }
}

// Reads by offset, the length gathered so far, so the result does not depend on where the
// descriptor's own position stands. Ends at the end of the file or on an error.
std::string readAll(int fd) {
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Held open, the replaced files have no name left in the folder, yet are
// what they were until the owner goes, and they go with it.
TEST(TemporaryOutputs, ReplacedFilesHeldOpenLeaveNoNameAndGoWithTheOwner) {
    TempFolder folder;
    folder.write("dem_burned.tif", "old raster");
    folder.write("burn.gpkg", "old layers");
    // Declared outside the block so that the descriptor numbers outlive the owner and can be
    // tested once it has gone.
    std::vector<int> held;
    {
        TemporaryOutputs outputs;
        written(outputs, folder, {"dem_burned.tif", "burn.gpkg", "conditioned_sections.csv"});
        outputs.commit(4, Replaced::heldOpen);
        held.assign(outputs.heldOpen().begin(), outputs.heldOpen().end());
        EXPECT_EQ(folder.files(), (std::vector<std::string>{"burn.gpkg", "conditioned_sections.csv",
                                                            "dem_burned.tif"}));
        EXPECT_EQ(folder.read("dem_burned.tif"), "new dem_burned.tif");
        EXPECT_EQ(folder.read("burn.gpkg"), "new burn.gpkg");
        // Two, not three: the CSV replaced nothing. The checks below also expect the descriptors
        // in the order the outputs were added, although four threads did the moves.
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(readAll(held[0]), "old raster");
        EXPECT_EQ(readAll(held[1]), "old layers");
    }
    // F_GETFD fails on a closed descriptor. Nothing may open a file between the end of the block
    // and this line, as the system could hand out the same number again.
    for (int fd : held) EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " still open";
}

TEST(TemporaryOutputs, AMoveThatFailsUndoesTheOthersAndRemovesTheTemporaries) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TempFolder folder;
        folder.write("dem_burned.tif", "old raster");
        // A folder in an output's place: the move into place fails.
        std::filesystem::create_directory(folder.path() / "burn.gpkg");
        // The file inside shows that the folder comes through with its contents, and gives it an
        // entry in the listing below.
        folder.write("burn.gpkg/inside", "kept");
        {
            TemporaryOutputs outputs;
            // The raster is added first, so on one thread its move may already be done when the
            // one onto the folder fails; its old content then has to be brought back.
            written(outputs, folder, {"dem_burned.tif", "burn.gpkg"});
            EXPECT_THROW(outputs.commit(threads), gis::GisError);
        }
        // Checked after the owner has gone: neither a temporary nor a set-aside copy of the old
        // raster may remain.
        EXPECT_EQ(folder.files(), (std::vector<std::string>{"burn.gpkg/inside", "dem_burned.tif"}));
        EXPECT_EQ(folder.read("dem_burned.tif"), "old raster");
    }
}

}  // namespace
}  // namespace trelvane::burn
