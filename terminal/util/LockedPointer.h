// A process-wide window pointer that data-center callbacks read while the GUI thread may clear it:
// the callback works under the same lock that the window's destructor takes to clear it, so it
// never posts to a destroyed window.
#pragma once
#include <mutex>

template <class T>
class LockedPointer {
public:
    void Set(T* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ptr = p;
    }
    // Clears only when it still points at `p` (a newer window may have taken the place); answers
    // whether it cleared.
    bool Clear(T* p) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ptr != p) return false;
        m_ptr = nullptr;
        return true;
    }
    // Runs f(T&) under the lock while the pointer is set; answers whether it ran.
    template <class F>
    bool With(F&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_ptr) return false;
        f(*m_ptr);
        return true;
    }

private:
    std::mutex m_mutex;
    T* m_ptr = nullptr;
};
