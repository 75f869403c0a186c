// The own-session store and its file "userdata/<user>.ses".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "terminal/config/OwnSession.h"
#include "tests/config/ConfigTestUtil.h"

namespace {

// The trading day fills a fixed 16-byte field padded with NULs, so "20240102" is followed by eight
// zero bytes and the keys start at offset 16.
std::string Day(const std::string& day) {
    std::string bytes = day;
    bytes.resize(16, '\0');
    return bytes;
}

// Each key takes eight bytes, lowest first. The unsigned cast keeps the shifts well defined for
// negative keys: -2 becomes FE and seven FF bytes.
std::string Key(int64_t key) {
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(static_cast<uint64_t>(key) >> (8 * i));
    return bytes;
}

class OwnSessions : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return m_dir.Path("userdata/" + name); }
    void WriteSessionFile(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(qm_mkdir(m_dir.Path("userdata")));
        cfgtest::WriteFile(File(name), bytes);
    }
    static bool qm_mkdir(const std::string& dir) { return mkdir(dir.c_str(), 0755) == 0 || cfgtest::Exists(dir); }

    cfgtest::ProgramDirFixture m_dir;
};

// The key is the first number times 2^32 plus the signed second one, not two halves side by side.
// For (1, -2) that is 0x100000000 - 2 = 0xFFFFFFFE, so the upper half drops from 1 to 0.
TEST_F(OwnSessions, NegativeSessionIdLowersTheUpperHalf) {
    EXPECT_EQ(0x00000000FFFFFFFELL, OwnSessionKey(1, -2));
    EXPECT_EQ(0x0000000100000002LL, OwnSessionKey(1, 2));
    EXPECT_EQ(-2LL, OwnSessionKey(0, -2));

    SetOwnSessionUser("u1", "20240102");
    AddOwnSession(1, -2);
    EXPECT_TRUE(IsOwnSession(1, -2));
    EXPECT_FALSE(IsOwnSession(0, -2));
    EXPECT_FALSE(IsOwnSession(1, 2));
    EXPECT_EQ(Day("20240102") + Key(0xFFFFFFFELL), cfgtest::ReadFile(File("u1.ses")));
}

TEST_F(OwnSessions, KeysSurviveARestartOfTheSameDay) {
    SetOwnSessionUser("u1", "20240102");
    AddOwnSession(3, 7);
    AddOwnSession(3, 7); // once only
    AddOwnSession(1, 9);
    // Keys are stored in ascending order, not in the order added: (1, 9) is 0x100000009 and
    // precedes (3, 7), 0x300000007.
    EXPECT_EQ(Day("20240102") + Key(OwnSessionKey(1, 9)) + Key(OwnSessionKey(3, 7)),
              cfgtest::ReadFile(File("u1.ses")));

    // The file and its folder are the user's only.
    struct stat st;
    ASSERT_EQ(0, stat(File("u1.ses").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    ASSERT_EQ(0, stat(m_dir.Path("userdata").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);

    // Switching to u2 drops u1's keys from memory, so the answers after switching back must come
    // from the file.
    SetOwnSessionUser("u2", "20240102");
    EXPECT_FALSE(IsOwnSession(3, 7));
    SetOwnSessionUser("u1", "20240102");
    EXPECT_TRUE(IsOwnSession(3, 7));
    EXPECT_TRUE(IsOwnSession(1, 9));
}

TEST_F(OwnSessions, FileOfAnotherTradingDayGivesNothing) {
    WriteSessionFile("u1.ses", Day("20240101") + Key(OwnSessionKey(1, 1)));
    SetOwnSessionUser("u1", "20240102");
    EXPECT_FALSE(IsOwnSession(1, 1));
    // The first add of the new day replaces the whole file; the stale key (1, 1) is not carried
    // over.
    AddOwnSession(2, 5);
    EXPECT_EQ(Day("20240102") + Key(OwnSessionKey(2, 5)), cfgtest::ReadFile(File("u1.ses")));
}

// The five stray bytes are the start of key (1, 4), 0x100000004. Padding them with zeros would
// produce that very key, so the check on (1, 4) shows that an incomplete group of eight is
// dropped.
TEST_F(OwnSessions, TrailingPartialKeyIsIgnored) {
    WriteSessionFile("u1.ses", Day("20240102") + Key(OwnSessionKey(1, 1)) + Key(OwnSessionKey(1, 2)) +
                                   Key(OwnSessionKey(1, 3)) + std::string("\x04\x00\x00\x00\x01", 5));
    SetOwnSessionUser("u1", "20240102");
    for (int32_t s : {1, 2, 3})
        EXPECT_TRUE(IsOwnSession(1, s)) << s;
    EXPECT_FALSE(IsOwnSession(1, 4));
    EXPECT_TRUE(LoadOwnSessionFile());

    // A file shorter than its day gives nothing either.
    WriteSessionFile("u2.ses", "2024");
    SetOwnSessionUser("u2", "20240102");
    EXPECT_FALSE(IsOwnSession(1, 1));
}

// The day field keeps 15 characters and a final NUL. The stored 202401021234567 then differs from
// the full 16-character day at the next login, so the saved key is not taken back.
TEST_F(OwnSessions, LongTradingDayIsCutAndNeverMatches) {
    const std::string day = "2024010212345678"; // 16 characters
    SetOwnSessionUser("u1", day);
    AddOwnSession(1, 1);
    EXPECT_EQ(Day(day.substr(0, 15)) + Key(OwnSessionKey(1, 1)), cfgtest::ReadFile(File("u1.ses")));
    SetOwnSessionUser("u1", day);
    EXPECT_FALSE(IsOwnSession(1, 1));
}

TEST_F(OwnSessions, WithoutLoginTheFileHasNoName) {
    SetOwnSessionUser("", "");
    EXPECT_FALSE(LoadOwnSessionFile());
    EXPECT_TRUE(SaveOwnSessionFile());
    EXPECT_EQ(Day(""), cfgtest::ReadFile(File(".ses")));
}

// Letters, digits, "_" and "-" stay, and the other bytes here become "%" with two uppercase hex
// digits. Escaping "%" itself is what keeps "a%2E" and "a." in different files.
TEST_F(OwnSessions, UserIdsBecomeSafeFileNames) {
    struct Case {
        std::string id, file;
    } cases[] = {
        {"Investor_01-a", "Investor_01-a"},
        {"..", "%2E%2E"},
        {"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
        {"a\\b:c", "a%5Cb%3Ac"},
        {"a.b", "a%2Eb"},
        {"a b%", "a%20b%25"},
        {"\xd5\xc5", "%D5%C5"}, // GBK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.file, SessionFileNameOf(c.id));
        SetOwnSessionUser(c.id, "20240102");
        AddOwnSession(1, 1);
        EXPECT_TRUE(cfgtest::Exists(File(c.file + ".ses")));
        EXPECT_EQ(m_dir.Path("userdata/") + c.file + ".ses", OwnSessionFilePath());
    }
    // Nothing but "userdata" was written into the program folder, and only session files into it.
    EXPECT_EQ(std::vector<std::string>{"userdata"}, cfgtest::ListDir(m_dir.Dir()));
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]), cfgtest::ListDir(m_dir.Path("userdata")).size());
    // Distinct ids keep distinct files.
    EXPECT_NE(SessionFileNameOf("a%2E"), SessionFileNameOf("a."));
}

// An add takes effect in memory even when nothing can be written; the failure shows in the result
// of an explicit save.
TEST(OwnSessionsNoFolder, SaveFailsWhenTheFolderCannotBeMade) {
    qm::ScopedProgramDir scope("/nonexistent-qm-dir/sub");
    SetOwnSessionUser("u1", "20240102");
    AddOwnSession(4, 4); // kept in memory
    EXPECT_TRUE(IsOwnSession(4, 4));
    EXPECT_FALSE(SaveOwnSessionFile());
    EXPECT_FALSE(LoadOwnSessionFile());
}

} // namespace
