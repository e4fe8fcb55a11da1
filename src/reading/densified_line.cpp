#include "reading/densified_line.h"

// GCC 12's AVX-512 intrinsics start some results from a vector left
// undefined on purpose, which its uninitialized-use warning takes for a
// fault wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <bit>
#include <cstring>

#include "textio/power_of_ten.h"

namespace trelvane {

namespace {

constexpr int RealFields = 4;
constexpr int SlotBytes = 16;  // a real's digits, right-aligned: at most 15
constexpr uint64_t SignBit = uint64_t{1} << 63;
// Clearing the low 26 of the 52 fraction bits leaves the pair product's 27-bit head.
constexpr uint64_t HeadBits = ~((uint64_t{1} << 26) - 1);

bool hasGatheringInstructions() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi");
}

uint64_t bitsBelow(int n) {
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

}  // namespace

DensifiedLineReader::DensifiedLineReader() : gathers_(hasGatheringInstructions()) {}

std::size_t DensifiedLineReader::read(const char* at, std::size_t available, int32_t& integer,
                                      std::array<double, 4>& reals) {
    if (planned_ && available >= PlainLineLookahead) {
        std::size_t taken = readGathered(at, integer, reals);
        if (taken != 0) return taken;
    }
    std::size_t taken = readPlainNumberLine(at, available, layout_, integer, reals);
    // A line of the plan's layout has its line feeds where the line that
    // made the layout has them: only a line read here needs looking at.
    if (taken != 0 && std::memchr(at, '\n', taken - 1) != nullptr) singleLines_ = false;
    planned_ = false;
    if (taken != 0 && gathers_) plan();
    return taken;
}

// Gathered byte 16 f + k of real f holds its digit k - (16 - n) of n, in
// order, integer digits first; the bytes before them hold 0. The whole
// number of the 16 digits is then the one of the field's digit string.
void DensifiedLineReader::plan() {
    digitPlaces_ = 0;
    for (int i = 0; i < LineLayoutWindow; ++i)
        if (layout_.digitPlaces[i] != 0) digitPlaces_ |= uint64_t{1} << i;
    lineBytes_ = bitsBelow(layout_.length);
    gatherMask_ = 0;
    std::memset(gather_, 0, sizeof gather_);
    for (int f = 0; f < RealFields; ++f) {
        const FieldLayout& field = layout_.fields[f + 1];
        int digits = field.integerDigits + field.fractionDigits;
        int k = SlotBytes * f + SlotBytes - digits;
        for (int d = 0; d < field.integerDigits; ++d, ++k) {
            gather_[k] = static_cast<uint8_t>(field.integerFrom + d);
            gatherMask_ |= uint64_t{1} << k;
        }
        for (int d = 0; d < field.fractionDigits; ++d, ++k) {
            gather_[k] = static_cast<uint8_t>(field.fractionFrom + d);
            gatherMask_ |= uint64_t{1} << k;
        }
        // A field without decimals is its whole number: the pair (1, 0)
        // gives it back unchanged.
        PowerOfTenPair pair =
            field.fractionDigits == 0
                ? PowerOfTenPair{1.0, 0.0}
                : powersOfTen().negative[static_cast<std::size_t>(field.fractionDigits)];
        for (int lane = 2 * f; lane < 2 * f + 2; ++lane) {
            pairHi_[lane] = pair.hi;
            pairLo_[lane] = pair.lo;
            signs_[lane] = field.negative ? SignBit : 0;
        }
    }
    planned_ = true;
}

// The plain reader's steps for a line of its kept layout, all fields at once:
// the fit test byte for byte as it makes it, each digit string's whole
// number (exact below 10^16), its conversion (exact below 2^53), and the pair
// product in its long form. The short form that the plain reader takes for a
// head that holds all of the number gives the same bits, as it adds only +0
// terms less (textio/power_of_ten.h), and for a field without decimals the
// pair (1, 0) gives head + tail, the number itself.
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vbmi")]] std::size_t
DensifiedLineReader::readGathered(const char* at, int32_t& integer, std::array<double, 4>& reals) {
    __m512i bytes = _mm512_loadu_si512(at);
    __m512i digits = _mm512_sub_epi8(bytes, _mm512_set1_epi8('0'));
    uint64_t isDigit = _mm512_cmplt_epu8_mask(digits, _mm512_set1_epi8(10));
    uint64_t same = _mm512_cmpeq_epi8_mask(bytes, _mm512_loadu_si512(layout_.bytes));
    uint64_t fits = ~(isDigit ^ digitPlaces_) & (same | digitPlaces_);
    if ((fits & lineBytes_) != lineBytes_) return 0;

    const FieldLayout& first = layout_.fields[0];
    int32_t magnitude = 0;
    for (int d = 0; d < first.integerDigits; ++d)
        magnitude = magnitude * 10 + (at[first.integerFrom + d] - '0');
    integer = first.negative ? -magnitude : magnitude;

    __m512i gathered =
        _mm512_maskz_permutexvar_epi8(gatherMask_, _mm512_load_si512(gather_), digits);
    __m512i pairs = _mm512_maddubs_epi16(gathered, _mm512_set1_epi16(0x010A));
    __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
    __m512i eights =
        _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), _mm512_set1_epi32(0x00012710));
    __m512i wholes = _mm512_add_epi64(_mm512_mul_epu32(eights, _mm512_set1_epi64(100000000)),
                                      _mm512_srli_epi64(eights, 32));
    __m512d y = _mm512_cvtepu64_pd(wholes);
    __m512d yHi =
        _mm512_and_pd(y, _mm512_castsi512_pd(_mm512_set1_epi64(static_cast<long long>(HeadBits))));
    __m512d yLo = _mm512_sub_pd(y, yHi);
    __m512d hi = _mm512_load_pd(pairHi_);
    __m512d lo = _mm512_load_pd(pairLo_);
    __m512d v =
        _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(yLo, lo), _mm512_mul_pd(yHi, lo)),
                                    _mm512_mul_pd(yLo, hi)),
                      _mm512_mul_pd(yHi, hi));
    v = _mm512_xor_pd(v, _mm512_castsi512_pd(_mm512_load_si512(signs_)));
    __m512d lanes = _mm512_permutexvar_pd(_mm512_setr_epi64(0, 2, 4, 6, 0, 2, 4, 6), v);
    _mm256_storeu_pd(reals.data(), _mm512_castpd512_pd256(lanes));
    return static_cast<std::size_t>(layout_.length);
}

}  // namespace trelvane
