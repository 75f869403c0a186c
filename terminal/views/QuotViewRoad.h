// How a view takes business packages from the data center: the view's static callback runs on
// the account's data-center thread, checks the business id and the exact payload size, copies
// the package and posts the copy to the view; the view's handler reads it on the GUI thread.
// The view pointer is read and the copy posted under the lock that the view's destructor takes
// to clear the pointer, so no callback ever posts to a destroyed view. A copy is freed with
// the last event that carries it, handled or not.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <wx/event.h>

#include "terminal/util/LockedPointer.h"

// Copies of packages alive now (tests check that every copy is freed).
int LiveViewPackageCopies();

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
    void Attach(View* view) {
        m_view.Set(view);
        DropWaiting();
    }
    // Called by the view's destructor.
    void Detach(View* view) {
        m_view.Clear(view);
        DropWaiting();
    }
    // Data-center thread: posts a copy when the package is of the kind and the view exists.
    bool Post(const char* package, int32_t bid, int32_t size, wxEventType type, int id = wxID_ANY) {
        if (!IsViewPackage(package, bid, size)) return false;
        return m_view.With([&](View& view) { wxQueueEvent(&view, new ViewPackageEvent(type, id, package, size)); });
    }

    // As Post, but a package whose key (the text of keyLength bytes at keyOffset, up to its first
    // zero byte) is still waiting for the view overwrites that waiting copy instead of being
    // posted again, so the view applies only the newest one.
    bool PostLatest(const char* package, int32_t bid, int32_t size, wxEventType type, size_t keyOffset,
                    size_t keyLength, int id = wxID_ANY) {
        if (!IsViewPackage(package, bid, size) || keyOffset + keyLength > static_cast<size_t>(size)) return false;
        return m_view.With([&](View& view) {
            const char* k = package + keyOffset;
            std::lock_guard<std::mutex> lock(m_waitingMutex);
            m_key.assign(k, strnlen(k, keyLength));
            auto it = m_waiting.find(m_key);
            if (it != m_waiting.end()) {
                std::memcpy(it->second.get(), package, static_cast<size_t>(size));
                return;
            }
            auto* event = new ViewPackageEvent(type, id, package, size);
            m_waiting.emplace(m_key, event->Copy());
            wxQueueEvent(&view, event);
        });
    }
    // GUI thread: copies the event's package (the newest of its key) into out and lets the next
    // package of that key be posted again; false when the event carries none.
    bool Take(const wxCommandEvent& event, char* out, size_t size, size_t keyOffset, size_t keyLength) {
        const char* copy = ViewPackageEvent::PackageOf(event);
        if (!copy) return false;
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        std::memcpy(out, copy, size);
        const char* k = copy + keyOffset;
        auto it = m_waiting.find(std::string(k, strnlen(k, keyLength)));
        if (it != m_waiting.end() && it->second.get() == copy) m_waiting.erase(it);
        return true;
    }

    // True while a package posted by PostLatest still waits for the view.
    bool AnyWaiting() {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        return !m_waiting.empty();
    }

private:
    void DropWaiting() {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_waiting.clear();
    }

    LockedPointer<View> m_view;
    std::mutex m_waitingMutex;
    std::unordered_map<std::string, std::shared_ptr<char>> m_waiting;  // key -> copy still queued
    std::string m_key;                                                 // reused by the callback
};
