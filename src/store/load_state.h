// What one load of a densified file carries from record to record, and the
// storing of one record into the profile store, shared by the sequential
// reading and the reading on several threads so that both store alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pointfiles/point_record.h"
#include "store/profile_store.h"

namespace trelvane {

struct LoadState {
    int32_t previousSection = 0;
    bool firstRecord = true;
};

// Stores the record as the next one of the file: the first record sets the
// set's sectionCount, a section number unlike the previous one starts its
// section anew, any other appends a point. A record of section 0 is left out
// and changes nothing. Raises the data error of a section number outside
// 0..MaxSections or of a section that would get more than MaxPointsPerSection
// points, before anything is stored.
//   records 5, 5, 0, 5 give section 5 three points; 5, 4, 5 leave it one.
void storeRecord(ProfileSet& set, LoadState& state, const PointRecord& record, bool keepThalweg);

// Stores n records of one section number, one after the other, with the
// result of n storeRecord calls: the same points, counts, levels, thalweg and
// error at the same record. Runs that fit their section are copied in one go.
void storeSectionRun(ProfileSet& set, LoadState& state, int32_t sectionNumber,
                     const ProfilePoint* points, std::size_t n, bool keepThalweg);

}  // namespace trelvane
