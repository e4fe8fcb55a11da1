#include "textio/format_fixed_reference.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "textio/number_conversion.h"

namespace trelvane {

namespace {

// The decimal digits D1 ... Dcount of a value, as characters.
struct DigitString {
    char digit[20];  // digit[0] is room for the 1 that a carry out of D1 puts in front
    int first = 1;
    int count = 0;

    // Positions past the last digit read as 0.
    char at(int position) const { return position <= count ? digit[first + position - 1] : '0'; }
};

int binaryExponent(double s) {
    int biased = static_cast<int>((std::bit_cast<uint64_t>(s) >> 52) & 0x7FF);
    return biased == 0 ? -1022 : biased - 1023;
}

// The digits of N = s × 10^17. The product is one rounding (10^17 is an exact
// double), and from 2^53 on every double is whole, so N needs no further
// rounding; with 1 <= s < 16 it has 18 digits, or 19 from 10^18 on.
DigitString digitsOf(double scaled) {
    double product = scaled * 1e17;
    uint64_t n = static_cast<uint64_t>(product);
    DigitString digits;
    digits.count = n >= 1'000'000'000'000'000'000u ? 19 : 18;
    for (int i = digits.count; i >= 1; --i) {
        digits.digit[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    return digits;
}

// Half-up rounding to `keep` digits: D(keep + 1) decides, a unit goes to
// D(keep) (for keep = 0 to a 0 in front of D1), and the carry runs left, each
// 9 becoming 0. The digits from D(keep + 1) on stay as they are. Gives true
// when the carry ran out of D1, which puts a new first digit 1 in front.
bool roundHalfUp(DigitString& digits, int keep) {
    if (keep >= digits.count || digits.at(keep + 1) < '5') return false;
    int i = digits.first + keep - 1;
    while (i >= digits.first && digits.digit[i] == '9') digits.digit[i--] = '0';
    if (i >= digits.first) {
        ++digits.digit[i];
        return false;
    }
    digits.digit[--digits.first] = '1';
    ++digits.count;
    return true;
}

char* writeBlanks(char* out, int count) {
    for (int i = 0; i < count; ++i) *out++ = ' ';
    return out;
}

int writeSpecial(const char* text, int length, int w, char* out) {
    char* end = writeBlanks(out, w - length);
    for (int i = 0; i < length; ++i) *end++ = text[i];
    return static_cast<int>(end - out);
}

int writeFixedNotation(bool negative, int exponent, const DigitString& digits, int w, int d,
                       char* out) {
    int length = (d > 0 ? d + 1 : 0) + (exponent > 0 ? exponent + 1 : 1) + (negative ? 1 : 0);
    char* end = writeBlanks(out, w - length);
    if (negative) *end++ = '-';
    int next = 1;
    if (exponent < 0) {
        *end++ = '0';
    } else {
        for (; next <= exponent + 1; ++next) *end++ = digits.at(next);
    }
    if (d > 0) {
        *end++ = '.';
        int leadingZeros = exponent < -1 ? -exponent - 1 : 0;
        for (int k = 0; k < d; ++k) *end++ = k < leadingZeros ? '0' : digits.at(next++);
    }
    return static_cast<int>(end - out);
}

// The rounding of the 19-digit case to 18 digits is left to this one rounding
// to the shown digits, so a 19-digit string is rounded once, not twice.
int writeExponentNotation(bool negative, int exponent, DigitString digits, int w, char* out) {
    int width = w > 10 ? w : 10;
    int shown = width <= 26 ? width - 8 : 18;
    if (roundHalfUp(digits, shown)) ++exponent;
    char* end = writeBlanks(out, width - 26);
    *end++ = negative ? '-' : ' ';
    *end++ = digits.at(1);
    *end++ = '.';
    for (int i = 2; i <= shown; ++i) *end++ = digits.at(i);
    *end++ = 'E';
    *end++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    for (int scale = 1000; scale > 0; scale /= 10) {
        *end++ = static_cast<char>('0' + magnitude / scale % 10);
    }
    return static_cast<int>(end - out);
}

}  // namespace

DecimalScale decimalScale(double magnitude) {
    DecimalScale result{magnitude, 0};
    while (result.scaled != 0) {
        // >> on a negative int rounds toward minus infinity, as floor needs.
        int h = (binaryExponent(result.scaled) * 19728) >> 16;
        if (h == 0) break;
        result.exponent += h;
        result.scaled = scaleByPowerOfTen(result.scaled, -h);
    }
    return result;
}

int formatFixedReference(double x, int w, int d, char* out) {
    if (d < 0) d = 0;
    if (std::isnan(x)) return writeSpecial("Nan", 3, w, out);
    if (std::isinf(x)) return writeSpecial(std::signbit(x) ? "-Inf" : "+Inf", 4, w, out);
    // Strict: negative zero gets no sign, a negative value rounded to zero keeps it.
    bool negative = x < 0;
    DecimalScale scale = decimalScale(std::fabs(x));
    DigitString digits = digitsOf(scale.scaled);
    int exponent = scale.exponent + (digits.count == 19 ? 1 : 0);
    // The notation follows the exponent before the 19-digit case adds its 1.
    if (needsExponentNotation(std::fabs(x), scale.exponent)) {
        return writeExponentNotation(negative, exponent, digits, w, out);
    }
    if (digits.count == 19) {
        roundHalfUp(digits, 18);  // cannot carry out: D1 is 1
        digits.count = 18;
    }
    int p = exponent + d;
    if (p >= -1 && p <= 16 && roundHalfUp(digits, p + 1)) ++exponent;
    return writeFixedNotation(negative, exponent, digits, w, d, out);
}

}  // namespace trelvane
