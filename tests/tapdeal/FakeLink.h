// A link with the terminal that keeps what the plug-in sends.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "hookline/Hookline.h"
#include "shared/PlatformRecords.h"
#include "shared/PluginProtocol.h"

// Send copies each payload's bytes into a list instead of transmitting them, and Start and Send
// report success unconditionally. A test then reads back what was sent, as bare command numbers or
// as decoded order records. Entries stay in call order until Clear.
class FakeLink : public Hookline {
public:
    struct Sent {
        int command;
        std::string payload;
        int requestId;
    };
    void Init(const char*, const char*, HooklineReceive, int32_t, int, int32_t) override {}
    bool Start() override { return true; }
    bool Send(int command, const void* payload, int length, int requestId) override {
        sent.push_back({command, payload ? std::string(static_cast<const char*>(payload), length) : std::string(),
                        requestId});
        return true;
    }
    void Stop() override {}
    void Clear() { sent.clear(); }
    std::vector<int> Commands() const {
        std::vector<int> out;
        for (const Sent& s : sent) out.push_back(s.command);
        return out;
    }
    std::vector<PlatformStru_InputOrder> Orders() const {
        std::vector<PlatformStru_InputOrder> out;
        // An order insert whose payload differs in size from the struct is left out here, though
        // Commands still lists it.
        for (const Sent& s : sent)
            if (s.command == PLUSIN_CMD_ORDER_INSERT && s.payload.size() == sizeof(PlatformStru_InputOrder)) {
                PlatformStru_InputOrder o;
                // Copied because the string's bytes promise no alignment for the struct.
                std::memcpy(&o, s.payload.data(), sizeof o);
                out.push_back(o);
            }
        return out;
    }
    std::vector<Sent> sent;
};
