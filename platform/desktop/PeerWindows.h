// Stand-in for addressing the top-level windows of other processes (window handles,
// SendMessageTimeout with WM_CLOSE and WM_COPYDATA). Linux form: each addressable window
// listens on a local stream socket in a folder only the user can open ("quillmarsh" under
// $XDG_RUNTIME_DIR, else /tmp/quillmarsh-<uid>); its handle is a positive number that names
// the socket. The receiver takes the sender's user and process id from the socket
// (SO_PEERCRED), never from the message, refuses other users, and runs the request on the
// GUI thread; every send and every answer has a bounded wait. A queue endpoint (a plug-in's
// receiver) is no window: its handler runs at once on the endpoint's own reader thread.
// Linkable without wx or X11 (library qm_peer).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

constexpr uint32_t PEER_WM_CLOSE = 0x0010;
constexpr uint32_t PEER_WM_COPYDATA = 0x004A;
// Whether the window stays on top (answer 1 or 0).
constexpr uint32_t PEER_QUERY_TOPMOST = 0x8001;
// Largest copy-data block a window endpoint takes.
constexpr uint32_t kMaxPeerData = 64 * 1024;
// Largest copy-data block a queue endpoint takes (a list of every instrument).
constexpr uint32_t kMaxQueuePeerData = 16 * 1024 * 1024;
// The protocol's limit for one message (SendMessageTimeout's 10 seconds).
constexpr int32_t kPeerSendLimitMs = 10000;

// How a send ended.
enum class PeerSend {
    Delivered,  // the receiver's handler has returned; its answer is the result
    TimedOut,   // the limit passed first; the receiver may still handle the message later
    Gone,       // no endpoint listens for the handle
    Refused,    // the endpoint closed without an answer (another user, oversized, stopping)
};

struct PeerMessage {
    int32_t senderPid = 0;   // from the socket
    uint32_t senderUid = 0;  // from the socket
    uint32_t message = 0;
    uint64_t wParam = 0;
    uint32_t dwData = 0;     // copy-data command word
    std::string data;        // copy-data block
};

// Answers a request on the GUI thread; the value goes back to the sender.
using PeerHandler = std::function<int64_t(const PeerMessage&)>;
// Runs a job on the GUI thread (for example wxTheApp->CallAfter).
using GuiDispatcher = std::function<void(std::function<void()>)>;

// The folder of the sockets, created readable by the user only; empty when no safe folder
// can be had (a folder of another owner, a link, no permission).
std::string PeerFolder();

// Tag of a queue endpoint. afterAnswers, when given, runs on the reader thread once the frames
// that have come are handled and answered (a handler then only takes its message in and the work
// follows in one go, without another thread woken per message); frames that come meanwhile wait
// for it to return, except while it waits in SendPeer for an answer: then they are handled and
// answered (not worked on) as they come, so two endpoints sending to each other never wait on
// each other.
struct PeerQueue {
    std::function<void()> afterAnswers;
};

class PeerWindow {
public:
    // Opens the window's socket and its listener; Handle() is 0 when that failed.
    // answerWaitMs bounds the wait for the GUI thread's answer.
    PeerWindow(PeerHandler handler, GuiDispatcher dispatch, int32_t answerWaitMs = 5000);
    // A queue endpoint: the handler runs on the reader thread, one message at a time, in the
    // order the connections arrived; bodies up to maxData bytes.
    PeerWindow(PeerHandler handler, PeerQueue, uint32_t maxData = kMaxQueuePeerData);
    ~PeerWindow();
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    int32_t Handle() const { return m_handle; }
    // A queue endpoint runs its afterAnswers soon, even when no frame comes.
    void Nudge();

    struct State;

private:
    void Open();

    std::shared_ptr<State> m_state;
    int32_t m_handle = 0;
};

// Sends a message to the endpoint of the handle and waits at most timeoutMs for its handler to
// return. Messages from one thread to one endpoint are handled in the order they were sent.
PeerSend SendPeer(int32_t handle, uint32_t message, uint64_t wParam, uint32_t dwData, const void* data,
                  uint32_t size, int32_t timeoutMs = kPeerSendLimitMs, int64_t* result = nullptr);
// One sender's kept connection to one endpoint that writes frames without waiting for their
// answers (the answers are read as later frames go out, and dropped): the receiver handles a
// poster's frames in the order they were written. For a thread that sends receivers streams of
// messages whose answers it does not use.
class PeerPoster {
public:
    struct Frame {
        uint32_t message = 0;
        uint64_t wParam = 0;
        uint32_t dwData = 0;
        const void* data = nullptr;
        uint32_t size = 0;
    };
    explicit PeerPoster(int32_t handle) : m_handle(handle) {}
    ~PeerPoster();
    PeerPoster(const PeerPoster&) = delete;
    PeerPoster& operator=(const PeerPoster&) = delete;
    // Without waiting: puts the frames behind what is still unwritten and writes, in order and
    // together where they fit one write, what the receiver takes now. Delivered: all written;
    // TimedOut: some wait for Flush (Fd() becomes writable, or Fd() is -1 while the receiver's
    // queue of waiting connections is full: Flush connects again); Gone or Refused: the connection is
    // closed and what was unwritten dropped (a frame may have gone in part); the next frames
    // open another.
    PeerSend Queue(const Frame* frames, size_t count);
    PeerSend Flush();
    // Bytes still unwritten, and since when (a steady-clock millisecond) nothing of them went.
    size_t Unwritten() const { return m_out.size() - m_outDone; }
    int64_t StalledSinceMs() const { return m_stalledSince; }
    // Drops what is unwritten and the connection.
    void Close();
    int Fd() const { return m_fd; }
    // Frames written whose answers have not come yet (those that came are read first; none
    // once the connection ended).
    uint64_t Unanswered();

private:
    enum class Wrote { All, Waiting, Closed };
    bool Append(const Frame* frames, size_t count);
    Wrote WriteSome();
    PeerSend Start(int64_t deadline);
    bool TakeAnswers();

    int32_t m_handle;
    int m_fd = -1;
    bool m_used = false;        // the connection carried frames before the unwritten ones
    std::string m_out;          // frames not yet wholly written
    size_t m_outDone = 0;
    size_t m_outFrames = 0;
    int64_t m_stalledSince = 0;
    uint64_t m_posted = 0;
    uint64_t m_answered = 0;
    char m_answer[16] = {};
    size_t m_answerGot = 0;
};

// SendPeer answering only whether the message was delivered.
bool SendPeerMessage(int32_t handle, uint32_t message, uint64_t wParam, uint32_t dwData, const void* data,
                     uint32_t size, int32_t timeoutMs, int64_t* result = nullptr);
// Whether a window of that handle is listening (IsWindow). The receiver takes neither query
// for a request and logs nothing.
bool IsPeerWindow(int32_t handle);
// The process that listens for the handle's window, as its socket reports it; 0 when no window
// of the user listens there.
int32_t PeerWindowPid(int32_t handle);
// Ends the process that owns the live endpoint of the handle (TerminateProcess of a dropped
// plug-in): a pidfd is opened on the owner the socket reports, the endpoint's owner is checked
// again, then SIGTERM, a wait of at most graceMs and SIGKILL, all through the pidfd, so a reused
// process id is never hit. False when no endpoint of the user listens there or the process
// could not be ended.
bool TerminateEndpointOwner(int32_t handle, int32_t graceMs = 2000);

// Asks the scheduler to run the calling thread soon after it wakes (a short time slice of the
// fair policy, which needs no privilege): the threads that carry messages between processes and
// the GUI thread do little work each time and wait most of it, as Windows boosts a thread woken
// by a message. Threads it starts afterwards take the slice too (on the GUI thread: those that
// carry quotes to it).
// False where the kernel has no such slice; the thread then runs as before.
bool PreferQuickWakeUps();

} // namespace qm
