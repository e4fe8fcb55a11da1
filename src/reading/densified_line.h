// The lines of a densified file, read with the values that the plain line
// reader gives (textio/number_line.h), faster where the processor can gather
// the digits of a whole line in one step.
//
// The plain line reader keeps the layout of the last plain line and reads a
// line that fits it at the layout's known digit places. This reader keeps
// that layout too, and turns it into a plan: for each of the four reals,
// where its digits stand, in order, in 16 bytes of their own. A line that
// fits the layout then has its digits gathered by the plan, and the digit
// strings of all four reals are added up side by side into their whole
// numbers, exactly as the plain reader adds up each alone. Each whole number
// is then scaled by the pair of its field's power of ten with the plain
// reader's own products, four at once. Any line that does not fit the layout
// is read by the plain reader itself, which finds the new layout; the plan
// follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/number_line.h"

namespace trelvane {

class DensifiedLineReader {
  public:
    DensifiedLineReader();

    // What readPlainNumberLine(at, available, layout, integer, reals) gives
    // for the same bytes, with a layout of the reader's own.
    std::size_t read(const char* at, std::size_t available, int32_t& integer,
                     std::array<double, 4>& reals);

    // Whether every line read so far had one line feed, at its end: a
    // record whose fields stand on several lines does not.
    bool singleLines() const { return singleLines_; }

  private:
    std::size_t readGathered(const char* at, int32_t& integer, std::array<double, 4>& reals);
    void plan();

    NumberLineLayout layout_;
    const bool gathers_;  // whether this processor has the instructions of the gathered reading
    bool planned_ = false;
    bool singleLines_ = true;
    uint64_t digitPlaces_ = 0;             // bit i: byte i of the layout holds a digit
    uint64_t lineBytes_ = 0;               // bit i: byte i is part of the line
    uint64_t gatherMask_ = 0;              // bit k: byte k of the gathered digits is a digit
    alignas(64) uint8_t gather_[64] = {};  // the line byte that gathered byte k takes
    alignas(64) double pairHi_[8] = {};    // each real's pair, in lanes 0, 2, 4, 6
    alignas(64) double pairLo_[8] = {};
    alignas(64) uint64_t signs_[8] = {};
};

}  // namespace trelvane
