#include "pointfiles/point_record.h"

#include "textio/number_fields.h"

namespace trelvane {

PointRecord readPointRecord(TextFile& file) {
    PointRecord record;
    // Separate statements fix the order in which the fields are read.
    record.sectionNumber = readInteger(file);
    record.point.x = readReal(file);
    record.point.y = readReal(file);
    record.point.station = readReal(file);
    record.point.z = readReal(file);
    skipLine(file);
    return record;
}

void writePointRecord(TextFile& file, int32_t sectionNumber, const ProfilePoint& point) {
    writeInteger(file, sectionNumber, 3);
    for (double value : {point.x, point.y, point.station, point.z}) {
        writeChar(file, ' ');
        writeFixed(file, value, 9, 3);
    }
    endLine(file);
}

}  // namespace trelvane
