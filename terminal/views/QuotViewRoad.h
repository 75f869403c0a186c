// How a view takes business packages from the data center: the view's static callback runs on
// the account's data-center thread, checks the business id and the exact payload size, copies
// the package and posts the copy to the view; the view's handler reads it on the GUI thread.
// The view pointer is read and the copy posted under the lock that the view's destructor takes
// to clear the pointer, so no callback ever posts to a destroyed view. A copy is freed with
// the last event that carries it, handled or not.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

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

private:
    std::shared_ptr<char> m_copy;
};

// True when the package's business id and payload size are the ones expected.
bool IsViewPackage(const char* package, int32_t bid, int32_t size);

// The process-wide pointer of one view class and the posting of copies to it.
template <class View>
class ViewPackageRoad {
public:
    void Attach(View* view) { m_view.Set(view); }
    // Called by the view's destructor.
    void Detach(View* view) { m_view.Clear(view); }
    // Data-center thread: posts a copy when the package is of the kind and the view exists.
    bool Post(const char* package, int32_t bid, int32_t size, wxEventType type, int id = wxID_ANY) {
        if (!IsViewPackage(package, bid, size)) return false;
        return m_view.With([&](View& view) { wxQueueEvent(&view, new ViewPackageEvent(type, id, package, size)); });
    }

private:
    LockedPointer<View> m_view;
};
