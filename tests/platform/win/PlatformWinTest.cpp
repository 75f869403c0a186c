/*
 * Checks the platform helpers against the real system: the running program's path, folders and
 * modes under /tmp, stderr caught in a pipe, and a named mutex contended by a forked child. The
 * folder tests share a fixture that gives each a fresh root. The path override and QM_DEBUG_OUTPUT
 * outlast the call that sets them, so the tests using them clear them at the end.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win/DebugOutput.h"
#include "platform/win/Directory.h"
#include "platform/win/ModulePath.h"
#include "platform/win/NamedMutex.h"
#include "platform/win/UserFolder.h"
#include "platform/win/Version.h"

namespace {

class TempDir : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qm_platform_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
};

TEST(ModulePath, RealProgramAndOverride) {
    char buf[4096];
    ASSERT_GT(qm::ModuleFilePath(buf, sizeof buf), 0u);
    // Depends on the test binary being called platform_tests; renaming it breaks this check and
    // the last one in this test.
    EXPECT_EQ(std::string(buf).substr(std::string(buf).rfind('/')), "/platform_tests");

    // folderLen excludes the slash before the program name: "/opt/qm/bin" is 11. A program
    // directly under the root gives 0 and an empty string, which is a valid answer.
    struct Case {
        const char* exe;
        long folderLen;
        const char* folder;
    } cases[] = {{"/opt/qm/bin/Quillmarsh", 11, "/opt/qm/bin"}, {"/Quillmarsh", 0, ""}, {"/a/b.c/d", 6, "/a/b.c"}};
    for (const auto& c : cases) {
        qm::SetModuleFilePathOverride(c.exe);
        EXPECT_EQ(qm::ModuleFolder(buf, sizeof buf), c.folderLen);
        EXPECT_STREQ(buf, c.folder);
    }
    // A buffer too small gives nothing rather than a cut path.
    qm::SetModuleFilePathOverride("/opt/qm/bin/Quillmarsh");
    char small[8];
    EXPECT_EQ(qm::ModuleFilePath(small, sizeof small), 0u);
    // Failure is -1 here, since 0 already means a program in the root folder.
    EXPECT_EQ(qm::ModuleFolder(small, sizeof small), -1);
    qm::SetModuleFilePathOverride(nullptr);
    ASSERT_GT(qm::ModuleFilePath(buf, sizeof buf), 0u);
    EXPECT_NE(std::string(buf).find("platform_tests"), std::string::npos);
}

TEST(Version, IsFourNumbers) {
    int a, b, c, d;
    char tail;
    EXPECT_EQ(std::sscanf(qm::VersionText(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &tail), 4);
}

// The debugger's channel stays silent unless a debug viewer is asked for.
TEST(DebugOutput, GoesToStderrOnlyWhenAskedFor) {
    const struct {
        const char* env;  // null: unset
        const char* seen;
    } cases[] = {{nullptr, ""}, {"", ""}, {"0", ""}, {"1", "line one\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "unset");
        if (c.env)
            setenv("QM_DEBUG_OUTPUT", c.env, 1);
        else
            unsetenv("QM_DEBUG_OUTPUT");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int saved = dup(STDERR_FILENO);
        dup2(fds[1], STDERR_FILENO);
        OutputDebugString("line one\r\n");
        OutputDebugString(nullptr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        // Both write ends must be closed before the read: the dup2 above dropped the one on
        // stderr, this drops the other. Otherwise the silent cases would block instead of reading
        // end of file.
        close(fds[1]);
        char buf[64] = {};
        EXPECT_GE(read(fds[0], buf, sizeof buf - 1), 0);
        close(fds[0]);
        EXPECT_STREQ(buf, c.seen);
    }
    unsetenv("QM_DEBUG_OUTPUT");
}

using DirectoryTree = TempDir;

TEST_F(DirectoryTree, CreatesMissingLevelsUpToTheLimit) {
    std::string deep = root;
    // Builds /d0 to /d19, twenty missing levels, which is exactly the limit passed below.
    for (int i = 0; i < 20; ++i)
        deep += "/d" + std::to_string(i);
    EXPECT_TRUE(qm::CreateDirectoryTree(deep.c_str(), 20));
    EXPECT_TRUE(qm::DirectoryExists(deep.c_str()));
    EXPECT_TRUE(qm::CreateDirectoryTree(deep.c_str(), 0));  // nothing left to create

    // Three levels are missing and the limit is 2, so the call must fail without the last folder
    // appearing.
    const std::string tooDeep = root + "/x1/x2/x3";
    EXPECT_FALSE(qm::CreateDirectoryTree(tooDeep.c_str(), 2));
    EXPECT_FALSE(qm::DirectoryExists(tooDeep.c_str()));

    EXPECT_TRUE(qm::CreateDirectoryTree((root + "//y1///y2/").c_str(), 20));
    EXPECT_TRUE(qm::DirectoryExists((root + "/y1/y2").c_str()));

    // A file in the way is a failure, not a success.
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(qm::CreateDirectoryTree((root + "/file/sub").c_str(), 20));
    EXPECT_FALSE(qm::CreateOneDirectory((root + "/file").c_str()));
    EXPECT_FALSE(qm::CreateOneDirectory((root + "/p/q").c_str()));  // one level only
    EXPECT_TRUE(qm::CreateOneDirectory((root + "/p").c_str()));
    EXPECT_FALSE(qm::CreateDirectoryTree(nullptr, 20));
    EXPECT_FALSE(qm::CreateDirectoryTree("", 20));
}

using UserFolder = TempDir;

TEST_F(UserFolder, IsPrivateAndRefusedWhenNot) {
    char out[512];
    ASSERT_TRUE(qm::UserPrivateFolder(root.c_str(), out, sizeof out));
    const std::string expect = root + "/quillmarsh-" + std::to_string(geteuid());
    EXPECT_EQ(out, expect);
    struct stat st;
    ASSERT_EQ(stat(out, &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(qm::UserPrivateFolder(root.c_str(), out, sizeof out));  // again: fine

    // Opened up to the group: refused.
    chmod(expect.c_str(), 0770);
    EXPECT_FALSE(qm::UserPrivateFolder(root.c_str(), out, sizeof out));

    // A link planted in its place: refused.
    const std::string other = root + "/other";
    ASSERT_EQ(mkdir((other).c_str(), 0700), 0);
    // The target is itself a 0700 folder of this user, so its mode and owner give no ground for
    // refusal; only the link does.
    ASSERT_EQ(mkdir((other + "/target").c_str(), 0700), 0);
    ASSERT_EQ(symlink((other + "/target").c_str(), (other + "/quillmarsh-" + std::to_string(geteuid())).c_str()), 0);
    EXPECT_FALSE(qm::UserPrivateFolder(other.c_str(), out, sizeof out));

    char tiny[8];
    EXPECT_FALSE(qm::UserPrivateFolder(root.c_str(), tiny, sizeof tiny));
}

TEST(NamedMutex, ExcludesOtherHandlesAndOtherProcesses) {
    qm::NamedMutex a("qm_test_mutex"), b("qm_test_mutex"), other("qm_test_mutex_other");
    ASSERT_TRUE(a.Valid());
    ASSERT_TRUE(b.Valid());
    ASSERT_TRUE(a.Wait(0));
    // Exclusion is between handles, even within one process and one thread.
    EXPECT_FALSE(b.Wait(0));
    EXPECT_FALSE(b.Wait(5));
    EXPECT_TRUE(other.Wait(0));  // another name is another mutex
    a.Release();
    EXPECT_TRUE(b.Wait(0));

    // A child process cannot take it while this process holds it, and can after the release.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child opens its own handle by name instead of using the a and b it inherited through
        // fork.
        qm::NamedMutex m("qm_test_mutex");
        char r = m.Wait(0) ? 'y' : 'n';
        (void)!write(toParent[1], &r, 1);
        char go;
        (void)!read(toChild[0], &go, 1);
        r = m.Wait(2000) ? 'y' : 'n';
        (void)!write(toParent[1], &r, 1);
        // _exit keeps the child from returning into gtest and running the remaining tests a second
        // time.
        _exit(0);
    }
    char r = 0;
    ASSERT_EQ(read(toParent[0], &r, 1), 1);
    EXPECT_EQ(r, 'n');
    b.Release();
    (void)!write(toChild[1], "g", 1);
    ASSERT_EQ(read(toParent[0], &r, 1), 1);
    EXPECT_EQ(r, 'y');
    int status = 0;
    waitpid(pid, &status, 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);

    qm::NamedMutex empty("");
    EXPECT_FALSE(empty.Valid());
    EXPECT_FALSE(empty.Wait(0));
}

} // namespace
