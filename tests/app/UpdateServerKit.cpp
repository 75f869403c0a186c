/*
 * Runs a small TCP file server on loopback for the updater tests, together with the key, files and
 * waits they need. One thread accepts connections and gives each its own thread, which cuts
 * request frames out of the byte stream and answers them from a name-to-content map or from the
 * test's hook. PublishTwoFileUpdate fills that map and the program's directory so that the
 * description, its signature and the hashes agree. The map, request log and connection lists share
 * one mutex, while the stop flag and connection count are atomic.
 */
#include "tests/app/UpdateServerKit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "terminal/app/UpdateDescription.h"
#include "terminal/app/UpdatePacket.h"
#include "tests/WaitBound.h"

namespace qmtest {

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + Loaded(std::chrono::milliseconds(timeoutMs));
    while (!cond()) {
        // One last check at the deadline, so a condition that came true during the final sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= until) return cond();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string MakeTempDir() {
    std::string tmpl = ::testing::TempDir() + "qm_update_XXXXXX";
    // mkdtemp overwrites the X's in place, hence the writable buffer. The path has no trailing
    // slash, which PublishTwoFileUpdate needs its caller to add.
    return ::mkdtemp(&tmpl[0]);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as an empty string, the same as an empty file.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

SigningKey::SigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    m_key = key;
}

SigningKey::~SigningKey() { EVP_PKEY_free(static_cast<EVP_PKEY*>(m_key)); }

void SigningKey::WritePublicPem(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    PEM_write_PUBKEY(f, static_cast<EVP_PKEY*>(m_key));
    std::fclose(f);
}

std::string SigningKey::Sign(const std::string& data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::string sig(64, '\0');
    size_t len = sig.size();
    // The digest stays null because Ed25519 does its own hashing, and it signs in one call over
    // the whole message rather than in updates.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(m_key));
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(&sig[0]), &len,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(ctx);
    sig.resize(len);
    return sig;
}

int ListenOnLoopback(int backlog, uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname below reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

int AcceptWithinWait(int listenFd) {
    pollfd p{listenFd, POLLIN, 0};
    // The 20 ms limit lets the accept loop look at its stop flag regularly even when nobody
    // connects.
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) return -1;
    return ::accept(listenFd, nullptr, nullptr);
}

void PublishTwoFileUpdate(const std::string& dir, UpdateServer& server, const SigningKey& key,
                          const std::string& version, const std::string& a, const std::string& b) {
    key.WritePublicPem(dir + "UpdateKey.pem");
    WriteFileBytes(dir + "AutoUpdate.xml", "<update><ServerIP>127.0.0.1</ServerIP><ServerPort>" +
                                               std::to_string(server.Port()) +
                                               "</ServerPort><updatefile>desc.xml</updatefile></update>");
    const std::string desc = "<update><version>" + version + "</version><version_min>1.0</version_min>"
                             "<version_svrpath>ver2</version_svrpath><note>fix</note><ReplaceFiles>"
                             "<file sha256=\"" + qmupd::Sha256Hex(a.data(), a.size()) + "\">a.dll</file>"
                             "<file sha256=\"" + qmupd::Sha256Hex(b.data(), b.size()) + "\">b.exe</file>"
                             "</ReplaceFiles></update>";
    server.SetFile("desc.xml", desc);
    // The signature covers exactly the bytes served as desc.xml, so any change to the text must
    // come before this.
    server.SetFile("desc.xml.sig", key.Sign(desc));
    // The backslash is part of the map key: requests are matched byte for byte, so "ver2/a.dll"
    // would get the failure frame.
    server.SetFile("ver2\\a.dll", a);
    server.SetFile("ver2\\b.exe", b);
    WriteFileBytes(dir + "Renovex", "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/updater-ran\"\n");
    ::chmod((dir + "Renovex").c_str(), 0755);
}

UpdateServer::UpdateServer() {
    // Listening starts before the thread does, so Port() is valid once the constructor returns.
    m_listen = ListenOnLoopback(16, &m_port);
    m_thread = std::thread([this] { Run(); });
}

UpdateServer::~UpdateServer() {
    m_stop = true;
    // The accept thread ends first, so no connection can be added while the lists below are
    // walked.
    m_thread.join();
    {
        std::lock_guard<std::mutex> g(m_mutex);
        for (int fd : m_fds) ::shutdown(fd, SHUT_RDWR);
    }
    // Joined without the mutex, because a serving thread may need it to finish its last request.
    for (std::thread& t : m_conns) t.join();
    if (m_listen >= 0) ::close(m_listen);
}

void UpdateServer::StopListening() {
    std::lock_guard<std::mutex> g(m_mutex);
    // Only shut down, not closed: Run still polls this descriptor, and closing it could let its
    // number be reused. The destructor closes it.
    if (m_listen >= 0) ::shutdown(m_listen, SHUT_RDWR);
}

void UpdateServer::SetFile(const std::string& name, const std::string& content) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_files[name] = content;
}

std::vector<std::string> UpdateServer::Requests() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_requests;
}

void UpdateServer::Run() {
    while (!m_stop) {
        const int fd = AcceptWithinWait(m_listen);
        if (fd < 0) continue;
        ++m_connections;
        std::lock_guard<std::mutex> g(m_mutex);
        m_fds.push_back(fd);
        m_conns.emplace_back([this, fd] { Serve(fd); });
    }
}

void UpdateServer::Serve(int fd) {
    std::string buf;
    char chunk[4096];
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buf.append(chunk, static_cast<size_t>(n));
        int32_t size = 0;
        // TCP keeps no frame borders: one read may hold several requests or part of one. Complete
        // frames are answered in order and an unfinished tail waits in buf for the next read.
        while (qmupd::IsCompletePacket(buf.data(), static_cast<int32_t>(buf.size()), &size)) {
            const std::string name = buf.substr(qmupd::kPacketHeadSize, size - qmupd::kPacketExtraSize);
            buf.erase(0, static_cast<size_t>(size));
            std::string reply;
            {
                std::lock_guard<std::mutex> g(m_mutex);
                m_requests.push_back(name);
            }
            // Called without m_mutex, so the hook may itself use SetFile or Requests; the current
            // name is already in the log by then.
            reply = Answer(name);
            if (reply.empty()) {
                std::lock_guard<std::mutex> g(m_mutex);
                auto it = m_files.find(name);
                // A file reply carries the name, a zero byte, then the content: for "desc.xml" the
                // content starts at offset 9 of the payload.
                reply = it == m_files.end()
                            ? qmupd::MakePacket(qmupd::UPDATE_CMD_FAILURE, std::string())
                            : qmupd::MakePacket(qmupd::UPDATE_CMD_FILE, name + std::string(1, '\0') + it->second);
            }
            // Two hook results are orders rather than bytes: "close" ends the connection and
            // "silent" leaves it open unanswered. Other non-empty results go out as they are, so
            // the hook must build its own frame.
            if (reply == "close") {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // would end the test process.
            if (reply != "silent") ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }
}

} // namespace qmtest

#include "platform/win/Clock.h"
namespace qmtest {
qm::ManualClock& LastingManualClockForUpdate() {
    // Held by pointer and not deleted, so no destructor runs at exit. Later callers get the same
    // clock, with whatever time an earlier test left on it.
    static qm::ManualClock* clock = new qm::ManualClock();
    return *clock;
}
} // namespace qmtest
