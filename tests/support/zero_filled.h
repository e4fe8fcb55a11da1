// A zero-filled run-state part of full capacity for one test, released after it.
#pragma once

#include "run/run_state.h"

namespace trelvane::testing {

using trelvane::ZeroFilled;

}  // namespace trelvane::testing
