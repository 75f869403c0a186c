/*
 * Plays beeps on a thread of its own that sleeps in its message queue between requests. Request
 * posts to the thread id that Start's thread has published, and Entry plays the newest request
 * found. Stop has to reach the thread in two places, so it sets m_stop and signals m_cv for the
 * pause between two beeps, and posts WM_QUIT for the wait on the queue.
 */
#include "terminal/app/BeepThread.h"

#include <chrono>

#include "platform/win/Beeper.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/util/FileOpr.h"

CBeepThread::~CBeepThread() { Stop(); }

bool CBeepThread::Start() {
    if (m_thread.joinable()) return true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Reset here so that the object can be started again after a Stop.
        m_stop = false;
    }
    std::mutex readyLock;
    std::condition_variable readyCv;
    bool ready = false;
    m_thread = std::thread([&, this]() {
        qm::CreateMessageQueue();
        m_threadId = qm::GetCurrentThreadId();
        {
            // Notified under the lock: Start may return, and its locals go, once the lock is free.
            std::lock_guard<std::mutex> guard(readyLock);
            ready = true;
            readyCv.notify_one();
        }
        Entry();
    });
    // Waiting for the queue and the id lets a Request made right after Start succeed.
    std::unique_lock<std::mutex> lk(readyLock);
    readyCv.wait(lk, [&] { return ready; });
    return true;
}

void CBeepThread::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_cv.notify_all();
    // Wakes the thread's wait for a request.
    qm::PostThreadMessage(m_threadId.load(), qm::WM_QUIT, 0, 0);
    m_thread.join();
    // From here on Request sees 0 and answers false.
    m_threadId = 0;
}

bool CBeepThread::Request(uintptr_t wParam) {
    const uint32_t id = m_threadId.load();
    return id != 0 && qm::PostThreadMessage(id, BEEP_REQUEST, wParam, 0);
}

void CBeepThread::Entry() {
    if (PlatformCfg::LogThreadID)
        CFileOpr::GetInstance()->FormatLog("threadid", "TID:\t%8u\tCBeepThread::Entry", qm::GetCurrentThreadId());
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stop) break;
        }
        // Asleep until a request comes (Stop posts WM_QUIT); of those queued the newest counts.
        qm::MSG msg, last;
        if (!qm::GetMessage(&last)) break;
        int r;
        while ((r = qm::GetMessageTimeout(&msg, 0)) == 1) last = msg;
        // A quit found while draining wins over the request already taken, which is then not
        // played.
        if (r == 0) break;  // WM_QUIT
        if (last.message == BEEP_REQUEST && (last.wParam == 1 || last.wParam == 2)) {
            if (last.wParam == 1) {
                qm::Beep(800, 1200);
            } else {
                qm::Beep(800, 300);
                std::unique_lock<std::mutex> lk(m_lock);
                // This pause gives up m_lock, so Stop can set m_stop and cut the 200 ms short.
                m_cv.wait_for(lk, std::chrono::milliseconds(200), [this] { return m_stop; });
                lk.unlock();
                qm::Beep(800, 300);
            }
        }
    }
}
