/*
 * Checks that results are first written apart from the output folder and reach it only by a
 * commit, as a whole or not at all. Each test makes a temporary folder, stages files through
 * stagedPath, commits or fails on purpose, and then looks at what is left on disk. The
 * StagedFolder mostly lives in an inner block, because the checks must come after its destructor
 * has cleared the staging. The ways out covered are a commit, no commit, a signal, a refusal and a
 * move that fails half way.
 */
#include "prepare/staged_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "gis/gis_error.h"
#include "prepare/prepared_files.h"
#include "support/program_run.h"

namespace trelvane::prepare {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Files = std::vector<std::string>;

// Both files go to the paths that stagedPath returns. Nothing appears under their final names
// until the caller commits.
void stageTwoFiles(StagedFolder& staged) {
    writeTextFile(staged.stagedPath("a.txt"), "new a");
    writeTextFile(staged.stagedPath("b.txt"), "new b");
}

TEST(StagedFolder, CommitReplacesTheResultsAndKeepsTheRest) {
    TempFolder folder;
    folder.write("a.txt", "old a");
    folder.write("mine.txt", "kept");
    {
        // The block ends the object before the checks, so they see the folder after the staging
        // has been cleared away.
        StagedFolder staged(folder.path(), {});
        stageTwoFiles(staged);
        staged.commit({"out"});
    }
    // The listing holds files and not folders, so the empty folder out is checked on its own
    // below.
    EXPECT_EQ((Files{"a.txt", "b.txt", "mine.txt"}), folder.files());
    EXPECT_EQ("new a", folder.read("a.txt"));
    EXPECT_EQ("kept", folder.read("mine.txt"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "out"));
}

TEST(StagedFolder, AMissingFolderIsMadeByTheCommitOnly) {
    TempFolder parent;
    fs::path river = parent.path() / "river";
    {
        StagedFolder staged(river, {});
        stageTwoFiles(staged);
        // The staging must not make the output folder early: a preparation that fails before its
        // commit would leave an empty one behind.
        EXPECT_FALSE(fs::exists(river));
        staged.commit({"out"});
    }
    EXPECT_EQ((Files{"river/a.txt", "river/b.txt"}), parent.files());
    EXPECT_TRUE(fs::is_directory(river / "out"));
    // mkdir's permissions, not the owner-only ones of a temporary folder.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // The mask can only be read by setting it, which is why it was set to 0 and put back just
    // above. With a mask of 022, for example, the folder must have the permissions 0755.
    EXPECT_EQ(static_cast<unsigned>(0777 & ~mask),
              static_cast<unsigned>(fs::status(river).permissions()));
}

TEST(StagedFolder, WithoutACommitNothingStays) {
    TempFolder folder;
    folder.write("a.txt", "old a");
    {
        StagedFolder staged(folder.path(), {});
        stageTwoFiles(staged);
    }
    EXPECT_EQ((Files{"a.txt"}), folder.files());
    // The file listing would miss an empty staging folder that was left behind. Counting the
    // direct entries finds it: only a.txt may be there.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    TempFolder parent;
    {
        StagedFolder staged(parent.path() / "river", {});
        stageTwoFiles(staged);
    }
    // For an output folder that does not exist yet, leftovers would lie beside it, so the parent
    // is what must be empty.
    EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(StagedFolder, AStoppingSignalWhileStagingLeavesTheFolderAsItWas) {
    TempFolder folder;
    folder.write("a.txt", "old a");
    // The signal has to end a process, so a child takes it and the test program lives on to look
    // at the folder. A process ended by a signal runs no destructors, so the clearing cannot rest
    // on that of StagedFolder.
    pid_t child = ::fork();
    if (child == 0) {
        StagedFolder staged(folder.path(), {});
        stageTwoFiles(staged);
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die of the signal itself, so that whoever started the program sees why it
    // stopped. A child that survived the signal would reach _exit(0) and fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGTERM, WTERMSIG(status));
    EXPECT_EQ((Files{"a.txt"}), folder.files());
    EXPECT_EQ(1, std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
}

TEST(StagedFolder, RefusesToReplaceInputsFoldersOrFiles) {
    struct Case {
        std::string name;
        // Prepares the folder before anything is staged, so that each case has its obstacle in
        // place when the StagedFolder is made.
        std::function<void(const TempFolder&)> make;
        std::string message;
    };
    const Case cases[] = {
        {"input under a result's name", [](const TempFolder& f) { f.write("a.txt", "survey"); },
         "a.txt: the result would replace the input"},
        {"link from a result's name to an input",
         [](const TempFolder& f) {
             f.write("survey.csv", "survey");
             // The name a.txt differs from the input's name but leads to it, so comparing the
             // names alone would not find this conflict.
             fs::create_symlink(f.path() / "survey.csv", f.path() / "a.txt");
         },
         "a.txt: the result would replace the input"},
        {"folder under a result's name",
         [](const TempFolder& f) { fs::create_directory(f.path() / "b.txt"); },
         "b.txt: a folder stands where the result goes"},
        {"file under the run's folder name", [](const TempFolder& f) { f.write("out", "x"); },
         "out: a file stands where the run's output folder goes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder);
        Files before = folder.files();
        // The input is survey.csv in the case with a link and a.txt otherwise. The last two cases
        // make no a.txt, so they also name an input that does not exist, and this must not hide
        // the expected error.
        fs::path input = fs::exists(folder.path() / "survey.csv") ? folder.path() / "survey.csv"
                                                                  : folder.path() / "a.txt";
        try {
            // The making, the staging and the commit all stand in the try block, so the test does
            // not fix which of them refuses. The object is gone by the time the folder is
            // compared.
            StagedFolder staged(folder.path(), {input});
            stageTwoFiles(staged);
            staged.commit({"out"});
            ADD_FAILURE() << "no error";
        } catch (const gis::GisError& error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find(c.message)) << error.what();
        }
        EXPECT_EQ(before, folder.files());
        EXPECT_FALSE(fs::is_directory(folder.path() / "out"));
    }
}

// A result that cannot be moved into place after the first one was (its
// staged file is gone) makes the commit undo its moves: the replaced files
// come back, the new ones and the made folder go.
TEST(StagedFolder, AMoveThatFailsPartWayLeavesTheFolderAsItWas) {
    // Undoing differs for the second file: an existing b.txt must be there with its old text, and
    // a new one must not appear at all.
    for (bool secondExisted : {true, false}) {
        SCOPED_TRACE(secondExisted ? "b.txt replaced" : "b.txt new");
        TempFolder folder;
        folder.write("a.txt", "old a");
        folder.write("mine.txt", "kept");
        if (secondExisted) folder.write("b.txt", "old b");
        std::vector<std::string> before = folder.files();
        std::string message;
        {
            StagedFolder staged(folder.path(), {});
            writeTextFile(staged.stagedPath("a.txt"), "new a");
            // The path is kept because stagedPath has already entered b.txt among the results.
            // Removing the file afterwards leaves the commit with a result that it must move and
            // cannot find.
            std::string second = staged.stagedPath("b.txt");
            writeTextFile(second, "new b");
            fs::remove(second);
            try {
                staged.commit({"out"});
            } catch (const gis::GisError& error) {
                message = error.what();
            }
        }
        // The message names the final path that the user knows, not the one in the staging folder.
        EXPECT_EQ((folder.path() / "b.txt").string() + ": No such file or directory", message);
        EXPECT_EQ(before, folder.files());
        EXPECT_EQ("old a", folder.read("a.txt"));
        if (secondExisted) {
            EXPECT_EQ("old b", folder.read("b.txt"));
        }
        EXPECT_FALSE(fs::exists(folder.path() / "out"));
        // All the files made before lie directly in the folder, so their number is the number of
        // its entries. A forgotten staging folder or a saved old file would make it larger.
        EXPECT_EQ(static_cast<long>(before.size()),
                  std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    }
}

// The run's folder that cannot be made inside a new output folder is an
// error, not a folder without it.
TEST(StagedFolder, ARunFolderThatCannotBeMadeFailsTheCommit) {
    TempFolder parent;
    fs::path river = parent.path() / "river";
    {
        StagedFolder staged(river, {});
        // The staged file takes the name that the commit needs for the run's folder, so the folder
        // cannot be made.
        writeTextFile(staged.stagedPath("out"), "a file where the folder goes");
        EXPECT_THROW(staged.commit({"out"}), gis::GisError);
    }
    EXPECT_FALSE(fs::exists(river));
    EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(StagedFolder, AnOutputFolderThatCannotBeIsAnErrorAtOnce) {
    TempFolder folder;
    folder.write("plain", "x");
    EXPECT_THROW(StagedFolder(folder.path() / "plain", {}), gis::GisError);
    // Only the last part of the path may be missing. Here its parent is missing too, and the
    // constructor refuses it before anything can be staged.
    EXPECT_THROW(StagedFolder(folder.path() / "no" / "river", {}), gis::GisError);
    EXPECT_EQ((Files{"plain"}), folder.files());
}

}  // namespace
}  // namespace trelvane::prepare
