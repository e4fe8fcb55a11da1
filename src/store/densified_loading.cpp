#include "store/densified_loading.h"

#include <string>

#include "textio/run_error.h"

namespace trelvane {

namespace {

[[gnu::noinline]] void checkSectionNumber(int32_t sectionNumber) {
    if (sectionNumber >= 0 && sectionNumber <= MaxSections) return;
    raiseDataError("Section number " + std::to_string(sectionNumber) + " is outside 1.." +
                       std::to_string(MaxSections),
                   reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

[[gnu::noinline]] void checkRoomForPoint(const ProfileSet& set, int32_t sectionNumber) {
    if (set.section(sectionNumber).pointCount < MaxPointsPerSection) return;
    raiseDataError("Section " + std::to_string(sectionNumber) + " has more than " +
                       std::to_string(MaxPointsPerSection) + " points",
                   reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

}  // namespace

void openDensifiedFile(TextFile& file, std::string_view path) {
    openForReading(file, path);
    checkIoResult();
    readLine(file);
    skipLine(file);
    checkIoResult();
}

void loadProfileSet(TextFile& file, ProfileSet& set, bool keepThalweg) {
    int32_t previousSection = 0;
    bool firstRecord = true;
    for (;;) {
        bool atEnd = atEndOfFile(file);
        checkIoResult();
        if (atEnd) return;
        PointRecord record = readPointRecord(file);
        checkIoResult();
        checkSectionNumber(record.sectionNumber);
        if (record.sectionNumber == 0) continue;
        if (firstRecord) {
            set.sectionCount = record.sectionNumber;
            firstRecord = false;
        }
        if (record.sectionNumber != previousSection) {
            previousSection = record.sectionNumber;
            startSection(set, record.sectionNumber, record.point, keepThalweg);
        } else {
            checkRoomForPoint(set, record.sectionNumber);
            appendPoint(set, record.sectionNumber, record.point, keepThalweg);
        }
    }
}

}  // namespace trelvane
