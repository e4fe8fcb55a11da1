// A densified profile kept in little memory from the reading of the run to
// the self-check, so that the check need not read the run's files again.
//
// The densified files hold every value with three decimals, and the run's
// reader gives each back as the double nearest to its thousandths. Such a
// value v is kept as the whole number N of thousandths, N / 1000 giving v
// again bit for bit. In each column, N is kept as the change of its step
// from the point before (its second difference, with 0 before the first
// point), zigzag-coded in half-bytes: densified points lie evenly along
// straight segments, so past the first two points most of these are 0 and
// take one half-byte.
//
//   x of 1500000.125, 1500000.145, 1500000.165: N 1500000125, 1500000145,
//   1500000165; steps 1500000125, 20, 20; kept as 1500000125, -1500000105,
//   0.
//
// A value that N / 1000 does not give back exactly (another reader's
// rounding, or more digits) keeps nothing of the profile: the caller then
// takes its points from the file.
#pragma once

#include <cstdint>
#include <vector>

#include "store/profile_store.h"

namespace trelvane::burn {

class CompactProfile {
  public:
    // Keeps the points' x, y and station, and their levels when withLevels;
    // gives whether it kept them.
    bool keep(const SectionProfile& profile, bool withLevels);
    bool kept() const { return kept_; }
    int32_t pointCount() const { return pointCount_; }

    // The points kept, into profile.points, and pointCount; levels 0 when
    // kept without them. minZ and the thalweg are left as they are.
    void restore(SectionProfile& profile) const;

  private:
    std::vector<uint8_t> bytes_;
    int32_t pointCount_ = 0;
    bool withLevels_ = false;
    bool kept_ = false;
};

}  // namespace trelvane::burn
