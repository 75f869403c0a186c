/*
 * Orders two fixed-width key texts by length first and by bytes second.
 */
#include "terminal/trading/PlatformStru_KeyText.h"

#include <cstring>

int CompareFixedString(const char* a, const char* b, int width) {
    auto length = [width](const char* s) {
        if (!s) return 0;
        int i = 0;
        while (i < width && s[i] == ' ') ++i;
        int n = 0;
        while (i + n < width && s[i + n] != '\0') ++n;
        return n;
    };
    const int la = length(a);
    const int lb = length(b);
    if (la != lb) return la < lb ? -1 : 1;
    // Two empty or null texts are equal; leaving here also keeps a null pointer out of memcmp.
    if (la == 0) return 0;
    const int c = std::memcmp(a, b, static_cast<size_t>(la));
    return (c > 0) - (c < 0);
}
