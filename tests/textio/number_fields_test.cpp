/*
 * Checks the number readers and writers through real files: a test writes bytes into a temporary
 * folder, opens them as a TextFile and reads token after token. The reads share one file position,
 * so their order in a test is the order of the tokens in its text. Errors arrive through the
 * shared ioResult, which takeResult clears so that one refused token doesn't count against the
 * next.
 */
#include "textio/number_fields.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "support/program_run.h"
#include "textio/number_conversion.h"

namespace trelvane {
namespace {

using testing::TempFolder;

class NumberFields : public ::testing::Test {
  protected:
    TextFile file;
    TempFolder folder;

    void openWith(const std::string& bytes) {
        folder.write("numbers.txt", bytes);
        openForReading(file, (folder.path() / "numbers.txt").string());
        ASSERT_EQ(0, ioResult);
    }
    // The I/O result of the statement, cleared.
    int32_t takeResult() {
        int32_t code = ioResult;
        ioResult = 0;
        return code;
    }
    // Takes a plain function pointer, so a lambda passed here can't capture. The result is checked
    // after closeFile, so an error left by closing counts too.
    std::string written(void (*write)(TextFile&)) {
        createForWriting(file, (folder.path() / "out.txt").string());
        write(file);
        closeFile(file);
        EXPECT_EQ(0, ioResult);
        return folder.read("out.txt");
    }
};

TEST_F(NumberFields, ReadersSkipSeparatorsAndLineEnds) {
    // The literal is split after \x1f because a hex escape takes in every hex digit behind it, and
    // 3e2 would become part of it.
    openWith(
        " \t12\r\n\r\n  -7.25\x01\x1f"
        "3e2\rx");
    EXPECT_EQ(12, readInteger(file));
    EXPECT_EQ(-7.25, readReal(file));
    EXPECT_EQ(300.0, readReal(file));
    EXPECT_EQ(0, takeResult());
    EXPECT_EQ("x", readLine(file));
}

TEST_F(NumberFields, EndOfFileGivesZeroWithoutError) {
    openWith("5\r\n  \r\n");
    EXPECT_EQ(5, readInteger(file));
    EXPECT_EQ(0.0, readReal(file));
    EXPECT_EQ(0, readInteger(file));
    EXPECT_EQ(0, takeResult());
}

TEST_F(NumberFields, CtrlZEndsTheNumbers) {
    openWith("1 \x1a 2");
    EXPECT_EQ(1, readInteger(file));
    // 0 and not 2: the 0x1a byte ends the numbers although more bytes follow.
    EXPECT_EQ(0, readInteger(file));
    EXPECT_TRUE(atEndOfFile(file));
    EXPECT_EQ(0, takeResult());
}

TEST_F(NumberFields, RejectedTokensSetInvalidNumericInput) {
    openWith("12.0 1e3 1,5 7 1,5 1e 2.5");
    // 12.0 and 1e3 are refused as integers although their values are whole. A refused token is
    // still used up, so the read after these three starts at 7.
    for (int i = 0; i < 3; ++i) {
        readInteger(file);
        EXPECT_EQ(CodeInvalidNumericInput, takeResult()) << i;
    }
    EXPECT_EQ(7, readInteger(file));
    EXPECT_EQ(0, takeResult());
    readReal(file);
    EXPECT_EQ(CodeInvalidNumericInput, takeResult());
    readReal(file);
    EXPECT_EQ(CodeInvalidNumericInput, takeResult());
    EXPECT_EQ(2.5, readReal(file));
    EXPECT_EQ(0, takeResult());
}

TEST_F(NumberFields, LongTokensAreCutAndGoOnAsTheNextToken) {
    std::string forty(40, '1');
    std::string realDigits(64, '0');
    // Integer tokens are cut at 32 characters and real ones at 64, so the 40 ones come as 32 + 8,
    // and the 66 characters behind them as 64 zeros and 25.
    openWith(forty + " " + realDigits + "25");
    readInteger(file);  // 32 digits of 1 are far too large
    EXPECT_EQ(CodeInvalidNumericInput, takeResult());
    EXPECT_EQ(11111111, readInteger(file));  // the other eight digits
    EXPECT_EQ(0.0, readReal(file));          // 64 zeros
    EXPECT_EQ(25.0, readReal(file));
    EXPECT_EQ(0, takeResult());
}

TEST_F(NumberFields, TokenAcrossTheBufferEdge) {
    std::string bytes(1 << 20, ' ');
    // The digits 123 fill the last three bytes of the first MiB and 45.5 goes on behind it, so a
    // buffer whose size divides 1 MiB ends inside the token.
    bytes.replace(bytes.size() - 3, 3, "123");
    openWith(bytes + "45.5 6");
    EXPECT_EQ(12345.5, readReal(file));
    EXPECT_EQ(6, readInteger(file));
    EXPECT_EQ(0, takeResult());
}

TEST_F(NumberFields, NegativeZeroToken) {
    openWith("-0 -0.000");
    double a = readReal(file);
    double b = readReal(file);
    EXPECT_TRUE(a == 0.0 && std::signbit(a));
    EXPECT_TRUE(b == 0.0 && std::signbit(b));
}

// The readers take common tokens in one pass over the buffer; every token
// must still read as the conversion of its text, across buffer refills and
// at the file's end.
TEST_F(NumberFields, ReadersGiveTheConversionOfEveryToken) {
    std::mt19937_64 random(2026);
    const char alphabet[] = "0123456789012345678901234567890123456789.-+e,x$";
    const char* separators[] = {" ", "  ", "\t", "\r\n", "\x01", "     "};
    struct Token {
        std::string text;
        bool integer;
    };
    std::vector<Token> tokens;
    std::string bytes;
    while (bytes.size() < 3'000'000) {
        // Tokens within the readers' cut, so that each one stays whole.
        bool integer = random() % 5 == 0;
        std::size_t length = 1 + random() % (random() % 8 == 0 ? (integer ? 32 : 64) : 14);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
        tokens.push_back({text, integer});
        // The separator goes in front, so the last token ends right at the end of the file.
        bytes += separators[random() % 6] + text;
    }
    openWith(bytes);
    long mismatches = 0;
    for (const Token& t : tokens) {
        if (t.integer) {
            ParsedInteger expected = parseInteger(t.text);
            int32_t value = readInteger(file);
            bool rejected = takeResult() == CodeInvalidNumericInput;
            // Values must agree for refused tokens too. The && lets the counter rise on mismatches
            // only, and the first nine are printed.
            if ((value != expected.value || rejected != (expected.errorPosition != 0)) &&
                ++mismatches < 10) {
                ADD_FAILURE() << "integer token " << t.text;
            }
        } else {
            ParsedReal expected = parseReal(t.text);
            double value = readReal(file);
            bool rejected = takeResult() == CodeInvalidNumericInput;
            // Comparing bits tells -0.0 from 0.0, which == would not.
            if ((std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(expected.value) ||
                 rejected != (expected.errorPosition != 0)) &&
                ++mismatches < 10) {
                ADD_FAILURE() << "real token " << t.text;
            }
        }
    }
    EXPECT_EQ(0, mismatches);
    EXPECT_TRUE(atEndOfFile(file));
}

TEST_F(NumberFields, WritersPadAndWiden) {
    // Width 3 is a minimum: 1234 comes out whole, while -5 and 0 get blanks in front.
    EXPECT_EQ("1234| -5|-2147483648|  0", written([](TextFile& f) {
                  writeInteger(f, 1234, 3);
                  writeChar(f, '|');
                  writeInteger(f, -5, 3);
                  writeChar(f, '|');
                  writeInteger(f, INT32_MIN, 3);
                  writeChar(f, '|');
                  writeInteger(f, 0, 3);
              }));
    // 12.500 needs six characters and overruns width 5, while -0.20 fills it exactly. Negative
    // zero loses its sign.
    EXPECT_EQ("12.500|   98.765|-0.20| 0.00", written([](TextFile& f) {
                  writeFixed(f, 12.5, 5, 3);
                  writeChar(f, '|');
                  writeFixed(f, 98.765, 9, 3);
                  writeChar(f, '|');
                  writeFixed(f, -0.2, 5, 2);
                  writeChar(f, '|');
                  writeFixed(f, -0.0, 5, 2);
              }));
}

}  // namespace
}  // namespace trelvane
