/*
 * Fetches one web page over a TCP client and turns it into a map from key to instrument ids.
 * FetchMainInstruments clears the old result, decides whether to download and creates the client;
 * the connect callback sends the request, and the data callback gathers bytes until the answer is
 * whole, parses it and sets the done flag. A caller may poll that flag, and ends the fetch with
 * StopMainInstrumentsFetch, which deletes the client and hands over the map. The state is shared
 * at file level, so one download runs at a time and a second start does nothing until the first is
 * stopped.
 */
#include "terminal/app/MainInstruments.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <utility>

#include "terminal/util/MyXML.h"
#include "terminal/util/SocketBase.h"
#include "terminal/util/TcpClientWorker.h"
#include "terminal/util/Tools.h"

namespace {

// "我的合约" in GBK, the encoding of the group files.
const char* const kMyGroupGbk = "\xCE\xD2\xB5\xC4\xBA\xCF\xD4\xBC";

CTcpClientWorker* g_client = nullptr;
// Held while the client is made and stored: it may connect before the constructor returns.
std::mutex g_clientLock;
std::string g_host;
std::string g_response;
MainInstrumentMap g_map;
std::atomic<bool> g_done{false};

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n";
    const size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

} // namespace

std::string MainInstrumentsRequest(const std::string& host) {
    return "GET /maininstruments.htm HTTP/1.1\r\n"
           "Accept: text/html,*/*\r\n"
           "Accept-Language: zh-cn\r\n"
           "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n"
           "Accept-Encoding: identity\r\n"
           "Host: " +
           host + "\r\n\r\n";
}

// Groups and their entries are compared by position, so the same content in another order counts
// as different. A file that is not valid also gives false, and an unforced fetch is then not
// started.
bool IsInstrumentGroupUpdateNeeded(const std::string& backupFile, const std::string& groupFile) {
    CMyXML backup(backupFile.c_str(), true, false);
    CMyXML groups(groupFile.c_str(), true, false);
    if (!backup.IsValid() || !groups.IsValid()) return false;
    std::vector<CMyXML> a, b;
    backup.GetChildNodes(a, nullptr, nullptr);
    groups.GetChildNodes(b, nullptr, nullptr);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Whatever this group holds is left out of the comparison, but the group still counts in
        // the size check above.
        if (b[i].GetAttrStr("name", nullptr) == kMyGroupGbk) continue;
        if (a[i].GetAttrStr("name", nullptr) != b[i].GetAttrStr("name", nullptr) ||
            a[i].GetAttrStr("id", nullptr) != b[i].GetAttrStr("id", nullptr))
            return false;
        std::vector<CMyXML> ia, ib;
        a[i].GetChildNodes(ia, nullptr, nullptr);
        b[i].GetChildNodes(ib, nullptr, nullptr);
        if (ia.size() != ib.size()) return false;
        for (size_t k = 0; k < ia.size(); ++k)
            if (ia[k].GetAttributes() != ib[k].GetAttributes()) return false;
    }
    return true;
}

bool ParseHttpHostAddr(const std::string& host, uint32_t& ip, uint16_t& port) {
    std::string name = host;
    port = 80;
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
        // For "h:8080" the port is 8080; "h:0", "h:70000" and "h:abc" keep 80.
        const int p = std::atoi(name.c_str() + colon + 1);
        if (p > 0 && p < 65536) port = static_cast<uint16_t>(p);
        name.resize(colon);
    }
    ip = 0;
    if (name.empty()) return false;
    uint32_t addrs[1] = {0};
    if (ResolveHostAddrs(name.c_str(), 1, addrs) < 1) return false;
    ip = addrs[0];
    return ip != 0;
}

void ParseMainInstrumentsBody(const std::string& body, MainInstrumentMap& map) {
    size_t start = 0;
    // The last line may lack its CRLF: for "X:a;b" end is 5 and start becomes 7, past the size,
    // which ends the loop.
    while (start <= body.size()) {
        size_t end = body.find("\r\n", start);
        if (end == std::string::npos) end = body.size();
        const std::string line = body.substr(start, end - start);
        start = end + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string key = TrimBlanks(line.substr(0, colon));
        const std::string value = TrimBlanks(line.substr(colon + 1));
        if (key.empty() || value.empty()) continue;
        std::vector<std::string> ids;
        SplitString(ids, value.c_str(), ';', 0, false, true, false);
        // A key that comes twice keeps the ids of its last line.
        map[key] = ids;
    }
}

void OnMainInstrumentsConnected() {
    std::lock_guard<std::mutex> g(g_clientLock);
    if (!g_client) return;
    // A new connection starts a new answer.
    g_response.clear();
    const std::string request = MainInstrumentsRequest(g_host);
    g_client->SendData(request.data(), static_cast<int32_t>(request.size()));
}

void OnMainInstrumentsData(const char* data, int32_t count) {
    if (g_done || !data || count <= 0) return;
    g_response.append(data, static_cast<size_t>(count));
    const size_t h = g_response.find("\r\n\r\n");
    if (h == std::string::npos) return;
    const size_t cl = g_response.find("Content-Length:");
    // The length must stand in the header, not in the body; without it the answer does not count
    // as complete.
    if (cl == std::string::npos || cl >= h + 4) return;
    size_t p = cl + std::strlen("Content-Length:");
    while (p < g_response.size() && (g_response[p] == ' ' || g_response[p] == '\t')) ++p;
    const long n = std::atol(g_response.c_str() + p);
    // With the blank line found at h = 50 and a length of 20, parsing waits until 74 bytes have
    // arrived.
    if (n < 0 || g_response.size() - h - 4 < static_cast<size_t>(n)) return;
    ParseMainInstrumentsBody(g_response.substr(h + 4), g_map);
    // Set after the map is filled, since a reader that sees the flag goes on to copy the map.
    g_done = true;
}

namespace {
void RcvCB(const char* data, int32_t len, const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t) {
    OnMainInstrumentsData(data, len);
}
void ConnCB(const SockAddr*, const SockAddr*, int32_t, int32_t, int32_t) { OnMainInstrumentsConnected(); }
} // namespace

void FetchMainInstruments(const std::string& url, const std::string& groupFile, const std::string& backupFile,
                          bool force) {
    InitWinSock();
    if (g_client) return;
    g_done = false;
    g_map.clear();
    if (!force && !IsInstrumentGroupUpdateNeeded(backupFile, groupFile)) return;
    std::string rest = url;
    if (rest.compare(0, 7, "http://") == 0) rest.erase(0, 7);
    const std::string host = TrimBlanks(rest.substr(0, rest.find('/')));
    uint32_t ip = 0;
    uint16_t port = 80;
    ParseHttpHostAddr(host, ip, port);
    // The connect callback builds its request from g_host, so it is stored before the client
    // exists.
    g_host = host;
    g_response.clear();
    if (host.empty()) return;
    std::lock_guard<std::mutex> g(g_clientLock);
    g_client = new CTcpClientWorker(RcvCB, nullptr, nullptr, ConnCB, nullptr, nullptr, 0xA0000, 0xA0000, 60, 0, 0, 0,
                                    ip, port);
}

bool IsMainInstrumentsFetchDone() { return g_done; }

bool StopMainInstrumentsFetch(MainInstrumentMap& out) {
    CTcpClientWorker* client = nullptr;
    {
        std::lock_guard<std::mutex> g(g_clientLock);
        std::swap(client, g_client);
    }
    // Deleted after the lock is released: a connect callback still running can then take the lock,
    // find no client and return.
    delete client;
    if (g_done) {
        if (&out != &g_map) out = g_map;
        return true;
    }
    out.clear();
    return false;
}

