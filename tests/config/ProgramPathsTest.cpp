/*
 * Checks how the program finds its own folder, its built-in resources and the user's private
 * folder, and how configuration text turns into numbers. Expected paths are worked out separately,
 * from the running executable or the effective user id, and compared with what the functions
 * return. Tests that need another program folder swap it through a scoped object; the last one
 * also changes TMPDIR for the whole process and puts it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "terminal/config/CfgValue.h"
#include "terminal/config/ProgramPaths.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

// The result keeps its trailing slash. If the link cannot be read, exe is empty, rfind gives npos,
// npos + 1 wraps to 0 and the result is an empty string.
std::string ExeDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    // readlink writes no terminating zero, so the returned count has to bound the string.
    std::string exe(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/') + 1);
}

TEST(ProgramPaths, FilesLieBesideTheRunningProgram) {
    std::string path = "language.csv";
    PrependProgramDir(path);
    EXPECT_EQ(ExeDir() + "language.csv", path);

    std::string name;
    GetProgramName(name);
    EXPECT_EQ("config_tests", name);

    // The redirection lasts to the end of the test, so the checks against the real folder come
    // first.
    qm::ScopedProgramDir scope("/some/where");
    std::string redirected = "syscfg.xml";
    PrependProgramDir(redirected);
    EXPECT_EQ("/some/where/syscfg.xml", redirected);
}

TEST(ProgramPaths, ExistenceIsOfFilesOnly) {
    std::string dir = cfgtest::MakeTempDir();
    cfgtest::WriteFile(dir + "/a.txt", "x");
    EXPECT_TRUE(IsFileExist(dir + "/a.txt"));
    EXPECT_FALSE(IsFileExist(dir + "/b.txt"));
    EXPECT_FALSE(IsFileExist(dir));
    EXPECT_FALSE(IsFileExist(""));
    cfgtest::RemoveTree(dir);
}

TEST(ProgramPaths, CleanFileNameBlanksTheNineForbiddenCharacters) {
    EXPECT_EQ("a b c d e f g h i j", CleanFileName("a\\b/c*d:e?f\"g<h>i|j"));
    EXPECT_EQ("plain-name_1.csv", CleanFileName("plain-name_1.csv"));
}

TEST(ProgramPaths, ResourcesBuiltIntoTheProgram) {
    static const unsigned char picture[] = {1, 2, 3};
    static qm::ResourceRegistration reg("LOGIN_BG", "JPG", picture, sizeof(picture));
    static qm::ResourceRegistration empty("EMPTY", "JPG", picture, 0);

    // A sentinel: the three failed lookups, one of them for a resource of zero bytes, must leave
    // it at 77.
    size_t size = 77;
    EXPECT_EQ(nullptr, LoadResourceData("NO_SUCH", "JPG", &size));
    EXPECT_EQ(nullptr, LoadResourceData("EMPTY", "JPG", &size));
    EXPECT_EQ(nullptr, LoadResourceData("LOGIN_BG", "BMP", &size));
    EXPECT_EQ(77u, size);
    // Compares addresses: the caller gets the registered bytes themselves, not a copy.
    EXPECT_EQ(picture, LoadResourceData("LOGIN_BG", "JPG", &size));
    EXPECT_EQ(3u, size);
}

TEST(CfgValueText, NumbersAndColours) {
    struct Case {
        const char* text;
        int32_t asInt;
        // Red is the low byte: "#0000FF" gives 255 * 65536 = 16711680, and "#ff00FF" adds 255 to
        // that. Text without '#' is read as a plain number.
        int32_t asColor;
    } cases[] = {
        {"255", 255, 255},
        {"#FF0000", 0, 255},
        {"#0000FF", 0, 16711680},
        {"#ff00FF", 0, 16711935},
        {"#GG0000", 0, 0},
        {"  -12abc", -12, -12},
        {"+7", 7, 7},
        {"abc", 0, 0},
        {"", 0, 0},
        {"99999999999", INT32_MAX, INT32_MAX},
        {"-99999999999", INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.text[0] != '#') {
            EXPECT_EQ(c.asInt, ParseIntText(c.text));
        }
        EXPECT_EQ(c.asColor, ParseColorText(c.text));
    }
}

} // namespace

namespace {

// Account data lives in "quillmarsh-<uid>" beside the program, the user's own; when that
// folder cannot be made safe (here: another program's folder has it open to others), the
// user's private folder below the temporary folder serves instead.
TEST(ProgramPaths, ThePrivateFolderIsTheUsersOwn) {
    cfgtest::ProgramDirFixture dir;
    const std::string own = dir.Dir() + "/quillmarsh-" + std::to_string(geteuid()) + "/";
    EXPECT_EQ(own, GetPrivateDirStr());
    struct stat st;
    ASSERT_EQ(0, stat(own.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    EXPECT_EQ(own + "flow/9999/880001/td/", MakePrivateSubDir("flow/9999/880001/td"));
    ASSERT_EQ(0, stat((own + "flow/9999").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // The path must be relative and must not climb: a ".." part is refused wherever it stands, and
    // refusal shows as an empty string.
    for (const char* bad : {"", "/etc", "flow/../../x", ".."}) EXPECT_EQ("", MakePrivateSubDir(bad)) << bad;

    // Open to others: not used, and left as it is.
    ASSERT_EQ(0, chmod(own.c_str(), 0755));
    const std::string tmp = cfgtest::MakeTempDir();
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text that getenv pointed to; afterwards
    // oldTmp only tells whether the variable was set at all.
    const std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    EXPECT_EQ(tmp + "/quillmarsh-" + std::to_string(geteuid()) + "/", GetPrivateDirStr());
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(0, stat(own.c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 0777);
    cfgtest::RemoveTree(tmp);
}

}  // namespace
