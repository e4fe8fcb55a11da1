#include "textio/number_conversion.h"

#include <array>
#include <cmath>

#include "textio/format_fixed_reference.h"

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

// n / 10^k. Each case divides by a constant, which the compiler turns into a
// multiplication; a division by a variable costs several times as much.
uint64_t divideByPowerOfTen(uint64_t n, int k) {
    // clang-format off
    switch (k) {
        case 0: return n;
        case 1: return n / DecimalPowers[1];
        case 2: return n / DecimalPowers[2];
        case 3: return n / DecimalPowers[3];
        case 4: return n / DecimalPowers[4];
        case 5: return n / DecimalPowers[5];
        case 6: return n / DecimalPowers[6];
        case 7: return n / DecimalPowers[7];
        case 8: return n / DecimalPowers[8];
        case 9: return n / DecimalPowers[9];
        case 10: return n / DecimalPowers[10];
        case 11: return n / DecimalPowers[11];
        case 12: return n / DecimalPowers[12];
        case 13: return n / DecimalPowers[13];
        case 14: return n / DecimalPowers[14];
        case 15: return n / DecimalPowers[15];
        case 16: return n / DecimalPowers[16];
        default: return n / DecimalPowers[17];
    }
    // clang-format on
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
int writeUnits(bool negative, uint64_t units, int w, int d, char* out) {
    uint64_t integerPart = divideByPowerOfTen(units, d);
    uint64_t fraction = units - integerPart * DecimalPowers[d];
    int integerDigits = 1;
    while (integerDigits < 19 && integerPart >= DecimalPowers[integerDigits]) ++integerDigits;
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

}  // namespace

// The shortcut covers fixed notation with the rounding digit inside the
// 18-digit string (-1 <= E + d <= 16), which is every field of a run in
// practice. The half-up rounding of the digit string at D(p+2) is the integer
// rounding of N18 / 10^(16-p) to tens, where N18 is the 18-digit number: the
// kept digits D1 ... D(p+1) are the shown value in units of 10^-d, and a carry
// out of D1 is just one more digit of that integer. Everything else goes to
// the literal form.
int formatFixed(double x, int w, int d, char* out) {
    if (!std::isfinite(x) || d < 0 || d > MaxShortcutDecimals) {
        return formatFixedReference(x, w, d, out);
    }
    double magnitude = std::fabs(x);
    DecimalScale scale = decimalScale(magnitude);
    if (needsExponentNotation(magnitude, scale.exponent)) {
        return formatFixedReference(x, w, d, out);
    }
    uint64_t digits = static_cast<uint64_t>(scale.scaled * 1e17);  // below 1.6e18
    int exponent = scale.exponent;
    if (digits >= DecimalPowers[18]) {
        digits = (digits + 5) / 10;  // 19 digits, half up to 18
        ++exponent;
    }
    int p = exponent + d;
    if (p > 16) return formatFixedReference(x, w, d, out);
    uint64_t units = 0;  // p < -1: every shown digit is 0
    if (p >= -1) {
        uint64_t withDecider = divideByPowerOfTen(digits, 16 - p);
        units = withDecider / 10 + (withDecider % 10 >= 5 ? 1 : 0);
    }
    return writeUnits(x < 0, units, w, d, out);
}

ParsedInteger parseInteger(std::string_view token) {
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

ParsedReal parseReal(std::string_view token) {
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

}  // namespace trelvane
