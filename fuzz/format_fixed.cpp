// formatFixed for every double, widths -4 ... 60 and 0 ... 20 decimals, under
// the run's floating-point traps, none of which may happen.
//
// Input: a mode byte, eight bytes for the value, a width byte and a decimals
// byte. Mode 0 takes the eight bytes as the bits of the double, so NaNs,
// infinities and subnormals come as often as any other value; mode 1 makes a
// decimal m / 10^k; mode 2 a step a + ((b - a) × k) / 20 of the densifier,
// whose values lie near rounding ties.
//
// Properties:
//   - the text fits formatFixedCapacity(w, d) (the buffer has exactly that
//     size, so the address sanitizer sees any byte beyond) and has at least w
//     characters, blanks only in front;
//   - it is the text of the literal digit-string form, byte for byte;
//   - it has the shape of its notation, and read back with parseReal it gives
//     the value to within half a unit of the last place shown, plus the
//     18-digit string's own rounding and that of the reading.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "floating_point_traps.h"
#include "fuzz_check.h"
#include "textio/format_fixed_reference.h"
#include "textio/number_conversion.h"

namespace {

using trelvane::fuzz::TrapOutcome;

double valueOf(const uint8_t* in) {
    uint64_t bits = 0;
    std::memcpy(&bits, in + 1, sizeof bits);
    switch (in[0] % 3) {
        case 0:
            return std::bit_cast<double>(bits);
        case 1: {
            auto m = static_cast<double>(static_cast<int64_t>(bits));
            return m / std::pow(10.0, in[0] / 3 % 20);
        }
        default: {
            double a = static_cast<int32_t>(bits & 0xFFFF'FFFF) / 100.0;
            double b = static_cast<int32_t>(bits >> 32) / 100.0;
            return a + ((b - a) * (in[0] / 3 % 20)) / 20;
        }
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text after the blanks: "-"? digits ("." d digits)?
bool hasFixedShape(std::string_view t, int d) {
    if (!t.empty() && t[0] == '-') t.remove_prefix(1);
    std::size_t point = d > 0 ? t.size() - static_cast<std::size_t>(d) - 1 : t.size();
    if (d > 0 && (t.size() < static_cast<std::size_t>(d) + 2 || t[point] != '.')) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i != point && !isDigit(t[i])) return false;
    }
    return point > 0;
}

// "-" or " ", a digit, ".", digits, "E", a sign and four digits.
bool hasExponentShape(std::string_view t) {
    if (t.size() < 10 || (t[0] != '-' && t[0] != ' ') || !isDigit(t[1]) || t[2] != '.')
        return false;
    std::size_t e = t.size() - 6;
    for (std::size_t i = 3; i < e; ++i) {
        if (!isDigit(t[i])) return false;
    }
    if (t[e] != 'E' || (t[e + 1] != '+' && t[e + 1] != '-')) return false;
    for (std::size_t i = e + 2; i < t.size(); ++i) {
        if (!isDigit(t[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    uint8_t in[11] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    double x = valueOf(in);
    int w = in[9] % 65 - 4;
    int d = in[10] % 21;

    std::size_t capacity = trelvane::formatFixedCapacity(w, d);
    auto text = std::make_unique<char[]>(capacity);
    auto literal = std::make_unique<char[]>(capacity);
    int length = 0;
    int literalLength = 0;
    trelvane::fuzz::underRunTraps(false, [&] {
        length = trelvane::formatFixed(x, w, d, text.get());
        literalLength = trelvane::formatFixedReference(x, w, d, literal.get());
    });
    FUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) <= capacity && length >= w);
    FUZZ_CHECK(length == literalLength &&
               std::memcmp(text.get(), literal.get(), static_cast<std::size_t>(length)) == 0);

    std::string_view field(text.get(), static_cast<std::size_t>(length));
    std::size_t blanks = field.find_first_not_of(' ');
    FUZZ_CHECK(blanks != std::string_view::npos);
    if (std::isnan(x)) {
        FUZZ_CHECK(field.substr(blanks) == "Nan");
        return 0;
    }
    if (std::isinf(x)) {
        FUZZ_CHECK(field.substr(blanks) == (x > 0 ? "+Inf" : "-Inf"));
        return 0;
    }
    bool exponentNotation = field.find('E') != std::string_view::npos;
    std::string_view shown = field.substr(blanks);
    if (exponentNotation) {
        // max(w, 10) characters, the last (at most 26) of them the form with
        // its sign place, a blank for a value of 0 or more.
        std::size_t form = static_cast<std::size_t>(w > 26 ? 26 : w < 10 ? 10 : w);
        FUZZ_CHECK(field.size() == static_cast<std::size_t>(w < 10 ? 10 : w));
        shown = field.substr(field.size() - form);
        FUZZ_CHECK(field.find_first_not_of(' ') >= field.size() - form);
        FUZZ_CHECK(hasExponentShape(shown));
    } else {
        FUZZ_CHECK(hasFixedShape(shown, d));
    }
    FUZZ_CHECK((shown[0] == '-') == (x < 0));
    double magnitude = std::fabs(x);
    if (magnitude > 0x1p119) FUZZ_CHECK(exponentNotation);
    if (magnitude == 0 || (magnitude >= 1e-34 && magnitude <= 0x1p119))
        FUZZ_CHECK(!exponentNotation);

    trelvane::ParsedReal back{0.0, 0};
    TrapOutcome outcome =
        trelvane::fuzz::underRunTraps(true, [&] { back = trelvane::parseReal(shown); });
    // Rounded up to the shown digits, the largest doubles read back beyond the range.
    if (outcome == TrapOutcome::overflow) {
        FUZZ_CHECK(std::fabs(x) > 1e308);
        return 0;
    }
    FUZZ_CHECK(back.errorPosition == 0);
    // Reading back rounds twice per significant digit (see parse_real.cpp);
    // the digit string itself is within 2^-46 of the value, and a subnormal
    // within its spacing.
    double digits = static_cast<double>(std::count_if(shown.begin(), shown.end(), isDigit));
    double relative = (2 * digits + 8) * 0x1p-53 + 0x1p-46;
    double lastPlace = exponentNotation ? std::fabs(back.value) *
                                              std::pow(10.0, -static_cast<double>(shown.size() - 9))
                                        : std::pow(10.0, -d);
    FUZZ_CHECK(std::fabs(back.value - x) <=
               lastPlace / 2 * (1 + 0x1p-40) + magnitude * relative + 0x1p-1073);
    return 0;
}
