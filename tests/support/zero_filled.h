// A zero-filled run-state part of full capacity for one test, released after it.
#pragma once

#include <sys/mman.h>

#include "run/run_state.h"

namespace trelvane::testing {

template <typename T>
class ZeroFilled {
  public:
    ZeroFilled() : value_(allocateZeroFilled<T>()) {}
    ~ZeroFilled() { ::munmap(&value_, sizeof(T)); }
    ZeroFilled(const ZeroFilled&) = delete;
    ZeroFilled& operator=(const ZeroFilled&) = delete;
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

  private:
    T& value_;
};

}  // namespace trelvane::testing
