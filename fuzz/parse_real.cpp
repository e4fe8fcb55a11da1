// parseReal on arbitrary tokens, under the run's floating-point traps.
//
// Acceptance follows the grammar alone: leading blanks, an optional sign,
// digits, optionally "." and digits, optionally "e" or "E", a sign and digits,
// and nothing after; with an exponent letter at least one exponent digit, else
// at least one digit or the token ending right after its ".".
//
// The value is compared with the correctly rounded value of the same digits
// (strtod). The conversion rounds once per operation: two roundings per
// significant digit while the digits accumulate beyond 2^53, and at most four
// products with the power-of-ten pairs, each within about half a unit in the
// last place. So the relative error is at most (2 × digits + 8) units of 2^-53,
// plus the smallest subnormal where the result underflows. With at most
// 15 significant digits and a scaling by 10^0 ... 10^11 every step is exact
// but the last product, and the value must be the correctly rounded one.
//
// Overflow ends the run, legitimately, exactly when the accumulated digits
// leave the double range, the scaling exponent reaches 632, or the value is
// beyond the largest double; no other trap may happen at all.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "floating_point_traps.h"
#include "fuzz_check.h"
#include "textio/number_conversion.h"

namespace {

using trelvane::fuzz::TrapOutcome;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Token {
    bool accepted = false;
    bool negative = false;
    std::string digits;  // integer and fraction digits, leading zeros dropped
    int64_t fractionDigits = 0;
    std::string exponentDigits;  // leading zeros dropped
    bool exponentNegative = false;
};

// Reads the token by the grammar, as far as it goes.
Token readToken(std::string_view t) {
    Token token;
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) token.negative = t[i++] == '-';
    bool anyDigit = false;
    auto takeDigit = [&](char c) {
        anyDigit = true;
        if (c != '0' || !token.digits.empty()) token.digits.push_back(c);
    };
    for (; i < t.size() && isDigit(t[i]); ++i) takeDigit(t[i]);
    bool endsAfterPoint = false;
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && isDigit(t[i]); ++i) {
            takeDigit(t[i]);
            ++token.fractionDigits;
        }
        endsAfterPoint = token.fractionDigits == 0 && i == t.size();
    }
    bool exponentLetter = false;
    bool exponentDigit = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        exponentLetter = true;
        if (++i < t.size() && (t[i] == '+' || t[i] == '-')) token.exponentNegative = t[i++] == '-';
        for (; i < t.size() && isDigit(t[i]); ++i) {
            exponentDigit = true;
            if (t[i] != '0' || !token.exponentDigits.empty()) token.exponentDigits.push_back(t[i]);
        }
    }
    bool complete = exponentLetter ? exponentDigit : anyDigit || endsAfterPoint;
    token.accepted = i == t.size() && complete;
    return token;
}

// Units of 2^-53 of relative error that the rounding of every operation allows.
double allowedError(const Token& token) {
    return (2.0 * static_cast<double>(token.digits.size()) + 8.0) * 0x1p-53;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    trelvane::ParsedReal parsed{0.0, 0};
    TrapOutcome outcome =
        trelvane::fuzz::underRunTraps(true, [&] { parsed = trelvane::parseReal(text); });
    Token token = readToken(text);
    if (outcome == TrapOutcome::none) FUZZ_CHECK((parsed.errorPosition == 0) == token.accepted);
    // A wrapped exponent, or one too long for the comparison, leaves the value unjudged.
    if (token.exponentDigits.size() > 9) return 0;

    // The digits as one integer d: |value| = d × 10^scale.
    int64_t exponent =
        std::atoll(token.exponentDigits.empty() ? "0" : token.exponentDigits.c_str());
    int64_t scale = (token.exponentNegative ? -exponent : exponent) - token.fractionDigits;
    double digitsValue = std::strtod(token.digits.empty() ? "0" : token.digits.c_str(), nullptr);
    std::string exact = (token.digits.empty() ? "0" : token.digits) + "e" + std::to_string(scale);
    double expected = std::strtod(exact.c_str(), nullptr);

    bool digitsOverflow = std::isinf(digitsValue);
    bool mustOverflow = digitsOverflow || scale >= 632 || std::isinf(expected);
    if (outcome == TrapOutcome::overflow) {
        // Near the top of the range the last rounding may go either way.
        FUZZ_CHECK(mustOverflow || expected >= DBL_MAX * (1 - allowedError(token)));
        return 0;
    }
    FUZZ_CHECK(!mustOverflow || digitsValue >= DBL_MAX * (1 - allowedError(token)) ||
               expected >= DBL_MAX * (1 - allowedError(token)));
    if (token.negative) expected = -expected;

    FUZZ_CHECK(std::signbit(parsed.value) == std::signbit(expected));
    if (token.digits.size() <= 15 && scale >= 0 && scale <= 11) {
        FUZZ_CHECK(parsed.value == expected);
        return 0;
    }
    double error = std::fabs(parsed.value - expected);
    FUZZ_CHECK(error <= std::fabs(expected) * allowedError(token) + 0x1p-1074);
    return 0;
}
