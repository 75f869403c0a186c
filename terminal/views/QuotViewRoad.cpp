/*
 * Makes the heap copies of business packages that events carry to a view, counts the live ones,
 * and tests a package's head for the expected kind.
 */
#include "terminal/views/QuotViewRoad.h"

#include <cstring>

#include "terminal/trading/BusinessData.h"

namespace {
std::atomic<int> g_liveCopies{0};
}

int LiveViewPackageCopies() { return g_liveCopies.load(); }
void CountWaiting(int change) { g_liveCopies += change; }

ViewPackageEvent::ViewPackageEvent(wxEventType type, int id, const char* package, int32_t size)
    : wxCommandEvent(type, id) {
    if (package && size > 0) {
        char* copy = new char[static_cast<size_t>(size)];
        std::memcpy(copy, package, static_cast<size_t>(size));
        ++g_liveCopies;
        // Cloned events share this copy through the shared_ptr, so the deleter runs, and the count
        // drops, once, with the last of them.
        m_copy.reset(copy, [](char* p) {
            delete[] p;
            --g_liveCopies;
        });
    }
    SetClientData(m_copy.get());
}

const char* ViewPackageEvent::PackageOf(const wxCommandEvent& event) {
    return static_cast<const char*>(event.GetClientData());
}

bool IsViewPackage(const char* package, int32_t bid, int32_t size) {
    if (!package) return false;
    BusinessHead head;
    std::memcpy(&head, package, sizeof head);
    return head.BID == bid && head.Size == size;
}
