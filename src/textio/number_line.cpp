#include "textio/number_line.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

#include "textio/power_of_ten.h"

namespace trelvane {

namespace {

// The digits of a field are taken 8 bytes at a time, up to 8 bytes past the window.
constexpr std::size_t Lookahead = PlainLineLookahead;
constexpr int MaxPartDigits = 8;
// 15 digits stay below 10^15 < 2^53 - 48, where the digit string's integer is exact.
constexpr int MaxFieldDigits = 15;
constexpr uint64_t EightZeros = 0x3030'3030'3030'3030u;
constexpr uint64_t DecimalPowers[MaxPartDigits + 1] = {1,      10,      100,      1000,     10000,
                                                       100000, 1000000, 10000000, 100000000};

static_assert(std::endian::native == std::endian::little, "digits are added up little-endian");

__m128i load16(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

__m128i equalTo(__m128i bytes, char c) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

// Bytes of code `limit` or less.
__m128i atMost(__m128i bytes, char limit) {
    return _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(limit)), bytes);
}

__m128i digitsIn(__m128i bytes) {
    return atMost(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), 9);
}

uint64_t bitsOfBlock(__m128i selected, int block) {
    return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(selected))} << (16 * block);
}

// Bits 0 ... n - 1, for n up to 64.
uint64_t bitsBelow(int n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// ---- A line of the kept layout -----------------------------------------------

bool fitsLayout(const char* at, const NumberLineLayout& layout) {
    uint64_t fitting = 0;
    for (int block = 0; block < LineLayoutWindow / 16; ++block) {
        __m128i bytes = load16(at + 16 * block);
        __m128i digitPlaces = load16(layout.digitPlaces + 16 * block);
        __m128i same = _mm_cmpeq_epi8(bytes, load16(layout.bytes + 16 * block));
        __m128i fit = _mm_and_si128(_mm_cmpeq_epi8(digitsIn(bytes), digitPlaces),
                                    _mm_or_si128(same, digitPlaces));
        fitting |= bitsOfBlock(fit, block);
    }
    uint64_t line = bitsBelow(layout.length);
    return (fitting & line) == line;
}

// The value of the n <= 8 digits at `from`, taken as the last n of 8 digits
// whose first ones are 0; the first digit is in the lowest byte. The bytes
// past the digits borrow only from the bytes above them, which the shift drops.
[[gnu::always_inline]] inline uint64_t digitsValue(const char* from, int n) {
    if (n == 0) return 0;
    uint64_t chunk;
    std::memcpy(&chunk, from, 8);
    chunk = (chunk - EightZeros) << (8 * (8 - n));
    chunk = (chunk * 10 + (chunk >> 8)) & 0x00FF'00FF'00FF'00FFu;
    chunk = (chunk * 100 + (chunk >> 16)) & 0x0000'FFFF'0000'FFFFu;
    return (chunk * 10000 + (chunk >> 32)) & 0xFFFF'FFFFu;
}

// The integer of the field's digit string: at most 15 digits, exact in a double.
[[gnu::always_inline]] inline uint64_t fieldDigits(const char* at, const FieldLayout& field) {
    return digitsValue(at + field.integerFrom, field.integerDigits) *
               DecimalPowers[static_cast<std::size_t>(field.fractionDigits)] +
           digitsValue(at + field.fractionFrom, field.fractionDigits);
}

// Inline at each of the four fields, so that each has its own branches; the
// integer is below 2^53, so the signed conversion takes it in one step.
[[gnu::always_inline]] inline double realOf(const char* at, const FieldLayout& field) {
    auto v = static_cast<double>(static_cast<int64_t>(fieldDigits(at, field)));
    if (field.fractionDigits != 0) {
        v = multiplyByPair(v,
                           powersOfTen().negative[static_cast<std::size_t>(field.fractionDigits)]);
    }
    return field.negative ? -v : v;
}

// ---- Locating the fields of a new layout -------------------------------------

struct ByteClasses {
    uint64_t separators = 0;  // code 32 or less
    uint64_t digits = 0;
    uint64_t points = 0;
    uint64_t signs = 0;
    uint64_t lineFeeds = 0;
    bool anyCtrlZ = false;
};

ByteClasses classify(const char* at) {
    ByteClasses classes;
    __m128i ctrlZ = _mm_setzero_si128();
    for (int block = 0; block < LineLayoutWindow / 16; ++block) {
        __m128i bytes = load16(at + 16 * block);
        classes.separators |= bitsOfBlock(atMost(bytes, ' '), block);
        classes.digits |= bitsOfBlock(digitsIn(bytes), block);
        classes.points |= bitsOfBlock(equalTo(bytes, '.'), block);
        classes.signs |= bitsOfBlock(_mm_or_si128(equalTo(bytes, '-'), equalTo(bytes, '+')), block);
        classes.lineFeeds |= bitsOfBlock(equalTo(bytes, '\n'), block);
        ctrlZ = _mm_or_si128(ctrlZ, equalTo(bytes, CtrlZ));
    }
    classes.anyCtrlZ = _mm_movemask_epi8(ctrlZ) != 0;
    return classes;
}

// The field of the bytes start ... end - 1: a sign, then at most one point
// among the digits.
bool locateField(const char* at, const ByteClasses& classes, int start, int end,
                 FieldLayout& field) {
    int signLength = static_cast<int>((classes.signs >> start) & 1);
    uint64_t body = bitsBelow(end) & ~bitsBelow(start + signLength);
    uint64_t points = classes.points & body;
    if (((classes.digits | points) & body) != body || (points & (points - 1)) != 0) return false;
    int pointAt = points != 0 ? std::countr_zero(points) : end;
    field.integerFrom = start + signLength;
    field.integerDigits = pointAt - field.integerFrom;
    field.fractionFrom = pointAt + 1;
    field.fractionDigits = points != 0 ? end - field.fractionFrom : 0;
    field.negative = at[start] == '-';
    int digitCount = field.integerDigits + field.fractionDigits;
    return digitCount > 0 && digitCount <= MaxFieldDigits && field.integerDigits <= MaxPartDigits &&
           field.fractionDigits <= MaxPartDigits;
}

// The layout of the line at `at`, when it is a plain line within the window;
// otherwise none is kept, as the fields may be half overwritten.
bool locateLayout(const char* at, NumberLineLayout& layout) {
    layout.length = 0;
    ByteClasses classes = classify(at);
    if (classes.anyCtrlZ) return false;
    uint64_t starts = ~classes.separators & ((classes.separators << 1) | 1);
    uint64_t ends = classes.separators & (~classes.separators << 1);
    int fieldEnds[NumberLineFields];
    for (int i = 0; i < NumberLineFields; ++i) {
        int start = std::countr_zero(starts);
        fieldEnds[i] = std::countr_zero(ends);
        if (fieldEnds[i] == 64 ||
            !locateField(at, classes, start, fieldEnds[i], layout.fields[i])) {
            return false;
        }
        starts &= starts - 1;
        ends &= ends - 1;
    }
    // The integer has no point, and skipLine goes on to the first line feed.
    const FieldLayout& integer = layout.fields[0];
    uint64_t lineFeeds = classes.lineFeeds & ~bitsBelow(fieldEnds[NumberLineFields - 1]);
    if (integer.integerFrom + integer.integerDigits != fieldEnds[0] || lineFeeds == 0) return false;
    layout.length = std::countr_zero(lineFeeds) + 1;
    std::memcpy(layout.bytes, at, LineLayoutWindow);
    for (int i = 0; i < LineLayoutWindow; ++i) {
        bool digitPlace = i < layout.length && ((classes.digits >> i) & 1) != 0;
        layout.digitPlaces[i] = digitPlace ? 0xFF : 0;
    }
    return true;
}

// The body of both forms, inline in each, so that the file form stays one
// piece with the record reader that calls it.
[[gnu::always_inline]] inline std::size_t readPlainLine(const char* at, std::size_t available,
                                                        NumberLineLayout& layout, int32_t& integer,
                                                        std::array<double, 4>& reals) {
    if (available < Lookahead) return 0;
    if ((layout.length == 0 || !fitsLayout(at, layout)) && !locateLayout(at, layout)) [[unlikely]] {
        return 0;
    }
    auto magnitude = static_cast<int32_t>(fieldDigits(at, layout.fields[0]));
    integer = layout.fields[0].negative ? -magnitude : magnitude;
    reals = {realOf(at, layout.fields[1]), realOf(at, layout.fields[2]),
             realOf(at, layout.fields[3]), realOf(at, layout.fields[4])};
    return static_cast<std::size_t>(layout.length);
}

}  // namespace

std::size_t readPlainNumberLine(const char* at, std::size_t available, NumberLineLayout& layout,
                                int32_t& integer, std::array<double, 4>& reals) {
    return readPlainLine(at, available, layout, integer, reals);
}

bool readPlainNumberLine(TextFile& file, int32_t& integer, std::array<double, 4>& reals) {
    if (file.mode != FileMode::reading || file.length - file.position < Lookahead) return false;
    if (file.lineLayout == nullptr) file.lineLayout = new NumberLineLayout;
    std::size_t taken = readPlainLine(file.buffer + file.position, file.length - file.position,
                                      *file.lineLayout, integer, reals);
    file.position += taken;
    return taken != 0;
}

}  // namespace trelvane
