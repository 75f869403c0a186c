// What every request handler of the plug-in host shares: the current service, the reply and
// failure queued to the sender, and the texts taken from requests only when they fit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

#include "shared/PluginProtocol.h"
#include "terminal/pluginhost/Plusin.h"
#include "terminal/shell/CurrentService.h"
#include "terminal/trading/ServiceProxy.h"

namespace pluginreply {

inline IPlatformSingleSvr* Service() { return CurrentSvr(); }

inline bool Reply(int32_t sender, uint16_t command, int32_t status, const void* payload, size_t size, int32_t requestId) {
    return CPlusin::PushMessage(sender, plugin::JoinCommand(command, status), payload, size, requestId);
}

inline bool Reply(int32_t sender, uint16_t command, const std::string& payload, int32_t requestId) {
    return Reply(sender, command, plugin::kStatusOk, payload.data(), payload.size(), requestId);
}

inline bool Fail(int32_t sender, uint16_t command, int32_t requestId, int32_t status = plugin::kStatusFailed) {
    return Reply(sender, command, status, nullptr, 0, requestId);
}

// A text of 1 to width bytes that fits a width-byte field with its terminator: what precedes
// its first zero. False (no reply) otherwise.
inline bool FieldText(const char* payload, size_t size, size_t width, std::string& out) {
    if (!payload || size == 0 || size > width) return false;
    const size_t n = strnlen(payload, size);
    if (n >= width) return false;
    out.assign(payload, n);
    return true;
}

// The InstrumentID of an instrument request; false when its field holds no terminator.
inline bool InstrumentOf(const char* payload, std::string& out) {
    const char* field = payload + offsetof(PluginInstrumentRequest, InstrumentID);
    const size_t n = strnlen(field, sizeof(PluginInstrumentRequest::InstrumentID));
    if (n == sizeof(PluginInstrumentRequest::InstrumentID)) return false;
    out.assign(field, n);
    return true;
}

// A zeroed field of width bytes holding at most keep characters of the text.
inline std::string Fixed(const std::string& text, size_t width, size_t keep) {
    std::string out(width, '\0');
    text.copy(&out[0], std::min({text.size(), keep, width}));
    return out;
}

} // namespace pluginreply
