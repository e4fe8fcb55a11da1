/*
 * Checks reading, writing and opening of text files against real files in a temporary folder. The
 * operations report through the shared ioResult, where 0 means success, and checkIoResult turns
 * another value into a RunError and clears it. Tests that expect a failure therefore read the code
 * right after the failing call and clear it before going on. The reading rules run through small
 * scripts, and the opening faults run through a helper that returns the code.
 */
#include "textio/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "textio/run_error.h"

namespace trelvane {
namespace {

using testing::TempFolder;

// Runs a reading script on the bytes: "L" readLine, "S" skipLine, "E"
// atEndOfFile; the results are joined with "|".
std::string readScript(const std::string& bytes, const std::string& script) {
    TempFolder folder;
    folder.write("in.txt", bytes);
    TextFile file;
    openForReading(file, (folder.path() / "in.txt").string());
    EXPECT_EQ(0, ioResult);
    std::string results;
    for (char step : script) {
        if (!results.empty()) results += "|";
        if (step == 'L') {
            // The brackets make an empty line visible as "[]". They also keep results non-empty,
            // so the separator is added before the next step.
            results += '[';
            results += readLine(file);
            results += ']';
        }
        if (step == 'S') {
            skipLine(file);
            results += "s";
        }
        if (step == 'E') results += atEndOfFile(file) ? "end" : "more";
    }
    closeFile(file);
    EXPECT_EQ(0, ioResult);
    return results;
}

// readLine stops in front of the line end and skipLine moves past it, so "LLSL" on "abc", CR LF,
// "d" gives the text, then an empty text, and "d" only after the skip. A CR counts as part of a
// line end only when LF follows it directly; otherwise it is dropped from the text. Ctrl-Z stops a
// line and reads as the end of the file, yet skipLine steps over it: in "ELESL" the last read goes
// on with "cd".
TEST(TextFileReading, FollowsTheLineAndEndRules) {
    struct Case {
        const char* name;
        // The Ctrl-Z case splits its literal after \x1a because a hex escape takes every hex digit
        // that follows, and would swallow the "cd".
        std::string bytes;
        const char* script;
        const char* expected;
    } cases[] = {
        {"CR LF stays unread", "abc\r\nd", "LLSL", "[abc]|[]|s|[d]"},
        {"lone CR dropped", "ab\rc\n", "LSE", "[abc]|s|end"},
        {"lone CR lines are one line", "a\rb\rc\r", "LSE", "[abc]|s|end"},
        {"CR before the end dropped", "ab\r", "LE", "[ab]|end"},
        {"CR CR LF keeps the second CR's pair", "a\r\r\nb", "LSL", "[a]|s|[b]"},
        {"Ctrl-Z in the middle",
         "ab\x1a"
         "cd\r\nef",
         "ELESL", "more|[ab]|end|s|[cd]"},
        {"Ctrl-Z at the end", "ab\r\n\x1a", "LSE", "[ab]|s|end"},
        {"end after the last line end", "ab\r\n", "LSE", "[ab]|s|end"},
        {"blank after the last line end", "ab\r\n ", "LSE", "[ab]|s|more"},
        {"empty line after the last line end", "ab\r\n\r\n", "LSE", "[ab]|s|more"},
        {"line end unread is no end", "ab\r\n", "LE", "[ab]|more"},
        {"reading at the end gives empty text", "", "ELSL", "end|[]|s|[]"},
        {"LF alone ends a line", "a\nb", "LSL", "[a]|s|[b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, readScript(c.bytes, c.script));
    }
}

TEST(TextFileReading, LongLineCrossesTheBuffer) {
    std::string line(3'000'000, 'x');
    // Index 1,048,575 is the last byte of the first 1 MiB. Whether this CR is dropped depends on
    // the byte after it, which has to come from the next buffer load.
    line[1'048'575] = '\r';  // a lone CR right at the buffer's edge
    // The expected text is the line without that one CR, so 2,999,999 characters.
    std::string expected = line.substr(0, 1'048'575) + line.substr(1'048'576);
    TempFolder folder;
    folder.write("in.txt", line + "\r\nnext");
    TextFile file;
    openForReading(file, (folder.path() / "in.txt").string());
    EXPECT_EQ(expected, readLine(file));
    skipLine(file);
    EXPECT_EQ("next", readLine(file));
    EXPECT_EQ(0, ioResult);
}

TEST(TextFileWriting, WritesTextAndCrLf) {
    TempFolder folder;
    TextFile file;
    createForWriting(file, (folder.path() / "out.txt").string());
    writeText(file, "ab");
    writeChar(file, ',');
    endLine(file);
    std::string big(2'500'000, 'q');
    writeText(file, big);
    closeFile(file);
    EXPECT_EQ(0, ioResult);
    // The line end is CR LF on every platform. The file holds 3 + 2 + 2,500,000 bytes, and it is
    // compared only after closeFile.
    EXPECT_EQ("ab,\r\n" + big, folder.read("out.txt"));
}

// One attempt to open a file and the ioResult it must leave, with 0 for success.
struct CodeCase {
    const char* name;
    std::string path;  // relative to the folder, or absolute
    bool forWriting;
    int32_t expected;
};

// Opens the path, writes a little if asked to, closes the file and returns the code that is left.
// An empty path is passed on as it is, since joining it to the folder would name the folder
// itself.
int32_t codeOfOpening(const TempFolder& folder, const CodeCase& c) {
    std::string path =
        c.path.empty() || c.path[0] == '/' ? c.path : (folder.path() / c.path).string();
    TextFile file;
    if (c.forWriting) {
        createForWriting(file, path);
        // A failed creation leaves the file closed. Writing or closing it then would replace the
        // code of the opening with 105 or 103.
        if (file.mode != FileMode::closed) {
            // Opening /dev/full succeeds and only writing to it fails, so the disk full case needs
            // these bytes to reach its 101.
            writeText(file, "some bytes");
            closeFile(file);
        }
    } else {
        openForReading(file, path);
        if (file.mode != FileMode::closed) closeFile(file);
    }
    int32_t code = ioResult;
    // Cleared so that the next case does not start with this one's code.
    ioResult = 0;
    return code;
}

TEST(TextFileErrors, RealFaultsGiveTheirCodes) {
    TempFolder folder;
    folder.write("present.txt", "x");
    folder.write("readonly.txt", "x");
    ::chmod((folder.path() / "readonly.txt").c_str(), 0444);
    ::mkdir((folder.path() / "folder").c_str(), 0755);
    ::symlink("/dev/full", (folder.path() / "full.txt").c_str());
    std::string longName(300, 'n');
    // The two long name cases differ on purpose: creation refuses the path with 3, while reading
    // tries the cut path and reports that this file is missing, 2.
    CodeCase cases[] = {
        {"missing file", "missing.txt", false, 2},
        {"missing folder", "nofolder/missing.txt", false, 3},
        {"file used as folder", "present.txt/x", false, 3},
        {"folder opened as a file", "folder", false, 5},
        {"folder created as a file", "folder", true, 5},
        {"create in a missing folder", "nofolder/out.txt", true, 3},
        {"path over 259 characters, created", longName, true, 3},
        {"path over 259 characters, read: the cut path's own code", longName, false, 2},
        {"disk full", "full.txt", true, 101},
        {"present file", "present.txt", false, 0},
    };
    // Root may write to a file in spite of its 0444 mode, so this case holds only for other users.
    if (::geteuid() != 0) {
        CodeCase readOnly{"read-only file", "readonly.txt", true, 5};
        EXPECT_EQ(readOnly.expected, codeOfOpening(folder, readOnly));
    }
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, codeOfOpening(folder, c));
    }
}

// When the cut path does exist, reading opens it but still leaves 3 in ioResult, so the caller
// learns of the cut. Creating must leave that file alone, or it would wipe a file that nobody
// named.
TEST(TextFileErrors, TooLongPathIsReadCutButNeverCreated) {
    TempFolder folder;
    std::string base = folder.path().string() + "/";
    // Fills the path up to exactly MaxPathLength characters: with a limit of 259, a base of 20
    // gets 239 letters. The base must be shorter than the limit, because the unsigned subtraction
    // would wrap.
    std::string cut = base + std::string(MaxPathLength - base.size(), 'c');
    std::string tooLong = cut + "tail";
    folder.write(cut.substr(base.size()), "precious");

    TextFile reader;
    openForReading(reader, tooLong);
    EXPECT_EQ(3, ioResult);
    ioResult = 0;
    EXPECT_EQ("precious", readLine(reader));  // the cut path was opened

    TextFile writer;
    createForWriting(writer, tooLong);
    EXPECT_EQ(3, ioResult);
    ioResult = 0;
    EXPECT_EQ(FileMode::closed, writer.mode);
    EXPECT_EQ("precious", folder.read(cut.substr(base.size())));
}

TEST(TextFileErrors, PathWithNulByteIsInvalid) {
    TempFolder folder;
    folder.write("victim", "precious");
    TextFile writer;
    // A C call would stop at the NUL byte and see the path of victim, so opening it for writing
    // would empty that file.
    createForWriting(writer, (folder.path() / "victim").string() + std::string(1, '\0') + "x");
    EXPECT_EQ(3, ioResult);
    ioResult = 0;
    EXPECT_EQ("precious", folder.read("victim"));
}

TEST(TextFileErrors, WrongModesAndTheStatementRule) {
    TextFile file;
    // The file was never opened, and each operation has its own code for that: 104 for reading,
    // 105 for writing, 103 for closing.
    readLine(file);
    EXPECT_EQ(104, ioResult);
    writeText(file, "x");
    EXPECT_EQ(105, ioResult);  // a later failure overwrites an earlier one
    closeFile(file);
    EXPECT_EQ(103, ioResult);
    try {
        checkIoResult();
        FAIL() << "no file error raised";
    } catch (const RunError& error) {
        EXPECT_EQ("I/O error 103", error.message);
        EXPECT_NE(0u, error.position);
    }
    EXPECT_EQ(0, ioResult);  // the check clears it
    // This call stands outside the try block, so an exception here would fail the test.
    checkIoResult();         // and a clear result raises nothing
}

TEST(TextFileErrors, ErrnoMapping) {
    struct Case {
        int error;
        int32_t code;
    } cases[] = {{ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
                 {EACCES, 5},   {EPERM, 5},        {EISDIR, 5}, {EROFS, 5},
                 {ENOSPC, 101}, {EDQUOT, 101},     {EIO, EIO}};
    // EIO has no code of its own in the table and comes through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(c.code, ioCodeFromErrno(c.error, "x"));
    }
    // ENOENT alone does not tell a missing file from a missing folder, so the path decides: 2 when
    // its folder exists, 3 when it does not.
    EXPECT_EQ(2, ioCodeFromErrno(ENOENT, "/"));
    EXPECT_EQ(3, ioCodeFromErrno(ENOENT, "/no-such-folder-here/x"));
}

TEST(TextFileErrors, CreationRefusesEveryPathOfAGuardedInput) {
    TempFolder folder;
    auto at = [&](const std::string& name) { return (folder.path() / name).string(); };
    folder.write("input.txt", "precious");
    ASSERT_EQ(0, ::symlink("input.txt", at("soft").c_str()));
    ASSERT_EQ(0, ::link(at("input.txt").c_str(), at("hard").c_str()));
    TextFile file;
    // The list is set once and stays in force over the calls below. The absent entry comes first
    // to show that it does not end the search before input.txt is reached.
    file.guardedInputs = {at("absent.txt"), at("input.txt")};
    // The file's own name, a symbolic link and a hard link all lead to the same bytes, so
    // comparing path texts would miss the last two.
    for (const char* name : {"input.txt", "soft", "hard"}) {
        SCOPED_TRACE(name);
        createForWriting(file, at(name));
        EXPECT_EQ(5, ioResult);
        EXPECT_EQ(FileMode::closed, file.mode);
        try {
            // Raises the refusal's own message instead of a general one for code 5, and clears
            // ioResult for the next name.
            checkIoResult();
            FAIL() << "no file error raised";
        } catch (const RunError& error) {
            EXPECT_STREQ("FileError", error.kind);
            EXPECT_EQ("Output file " + at(name) + " is also an input of this run.", error.message);
        }
        EXPECT_EQ("precious", folder.read("input.txt"));
    }
    // The message belongs to the refusal alone: the next failure has its own.
    createForWriting(file, at("nofolder/out.txt"));
    EXPECT_EQ(3, ioResult);
    try {
        checkIoResult();
        FAIL() << "no file error raised";
    } catch (const RunError& error) {
        EXPECT_EQ("Invalid filename", error.message);
    }
    // A guarded input that does not exist yet guards nothing.
    createForWriting(file, at("absent.txt"));
    writeText(file, "new");
    closeFile(file);
    EXPECT_EQ(0, ioResult);
    EXPECT_EQ("new", folder.read("absent.txt"));
}

}  // namespace
}  // namespace trelvane
