// Posting a copy of a data-center package to a window (the event: terminal/util/gui).
#pragma once
#include <cstdint>
#include <cstring>

#include "terminal/trading/BusinessData.h"
#include "terminal/util/LockedPointer.h"
#include "terminal/util/gui/PackageEvent.h"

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
