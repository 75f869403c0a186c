/*
 * Remembers which (front, session) pairs belong to the current user and trading day, in one
 * process-wide store guarded by a single lock. SetOwnSessionUser comes first: it switches the
 * identity, empties the set and merges in that user's file. After that each AddOwnSession rewrites
 * the whole file, while IsOwnSession answers from memory alone. Load and save hold the lock during
 * file access, so a lookup can wait for the disk.
 */
#include "terminal/config/OwnSession.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/Directory.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/util/CritSec.h"

namespace {

const size_t kDayBytes = 16;

struct SessionStore {
    CCritSec SessionLock;
    std::string SessionUserID;
    std::string SessionTradingDay;
    std::set<int64_t> SessionKeys;
};

SessionStore& Sessions() {
    // Not deleted, so static destructors that run at exit can still use the lock and the set.
    static SessionStore* store = new SessionStore; // used until the process ends
    return *store;
}

std::string UserDataDir() {
    std::string dir = "userdata/";
    PrependProgramDir(dir);
    return dir;
}

void PutKey(unsigned char* out, int64_t key) {
    // Shifting the unsigned form fixes the byte order whatever the host uses: key 258 is stored as
    // 2, 1, then six zeros.
    uint64_t v = static_cast<uint64_t>(key);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

int64_t GetKey(const unsigned char* in) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return static_cast<int64_t>(v);
}

} // namespace

int64_t OwnSessionKey(int32_t frontId, int32_t sessionId) {
    // Multiplying keeps negative ids well defined where a shift might not: front 1, session 5
    // gives 4294967301, and front 1, session -1 gives 4294967295.
    return static_cast<int64_t>(frontId) * 4294967296LL + static_cast<int64_t>(sessionId);
}

std::string SessionFileNameOf(const std::string& userId) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned char c : userId) {
        if ((c < 0x80 && std::isalnum(c)) || c == '_' || c == '-') {
            name += static_cast<char>(c);
        } else {
            // '%' is itself escaped, so two different ids cannot share a file name: "a/b" becomes
            // "a%2Fb" and "a%2Fb" becomes "a%252Fb".
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0x0F];
        }
    }
    return name;
}

std::string OwnSessionFilePath() {
    SessionStore& s = Sessions();
    CCritSecGuard guard(s.SessionLock);
    return UserDataDir() + SessionFileNameOf(s.SessionUserID) + ".ses";
}

void SetOwnSessionUser(const std::string& userId, const std::string& tradingDay) {
    SessionStore& s = Sessions();
    {
        CCritSecGuard guard(s.SessionLock);
        s.SessionUserID = userId;
        s.SessionTradingDay = tradingDay;
        s.SessionKeys.clear();
    }
    LoadOwnSessionFile();
}

void AddOwnSession(int32_t frontId, int32_t sessionId) {
    SessionStore& s = Sessions();
    {
        CCritSecGuard guard(s.SessionLock);
        s.SessionKeys.insert(OwnSessionKey(frontId, sessionId));
    }
    SaveOwnSessionFile();
}

bool IsOwnSession(int32_t frontId, int32_t sessionId) {
    SessionStore& s = Sessions();
    CCritSecGuard guard(s.SessionLock);
    return s.SessionKeys.count(OwnSessionKey(frontId, sessionId)) > 0;
}

bool LoadOwnSessionFile() {
    SessionStore& s = Sessions();
    CCritSecGuard guard(s.SessionLock);
    // OwnSessionFilePath takes SessionLock again on this thread, so the lock must be re-entrant.
    std::string path = OwnSessionFilePath();
    if (!IsFileExist(path))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The extra zero byte terminates the text even when all 16 bytes are filled or the file is
    // shorter.
    char day[kDayBytes + 1] = {0};
    size_t got = std::fread(day, 1, kDayBytes, f);
    (void)got;
    // A file of another day adds nothing but still counts as opened, so the result is true.
    if (std::strcmp(day, s.SessionTradingDay.c_str()) == 0) {
        unsigned char key[8];
        while (std::fread(key, 1, sizeof(key), f) == sizeof(key))
            s.SessionKeys.insert(GetKey(key));
    }
    std::fclose(f);
    return true;
}

bool SaveOwnSessionFile() {
    SessionStore& s = Sessions();
    CCritSecGuard guard(s.SessionLock);
    std::string dir = UserDataDir();
    if (!qm::DirectoryExists(dir.c_str()))
        qm::CreateOneDirectory(dir.c_str());
    std::string path = OwnSessionFilePath();
    // The user's sessions: readable by the user only.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open applies only to a newly created file; this narrows one that already
    // existed.
    fchmod(fd, 0600);
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        // Until fdopen succeeds the descriptor has no other owner; afterwards fclose closes it.
        close(fd);
        return false;
    }
    unsigned char day[kDayBytes] = {0};
    std::memcpy(day, s.SessionTradingDay.c_str(), std::min<size_t>(s.SessionTradingDay.size(), kDayBytes - 1));
    bool ok = std::fwrite(day, 1, sizeof(day), f) == sizeof(day);
    for (int64_t k : s.SessionKeys) {
        unsigned char key[8];
        PutKey(key, k);
        ok = ok && std::fwrite(key, 1, sizeof(key), f) == sizeof(key);
    }
    // fclose runs first so that the file is closed even after a failed write, and its result
    // counts because buffered data may fail only at the flush.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
