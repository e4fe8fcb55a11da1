// Under ThreadSanitizer, GDAL's way of creating a mutex on first use (taken
// under a global mutex, which is later taken while holding the new one) is
// reported as a lock-order inversion in every program that opens a dataset,
// on one thread as well as on many. It is GDAL's own idiom, not a fault of
// this code: those reports, and only those, are suppressed; data races stay
// reported.
#if defined(__SANITIZE_THREAD__)
#define TRELVANE_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TRELVANE_UNDER_TSAN 1
#endif
#endif

#if defined(TRELVANE_UNDER_TSAN)
extern "C" const char* __tsan_default_suppressions() {
    return "deadlock:CPLCreateOrAcquireMutexEx\n";
}
#endif
