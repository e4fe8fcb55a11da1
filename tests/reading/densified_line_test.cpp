// The densified line reader gives, line for line, what the plain line reader
// gives for the same bytes: the bytes taken, the integer and every bit of the
// four reals, through changes of layout and lines that are not plain.
#include "reading/densified_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "textio/number_line.h"

namespace trelvane {
namespace {

// Reads the lines with both readers side by side; a line that neither
// takes is stepped over to its line feed, as a caller reads it another way.
void expectSameReading(const std::string& text) {
    std::vector<char> bytes(text.begin(), text.end());
    bytes.resize(bytes.size() + PlainLineLookahead, '\0');
    NumberLineLayout layout;
    DensifiedLineReader reader;
    std::size_t p = 0;
    int line = 0;
    while (p < text.size()) {
        int32_t plainInteger = -1, integer = -2;
        std::array<double, 4> plainReals{}, reals{1, 1, 1, 1};
        std::size_t available = bytes.size() - p;
        std::size_t plain =
            readPlainNumberLine(bytes.data() + p, available, layout, plainInteger, plainReals);
        std::size_t taken = reader.read(bytes.data() + p, available, integer, reals);
        ASSERT_EQ(plain, taken) << "line " << line;
        if (plain == 0) {
            std::size_t lineFeed = text.find('\n', p);
            if (lineFeed == std::string::npos) break;
            p = lineFeed + 1;
        } else {
            EXPECT_EQ(plainInteger, integer) << "line " << line;
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(std::bit_cast<uint64_t>(plainReals[i]), std::bit_cast<uint64_t>(reals[i]))
                    << "line " << line << ", real " << i << ": " << plainReals[i] << " "
                    << reals[i];
            }
            p += plain;
        }
        ++line;
    }
}

TEST(DensifiedLineReader, ReadsWhatThePlainReaderReads) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"densified lines at UTM size",
         "2000 1504904.153 5199995.501     0.000   119.618\n"
         "2000 1504904.173 5199995.501     0.020   119.618\n"
         "2000 1504904.193 5199995.521     0.040   119.617\n"
         "1999 1504904.213 5199995.541     0.060   119.617\n"},
        {"a layout that changes: wider stations, a negative level, CRLF",
         "  3   100.000     0.000     9.980     5.000\r\n"
         "  3   100.000     0.000    10.000    -0.500\r\n"
         "  3   100.000     0.000    10.020    -0.500\r\n"
         "  3   100.000     0.000   100.000    -0.000\r\n"
         "  3   100.000     0.000  1000.000     0.000\r\n"},
        {"fields of every width the plain form takes",
         "1 12345678.12345678 .5 0.0000001 99999999.9999999\n"
         "2 12345678.12345678 .5 0.0000001 99999999.9999999\n"
         "-3 1 2 3 4\n"
         "-4 1 2 3 4\n"
         "12345678 +1.25 -7 -0.125 8.\n"
         "12345678 +1.25 -7 -0.125 9.\n"},
        {"tabs and a line end after blanks", "5\t1.5\t2.5\t3.5\t4.5  \n5\t1.5\t2.5\t3.5\t4.6  \n"},
        {"lines that fit the layout but for one byte, and lines that are not plain",
         "  7     1.000     2.000     3.000     4.000\n"
         "  7     1.000     2.000     3.000     4x000\n"
         "  7     1.000     2.000     3.000     4.000\n"
         "  7     1.000     2.000     3.000    14.000\n"
         "  7     1.000 2.000e1     3.000     4.000\n"
         "  7     1.000     2.000     3.000     4.000\n"
         "  7     1.000     2.000     3.000     4.000\x1a\n"
         "  7     1.000     2.000     3.000 123456789.000\n"
         "  7     1.000     2.000     3.000     4.000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameReading(c.text);
    }
}

// Digit strings of every length the plain form takes, in columns of a few
// widths as the densifier writes them and in free widths, so that whole
// numbers up to 10^15 and every number of decimals meet the pair products.
TEST(DensifiedLineReader, ReadsWhatThePlainReaderReadsOverManyNumbers) {
    std::mt19937_64 random(20261225);
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
        return s;
    };
    std::string text;
    for (int block = 0; block < 400; ++block) {
        int integerDigits[4], fractionDigits[4];
        for (int f = 0; f < 4; ++f) {
            fractionDigits[f] = static_cast<int>(random() % 9);
            integerDigits[f] = static_cast<int>(random() % 9);
            if (integerDigits[f] + fractionDigits[f] == 0) integerDigits[f] = 1;
            while (integerDigits[f] + fractionDigits[f] > 15) --integerDigits[f];
        }
        bool negative = random() % 4 == 0;
        // Lines of one layout, then the next block's.
        for (int line = 0; line < 25; ++line) {
            std::string record = std::to_string(block % 3000 + 1);
            for (int f = 0; f < 4; ++f) {
                record += f == 3 && negative ? " -" : "  ";
                record += digits(integerDigits[f]);
                if (fractionDigits[f] > 0) record += "." + digits(fractionDigits[f]);
            }
            text += record + (block % 2 == 0 ? "\n" : "\r\n");
        }
    }
    expectSameReading(text);
}

}  // namespace
}  // namespace trelvane
