// Reading a densified file window by window, its sections one by one, without
// holding the file: for files that list every section in one stretch, from
// the highest number down, as the run writes them.
//
// A window is the next stretch of the file's bytes, cut into pieces that
// threads read side by side with the plain line reader's values
// (densified_line.h), each with a layout of its own. assemble() then puts the pieces' records
// together in file order into sections. It takes the records exactly as the
// run's loading stores them (store/load_state.h): records of section 0 are
// left out, and a section's points are those of its records in file order.
//
// Whatever a window cannot read as the loading would is unusual, and the
// caller reads the file into the full store instead: a header without a line
// end in its first 64 KiB or with a Ctrl-Z in it, a line that is not plain (or
// has no line end), a record on more than one line, a Ctrl-Z, a section number outside
// 0..MaxSections, a section that comes again after another one or after a lower one, or one of more
// than MaxPointsPerSection points. The errors of such files are the loading's too.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pointfiles/point_record.h"
#include "store/profile_store.h"

namespace trelvane {

// Profiles of the store's fixed capacity, from memory that is zero-filled on
// first touch, kept for use again once released.
class ProfilePool {
  public:
    ProfilePool() = default;
    ProfilePool(const ProfilePool&) = delete;
    ProfilePool& operator=(const ProfilePool&) = delete;
    ~ProfilePool();

    // A profile with pointCount 0, minZ 0 and thalweg (0, 0, 0).
    SectionProfile* take();
    void release(SectionProfile* profile);

  private:
    std::vector<SectionProfile*> all_;
    std::vector<SectionProfile*> free_;
};

class DensifiedWindows {
  public:
    // keepThalweg: whether the sections' levels include the thalweg, as the
    // store keeps it for the surveyed file.
    DensifiedWindows(ProfilePool& pool, std::size_t windowBytes, std::size_t pieceBytes,
                     bool keepThalweg);
    DensifiedWindows(const DensifiedWindows&) = delete;
    DensifiedWindows& operator=(const DensifiedWindows&) = delete;
    ~DensifiedWindows();

    // Opens the file and finds the end of its header line; false when it
    // cannot be opened or read, or the header is unusual.
    bool open(const std::string& path);

    // Cuts the next window into pieces and gives their count: 0 at the end.
    std::size_t planWindow();
    // Reads piece i of the window: on any thread, one thread per piece.
    void readPiece(std::size_t i);
    // Puts the window's records into sections, on one thread; false when
    // the file is unusual. It only plans where each piece's points go:
    // copyPiece(i) then copies them, on any thread, one thread per piece,
    // before the sections are taken or the next window is planned.
    bool assemble();
    void copyPiece(std::size_t i);

    bool atEnd() const { return atEnd_; }
    // The section number of the first record, once it is read; 0 for a file
    // without records, as in the store.
    int32_t sectionCount() const { return sectionCount_; }
    bool started() const { return !firstRecord_ || atEnd_; }
    // Whether every record of section s has been read; a section that the
    // file does not hold is complete once the file is past its place.
    bool complete(int32_t s) const { return atEnd_ || (!firstRecord_ && s > openSection_); }
    // The section whose records are being read, before the end.
    int32_t openSection() const { return openSection_; }
    // The lines assembled so far, the header line included: at the end, the
    // file's line count.
    int64_t lines() const { return lines_; }
    // The complete section s with its points in file order, its pointCount
    // and its levels set as loading it sets them (see updateLevels in
    // store/profile_store.h); nullptr when the file holds none. The caller
    // releases it to the pool.
    SectionProfile* takeSection(int32_t s);

  private:
    // The records of one section in a row within a piece, with the levels
    // that the level update gives over them alone, from minZ 1e9; and,
    // once assembled, where they go.
    struct SectionRun {
        int32_t section;
        std::size_t records;
        double minZ;
        Thalweg thalweg;
        SectionProfile* profile = nullptr;
        int32_t at = 0;  // the index of the profile's point that the first record becomes
    };
    struct Piece {
        off_t nominalFrom = 0;
        off_t nominalTo = 0;
        off_t end = 0;        // where its last record ends
        int64_t records = 0;  // also those of section 0
        bool usual = true;
        std::vector<char> bytes;
        std::vector<ProfilePoint> points;
        std::vector<SectionRun> runs;
    };

    bool addRun(SectionRun& run);

    ProfilePool& pool_;
    const std::size_t windowBytes_;
    const std::size_t pieceBytes_;
    const bool keepThalweg_;
    int fd_ = -1;
    off_t size_ = 0;
    off_t offset_ = 0;  // the line start where the next window begins
    bool atEnd_ = false;
    bool firstRecord_ = true;
    int32_t sectionCount_ = 0;
    int32_t openSection_ = 0;
    int64_t lines_ = 0;
    SectionProfile* open_ = nullptr;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::size_t pieceCount_ = 0;
    std::vector<SectionProfile*> completed_;  // by section number
};

}  // namespace trelvane
