/*
 * Checks readPlainNumberLine, which reads an integer and four reals in one go or refuses the line
 * and leaves it to the field readers. Fixed examples show which lines it takes and which it
 * refuses, and how far the file position moves in each case. The last test then reads one large
 * random file twice, once with the line reader backed by readPointRecord and once field by field,
 * and compares both after every record.
 */
#include "textio/number_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "pointfiles/point_record.h"
#include "support/program_run.h"
#include "textio/number_fields.h"

namespace trelvane {
namespace {

using testing::TempFolder;

class NumberLine : public ::testing::Test {
  protected:
    TempFolder folder;

    void open(TextFile& file, const std::string& bytes) {
        folder.write("lines.txt", bytes);
        openForReading(file, (folder.path() / "lines.txt").string());
        ASSERT_EQ(0, ioResult);
        // The buffer fills at the first look, as in the loading's loop.
        ASSERT_FALSE(atEndOfFile(file));
    }
};

// Enough blank lines behind a line that the buffer holds the whole window.
const std::string Padding(100, '\n');

struct ReadLine {
    bool taken;
    int32_t integer = 0;
    std::array<double, 4> reals{};
    std::size_t position;
};

ReadLine readOneLine(TextFile& file) {
    ReadLine line{};
    line.taken = readPlainNumberLine(file, line.integer, line.reals);
    // Recorded for refused lines as well, so a test can see that nothing was used up.
    line.position = file.position;
    return line;
}

TEST_F(NumberLine, PlainLinesAreReadWithTheirLineEnd) {
    struct Case {
        std::string line;
        int32_t integer;
        std::array<double, 4> reals;
    };
    const Case cases[] = {
        {"  1 512345.678 6123456.789     0.000    98.765\r\n",
         1,
         {512345.678, 6123456.789, 0.0, 98.765}},
        {"-12 -0.5 +3. .25 7\n", -12, {-0.5, 3.0, 0.25, 7.0}},
        {"\t0012\t12345678.1234567 1 2 3 extra fields\r\n", 12, {12345678.1234567, 1, 2, 3}},
        // The fifth field stands on the next line, as for the field readers.
        {"3 1 2 4\n5 rest\n", 3, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        TextFile file;
        open(file, c.line + Padding);
        ReadLine line = readOneLine(file);
        ASSERT_TRUE(line.taken) << c.line;
        EXPECT_EQ(c.integer, line.integer) << c.line;
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(c.reals[i], line.reals[i]) << c.line;
        // A taken line is used up with its line end and any extra fields; in the last case that
        // means both lines.
        EXPECT_EQ(c.line.size(), line.position) << c.line;
    }
}

TEST_F(NumberLine, OtherLinesAreLeftToTheFieldReaders) {
    const std::string lines[] = {
        "1.5 1 2 3 4\n",                // a point in the integer
        "1 2 3 4 5e0\n",                // an exponent
        "1 2 3 4 123456789.5\n",        // 9 integer digits
        "1 2 3 4 1.123456789\n",        // 9 decimals
        "1 2 3 4 12345678.12345678\n",  // 16 digits
        "1 2 3 4 1..2\n",
        "1 2 3 4 -\n",
        "1 2 3 4 --5\n",
        "1 2 3 4 5" + std::string(70, ' ') + "\n",  // no line end within the window
        "1 2 3 4 5 \x1a\n",                         // a Ctrl-Z
        "1 2 3 4\n",                                // four fields, and blank lines
    };
    for (const std::string& text : lines) {
        TextFile file;
        open(file, text + Padding);
        ReadLine line = readOneLine(file);
        EXPECT_FALSE(line.taken) << text;
        // The position must not move on a refusal, because the field readers then start again at
        // the first byte of the record.
        EXPECT_EQ(0u, line.position) << text;
    }
}

TEST_F(NumberLine, NoLineNearTheEndOfWhatTheBufferHolds) {
    TextFile file;
    // The line itself is plain, but the file has only 11 + 60 = 71 bytes, too few behind the line
    // for it to be taken. With the 100 bytes of Padding such lines are taken.
    open(file, "1 2 3 4 5\r\n" + std::string(60, '\n'));
    EXPECT_FALSE(readOneLine(file).taken);
}

// Lines that mostly keep the layout of the line before them, with new digits,
// and sometimes a changed byte or a new layout: reading them with the line
// reader where it takes them must give what the field readers give, record
// for record, with the same I/O results, across buffer refills.
std::string randomField(std::mt19937_64& random) {
    // Up to eight digits on each side of the point. Without a point the two runs join into as many
    // as 16 digits, and a field can also be empty or a lone sign or point, so some lines have to
    // be refused.
    std::string field;
    if (random() % 6 == 0) field += "-+"[random() % 2];
    for (int i = static_cast<int>(random() % 9); i > 0; --i)
        field += static_cast<char>('0' + random() % 10);
    if (random() % 4 != 0) field += '.';
    for (int i = static_cast<int>(random() % 9); i > 0; --i)
        field += static_cast<char>('0' + random() % 10);
    return field;
}

std::string randomLine(std::mt19937_64& random) {
    const char* separators[] = {" ", "  ", "    ", "\t", " \t", "\n "};
    std::string line = std::string(random() % 3, ' ') + std::to_string(random() % 3000);
    // The separator with a line end moves the remaining fields to the next line, so one record can
    // span several lines.
    for (int i = 0; i < 4; ++i) line += separators[random() % 6] + randomField(random);
    if (random() % 10 == 0) line += " more";
    return line + (random() % 4 == 0 ? "\n" : "\r\n");
}

std::string withNewDigits(std::string line, std::mt19937_64& random) {
    for (char& c : line) {
        if (c >= '0' && c <= '9') c = static_cast<char>('0' + random() % 10);
    }
    return line;
}

std::string withOneByteChanged(std::string line, std::mt19937_64& random) {
    const char bytes[] = "0123456789.-+ \t\r\nex\x01";
    // The line must not be empty, or the modulo divides by zero. The change can hit the line end,
    // which joins this line to the one added after it.
    line[random() % line.size()] = bytes[random() % (sizeof bytes - 1)];
    return line;
}

TEST_F(NumberLine, LinesReadAsTheFieldReadersReadThem) {
    std::mt19937_64 random(2027);
    std::string bytes = "header\r\n";
    std::string line = randomLine(random);
    while (bytes.size() < 3'500'000) {
        auto choice = random() % 100;
        // Of 100 draws, 2 give a new layout, 4 change a byte and 94 only replace digits. The
        // result is kept in line, so a changed byte stays in the lines that follow until a new
        // layout or another change replaces it.
        if (choice < 2) {
            line = randomLine(random);
        } else if (choice < 6) {
            line = withOneByteChanged(line, random);
        } else {
            line = withNewDigits(line, random);
        }
        bytes += line;
    }
    // The Ctrl-Z must end both loops here, with the text behind it unread.
    bytes += "7 1 2 3 4\r\n\x1a ignored";

    TextFile lineReader;
    TextFile fieldReader;
    open(lineReader, bytes);
    open(fieldReader, bytes);
    skipLine(lineReader);
    skipLine(fieldReader);
    long records = 0;
    long mismatches = 0;
    long taken = 0;
    for (;;) {
        bool lineEnd = atEndOfFile(lineReader);
        bool fieldEnd = atEndOfFile(fieldReader);
        // Stops at once, since after a different end the two readers would no longer be comparing
        // the same record.
        ASSERT_EQ(fieldEnd, lineEnd) << "after record " << records;
        if (lineEnd) break;
        PointRecord viaLine;
        std::array<double, 4> reals;
        if (readPlainNumberLine(lineReader, viaLine.sectionNumber, reals)) {
            viaLine.point = {reals[0], reals[1], reals[2], reals[3]};
            ++taken;
        } else {
            // Works only because the refused attempt left the position at the start of the record.
            viaLine = readPointRecord(lineReader);
        }
        int32_t lineResult = ioResult;
        // Both readers report through the same ioResult, so it is saved and cleared here before
        // the field readers run.
        ioResult = 0;
        PointRecord viaFields;
        viaFields.sectionNumber = readInteger(fieldReader);
        viaFields.point.x = readReal(fieldReader);
        viaFields.point.y = readReal(fieldReader);
        viaFields.point.station = readReal(fieldReader);
        viaFields.point.z = readReal(fieldReader);
        skipLine(fieldReader);
        int32_t fieldResult = ioResult;
        ioResult = 0;
        auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        bool same = viaLine.sectionNumber == viaFields.sectionNumber && lineResult == fieldResult &&
                    bits(viaLine.point.x) == bits(viaFields.point.x) &&
                    bits(viaLine.point.y) == bits(viaFields.point.y) &&
                    bits(viaLine.point.station) == bits(viaFields.point.station) &&
                    bits(viaLine.point.z) == bits(viaFields.point.z);
        if (!same && ++mismatches <= 10) ADD_FAILURE() << "record " << records;
        ++records;
    }
    EXPECT_EQ(0, mismatches);
    EXPECT_GT(records, 50'000);
    // The comparison would prove little if one way were hardly used: more than a quarter of the
    // records must go through the line reader, and at least one through readPointRecord.
    EXPECT_GT(taken, records / 4);
    EXPECT_LT(taken, records);
}

}  // namespace
}  // namespace trelvane
