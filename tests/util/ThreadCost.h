// What the threads of this process cost, read from /proc: for tests that a thread with
// nothing to do sleeps.
#pragma once
#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace threadcost {

// The kernel ids of the threads of this process.
inline std::set<int> ThreadIds() {
    std::set<int> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ids.insert(std::atoi(e->d_name));
        closedir(d);
    }
    return ids;
}

// How often a thread has been switched in, and the processor time it took (clock ticks).
struct Cost {
    long switches = 0, ticks = 0;
};

inline Cost Of(int tid) {
    Cost cost;
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream status(task + "/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream in(line);
        std::string key;
        long n = 0;
        if (in >> key >> n && key.find("ctxt_switches:") != std::string::npos) cost.switches += n;
    }
    std::ifstream stat(task + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return cost;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) cost.ticks += std::stol(field);
    return cost;
}

}  // namespace threadcost
