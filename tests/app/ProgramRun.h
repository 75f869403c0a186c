// The built terminal and ctpfront started as the run command starts them, in a private copy
// of the program folder (the program writes beside itself), under the test's display.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// The folder of the test programs and of the programs only tests start, beside the folder of
// the built programs.
#ifndef QM_TEST_BIN_DIR
#define QM_TEST_BIN_DIR QM_BIN_DIR "/../testbin"
#endif

// A TCP port of 127.0.0.1 that nothing listens on now, held for this process's life against
// other test processes that ask at the same time (0 when none was found).
int FreeLocalPort();

// The whole file ("" when it cannot be read).
std::string Slurp(const std::string& path);

// Begins the line a test prints when it fails right after a wait that ran out; the stacks of the
// programs of its runs follow.
inline const char kWaitRanOutMark[] = "[ WAIT RAN OUT ]";
// Prints to standard error the stacks of every thread of every program that runs from the folder
// of a live run (the terminal, the plug-ins it started), with gdb.
void PrintProgramStacks();

class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();

    const std::string& Dir() const { return m_dir; }
    int FrontPort() const { return m_port; }
    pid_t FrontPid() const { return m_front; }
    // Replaces text in a file of the private folder.
    void Edit(const std::string& file, const std::string& from, const std::string& to);
    void Remove(const std::string& file);
    std::string Read(const std::string& file) const;
    // The contents of every file under the folder of the private folder ("" for all of it).
    std::string ReadAll(const std::string& folder) const;
    bool Exists(const std::string& file) const;
    // Puts the notice viewer's stand-in beside the terminal, under the viewer's name.
    void PlaceNoticeViewer();

    // The front keeps every instrument open unless extra gives a start time ("--start"), and
    // sends a round of quotes every two seconds unless extra gives a "--quote-rate".
    bool StartFront(const std::vector<std::string>& extra = {});
    // Ends the front and waits for it.
    void StopFront();
    // Starts quillmarsh with the arguments (again after it exited); stdinText goes to its standard
    // input.
    bool StartTerminal(const std::vector<std::string>& args = {}, const std::string& stdinText = "");
    // One more "NAME=value" of the terminal's environment.
    void AddTerminalEnv(const std::string& entry) { m_env.push_back(entry); }
    // The answers of the terminal's Yes/No boxes in turn ("no,yes"); Yes by default.
    void SetModalAnswers(const std::string& answers) { m_modalAnswers = answers; }
    pid_t TerminalPid() const { return m_terminal; }
    // Waits for the terminal's exit; its status (exit code, or 128 + signal), -1 at the deadline.
    // A terminal that ended on a signal other than SIGKILL has its crash report and the
    // backtrace of its core printed, and its folder is kept.
    int WaitExit(std::chrono::milliseconds deadline);
    bool TerminalRunning();
    // Standard error of the terminal so far.
    std::string Stderr() const;
    // Waits until the terminal's standard error holds the text.
    bool WaitStderr(const std::string& text, std::chrono::milliseconds deadline) const;

private:
    void ReportSignal(int signal);

    std::string m_dir;
    int m_port = 0;
    pid_t m_front = -1;
    pid_t m_terminal = -1;
    int m_exitStatus = -1;
    bool m_keep = false;
    std::string m_modalAnswers = "1";
    std::vector<std::string> m_env;
};
