// How a view takes business packages from the data center: the view's static callback runs on
// the account's data-center thread, checks the business id and the exact payload size, copies
// the package and posts the copy to the view; the view's handler reads it on the GUI thread.
// The view pointer is read and the copy posted under the lock that the view's destructor takes
// to clear the pointer, so no callback ever posts to a destroyed view. A copy is freed with
// the last event that carries it, handled or not. Quotes take the coalescing form (PostLatest):
// a table of the newest package per key that the view drains at once.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/event.h>

#include "terminal/util/LockedPointer.h"

// Copies of packages alive now, in events or waiting in a road's table (tests check that every
// copy is freed or taken).
int LiveViewPackageCopies();
void CountWaiting(int change);

// A command event carrying a heap copy of a package, also as its client data.
class ViewPackageEvent : public wxCommandEvent {
public:
    ViewPackageEvent(wxEventType type, int id, const char* package, int32_t size);
    wxEvent* Clone() const override { return new ViewPackageEvent(*this); }
    // The copy; null when the event carries none.
    static const char* PackageOf(const wxCommandEvent& event);
    const std::shared_ptr<char>& Copy() const { return m_copy; }

private:
    std::shared_ptr<char> m_copy;
};

// True when the package's business id and payload size are the ones expected.
bool IsViewPackage(const char* package, int32_t bid, int32_t size);

// The process-wide pointer of one view class and the posting of copies to it.
template <class View>
class ViewPackageRoad {
public:
    // A view taking the place of another also takes the packages still waiting: one wake-up is
    // queued to it when any wait.
    void Attach(View* view) {
        m_view.Set(view);
        m_view.With([&](View& v) {
            std::lock_guard<std::mutex> lock(m_waitingMutex);
            if (m_waiting.empty()) return;
            m_wakeQueued = true;
            wxQueueEvent(&v, new wxCommandEvent(m_wakeType, m_wakeId));
        });
    }
    // Called by the view's destructor; what waits is dropped only when no newer view took the place.
    void Detach(View* view) {
        if (m_view.Clear(view)) DropWaiting();
    }
    // Data-center thread: posts a copy when the package is of the kind and the view exists.
    bool Post(const char* package, int32_t bid, int32_t size, wxEventType type, int id = wxID_ANY) {
        if (!IsViewPackage(package, bid, size)) return false;
        return m_view.With([&](View& view) { wxQueueEvent(&view, new ViewPackageEvent(type, id, package, size)); });
    }

    // As Post, but coalescing: the newest package of each key (the text of keyLength bytes at
    // keyOffset, up to its first zero byte) waits in a table, a newer one overwriting it, and at
    // most one wake-up event is queued to the view, however many packages wait. The view takes
    // them all at once with TakeAll. No allocation once every key has its slot.
    bool PostLatest(const char* package, int32_t bid, int32_t size, wxEventType type, size_t keyOffset,
                    size_t keyLength, int id = wxID_ANY) {
        if (!IsViewPackage(package, bid, size) || keyOffset + keyLength > static_cast<size_t>(size)) return false;
        return m_view.With([&](View& view) {
            const char* k = package + keyOffset;
            std::lock_guard<std::mutex> lock(m_waitingMutex);
            m_key.assign(k, strnlen(k, keyLength));
            auto it = m_slotOf.find(m_key);
            if (it == m_slotOf.end()) {
                it = m_slotOf.emplace(m_key, m_slots.size()).first;
                m_slots.emplace_back();
            }
            Slot& slot = m_slots[it->second];
            slot.bytes.assign(package, package + size);
            if (!slot.waiting) {
                slot.waiting = true;
                m_waiting.push_back(it->second);
                CountWaiting(1);
            }
            m_wakeType = type;
            m_wakeId = id;
            if (m_wakeQueued) return;
            m_wakeQueued = true;
            wxQueueEvent(&view, new wxCommandEvent(type, id));
        });
    }
    // GUI thread: hands every waiting package (the newest of its key), in the order their keys
    // began to wait, to apply(const char* package), and lets the next package wake the view again.
    // The packages are copied out under the lock and applied after it.
    template <class Apply>
    size_t TakeAll(Apply apply) {
        {
            std::lock_guard<std::mutex> lock(m_waitingMutex);
            m_wakeQueued = false;
            m_taken.clear();
            m_takenAt.clear();
            for (size_t index : m_waiting) {
                Slot& slot = m_slots[index];
                slot.waiting = false;
                m_takenAt.push_back(m_taken.size());
                m_taken.insert(m_taken.end(), slot.bytes.begin(), slot.bytes.end());
            }
            CountWaiting(-static_cast<int>(m_waiting.size()));
            m_waiting.clear();
        }
        for (size_t at : m_takenAt) apply(m_taken.data() + at);
        return m_takenAt.size();
    }

    // True while a package posted by PostLatest still waits for the view.
    bool AnyWaiting() {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        return !m_waiting.empty();
    }

private:
    struct Slot {
        std::vector<char> bytes;  // the newest package of the key
        bool waiting = false;     // not taken by the view yet
    };

    void DropWaiting() {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        for (size_t index : m_waiting) m_slots[index].waiting = false;
        CountWaiting(-static_cast<int>(m_waiting.size()));
        m_waiting.clear();
        m_wakeQueued = false;
    }

    LockedPointer<View> m_view;
    std::mutex m_waitingMutex;
    std::unordered_map<std::string, size_t> m_slotOf;  // key -> slot
    std::vector<Slot> m_slots;
    std::vector<size_t> m_waiting;  // slots waiting, in the order they began to
    bool m_wakeQueued = false;      // a wake-up event is queued to the view
    wxEventType m_wakeType = wxEVT_NULL;  // the wake-up event of the last PostLatest
    int m_wakeId = wxID_ANY;
    std::string m_key;              // reused by the callback
    std::vector<char> m_taken;      // GUI thread: the packages of one TakeAll
    std::vector<size_t> m_takenAt;  // where each of them begins in m_taken
};
