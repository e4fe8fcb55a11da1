// parseInteger on arbitrary tokens, against an oracle written from the token
// rules alone:
//   - leading blanks, an optional sign, then either a hexadecimal prefix ("$",
//     "x", "X", "0x", "0X") and hexadecimal digits, or decimal digits, and
//     nothing else;
//   - a decimal token is accepted exactly when its value lies in
//     -2147483648 ... 2147483647, and then gives that value;
//   - a hexadecimal token is accepted exactly when it has at most eight
//     significant digits, and gives their 32-bit pattern, negated after "-".
// Anything else is rejected, with an error position above 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_check.h"
#include "textio/number_conversion.h"

namespace {

struct Expected {
    bool accepted;
    int32_t value;
};

bool isDigitIn(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return true;
    return hexadecimal && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

int digitValue(char c) {
    if (c <= '9') return c - '0';
    return (c | 0x20) - 'a' + 10;
}

Expected expectedFor(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size() && token[i] == ' ') ++i;
    bool negative = i < token.size() && token[i] == '-';
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::string_view rest = token.substr(i);
    bool hexadecimal = false;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
        hexadecimal = true;
        rest.remove_prefix(1);
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hexadecimal = true;
        rest.remove_prefix(2);
    }
    if (rest.empty()) return {false, 0};
    for (char c : rest) {
        if (!isDigitIn(c, hexadecimal)) return {false, 0};
    }
    while (rest.size() > 1 && rest[0] == '0') rest.remove_prefix(1);
    if (hexadecimal) {
        if (rest.size() > 8) return {false, 0};
        uint32_t pattern = 0;
        for (char c : rest) pattern = pattern * 16 + static_cast<uint32_t>(digitValue(c));
        return {true, static_cast<int32_t>(negative ? 0u - pattern : pattern)};
    }
    if (rest.size() > 10) return {false, 0};
    int64_t magnitude = 0;
    for (char c : rest) magnitude = magnitude * 10 + digitValue(c);
    int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return {false, 0};
    return {true, static_cast<int32_t>(value)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view token(reinterpret_cast<const char*>(data), size);
    trelvane::ParsedInteger parsed = trelvane::parseInteger(token);
    Expected expected = expectedFor(token);
    FUZZ_CHECK((parsed.errorPosition == 0) == expected.accepted);
    FUZZ_CHECK(parsed.errorPosition >= 0);
    FUZZ_CHECK(!expected.accepted || parsed.value == expected.value);
    return 0;
}
