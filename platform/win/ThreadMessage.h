// Stand-in for Win32 thread message queues (PostThreadMessage / GetMessage).
// A thread owns a queue from CreateMessageQueue (or its first GetMessage) until it exits;
// posting to a thread without a queue fails, as it does on Windows.
#pragma once
#include <cstdint>

namespace qm {

constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_USER = 0x0400;

// Most messages one queue holds; a post beyond that fails.
constexpr int32_t kMaxThreadMessages = 10000;

struct MSG {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Id of the calling thread: never 0, unique for the life of the process.
uint32_t GetCurrentThreadId();

// Gives the calling thread its queue (no effect when it has one).
void CreateMessageQueue();

// Appends a message to the queue of thread `threadId`; false when that thread has no queue
// or its queue is full.
bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Waits for the next message of the calling thread. Returns false for WM_QUIT, else true.
bool GetMessage(MSG* msg);

// As GetMessage, waiting at most timeoutMs (real time): 1 a message, 0 WM_QUIT, -1 none came.
int GetMessageTimeout(MSG* msg, int32_t timeoutMs);

} // namespace qm
