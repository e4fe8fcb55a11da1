// The records of the point files: one header line, then one record per line,
// section number, x, y, station and z, separated by blanks or tabs.
//
// A densified record is written as Int(3) and four blank-led Fixed(9,3)
// fields, 43 characters and CR LF when no field widens:
//   section 12, (1234.5, 567.25, 0, 98.765) gives
//   " 12  1234.500   567.250     0.000    98.765"
#pragma once

#include <cstdint>

#include "textio/text_file.h"

namespace trelvane {

struct ProfilePoint {
    double x;
    double y;
    double station;
    double z;
};

struct PointRecord {
    int32_t sectionNumber;
    ProfilePoint point;
};

// One statement: the five numbers, then the rest of the line is skipped. The
// caller checks the I/O result once, after it.
PointRecord readPointRecord(TextFile& file);

// One statement; the caller checks the I/O result once, after it.
void writePointRecord(TextFile& file, int32_t sectionNumber, const ProfilePoint& point);

}  // namespace trelvane
