/*
 * Gives a thread its own message queue, which other threads post to by numeric id. A registry maps
 * ids to shared queues, and the owning thread keeps its reference in thread-local storage until it
 * exits. A post finds the queue under the registry lock and appends under the queue's own lock;
 * the two are not held together, so a slow queue cannot block the registry.
 */
#include "platform/win/ThreadMessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace qm {
namespace {

struct Queue {
    std::mutex mtx;
    std::condition_variable cv;
    std::deque<MSG> msgs;
};

std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<uint32_t, std::shared_ptr<Queue>>& Registry()
{
    // Allocated once and not deleted, so a thread that ends during process shutdown can still
    // erase its entry.
    static auto* r = new std::unordered_map<uint32_t, std::shared_ptr<Queue>>();
    return *r;
}

std::atomic<uint32_t> g_nextThreadId{1};

// Owns the calling thread's queue and removes it from the registry at thread exit.
struct ThreadQueueHolder {
    std::shared_ptr<Queue> queue;
    uint32_t id = 0;
    ~ThreadQueueHolder()
    {
        if (queue) {
            std::lock_guard<std::mutex> g(RegistryMutex());
            Registry().erase(id);
        }
    }
};

// Kept apart from the holder so that asking for an id does not create a queue.
thread_local uint32_t t_threadId = 0;
thread_local ThreadQueueHolder t_holder;

Queue& OwnQueue()
{
    if (!t_holder.queue) {
        t_holder.id = GetCurrentThreadId();
        t_holder.queue = std::make_shared<Queue>();
        std::lock_guard<std::mutex> g(RegistryMutex());
        Registry()[t_holder.id] = t_holder.queue;
    }
    return *t_holder.queue;
}

// The caller holds lk and has seen the queue non-empty, since front() on an empty deque is
// undefined. The lock is released before msg is written.
int Take(Queue& q, MSG* msg, std::unique_lock<std::mutex>& lk)
{
    MSG m = q.msgs.front();
    q.msgs.pop_front();
    lk.unlock();
    if (msg)
        *msg = m;
    return m.message == WM_QUIT ? 0 : 1;
}

} // namespace

uint32_t GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

void CreateMessageQueue()
{
    OwnQueue();
}

bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    std::shared_ptr<Queue> q;
    {
        std::lock_guard<std::mutex> g(RegistryMutex());
        auto it = Registry().find(threadId);
        if (it == Registry().end())
            return false;
        // The shared copy keeps the queue alive if its thread exits before the append below.
        q = it->second;
    }
    {
        std::lock_guard<std::mutex> g(q->mtx);
        if (static_cast<int32_t>(q->msgs.size()) >= kMaxThreadMessages)
            return false;
        q->msgs.push_back(MSG{message, wParam, lParam});
    }
    q->cv.notify_one();
    return true;
}

bool GetMessage(MSG* msg)
{
    Queue& q = OwnQueue();
    std::unique_lock<std::mutex> lk(q.mtx);
    q.cv.wait(lk, [&] { return !q.msgs.empty(); });
    return Take(q, msg, lk) == 1;
}

int GetMessageTimeout(MSG* msg, int32_t timeoutMs)
{
    Queue& q = OwnQueue();
    std::unique_lock<std::mutex> lk(q.mtx);
    // A negative timeout counts as 0: a message already queued is still taken, otherwise -1
    // returns at once.
    if (!q.cv.wait_for(lk, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                       [&] { return !q.msgs.empty(); }))
        return -1;
    return Take(q, msg, lk);
}

} // namespace qm
