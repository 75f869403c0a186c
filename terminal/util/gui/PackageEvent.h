// A command event that carries a heap copy of a data-center package to the GUI thread. The copy
// is the event's client data; whatever the handler has not taken is freed with the event, so a
// copy queued to a handler that is destroyed first, or still queued at exit, does not leak.
#pragma once
#include <cstddef>
#include <cstring>

#include <wx/event.h>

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
