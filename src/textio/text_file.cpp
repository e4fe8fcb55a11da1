#include "textio/text_file.h"

#include "textio/number_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "textio/run_error.h"
#include "textio/same_file.h"

namespace trelvane {

int32_t ioResult = 0;

namespace {

// The file that the run writes at the moment, if any.
TextFile* pendingOutput = nullptr;

// The report's message for ioResult where the code's own would not say
// which file it was: set with ioResult by a refused creation, and cleared by
// the check that follows it.
std::string ioResultMessage;

constexpr int32_t CodeInvalidFilename = 3;
constexpr int32_t CodeFileAccessDenied = 5;
constexpr int32_t CodeNotOpen = 103;
constexpr int32_t CodeNotOpenForReading = 104;
constexpr int32_t CodeNotOpenForWriting = 105;

void allocateBuffer(TextFile& file) {
    if (file.buffer != nullptr) return;
    file.buffer = static_cast<char*>(std::aligned_alloc(TextBufferAlignment, TextBufferSize));
    if (file.buffer == nullptr) throw std::bad_alloc();
}

bool folderOfPathExists(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return true;
    std::string folder(path.substr(0, slash == 0 ? 1 : slash));
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void failWithErrno(std::string_view path) {
    ioResult = ioCodeFromErrno(errno, path);
}

// Writing over an input would lose it, or feed a reader its own output: the
// file may not be opened as asked, like a read-only one.
void refuseOutputOverInput(std::string_view path) {
    ioResult = CodeFileAccessDenied;
    ioResultMessage = "Output file ";
    ioResultMessage += path;
    ioResultMessage += " is also an input of this run.";
}

// A path with a NUL byte would reach the file system cut at that byte and name
// another file than the configuration says, so it is no usable file name.
bool isUsablePath(std::string_view path) {
    return path.find('\0') == std::string_view::npos;
}

void bindDescriptor(TextFile& file, int fd, bool owns, FileMode mode, std::string_view path) {
    allocateBuffer(file);
    file.path.assign(path);
    file.fd = fd;
    file.ownsDescriptor = owns;
    file.mode = mode;
    file.flushEachLine = mode == FileMode::writing && ::isatty(fd) == 1;
    if (mode == FileMode::writing) pendingOutput = &file;
    file.sourceEnded = false;
    file.position = 0;
    file.length = 0;
}

void flushOutput(TextFile& file) {
    std::size_t written = 0;
    while (written < file.position) {
        ssize_t n = ::write(file.fd, file.buffer + written, file.position - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            failWithErrno(file.path);
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Bytes that could not be written are dropped; the statement's check ends the run.
    file.position = 0;
}

// The next byte without consuming it, or -1 where no byte remains.
int peekByte(TextFile& file) {
    if (file.position == file.length && !fetchMoreInput(file)) return -1;
    return static_cast<unsigned char>(file.buffer[file.position]);
}

// The byte after the next one, or -1.
int peekSecondByte(TextFile& file) {
    if (file.length - file.position < 2 && !fetchMoreInput(file)) return -1;
    if (file.length - file.position < 2) return -1;
    return static_cast<unsigned char>(file.buffer[file.position + 1]);
}

void appendBytes(TextFile& file, const char* bytes, std::size_t n) {
    if (!isWritable(file)) return;
    while (n > 0) {
        if (file.position == TextBufferSize) flushOutput(file);
        std::size_t room = TextBufferSize - file.position;
        std::size_t chunk = n < room ? n : room;
        std::memcpy(file.buffer + file.position, bytes, chunk);
        file.position += chunk;
        bytes += chunk;
        n -= chunk;
    }
}

}  // namespace

TextFile::~TextFile() {
    if (pendingOutput == this) pendingOutput = nullptr;
    std::free(buffer);
    delete lineLayout;
}

void writeOutPendingOutput() {
    TextFile* file = pendingOutput;
    if (file == nullptr || file->mode != FileMode::writing) return;
    std::size_t written = 0;
    while (written < file->position) {
        ssize_t n = ::write(file->fd, file->buffer + written, file->position - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    file->position = 0;
}

void raiseIoResult() {
    int32_t code = ioResult;
    ioResult = 0;
    std::string message = ioResultMessage.empty() ? fileErrorMessage(code) : ioResultMessage;
    ioResultMessage.clear();
    auto position = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    throw RunError{"FileError", std::move(message), position};
}

int32_t ioCodeFromErrno(int error, std::string_view path) {
    switch (error) {
        case ENOENT:
            return folderOfPathExists(path) ? 2 : CodeInvalidFilename;
        case ENOTDIR:
        case ENAMETOOLONG:
            return CodeInvalidFilename;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return CodeFileAccessDenied;
        case ENOSPC:
        case EDQUOT:
            return 101;
        default:
            return error;
    }
}

void openForReading(TextFile& file, std::string_view path) {
    if (file.mode != FileMode::closed) closeFile(file);
    if (path.empty()) {
        bindDescriptor(file, STDIN_FILENO, false, FileMode::reading, path);
        return;
    }
    if (!isUsablePath(path)) {
        ioResult = CodeInvalidFilename;
        return;
    }
    // Reading a cut path harms nothing, so the opening is still tried with it.
    if (path.size() > MaxPathLength) {
        ioResult = CodeInvalidFilename;
        path = path.substr(0, MaxPathLength);
    }
    std::string cPath(path);
    int fd = ::open(cPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failWithErrno(path);
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        ioResult = CodeFileAccessDenied;
        return;
    }
    bindDescriptor(file, fd, true, FileMode::reading, path);
}

void createForWriting(TextFile& file, std::string_view path) {
    if (file.mode != FileMode::closed) closeFile(file);
    if (path.empty()) {
        bindDescriptor(file, STDOUT_FILENO, false, FileMode::writing, path);
        return;
    }
    // Creating a cut path could empty an unrelated file of that name, so a
    // path that is too long creates and changes nothing.
    if (path.size() > MaxPathLength || !isUsablePath(path)) {
        ioResult = CodeInvalidFilename;
        return;
    }
    if (sameFileAmong(path, file.guardedInputs) != nullptr) {
        refuseOutputOverInput(path);
        return;
    }
    std::string cPath(path);
    int fd = ::open(cPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        failWithErrno(path);
        return;
    }
    bindDescriptor(file, fd, true, FileMode::writing, path);
}

void closeFile(TextFile& file) {
    if (file.mode == FileMode::closed) {
        ioResult = CodeNotOpen;
        return;
    }
    if (file.mode == FileMode::writing) flushOutput(file);
    if (pendingOutput == &file) pendingOutput = nullptr;
    if (file.ownsDescriptor && ::close(file.fd) != 0 && errno != EINTR) failWithErrno(file.path);
    file.mode = FileMode::closed;
    file.fd = -1;
    file.position = 0;
    file.length = 0;
}

bool isReadable(TextFile& file) {
    if (file.mode == FileMode::reading) return true;
    ioResult = CodeNotOpenForReading;
    return false;
}

bool isWritable(TextFile& file) {
    if (file.mode == FileMode::writing) return true;
    ioResult = CodeNotOpenForWriting;
    return false;
}

bool fetchMoreInput(TextFile& file) {
    if (file.sourceEnded) return false;
    std::size_t kept = file.length - file.position;
    if (file.position > 0) {
        std::memmove(file.buffer, file.buffer + file.position, kept);
        file.position = 0;
        file.length = kept;
    }
    if (file.length == TextBufferSize) return true;
    for (;;) {
        ssize_t n = ::read(file.fd, file.buffer + file.length, TextBufferSize - file.length);
        if (n > 0) {
            file.length += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWithErrno(file.path);
        // A read error ends the input like its end does; the statement's check stops the run.
        file.sourceEnded = true;
        return false;
    }
}

char* outputSpace(TextFile& file, std::size_t n) {
    if (!isWritable(file)) return nullptr;
    if (TextBufferSize - file.position < n) flushOutput(file);
    return n <= TextBufferSize ? file.buffer + file.position : nullptr;
}

std::size_t outputRoom(const TextFile& file) {
    return file.mode == FileMode::writing ? TextBufferSize - file.position : 0;
}

void commitLine(TextFile& file, std::size_t n) {
    file.position += n;
    if (file.flushEachLine) flushOutput(file);
}

bool atEndOfFile(TextFile& file) {
    if (!isReadable(file)) return true;
    int c = peekByte(file);
    return c < 0 || c == CtrlZ;
}

std::string readLine(TextFile& file) {
    std::string text;
    if (!isReadable(file)) return text;
    for (;;) {
        int c = peekByte(file);
        if (c < 0 || c == CtrlZ || c == '\n') return text;
        if (c == '\r') {
            int next = peekSecondByte(file);
            if (next == '\n') return text;
            ++file.position;  // a CR without its LF is neither text nor an end
            continue;
        }
        text.push_back(static_cast<char>(c));
        ++file.position;
    }
}

void skipLine(TextFile& file) {
    if (!isReadable(file)) return;
    for (;;) {
        if (file.position == file.length && !fetchMoreInput(file)) return;
        while (file.position < file.length) {
            auto c = static_cast<unsigned char>(file.buffer[file.position++]);
            if (c == '\n' || c == CtrlZ) return;
        }
    }
}

void writeText(TextFile& file, std::string_view text) {
    appendBytes(file, text.data(), text.size());
}

void writeChar(TextFile& file, char c) {
    appendBytes(file, &c, 1);
}

void endLine(TextFile& file) {
    appendBytes(file, "\r\n", 2);
    if (file.flushEachLine && file.mode == FileMode::writing) flushOutput(file);
}

}  // namespace trelvane
