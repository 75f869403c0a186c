/*
 * Checks that Load reads key and value lines into the settings and gives a reason when it cannot.
 * The fixture makes a new temporary directory for each of its tests, Write puts a settings file
 * there with a chosen mode, and Mode reads the permission bits back after the load. The last test
 * does without the fixture and checks the shipped file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "terminal/trading/CtpAuthSettings.h"

namespace {

class CtpAuthSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qm_ctpauth_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
        path = dir + "/ctpauth.ini";
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the file has to go first.
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
    void Write(const std::string& text, mode_t mode)
    {
        std::ofstream(path, std::ios::binary) << text;
        // The temporary stream above is closed at the end of its statement, so the text is on disk
        // by now; chmod sets the exact mode whatever the umask is.
        ASSERT_EQ(0, chmod(path.c_str(), mode));
    }
    mode_t Mode() const
    {
        struct stat st {};
        stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }
    std::string dir, path;
};

TEST_F(CtpAuthSettingsTest, ReadsTheValuesAndKeepsTheFileToItsOwner)
{
    Write("# deployment\r\nAppID = client_qm_01\r\nAuthCodeA=AAAA\r\nAuthCodeB=BBBB # code B\r\n"
          "AuthCodeC=CCCC\r\nUnknown=1\r\nno separator\r\n",
          0644);
    CtpAuthSettings s;
    std::string why;
    ASSERT_TRUE(s.Load(path, &why)) << why;
    EXPECT_EQ("client_qm_01", s.AppID);
    EXPECT_EQ("AAAA", s.AuthCodeA);
    EXPECT_EQ("BBBB", s.AuthCodeB);
    EXPECT_EQ("CCCC", s.AuthCodeC);
    // The file was written with 0644, so Load itself has narrowed the mode.
    EXPECT_EQ(0600u, Mode());
}

TEST_F(CtpAuthSettingsTest, MissingFileGivesNoValues)
{
    CtpAuthSettings s;
    // A value from before shows that a failed load clears the settings.
    s.AppID = "stale";
    std::string why;
    EXPECT_FALSE(s.Load(path, &why));
    EXPECT_EQ("missing", why);
    EXPECT_TRUE(s.AppID.empty() && s.AuthCodeA.empty() && s.AuthCodeB.empty() && s.AuthCodeC.empty());
}

// The shipped file beside the program holds the deployment's defaults.
TEST(CtpAuthSettingsShipped, BesideTheProgram)
{
    CtpAuthSettings s;
    std::string why;
    ASSERT_TRUE(s.Load("", &why)) << why;
    EXPECT_EQ(12u, s.AppID.size());
    EXPECT_EQ(16u, s.AuthCodeA.size());
    EXPECT_EQ(16u, s.AuthCodeB.size());
    EXPECT_EQ(16u, s.AuthCodeC.size());
    // The demo names no monitoring centre: the simulated front's token goes to no outside site.
    EXPECT_EQ("", s.CfmmcHost);
    EXPECT_FALSE(s.CfmmcProductCode.empty());
}

} // namespace
