// Lines read from arbitrary bytes by the densified line reader and by the
// plain line reader side by side: for every line both must take the same
// bytes and give the same integer and the same bits of the four reals. A
// line that neither takes is stepped over to its line feed, as the reading
// of a densified file hands it to the field readers, and the layouts of both
// readers start again from there.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "reading/densified_line.h"
#include "textio/number_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Past the input, zeros: no plain line holds one.
    std::vector<char> bytes(data, data + size);
    bytes.resize(size + trelvane::PlainLineLookahead, '\0');
    trelvane::NumberLineLayout layout;
    trelvane::DensifiedLineReader reader;
    std::size_t p = 0;
    while (p < size) {
        int32_t plainInteger = 0, integer = 0;
        std::array<double, 4> plainReals{}, reals{};
        std::size_t available = bytes.size() - p;
        std::size_t plain = trelvane::readPlainNumberLine(bytes.data() + p, available, layout,
                                                          plainInteger, plainReals);
        std::size_t taken = reader.read(bytes.data() + p, available, integer, reals);
        FUZZ_CHECK(plain == taken);
        if (plain == 0) {
            const void* lineFeed = std::memchr(bytes.data() + p, '\n', size - p);
            if (lineFeed == nullptr) break;
            p = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes.data()) + 1;
            continue;
        }
        FUZZ_CHECK(plainInteger == integer);
        for (std::size_t i = 0; i < 4; ++i)
            FUZZ_CHECK(std::bit_cast<uint64_t>(plainReals[i]) == std::bit_cast<uint64_t>(reals[i]));
        p += plain;
    }
    return 0;
}
