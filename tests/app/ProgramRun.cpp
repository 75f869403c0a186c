#include "tests/app/ProgramRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/app/XDriver.h"

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

void Spit(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// True when a listener could bind the port on 127.0.0.1 now (as the front binds it).
bool Bindable(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// Claims the port among the test processes that run at the same time while the descriptor is
// open (-1 when another holds it): a socket bound to an abstract name leaves no file behind.
int ClaimPort(int port) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "qm_test_port_" + std::to_string(port);
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0) return fd;
    ::close(fd);
    return -1;
}

// The lowest port the system hands out for outgoing connections.
int EphemeralLow() {
    int low = 32768, high = 60999;
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    in >> low >> high;
    return low;
}

} // namespace

int FreeLocalPort() {
    // Below the ports of outgoing connections, so that no client takes it before the listener
    // binds it, and claimed, so that no other test process picks it too.
    static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    const int low = 20000, high = std::max(low + 1000, EphemeralLow());
    for (int tries = 0; tries < 500; ++tries) {
        const int port = low + static_cast<int>(random() % static_cast<unsigned>(high - low));
        const int claim = ClaimPort(port);
        if (claim < 0) continue;
        if (Bindable(port)) return port;  // claimed for the rest of the process's life
        ::close(claim);
    }
    return 0;
}

namespace {

// cores: a crash leaves a core file (in cwd, with the system's core pattern).
pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::string& stdoutPath,
            const std::string& stderrPath, const std::vector<std::string>& env, int stdinFd, bool cores = false) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::chdir(cwd.c_str());
    rlimit core{};
    if (cores && ::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = core.rlim_max;
        ::setrlimit(RLIMIT_CORE, &core);
    }
    if (stdinFd >= 0) ::dup2(stdinFd, 0);
    int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

bool Connectable(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

// The live runs, whose programs' stacks a wait that ran out prints.
std::mutex g_runsLock;
std::set<const ProgramRun*> g_runs;

// Copies what the command writes to standard error as it comes (a slow gdb still shows what it
// has when the test is ended).
void CommandToStderr(const std::string& command) {
    std::fflush(stderr);
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) {
            std::fwrite(buf, 1, n, stderr);
            std::fflush(stderr);
        }
        ::pclose(p);
    }
}

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// gdb in batch mode: every thread's backtrace of what follows (a process, or a program and its core).
const char kGdbStacks[] = "timeout -k 10 300 gdb -nx -batch -ex 'set pagination off' -ex 'thread apply all bt' ";

// The processes (not yet reaped or zombies) whose program lies under the folder.
std::vector<std::pair<pid_t, std::string>> ProcessesUnder(const std::string& dir) {
    std::vector<std::pair<pid_t, std::string>> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (dirent* e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        char exe[4096];
        const std::string base = std::string("/proc/") + e->d_name;
        const ssize_t n = ::readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0) continue;
        const std::string path(exe, static_cast<size_t>(n));
        if (path.compare(0, dir.size() + 1, dir + "/") != 0) continue;
        const std::string stat = Slurp(base + "/stat");
        const size_t end = stat.rfind(')');
        if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'Z') continue;
        found.emplace_back(pid, path);
    }
    ::closedir(proc);
    return found;
}

// Prints the stacks of the runs' programs at the first failure of a test that follows a wait
// that ran out: the test ends them after that.
class WaitRanOutReport : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { m_told = false; }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed() || m_told || !xdrive::LastWaitRanOut()) return;
        m_told = true;
        std::fprintf(stderr, "%s %s:%d: the wait before this failure ran out; the stacks of the test's programs:\n",
                     kWaitRanOutMark, result.file_name() ? result.file_name() : "?", result.line_number());
        PrintProgramStacks();
    }
    bool m_told = false;
};

} // namespace

void PrintProgramStacks() {
    std::vector<std::string> dirs;
    {
        std::lock_guard<std::mutex> lock(g_runsLock);
        for (const ProgramRun* run : g_runs) dirs.push_back(run->Dir());
    }
    bool any = false;
    for (const std::string& dir : dirs)
        for (const auto& [pid, exe] : ProcessesUnder(dir)) {
            any = true;
            std::fprintf(stderr, "--- the threads of %s (process %d):\n", exe.c_str(), static_cast<int>(pid));
            CommandToStderr(kGdbStacks + std::string("-p ") + std::to_string(pid) + " 2>&1");
        }
    if (!any) std::fprintf(stderr, "--- no program of the test runs\n");
}

ProgramRun::ProgramRun() {
    static const bool listening = [] {
        testing::UnitTest::GetInstance()->listeners().Append(new WaitRanOutReport);
        return true;
    }();
    (void)listening;
    char tmpl[] = "/tmp/qm_app_XXXXXX";
    m_dir = ::mkdtemp(tmpl);
    // QM_PROGRAM_DIR: the program of another build (benchmarks that compare two builds).
    const char* other = std::getenv("QM_PROGRAM_DIR");
    const std::string bin = other && *other ? other : QM_BIN_DIR;
    for (const char* f : {"quillmarsh", "libqm_ctp_trader.so", "libqm_ctp_md.so", "libStrikegrid.so", "libqm_webview_module.so", "language.csv",
                          "syscfg.xml", "platform.xml", "ServerParam.xml", "ctpauth.ini", "InstrumentGroup.xml"}) {
        const std::string from = bin + "/" + f;
        if (::access(from.c_str(), F_OK) != 0) continue;
        Spit(m_dir + "/" + f, Slurp(from));
        struct stat st;
        ::stat(from.c_str(), &st);
        ::chmod((m_dir + "/" + f).c_str(), st.st_mode & 0777);
    }
    // The built-in layouts that the layout menu loads.
    if (::access((bin + "/layout").c_str(), F_OK) == 0)
        std::system(("cp -r '" + bin + "/layout' '" + m_dir + "/layout'").c_str());
    m_port = FreeLocalPort();
    Edit("ServerParam.xml", "41205", std::to_string(m_port));
    std::lock_guard<std::mutex> lock(g_runsLock);
    g_runs.insert(this);
}

ProgramRun::~ProgramRun() {
    // One that ended on its own by a signal is reported before its folder goes.
    if (m_terminal > 0 && m_exitStatus < 0 && WaitExit(std::chrono::milliseconds(0)) < 0) {
        ::kill(m_terminal, SIGKILL);
        ::waitpid(m_terminal, nullptr, 0);
    }
    StopFront();
    {
        std::lock_guard<std::mutex> lock(g_runsLock);
        g_runs.erase(this);
    }
    if (m_keep) std::cerr << "the terminal's folder is kept: " << m_dir << std::endl;
    else if (!std::getenv("QM_KEEP_APP_DIRS")) std::system(("rm -rf '" + m_dir + "'").c_str());
}

void ProgramRun::StopFront() {
    if (m_front <= 0) return;
    ::kill(m_front, SIGTERM);
    ::waitpid(m_front, nullptr, 0);
    m_front = -1;
}

void ProgramRun::Edit(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = Slurp(m_dir + "/" + file);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    Spit(m_dir + "/" + file, text);
}

void ProgramRun::Remove(const std::string& file) { ::unlink((m_dir + "/" + file).c_str()); }
std::string ProgramRun::Read(const std::string& file) const { return Slurp(m_dir + "/" + file); }
std::string ProgramRun::ReadAll(const std::string& folder) const {
    std::string all;
    const std::string root = folder.empty() ? m_dir : m_dir + "/" + folder;
    std::vector<std::string> pending = {root};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        DIR* d = ::opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "/" + name;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) pending.push_back(path);
            else if (S_ISREG(st.st_mode) && name != "quillmarsh" && name.find(".so") == std::string::npos)
                all += Slurp(path);
        }
        ::closedir(d);
    }
    return all;
}

void ProgramRun::PlaceNoticeViewer() {
    const std::string to = m_dir + "/Heraldane";
    Spit(to, Slurp(std::string(QM_TEST_BIN_DIR) + "/notice_viewer_double"));
    ::chmod(to.c_str(), 0700);
}

bool ProgramRun::Exists(const std::string& file) const { return ::access((m_dir + "/" + file).c_str(), F_OK) == 0; }

bool ProgramRun::StartFront(const std::vector<std::string>& extra) {
    // The port was free when chosen; should another program have taken it since, the front
    // ends at once and a new port replaces it in the server list.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<std::string> argv = {std::string(QM_BIN_DIR) + "/ctpfront", "--port", std::to_string(m_port),
                                         "--data", std::string(QM_BIN_DIR) + "/ctpdata"};
        // A start time asks for the day's sessions; without one every instrument stays open.
        if (std::find(extra.begin(), extra.end(), "--start") == extra.end()) argv.push_back("--always-open");
        // A round of quotes every two seconds unless the test asks for another rate: in between
        // the windows stand still, so that a wait for a still screen ends.
        if (std::find(extra.begin(), extra.end(), "--quote-rate") == extra.end())
            argv.insert(argv.end(), {"--quote-rate", "0.5"});
        argv.insert(argv.end(), extra.begin(), extra.end());
        m_front = Spawn(argv, m_dir, m_dir + "/front.out", m_dir + "/front.err", {}, -1);
        bool ended = false;
        // Its own front serves the port, not another test's that happens to listen there.
        const bool serving = xdrive::WaitUntil(
            [&] {
                ended = ::waitpid(m_front, nullptr, WNOHANG) == m_front;
                return ended || (Read("front.err").find("ctpfront: serving") != std::string::npos &&
                                 Connectable(m_port));
            },
            std::chrono::seconds(60));
        if (serving && !ended) return true;
        if (!ended) return false;
        m_front = -1;
        std::fprintf(stderr, "ctpfront ended on port %d: %s", m_port, Read("front.err").c_str());
        const int port = FreeLocalPort();
        Edit("ServerParam.xml", ":" + std::to_string(m_port), ":" + std::to_string(port));
        m_port = port;
    }
    return false;
}

namespace {
// A toolkit settings folder that turns the text cursor's blinking off: a blinking cursor changes
// the window's picture every 0.4 to 0.8 seconds, and the tests wait for pictures that change
// (a field shows a new value) or stay (the window has caught up). Made once per user.
std::string SteadyCursorConfigDir() {
    const std::string dir = "/tmp/qm-road-gtk-" + std::to_string(::getuid());
    const std::string file = dir + "/gtk-3.0/settings.ini";
    const std::string text = "[Settings]\ngtk-cursor-blink = false\n";
    if (Slurp(file) != text) {
        ::mkdir(dir.c_str(), 0700);
        ::mkdir((dir + "/gtk-3.0").c_str(), 0700);
        const std::string part = file + "." + std::to_string(::getpid());
        std::ofstream(part) << text;
        std::rename(part.c_str(), file.c_str());
    }
    return dir;
}
} // namespace

bool ProgramRun::StartTerminal(const std::vector<std::string>& args, const std::string& stdinText) {
    // A restart in the same folder waits for its own exit.
    m_exitStatus = -1;
    std::vector<std::string> argv = {m_dir + "/quillmarsh"};
    argv.insert(argv.end(), args.begin(), args.end());
    int pipeFds[2] = {-1, -1};
    if (::pipe(pipeFds) != 0) return false;
    std::vector<std::string> env = {"QM_ANSWER_MODAL_BOXES=" + m_modalAnswers, "GDK_BACKEND=x11", "NO_AT_BRIDGE=1",
                                    "XDG_CONFIG_DIRS=" + SteadyCursorConfigDir() + ":/etc/xdg"};
    env.insert(env.end(), m_env.begin(), m_env.end());
    m_terminal = Spawn(argv, m_dir, m_dir + "/terminal.out", m_dir + "/terminal.err", env, pipeFds[0], true);
    ::close(pipeFds[0]);
    if (!stdinText.empty()) (void)!::write(pipeFds[1], stdinText.data(), stdinText.size());
    ::close(pipeFds[1]);
    return m_terminal > 0;
}

int ProgramRun::WaitExit(std::chrono::milliseconds deadline) {
    if (m_exitStatus >= 0) return m_exitStatus;
    int status = 0;
    const auto ended = [&] { return ::waitpid(m_terminal, &status, WNOHANG) == m_terminal; };
    // A look without a wait leaves the record of the last wait as it was.
    const bool done = deadline.count() > 0 ? xdrive::WaitUntil(ended, deadline) : ended();
    if (!done) return -1;
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) ReportSignal(WTERMSIG(status));
    return m_exitStatus;
}

void ProgramRun::ReportSignal(int signal) {
    // A crash names its place: the program's own report and its core's backtrace, in the test's
    // output; the folder stays for a closer look.
    m_keep = true;
    std::cerr << "the terminal ended on signal " << signal << " (" << ::strsignal(signal) << "); its report:\n"
              << Slurp(m_dir + "/Exception.dmp") << std::endl;
    std::string core;
    if (DIR* d = ::opendir(m_dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "core" || name.rfind("core.", 0) == 0) core = m_dir + "/" + name;
        }
        ::closedir(d);
    }
    if (core.empty()) {
        std::cerr << "no core file in its folder (core pattern: " << Slurp("/proc/sys/kernel/core_pattern") << ")"
                  << std::endl;
        return;
    }
    std::cerr << "the backtrace of its core " << core << ":" << std::endl;
    CommandToStderr(kGdbStacks + Quoted(m_dir + "/quillmarsh") + " " + Quoted(core) + " 2>&1");
}

bool ProgramRun::TerminalRunning() { return m_exitStatus < 0 && ::kill(m_terminal, 0) == 0 && WaitExit(std::chrono::milliseconds(0)) < 0; }

std::string ProgramRun::Stderr() const { return Slurp(m_dir + "/terminal.err"); }

bool ProgramRun::WaitStderr(const std::string& text, std::chrono::milliseconds deadline) const {
    return xdrive::WaitUntil([&] { return Stderr().find(text) != std::string::npos; }, deadline);
}
