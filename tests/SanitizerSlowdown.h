// The sanitizer builds run the same code several times slower (ThreadSanitizer the most). A test
// that gives real work a deadline only so as not to wait forever, and checks no timing of its
// own, multiplies that deadline by kSanitizerSlowdown.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QM_TEST_TSAN 1
#endif
#if __has_feature(address_sanitizer)
#define QM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QM_TEST_TSAN 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QM_TEST_ASAN 1
#endif

#if defined(QM_TEST_TSAN)
inline constexpr int kSanitizerSlowdown = 10;
#elif defined(QM_TEST_ASAN)
inline constexpr int kSanitizerSlowdown = 4;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif
