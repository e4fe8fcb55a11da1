// Loading the densified files back into the profile store.
//
// A record of section 0 is left out as if the file did not hold it: a file
// that ends with blank space gets such a record from the densifier, and a run
// on it must give what a run on the file without the blank space gives. A
// section number outside 0..MaxSections, or a section that would get more than
// MaxPointsPerSection points, ends the run with a data error: dropping a
// cross-section silently would hide lost data from the engineer.
#pragma once

#include <cstddef>
#include <string_view>

#include "parallel/run_threads.h"
#include "store/profile_store.h"
#include "textio/text_file.h"

namespace trelvane {

// Opens the densified file and moves past its header line.
void openDensifiedFile(TextFile& file, std::string_view path);

// Reads every remaining record of the file into the set; a set's sectionCount
// is the section number of its first record. keepThalweg is true for the
// surveyed set.
//
// With one thread every record is read in order by readPointRecord. With
// more, the plain records of a large regular file are read on threads
// (store/parallel_loading.h) and the others in order, from exactly where the
// threads stopped: the set, the file's position and every error are those of
// the reading in order.
void loadProfileSet(TextFile& file, ProfileSet& set, bool keepThalweg, const RunThreads& threads);

}  // namespace trelvane
