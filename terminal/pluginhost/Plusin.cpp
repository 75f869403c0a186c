#include "terminal/pluginhost/Plusin.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Clock.h"
#include "platform/win/ProcessLaunch.h"
#include "shared/PluginProtocol.h"
#include "terminal/config/CfgMgr.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServiceProxy.h"
#include "terminal/util/FileOpr.h"
#include "terminal/util/PrivateFile.h"
#include "terminal/util/SocketBase.h"

namespace {

constexpr int64_t kSilenceLimitS = 120;
// A receiver's connection unused for this long is closed; the next message opens another.
constexpr int64_t kConnectionIdleMs = 10000;
// Messages of one receiver written at most in one go.
constexpr size_t kSendBatch = 64;
// A receiver whose queue of waiting connections was full is connected to again after this.
constexpr int64_t kReconnectMs = 20;
// Answers a receiver may leave unread before the send thread waits for them: they are read
// with the next messages, so a receiver's answer does not wake the thread each time, and
// this many small writes stay far below what the receiver's connection buffers.
constexpr uint64_t kUnreadAnswers = 64;

struct HostState {
    // A program that ends without stopping the host ends its send thread here.
    ~HostState() {
        if (!sender.joinable()) return;
        {
            std::lock_guard<std::mutex> g(queueLock);
            stopSending = true;
        }
        const uint64_t one = 1;
        if (::write(senderWake, &one, sizeof one) == sizeof one) sender.join();
        else sender.detach();
    }
    IPluginShell* shell = nullptr;
    // Guards the plug-in table, the quote table and the current instrument: held for each
    // change and each walk, never while a message is sent or a box is shown.
    std::recursive_mutex tableLock;
    std::map<std::string, PluginInfo> plugins;
    std::set<std::string> systemPlugins;
    std::map<std::string, std::set<int32_t>> quotes;
    std::string currentInstrument;
    std::set<int32_t> launched;
    int32_t filterWnd = 0;
    // Read by the peer listener when messages are not queued to the window thread.
    std::atomic<bool> running{false};
    int32_t mainWnd = 0;
    // The messages of each receiver in the order they were queued, under their lock; the send
    // thread writes them on the receiver's own connection without waiting for answers and
    // never waits for one receiver, so a plug-in slow to take its messages holds no other
    // back, and one wake-up carries a push to every plug-in.
    std::mutex queueLock;
    std::map<int32_t, std::deque<PluginMessage>> queues;
    bool stopSending = true;
    bool senderAsleep = false;  // the send thread waits: the next message wakes it
    int senderWake = -1;        // eventfd
    std::thread sender;
    std::atomic<bool> hold{false};
    std::atomic<int32_t> sendLimitMs{0};  // 0: the protocol's limit
    // The open manager dialog's row update (GUI thread).
    std::function<void(const std::string&, const PluginInfo&)> managerRows;
    // While the lists are read at start: the plug-ins that failed to load, for one box.
    bool collectLoadFailures = false;
    std::vector<std::string> loadFailures;
    // Lines of the user's list that did not load: the list is kept aside before it is rewritten.
    bool keepUserListAside = false;
    // Plug-ins whose window placement was left to the receiver check (logged once each).
    std::set<std::string> notPlaced;
};

HostState& S() {
    static HostState s;
    return s;
}

void Log(const std::string& text) { std::fprintf(stderr, "plug-in host: %s\n", text.c_str()); }

void WakeSender() {
    const uint64_t one = 1;
    if (::write(S().senderWake, &one, sizeof one) != sizeof one) Log("send thread not woken");
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A receiver's connection and when it last carried a message.
struct Outlet {
    std::unique_ptr<qm::PeerPoster> poster;
    int64_t lastUsed = 0;
};

void SendThreadFunc() {
    if (PlatformCfg::LogThreadID) ThreadIdLog("CPlusin::SendThreadFunc");
    HostState& s = S();
    qm::PreferQuickWakeUps();
    const int32_t main = s.mainWnd;
    std::map<int32_t, Outlet> outlets;
    std::vector<std::pair<int32_t, std::vector<PluginMessage>>> work;
    std::vector<qm::PeerPoster::Frame> frames;
    std::vector<pollfd> fds;
    std::vector<int32_t> waiting;
    auto blocked = [&](int32_t target) {
        auto it = outlets.find(target);
        return it != outlets.end() && it->second.poster->Unwritten() > 0;
    };
    // Writes what a receiver takes now (ready: its connection fired, or it has none yet) and
    // reads its answers; its waiting messages go once it took nothing for the limit.
    auto service = [&](int32_t target, qm::PeerPoster& p, bool ready, int64_t now, int32_t limit) {
        if (ready && p.Unwritten() > 0) p.Flush();
        else if (ready) p.Unanswered();
        if (p.Unwritten() > 0 && now - p.StalledSinceMs() >= limit) {
            Log("receiver " + std::to_string(target) + " took nothing for " + std::to_string(limit) +
                " ms: its waiting messages are dropped");
            p.Close();
        }
    };
    for (;;) {
        const int32_t limit = s.sendLimitMs > 0 ? s.sendLimitMs.load() : qm::kPeerSendLimitMs;
        // Each receiver's next messages, unless its earlier ones still wait for room.
        work.clear();
        {
            std::lock_guard<std::mutex> g(s.queueLock);
            if (s.stopSending) break;
            if (!s.hold)
                for (auto it = s.queues.begin(); it != s.queues.end();) {
                    if (blocked(it->first)) {
                        ++it;
                        continue;
                    }
                    std::deque<PluginMessage>& q = it->second;
                    const size_t n = std::min(q.size(), kSendBatch);
                    work.emplace_back(it->first, std::vector<PluginMessage>(std::make_move_iterator(q.begin()),
                                                                            std::make_move_iterator(q.begin() + n)));
                    q.erase(q.begin(), q.begin() + static_cast<long>(n));
                    it = q.empty() ? s.queues.erase(it) : std::next(it);
                }
            s.senderAsleep = work.empty();
        }
        const int64_t now = NowMs();
        if (!work.empty()) {
            for (auto& w : work) {
                Outlet& o = outlets[w.first];
                if (!o.poster) o.poster.reset(new qm::PeerPoster(w.first));
                o.lastUsed = now;
                frames.clear();
                for (const PluginMessage& m : w.second) {
                    qm::PeerPoster::Frame f;
                    f.message = qm::PEER_WM_COPYDATA;
                    f.wParam = static_cast<uint64_t>(main);
                    f.dwData = m.Command;
                    f.data = m.Body.data();
                    f.size = static_cast<uint32_t>(m.Body.size());
                    frames.push_back(f);
                }
                o.poster->Queue(frames.data(), frames.size());
            }
            // Receivers whose earlier messages wait get room now too, not once every queue is empty.
            for (auto& o : outlets)
                if (o.second.poster->Unwritten() > 0) service(o.first, *o.second.poster, true, now, limit);
            continue;
        }
        // Nothing to take: wait for a message, for room at a receiver whose messages wait, for
        // the answers of a receiver that left many unread (they would fill its connection and
        // stop it), or for the next connection to fall idle.
        fds.clear();
        waiting.clear();
        fds.push_back({s.senderWake, POLLIN, 0});
        int64_t wake = -1;
        for (auto it = outlets.begin(); it != outlets.end();) {
            qm::PeerPoster& p = *it->second.poster;
            if (p.Unwritten() > 0) {
                fds.push_back({p.Fd(), POLLOUT | POLLIN, 0});
                waiting.push_back(it->first);
                // Without a connection (the receiver's queue was full) it is tried again soon.
                const int64_t until = p.Fd() < 0 ? now + kReconnectMs : p.StalledSinceMs() + limit;
                if (wake < 0 || until < wake) wake = until;
                ++it;
                continue;
            }
            if (p.Unanswered() >= kUnreadAnswers && p.Fd() >= 0) {
                fds.push_back({p.Fd(), POLLIN, 0});
                waiting.push_back(it->first);
            }
            const int64_t idleUntil = it->second.lastUsed + kConnectionIdleMs;
            if (idleUntil > now) {
                if (wake < 0 || idleUntil < wake) wake = idleUntil;
                ++it;
            } else if (p.Unanswered() > 0) {
                // The receiver has not taken all it was sent: the connection stays for it.
                it->second.lastUsed = now;
                ++it;
            } else {
                it = outlets.erase(it);
            }
        }
        const int r = ::poll(fds.data(), fds.size(), wake < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, wake - now)));
        if (r < 0 && errno != EINTR) Log("send thread: poll failed");
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            if (::read(s.senderWake, &count, sizeof count) < 0) Log("send thread: wake-up not read");
        }
        const int64_t after = NowMs();
        for (size_t i = 0; i < waiting.size(); ++i) {
            qm::PeerPoster& p = *outlets[waiting[i]].poster;
            service(waiting[i], p, fds[i + 1].revents != 0 || p.Fd() < 0, after, limit);
        }
    }
}

std::string ProgramDirFile(const char* name) {
    std::string path = name;
    PrependProgramDir(path);
    return path;
}

// The lines of a list file: CR LF or LF, blanks kept but empty lines left out.
std::vector<std::string> ReadListFile(const std::string& path, bool* skipped = nullptr) {
    std::vector<std::string> lines;
    std::ifstream f(path, std::ios::binary);
    std::string line;
    while (f && std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 4096) {
            if (skipped) *skipped = true;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Sends 0x1006 at once, with the protocol's limit (a hung plug-in does not hang the terminal).
void Quit(int32_t receiver) {
    if (!qm::IsPeerWindow(receiver)) return;
    const std::string body = plugin::MakeBody(0, nullptr, 0);
    qm::SendPeer(receiver, qm::PEER_WM_COPYDATA, static_cast<uint64_t>(S().mainWnd), PLUSIN_CMD_QUIT, body.data(),
                 static_cast<uint32_t>(body.size()), qm::kPeerSendLimitMs);
}

void UpdateManagerRow(const std::string& appId) {
    HostState& s = S();
    if (!s.managerRows) return;
    PluginInfo info;
    if (CPlusin::GetPluginInfo(appId, info)) s.managerRows(appId, info);
}

} // namespace

bool CPlusin::Start(IPluginShell* shell) {
    HostState& s = S();
    if (s.running || !shell) return false;
    s.shell = shell;
    s.mainWnd = shell->MainWindowHandle();
    s.senderWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.senderWake < 0) return false;
    {
        std::lock_guard<std::mutex> g(s.queueLock);
        s.stopSending = false;
        s.senderAsleep = false;
    }
    s.sender = std::thread(SendThreadFunc);
    s.running = true;
    SubscribeBusinessData();
    return true;
}

std::vector<int32_t> CPlusin::InstanceReceivers() {
    HostState& s = S();
    std::vector<int32_t> out;
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    for (const auto& p : s.plugins)
        for (const auto& i : p.second.Instances) out.push_back(i.first);
    return out;
}

bool CPlusin::IsRunning() { return S().running; }

void CPlusin::Stop() {
    HostState& s = S();
    if (!s.running) return;
    UnsubscribeBusinessData();
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        s.quotes.clear();
        s.filterWnd = 0;
    }
    {
        std::lock_guard<std::mutex> g(s.queueLock);
        s.stopSending = true;
        s.queues.clear();
    }
    WakeSender();
    if (s.sender.joinable()) s.sender.join();
    ::close(s.senderWake);
    s.senderWake = -1;
    SaveUserPlugins();
    QuitAllPlugins();
    s.running = false;
    s.mainWnd = 0;
    s.shell = nullptr;
}

bool CPlusin::PushMessage(int32_t target, uint32_t command, const void* payload, size_t size, int32_t requestId) {
    return PushMessages(std::vector<int32_t>{target}, command, payload, size, requestId);
}

bool CPlusin::PushMessages(const std::vector<int32_t>& targets, uint32_t command, const void* payload, size_t size,
                           int32_t requestId) {
    HostState& s = S();
    if (!s.running || targets.empty()) return false;
    const std::string body = plugin::MakeBody(requestId, payload, size);
    // Every receiver gets its copy, then the send thread is woken once when it waits.
    bool wake;
    {
        std::lock_guard<std::mutex> g(s.queueLock);
        if (s.stopSending) return false;
        for (int32_t target : targets) {
            PluginMessage m;
            m.Target = target;
            m.Command = command;
            m.Body = body;
            s.queues[target].push_back(std::move(m));
        }
        wake = s.senderAsleep;
        s.senderAsleep = false;
    }
    if (wake) WakeSender();
    return true;
}

bool CPlusin::SendToPlugin(uint32_t command, size_t size, const void* data, int32_t pluginWnd) {
    HostState& s = S();
    std::vector<int32_t> targets;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (const auto& p : s.plugins)
            for (const auto& i : p.second.Instances)
                if (pluginWnd == 0 || i.second.PluginWnd == pluginWnd) targets.push_back(i.first);
    }
    if (pluginWnd != 0 && !targets.empty()) targets.resize(1);
    bool any = false;
    for (int32_t t : targets)
        if (qm::IsPeerWindow(t)) any = PushMessage(t, command, data, size, 0) || any;
    return any;
}

bool CPlusin::SendToPanel(uint32_t command, size_t size, const void* data, void* panel) {
    HostState& s = S();
    int32_t target = 0;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (const auto& p : s.plugins)
            for (const auto& i : p.second.Instances)
                if (panel && i.second.HostPanel == panel && target == 0) target = i.first;
    }
    return target != 0 && qm::IsPeerWindow(target) && PushMessage(target, command, data, size, 0);
}

int CPlusin::OnCopyData(const qm::PeerMessage& msg) {
    HostState& s = S();
    if (!s.running || msg.data.size() < 4) return 0;
    // The wParam names the sender; it must be an endpoint of the process that sent.
    const int32_t sender = static_cast<int32_t>(msg.wParam);
    if (msg.wParam > 0x7FFFFFFF || qm::PeerWindowPid(sender) != msg.senderPid) {
        Log("message naming an endpoint of another process dropped (pid " + std::to_string(msg.senderPid) + ")");
        return 0;
    }
    int32_t requestId = 0;
    const char* payload = nullptr;
    size_t size = 0;
    plugin::SplitBody(msg.data.data(), msg.data.size(), &requestId, &payload, &size);
    const uint16_t command = plugin::CommandOf(msg.dwData);
    if (command >= 0x1000 && command <= 0x1FFF) {
        OnSessionCmd(msg, command, payload, size, requestId);
        return 1;
    }
    using Handler = bool (*)(int32_t, uint16_t, const char*, size_t, int32_t);
    Handler handler = nullptr;
    switch (command & 0xF000) {
    case 0x2000: handler = &OnAccountCmd; break;
    case 0x3000: handler = &OnInstrumentCmd; break;
    case 0x4000: handler = &OnOrderQueryCmd; break;
    case 0x5000: handler = &OnPositionCmd; break;
    case 0x6000: handler = &OnExchangeCmd; break;
    case 0x7000: handler = &OnQuoteCmd; break;
    case 0x8000: handler = &OnTradeCmd; break;
    case 0x9000: handler = &OnSettingCmd; break;
    case 0xA000: handler = &OnOrderFilterCmd; break;
    default:
        // Of the colour family only the query comes from plug-ins.
        if (command == PLUSIN_CMD_QRY_COLOR_MODE) handler = &OnColorModeCmd;
        break;
    }
    return handler && handler(sender, command, payload, size, requestId) ? 1 : 0;
}

namespace {

// A plug-in that could not be loaded (its descriptor or program): logged, and shown at once or,
// while the lists are read, in the one box after them.
void LoadFailed(const std::string& path) {
    HostState& s = S();
    if (CFileOpr* log = CFileOpr::GetInstance())
        log->FormatDailyLog("log_Quillmarsh", "log", "plug-in not loaded: %s", path.c_str());
    if (s.collectLoadFailures)
        s.loadFailures.push_back(path);
    else if (s.shell)
        s.shell->ShowError("GUI_LOAD_FAILED", path);
}

// The box's list: the first few paths, then how many more the log names.
std::string LoadFailureList(const std::vector<std::string>& paths) {
    constexpr size_t kShown = 10;
    std::string list;
    for (size_t i = 0; i < paths.size() && i < kShown; ++i) list += (i ? "\n" : "") + paths[i];
    if (paths.size() > kShown) {
        CfgMgr* cfg = CfgMgr::GetInstance();
        const std::string format = cfg ? cfg->GetTextWithFormatCheck("GUI_LOAD_FAILED_MORE", "(+%d)") : "(+%d)";
        char more[512];
        std::snprintf(more, sizeof more, format.c_str(), static_cast<int>(paths.size() - kShown));
        list += "\n";
        list += more;
    }
    return list;
}

} // namespace

void CPlusin::LoadPlugins() {
    HostState& s = S();
    s.collectLoadFailures = true;
    s.loadFailures.clear();
    for (const std::string& line : ReadListFile(ProgramDirFile("system.plugin"))) {
        const std::string path = ProgramDirFile("plugin/") + line;
        if (RegisterPluginFile(path, false)) {
            std::lock_guard<std::recursive_mutex> g(s.tableLock);
            s.systemPlugins.insert(path);
        }
    }
    const size_t systemFailures = s.loadFailures.size();
    bool skipped = false;
    for (const std::string& line : ReadListFile(ProgramDirFile("user.plugin"), &skipped)) RegisterPluginFile(line, false);
    // The rewrite at the stop files only what loaded: the list as the user left it is kept aside then.
    s.keepUserListAside = skipped || s.loadFailures.size() > systemFailures;
    s.collectLoadFailures = false;
    if (!s.loadFailures.empty() && s.shell) s.shell->ShowError("GUI_LOAD_FAILED", LoadFailureList(s.loadFailures));
    s.loadFailures.clear();
    int32_t flags = 0;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (const auto& p : s.plugins) flags |= p.second.MenuFlags;
    }
    if (flags != 0 && s.shell) s.shell->PluginMenuChanged(flags);
}

bool CPlusin::RegisterPluginFile(const std::string& exePath, bool notifyMenu) {
    HostState& s = S();
    const std::string xml = DescriptorPathOf(exePath);
    PluginDescriptor d;
    if (!ReadPluginDescriptor(xml, d)) {
        LoadFailed(xml);
        return false;
    }
    PluginInfo info;
    info.ExePath = exePath;
    info.MultiInstance = d.MultiInstance;
    info.NeedCurrentInstrumentID = d.NeedCurrentInstrumentID;
    info.MenuFlags = d.MenuFlags;
    info.MenuName = d.MenuName;
    info.Summary = d.Summary;
    info.Description = d.Description;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        if (s.plugins.count(d.APPID)) return false;
        s.plugins[d.APPID] = info;
    }
    UpdateManagerRow(d.APPID);
    if (notifyMenu && d.MenuFlags != 0 && s.shell) s.shell->PluginMenuChanged(d.MenuFlags);
    if (d.StartWhenRegist) {
        const int32_t pid = LaunchPlugin("", exePath);
        if (pid != -1) {
            std::lock_guard<std::recursive_mutex> g(s.tableLock);
            s.launched.insert(pid);
        }
    }
    return true;
}

void CPlusin::SaveUserPlugins() {
    HostState& s = S();
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (const auto& p : s.plugins)
            if (!s.systemPlugins.count(p.second.ExePath)) text += p.second.ExePath + "\r\n";
    }
    // The user's own list: readable by the user only, like the other user files. Lines that did
    // not load leave it; the list that held them is kept aside first.
    const std::string path = ProgramDirFile("user.plugin");
    if (s.keepUserListAside) {
        s.keepUserListAside = false;
        qm_file::SetAsideFile(path);
    }
    qm_file::ReplacePrivateFile(path, text);
}

bool CPlusin::UnregisterPlugin(const std::string& appId) {
    HostState& s = S();
    PluginInfo info;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        auto it = s.plugins.find(appId);
        if (it == s.plugins.end()) return true;
        if (s.systemPlugins.count(it->second.ExePath)) return false;
        info = it->second;
        s.plugins.erase(it);
    }
    for (const auto& i : info.Instances) {
        DropQuoteSubscriber(i.first);
        Quit(i.first);
    }
    if (s.running && s.shell) s.shell->RemovePanel(info.DisplayPos, appId);
    if (info.MenuFlags != 0 && s.shell) s.shell->PluginMenuChanged(info.MenuFlags);
    return true;
}

bool CPlusin::GetPluginInfo(const std::string& appId, PluginInfo& out) {
    HostState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    auto it = s.plugins.find(appId);
    if (it == s.plugins.end()) return false;
    out = it->second;
    return true;
}

void CPlusin::GetMenuPlugins(int32_t mask, std::vector<std::string>& out) {
    HostState& s = S();
    out.clear();
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    for (const auto& p : s.plugins)
        if (p.second.MenuFlags & mask) out.push_back(p.first);
}

std::vector<std::string> CPlusin::AllPlugins() {
    std::vector<std::string> out;
    std::lock_guard<std::recursive_mutex> g(S().tableLock);
    for (const auto& p : S().plugins) out.push_back(p.first);
    return out;
}

void CPlusin::SetManagerRows(std::function<void(const std::string&, const PluginInfo&)> update) {
    S().managerRows = std::move(update);
}

void CPlusin::StartPlugin(const std::string& appId) {
    HostState& s = S();
    PluginInfo info;
    if (!GetPluginInfo(appId, info)) return;
    if (!info.Instances.empty() && !info.MultiInstance) {
        PushMessage(info.Instances.begin()->first, PLUSIN_CMD_ACTIVATE, nullptr, 0, 0);
        return;
    }
    const std::string argument =
        info.NeedCurrentInstrumentID ? "CurrentInstrumentID=" + GetCurrentInstrument() : std::string();
    const int32_t pid = LaunchPlugin(argument, info.ExePath);
    if (pid != -1) {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        s.launched.insert(pid);
    }
}

int32_t CPlusin::LaunchPlugin(const std::string& argument, const std::string& exePath) {
    HostState& s = S();
    const int32_t pid = qm::LaunchProcess(exePath, {std::to_string(s.mainWnd), argument});
    if (pid == -1) LoadFailed(exePath);
    return pid;
}

void CPlusin::OnSessionCmd(const qm::PeerMessage& msg, uint16_t command, const char* payload, size_t size,
                           int32_t requestId) {
    HostState& s = S();
    const int32_t sender = static_cast<int32_t>(msg.wParam);
    if (command == PLUSIN_CMD_HEARTBEAT) {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (auto& p : s.plugins) {
            auto it = p.second.Instances.find(sender);
            if (it != p.second.Instances.end()) {
                it->second.LastSeenMs = qm::SteadyMs();
                return;
            }
        }
    } else if (command == PLUSIN_CMD_REFRESH_HOST_PANEL) {
        std::vector<void*> panels;
        {
            std::lock_guard<std::recursive_mutex> g(s.tableLock);
            for (auto& p : s.plugins) {
                auto it = p.second.Instances.find(sender);
                if (it != p.second.Instances.end() && it->second.HostPanel) panels.push_back(it->second.HostPanel);
            }
        }
        for (void* panel : panels)
            if (s.shell) s.shell->RefreshPanel(panel);
    } else if (command == PLUSIN_CMD_REGISTER) {
        const bool ok = OnRegister(payload, size, msg);
        PushMessage(sender, plugin::JoinCommand(PLUSIN_CMD_REGISTER_RSP, ok ? plugin::kStatusOk : plugin::kStatusFailed),
                    nullptr, 0, requestId);
        if (!ok) return;
        bool wasLaunched;
        {
            std::lock_guard<std::recursive_mutex> g(s.tableLock);
            wasLaunched = s.launched.erase(msg.senderPid) > 0;
        }
        if (wasLaunched) PushMessage(sender, PLUSIN_CMD_ACTIVATE, nullptr, 0, 0);
    }
}

bool CPlusin::OnRegister(const char* record, size_t size, const qm::PeerMessage& msg) {
    HostState& s = S();
    if (!record || size != sizeof(PluginRegisterInfo)) return false;
    PluginRegisterInfo info;
    std::memcpy(&info, record, sizeof(info));
    const std::string appId(info.AppID, strnlen(info.AppID, sizeof(info.AppID)));
    const int32_t sender = static_cast<int32_t>(msg.wParam);
    const uint32_t window = static_cast<uint32_t>(info.PluginWindow);
    const int32_t pos = info.DisplayPos;
    if (info.Version <= plugin::kOldestRefusedVersion) {
        s.shell->ShowError("GUI_PLUSIN_API_VERSION_ERROR", "");
        return false;
    }
    // Without X11 the plug-in window cannot be checked or placed: the receiver alone counts.
    const bool windows = s.shell->WindowsAvailable();
    if (!qm::IsPeerWindow(sender) || (windows && !s.shell->IsWindow(window))) {
        s.shell->ShowError("GUI_INVALID_HANDLE", "");
        return false;
    }
    bool already;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        auto it = s.plugins.find(appId);
        if (it == s.plugins.end()) return false;
        already = !it->second.MultiInstance && !it->second.Instances.empty();
    }
    if (already) {
        s.shell->ShowError("GUI_PLUSIN_ALREADY_START", "");
        return false;
    }
    // Positions beyond 0 to 7 are refused and ask for no panel.
    if (pos < plugin::kPosFree || pos > plugin::kPosOwned) {
        Log("registration of " + appId + " at position " + std::to_string(pos) + " refused");
        return false;
    }
    void* panel = nullptr;
    if (pos != plugin::kPosFree && !windows) {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        if (s.notPlaced.insert(appId).second)
            Log("the display places no window of another process: " + appId + " stays a window of its own");
    } else if (pos != plugin::kPosFree) {
        // Only a window of the process that registers is placed.
        if (s.shell->WindowOwnerPid(window) != msg.senderPid) {
            Log("window of another process named by " + appId + ": refused");
            s.shell->ShowError("GUI_INVALID_HANDLE", "");
            return false;
        }
        if (pos == plugin::kPosOwned) {
            s.shell->OwnWindow(window);
        } else {
            if (pos == plugin::kPosQuote) {
                bool taken = false;
                {
                    std::lock_guard<std::recursive_mutex> g(s.tableLock);
                    for (const auto& p : s.plugins)
                        if (p.second.DisplayPos == plugin::kPosQuote && !p.second.Instances.empty()) taken = true;
                }
                if (taken) {
                    s.shell->ShowError("PLUGIN_POS_QUOTE_NOT_ONE", "");
                    return false;
                }
            }
            const std::string caption = s.shell->WindowTitle(window).substr(0, 255);
            panel = s.shell->CreatePanel(pos, caption, appId);
            if (!panel || !s.shell->EmbedWindow(panel, window)) {
                Log("no panel at position " + std::to_string(pos) + " for " + appId + ": registration refused");
                if (panel) s.shell->RemovePanel(pos, appId);
                return false;
            }
        }
    }
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    auto it = s.plugins.find(appId);
    if (it == s.plugins.end()) return false;
    PluginInstance inst;
    inst.ReceiverWnd = sender;
    inst.PluginWnd = info.PluginWindow;
    inst.HostPanel = panel;
    inst.LastSeenMs = qm::SteadyMs();
    it->second.Instances[sender] = inst;
    it->second.DisplayPos = pos;
    UpdateManagerRow(appId);
    return true;
}

bool CPlusin::OnOrderFilterCmd(int32_t sender, uint16_t command, const char*, size_t, int32_t requestId) {
    HostState& s = S();
    if (command != PLUSIN_CMD_FILTER_ATTACH && command != PLUSIN_CMD_FILTER_DETACH) return false;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        s.filterWnd = command == PLUSIN_CMD_FILTER_ATTACH ? sender : 0;
    }
    const uint16_t reply = command == PLUSIN_CMD_FILTER_ATTACH ? PLUSIN_CMD_FILTER_ATTACH_RSP : PLUSIN_CMD_FILTER_DETACH_RSP;
    return PushMessage(sender, reply, nullptr, 0, requestId);
}

bool CPlusin::OnColorModeCmd(int32_t sender, uint16_t command, const char*, size_t, int32_t requestId) {
    HostState& s = S();
    if (command != PLUSIN_CMD_QRY_COLOR_MODE) return false;
    const int32_t mode = s.shell ? s.shell->ColorMode() : 0;
    return PushMessage(sender, PLUSIN_CMD_RSP_COLOR_MODE, &mode, sizeof mode, requestId);
}

bool CPlusin::ForwardOrderToFilter(const void* record, size_t size) {
    HostState& s = S();
    int32_t filter = 0;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        filter = s.filterWnd;
    }
    return filter != 0 && PushMessage(filter, PLUSIN_CMD_FILTER_ORDER_INSERT, record, size, 0);
}

bool CPlusin::HasWatched() {
    HostState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    if (s.filterWnd != 0 || !s.quotes.empty()) return true;
    for (const auto& p : s.plugins)
        if (!p.second.Instances.empty()) return true;
    return false;
}

void CPlusin::CheckAlive() {
    HostState& s = S();
    const int64_t now = qm::SteadyMs();
    {
        // A filter whose endpoint is gone (it may never have registered) swallows no more orders.
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        if (s.filterWnd != 0 && !qm::IsPeerWindow(s.filterWnd)) {
            Log("order filter " + std::to_string(s.filterWnd) + " cleared: its receiver is gone");
            s.filterWnd = 0;
        }
    }
    // Quote subscribers that never registered and whose endpoint is gone hold no quotes.
    std::vector<int32_t> strays;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        std::set<int32_t> receivers;
        for (const auto& q : s.quotes) receivers.insert(q.second.begin(), q.second.end());
        for (const auto& p : s.plugins)
            for (const auto& i : p.second.Instances) receivers.erase(i.first);
        strays.assign(receivers.begin(), receivers.end());
    }
    for (int32_t r : strays)
        if (!qm::IsPeerWindow(r)) DropQuoteSubscriber(r);
    struct Drop {
        int32_t receiver;
        bool live;
    };
    std::vector<Drop> drops;
    std::vector<std::pair<int, std::string>> panelsGone;
    std::vector<std::string> rowsChanged;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (auto& p : s.plugins) {
            bool dropped = false;
            for (auto it = p.second.Instances.begin(); it != p.second.Instances.end();) {
                const bool live = qm::IsPeerWindow(it->first);
                if (live && (now - it->second.LastSeenMs) / 1000 <= kSilenceLimitS) {
                    ++it;
                    continue;
                }
                drops.push_back({it->first, live});
                Log("instance " + std::to_string(it->first) + " of " + p.first + " dropped: " +
                    (live ? "silent" : "its receiver is gone"));
                if (it->first == s.filterWnd) s.filterWnd = 0;
                it = p.second.Instances.erase(it);
                dropped = true;
            }
            // The panel goes once, with the last instance.
            if (dropped && p.second.Instances.empty()) panelsGone.emplace_back(p.second.DisplayPos, p.first);
            if (dropped) rowsChanged.push_back(p.first);
        }
    }
    for (const Drop& d : drops) {
        DropQuoteSubscriber(d.receiver);
        if (d.live) qm::TerminateEndpointOwner(d.receiver);
    }
    for (const std::string& appId : rowsChanged) UpdateManagerRow(appId);
    if (s.running && s.shell)
        for (const auto& pg : panelsGone) {
            Log("panel of " + pg.second + " removed");
            s.shell->RemovePanel(pg.first, pg.second);
        }
}

CPlusin::QuoteJoin CPlusin::AddQuoteSubscriber(const std::string& instrumentId, int32_t receiver, int32_t limit) {
    HostState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    auto it = s.quotes.find(instrumentId);
    if (it != s.quotes.end()) {
        it->second.insert(receiver);
        return QuoteJoin::Joined;
    }
    // A new instrument while the table holds more than the limit: 11 pass at 10, not 12.
    if (static_cast<int64_t>(s.quotes.size()) > limit) return QuoteJoin::Full;
    s.quotes[instrumentId].insert(receiver);
    return QuoteJoin::Added;
}

bool CPlusin::RemoveQuoteSubscriber(const std::string& instrumentId, int32_t receiver) {
    HostState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    auto it = s.quotes.find(instrumentId);
    if (it == s.quotes.end()) return false;
    it->second.erase(receiver);
    if (!it->second.empty()) return false;
    s.quotes.erase(it);
    return true;
}

void CPlusin::DropQuoteSubscriber(int32_t receiver) {
    HostState& s = S();
    std::vector<std::string> emptied;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (auto it = s.quotes.begin(); it != s.quotes.end();) {
            if (it->second.erase(receiver) && it->second.empty()) {
                emptied.push_back(it->first);
                it = s.quotes.erase(it);
            } else {
                ++it;
            }
        }
    }
    IPlatformSingleSvr* svr = CurrentSvr();
    for (const std::string& id : emptied) {
        Log("quote of " + id + " unsubscribed: its last subscriber " + std::to_string(receiver) + " was dropped");
        if (svr) svr->SetSubscribeStatus(id, GID_PLUGIN_HOST, 1);
    }
}

std::vector<int32_t> CPlusin::QuoteSubscribers(const std::string& instrumentId) {
    HostState& s = S();
    std::lock_guard<std::recursive_mutex> g(s.tableLock);
    auto it = s.quotes.find(instrumentId);
    return it == s.quotes.end() ? std::vector<int32_t>() : std::vector<int32_t>(it->second.begin(), it->second.end());
}

size_t CPlusin::QuoteCount() {
    std::lock_guard<std::recursive_mutex> g(S().tableLock);
    return S().quotes.size();
}

void CPlusin::SendQuit(int32_t receiver) { Quit(receiver); }

void CPlusin::QuitAllPlugins() {
    HostState& s = S();
    std::vector<int32_t> receivers;
    {
        std::lock_guard<std::recursive_mutex> g(s.tableLock);
        for (const auto& p : s.plugins)
            for (const auto& i : p.second.Instances) receivers.push_back(i.first);
        s.plugins.clear();
        s.systemPlugins.clear();
        s.launched.clear();
    }
    for (int32_t r : receivers) Quit(r);
}

void CPlusin::SetCurrentInstrument(const std::string& instrumentId) {
    std::lock_guard<std::recursive_mutex> g(S().tableLock);
    S().currentInstrument = instrumentId;
}

std::string CPlusin::GetCurrentInstrument() {
    std::lock_guard<std::recursive_mutex> g(S().tableLock);
    return S().currentInstrument;
}

size_t CPlusin::QueuedForTest() {
    std::lock_guard<std::mutex> g(S().queueLock);
    size_t n = 0;
    for (const auto& q : S().queues) n += q.second.size();
    return n;
}

void CPlusin::SetSendLimitForTest(int32_t ms) { S().sendLimitMs = ms; }

void CPlusin::HoldSendsForTest(bool hold) {
    std::lock_guard<std::mutex> g(S().queueLock);
    S().hold = hold;
    if (S().sender.joinable()) WakeSender();
}
