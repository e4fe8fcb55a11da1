// The records that the densifier writes for each input record it reads, in
// the two forms that the run uses: written statement by statement into the
// output file (the plain form), or composed into memory for later copying
// (the form that several threads share out).
//
// Having read `current` behind `previous`, the densifier writes
//   - the 20 steps of the segment from previous to current when both are of
//     one section: previous + (delta × (k - 1)) / 20 for k = 1..20, with the
//     section number of previous; the first step is previous itself;
//   - previous once, when current begins another section.
// The last record of the file is written once more on its own at the end.
//   previous (1, 100.00, 200.00, 0, 10.00), current (1, 100.01, ...) gives 20
//   records whose x column reads 100.000, 100.001, 100.001, ..., 100.010.
#pragma once

#include <cstddef>

#include "pointfiles/point_record.h"
#include "textio/text_file.h"

namespace trelvane {

constexpr int DensifySteps = 20;

// The most bytes that the records written for one input record take.
constexpr std::size_t MaxStepBytes = DensifySteps * MaxPointRecordBytes;

// The order of operations is fixed so that every run writes the same digits:
// k - 1 as a double, times the delta, divided by 20, added to the start value.
inline double stepValue(double start, double delta, int k) {
    double steps = static_cast<double>(k - 1);
    return start + (delta * steps) / static_cast<double>(DensifySteps);
}

// writePointRecord as one statement, checked at once.
void writeRecordChecked(TextFile& output, const PointRecord& record, PointRecordMemos& memos);

// The records for `current` read behind `previous`, each its own checked
// statement.
void writeStepsChecked(TextFile& output, const PointRecord& previous, const PointRecord& current,
                       PointRecordMemos& memos);

// The same bytes as writeStepsChecked writes, into out (room for
// MaxStepBytes); gives their count. It raises nothing, so with the
// floating-point traps masked it runs to the end whatever the values.
std::size_t formatSteps(const PointRecord& previous, const PointRecord& current, char* out,
                        PointRecordMemos& memos);

}  // namespace trelvane
