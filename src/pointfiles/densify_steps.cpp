/*
 * Turns two neighbouring input records into output records, either written to a file with the I/O
 * result checked after each, or composed back to back in the caller's buffer. Both forms branch on
 * the section number in the same way and build their points through deltasOf and stepPoint, so a
 * change to one must be made in the other to keep their bytes equal.
 */
#include "pointfiles/densify_steps.h"

namespace trelvane {

namespace {

struct SegmentDeltas {
    double x;
    double y;
    double station;
    double z;
};

// Worked out once per segment, in the order of the four values.
SegmentDeltas deltasOf(const ProfilePoint& from, const ProfilePoint& to) {
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    double dStation = to.station - from.station;
    double dz = to.z - from.z;
    return {dx, dy, dStation, dz};
}

// With p.z 10 and delta.z 2, k = 1 gives 10, k = 11 gives 11 and k = 20 gives 11.9. The end value
// 12 is left to the next pair, whose first step it is.
ProfilePoint stepPoint(const ProfilePoint& p, const SegmentDeltas& delta, int k) {
    return {stepValue(p.x, delta.x, k), stepValue(p.y, delta.y, k),
            stepValue(p.station, delta.station, k), stepValue(p.z, delta.z, k)};
}

}  // namespace

void writeRecordChecked(TextFile& output, const PointRecord& record, PointRecordMemos& memos) {
    writePointRecord(output, record.sectionNumber, record.point, memos);
    checkIoResult();
}

void writeStepsChecked(TextFile& output, const PointRecord& previous, const PointRecord& current,
                       PointRecordMemos& memos) {
    if (current.sectionNumber != previous.sectionNumber) {
        writeRecordChecked(output, previous, memos);
        return;
    }
    SegmentDeltas delta = deltasOf(previous.point, current.point);
    for (int k = 1; k <= DensifySteps; ++k) {
        writeRecordChecked(output, {previous.sectionNumber, stepPoint(previous.point, delta, k)},
                           memos);
    }
}

std::size_t formatSteps(const PointRecord& previous, const PointRecord& current, char* out,
                        PointRecordMemos& memos) {
    if (current.sectionNumber != previous.sectionNumber) {
        return formatPointRecord(previous.sectionNumber, previous.point, out, memos);
    }
    SegmentDeltas delta = deltasOf(previous.point, current.point);
    char* at = out;
    for (int k = 1; k <= DensifySteps; ++k) {
        // Each record starts where the last one ended, so 20 records of 45 bytes give 900.
        at += formatPointRecord(previous.sectionNumber, stepPoint(previous.point, delta, k), at,
                                memos);
    }
    return static_cast<std::size_t>(at - out);
}

}  // namespace trelvane
