/*
 * Converts between IPv4 endpoints and text. Host names go to the system resolver, while text made
 * of digits, blanks and three dots is parsed directly.
 */
#include "terminal/util/SockAddr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

std::string AddrToText(const SockAddr& addr)
{
    in_addr in{};
    in.s_addr = addr.IP;
    char ip[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &in, ip, sizeof ip);
    char buf[63];
    std::snprintf(buf, sizeof buf, "%s:%d", ip, static_cast<int>(addr.Port));
    return buf;
}

SockAddr ParseHttpHostAddr(const char* host)
{
    SockAddr result(0, 80);
    if (!host || !*host) return result;
    int dots = 0;
    bool dotted = true;
    for (const char* p = host; *p; ++p) {
        if (*p == '.')
            ++dots;
        else if (!((*p >= '0' && *p <= '9') || *p == ' ' || *p == '\t'))
            dotted = false;
    }
    if (dotted && dots == 3) {
        char buf[64];
        size_t n = 0;
        // Blanks are dropped, as inet_pton rejects them; n + 1 keeps room for the terminator.
        for (const char* p = host; *p && n + 1 < sizeof buf; ++p)
            if (*p != ' ' && *p != '\t') buf[n++] = *p;
        buf[n] = '\0';
        in_addr in{};
        if (inet_pton(AF_INET, buf, &in) == 1) result.IP = in.s_addr;
        return result;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) == 0 && res) {
        for (addrinfo* ai = res; ai; ai = ai->ai_next) {
            if (ai->ai_family == AF_INET) {
                // s_addr is already in network order, as SockAddr::IP expects, so no conversion is
                // made.
                result.IP = reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
                break;
            }
        }
        freeaddrinfo(res);
    }
    return result;
}
