#include "reading/densified_windows.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "reading/densified_line.h"
#include "reading/file_bytes.h"
#include "textio/number_line.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

// How far past its nominal end a piece reads for its last line; a plain line
// is far shorter.
constexpr std::size_t EdgeBytes = 256;
constexpr std::size_t MinPlainLineBytes = 10;

}  // namespace

ProfilePool::~ProfilePool() {
    for (SectionProfile* p : all_) ::munmap(p, sizeof(SectionProfile));
}

SectionProfile* ProfilePool::take() {
    if (!free_.empty()) {
        SectionProfile* p = free_.back();
        free_.pop_back();
        return p;
    }
    void* memory = ::mmap(nullptr, sizeof(SectionProfile), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    all_.push_back(static_cast<SectionProfile*>(memory));
    return all_.back();
}

void ProfilePool::release(SectionProfile* profile) {
    // Point 1 of an empty profile reads as (0, 0, 0, 0), as in the store.
    profile->pointCount = 0;
    profile->minZ = 0.0;
    profile->thalweg = Thalweg{};
    profile->points[0] = ProfilePoint{};
    free_.push_back(profile);
}

DensifiedWindows::DensifiedWindows(ProfilePool& pool, std::size_t windowBytes,
                                   std::size_t pieceBytes, bool keepThalweg)
    : pool_(pool),
      windowBytes_(windowBytes),
      pieceBytes_(pieceBytes),
      keepThalweg_(keepThalweg),
      completed_(static_cast<std::size_t>(MaxSections) + 1, nullptr) {}

DensifiedWindows::~DensifiedWindows() {
    if (fd_ >= 0) ::close(fd_);
    if (open_ != nullptr) pool_.release(open_);
    for (SectionProfile* p : completed_)
        if (p != nullptr) pool_.release(p);
}

bool DensifiedWindows::open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat status;
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    size_ = status.st_size;
    std::optional<off_t> start = recordsStart(fd_);
    if (!start) return false;
    offset_ = *start;
    lines_ = 1;
    atEnd_ = offset_ >= size_;
    return true;
}

std::size_t DensifiedWindows::planWindow() {
    pieceCount_ = 0;
    if (atEnd_) return 0;
    off_t windowEnd = std::min(size_, offset_ + static_cast<off_t>(windowBytes_));
    for (off_t from = offset_; from < windowEnd; from += static_cast<off_t>(pieceBytes_)) {
        if (pieceCount_ == pieces_.size()) pieces_.push_back(std::make_unique<Piece>());
        Piece& piece = *pieces_[pieceCount_++];
        piece.nominalFrom = from;
        piece.nominalTo = std::min(windowEnd, from + static_cast<off_t>(pieceBytes_));
    }
    return pieceCount_;
}

// The piece's records are the lines that begin in [nominalFrom, nominalTo);
// the first piece of a window begins at a line start, the others look at the
// byte before theirs. Bytes past the file's end read as 0, which no plain
// line holds, so a line is only ever taken whole.
void DensifiedWindows::readPiece(std::size_t i) {
    Piece& piece = *pieces_[i];
    piece.usual = true;
    piece.records = 0;
    piece.points.clear();
    piece.runs.clear();
    off_t from = i == 0 ? piece.nominalFrom : piece.nominalFrom - 1;
    std::size_t span = static_cast<std::size_t>(piece.nominalTo - from) + EdgeBytes;
    // Only the bytes that the file does not fill need zeroing.
    piece.bytes.resize(span + PlainLineLookahead);
    std::size_t got = readAt(fd_, from, span, piece.bytes.data());
    std::fill(piece.bytes.begin() + static_cast<std::ptrdiff_t>(got), piece.bytes.end(), '\0');
    const char* bytes = piece.bytes.data();
    std::size_t p = 0;
    if (i != 0) {
        const char* lineFeed = static_cast<const char*>(std::memchr(bytes, '\n', got));
        if (lineFeed == nullptr) {
            piece.usual = false;
            return;
        }
        p = static_cast<std::size_t>(lineFeed - bytes) + 1;
    }
    auto limit = static_cast<std::size_t>(piece.nominalTo - from);
    piece.points.reserve((limit - std::min(limit, p)) / MinPlainLineBytes + 1);
    DensifiedLineReader reader;
    int32_t section = 0;
    std::array<double, 4> v{};
    while (p < limit && from + static_cast<off_t>(p) < size_) {
        std::size_t taken =
            bytes[p] == CtrlZ ? 0 : reader.read(bytes + p, piece.bytes.size() - p, section, v);
        if (taken == 0 || p + taken > got || section < 0 || section > MaxSections) {
            piece.usual = false;
            return;
        }
        p += taken;
        ++piece.records;
        if (section == 0) continue;
        piece.points.push_back(ProfilePoint{v[0], v[1], v[2], v[3]});
        if (piece.runs.empty() || piece.runs.back().section != section)
            piece.runs.push_back({section, 0, MinimumSearchStart, Thalweg{}});
        SectionRun& run = piece.runs.back();
        ++run.records;
        // The level update (store/profile_store.h), over this run alone.
        if (v[3] < run.minZ) {
            run.minZ = v[3];
            run.thalweg = Thalweg{v[3], v[0], v[1]};
        }
    }
    // A record whose fields stand on several lines is read as the loading
    // reads it, but it is unusual here: the count of the file's lines (see
    // lines()) holds one line feed per record.
    if (!reader.singleLines()) {
        piece.usual = false;
        return;
    }
    piece.end = from + static_cast<off_t>(p);
}

// The level update over a whole run gives what it gives point by point:
// the run's lowest z replaces the section's only when strictly lower, and it
// is the run's first point of that level.
bool DensifiedWindows::addRun(SectionRun& run) {
    if (firstRecord_) {
        firstRecord_ = false;
        sectionCount_ = run.section;
    } else if (run.section != openSection_) {
        if (run.section > openSection_) return false;
        completed_[static_cast<std::size_t>(openSection_)] = open_;
        open_ = nullptr;
    }
    if (open_ == nullptr) {
        open_ = pool_.take();
        open_->minZ = MinimumSearchStart;
        openSection_ = run.section;
    }
    if (run.records > static_cast<std::size_t>(MaxPointsPerSection - open_->pointCount))
        return false;
    run.profile = open_;
    run.at = open_->pointCount;
    open_->pointCount += static_cast<int32_t>(run.records);
    if (run.minZ < open_->minZ) {
        open_->minZ = run.minZ;
        if (keepThalweg_) open_->thalweg = run.thalweg;
    }
    return true;
}

bool DensifiedWindows::assemble() {
    for (std::size_t i = 0; i < pieceCount_; ++i) {
        Piece& piece = *pieces_[i];
        if (!piece.usual) return false;
        for (SectionRun& run : piece.runs)
            if (!addRun(run)) return false;
        offset_ = piece.end;
        lines_ += piece.records;
    }
    if (offset_ >= size_) {
        atEnd_ = true;
        if (open_ != nullptr) completed_[static_cast<std::size_t>(openSection_)] = open_;
        open_ = nullptr;
    }
    return true;
}

void DensifiedWindows::copyPiece(std::size_t i) {
    const Piece& piece = *pieces_[i];
    const ProfilePoint* points = piece.points.data();
    for (const SectionRun& run : piece.runs) {
        std::memcpy(run.profile->points + run.at, points, run.records * sizeof(ProfilePoint));
        points += run.records;
    }
}

SectionProfile* DensifiedWindows::takeSection(int32_t s) {
    SectionProfile*& slot = completed_[static_cast<std::size_t>(s)];
    SectionProfile* p = slot;
    slot = nullptr;
    return p;
}

}  // namespace trelvane
