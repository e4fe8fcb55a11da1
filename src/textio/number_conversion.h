// Exact conversions between doubles and the characters of number fields.
//
// Every digit that trelvane writes or reads goes through these functions, and
// files are compared digit by digit with earlier runs, so the digits follow one
// fixed algorithm: a scaling by power-of-ten pairs (each power held as a 27-bit
// head and a rounded tail), an 18-digit decimal string, and half-up rounding on
// that string. Rounding the exact binary value instead would give other last
// digits for values that lie within double precision of a tie, which the
// densifier produces all the time (a twentieth of the way from 100.00 to 100.01).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trelvane {

// x × 10^n with the power-of-ten pairs (textio/power_of_ten.h), for a finite x.
//   scaleByPowerOfTen(1.5, 2)  gives 150
//   scaleByPowerOfTen(1.0, -700) gives 0 (underflow is no error)
// n >= 632, or a product that leaves the double range, raises the
// floating-point overflow error of the run (where traps are off, as in unit
// tests, the result is then an infinity). n <= -632 gives 0.
double scaleByPowerOfTen(double x, int32_t n);

// Room that formatFixed(x, w, d) needs in the caller's buffer, for any x.
// Fixed notation takes at most d + 38 characters (a sign, the 36 integer
// digits of 2^119, the point); exponent notation max(w, 10) up to 26 and w
// beyond; a field never has fewer than w.
constexpr std::size_t formatFixedCapacity(int w, int d) {
    std::size_t fixedLength = static_cast<std::size_t>(d > 0 ? d : 0) + 40;
    std::size_t width = static_cast<std::size_t>(w > 26 ? w : 26);
    return fixedLength > width ? fixedLength : width;
}

// Writes the text of a Fixed(w,d) field into out (at least
// formatFixedCapacity(w, d) bytes, not terminated) and gives its length,
// max(w, the length that the value needs). Allocates nothing. d is 0 or more
// (a negative d counts as 0).
//   formatFixed(9.9995, 9, 3)  gives "   10.000"
//   formatFixed(-0.0, 9, 3)    gives "    0.000"   (negative zero has no sign)
//   formatFixed(-0.0004, 9, 3) gives "   -0.000"
//   formatFixed(12.5, 5, 3)    gives "12.500"      (the field widens)
//   formatFixed(1e-35, 9, 3)   gives " 1.0E-0035"
int formatFixed(double x, int w, int d, char* out);

// The text of the integer part last written in one column of fields. The
// fields of a column of densified records change their integer part far more
// rarely than their decimals, so with a memo its digits are made anew only
// when it changes; the text written is the same with or without one.
struct IntegerPartMemo {
    uint64_t key = ~uint64_t{0};  // the integer part and the sign
    uint64_t text = 0;            // its 8 right-aligned characters
    int blanks = 0;               // of them, the leading blanks
};

int formatFixed(double x, int w, int d, char* out, IntegerPartMemo& memo);

// The first path of formatFixed: for 1 <= d <= 4 and 2^-14 <= |x| < 2^36 it
// rounds |x| × 10^d to the nearest integer directly, when that product lies
// far enough from a rounding tie that the digit string's own rounding errors
// cannot move it across. Writes what formatFixed writes and gives its length,
// or declines with -1 and writes nothing.
//   formatFixedAwayFromTies(12.3456, 9, 3) gives "   12.346"
//   formatFixedAwayFromTies(12.3455, 9, 3) declines (within reach of the tie)
//   formatFixedAwayFromTies(0.0, 9, 3)     declines (outside its range)
int formatFixedAwayFromTies(double x, int w, int d, char* out);

// errorPosition is 0 for an accepted token. Otherwise it is the position,
// counted from 1, of the first character that the reading did not use, or the
// token's length + 1 when it used them all and still made no number (no digit,
// a missing exponent digit, a decimal integer too large).
struct ParsedInteger {
    int32_t value;
    int errorPosition;
};

struct ParsedReal {
    double value;
    int errorPosition;
};

// Integer token, decimal or hexadecimal ("$1F", "x1F", "X1F", "0x1F", "0X1F"),
// after any leading blanks.
//   parseInteger("12")          gives 12
//   parseInteger("-2147483648") gives -2147483648
//   parseInteger("2147483648")  is rejected (too large)
//   parseInteger("$FFFFFFFF")   gives -1 (hexadecimal digits are a bit pattern)
ParsedInteger parseInteger(std::string_view token);

// Real token with "." as the decimal point and an optional exponent, after
// any leading blanks. The exponent digits wrap at 32 bits.
//   parseReal("1.5E+2") gives 150
//   parseReal("-0")     gives negative zero
//   parseReal(".")      gives 0, accepted
//   parseReal("1,5")    is rejected
// The value, scaling included, is computed whether or not the token is
// accepted, so "1e700x" raises the overflow error.
ParsedReal parseReal(std::string_view token);

// The readers as the rules state them, digit by digit. parseInteger and
// parseReal take shortcuts for the common token shapes and give the same
// value and error position as these for every token; the tests hold them to it.
ParsedInteger parseIntegerReference(std::string_view token);
ParsedReal parseRealReference(std::string_view token);

}  // namespace trelvane
