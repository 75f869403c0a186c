/*
 * Copies debug text to stderr with plain write calls when the environment asks for it, resuming
 * after interruptions and short writes and dropping the rest on other errors.
 */
#include "platform/win/DebugOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

void OutputDebugString(const char* text) {
    const char* on = std::getenv("QM_DEBUG_OUTPUT");
    if (!text || !on || !*on || std::strcmp(on, "0") == 0)
        return;
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}
