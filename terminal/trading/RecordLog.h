// Log lines whose arguments may be text slots of records from the front. A slot need not end
// with a zero byte, so every character-array argument is cut at its slot (qm::SlotText) before
// the line is formatted; pointers and numbers pass unchanged.
#pragma once
#include <cstddef>

#include "shared/RecordText.h"
#include "terminal/util/WriteLog.h"

namespace recordlog {

template <class T>
const T& Bound(const T& value) {
    return value;
}
template <size_t N>
qm::SlotText<N> Bound(const char (&slot)[N]) {
    return qm::SlotText<N>(slot);
}

template <class T>
const T& Pass(const T& value) {
    return value;
}
template <size_t N>
const char* Pass(const qm::SlotText<N>& text) {
    return text.c_str();
}

template <class... B>
void WriteBounded(CWriteLog* log, const char* category, int32_t level, const char* format, const B&... bounded) {
    CWriteLog::WriteLog(log, category, level, format, Pass(bounded)...);
}

template <class... A>
void Write(CWriteLog* log, const char* category, int32_t level, const char* format, const A&... args) {
    WriteBounded(log, category, level, format, Bound(args)...);
}

// Checks a format against its arguments at compile time; never called.
inline void CheckFormat(const char*, ...) QM_PRINTF_LIKE(1, 2);
inline void CheckFormat(const char*, ...) {}

}  // namespace recordlog

// CWriteLog::WriteLog with every text slot argument cut at its slot.
#define QM_RECORD_LOG(log, category, level, format, ...)                                   \
    do {                                                                                     \
        if (false) recordlog::CheckFormat(format, ##__VA_ARGS__);                            \
        recordlog::Write(log, category, level, format, ##__VA_ARGS__);                       \
    } while (0)
