// Point records read from arbitrary bytes in the loading's loop (an
// end-of-file test, then a record, each one statement), under the run's
// floating-point traps.
//
// The bytes are read twice: from a file, where each read(2) gets all it asks
// for, and through a socket of packets, where each read(2) gets one packet of
// 1 to 97 bytes, so that the text layer's buffer runs dry at every kind of
// place: inside a token, between CR and LF, in front of a Ctrl-Z. Both
// readings must give the same statements, bit for bit: the same end-of-file
// answers, records and I/O results, and the same end, either the end of the
// file or an overflow trap at the same statement.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "floating_point_traps.h"
#include "fuzz_check.h"
#include "pointfiles/point_record.h"
#include "textio/text_file.h"

namespace {

using trelvane::fuzz::TrapOutcome;

struct Statement {
    bool atEnd = false;
    trelvane::PointRecord record{};
    int32_t code = 0;

    bool operator==(const Statement& other) const {
        const trelvane::ProfilePoint& p = record.point;
        const trelvane::ProfilePoint& q = other.record.point;
        return atEnd == other.atEnd && code == other.code &&
               record.sectionNumber == other.record.sectionNumber &&
               std::bit_cast<uint64_t>(p.x) == std::bit_cast<uint64_t>(q.x) &&
               std::bit_cast<uint64_t>(p.y) == std::bit_cast<uint64_t>(q.y) &&
               std::bit_cast<uint64_t>(p.station) == std::bit_cast<uint64_t>(q.station) &&
               std::bit_cast<uint64_t>(p.z) == std::bit_cast<uint64_t>(q.z);
    }
};

struct Reading {
    std::vector<Statement> statements;
    TrapOutcome end = TrapOutcome::none;
};

// Kept open between inputs, so that the buffers are allocated once.
trelvane::TextFile& reader() {
    static trelvane::TextFile file;
    return file;
}

// Every statement that reading makes stays in the result, also when an
// overflow trap ends the reading inside a record.
Reading readStatements(trelvane::TextFile& file, std::size_t size) {
    Reading reading;
    reading.statements.reserve(2 * size + 4);
    // Each record takes at least one byte, so this bounds a correct reading.
    std::size_t limit = 2 * size + 4;
    reading.end = trelvane::fuzz::underRunTraps(true, [&] {
        while (reading.statements.size() < limit) {
            Statement test;
            test.atEnd = trelvane::atEndOfFile(file);
            test.code = std::exchange(trelvane::ioResult, 0);
            reading.statements.push_back(test);
            if (test.atEnd) return;
            Statement record;
            record.record = trelvane::readPointRecord(file);
            record.code = std::exchange(trelvane::ioResult, 0);
            reading.statements.push_back(record);
        }
    });
    trelvane::ioResult = 0;
    FUZZ_CHECK(reading.statements.size() < limit);  // the reading came to an end
    trelvane::closeFile(file);
    return reading;
}

Reading readFromFile(const uint8_t* data, std::size_t size) {
    int fd = ::memfd_create("point-records", 0);
    FUZZ_CHECK(fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size));
    trelvane::openForReading(reader(), "/proc/self/fd/" + std::to_string(fd));
    FUZZ_CHECK(trelvane::ioResult == 0);
    Reading reading = readStatements(reader(), size);
    ::close(fd);
    return reading;
}

// Packet lengths from the bytes themselves, so that an input always reads the
// same way; few enough packets for the socket's buffer.
std::vector<std::size_t> packetLengths(const uint8_t* data, std::size_t size) {
    uint64_t state = 1469598103934665603u;
    for (std::size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 1099511628211u;
    std::vector<std::size_t> lengths;
    std::size_t left = size;
    while (left > 0) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::size_t n = lengths.size() == 127 ? left : 1 + (state >> 33) % 97;
        lengths.push_back(n < left ? n : left);
        left -= lengths.back();
    }
    return lengths;
}

int savedInput = -1;

// The socket stands in for standard input, which an empty path opens.
Reading readFromPackets(const uint8_t* data, std::size_t size) {
    int ends[2];
    FUZZ_CHECK(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) == 0);
    std::size_t at = 0;
    for (std::size_t n : packetLengths(data, size)) {
        FUZZ_CHECK(::send(ends[1], data + at, n, 0) == static_cast<ssize_t>(n));
        at += n;
    }
    ::shutdown(ends[1], SHUT_WR);
    FUZZ_CHECK(::dup2(ends[0], STDIN_FILENO) == STDIN_FILENO);
    trelvane::openForReading(reader(), "");
    Reading reading = readStatements(reader(), size);
    ::dup2(savedInput, STDIN_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    return reading;
}

}  // namespace

// Standard input is kept aside for the packet readings; it must be open, so
// that no other file takes its number.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (::fcntl(STDIN_FILENO, F_GETFD) == -1)
        FUZZ_CHECK(::open("/dev/null", O_RDONLY) == STDIN_FILENO);
    savedInput = ::dup(STDIN_FILENO);
    FUZZ_CHECK(savedInput > STDIN_FILENO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reading whole = readFromFile(data, size);
    // Larger inputs would not fit the socket's buffer in packets of this size.
    if (size > 65536) return 0;
    Reading packets = readFromPackets(data, size);
    FUZZ_CHECK(whole.end == packets.end);
    FUZZ_CHECK(whole.statements == packets.statements);
    return 0;
}
