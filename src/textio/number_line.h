// A whole line of one integer and four reals, the shape of every record of
// the point files, read from the buffer in one go.
//
// readPlainNumberLine reads exactly what readInteger, four readReal and
// skipLine read one after the other, with the same values, whenever the line
// is of the common plain form: fields of a sign, digits, a point and digits
// (at most 8 on each side and 15 in all), blanks and the line end, within 64
// bytes of the buffer. For any other line it reads nothing and gives false,
// and the caller reads the line field by field.
//
// The lines of a densified file nearly all have the layout of the line before
// them: the same bytes but for the digits, and the digits in the same places.
// So the layout of the last plain line is kept with the file, and a line that
// fits it is checked in one pass and converted at known places; only a line
// of a new layout is located field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/text_file.h"

namespace trelvane {

constexpr int LineLayoutWindow = 64;
constexpr int NumberLineFields = 5;

// Where the digits of one field stand, counted from the start of the line.
struct FieldLayout {
    int integerFrom;
    int integerDigits;
    int fractionFrom;
    int fractionDigits;
    bool negative;
};

struct NumberLineLayout {
    // The line's bytes, and 0xFF where a digit stands: a line fits when its
    // bytes are digits just there and equal these bytes everywhere else.
    alignas(16) unsigned char bytes[LineLayoutWindow];
    alignas(16) unsigned char digitPlaces[LineLayoutWindow];
    int length = 0;  // the line end included; 0 while no layout is known
    FieldLayout fields[NumberLineFields];
};

// Bytes that must follow the start of a line for it to be taken as plain:
// the window, and the 8 bytes past it that a field's digits are loaded with.
constexpr std::size_t PlainLineLookahead = LineLayoutWindow + 8;

bool readPlainNumberLine(TextFile& file, int32_t& integer, std::array<double, 4>& reals);

// The same reading on bytes in memory: `at` is where a line starts and
// `available` the bytes that follow it there, the line included; the layout
// is the caller's own. Gives the bytes the line takes, its line end included,
// or 0 when the line is not plain or fewer than PlainLineLookahead bytes are
// available. For the same bytes it gives what the file form gives, so threads
// with a layout each may read lines of one file side by side.
//   on "  3 1.5 2 0 -4\r\n" and enough bytes behind it: 16, with 3 and
//   {1.5, 2.0, 0.0, -4.0}
std::size_t readPlainNumberLine(const char* at, std::size_t available, NumberLineLayout& layout,
                                int32_t& integer, std::array<double, 4>& reals);

}  // namespace trelvane
