// The one run state: everything a run computes, created zero-filled at its
// full fixed capacity (about 1.6 GB) when the program starts and kept to the
// end. The large parts come from anonymous memory, whose pages the kernel
// zero-fills on first touch, so a small run costs only the pages it uses.
#pragma once

#include <cstddef>
#include <type_traits>

#include "offset/section_result.h"
#include "parallel/run_threads.h"
#include "run/run_config.h"
#include "store/profile_store.h"
#include "textio/text_file.h"

namespace trelvane {

struct RunState {
    RunConfig config;
    TextFile outputFile;  // every output file in turn, at most one open at a time
    TextFile surveyedDensifiedFile;
    TextFile demDensifiedFile;
    ProfileSet& surveyedSet;
    ProfileSet& demSet;
    SectionResults& results;
    WetStationTables& wetTables;
    RunThreads threads;  // read once, at the start
};

// Zero-filled memory of the given size that is never freed; raises
// std::bad_alloc when the system refuses it.
void* allocateZeroFilled(std::size_t bytes);

template <typename T>
T& allocateZeroFilled() {
    static_assert(std::is_trivially_default_constructible_v<T>);
    return *static_cast<T*>(allocateZeroFilled(sizeof(T)));
}

// Gives back memory of allocateZeroFilled.
void releaseZeroFilled(void* memory, std::size_t bytes);

// A zero-filled part of full capacity owned by its holder, for work beside
// the run (one section's scratch, say): mostly untouched memory, which goes
// back to the system with the holder.
template <typename T>
class ZeroFilled {
  public:
    ZeroFilled() : value_(allocateZeroFilled<T>()) {}
    ~ZeroFilled() { releaseZeroFilled(&value_, sizeof(T)); }
    ZeroFilled(const ZeroFilled&) = delete;
    ZeroFilled& operator=(const ZeroFilled&) = delete;
    T& operator*() const { return value_; }
    T* operator->() const { return &value_; }

  private:
    T& value_;
};

RunState& createRunState();

}  // namespace trelvane
