// A temporary byte buffer on the caller's stack when small, on the heap when large.
#pragma once
#include <alloca.h>
#include <cstdint>
#include <cstdlib>

class CTmpStackBuf {
public:
    // Sizes up to this many bytes are taken from the caller's stack.
    static constexpr int32_t kMaxStackSize = 10240;

    static bool FitsStack(int32_t size) { return size <= kMaxStackSize; }

    // data: an area of size bytes the caller took with QM_TMP_STACK_BUF (alloca when it
    // fits the stack, malloc otherwise). A heap area is freed by the destructor.
    CTmpStackBuf(void* data, int32_t size)
        : m_data(static_cast<char*>(data)), m_size(data ? size : 0), m_onStack(FitsStack(size)) {}
    virtual ~CTmpStackBuf() {
        if (!m_onStack)
            std::free(m_data);
    }
    CTmpStackBuf(const CTmpStackBuf&) = delete;
    CTmpStackBuf& operator=(const CTmpStackBuf&) = delete;

    // Null when a heap area could not be had.
    char* Data() const { return m_data; }
    int32_t Size() const { return m_size; }
    bool OnStack() const { return m_onStack; }

private:
    char* m_data;
    int32_t m_size;
    bool m_onStack;
};

// Declares a CTmpStackBuf `name` of `size` bytes; the stack area belongs to the calling frame.
// Negative sizes count as 0.
#define QM_TMP_STACK_BUF(name, size)                                                                         \
    const int32_t name##_size_ = (size) < 0 ? 0 : static_cast<int32_t>(size);                               \
    CTmpStackBuf name(CTmpStackBuf::FitsStack(name##_size_) ? alloca(name##_size_ ? name##_size_ : 1)         \
                                                            : std::malloc(static_cast<size_t>(name##_size_)), \
                      name##_size_)
