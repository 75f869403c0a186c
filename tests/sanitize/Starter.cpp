// sanitizer_starter FAULT: runs the planted program beside it with FAULT, waits for it and ends
// with 0 whatever that program's end, as a test does with a program it starts and then ends: a
// report of the started program is seen only by the runner.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string self = argv[0];
    const std::string planted = self.substr(0, self.rfind('/') + 1) + "sanitizer_planted";
    char* const args[] = {const_cast<char*>(planted.c_str()), argv[1], nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, planted.c_str(), nullptr, nullptr, args, environ) != 0) return 2;
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::printf("sanitizer_planted %s ended with status %d\n", argv[1], status);
    return 0;
}
