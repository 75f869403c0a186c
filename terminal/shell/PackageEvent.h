// A command event that carries a heap copy of a data-center package to the GUI thread. The copy
// is the event's client data; whatever the handler has not taken is freed with the event, so a
// copy queued to a window that is destroyed first does not leak.
#pragma once
#include <cstdint>
#include <cstring>

#include <wx/event.h>

#include "terminal/trading/BusinessData.h"
#include "terminal/util/LockedPointer.h"

class PackageEvent : public wxCommandEvent {
public:
    PackageEvent(wxEventType type, int id, const char* package, size_t size) : wxCommandEvent(type, id) {
        char* copy = new char[size];
        std::memcpy(copy, package, size);
        SetClientData(copy);
    }
    PackageEvent(const PackageEvent&) = delete;
    ~PackageEvent() override { delete[] static_cast<char*>(GetClientData()); }
    // Queued events are never cloned; a clone carries no copy.
    wxEvent* Clone() const override { return new wxCommandEvent(GetEventType(), GetId()); }
};

// Takes the copy out of the event (null when it carries none); the caller frees it with delete[].
inline char* TakePackageCopy(wxCommandEvent& event) {
    char* copy = static_cast<char*>(event.GetClientData());
    event.SetClientData(nullptr);
    return copy;
}

// Data-center thread: when the package has the business id and exactly the payload size, posts a
// copy of it to the window the pointer names, checked and posted under the pointer's lock (the
// window's destructor takes it to clear the pointer); otherwise, or without a window, nothing.
template <class Window>
void PostPackageCopy(LockedPointer<Window>& target, const char* package, int32_t bid, int32_t size,
                     wxEventType type, int id) {
    if (!package) return;
    BusinessHead head;
    std::memcpy(&head, package, sizeof head);
    if (head.BID != bid || head.Size != size) return;
    target.With([&](Window& w) { wxQueueEvent(&w, new PackageEvent(type, id, package, static_cast<size_t>(size))); });
}
