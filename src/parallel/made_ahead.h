// A thing made on a worker of its own while the caller goes on, for a step
// that takes tens of milliseconds and whose result is needed only later.
// take() waits for it and throws what making it threw. Without a worker it
// is made at construction, in the caller.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include "parallel/worker_pool.h"

namespace trelvane {

template <typename Thing>
class MadeAhead {
  public:
    MadeAhead(std::function<std::unique_ptr<Thing>()> make, bool alongside, const char* name)
        : pool_(alongside ? 1 : 0, name) {
        pool_.submit([this, make = std::move(make)] {
            try {
                thing_ = make();
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;

    Thing& take() {
        pool_.waitForJobs();
        if (failure_) std::rethrow_exception(failure_);
        return *thing_;
    }

  private:
    std::unique_ptr<Thing> thing_;
    std::exception_ptr failure_;
    WorkerPool pool_;  // last: its worker is done before the thing goes
};

}  // namespace trelvane
