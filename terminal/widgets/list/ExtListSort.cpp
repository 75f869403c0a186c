/*
 * Ranks two cells by the strongest key both have, and merge-sorts positions instead of rows. Since
 * cells without a shared key fall back to text, answers need not agree across three rows; the
 * merge stands that, which std::sort does not allow.
 */
#include "terminal/widgets/list/ExtListSort.h"

#include <algorithm>

#include "terminal/util/Tools.h"

int CompareListCells(const ExtListSortCell& l, const ExtListSortCell& r, bool ascending)
{
    int result = 0;
    if (l.hasInt && r.hasInt) {
        result = l.sortInt > r.sortInt ? 1 : (l.sortInt < r.sortInt ? -1 : 0);
    } else if (l.hasDouble && r.hasDouble) {
        result = l.sortDouble > r.sortDouble ? 1 : (l.sortDouble < r.sortDouble ? -1 : 0);
    } else if (l.numericText && r.numericText) {
        result = CompareValueText(l.text, r.text);
    } else {
        result = CompareText(l.text, r.text);
    }
    if (result == 0) result = l.serial < r.serial ? -1 : 1;
    return ascending ? result : -result;
}

std::vector<size_t> StableOrder(size_t n, const std::function<int(size_t, size_t)>& compare)
{
    std::vector<size_t> a(n), b(n);
    for (size_t i = 0; i < n; ++i) a[i] = i;
    // Merges runs of doubling width: for n = 5 the widths are 1, 2 and 4, the last joining slots 0
    // to 3 with slot 4.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) b[k++] = compare(a[j], a[i]) < 0 ? a[j++] : a[i++];
            while (i < mid) b[k++] = a[i++];
            while (j < hi) b[k++] = a[j++];
        }
        a.swap(b);
    }
    return a;
}
