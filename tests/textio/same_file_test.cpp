/*
 * Checks that two paths count as the same when they lead to one existing file, whatever their
 * spelling, and that a list of paths can be searched by that rule. The tests build real files and
 * links in a temporary folder, because the answer depends on the file system and not on the path
 * text.
 */
#include "textio/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::TempFolder;

TEST(SameFile, LinksNameTheFileTheyLeadTo) {
    TempFolder folder;
    auto at = [&](const std::string& name) { return (folder.path() / name).string(); };
    folder.write("data.txt", "x");
    folder.write("twin.txt", "x");  // the same bytes, another file
    // Writing this file creates the folder sub, without which the path sub/../data.txt would not
    // resolve.
    folder.write("sub/.keep", "");
    // A relative link target is resolved from the folder that holds the link, so the bare name is
    // enough.
    ASSERT_EQ(0, ::symlink("data.txt", at("soft").c_str()));
    ASSERT_EQ(0, ::symlink("soft", at("soft-to-soft").c_str()));
    ASSERT_EQ(0, ::link(at("data.txt").c_str(), at("hard").c_str()));
    ASSERT_EQ(0, ::symlink("missing.txt", at("dangling").c_str()));
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"one path", at("data.txt"), at("data.txt"), true},
        {"through a folder and back", at("sub/../data.txt"), at("data.txt"), true},
        {"symbolic link", at("soft"), at("data.txt"), true},
        {"symbolic link to a symbolic link", at("soft-to-soft"), at("data.txt"), true},
        {"hard link", at("data.txt"), at("hard"), true},
        {"equal bytes, other file", at("data.txt"), at("twin.txt"), false},
        {"missing file is no file, even to itself", at("missing.txt"), at("missing.txt"), false},
        {"dangling link and its missing target", at("dangling"), at("missing.txt"), false},
        {"a folder on the path missing", at("nofolder/data.txt"), at("data.txt"), false},
        // Cut at the NUL byte, the path would name data.txt.
        {"NUL byte", at("data.txt") + std::string(1, '\0') + "x", at("data.txt"), false},
        {"empty path", "", at("data.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.same, isSameFile(c.a, c.b));
        // The answer must not depend on the order of the two paths.
        EXPECT_EQ(c.same, isSameFile(c.b, c.a));
    }
}

TEST(SameFile, AmongGivesTheFirstFileThatIsTheSame) {
    TempFolder folder;
    auto at = [&](const std::string& name) { return (folder.path() / name).string(); };
    folder.write("a.txt", "a");
    folder.write("b.txt", "b");
    ASSERT_EQ(0, ::symlink("b.txt", at("to-b").c_str()));
    std::vector<std::string> inputs = {at("missing.txt"), at("a.txt"), at("b.txt"), at("to-b")};
    const std::string* found = sameFileAmong(at("to-b"), inputs);
    ASSERT_NE(nullptr, found);
    // Both inputs[2] and inputs[3] lead to b.txt. The earlier one wins, although the later one has
    // the very text that was asked for, and the result points into the caller's vector.
    EXPECT_EQ(&inputs[2], found);
    // The same text stands at inputs[0], but a missing file matches nothing.
    EXPECT_EQ(nullptr, sameFileAmong(at("missing.txt"), inputs));
    EXPECT_EQ(nullptr, sameFileAmong(at("a.txt"), {}));
}

}  // namespace
}  // namespace trelvane
