#include "textio/number_fields.h"

#include <string>
#include <string_view>

#include "textio/number_conversion.h"

namespace trelvane {

namespace {

constexpr unsigned char CtrlZ = 26;

bool isSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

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

}  // namespace

int formatInteger(int32_t value, int w, char* out) {
    char reversed[10];
    int count = 0;
    // Negating in unsigned arithmetic keeps -2147483648 defined.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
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
    if (!isWritable(file)) return;
    std::size_t capacity = formatFixedCapacity(w, d);
    if (reserveOutput(file, capacity)) {
        int length = formatFixed(value, w, d, file.buffer + file.position);
        file.position += static_cast<std::size_t>(length);
        return;
    }
    std::string text(capacity, ' ');
    int length = formatFixed(value, w, d, text.data());
    writeText(file, std::string_view(text.data(), static_cast<std::size_t>(length)));
}

int32_t readInteger(TextFile& file) {
    if (!isReadable(file) || !skipToToken(file)) return 0;
    ParsedInteger parsed = parseInteger(takeToken(file, MaxIntegerTokenLength));
    if (parsed.errorPosition != 0) ioResult = CodeInvalidNumericInput;
    return parsed.value;
}

double readReal(TextFile& file) {
    if (!isReadable(file) || !skipToToken(file)) return 0.0;
    ParsedReal parsed = parseReal(takeToken(file, MaxRealTokenLength));
    if (parsed.errorPosition != 0) ioResult = CodeInvalidNumericInput;
    return parsed.value;
}

}  // namespace trelvane
