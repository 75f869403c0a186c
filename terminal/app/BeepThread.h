// The beep thread of the main window: it takes thread message BEEP_REQUEST (wParam 1 one long
// beep, 2 two short beeps; any other value nothing) and plays it, so that the GUI thread never
// waits on a sound. Requests that arrive within one pass collapse to the last one.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

constexpr uint32_t BEEP_REQUEST = 2304;

class CBeepThread {
public:
    CBeepThread() = default;
    ~CBeepThread();
    CBeepThread(const CBeepThread&) = delete;
    CBeepThread& operator=(const CBeepThread&) = delete;

    // Starts the thread; its message queue exists when this returns.
    bool Start();
    // Asks the thread to stop and waits for it (seen within one pass).
    void Stop();
    uint32_t GetThreadId() const { return m_threadId.load(); }
    // Posts BEEP_REQUEST with the wParam; false when the thread does not run.
    bool Request(uintptr_t wParam);

private:
    void Entry();

    std::thread m_thread;
    std::atomic<uint32_t> m_threadId{0};
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_stop = false;
};
