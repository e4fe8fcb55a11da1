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

std::size_t formatPointRecord(int32_t sectionNumber, const ProfilePoint& point, char* out,
                              PointRecordMemos& memos) {
    char* at = out + formatInteger(sectionNumber, 3, out);
    const double values[4] = {point.x, point.y, point.station, point.z};
    for (int column = 0; column < 4; ++column) {
        *at++ = ' ';
        at += formatFixed(values[column], 9, 3, at, memos.columns[column]);
    }
    *at++ = '\r';
    *at++ = '\n';
    return static_cast<std::size_t>(at - out);
}

// The densifier writes some twenty million records per file, so a record is
// composed in the output buffer in one go; the bytes are those of the field
// operations one after the other.
void writePointRecord(TextFile& file, int32_t sectionNumber, const ProfilePoint& point,
                      PointRecordMemos& memos) {
    char* start = outputSpace(file, MaxPointRecordBytes);
    if (start == nullptr) return;
    commitLine(file, formatPointRecord(sectionNumber, point, start, memos));
}

}  // namespace trelvane
