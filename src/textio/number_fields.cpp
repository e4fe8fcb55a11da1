#include "textio/number_fields.h"

#include <cfenv>
#include <string>
#include <string_view>

#include "textio/number_conversion.h"
#include "textio/power_of_ten.h"

namespace trelvane {

namespace {

bool isSeparator(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Moves past the separators; false where the end of the file comes first.
bool skipToToken(TextFile& file) {
    for (;;) {
        while (file.position < file.length && isSeparator(file.buffer[file.position])) {
            if (static_cast<unsigned char>(file.buffer[file.position]) == CtrlZ) return false;
            ++file.position;
        }
        if (file.position < file.length) return true;
        if (!fetchMoreInput(file)) return false;
    }
}

// The token at the current position, consumed; it stays valid until the next
// read of the file.
std::string_view takeToken(TextFile& file, std::size_t maxLength) {
    std::size_t n = 0;
    for (;;) {
        const char* start = file.buffer + file.position;
        std::size_t available = file.length - file.position;
        while (n < available && n < maxLength && !isSeparator(start[n])) ++n;
        if (n == maxLength || n < available || !fetchMoreInput(file)) break;
    }
    std::string_view token(file.buffer + file.position, n);
    file.position += n;
    return token;
}

// The common tokens are read in the same pass that finds their end: a sign,
// digits and a point, ending at a separator, whose value the conversion takes
// by its exact integer path (an integer of at most 19 digits, at most
// 2^53 - 48, scaled by one pair product). The value is made the same way here,
// so it is the one parseReal gives; any other shape, or a buffer that does not
// hold the token and its end, consumes nothing and goes the general way.
constexpr std::size_t PlainTokenLookahead = 96;  // 32 separators, a 22-byte token, its end
constexpr std::size_t MaxPlainSeparators = 32;
constexpr int MaxPlainDigits = 19;
constexpr uint64_t MaxExactInteger = (uint64_t{1} << 53) - 48;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves at past the separators; false at a Ctrl-Z or after too many of them.
bool skipPlainSeparators(const char*& at) {
    const char* limit = at + MaxPlainSeparators;
    while (static_cast<unsigned char>(*at) <= 32) {
        if (static_cast<unsigned char>(*at) == CtrlZ || at == limit) return false;
        ++at;
    }
    return true;
}

// Adds the digits at `at` to value; false when there would be more than
// MaxPlainDigits in all.
bool addPlainDigits(const char*& at, uint64_t& value, int& digitCount) {
    for (; isDigit(*at); ++at) {
        if (++digitCount > MaxPlainDigits) return false;
        value = value * 10 + static_cast<uint64_t>(*at - '0');
    }
    return true;
}

bool readPlainReal(TextFile& file, double& result) {
    if (file.length - file.position < PlainTokenLookahead) return false;
    const char* at = file.buffer + file.position;
    if (!skipPlainSeparators(at)) return false;
    bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    uint64_t value = 0;
    int digitCount = 0;
    if (!addPlainDigits(at, value, digitCount)) return false;
    int fractionDigits = 0;
    if (*at == '.') {
        int integerDigits = digitCount;
        if (!addPlainDigits(++at, value, digitCount)) return false;
        fractionDigits = digitCount - integerDigits;
    }
    if (!isSeparator(*at) || digitCount == 0 || value > MaxExactInteger) return false;
    auto v = static_cast<double>(value);
    if (fractionDigits != 0) {
        v = multiplyByPair(v, powersOfTen().negative[static_cast<std::size_t>(fractionDigits)]);
    }
    result = negative ? -v : v;
    file.position = static_cast<std::size_t>(at - file.buffer);
    return true;
}

// Up to nine digits never wrap or overflow a 32-bit integer.
bool readPlainInteger(TextFile& file, int32_t& result) {
    if (file.length - file.position < PlainTokenLookahead) return false;
    const char* at = file.buffer + file.position;
    if (!skipPlainSeparators(at)) return false;
    bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    const char* digitsFrom = at;
    uint32_t value = 0;
    for (; isDigit(*at) && at - digitsFrom < 9; ++at)
        value = value * 10 + static_cast<uint32_t>(*at - '0');
    if (at == digitsFrom || !isSeparator(*at)) return false;
    auto magnitude = static_cast<int32_t>(value);
    result = negative ? -magnitude : magnitude;
    file.position = static_cast<std::size_t>(at - file.buffer);
    return true;
}

}  // namespace

int formatInteger(int32_t value, int w, char* out) {
    char reversed[10];
    int count = 0;
    // Negating in unsigned arithmetic keeps -2147483648 defined.
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = count + (value < 0 ? 1 : 0);
    int blanks = w > length ? w - length : 0;
    char* at = out;
    for (int i = 0; i < blanks; ++i) *at++ = ' ';
    if (value < 0) *at++ = '-';
    while (count > 0) *at++ = reversed[--count];
    return static_cast<int>(at - out);
}

void writeInteger(TextFile& file, int32_t value, int w) {
    if (w > static_cast<int>(FormatIntegerCapacity)) {
        for (int i = 11; i < w; ++i) writeChar(file, ' ');
        w = static_cast<int>(FormatIntegerCapacity);
    }
    char text[FormatIntegerCapacity];
    int length = formatInteger(value, w, text);
    writeText(file, std::string_view(text, static_cast<std::size_t>(length)));
}

void writeFixed(TextFile& file, double value, int w, int d) {
    std::size_t capacity = formatFixedCapacity(w, d);
    if (char* at = outputSpace(file, capacity)) {
        file.position += static_cast<std::size_t>(formatFixed(value, w, d, at));
        return;
    }
    if (file.mode != FileMode::writing) return;  // outputSpace has set the I/O code
    std::string text(capacity, ' ');
    int length = formatFixed(value, w, d, text.data());
    writeText(file, std::string_view(text.data(), static_cast<std::size_t>(length)));
}

int32_t readInteger(TextFile& file) {
    if (!isReadable(file)) return 0;
    int32_t plain;
    if (readPlainInteger(file, plain)) return plain;
    if (!skipToToken(file)) return 0;
    ParsedInteger parsed = parseInteger(takeToken(file, MaxIntegerTokenLength));
    if (parsed.errorPosition != 0) ioResult = CodeInvalidNumericInput;
    return parsed.value;
}

double readReal(TextFile& file) {
    if (!isReadable(file)) return 0.0;
    double plain;
    if (readPlainReal(file, plain)) return plain;
    if (!skipToToken(file)) return 0.0;
    ParsedReal parsed = parseReal(takeToken(file, MaxRealTokenLength));
    if (parsed.errorPosition != 0) ioResult = CodeInvalidNumericInput;
    return parsed.value;
}

int firstTrapOfReading(int raised) {
    if ((raised & FE_OVERFLOW) != 0) return FE_OVERFLOW;
    if ((raised & FE_DIVBYZERO) != 0) return FE_DIVBYZERO;
    return FE_INVALID;
}

}  // namespace trelvane
