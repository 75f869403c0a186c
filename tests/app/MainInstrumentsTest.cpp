// The main-instrument download against a loopback web server, the page parsing and the
// comparison of the group file with its backup.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Clock.h"
#include "terminal/app/MainInstruments.h"
#include "tests/app/UpdateServerKit.h"

using qmtest::WaitUntil;

namespace {

// One scripted answer per connection: each string is sent as one piece after the request
// arrived, "wait" pauses until Release() is called, "close" ends the connection.
class WebServer {
public:
    // The port is known before the thread starts, because ListenOnLoopback fills m_port first, so
    // Url() can be used as soon as the constructor returns.
    explicit WebServer(std::vector<std::vector<std::string>> script) : m_script(std::move(script)) {
        m_listen = qmtest::ListenOnLoopback(8, &m_port);
        m_thread = std::thread([this] { Run(); });
    }
    // Each waiting loop in Run() checks m_stop, so the join ends even when a script still sits in
    // "wait". The listening socket is closed only after the join, so that the thread never accepts
    // on a closed descriptor.
    ~WebServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    // The path is deliberately arbitrary: RequestAndAnswerInTwoParts expects a request for
    // /maininstruments.htm, so only the host and the port of this address reach the wire.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/any/path"; }
    // Returns a copy taken under the lock, since Run() may append while the test thread looks at
    // the list.
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_requests;
    }
    int Connections() const { return m_connections; }
    // Stays in force for the life of the server: m_released is never set back, so later "wait"
    // pieces pass at once.
    void Release() { m_released = true; }

private:
    // Serves one connection at a time: the next one is accepted only after the current one was
    // closed, which keeps the order of the script equal to the order of the connections.
    void Run() {
        while (!m_stop) {
            const int fd = qmtest::AcceptWithinWait(m_listen);
            if (fd < 0) continue;
            // The count rises on accept, before the request is read, so Connections() can be ahead
            // of Requests(). The first connection takes m_script[0]; one beyond the script gets no
            // pieces and is held open unanswered.
            const size_t n = static_cast<size_t>(m_connections++);
            std::string request;
            char buf[2048];
            // Reads up to the blank line that ends the request head. The poll of 20 ms keeps the
            // loop from blocking in recv, so m_stop is noticed.
            while (!m_stop && request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
                if (r <= 0) break;
                request.append(buf, static_cast<size_t>(r));
            }
            {
                std::lock_guard<std::mutex> g(m_mutex);
                // A request is recorded even if the client left before its head was complete, so a
                // test that needs the whole text compares it.
                m_requests.push_back(request);
            }
            const std::vector<std::string> pieces = n < m_script.size() ? m_script[n] : std::vector<std::string>();
            for (const std::string& piece : pieces) {
                if (piece == "wait") {
                    while (!m_stop && !m_released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                } else if (piece == "close") {
                    // Leaves only the loop over the pieces. The descriptor is then closed at once
                    // because the hold-open loop below tests for "close" as the last piece, so it
                    // has to stand last in a script.
                    break;
                } else {
                    ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                }
            }
            // Stays open until the client goes or the server ends.
            while (!m_stop && (pieces.empty() || pieces.back() != "close")) {
                pollfd q{fd, POLLIN, 0};
                // Further bytes from the client are read and dropped; a result of 0 (closed) or
                // below (error) ends the connection.
                if (::poll(&q, 1, 20) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) break;
            }
            ::close(fd);
        }
    }

    std::vector<std::vector<std::string>> m_script;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    // Started in the constructor body, after every member it uses has been initialised.
    std::thread m_thread;
};

// The length is computed from the body, so this is a complete answer; the unfinished ones are
// written out by hand in their tests.
std::string Answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// "我的合约" in GBK.
const char* const kMyGroup = "\xCE\xD2\xB5\xC4\xBA\xCF\xD4\xBC";

std::string GroupFile(const std::vector<std::string>& groups) {
    std::string x = "<InstrumentGroup>";
    for (const std::string& g : groups) x += g;
    return x + "</InstrumentGroup>";
}

// Name and ids go in unescaped, so callers must not pass XML special characters. The name is
// copied byte for byte, which lets kMyGroup stay GBK.
std::string Group(const std::string& name, const std::string& id, const std::vector<std::string>& ids) {
    std::string x = "<Group name=\"" + name + "\" id=\"" + id + "\">";
    for (const std::string& i : ids) x += "<Instrument id=\"" + i + "\"/>";
    return x + "</Group>";
}

struct Files {
    // Has to stay the first member: the two paths are built from it, and members are initialised
    // in the order of declaration.
    std::string dir = qmtest::MakeTempDir() + "/";
    std::string group = dir + "InstrumentGroup.xml";
    std::string backup = dir + "InstrumentGroupBak.xml";
};

} // namespace

TEST(MainInstruments, PageBodyParsing) {
    struct Case {
        const char* what;
        std::string body;
        MainInstrumentMap expected;
    } cases[] = {
        {"two exchanges, trailing semicolon", "CZCE:SR409;CF409\r\nDCE:m1409;y1409;",
         {{"CZCE", {"SR409", "CF409"}}, {"DCE", {"m1409", "y1409", ""}}}},
        {"blanks around trimmed, inside kept", " \tSHFE : cu1408; al1408 \r\n", {{"SHFE", {"cu1408", " al1408"}}}},
        {"lines without colon or value skipped", "no colon here\r\nDCE:\r\n:m1409\r\nINE:sc2409", {{"INE", {"sc2409"}}}},
        {"a later line replaces", "DCE:a\r\nDCE:b;c", {{"DCE", {"b", "c"}}}},
        {"empty body", "", {}},
    };
    for (const Case& c : cases) {
        MainInstrumentMap map;
        // A trailing semicolon yields an empty last instrument, so "m1409;y1409;" gives three
        // entries and not two.
        ParseMainInstrumentsBody(c.body, map);
        EXPECT_EQ(c.expected, map) << c.what;
    }
}

TEST(MainInstruments, GroupFileComparedWithItsBackup) {
    const std::string base = Group("DCE", "1", {"m1409", "y1409"});
    struct Case {
        const char* what;
        std::string group;
        std::string backup;
        bool equal;
    } cases[] = {
        {"same groups", GroupFile({base}), GroupFile({base}), true},
        {"only my own group differs", GroupFile({base, Group(kMyGroup, "9", {"a", "b"})}),
         GroupFile({base, Group(kMyGroup, "9", {"c"})}), true},
        {"another name", GroupFile({Group("DCE2", "1", {"m1409", "y1409"})}), GroupFile({base}), false},
        {"another id", GroupFile({Group("DCE", "2", {"m1409", "y1409"})}), GroupFile({base}), false},
        {"one instrument more", GroupFile({Group("DCE", "1", {"m1409", "y1409", "c1409"})}), GroupFile({base}),
         false},
        {"one group more", GroupFile({base, base}), GroupFile({base}), false},
        {"backup missing", GroupFile({base}), "", false},
    };
    for (const Case& c : cases) {
        Files f;
        qmtest::WriteFileBytes(f.group, c.group);
        // An empty text stands for a backup that does not exist: the file is not created at all.
        if (!c.backup.empty()) qmtest::WriteFileBytes(f.backup, c.backup);
        // True means that the two files agree. The group named kMyGroup is left out of the
        // comparison, while a different name, id or number of instruments or groups gives false,
        // as does a missing backup.
        EXPECT_EQ(c.equal, IsInstrumentGroupUpdateNeeded(f.backup, f.group)) << c.what;
    }
}

TEST(MainInstruments, DownloadRunsOnlyWhenForcedOrTheGroupsAreUnchanged) {
    const std::string same = GroupFile({Group("DCE", "1", {"m1409"})});
    struct Case {
        const char* what;
        bool changed;
        bool force;
        bool fetched;
    } cases[] = {
        {"equal backup", false, false, true},
        {"changed groups", true, false, false},
        {"changed groups, forced", true, true, true},
    };
    for (const Case& c : cases) {
        Files f;
        qmtest::WriteFileBytes(f.group, c.changed ? GroupFile({Group("DCE", "1", {"m1501"})}) : same);
        qmtest::WriteFileBytes(f.backup, same);
        WebServer server({{Answer("DCE:m1409")}});
        // Without force the download depends on the comparison of the two files: equal files start
        // it, changed ones do not. Force starts it in spite of a change.
        FetchMainInstruments(server.Url(), f.group, f.backup, c.force);
        if (c.fetched) {
            EXPECT_TRUE(WaitUntil([] { return IsMainInstrumentsFetchDone(); })) << c.what;
        }
        // The old entry shows that stopping replaces the map: it is gone after a fetch, and also
        // when nothing was fetched.
        MainInstrumentMap map = {{"old", {"x"}}};
        EXPECT_EQ(c.fetched, StopMainInstrumentsFetch(map)) << c.what;
        EXPECT_EQ(c.fetched ? MainInstrumentMap({{"DCE", {"m1409"}}}) : MainInstrumentMap(), map) << c.what;
        EXPECT_EQ(c.fetched ? 1 : 0, server.Connections()) << c.what;
    }
}

TEST(MainInstruments, RequestAndAnswerInTwoParts) {
    Files f;
    // The two lines take 16 + 2 + 16 = 34 bytes, so 86 blanks fill the body to the announced 120.
    // They are trimmed in parsing, which leaves an empty instrument after the last semicolon.
    const std::string body = "CZCE:SR409;CF409\r\nDCE:m1409;y1409;" + std::string(120 - 34, ' ');
    ASSERT_EQ(120u, body.size());
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 120\r\n\r\n";
    // The head and 50 bytes go out first; the other 70 are held back until Release().
    WebServer server({{head + body.substr(0, 50), "wait", body.substr(50)}});
    FetchMainInstruments(server.Url(), f.group, f.backup, true);
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
    const std::string port = server.Url().substr(17, server.Url().find('/', 17) - 17);
    EXPECT_EQ("GET /maininstruments.htm HTTP/1.1\r\nAccept: text/html,*/*\r\nAccept-Language: zh-cn\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\nAccept-Encoding: identity\r\n"
              "Host: 127.0.0.1:" + port + "\r\n\r\n",
              server.Requests()[0]);
    // Proving that nothing happens costs the whole wait, hence the short bound of 200.
    EXPECT_FALSE(WaitUntil([] { return IsMainInstrumentsFetchDone(); }, 200)); // 50 of 120 bytes
    server.Release();
    ASSERT_TRUE(WaitUntil([] { return IsMainInstrumentsFetchDone(); }));
    MainInstrumentMap map;
    EXPECT_TRUE(StopMainInstrumentsFetch(map));
    const MainInstrumentMap expected = {{"CZCE", {"SR409", "CF409"}}, {"DCE", {"m1409", "y1409", ""}}};
    EXPECT_EQ(expected, map);
}

// A complete answer whose body fills more than the bound kept for the page.
std::string HugeAnswer() {
    std::string body;
    // Each line is 4006 bytes, so the loop stops after 2618 lines at 10487708 bytes, just over the
    // 10485760 of 0xA00000. The announced length is right, which leaves the size as the only
    // reason to refuse the answer.
    const std::string line = "DCE:" + std::string(4000, 'm') + "\r\n";
    while (body.size() <= 0xA00000) body += line;
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(MainInstruments, UnfinishedAnswersAreNeverUsed) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
    } cases[] = {
        {"stopped before the answer", {"wait"}},
        {"no Content-Length", {"HTTP/1.1 200 OK\r\n\r\nDCE:m1409", "wait"}},
        {"body shorter than announced", {"HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\nDCE:m1409", "wait"}},
        {"negative Content-Length", {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nDCE:m1409", "wait"}},
        {"an answer of more than ten megabytes", {HugeAnswer(), "wait"}},
    };
    for (const Case& c : cases) {
        Files f;
        WebServer server({c.pieces});
        FetchMainInstruments(server.Url(), f.group, f.backup, true);
        // Stopping before the request arrived would not test an answer under way.
        ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); })) << c.what;
        EXPECT_FALSE(WaitUntil([] { return IsMainInstrumentsFetchDone(); }, 200)) << c.what;
        // An old entry must not survive a failed download, or callers could take it for a fresh
        // result.
        MainInstrumentMap map = {{"DCE", {"old"}}};
        EXPECT_FALSE(StopMainInstrumentsFetch(map)) << c.what;
        EXPECT_TRUE(map.empty()) << c.what;
        server.Release();
    }
}

TEST(MainInstruments, ANewConnectionStartsANewAnswer) {
    qm::ManualClock& clock = qmtest::LastingManualClockForUpdate();
    // In place before the fetch starts, so that the client's reconnect interval runs on the clock
    // that the loop below advances.
    qm::ScopedClock scoped(clock);
    Files f;
    // The first connection announces 500 bytes, sends 10 and closes. Were they kept, the second
    // answer would not give exactly one clean DCE entry.
    WebServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nDCE:broken", "close"}, {Answer("DCE:m1409")}});
    FetchMainInstruments(server.Url(), f.group, f.backup, true);
    ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
    // The client connects again once the reconnect interval has passed.
    for (int i = 0; i < 5 && server.Connections() < 2; ++i) {
        // Repeated for up to five rounds, as the client may not yet have noticed the close when
        // the clock first moves.
        clock.Advance(61000);
        WaitUntil([&] { return server.Connections() >= 2; }, 2000);
    }
    ASSERT_TRUE(WaitUntil([] { return IsMainInstrumentsFetchDone(); }));
    MainInstrumentMap map;
    EXPECT_TRUE(StopMainInstrumentsFetch(map));
    // The extra parentheses are needed: the preprocessor would split the macro argument at the
    // comma inside the braces.
    EXPECT_EQ((MainInstrumentMap{{"DCE", {"m1409"}}}), map);
}
