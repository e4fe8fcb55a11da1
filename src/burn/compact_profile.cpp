#include "burn/compact_profile.h"

#include <bit>
#include <cmath>

namespace trelvane::burn {

namespace {

// Beyond this, N would not be a whole double, nor fit the differences.
constexpr double LargestKept = 1e12;

bool thousandthsOf(double value, int64_t& thousandths) {
    if (!(std::fabs(value) < LargestKept)) return false;
    // Any rounding to a near whole number will do: the check below takes
    // only the one that gives the value back.
    double scaled = value * 1000.0;
    thousandths = static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    return std::bit_cast<uint64_t>(static_cast<double>(thousandths) / 1000.0) ==
           std::bit_cast<uint64_t>(value);
}

// Half-bytes, the first of each byte in its low four bits, written through a
// pointer that the caller keeps room behind.
struct NibbleWriter {
    uint8_t* at;
    bool high = false;
    void put(unsigned nibble) {
        if (high) {
            *at++ |= static_cast<uint8_t>(nibble << 4);
        } else {
            *at = static_cast<uint8_t>(nibble);
        }
        high = !high;
    }
};

struct NibbleReader {
    const uint8_t* at;
    bool high = false;
    unsigned take() {
        unsigned nibble = high ? *at++ >> 4 : *at & 0x0Fu;
        high = !high;
        return nibble;
    }
};

// The most half-bytes a number takes: 15, then 3 bits a half-byte.
constexpr std::size_t MaxNibbles = 1 + (64 + 2) / 3;

uint64_t zigzag(int64_t number) {
    return (static_cast<uint64_t>(number) << 1) ^ static_cast<uint64_t>(number >> 63);
}

// A number as zigzag (small numbers of either sign stay small): below 15 in
// one half-byte, else 15 and then three bits a half-byte, the fourth bit
// saying that more follow.
[[gnu::always_inline]] inline void putNumber(NibbleWriter& out, int64_t number) {
    uint64_t rest = zigzag(number);
    if (rest < 15) [[likely]] {
        out.put(static_cast<unsigned>(rest));
        return;
    }
    out.put(15);
    while (rest >= 8) {
        out.put(static_cast<unsigned>(rest & 7) | 8);
        rest >>= 3;
    }
    out.put(static_cast<unsigned>(rest));
}

[[gnu::always_inline]] inline int64_t takeNumber(NibbleReader& in) {
    uint64_t rest = in.take();
    if (rest == 15) [[unlikely]] {
        rest = 0;
        for (int shift = 0;; shift += 3) {
            unsigned nibble = in.take();
            rest |= static_cast<uint64_t>(nibble & 7) << shift;
            if (nibble < 8) break;
        }
    }
    return static_cast<int64_t>(rest >> 1) ^ -static_cast<int64_t>(rest & 1);
}

// The half-bytes are written into a buffer of the thread's own, kept from
// profile to profile, and copied out in the room they take: a profile costs
// one allocation of its size, never zero-filled.
std::vector<uint8_t>& encodingBuffer() {
    thread_local std::vector<uint8_t> buffer;
    return buffer;
}

}  // namespace

bool CompactProfile::keep(const SectionProfile& profile, bool withLevels) {
    *this = CompactProfile{};
    withLevels_ = withLevels;
    const int columns = withLevels ? 4 : 3;
    // Room for a point of the largest numbers behind the last one written.
    const std::size_t pointRoom = MaxNibbles * 4 / 2 + 1;
    std::vector<uint8_t>& buffer = encodingBuffer();
    const std::size_t expected = static_cast<std::size_t>(profile.pointCount) * 2 + pointRoom;
    if (buffer.size() < expected) buffer.resize(expected);
    NibbleWriter out{buffer.data()};
    int64_t previous[4] = {0, 0, 0, 0};
    int64_t step[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < profile.pointCount; ++i) {
        if (buffer.data() + buffer.size() - out.at < static_cast<std::ptrdiff_t>(pointRoom)) {
            std::size_t written = static_cast<std::size_t>(out.at - buffer.data());
            buffer.resize(buffer.size() * 2);
            out.at = buffer.data() + written;
        }
        const ProfilePoint& p = profile.points[i];
        const double values[4] = {p.x, p.y, p.station, p.z};
        for (int c = 0; c < columns; ++c) {
            int64_t thousandths = 0;
            if (!thousandthsOf(values[c], thousandths)) {
                *this = CompactProfile{};
                return false;
            }
            int64_t difference = thousandths - previous[c];
            putNumber(out, difference - step[c]);
            previous[c] = thousandths;
            step[c] = difference;
        }
    }
    const uint8_t* end = out.at + (out.high ? 1 : 0);
    bytes_.assign(static_cast<const uint8_t*>(buffer.data()), end);
    pointCount_ = profile.pointCount;
    kept_ = true;
    return true;
}

namespace {

// The points of `bytes` in `columns` columns, the levels 0 without a fourth.
// The columns are decoded in a loop unrolled at compile time, and the four
// values of a point scaled together.
template <int columns>
void restorePoints(const uint8_t* bytes, int32_t count, ProfilePoint* points) {
    NibbleReader in{bytes};
    int64_t thousandths[4] = {0, 0, 0, 0};
    int64_t step[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) {
        for (int c = 0; c < columns; ++c) {
            step[c] += takeNumber(in);
            thousandths[c] += step[c];
        }
        points[i] = ProfilePoint{static_cast<double>(thousandths[0]) / 1000.0,
                                 static_cast<double>(thousandths[1]) / 1000.0,
                                 static_cast<double>(thousandths[2]) / 1000.0,
                                 static_cast<double>(thousandths[3]) / 1000.0};
    }
}

}  // namespace

void CompactProfile::restore(SectionProfile& profile) const {
    if (withLevels_) {
        restorePoints<4>(bytes_.data(), pointCount_, profile.points);
    } else {
        restorePoints<3>(bytes_.data(), pointCount_, profile.points);
    }
    profile.pointCount = pointCount_;
}

}  // namespace trelvane::burn
