// The literal digit-string form of formatFixed, and the steps that formatFixed
// shares with it.
//
// formatFixed (textio/number_conversion.h) takes a shortcut for the common
// fixed-notation fields and hands every other field to formatFixedReference.
// The reference builds the 18-digit string and rounds it digit by digit, as
// the rules are stated; it is also the oracle that the shortcut is tested
// against, value for value.
#pragma once

namespace trelvane {

// A magnitude as s × 10^exponent with 1 <= s < 16, or s = 0 for 0. Each step
// takes out the power of ten h = floor(b × 19728 / 65536) that the binary
// exponent b of s suggests (19728 / 65536 is just below log10(2)); h is 0
// exactly when b is 0 ... 3, which ends the loop with s in [1, 16).
struct DecimalScale {
    double scaled;
    int exponent;
};
DecimalScale decimalScale(double magnitude);

// Above 2^119, or with a decimal exponent beyond ±35, a value is written in
// exponent notation.
inline bool needsExponentNotation(double magnitude, int exponent) {
    return magnitude > 0x1p119 || exponent > 35 || exponent < -35;
}

// Same contract as formatFixed; a negative d counts as 0.
int formatFixedReference(double x, int w, int d, char* out);

}  // namespace trelvane
