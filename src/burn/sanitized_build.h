// Which sanitizer the build runs under, for the few places that must do
// otherwise there.
#pragma once

namespace trelvane::burn {

// GCC says so by a macro of its own, clang by __has_feature.
#if defined(__has_feature)
#define TRELVANE_HAS_FEATURE(feature) __has_feature(feature)
#else
#define TRELVANE_HAS_FEATURE(feature) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || TRELVANE_HAS_FEATURE(address_sanitizer)
inline constexpr bool AddressSanitized = true;
#else
inline constexpr bool AddressSanitized = false;
#endif

#if defined(__SANITIZE_THREAD__) || TRELVANE_HAS_FEATURE(thread_sanitizer)
inline constexpr bool ThreadSanitized = true;
#else
inline constexpr bool ThreadSanitized = false;
#endif

#undef TRELVANE_HAS_FEATURE

}  // namespace trelvane::burn
