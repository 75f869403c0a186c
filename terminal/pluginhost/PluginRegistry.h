// The records of the plug-in table and the descriptor file beside each plug-in program.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// Menu flags of a plug-in.
constexpr int32_t kPluginMenuMain = 1;
constexpr int32_t kPluginMenuQuote = 2;

// One running instance, keyed by its receiver endpoint.
struct PluginInstance {
    int32_t ReceiverWnd = 0;
    int32_t PluginWnd = 0;     // X window id of the plug-in's window
    void* HostPanel = nullptr;  // the panel it is embedded in, or none
    int64_t LastSeenMs = 0;    // steady clock of its registration or last heartbeat
};

// One registered plug-in.
struct PluginInfo {
    int32_t DisplayPos = 0;
    std::string ExePath;
    bool MultiInstance = false;
    bool NeedCurrentInstrumentID = false;
    int32_t MenuFlags = 0;
    std::string MenuName;
    std::string Summary;
    std::string Description;
    std::map<int32_t, PluginInstance> Instances;
};

// The contents of a descriptor file.
struct PluginDescriptor {
    std::string APPID;
    int32_t MenuFlags = 0;
    bool StartWhenRegist = false;
    bool MultiInstance = false;
    bool NeedCurrentInstrumentID = false;
    std::string MenuName;
    std::string Summary;
    std::string Description;
};

// The descriptor's path: every ".exe" of the program's path replaced by ".xml", or ".xml"
// appended to a path without ".exe" (programs here have no suffix).
std::string DescriptorPathOf(const std::string& exePath);
// Menu flags of a "MenuPosition" text: comma-separated pieces compared exactly.
int32_t ParseMenuPosition(const std::string& text);
// Reads a descriptor file; false when it is missing, unreadable, no XML or lacks a required key.
bool ReadPluginDescriptor(const std::string& path, PluginDescriptor& out);
