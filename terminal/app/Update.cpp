/*
 * Runs one update as a state machine on its own thread. The TCP client's callbacks store each
 * event and post its id; ThreadWorker fetches it and calls HandleEvent under m_lock, and received
 * bytes go on through OnReceive, OnPacket and OnFile. The first connection fetches the description
 * and then its signature. Once the user agrees, a second connection fetches the listed files one
 * at a time, and FinishUpdate puts the updater in place and starts it. The constructor reads the
 * server address, so Start comes after it; m_state decides which events still count.
 */
#include "terminal/app/Update.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/ThreadMessage.h"
#include "terminal/app/UpdatePacket.h"
#include "terminal/util/EventParam.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/MyXML.h"
#include "terminal/util/ProcessTools.h"
#include "terminal/util/SocketBase.h"
#include "terminal/util/TcpClientWorker.h"
#include "terminal/util/TmpStackBuf.h"
#include "terminal/util/gui/GbkText.h"

namespace qmupd {
namespace {

// The client's callbacks are static and receive no object pointer, so they find the updater here.
// The constructor sets it and the destructor clears it.
std::atomic<Cdoupdate*> g_updater{nullptr};

// Marks the thread messages that carry an event id in lParam; ThreadWorker skips messages with
// another wParam. The EV_ numbers below are stored inside the event itself.
constexpr uintptr_t kClientEventMsg = 1001;
constexpr int32_t EV_CONNECTED = 1002;
constexpr int32_t EV_CONNECT_FAILED = 1003;
constexpr int32_t EV_DISCONNECTED = 1004;
constexpr int32_t EV_TICK = 1005;
constexpr int32_t EV_DATA = 1006;
// 10485760 bytes; ThreadWorker drops a longer event without copying its data.
constexpr int32_t kMaxEventData = 0xA00000;
constexpr int kThreadStopWaitMs = 8000;

const char* const kMsgConnectFailed = "连接服务器失败，本次升级不成功。";
const char* const kMsgTimeout = "下载升级文件超时，本次升级不成功。";
const char* const kMsgDownloadFailed = "下载升级文件失败，升级不成功。";
const char* const kMsgWrongFile = "升级文件错误，升级不成功。";
const char* const kMsgParseError = "升级文件解析错误，升级不成功。";
const char* const kMsgTooOld = "本地版本号过低，不能自动升级。请下载最新版本重新安装。";
const char* const kMsgIgnoreVersion = "您选择了不立即更新，以后是否忽略此版本更新？";
const char* const kMsgCloseTerminal =
    "升级程序需要关闭交易终端以完成升级。\n\n点击[确定]将关闭交易终端，点击[取消]将取消此次升级。";
const char* const kMsgConfirmCancel = "确认取消此次升级吗？。";

// Takes formats with at most two %s places; a place without an argument prints as an empty string.
void Log(const char* fmt, const std::string& a = std::string(), const std::string& b = std::string()) {
    CFileOpr::GetInstance()->FormatLog("update", fmt, a.c_str(), b.c_str());
}

// The description's note and its file names are converted with this before they are joined to the
// UTF-8 texts of the boxes and the progress pop-up.
std::string GbkToUtf8(const std::string& gbk) {
    const wxString text = qm::GbkToWx(gbk);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Closing before the check brings out write errors that were still buffered. An empty source
// counts as a failure, because inserting no characters sets the stream's fail bit. The mode 0755
// makes the copy executable, which the updater needs to be started.
bool CopyFileTo(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << in.rdbuf();
    out.close();
    if (!out || in.bad()) return false;
    return ::chmod(to.c_str(), 0755) == 0;
}

} // namespace

Cdoupdate::Cdoupdate(UpdateEnv env) : m_env(std::move(env)) {
    g_updater = this;
    m_lastRequest = m_lastData = NowSecs();
    // A size of zero or less falls back to 50 MiB. The size also limits how large a single frame
    // can be, since a frame has to fit the buffer whole.
    if (m_env.RecvBufferSize <= 0) m_env.RecvBufferSize = 52428800;
    m_recvBuf = static_cast<char*>(std::malloc(static_cast<size_t>(m_env.RecvBufferSize)));
    ReadConfig();
}

Cdoupdate::~Cdoupdate() {
    // Set before m_lock is taken: the update thread holds that lock while a question is open, and
    // the flag is what makes the question and the waiting loops return so that the lock becomes
    // free.
    m_stopping = true;
    {
        CCritSecGuard g(m_lock);
        delete m_client;
        m_client = nullptr;
        m_progress.reset();
    }
    // Clearing the id first keeps PostClientEvent from posting further events, while the local
    // copy still serves to send the quit message that ends the loop in ThreadWorker.
    const uint32_t tid = m_threadId.exchange(0);
    if (tid) qm::PostThreadMessage(tid, qm::WM_QUIT, 0, 0);
    if (m_thread.joinable()) {
        std::unique_lock<std::mutex> lk(m_threadMutex);
        const bool ended = m_threadCv.wait_for(lk, std::chrono::milliseconds(kThreadStopWaitMs),
                                               [this] { return m_threadEnded.load(); });
        lk.unlock();
        if (ended) {
            m_thread.join();
        } else {
            Log("Cdoupdate::ThreadWorker still running after the wait; left to end by itself");
            m_thread.detach();
        }
    }
    std::free(m_recvBuf);
    m_recvBuf = nullptr;
    Cdoupdate* self = this;
    // Clears the pointer only if it still names this object, so an updater constructed later stays
    // registered.
    g_updater.compare_exchange_strong(self, nullptr);
}

Cdoupdate* Cdoupdate::Instance() { return g_updater; }

int64_t Cdoupdate::NowSecs() const { return qm::SteadyMs() / 1000; }

// Address and port are stored last, after the needed nodes were read. Any early return therefore
// leaves them at 0, and HasServer answers false.
void Cdoupdate::ReadConfig() {
    m_serverIP = 0;
    m_serverPort = 0;
    m_descName.clear();
    CMyXML doc((m_env.ProgramDir + "AutoUpdate.xml").c_str(), true, false);
    if (!doc.IsValid()) return;
    std::string ip, port, desc;
    if (!doc.GetNodeContent(ip, "update", "ServerIP")) return;
    if (!doc.GetNodeContent(port, "update", "ServerPort")) return;
    if (!doc.GetNodeContent(desc, "update", "updatefile")) return;
    if (!IsSafeUpdateName(desc)) {
        Log("AutoUpdate.xml: updatefile %s is not a plain relative name", desc);
        return;
    }
    // Optional: without this node m_skipVersion stays empty and no version is skipped.
    // OnDescriptionVerified writes it when the user chooses to ignore a version.
    doc.GetNodeContent(m_skipVersion, "update", "ignoreversion");
    InitWinSock();
    uint32_t addr[1] = {0};
    // A host name that does not resolve leaves the address 0, which HasServer reports as no
    // server.
    if (ResolveHostAddrs(ip.c_str(), 1, addr) < 1) addr[0] = 0;
    m_serverIP = addr[0];
    m_serverPort = static_cast<uint16_t>(std::atoi(port.c_str()) & 0xFFFF);
    m_descName = desc;
}

void Cdoupdate::Start() {
    m_startTime = NowSecs();
    m_state = STATE_ASKING_DESC;
    m_thread = std::thread([this] {
        ThreadIdLog("Cdoupdate::ThreadWorker");
        ThreadWorker();
    });
    {
        // The thread's queue must exist before the client can post to it.
        std::unique_lock<std::mutex> lk(m_threadMutex);
        m_threadCv.wait_for(lk, std::chrono::seconds(5), [this] { return m_threadId != 0 || m_threadEnded; });
    }
    // The lock is held while the client is made. An event arriving during its construction waits
    // in ThreadWorker until m_client is set; otherwise SendRequest would find no client and the
    // first request would be lost.
    CCritSecGuard g(m_lock);
    m_client = new CTcpClientWorker(RcvDataCB, DisconnCB, nullptr, ConnSuccessCB, ConnFailureCB, TimerCB, 0x100000,
                                    0xA00000, 0, 0, 0, 0, m_serverIP, m_serverPort);
}

// Called from the client's callbacks. The data goes into the event store under an id, and the
// message carries just that id. The current epoch is stored with it so that ThreadWorker can
// recognise events of a closed connection. If posting fails, the stored event is deleted here, as
// nobody else would do it.
void Cdoupdate::PostClientEvent(int32_t eventId, const char* data, int32_t len) {
    const uint32_t tid = m_threadId;
    if (!tid) return;
    CEventParam* params = CEventParam::GetInstance();
    int32_t id = 0;
    if (!params || !params->CreateEventParam(id, eventId, data, len, nullptr, 0, m_epoch.load(), 0)) return;
    if (!qm::PostThreadMessage(tid, qm::WM_COMMAND, kClientEventMsg, id)) params->DeleteEventParam(id);
}

void Cdoupdate::RcvDataCB(const char* pData, int32_t DataLen, const SockAddr*, const SockAddr*, int32_t, int32_t,
                          int32_t) {
    if (Cdoupdate* u = g_updater) u->PostClientEvent(EV_DATA, pData, DataLen);
}
void Cdoupdate::DisconnCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t) {
    if (Cdoupdate* u = g_updater) u->PostClientEvent(EV_DISCONNECTED, nullptr, 0);
}
void Cdoupdate::ConnSuccessCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t) {
    if (Cdoupdate* u = g_updater) u->PostClientEvent(EV_CONNECTED, nullptr, 0);
}
void Cdoupdate::ConnFailureCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t) {
    if (Cdoupdate* u = g_updater) u->PostClientEvent(EV_CONNECT_FAILED, nullptr, 0);
}
void Cdoupdate::TimerCB(int32_t, int32_t) {
    if (Cdoupdate* u = g_updater) u->PostClientEvent(EV_TICK, nullptr, 0);
}

void Cdoupdate::ThreadWorker() {
    // The queue is made before the id is published, because a non-zero id tells Start and
    // PostClientEvent that messages can be posted.
    qm::CreateMessageQueue();
    {
        // Changing the id under the mutex that Start waits with keeps the notification from
        // falling between its check and its sleep.
        std::lock_guard<std::mutex> g(m_threadMutex);
        m_threadId = qm::GetCurrentThreadId();
    }
    m_threadCv.notify_all();
    CEventParam* params = CEventParam::GetInstance();
    std::vector<char> data;
    qm::MSG msg;
    while (qm::GetMessage(&msg)) {
        if (msg.message != qm::WM_COMMAND || msg.wParam != kClientEventMsg || !params) continue;
        const int32_t id = static_cast<int32_t>(msg.lParam);
        int32_t eventId = 0, len = 0, epoch = 0;
        // The first call asks for the kind, length and epoch alone, so the buffer can be sized
        // before the second call copies the data.
        if (!params->GetEventParam(id, &eventId, nullptr, &len, 0, nullptr, nullptr, 0, &epoch, nullptr)) continue;
        const int state = m_state;
        // Events that no longer count skip the handling but still reach DeleteEventParam below, so
        // the store does not fill up. The epoch test drops what was queued while the offer was
        // open: an event stored with epoch 0 is ignored once the epoch is 1.
        if (state != STATE_UPDATER_STARTED && state != STATE_STOPPED && epoch == m_epoch && len <= kMaxEventData &&
            !m_stopping) {
            data.resize(static_cast<size_t>(len > 0 ? len : 1));
            if (params->GetEventParam(id, nullptr, data.data(), &len, static_cast<int32_t>(data.size()), nullptr,
                                      nullptr, 0, nullptr, nullptr)) {
                // Held for the whole handling, including questions to the user, so later events
                // wait in the thread's queue until the answer is given.
                CCritSecGuard g(m_lock);
                HandleEvent(eventId, data.data(), len);
            }
        }
        params->DeleteEventParam(id);
    }
    {
        std::lock_guard<std::mutex> g(m_threadMutex);
        m_threadId = 0;
        m_threadEnded = true;
    }
    m_threadCv.notify_all();
}

void Cdoupdate::HandleEvent(int32_t eventId, const char* data, int32_t len) {
    const int state = m_state;
    switch (eventId) {
    case EV_CONNECTED:
        // Bytes left from an earlier connection are no start of a frame of this one.
        m_recvCount = 0;
        if (state == STATE_ASKING_DESC) {
            // Set together with the request, because OnFile refuses a frame with a different name.
            m_expected = m_descName;
            SendRequest(m_descName);
        } else if (state == STATE_DOWNLOADING) {
            m_connectedSinceOffer = true;
            RequestNext();
        }
        break;
    case EV_CONNECT_FAILED:
        // A null message ends the update without a box. During a download the user has agreed to,
        // the reason is shown.
        Fail(state == STATE_DOWNLOADING ? kMsgConnectFailed : nullptr);
        break;
    case EV_DISCONNECTED:
        // The end of the connection closed for the question is no failure.
        if (state == STATE_ASKING_DESC || (state == STATE_DOWNLOADING && m_connectedSinceOffer))
            Fail(state == STATE_DOWNLOADING ? kMsgConnectFailed : nullptr);
        break;
    case EV_TICK:
        // Pressing OK in the pop-up during the download cancels it, so no message follows.
        if (state == STATE_DOWNLOADING && m_progress && m_progress->OkPressed()) {
            Fail(nullptr);
        } else if (state == STATE_ASKING_DESC || state == STATE_DOWNLOADING) {
            const int64_t now = NowSecs();
            // Both times must be at least 60 seconds old. A slow transfer goes on as long as data
            // keeps arriving, and a fresh request gets its full minute even if the last data is
            // old.
            if (now - m_lastRequest >= kTimeoutSecs && now - m_lastData >= kTimeoutSecs) Fail(kMsgTimeout);
        }
        break;
    case EV_DATA:
        m_lastData = NowSecs();
        OnReceive(data, len);
        break;
    default:
        break;
    }
}

void Cdoupdate::OnReceive(const char* data, int32_t len) {
    if (len <= 0 || !m_recvBuf) return;
    // Compares with the space left instead of adding the two lengths, which could overflow: with
    // 100 bytes of buffer and 90 used, 20 new bytes exceed the 10 left and end the download.
    if (len > m_env.RecvBufferSize - m_recvCount) {
        // A server that keeps sending what is no frame would otherwise never time out.
        Log("receive buffer full: the download ends");
        Fail(kMsgDownloadFailed);
        return;
    }
    std::memcpy(m_recvBuf + m_recvCount, data, static_cast<size_t>(len));
    m_recvCount += len;
    // The first function lets the consumer stop between frames once a frame has led to Stop, so
    // that the frames behind it are not handled.
    const int32_t used = ConsumePackets(
        m_recvBuf, m_recvCount, [this] { return !m_stopping && m_state != STATE_STOPPED; },
        [this](const char* frame, int32_t payloadLen) { OnPacket(frame, payloadLen); });
    if (used > 0) {
        // The bytes after the consumed frames move to the front and wait for the rest of their
        // frame. The ranges can overlap, hence memmove.
        std::memmove(m_recvBuf, m_recvBuf + used, static_cast<size_t>(m_recvCount - used));
        m_recvCount -= used;
    }
}

void Cdoupdate::OnPacket(const char* frame, int32_t payloadLen) {
    const uint32_t cmd = PacketCommand(frame);
    const int state = m_state;
    if (cmd == UPDATE_CMD_FAILURE) {
        Log("the server reports a failure for %s", m_expected);
        Fail(state == STATE_DOWNLOADING ? kMsgDownloadFailed : nullptr);
        return;
    }
    if (cmd != UPDATE_CMD_FILE) return;
    const char* payload = frame + kPacketHeadSize;
    // The payload is the file name, a zero byte and the content. For "a.txt", the zero and
    // "hello", payloadLen is 11, nameLen 5 and the content length 11 - 5 - 1 = 5. A missing zero
    // or an empty name ends the update; empty content is allowed.
    const void* zero = std::memchr(payload, 0, static_cast<size_t>(payloadLen));
    if (!zero || zero == payload) {
        Fail(state == STATE_DOWNLOADING ? kMsgDownloadFailed : nullptr);
        return;
    }
    const int32_t nameLen = static_cast<int32_t>(static_cast<const char*>(zero) - payload);
    OnFile(std::string(payload, static_cast<size_t>(nameLen)), payload + nameLen + 1, payloadLen - nameLen - 1);
}

void Cdoupdate::OnFile(const std::string& name, const char* content, int32_t contentLen) {
    const int state = m_state;
    if (state != STATE_ASKING_DESC && state != STATE_DOWNLOADING) return;
    // One request is open at a time, so a single name is acceptable. It also keeps the order: once
    // the description has arrived, m_expected is the signature's name and a second description is
    // refused.
    if (name != m_expected) {
        Log("a file never requested was sent: %s", name);
        Fail(state == STATE_DOWNLOADING ? kMsgDownloadFailed : kMsgWrongFile);
        return;
    }
    if (state == STATE_ASKING_DESC) {
        if (name == m_descName) {
            std::string path;
            if (!SaveFile(name, content, contentLen, path)) {
                Fail(nullptr);
                return;
            }
            // Kept in memory because the signature arrives in a later frame and is checked against
            // exactly these bytes.
            m_descData.assign(content, static_cast<size_t>(contentLen));
            m_expected = m_descName + kSignatureSuffix;
            SendRequest(m_expected);
            return;
        }
        const std::string signature(content, static_cast<size_t>(contentLen));
        if (!VerifyDetachedSignature(m_env.KeyFile, m_descData, signature)) {
            Log("the update description %s has no valid signature for the key %s: no update offered", m_descName,
                m_env.KeyFile);
            Fail(nullptr);
            return;
        }
        OnDescriptionVerified();
        return;
    }
    auto it = m_desc.Files.find(name);
    // The digest is compared before SaveFile, so content that does not match is not written to
    // disk.
    if (it == m_desc.Files.end() || Sha256Hex(content, static_cast<size_t>(contentLen)) != it->second.Sha256) {
        Log("%s does not match its digest", name);
        Fail(kMsgDownloadFailed);
        return;
    }
    std::string path;
    if (!SaveFile(name, content, contentLen, path)) {
        Fail(kMsgDownloadFailed);
        return;
    }
    OnDownloaded(name);
}

void Cdoupdate::OnDescriptionVerified() {
    m_desc.ParseVersionXml(UpdateLocalPath(m_env.ProgramDir, m_descName));
    if (!m_desc.Parsed) {
        Fail(kMsgParseError);
        return;
    }
    const std::string& local = m_env.LocalVersion;
    // An offer needs a version newer than the local one that is not the ignored one, at least one
    // file and a live client. Ignoring covers that one version: a later release is offered again.
    const bool offered = CompareVersion(local, m_desc.Version) < 0 &&
                         (m_skipVersion.empty() || CompareVersion(m_skipVersion, m_desc.Version) != 0) &&
                         !m_desc.Files.empty() && m_client;
    if (!offered) {
        Fail(nullptr);
        return;
    }
    // Leaving STATE_ASKING_DESC before the shutdown matters, since a disconnection in that state
    // counts as a failure.
    m_state = STATE_OFFERED;
    // The connection is made again once the user has agreed; its end is not a failure.
    const int32_t sock = m_client->GetSocket();
    if (sock >= 0) ::shutdown(sock, SHUT_RDWR);
    // A version below the description's minimum cannot be updated from here; the user is told so
    // and the run ends before the offer.
    if (CompareVersion(local, m_desc.VersionMin) < 0) {
        Fail(kMsgTooOld);
        return;
    }
    std::string text = std::string("检测到有更新的版本，是否立即更新？\n\n") + "新版本号  ：" + FormatVersion(m_desc.Version) +
                       "\n" + "本地版本号：" + FormatVersion(local);
    if (!m_desc.Note.empty()) text += "\n\n更新说明  ：" + GbkToUtf8(m_desc.Note);
    const int answer = Ask(text.c_str(), kAskYesNo);
    if (m_stopping) return;
    if (answer != kAnswerNo) {
        // Events queued while the question was open carry the old number and are dropped by
        // ThreadWorker, so a late disconnection cannot end the new download.
        m_epoch++;
        m_progress = m_env.MakeProgress ? m_env.MakeProgress() : nullptr;
        if (m_progress) {
            m_progress->WaitReady();
            m_progress->ShowDefault("开始下载升级文件");
        }
        m_state = STATE_DOWNLOADING;
        // The question may have been open for longer than the time-out.
        m_lastRequest = m_lastData = NowSecs();
        m_connectedSinceOffer = false;
        if (m_client) {
            // Connecting again once the closed connection is gone, so that no retry pause applies.
            for (int i = 0; i < 300 && m_client->GetState() != CTcpClientWorker::STATE_OFFLINE && !m_stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Called even when the wait above, at most 300 × 10 ms = 3 seconds, ends before the
            // client is offline. The requests start with the next EV_CONNECTED.
            m_client->StartWork();
        }
        return;
    }
    // Closes the connection before the second question, so nothing more is handled however long
    // that box stays open.
    Stop();
    if (Ask(kMsgIgnoreVersion, kAskYesNo) == kAnswerYes && !m_stopping) {
        CMyXML doc((m_env.ProgramDir + "AutoUpdate.xml").c_str(), true, false);
        if (doc.IsValid()) doc.SetNodeAndSave(CMyXML("ignoreversion", m_desc.Version.c_str()), "update");
    }
    Quit();
}

// Requests the first file not yet done; OnDownloaded calls it again until none is left. With 2 of
// 5 files done the pop-up shows "3/5".
void Cdoupdate::RequestNext() {
    int done = 0;
    for (const auto& f : m_desc.Files) done += f.second.Done ? 1 : 0;
    for (const auto& f : m_desc.Files) {
        if (f.second.Done) continue;
        char count[64];
        std::snprintf(count, sizeof count, "%d/%d \t下载", done + 1, static_cast<int>(m_desc.Files.size()));
        if (m_progress) m_progress->Show(count + GbkToUtf8(UpdateFileNamePart(f.first)) + "......", true, false);
        m_expected = f.first;
        SendRequest(f.first);
        return;
    }
}

void Cdoupdate::OnDownloaded(const std::string& name) {
    // The cancel button is checked here as well, since a file may finish before the next tick
    // looks at it.
    if (m_progress && m_progress->OkPressed()) {
        Fail(nullptr);
        return;
    }
    if (m_progress) m_progress->Show("(完成下载" + GbkToUtf8(UpdateFileNamePart(name)) + ")", false, true);
    m_desc.Files[name].Done = 1;
    for (const auto& f : m_desc.Files) {
        if (!f.second.Done) {
            RequestNext();
            return;
        }
    }
    if (m_progress) m_progress->ShowDefault("下载完毕");
    // The connection has no further use, and the questions and copying in FinishUpdate can take a
    // while.
    delete m_client;
    m_client = nullptr;
    m_state = STATE_DOWNLOADED;
    FinishUpdate();
}

void Cdoupdate::FinishUpdate() {
    // The user is asked only if a login has begun. Cancel needs a second confirmation; answering
    // No there carries on with the update.
    if (m_loginStarted) {
        const int answer = Ask(kMsgCloseTerminal, kAskOkCancel);
        if (m_stopping) return;
        if (answer == kAnswerCancel) {
            if (Ask(kMsgConfirmCancel, kAskYesNo) == kAnswerYes || m_stopping) {
                Fail(nullptr);
                return;
            }
        }
    }
    // Nothing is copied or started unless every file on disk still matches its digest.
    for (const auto& f : m_desc.Files) {
        if (Sha256HexOfFile(UpdateLocalPath(m_env.ProgramDir, f.first)) != f.second.Sha256) {
            Log("%s changed after its download", f.first);
            Fail(kMsgDownloadFailed);
            return;
        }
    }
    const std::string target = m_env.ProgramDir + kUpdaterName;
    // Has to be spelled like the key in Files, with a backslash: a VersionSvrPath of "v2" gives
    // "v2\Renovex". The lookup below uses it to make sure that the updater was among the files
    // checked by digest.
    const std::string request =
        m_desc.VersionSvrPath.empty() ? std::string(kUpdaterName) : m_desc.VersionSvrPath + "\\" + kUpdaterName;
    const std::string source = UpdateLocalPath(m_env.ProgramDir, request);
    // Without a downloaded updater the copying is skipped and the one already beside the program
    // is used.
    if (FileExists(source)) {
        bool copied = false;
        if (m_desc.Files.count(request)) {
            // The old updater is ended and its file unlinked before the copy, so the new bytes go
            // into a fresh file and not into the image of a program that may still be running.
            KillProcessByName(target.c_str());
            ::unlink(target.c_str());
            copied = CopyFileTo(source, target);
        } else {
            Log("%s is not listed in the description: not put in place", request);
        }
        if (!copied) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "文件拷贝不成功(%s)，升级失败。请到任务管理器里尝试关闭%s进程后，再次升级；或者到官网下载客户端重新安装。",
                          kUpdaterName, kUpdaterName);
            Fail(text);
            return;
        }
        ::unlink(source.c_str());
    }
    // From here on ThreadWorker ignores client events. The thread is not told to quit as it is in
    // Fail; it stays in its loop until the destructor ends it.
    m_state = STATE_UPDATER_STARTED;
    if (!IsProcessRunning(target.c_str())) {
        if (!m_env.StartProgram || !m_env.StartProgram(target)) Log("the updater %s could not be started", target);
    }
    // Tries up to 30 times, 100 ms apart, about 3 seconds in all, and stops at the first window
    // that was asked to close.
    for (int i = 0; i < 30 && !m_stopping; ++i) {
        if (m_env.CloseReportWindow && m_env.CloseReportWindow()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool Cdoupdate::SaveFile(const std::string& name, const char* content, int32_t contentLen, std::string& outPath) {
    if (name.empty() || !IsSafeUpdateName(name)) return false;
    outPath = UpdateLocalPath(m_env.ProgramDir, name);
    FILE* f = std::fopen(outPath.c_str(), "wb");
    // The first attempt usually fails because the folder is missing, so the folders are made and
    // the file is opened once more.
    if (!f) {
        const size_t slash = outPath.rfind('/');
        CreateDirectories(outPath.substr(0, slash).c_str());
        f = std::fopen(outPath.c_str(), "wb");
    }
    if (!f) return false;
    const bool ok = contentLen <= 0 || std::fwrite(content, 1, static_cast<size_t>(contentLen), f) ==
                                           static_cast<size_t>(contentLen);
    // fclose comes first so that the file is closed even after a short write; its result counts
    // because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// The callers do not look at the result. A request that was not sent shows up as the time-out in
// EV_TICK.
bool Cdoupdate::SendRequest(const std::string& name) {
    if (!m_client || m_client->GetState() != CTcpClientWorker::STATE_CONNECTED) return false;
    const int32_t n = static_cast<int32_t>(name.size());
    QM_TMP_STACK_BUF(buf, n + kPacketExtraSize);
    if (!buf.Data()) return false;
    std::memset(buf.Data(), 0, static_cast<size_t>(buf.Size()));
    WritePacket(buf.Data(), UPDATE_CMD_REQUEST, name.data(), n);
    const int32_t taken = m_client->SendData(buf.Data(), buf.Size());
    m_lastRequest = NowSecs();
    return taken == buf.Size();
}

// Runs with m_lock held by the update thread. Setting STATE_STOPPED also ends frame handling in
// OnReceive.
void Cdoupdate::Stop() {
    delete m_client;
    m_client = nullptr;
    m_progress.reset();
    m_state = STATE_STOPPED;
}

void Cdoupdate::Quit() {
    const uint32_t tid = m_threadId;
    if (tid) qm::PostThreadMessage(tid, qm::WM_QUIT, 0, 0);
}

void Cdoupdate::Fail(const char* messageUtf8) {
    // Stopping first means that the connection and the pop-up are gone before the message box
    // opens.
    Stop();
    if (messageUtf8) Ask(messageUtf8, kAskOk);
    Quit();
}

int Cdoupdate::Ask(const char* textUtf8, int ask) {
    // Without a callback the answer is the declining one: an offer is refused, and the version is
    // not marked as ignored.
    if (!m_env.Ask) return ask == kAskYesNo ? kAnswerNo : kAnswerCancel;
    m_msgBoxOpen = true;
    const int answer = m_env.Ask(textUtf8, ask, m_stopping);
    m_msgBoxOpen = false;
    return answer;
}

} // namespace qmupd
