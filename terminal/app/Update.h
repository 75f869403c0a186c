// The automatic update client: asks the update server for the signed update description, offers
// a newer version, downloads its files below "update/" (each checked against its SHA-256 digest),
// puts the new updater program in place, starts it and asks the current window to close.
// Client events reach the update thread as thread messages; the questions, messages and the
// progress pop-up go through UpdateEnv, whose default shows them on the GUI thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "terminal/app/UpdateDescription.h"
#include "terminal/util/CritSec.h"

class CTcpClientWorker;
struct SockAddr;

namespace qmupd {

enum UpdateAsk { kAskOk = 0, kAskYesNo = 1, kAskOkCancel = 2 };
enum UpdateAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 3, kAnswerNo = 4 };

// The progress pop-up as the updater sees it.
class IUpdateProgress {
public:
    virtual ~IUpdateProgress() = default;
    virtual bool WaitReady() = 0;
    // Shown, appended; with or without line break and time prefix.
    virtual void Show(const std::string& utf8, bool noNewline, bool noTime) = 0;
    // With the standing settings of the pop-up.
    virtual void ShowDefault(const std::string& utf8) = 0;
    virtual bool OkPressed() const = 0;
};

struct UpdateEnv {
    std::string ProgramDir;   // with a trailing '/'
    std::string LocalVersion; // the running program's version
    std::string KeyFile;      // PEM public key the description's signature is checked with
    int32_t RecvBufferSize = 52428800;
    // A question or message (UTF-8) with the caption "Quillmarsh升级提示"; runs on the update thread
    // and answers kAnswerNo / kAnswerCancel once stopping is set.
    std::function<int(const std::string& text, int ask, const std::atomic<bool>& stopping)> Ask;
    std::function<std::unique_ptr<IUpdateProgress>()> MakeProgress;
    // True when a live window was asked to close.
    std::function<bool()> CloseReportWindow;
    // Starts the program by its absolute path without arguments; false when it could not run.
    std::function<bool(const std::string& path)> StartProgram;
};

// The environment of the running terminal: the program's folder and version, the public key
// "UpdateKey.pem" beside the program, boxes and pop-up on the GUI thread.
UpdateEnv DefaultUpdateEnv();

// The updater program's name beside the terminal and in the update folder.
constexpr const char* kUpdaterName = "Renovex";
// The signature of the description is requested as the description's name with this ending.
constexpr const char* kSignatureSuffix = ".sig";

class Cdoupdate {
public:
    enum { STATE_NEW = 0, STATE_ASKING_DESC = 1, STATE_OFFERED = 2, STATE_DOWNLOADING = 3, STATE_DOWNLOADED = 4,
           STATE_UPDATER_STARTED = 5, STATE_STOPPED = 6 };
    static constexpr int64_t kTimeoutSecs = 60;

    explicit Cdoupdate(UpdateEnv env = DefaultUpdateEnv());
    virtual ~Cdoupdate();
    Cdoupdate(const Cdoupdate&) = delete;
    Cdoupdate& operator=(const Cdoupdate&) = delete;

    static Cdoupdate* Instance();

    void Start();
    bool HasServer() const { return m_serverIP != 0 && m_serverPort != 0; }
    int GetState() const { return m_state; }
    // The update thread has ended (stopped, refused, failed or nothing to do).
    bool IsThreadEnded() const { return m_threadEnded; }
    void SetLoginStarted() { m_loginStarted = true; }
    uint32_t ServerIP() const { return m_serverIP; }
    uint16_t ServerPort() const { return m_serverPort; }

    // The client's callbacks (TCP client thread).
    static void RcvDataCB(const char* pData, int32_t DataLen, const SockAddr*, const SockAddr*, int32_t, int32_t,
                          int32_t);
    static void DisconnCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t);
    static void ConnSuccessCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t);
    static void ConnFailureCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t);
    static void TimerCB(int32_t, int32_t);

private:
    void ReadConfig();
    void PostClientEvent(int32_t eventId, const char* data, int32_t len);
    void ThreadWorker();
    void HandleEvent(int32_t eventId, const char* data, int32_t len);
    void OnReceive(const char* data, int32_t len);
    void OnPacket(const char* frame, int32_t payloadLen);
    void OnFile(const std::string& name, const char* content, int32_t contentLen);
    void OnDescriptionVerified();
    void OnDownloaded(const std::string& name);
    void FinishUpdate();
    bool SaveFile(const std::string& name, const char* content, int32_t contentLen, std::string& outPath);
    bool SendRequest(const std::string& name);
    void RequestNext();
    void Stop();
    void Fail(const char* messageUtf8); // Stop, the message (when given), quit
    void Quit();
    int Ask(const char* textUtf8, int ask);
    int64_t NowSecs() const;

    UpdateEnv m_env;
    std::atomic<bool> m_loginStarted{false};
    CCritSec m_lock;
    uint32_t m_serverIP = 0;
    uint16_t m_serverPort = 0;
    std::string m_descName;
    std::string m_skipVersion;
    CTcpClientWorker* m_client = nullptr;
    int32_t m_recvCount = 0;
    char* m_recvBuf = nullptr;
    std::atomic<int> m_state{STATE_NEW};
    UpdateDescription m_desc;
    std::unique_ptr<IUpdateProgress> m_progress;
    int64_t m_startTime = 0;
    std::atomic<bool> m_msgBoxOpen{false};
    std::atomic<bool> m_stopping{false};
    int64_t m_lastRequest = 0;
    int64_t m_lastData = 0;
    // The name requested last: the only one a file frame may carry.
    std::string m_expected;
    std::string m_descData;
    // Events stored before the user answered the offer belong to the closed connection.
    std::atomic<int32_t> m_epoch{0};
    bool m_connectedSinceOffer = false;

    std::thread m_thread;
    std::atomic<uint32_t> m_threadId{0};
    std::atomic<bool> m_threadEnded{false};
    std::mutex m_threadMutex;
    std::condition_variable m_threadCv;
};

} // namespace qmupd
