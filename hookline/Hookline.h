// Hookline: the plug-in's end of the link with the terminal. A plug-in takes the one instance,
// initialises it with its registered name, its receive callback and the terminal's window
// handle (its command line's first argument), starts it (which registers the plug-in), sends
// requests with Send and gets replies and pushes through the callback on a thread of the
// library's own (the one that reads them), one at a time, in arrival order. The commands and records are those of
// shared/PluginProtocol.h.
#pragma once
#include <cstdint>

#define HOOKLINE_API __attribute__((visibility("default")))

// command and status (the two halves of the command word), the payload after the request id
// (null and 0 when the message carries only the id), and the request id. The result is ignored.
typedef int (*HooklineReceive)(int command, int status, const void* payload, int length, int requestId);

class HOOKLINE_API Hookline {
public:
    Hookline() = default;
    Hookline(const Hookline&) = default;
    Hookline& operator=(const Hookline&) = default;
    virtual ~Hookline() = default;

    // Stores the texts (at most 98 characters each, longer ones are cut), opens the receiver
    // endpoint and starts the heartbeat on the calling thread. Null texts: nothing happens.
    virtual void Init(const char* name, const char* secondText, HooklineReceive receive, int32_t hostWindow,
                      int displayPos, int32_t pluginWindow) = 0;
    // Starts the callbacks and sends the registration; false before Init or when the
    // terminal's window is gone.
    virtual bool Start() = 0;
    // Sends the command's low 16 bits with the request id and the payload to the terminal and
    // waits at most 10 s for it to be handled; true when it was. False at once for a length the
    // link does not carry (more than 64 KiB with the request id) or a length without a payload.
    virtual bool Send(int command, const void* payload, int length, int requestId) = 0;
    // Stops the callbacks: waits at most 2 s for one still running (none from inside one).
    virtual void Stop() = 0;

    static Hookline* GetInstance();
    static void DestroyInstance();
};

// The library's version, 1.0.0.1.
HOOKLINE_API uint32_t GetModuleVersion();
