#include "pointfiles/point_record.h"

#include "textio/number_conversion.h"
#include "textio/number_fields.h"
#include "textio/number_line.h"

namespace trelvane {

PointRecord readPointRecord(TextFile& file) {
    PointRecord record;
    std::array<double, 4> values;
    if (readPlainNumberLine(file, record.sectionNumber, values)) {
        record.point = {values[0], values[1], values[2], values[3]};
        return record;
    }
    // Separate statements fix the order in which the fields are read.
    record.sectionNumber = readInteger(file);
    record.point.x = readReal(file);
    record.point.y = readReal(file);
    record.point.station = readReal(file);
    record.point.z = readReal(file);
    skipLine(file);
    return record;
}

namespace {

constexpr std::size_t RecordRoom = FormatIntegerCapacity + 4 * (1 + formatFixedCapacity(9, 3)) + 2;

}  // namespace

// The densifier writes some twenty million records per file, so a record is
// composed in the output buffer in one go; the bytes are those of the field
// operations one after the other.
void writePointRecord(TextFile& file, int32_t sectionNumber, const ProfilePoint& point) {
    char* start = outputSpace(file, RecordRoom);
    if (start == nullptr) return;
    // One memo per column; it changes no byte, so it may serve any file.
    static IntegerPartMemo columnMemos[4];
    char* at = start + formatInteger(sectionNumber, 3, start);
    const double values[4] = {point.x, point.y, point.station, point.z};
    for (int column = 0; column < 4; ++column) {
        *at++ = ' ';
        at += formatFixed(values[column], 9, 3, at, columnMemos[column]);
    }
    *at++ = '\r';
    *at++ = '\n';
    commitLine(file, static_cast<std::size_t>(at - start));
}

}  // namespace trelvane
