/*
 * Puts the records of a densified file into the profile store, singly or a run at a time.
 * LoadState links the calls, so they must come in file order with the same state. The run version
 * leaves section starts and errors to the single-record version and copies in bulk only points
 * that fit.
 */
#include "store/load_state.h"

#include <cstring>
#include <string>

#include "textio/run_error.h"

namespace trelvane {

namespace {

// Kept out of line so that the return address given to the error is the place where this check was
// called.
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

void storeRecord(ProfileSet& set, LoadState& state, const PointRecord& record, bool keepThalweg) {
    checkSectionNumber(record.sectionNumber);
    // Returns before the state changes, so records 0, 7 give sectionCount 7.
    if (record.sectionNumber == 0) return;
    if (state.firstRecord) {
        set.sectionCount = record.sectionNumber;
        state.firstRecord = false;
    }
    if (record.sectionNumber != state.previousSection) {
        state.previousSection = record.sectionNumber;
        startSection(set, record.sectionNumber, record.point, keepThalweg);
    } else {
        checkRoomForPoint(set, record.sectionNumber);
        appendPoint(set, record.sectionNumber, record.point, keepThalweg);
    }
}

void storeSectionRun(ProfileSet& set, LoadState& state, int32_t sectionNumber,
                     const ProfilePoint* points, std::size_t n, bool keepThalweg) {
    std::size_t i = 0;
    // A new section's first point goes through storeRecord, which checks the number before the
    // section is looked up below.
    if (n > 0 && (sectionNumber != state.previousSection || state.firstRecord)) {
        storeRecord(set, state, PointRecord{sectionNumber, points[0]}, keepThalweg);
        i = 1;
    }
    if (i == n || sectionNumber == 0) return;
    SectionProfile& section = set.section(sectionNumber);
    // Counted after the first point may have been stored: with n 10 and i 1, nine places are
    // needed and exactly nine are enough.
    auto room = static_cast<std::size_t>(MaxPointsPerSection - section.pointCount);
    if (n - i > room) {
        // The record that finds no room raises its error after the ones before it are stored.
        for (; i < n; ++i)
            storeRecord(set, state, PointRecord{sectionNumber, points[i]}, keepThalweg);
        return;
    }
    std::memcpy(&section.points[section.pointCount], points + i, (n - i) * sizeof(ProfilePoint));
    section.pointCount += static_cast<int32_t>(n - i);
    // The level updates in file order, as appendPoint makes them one by one.
    for (; i < n; ++i) updateLevels(section, points[i], keepThalweg);
}

}  // namespace trelvane
