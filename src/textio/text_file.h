// Sequential text files of 8-bit characters, with their own buffer over
// read(2) and write(2).
//
// Failures never throw here: an operation that fails leaves its I/O code in
// ioResult, the operations after it in the same statement still run, and the
// caller ends every statement with one checkIoResult(). So a statement reports
// the code of its last failing operation.
//
// Reading rules that every format relies on:
//   - the end of a file is where no byte remains or the next byte is 26
//     (Ctrl-Z, CtrlZ below); meeting it is never an error;
//   - readLine on "abc\r\n" gives "abc" and leaves "\r\n" unread; a CR that is
//     not followed by LF is dropped, so "ab\rc\n" gives "abc";
//   - skipLine moves past the next LF, or past one Ctrl-Z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelvane {

enum class FileMode : uint8_t { closed, reading, writing };

// The longest path the system opens; a longer one is an invalid file name.
constexpr std::size_t MaxPathLength = 259;

constexpr char CtrlZ = 26;

// The system's memory page.
constexpr std::size_t PageBytes = 4096;

// Every file's buffer: TextBufferSize bytes from std::aligned_alloc with
// TextBufferAlignment, freed with std::free. Reading from the page cache
// into a page-aligned buffer is markedly faster than into one at malloc's
// offset for large blocks.
constexpr std::size_t TextBufferSize = std::size_t{1} << 20;
constexpr std::size_t TextBufferAlignment = PageBytes;

struct NumberLineLayout;

struct TextFile {
    std::string path;
    FileMode mode = FileMode::closed;
    int fd = -1;
    bool ownsDescriptor = false;             // false for standard input and output
    bool flushEachLine = false;              // a terminal sees every line at its end
    bool sourceEnded = false;                // read(2) has reported the end
    char* buffer = nullptr;                  // page-aligned, allocated at the first opening
    std::size_t position = 0;                // next byte to read, or end of the bytes to write
    std::size_t length = 0;                  // bytes held when reading
    NumberLineLayout* lineLayout = nullptr;  // of the last plain number line read, owned
    // Files that no creation through this file may write over: the inputs of
    // the program that writes through it. See createForWriting.
    std::vector<std::string> guardedInputs;

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();
};

// The one I/O result of the run: 0, or the code of the latest failure.
extern int32_t ioResult;

// Raises the file error for ioResult and clears it; the position in the
// report is its return address, in the code that made the check.
[[noreturn, gnu::noinline, gnu::cold]] void raiseIoResult();

// Raises the file error for ioResult when it is not 0, and clears it. It runs
// after every statement, twice per record, so the test itself is inline.
inline void checkIoResult() {
    if (ioResult != 0) [[unlikely]]
        raiseIoResult();
}

// The I/O code for an errno value of a failed open, read, write or close.
// For a missing file, the path tells "file not found" (2) from "a folder on
// the path does not exist" (3).
int32_t ioCodeFromErrno(int error, std::string_view path);

void openForReading(TextFile& file, std::string_view path);  // "" is standard input

// "" is standard output. A path that names the same file as one of the file's
// guardedInputs, through any symbolic or hard link, is neither created nor
// emptied: ioResult becomes 5, access denied, and the check's report says
//   Output file out/thalweg.out is also an input of this run.
// A path that does not exist yet is no input, whatever the guarded files.
// A creation is a statement of its own, checked at once: the refusal's
// message waits beside ioResult for that check, and would be shown with the
// code of any other failure that came before it.
void createForWriting(TextFile& file, std::string_view path);
void closeFile(TextFile& file);

bool atEndOfFile(TextFile& file);
std::string readLine(TextFile& file);
void skipLine(TextFile& file);

void writeText(TextFile& file, std::string_view text);
void writeChar(TextFile& file, char c);
void endLine(TextFile& file);

// Low-level access for the number fields, which scan and fill the buffer in
// place. fetchMoreInput keeps the unread bytes, reads more behind them and
// tells whether any arrived.
bool fetchMoreInput(TextFile& file);

// Writes out what the file open for writing still buffers, for an error
// report: no ioResult, no allocation, safe in a signal handler. What was
// written before a failure then stays in the unfinished file.
void writeOutPendingOutput();

// For writers that compose text in place: room for n bytes at the end of the
// buffer (nullptr when the file is not open for writing, with ioResult set, or
// when n exceeds the buffer), then, for a whole line, commitLine with the bytes used, the line end
// included.
char* outputSpace(TextFile& file, std::size_t n);
void commitLine(TextFile& file, std::size_t n);
// The bytes still free in the buffer of a file open for writing: what it takes
// before outputSpace writes the buffer out.
std::size_t outputRoom(const TextFile& file);
bool isReadable(TextFile& file);
bool isWritable(TextFile& file);

}  // namespace trelvane
