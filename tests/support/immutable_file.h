// Files and folders that even root may not change: the file system's
// immutable attribute, for tests that make a write fail for real when they
// run as root (who passes every permission check).
#pragma once

#include <filesystem>

namespace trelvane::testing {

// Sets or clears the attribute; false when the file system has none.
bool setImmutable(const std::filesystem::path& path, bool on);

}  // namespace trelvane::testing
