#include "textio/number_conversion.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "textio/format_fixed_reference.h"
#include "textio/power_of_ten.h"

namespace trelvane {

namespace {

// 10^0 ... 10^18.
constexpr std::array<uint64_t, 19> DecimalPowers = [] {
    std::array<uint64_t, 19> powers{};
    uint64_t power = 1;
    for (uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The largest d that the shortcut takes.
constexpr int MaxShortcutDecimals = 17;

// floor(n / 10^q) for n < 2^61 as a multiplication: floor(n × M / 2^k) with
// M = ceil(2^k / 10^q) and k = 61 + ceil(log2 10^q). With e = M × 10^q - 2^k
// (0 <= e < 10^q) and n = t × 10^q + r, n × M / 2^k = t + (r + n × e / 2^k) / 10^q,
// and n × e < 2^61 × 2^(k - 61) = 2^k, so the added fraction stays below 1.
// A division by a variable power costs several times as much, and a switch over
// constant divisors mispredicts as soon as the magnitudes of a run vary.
__extension__ typedef unsigned __int128 Unsigned128;

constexpr int DividendBits = 61;

struct Reciprocal {
    uint64_t multiplier;
    int shift;
};

constexpr std::array<Reciprocal, 19> ReciprocalsOfPowersOfTen = [] {
    std::array<Reciprocal, 19> reciprocals{};
    for (std::size_t q = 0; q < reciprocals.size(); ++q) {
        int shift = DividendBits + static_cast<int>(std::bit_width(DecimalPowers[q] - 1));
        Unsigned128 power = Unsigned128{1} << shift;
        Unsigned128 multiplier = (power + DecimalPowers[q] - 1) / DecimalPowers[q];
        Unsigned128 excess = multiplier * DecimalPowers[q] - power;
        if ((multiplier >> 64) != 0 || (excess << DividendBits) >= power) {
            throw "reciprocal out of its bounds";
        }
        reciprocals[q] = {static_cast<uint64_t>(multiplier), shift};
    }
    return reciprocals;
}();

uint64_t divideByPowerOfTen(uint64_t n, int q) {
    Reciprocal r = ReciprocalsOfPowersOfTen[static_cast<std::size_t>(q)];
    return static_cast<uint64_t>((Unsigned128{n} * r.multiplier) >> r.shift);
}

// "00" "01" ... "99": two digits per step halve the chain of divisions.
constexpr std::array<char, 200> DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the last `count` digits of n, with leading zeros, so that they end
// just before `end`; gives where they start.
char* writeDigitsBefore(char* end, uint64_t n, int count) {
    for (; count >= 2; count -= 2) {
        std::size_t pair = 2 * std::size_t(n % 100);
        n /= 100;
        *--end = DigitPairs[pair + 1];
        *--end = DigitPairs[pair];
    }
    if (count == 1) *--end = static_cast<char>('0' + n % 10);
    return end;
}

// Writes a fixed-notation field whose shown digits are the integer `units`,
// in units of 10^-d, right-aligned in w characters. The integer part and the
// fraction are written separately, so that their digit chains overlap.
[[gnu::noinline]] int writeUnits(bool negative, uint64_t units, int w, int d, char* out) {
    uint64_t integerPart = divideByPowerOfTen(units, d);
    uint64_t fraction = units - integerPart * DecimalPowers[std::size_t(d)];
    int integerDigits = 1;
    while (integerDigits < 19 && integerPart >= DecimalPowers[std::size_t(integerDigits)]) {
        ++integerDigits;
    }
    int length = integerDigits + (d > 0 ? d + 1 : 0) + (negative ? 1 : 0);
    int total = length > w ? length : w;
    char* at = out + total;
    if (d > 0) {
        at = writeDigitsBefore(at, fraction, d);
        *--at = '.';
    }
    at = writeDigitsBefore(at, integerPart, integerDigits);
    if (negative) *--at = '-';
    while (at != out) *--at = ' ';
    return total;
}

// ---- The short field --------------------------------------------------------
//
// Every field of a run has 1 to 4 decimals, at most 8 integer digits and 8 to
// 16 characters. Such a field is built in two 64-bit integers, the first
// character in the low byte, with shifts rather than branches on the value,
// and stored as its first and its last 8 bytes, which overlap.

static_assert(std::endian::native == std::endian::little, "text bytes are built little-endian");

constexpr int MaxShortIntegerDigits = 8;
constexpr int MaxShortDecimals = 4;
constexpr int MinShortWidth = 8;
constexpr int MaxShortWidth = 16;
constexpr uint64_t EightBlanks = 0x2020'2020'2020'2020u;
constexpr uint64_t EightZeros = 0x3030'3030'3030'3030u;

uint64_t twoDigits(uint32_t v) {
    uint16_t pair;
    std::memcpy(&pair, &DigitPairs[2 * std::size_t(v)], 2);
    return pair;
}

// The 8 digits of v < 10^8, with leading zeros.
uint64_t eightDigits(uint32_t v) {
    uint32_t high = v / 10000;
    uint32_t low = v % 10000;
    return twoDigits(high / 100) | twoDigits(high % 100) << 16 | twoDigits(low / 100) << 32 |
           twoDigits(low % 100) << 48;
}

// The 4 digits of v < 10^4, with leading zeros.
uint64_t fourDigits(uint32_t v) {
    return twoDigits(v / 100) | twoDigits(v % 100) << 16;
}

// The 8 characters of the integer part right-aligned: its leading zeros, as
// many as the low bytes that equal "0" (7 at most, as 0 keeps its digit),
// become blanks and the last of them the sign.
IntegerPartMemo integerPartText(bool negative, uint32_t integerPart) {
    uint64_t digits = eightDigits(integerPart);
    auto zeros = static_cast<int>(std::countr_zero((digits ^ EightZeros) | uint64_t{1} << 56)) / 8;
    uint64_t leading = (uint64_t{1} << (8 * zeros)) - 1;
    uint64_t text = (digits & ~leading) | (EightBlanks & leading);
    if (negative) text ^= uint64_t{' ' ^ '-'} << (8 * zeros - 8);
    return {integerPart | uint64_t{negative} << 32, text, zeros};
}

// The field of writeUnits for integerPart < 10^8 (below 10^7 when negative),
// fraction < 10^d, 1 <= d <= 4, and a field of 8 to 16 characters: at most
// 1 + 8 characters in front of the point and 1 + 4 from it on.
int writeShortField(bool negative, uint32_t integerPart, uint32_t fraction, int w, int d, char* out,
                    IntegerPartMemo& memo) {
    if ((integerPart | uint64_t{negative} << 32) != memo.key) {
        memo = integerPartText(negative, integerPart);
    }
    uint64_t integerText = memo.text;
    int zeros = memo.blanks;
    // The point and the d decimals.
    uint64_t pointText = '.' | (fourDigits(fraction) >> (8 * (MaxShortDecimals - d))) << 8;

    int length = (MaxShortIntegerDigits - zeros) + (negative ? 1 : 0) + d + 1;
    int total = length > w ? length : w;
    if (total < MinShortWidth || total > MaxShortWidth) return -1;
    // field = blanks, integerText, pointText, cut to its last total bytes;
    // the point stands at `point`.
    int point = total - d - 1;
    uint64_t head = point >= 8 ? (integerText << (8 * (point - 8))) |
                                     (EightBlanks & ((uint64_t{1} << (8 * (point - 8))) - 1))
                               : (integerText >> (8 * (8 - point))) | pointText << (8 * point);
    uint64_t tail = (integerText >> (8 * (d + 1))) | pointText << (8 * (7 - d));
    std::memcpy(out, &head, 8);
    std::memcpy(out + total - 8, &tail, 8);
    return total;
}

int writeField(bool negative, uint64_t units, int w, int d, char* out, IntegerPartMemo& memo) {
    if (d >= 1 && d <= MaxShortDecimals && w <= MaxShortWidth) [[likely]] {
        uint64_t integerPart = divideByPowerOfTen(units, d);
        uint64_t limit =
            DecimalPowers[negative ? MaxShortIntegerDigits - 1 : MaxShortIntegerDigits];
        if (integerPart < limit) [[likely]] {
            auto fraction = units - integerPart * DecimalPowers[std::size_t(d)];
            int length = writeShortField(negative, static_cast<uint32_t>(integerPart),
                                         static_cast<uint32_t>(fraction), w, d, out, memo);
            if (length > 0) [[likely]]
                return length;
        }
    }
    return writeUnits(negative, units, w, d, out);
}

int binaryExponentOf(double s) {
    int biased = static_cast<int>((std::bit_cast<uint64_t>(s) >> 52) & 0x7FF);
    return biased == 0 ? -1022 : biased - 1023;
}

// decimalScale with the one-pair scalings inline: the same steps, the same
// products, in the same order. h = 0 exactly when the binary exponent b of s
// is 0 ... 3, that is when 1 <= s < 16 (s is finite, never a NaN), and that
// test needs no wait for the exponent bits.
DecimalScale decimalScaleInline(double magnitude) {
    DecimalScale result{magnitude, 0};
    while (result.scaled != 0 && !(result.scaled >= 1 && result.scaled < 16)) {
        int h = (binaryExponentOf(result.scaled) * 19728) >> 16;
        result.exponent += h;
        result.scaled = scaleByFewPowersOfTen(result.scaled, -h);
    }
    return result;
}

// The digit's value, or above 9 for any other character.
uint32_t digitValue(char c) {
    return uint32_t{static_cast<unsigned char>(c)} - uint32_t{'0'};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::size_t skipBlanks(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size() && token[i] == ' ') ++i;
    return i;
}

// The first character not used, counted from 1; one past the end when the
// whole token was used and still did not make a number.
int errorPositionAt(std::size_t stop) {
    return static_cast<int>(stop) + 1;
}

// The shortcut covers fixed notation with the rounding digit inside the
// 18-digit string (-1 <= E + d <= 16), which is every field of a run in
// practice. The half-up rounding of the digit string at D(p+2) is an integer
// rounding of the 18-digit number N18: with q = 10^(16-p), the kept digits
// D1 ... D(p+1) are floor(N18 / 10q), and D(p+2) >= 5 adds one, which is
// floor((floor(N18 / q) + 5) / 10) = floor((N18 + 5q) / 10q). These are the
// shown value in units of 10^-d, and a carry out of D1 is just one more digit
// of that integer. Everything else goes to the literal form.
int formatFixedThroughDigits(double x, int w, int d, char* out, IntegerPartMemo& memo) {
    if (!std::isfinite(x) || d < 0 || d > MaxShortcutDecimals) {
        return formatFixedReference(x, w, d, out);
    }
    double magnitude = std::fabs(x);
    DecimalScale scale = decimalScaleInline(magnitude);
    if (needsExponentNotation(magnitude, scale.exponent)) {
        return formatFixedReference(x, w, d, out);
    }
    // 0 <= s < 16, so N lies below 1.6e18 < 2^63: the signed conversion holds it.
    auto digits = static_cast<uint64_t>(static_cast<int64_t>(scale.scaled * 1e17));
    // From 10^18 on, N has 19 digits, which round half up to the 18 of
    // floor((N + 5) / 10), with E one larger. Folded into the rounding at
    // p' = p + 1, floor((floor((N + 5) / 10) + 5q') / 10q') with q' = q / 10 is
    // floor((N + 5 + 5q) / 10q): the same divisor as without the 19th digit,
    // and 5 more in the sum.
    uint64_t nineteenDigits = digits >= DecimalPowers[18] ? 1 : 0;
    int p = scale.exponent + d;
    if (p + static_cast<int>(nineteenDigits) > 16) return formatFixedReference(x, w, d, out);
    uint64_t units = 0;  // p' < -1, or p' = -1 with a 19-digit N: every shown digit is 0
    if (p >= -1) {
        // N < 1.6e18 and 5 + 5q <= 5 + 5 × 10^17: the sum stays below 2^61.
        uint64_t sum = digits + 5 * nineteenDigits + 5 * DecimalPowers[std::size_t(16 - p)];
        units = divideByPowerOfTen(sum, 17 - p);
    }
    return writeField(x < 0, units, w, d, out, memo);
}

// ---- Away from ties ---------------------------------------------------------
//
// What fixed notation shows is one integer, the units U = floor(t + 1/2) with
// t = (N + 5c) × 10^(p-17): N = s × 10^17 (a whole double), c = 1 for a
// 19-digit N and 0 otherwise, p = E + d with E taken before the 19-digit case
// adds its 1 (formatFixedThroughDigits; for p < -1, t < 1.6e18 × 10^-19 < 1/2
// and U = 0, as nothing is rounded). E cancels: s ≈ |x| × 10^-E, so
// t ≈ |x| × 10^d. With u = 2^-53, the errors of t:
//
// - A pair product y × P (multiplyByPair), y and the result normal. With
//   P_lo = 0 (10^0 ... 10^11, at most 26 bits) both partial products are exact
//   and the one addition rounds: within u. Otherwise P_hi is P cut to 27 bits,
//   so |P_lo| <= 2^-26 P, and P_lo is rounded: P = P_hi + P_lo + e with
//   |e| <= 2^-79 P; y_hi has 27 bits and |y_lo| < 2^-26 |y|. Relative to |y| P,
//   e and the roundings of y_lo P_lo, y_hi P_lo, y_lo P_hi and of the two sums
//   of these small terms stay below 2^-22 u together; y_hi × P_hi (27 × 27
//   bits, not always exact) and the last addition add u each: within
//   (2 + 2^-22) u.
// - The loop, for 2^-14 <= |x| < 2^36 (binary exponents b = -14 ... 35): the
//   first step multiplies by 10^-h, h = floor(b × 19728 / 65536), and leaves s
//   in [1.02, 19.6) for each such b (from 2^b × 10^-h and 2^(b+1) × 10^-h,
//   with room for the roundings). Only for b = -10, 13, 23 and 33 can s reach
//   16; one more step by 10^-1 puts it into [1.6, 2) and the loop ends. So at
//   most two pair products: s = |x| 10^-E (1 + e_s), |e_s| < 4.01 u.
// - N = s × 10^17 rounds once (10^17 is exact): u. N is whole (>= 10^17 >
//   2^53) and converts to an integer exactly.
// - The 19-digit case takes N + 5 for N, with N >= 10^18: below 0.05 u.
// So t = |x| 10^d (1 + e) with |e| < 5.1 u. The product v = |x| × 10^d (10^d
// is exact for d <= 4) rounds once more, so |t - v| < 6.2 u v.
//
// v < 2^36 × 10^4 < 2^50, so its integer part i converts exactly, v - i is
// exact (for v >= 1, i lies in [v/2, v]), and so is f = |v - i - 1/2|: for
// v >= 1 a multiple of ulp(v) <= 2^-3 of at most 1/2, so at most 2^51 of them;
// for 1/4 <= v < 1, v and 1/2 are within a factor two. For v < 1/4, f is at
// least 1/4 however it rounds, and t < 1/2. When f > 2^-48 v = 32 u v, more
// than five times the bound, t lies on the same side of i + 1/2 as v, and
// since 2^-48 v < f <= 1/2, t is closer than 1/2 to v, so no other
// half-integer lies between them: U = i, plus 1 when v - i > 1/2. And
// 10^(p+c) <= t < 2^50 + 1 gives p + c <= 15, within the fixed notation that
// writeField writes from U exactly as the literal form composes it.

// 10^0 ... 10^4, exact doubles.
constexpr std::array<double, 5> SmallPowersOfTen = {1, 10, 100, 1000, 10000};
constexpr int MaxAwayDecimals = 4;
constexpr uint64_t SignBit = uint64_t{1} << 63;
constexpr uint64_t MinAwayMagnitude = std::bit_cast<uint64_t>(0x1p-14);
constexpr uint64_t MaxAwayMagnitude = std::bit_cast<uint64_t>(0x1p36);  // not included
constexpr double TieMarginPerUnit = 0x1p-48;

// The magnitude is classified on its bits, an integer comparison that no NaN
// can trap; zero, subnormals, NaNs and infinities all fall outside the range.
int awayFromTies(double x, int w, int d, char* out, IntegerPartMemo& memo) {
    uint64_t magnitudeBits = std::bit_cast<uint64_t>(x) & ~SignBit;
    if (d < 1 || d > MaxAwayDecimals ||
        magnitudeBits - MinAwayMagnitude >= MaxAwayMagnitude - MinAwayMagnitude) {
        return -1;
    }
    double v = std::bit_cast<double>(magnitudeBits) * SmallPowersOfTen[std::size_t(d)];
    auto whole = static_cast<int64_t>(v);
    double fraction = v - static_cast<double>(whole);
    if (!(std::fabs(fraction - 0.5) > v * TieMarginPerUnit)) return -1;
    auto units = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1u : 0u);
    return writeField(x < 0, units, w, d, out, memo);
}

}  // namespace

int formatFixedAwayFromTies(double x, int w, int d, char* out) {
    IntegerPartMemo none;
    return awayFromTies(x, w, d, out, none);
}

int formatFixed(double x, int w, int d, char* out, IntegerPartMemo& memo) {
    int length = awayFromTies(x, w, d, out, memo);
    if (length >= 0) [[likely]]
        return length;
    return formatFixedThroughDigits(x, w, d, out, memo);
}

int formatFixed(double x, int w, int d, char* out) {
    IntegerPartMemo none;
    return formatFixed(x, w, d, out, none);
}

ParsedInteger parseIntegerReference(std::string_view token) {
    std::size_t i = skipBlanks(token);
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';

    // Wrap-around arithmetic on 32 bits; the stop rules keep every accepted
    // digit string within 32 bits, and the sign test below catches the one
    // extra decimal digit that the rule lets through.
    uint32_t value = 0;
    bool anyDigit = false;
    auto at = [&](std::size_t k) { return k < token.size() ? token[k] : '\0'; };
    bool hexadecimal = at(i) == '$' || at(i) == 'x' || at(i) == 'X' ||
                       (at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X'));
    if (hexadecimal) {
        i += at(i) == '0' ? 2 : 1;
        // Above 0x0FFFFFFF also covers a value that went negative.
        for (; i < token.size() && hexDigitValue(token[i]) >= 0 && value <= 0x0FFF'FFFFu; ++i) {
            value = value * 16 + static_cast<uint32_t>(hexDigitValue(token[i]));
            anyDigit = true;
        }
    } else {
        for (; i < token.size() && isDigit(token[i]) && value <= 214'748'364u; ++i) {
            value = value * 10 + static_cast<uint32_t>(token[i] - '0');
            anyDigit = true;
        }
    }
    if (negative) value = 0u - value;
    auto result = static_cast<int32_t>(value);
    bool tooLarge = !hexadecimal && result != 0 && (result < 0) != negative;

    bool accepted = anyDigit && i == token.size() && !tooLarge;
    return {result, accepted ? 0 : errorPositionAt(i)};
}

ParsedReal parseRealReference(std::string_view token) {
    std::size_t i = skipBlanks(token);
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';

    // The character code goes in before the 48 comes out: the two roundings
    // are part of the value that earlier runs wrote.
    double v = 0.0;
    bool anyDigit = false;
    for (; i < token.size() && isDigit(token[i]); ++i) {
        v = (v * 10.0 + static_cast<double>(token[i])) - 48.0;
        anyDigit = true;
    }
    uint32_t fractionDigits = 0;
    bool endsAfterPoint = false;
    if (i < token.size() && token[i] == '.') {
        for (++i; i < token.size() && isDigit(token[i]); ++i) {
            v = (v * 10.0 + static_cast<double>(token[i])) - 48.0;
            ++fractionDigits;
            anyDigit = true;
        }
        endsAfterPoint = fractionDigits == 0 && i == token.size();
    }
    bool exponentLetter = false;
    bool exponentDigit = false;
    uint32_t exponent = 0;  // wraps at 32 bits, as does exponent - fractionDigits
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        exponentLetter = true;
        bool exponentNegative = false;
        if (++i < token.size() && (token[i] == '+' || token[i] == '-')) {
            exponentNegative = token[i++] == '-';
        }
        for (; i < token.size() && isDigit(token[i]); ++i) {
            exponent = exponent * 10 + static_cast<uint32_t>(token[i] - '0');
            exponentDigit = true;
        }
        if (exponentNegative) exponent = 0u - exponent;
    }
    auto power = static_cast<int32_t>(exponent - fractionDigits);
    if (power != 0) v = scaleByPowerOfTen(v, power);
    if (negative) v = -v;

    bool complete = exponentLetter ? exponentDigit : anyDigit || endsAfterPoint;
    bool accepted = i == token.size() && complete;
    return {v, accepted ? 0 : errorPositionAt(i)};
}

// Tokens of a sign and at most 9 decimal digits: the literal loop takes every
// digit (its stop test needs a value above 214748364, which takes 10 digits),
// the value stays below 2^31, and so nothing wraps and nothing is too large.
ParsedInteger parseInteger(std::string_view token) {
    constexpr std::size_t MaxShortDigitCount = 9;
    const char* at = token.data();
    const char* end = at + token.size();
    bool negative = at != end && *at == '-';
    if (at != end && (*at == '-' || *at == '+')) ++at;
    auto count = static_cast<std::size_t>(end - at);
    if (count == 0 || count > MaxShortDigitCount) return parseIntegerReference(token);
    uint32_t value = 0;
    for (; at != end; ++at) {
        if (digitValue(*at) > 9) return parseIntegerReference(token);
        value = value * 10 + digitValue(*at);
    }
    auto result = static_cast<int32_t>(value);
    return {negative ? -result : result, 0};
}

// Tokens of a sign, digits and a point, as every number in the point files is
// written. The literal loop v := (v × 10 + k) - 48 is exact integer arithmetic
// while its largest intermediate, v × 10 + k of the last digit, is at most
// 2^53: every intermediate is a whole number, and v only grows, so the last
// one, the final value + 48, bounds them all. Then v is the integer of the
// digit string, which 19 digits hold in 64 bits without wrapping, and one
// conversion gives it. The scaling by 10^-F, F <= 19, is one pair product.
ParsedReal parseReal(std::string_view token) {
    constexpr std::size_t MaxShortDigitCount = 19;
    constexpr uint64_t MaxExactValue = (uint64_t{1} << 53) - 48;
    const char* at = token.data();
    const char* end = at + token.size();
    bool negative = at != end && *at == '-';
    if (at != end && (*at == '-' || *at == '+')) ++at;
    uint64_t value = 0;
    const char* integerFrom = at;
    for (; at != end && digitValue(*at) <= 9; ++at) value = value * 10 + digitValue(*at);
    auto digitCount = static_cast<std::size_t>(at - integerFrom);
    std::size_t fractionDigits = 0;
    if (at != end && *at == '.') {
        const char* fractionFrom = ++at;
        for (; at != end && digitValue(*at) <= 9; ++at) value = value * 10 + digitValue(*at);
        fractionDigits = static_cast<std::size_t>(at - fractionFrom);
        digitCount += fractionDigits;
    }
    if (at != end || digitCount == 0 || digitCount > MaxShortDigitCount || value > MaxExactValue) {
        return parseRealReference(token);
    }
    auto v = static_cast<double>(value);
    if (fractionDigits != 0) v = multiplyByPair(v, PowerOfTenPairs.negative[fractionDigits]);
    return {negative ? -v : v, 0};
}

}  // namespace trelvane
