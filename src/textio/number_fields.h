// Number fields of text files: Int(w) and Fixed(w,d) written right-aligned in
// w characters (widened, never cut, when the value needs more room), and
// number tokens read with the exact conversions of number_conversion.h.
//
//   writeInteger(file, -5, 3)       writes " -5"
//   writeFixed(file, 98.765, 9, 3)  writes "   98.765"
//   readReal on "  \t 12.5 x"       gives 12.5 and leaves " x" unread
//
// Readers skip every byte of code 32 or less first; at the end of the file
// they give 0 without an error. A token is the run of bytes above 32, cut
// after 32 bytes (integers) or 64 (reals), the rest starting the next token.
// A token that the conversion rejects sets ioResult to 106.
#pragma once

#include <cstdint>

#include "textio/text_file.h"

namespace trelvane {

constexpr int32_t CodeInvalidNumericInput = 106;
constexpr int MaxIntegerTokenLength = 32;
constexpr int MaxRealTokenLength = 64;

// Room that formatInteger needs for any value and a width up to 11.
constexpr std::size_t FormatIntegerCapacity = 11;

// The text of an Int(w) field, w at most 11, into out; gives its length.
int formatInteger(int32_t value, int w, char* out);

void writeInteger(TextFile& file, int32_t value, int w);
void writeFixed(TextFile& file, double value, int w, int d);
int32_t readInteger(TextFile& file);
double readReal(TextFile& file);

// Of the floating-point flags that one reading statement raised with the
// traps masked, the one whose trap fires first when it is read again with
// the traps on. It rests on what the readers' arithmetic (number_conversion,
// power_of_ten) can meet: an invalid operation only on an infinity that an
// overflow made, and never a division. A reader that divides, or makes a NaN
// another way, must change it.
int firstTrapOfReading(int raised);

}  // namespace trelvane
