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

// Half-bytes, the first of each byte in its low four bits.
class NibbleWriter {
  public:
    explicit NibbleWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void put(unsigned nibble) {
        if (high_) {
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (nibble << 4));
        } else {
            bytes_.push_back(static_cast<uint8_t>(nibble));
        }
        high_ = !high_;
    }

  private:
    std::vector<uint8_t>& bytes_;
    bool high_ = false;
};

class NibbleReader {
  public:
    explicit NibbleReader(const uint8_t* at) : at_(at) {}
    unsigned take() {
        unsigned nibble = high_ ? *at_++ >> 4 : *at_ & 0x0F;
        high_ = !high_;
        return nibble;
    }

  private:
    const uint8_t* at_;
    bool high_ = false;
};

// A number as zigzag (small numbers of either sign stay small): below 15 in
// one half-byte, else 15 and then three bits a half-byte, the fourth bit
// saying that more follow.
void putNumber(NibbleWriter& out, int64_t number) {
    uint64_t rest = (static_cast<uint64_t>(number) << 1) ^ static_cast<uint64_t>(number >> 63);
    if (rest < 15) {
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

int64_t takeNumber(NibbleReader& in) {
    uint64_t rest = in.take();
    if (rest == 15) {
        rest = 0;
        for (int shift = 0;; shift += 3) {
            unsigned nibble = in.take();
            rest |= static_cast<uint64_t>(nibble & 7) << shift;
            if (nibble < 8) break;
        }
    }
    return static_cast<int64_t>(rest >> 1) ^ -static_cast<int64_t>(rest & 1);
}

}  // namespace

bool CompactProfile::keep(const SectionProfile& profile, bool withLevels) {
    *this = CompactProfile{};
    withLevels_ = withLevels;
    const int columns = withLevels ? 4 : 3;
    bytes_.reserve(static_cast<std::size_t>(profile.pointCount) *
                   static_cast<std::size_t>(columns));
    NibbleWriter out(bytes_);
    int64_t previous[4] = {0, 0, 0, 0};
    int64_t step[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < profile.pointCount; ++i) {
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
    bytes_.shrink_to_fit();
    pointCount_ = profile.pointCount;
    kept_ = true;
    return true;
}

void CompactProfile::restore(SectionProfile& profile) const {
    const int columns = withLevels_ ? 4 : 3;
    NibbleReader in(bytes_.data());
    int64_t thousandths[4] = {0, 0, 0, 0};
    int64_t step[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < pointCount_; ++i) {
        double values[4] = {0, 0, 0, 0};
        for (int c = 0; c < columns; ++c) {
            step[c] += takeNumber(in);
            thousandths[c] += step[c];
            values[c] = static_cast<double>(thousandths[c]) / 1000.0;
        }
        profile.points[i] = ProfilePoint{values[0], values[1], values[2], values[3]};
    }
    profile.pointCount = pointCount_;
}

}  // namespace trelvane::burn
