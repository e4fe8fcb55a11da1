// The records of the point files: one header line, then one record per line,
// section number, x, y, station and z, separated by blanks or tabs.
//
// A densified record is written as Int(3) and four blank-led Fixed(9,3)
// fields, 43 characters and CR LF when no field widens:
//   section 12, (1234.5, 567.25, 0, 98.765) gives
//   " 12  1234.500   567.250     0.000    98.765"
#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/number_conversion.h"
#include "textio/number_fields.h"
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

// The most bytes that one densified record takes, line end included, for any
// values: Int(3) of any section number and four blank-led Fixed(9,3) fields.
constexpr std::size_t MaxPointRecordBytes =
    FormatIntegerCapacity + 4 * (1 + formatFixedCapacity(9, 3)) + 2;

// The bytes of a densified record whose fields do not widen, the usual case:
// what the parallel steps size their pieces of work by.
constexpr std::size_t TypicalPointRecordBytes = 45;

// What a writer of densified records keeps from one record to the next for
// speed: the text of the last integer part of each of the four columns. It
// changes no byte that is written, and each writer (each thread) has its own.
struct PointRecordMemos {
    IntegerPartMemo columns[4];
};

// The bytes of one densified record, CR LF included, into out (room for
// MaxPointRecordBytes); gives their count, TypicalPointRecordBytes when no
// field widens.
//   formatPointRecord(12, {1234.5, 567.25, 0, 98.765}, out, memos) writes
//   " 12  1234.500   567.250     0.000    98.765\r\n" and gives 45.
std::size_t formatPointRecord(int32_t sectionNumber, const ProfilePoint& point, char* out,
                              PointRecordMemos& memos);

// One statement: formatPointRecord's bytes into the file's buffer. The caller
// checks the I/O result once, after it.
void writePointRecord(TextFile& file, int32_t sectionNumber, const ProfilePoint& point,
                      PointRecordMemos& memos);

}  // namespace trelvane
