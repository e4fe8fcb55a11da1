#include "pointfiles/densifier.h"

#include <string>

#include "pointfiles/point_record.h"

namespace trelvane {

namespace {

PointRecord readRecordChecked(TextFile& input) {
    PointRecord record = readPointRecord(input);
    checkIoResult();
    return record;
}

void writeRecordChecked(TextFile& output, int32_t sectionNumber, const ProfilePoint& point) {
    writePointRecord(output, sectionNumber, point);
    checkIoResult();
}

// The order of operations is fixed so that every run writes the same digits:
// k - 1 as a double, times the delta, divided by 20, added to the start value.
double stepValue(double start, double delta, int k) {
    double steps = static_cast<double>(k - 1);
    return start + (delta * steps) / static_cast<double>(DensifySteps);
}

void writeSegment(TextFile& output, const PointRecord& from, const ProfilePoint& to) {
    const ProfilePoint& p = from.point;
    double dx = to.x - p.x;
    double dy = to.y - p.y;
    double dStation = to.station - p.station;
    double dz = to.z - p.z;
    for (int k = 1; k <= DensifySteps; ++k) {
        ProfilePoint step{stepValue(p.x, dx, k), stepValue(p.y, dy, k),
                          stepValue(p.station, dStation, k), stepValue(p.z, dz, k)};
        writeRecordChecked(output, from.sectionNumber, step);
    }
}

}  // namespace

void densifyPointFile(std::string_view inputPath, std::string_view outputPath, TextFile& output) {
    TextFile input;
    openForReading(input, inputPath);
    checkIoResult();
    std::string header = readLine(input);
    skipLine(input);
    checkIoResult();
    createForWriting(output, outputPath);
    checkIoResult();
    writeText(output, header);
    endLine(output);
    checkIoResult();

    PointRecord previous = readRecordChecked(input);
    for (;;) {
        bool atEnd = atEndOfFile(input);
        checkIoResult();
        if (atEnd) break;
        PointRecord current = readRecordChecked(input);
        if (current.sectionNumber == previous.sectionNumber) {
            writeSegment(output, previous, current.point);
        } else {
            writeRecordChecked(output, previous.sectionNumber, previous.point);
        }
        previous = current;
    }
    writeRecordChecked(output, previous.sectionNumber, previous.point);
    closeFile(input);
    checkIoResult();
    closeFile(output);
    checkIoResult();
}

}  // namespace trelvane
