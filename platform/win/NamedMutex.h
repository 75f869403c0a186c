// Stand-in for a named Win32 mutex shared by the processes of one user: an exclusive
// lock (flock) on "<name>.lock" in the user's private folder below /tmp. Another user's
// process can neither hold nor fake it. Each object is one handle: two objects of the
// same name exclude each other also inside one process.
#pragma once

namespace qm {

class NamedMutex {
public:
    // Opens (creating when needed) the lock file of name; Valid() tells whether that worked.
    explicit NamedMutex(const char* name);
    ~NamedMutex();  // releases and closes
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // Waits at most timeoutMs for the mutex; true when it is held afterwards.
    bool Wait(int timeoutMs);
    void Release();

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace qm
