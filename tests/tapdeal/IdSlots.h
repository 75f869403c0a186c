// Lists as the terminal sends them to the plug-in.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Ids in zero-filled slots of the width.
inline std::string IdSlots(const std::vector<std::string>& ids, size_t width) {
    std::string out;
    for (const std::string& id : ids) {
        std::string slot(width, '\0');
        std::memcpy(&slot[0], id.data(), std::min(width, id.size()));
        out += slot;
    }
    return out;
}
