#include "terminal/pluginhost/Plusin.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/desktop/PeerWindows.h"
#include "platform/win/Clock.h"
#include "platform/win/ProcessLaunch.h"
#include "shared/PluginProtocol.h"
#include "terminal/config/ProgramPaths.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/shell/ModuleWindows.h"
#include "terminal/trading/ServiceProxy.h"

namespace {

constexpr int64_t kSilenceLimitS = 120;
// A send lane with nothing to send for this long ends its thread; the next message starts one.
constexpr int64_t kLaneIdleMs = 10000;
// Messages a lane writes at most in one go.
constexpr size_t kLaneBatch = 64;

// The messages of one receiver in the order they were queued, sent by the lane's own thread
// on its own connection without waiting for each answer: a push to several plug-ins goes out
// to all of them at once, and a plug-in slow to take its messages holds no other back.
struct SendLane {
    std::mutex lock;  // the queue and the stop mark; taken after the table of lanes
    std::deque<PluginMessage> queue;
    bool stop = false;
    std::thread thread;
};

struct HostState {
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
    // The send lanes by receiver, under their lock.
    std::mutex queueLock;
    std::map<int32_t, std::shared_ptr<SendLane>> lanes;
    bool stopSending = true;
    std::atomic<bool> hold{false};
    // Counted up whenever lanes have work: every idle lane waits on it, and one wake-up call
    // wakes them all, so the pushing thread is not taken off its processor between lanes.
    std::atomic<uint32_t> laneWake{0};
    std::atomic<int32_t> sendLimitMs{0};  // 0: the protocol's limit
    // The open manager dialog's row update (GUI thread).
    std::function<void(const std::string&, const PluginInfo&)> managerRows;
    // Plug-ins whose window placement was left to the receiver check (logged once each).
    std::set<std::string> notPlaced;
};

HostState& S() {
    static HostState s;
    return s;
}

void Log(const std::string& text) { std::fprintf(stderr, "plug-in host: %s\n", text.c_str()); }

// Waits at most ms for the lanes' wake-up count to move on from seen.
void WaitForLaneWork(std::atomic<uint32_t>& word, uint32_t seen, int64_t ms) {
    const timespec limit{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &limit, nullptr, 0);
}

void WakeLanes() {
    std::atomic<uint32_t>& word = S().laneWake;
    word.fetch_add(1);
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

int64_t LaneNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SendThreadFunc(int32_t target, std::shared_ptr<SendLane> lane) {
    HostState& s = S();
    qm::PreferQuickWakeUps();
    const int32_t main = s.mainWnd;
    qm::PeerPoster poster(target);
    std::vector<PluginMessage> batch;
    std::vector<qm::PeerPoster::Frame> frames;
    int64_t busy = LaneNowMs();
    for (;;) {
        // The count is read before the queue: work queued after this read moves it on.
        const uint32_t seen = s.laneWake.load();
        batch.clear();
        {
            std::lock_guard<std::mutex> g(lane->lock);
            if (lane->stop) return;  // Stop joins the thread
            while (!lane->queue.empty() && !s.hold && batch.size() < kLaneBatch) {
                batch.push_back(std::move(lane->queue.front()));
                lane->queue.pop_front();
            }
        }
        if (!batch.empty()) {
            // What has queued meanwhile goes in one write.
            frames.clear();
            for (const PluginMessage& m : batch) {
                qm::PeerPoster::Frame f;
                f.message = qm::PEER_WM_COPYDATA;
                f.wParam = static_cast<uint64_t>(main);
                f.dwData = m.Command;
                f.data = m.Body.data();
                f.size = static_cast<uint32_t>(m.Body.size());
                frames.push_back(f);
            }
            const int32_t limit = s.sendLimitMs > 0 ? s.sendLimitMs.load() : qm::kPeerSendLimitMs;
            const qm::PeerSend sent = poster.Post(frames.data(), frames.size(), limit);
            if (sent == qm::PeerSend::TimedOut)
                Log("receiver " + std::to_string(target) + " took nothing for " + std::to_string(limit) +
                    " ms: up to " + std::to_string(frames.size()) + " messages lost");
            busy = LaneNowMs();
            continue;
        }
        const int64_t idle = LaneNowMs() - busy;
        if (idle >= kLaneIdleMs && poster.Unanswered() > 0) {
            // The receiver has not taken all it was sent: the connection stays for it.
            busy = LaneNowMs();
            continue;
        }
        if (idle >= kLaneIdleMs) {
            // Idle: the lane leaves the table and its thread ends by itself (the table's lock
            // first, as everywhere).
            std::lock_guard<std::mutex> table(s.queueLock);
            std::lock_guard<std::mutex> g(lane->lock);
            if (lane->stop) return;
            if (!lane->queue.empty()) {  // held back: not idle
                busy = LaneNowMs();
                continue;
            }
            auto it = s.lanes.find(target);
            if (it != s.lanes.end() && it->second == lane) s.lanes.erase(it);
            lane->thread.detach();
            return;
        }
        WaitForLaneWork(s.laneWake, seen, kLaneIdleMs - idle);
    }
}

std::string ProgramDirFile(const char* name) {
    std::string path = name;
    PrependProgramDir(path);
    return path;
}

// The lines of a list file: CR LF or LF, blanks kept but empty lines left out.
std::vector<std::string> ReadListFile(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream f(path, std::ios::binary);
    std::string line;
    while (f && std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 4096) continue;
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
    {
        std::lock_guard<std::mutex> g(s.queueLock);
        s.stopSending = false;
    }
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
    std::map<int32_t, std::shared_ptr<SendLane>> lanes;
    {
        std::lock_guard<std::mutex> g(s.queueLock);
        s.stopSending = true;
        lanes.swap(s.lanes);
        for (auto& l : lanes) {
            std::lock_guard<std::mutex> lg(l.second->lock);
            l.second->stop = true;
        }
    }
    WakeLanes();
    for (auto& l : lanes)
        if (l.second->thread.joinable()) l.second->thread.join();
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
    // Every lane gets its copy before any is woken: the caller (the data center's thread for
    // quotes) is done before the lanes run.
    {
        std::lock_guard<std::mutex> g(s.queueLock);
        if (s.stopSending) return false;
        for (int32_t target : targets) {
            std::shared_ptr<SendLane>& slot = s.lanes[target];
            if (!slot) {
                slot = std::make_shared<SendLane>();
                slot->thread = std::thread(SendThreadFunc, target, slot);
            }
            PluginMessage m;
            m.Target = target;
            m.Command = command;
            m.Body = body;
            {
                std::lock_guard<std::mutex> lg(slot->lock);
                slot->queue.push_back(std::move(m));
            }
        }
    }
    WakeLanes();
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

void CPlusin::LoadPlugins() {
    HostState& s = S();
    for (const std::string& line : ReadListFile(ProgramDirFile("system.plugin"))) {
        const std::string path = ProgramDirFile("plugin/") + line;
        if (RegisterPluginFile(path, false)) {
            std::lock_guard<std::recursive_mutex> g(s.tableLock);
            s.systemPlugins.insert(path);
        }
    }
    for (const std::string& line : ReadListFile(ProgramDirFile("user.plugin"))) RegisterPluginFile(line, false);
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
        if (s.shell) s.shell->ShowError("GUI_LOAD_FAILED", xml);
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
    std::ofstream f(ProgramDirFile("user.plugin"), std::ios::binary | std::ios::trunc);
    f << text;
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
    if (pid == -1 && s.shell) s.shell->ShowError("GUI_LOAD_FAILED", exePath);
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
    for (const auto& l : S().lanes) {
        std::lock_guard<std::mutex> lg(l.second->lock);
        n += l.second->queue.size();
    }
    return n;
}

void CPlusin::SetSendLimitForTest(int32_t ms) { S().sendLimitMs = ms; }

void CPlusin::HoldSendsForTest(bool hold) {
    std::lock_guard<std::mutex> g(S().queueLock);
    S().hold = hold;
    WakeLanes();
}
