// Files of the user's data: written for their owner only, replaced in one step.
#include "terminal/util/PrivateFile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

// Each test works in a folder of its own made by mkdtemp. SetUp also clears the umask, so the
// permission bits that Mode reports come from the code under test. TearDown puts the mask back and
// removes the folder.
class PrivateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qm_private_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        oldMask = umask(0);  // the process's mask must not decide
    }
    void TearDown() override {
        umask(oldMask);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Masks off the file-type bits and keeps the permissions. A file that cannot be examined gives
    // 0, which can never pass for the expected 0600.
    static unsigned Mode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // Entries of the folder other than the target and the copy source (temporary files left behind).
    int Others() const {
        int n = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // The comparison adds 0 or 1, so a folder holding only usercfg.xml and source
                // counts as 0.
                n += name != "." && name != ".." && name != "usercfg.xml" && name != "source";
            }
            closedir(d);
        }
        return n;
    }
    std::string dir;
    mode_t oldMask = 0;
};

TEST_F(PrivateFileTest, WrittenForTheOwnerOnlyAndReplacedWhole) {
    const std::string path = dir + "/usercfg.xml";
    // The lambdas only run in the loop below, after the loop has put the case's existing file in
    // place.
    const struct {
        const char* what;
        const char* existing;  // null: no file yet
        mode_t existingMode;
        std::function<bool()> write;
        bool ok;
        const char* content;
    } cases[] = {
        {"new file", nullptr, 0, [&] { return qm_file::ReplacePrivateFile(path, std::string("<a/>")); }, true, "<a/>"},
        {"a file readable by others is replaced by one that is not", "old", 0644,
         [&] { return qm_file::ReplacePrivateFile(path, std::string("<b/>")); }, true, "<b/>"},
        {"a failed write leaves the file as it was", "old", 0600,
         [&] {
             // Writes part of the content and then reports failure. Had the bytes gone straight
             // into the target, the case would read "half" instead of "old".
             return qm_file::ReplacePrivateFile(path, [](FILE* f) {
                 std::fputs("half", f);
                 return false;
             });
         },
         false, "old"},
        {"a copy", "old", 0644,
         [&] {
             std::ofstream(dir + "/source", std::ios::binary) << "copied";
             return qm_file::CopyPrivateFile(dir + "/source", path);
         },
         true, "copied"},
        {"a copy of a missing file changes nothing", "old", 0600,
         [&] { return qm_file::CopyPrivateFile(dir + "/missing", path); }, false, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        if (c.existing) {
            std::ofstream(path, std::ios::binary) << c.existing;
            // Sets the starting mode exactly. The stream alone would create the file as 0666 under
            // the cleared umask.
            ASSERT_EQ(chmod(path.c_str(), c.existingMode), 0);
        }
        EXPECT_EQ(c.ok, c.write());
        EXPECT_EQ(c.content, Read(path));
        // Only a successful write promises 0600, so the mode is left unchecked after a failure.
        if (c.ok) { EXPECT_EQ(0600u, Mode(path)); }
        EXPECT_EQ(0, Others()) << "no temporary file is left";
    }
}

}  // namespace
