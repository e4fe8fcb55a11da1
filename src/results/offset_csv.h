// The offset cross-section file: for every surveyed section a rectangular slot
// of the offset's depth between the two ends of the surveyed profile.
//
//   River, Reach, XS, X,Y, Z
//   Offset,Reach, 12,  512345.678, 6123456.789, 0.00
//   Offset,Reach, 12,  512345.678, 6123456.789,-1.23
//   Offset,Reach, 12,  512401.002, 6123470.115,-1.23
//   Offset,Reach, 12,  512401.002, 6123470.115, 0.00
//
// A one-point section gives the first two lines, an empty section none.
#pragma once

#include <string>

#include "offset/section_result.h"
#include "store/profile_store.h"
#include "textio/text_file.h"

namespace trelvane {

// The level of the slot's two rim points, just above 0.
constexpr double SlotRimLevel = 0.001;

// One line of the file: a surveyed end point and a level of the slot.
struct SlotCorner {
    double x;
    double y;
    double level;
};

// The slot of one section, its corners in the order of the file's lines:
// point 1 at SlotRimLevel and at -offset, then the last point at -offset and
// at SlotRimLevel. A one-point section has the first two corners only, an
// empty section none. The level -offset is the offset with its sign bit
// inverted, so an offset of 0 gives negative zero.
struct SectionSlot {
    int32_t cornerCount;
    SlotCorner corners[4];
};

SectionSlot sectionSlot(const SectionProfile& section, double offset);

void writeOffsetCsv(const ProfileSet& surveyedSet, const SectionResults& results,
                    const std::string& path, TextFile& output);

}  // namespace trelvane
