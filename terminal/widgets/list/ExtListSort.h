// The header sort's comparator and a sort that stays in range whatever the comparator answers.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

// One row's cell of the sort column, with the row's insertion serial.
struct ExtListSortCell {
    const char* text = "";  // GBK
    int sortInt = 0;
    double sortDouble = 0.0;
    bool hasInt = false;
    bool hasDouble = false;
    bool numericText = false;
    long serial = 0;
};

// -1 or 1: int keys, else double keys, else numeric texts, else texts; ties by insertion serial.
// Descending negates the result, the tie-break included.
int CompareListCells(const ExtListSortCell& left, const ExtListSortCell& right, bool ascending);

// Sorts the positions 0..n-1 by less(a, b) < 0 with a bottom-up merge sort: every read stays
// within the array and the sort ends for any answers; for a consistent comparator the result
// is its order. Returns the positions in their new order.
std::vector<size_t> StableOrder(size_t n, const std::function<int(size_t, size_t)>& compare);
