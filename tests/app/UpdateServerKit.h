// A loopback update server that speaks the framed packet, a signing key for descriptions, and
// waiting on conditions, for the updater tests.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {

// Waits until cond() holds, at most timeoutMs; the result of cond().
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 10000);

std::string MakeTempDir();

// A listening TCP socket on 127.0.0.1 with a port the system picked; the port goes to *port.
int ListenOnLoopback(int backlog, uint16_t* port);
// A connection accepted on listenFd when one arrives within a short wait, otherwise -1.
int AcceptWithinWait(int listenFd);
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// An Ed25519 key pair made for one test.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    void WritePublicPem(const std::string& path) const;
    std::string Sign(const std::string& data) const;

private:
    void* m_key = nullptr;
};

// Answers each request frame with the file of that name or the failure frame; Answer may
// replace the bytes sent for a name.
class UpdateServer {
public:
    UpdateServer();
    ~UpdateServer();
    uint16_t Port() const { return m_port; }
    // Stops accepting: later connection attempts are refused.
    void StopListening();

    void SetFile(const std::string& name, const std::string& content);
    // Set by the test while connections of an earlier case may still be served: the hook is
    // swapped and copied under its own lock.
    class AnswerHook {
    public:
        AnswerHook& operator=(std::function<std::string(const std::string& name)> answer) {
            std::lock_guard<std::mutex> g(m_mutex);
            m_answer = std::move(answer);
            return *this;
        }
        std::string operator()(const std::string& name) const {
            std::function<std::string(const std::string& name)> answer;
            {
                std::lock_guard<std::mutex> g(m_mutex);
                answer = m_answer;
            }
            return answer ? answer(name) : std::string();
        }

    private:
        mutable std::mutex m_mutex;
        std::function<std::string(const std::string& name)> m_answer;
    };
    AnswerHook Answer; // empty result: the default answer
    std::vector<std::string> Requests();
    int Connections() const { return m_connections; }

private:
    void Run();
    void Serve(int fd);
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_requests;
    std::vector<int> m_fds;
    std::thread m_thread;
    std::vector<std::thread> m_conns;
};

} // namespace qmtest

namespace qmtest {
class UpdateServer;
// Publishes a signed update of version with the files a.dll and b.exe (contents a and b) for the
// program in dir (ending in '/'): the key, AutoUpdate.xml and an updater that notes its argument count.
void PublishTwoFileUpdate(const std::string& dir, UpdateServer& server, const SigningKey& key,
                          const std::string& version, const std::string& a, const std::string& b);
} // namespace qmtest

namespace qm { class ManualClock; }
namespace qmtest {
// A manual clock that lives as long as the process (threads of earlier tests may still read it).
qm::ManualClock& LastingManualClockForUpdate();
} // namespace qmtest
