// The terminal's plug-in host: the plug-in table, starting plug-in programs, their
// registration, placement and liveness, the receiving end of the protocol and the send thread
// that delivers the host-to-plug-in messages, each receiver's first in, first out, on its own
// connection, never waiting for one receiver. All members are static: one host per process, started by the main window once
// plug-ins are enabled.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "terminal/pluginhost/PluginRegistry.h"

namespace qm {
struct PeerMessage;
}

// What the host needs of the main window and of the display.
class IPluginShell {
public:
    virtual ~IPluginShell() = default;
    // The main window's endpoint (the wParam of every host message).
    virtual int32_t MainWindowHandle() = 0;
    // An OK box under "OIP_ERROR" with the text of the key; arg fills its one "%s" when given.
    virtual void ShowError(const std::string& key, const std::string& arg) = 0;
    // The create-panel and remove-panel callbacks of the docking area.
    virtual void* CreatePanel(int position, const std::string& caption, const std::string& appId) = 0;
    virtual bool RemovePanel(int position, const std::string& appId) = 0;
    // Posts the plug-in-menu-changed event with the flags.
    virtual void PluginMenuChanged(int32_t flags) = 0;
    // Windows of other processes (X11); Available false where the display cannot place them.
    virtual bool WindowsAvailable() = 0;
    virtual bool IsWindow(uint32_t window) = 0;
    virtual int32_t WindowOwnerPid(uint32_t window) = 0;
    virtual std::string WindowTitle(uint32_t window) = 0;
    virtual bool OwnWindow(uint32_t window) = 0;
    virtual bool EmbedWindow(void* panel, uint32_t window) = 0;
    // The host-panel refresh of 0x1003.
    virtual void RefreshPanel(void* panel) = 0;
    // The main window's colour flag (0xB002): 1 dark, 0 light or not picked yet.
    virtual int32_t ColorMode() { return 0; }
};

// One queued host-to-plug-in message.
struct PluginMessage {
    int32_t Target = 0;    // the plug-in's receiver endpoint
    uint32_t Command = 0;  // command word: status << 16 | command
    std::string Body;      // request id, then the payload
};

class CPlusin {
public:
    static bool Start(IPluginShell* shell);
    static void Stop();
    static bool IsRunning();
    // Every plug-in message of the main window's endpoint; 1 handled, 0 not.
    static int OnCopyData(const qm::PeerMessage& msg);
    static bool PushMessage(int32_t target, uint32_t command, const void* payload, size_t size, int32_t requestId);
    // One message to several receivers, each in its own queue.
    static bool PushMessages(const std::vector<int32_t>& targets, uint32_t command, const void* payload, size_t size,
                             int32_t requestId);
    static bool SendToPlugin(uint32_t command, size_t size, const void* data, int32_t pluginWnd = 0);
    // To the instance embedded in the host panel (the quote area's container).
    static bool SendToPanel(uint32_t command, size_t size, const void* data, void* panel);

    // The registry.
    static void LoadPlugins();
    static bool RegisterPluginFile(const std::string& exePath, bool notifyMenu);
    static void SaveUserPlugins();
    static bool UnregisterPlugin(const std::string& appId);
    static bool GetPluginInfo(const std::string& appId, PluginInfo& out);
    static void GetMenuPlugins(int32_t mask, std::vector<std::string>& out);
    static void ShowManager(void* parent);
    // Every filed APPID, in order.
    static std::vector<std::string> AllPlugins();
    // The open manager dialog's row update (none: no dialog open).
    static void SetManagerRows(std::function<void(const std::string&, const PluginInfo&)> update);

    // Launch, registration, placement and liveness.
    static void StartPlugin(const std::string& appId);
    static int32_t LaunchPlugin(const std::string& argument, const std::string& exePath);
    static void OnSessionCmd(const qm::PeerMessage& msg, uint16_t command, const char* payload, size_t size,
                             int32_t requestId);
    static bool OnRegister(const char* record, size_t size, const qm::PeerMessage& msg);

    // Request handlers, one per family, called by the dispatcher with the sender's receiver
    // endpoint: true when a reply was queued.
    static bool OnAccountCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnInstrumentCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnOrderQueryCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnPositionCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnExchangeCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnQuoteCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnTradeCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnSettingCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool OnColorModeCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);

    // The quote table: instrument -> receivers that subscribed it.
    enum class QuoteJoin { Added, Joined, Full };
    // Adds the receiver to the instrument's set; a new instrument only while the table holds
    // no more than limit instruments.
    static QuoteJoin AddQuoteSubscriber(const std::string& instrumentId, int32_t receiver, int32_t limit);
    // Takes the receiver out of the instrument's set: true when the set became empty (the
    // instrument left the table).
    static bool RemoveQuoteSubscriber(const std::string& instrumentId, int32_t receiver);
    // Takes the receiver out of every set and unsubscribes, at the service, the instruments
    // left without subscribers.
    static void DropQuoteSubscriber(int32_t receiver);
    static std::vector<int32_t> QuoteSubscribers(const std::string& instrumentId);
    static size_t QuoteCount();

    // The order filter (0xA001 attaches the sender, 0xA003 detaches whoever it is) and the
    // forward of a 0x8001 record to it (false: no filter attached).
    static bool OnOrderFilterCmd(int32_t sender, uint16_t command, const char* payload, size_t size, int32_t requestId);
    static bool ForwardOrderToFilter(const void* record, size_t size);

    // The business events pushed to plug-ins: subscribed at Start, ended at Stop (nothing
    // without a service).
    static void SubscribeBusinessData();
    static void UnsubscribeBusinessData();
    // The callback of those subscriptions (data-center thread): checks the package and queues.
    static int OnBusinessPackage(int32_t gid, char* package);
    // The receiver of every recorded instance of every filed plug-in, in APPID order.
    static std::vector<int32_t> InstanceReceivers();
    static void CheckAlive();
    // True while an instance, a quote subscriber or the order filter is there for CheckAlive to watch.
    static bool HasWatched();
    static void SendQuit(int32_t receiver);
    static void QuitAllPlugins();

    // The instrument the user last selected (quotation grid, option board, order entry).
    static void SetCurrentInstrument(const std::string& instrumentId);
    static std::string GetCurrentInstrument();

    // Tests: the messages still queued, and the sends held back (false: they go).
    static size_t QueuedForTest();
    static void HoldSendsForTest(bool hold);
    // Tests: how long a receiver may take nothing before its waiting messages are dropped (0: the protocol's 10 s).
    static void SetSendLimitForTest(int32_t ms);
};
