// A program folder in a temporary folder, China time and a hand-set clock for the log-writer tests.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "tests/util/ShanghaiTz.h"

// SetUp replaces process-wide state (the module path, TMPDIR and the clock) and TearDown puts it
// back, so a derived fixture that overrides either must still call it.
class LogTestFixture : public ShanghaiTime {
protected:
    std::string root, bin, logs;  // logs: the program's log folder
    qm::ManualClock clock;
    std::string oldTmp;
    // Kept beside the old value because an unset variable and an empty one both leave an empty
    // string.
    bool hadTmp = false;

    void SetUp() override {
        ShanghaiTime::SetUp();
        // A writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/qm_logtest_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        bin = root + "/bin";
        // Only named here, not created, so a test can see whether the code under test makes it.
        logs = bin + "/log_Quillmarsh";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/tmp").c_str(), 0755), 0);
        qm::SetModuleFilePathOverride((bin + "/Quillmarsh").c_str());
        Remember("TMPDIR", oldTmp, hadTmp);
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        qm::SetClock(&clock);
        // 09:08:07.006 on 5 March 2024, the source of 20240305 in the expected log names.
        SetLocal(2024, 3, 5, 9, 8, 7, 6);
    }
    void TearDown() override {
        // Detached here because the clock is a member and dies with the fixture.
        qm::SetClock(nullptr);
        qm::SetModuleFilePathOverride(nullptr);
        Restore("TMPDIR", oldTmp, hadTmp);
        std::system(("rm -rf '" + root + "'").c_str());
        ShanghaiTime::TearDown();
    }

    // Sets the wall clock to a China-time moment (UTC+8, no daylight saving).
    void SetLocal(int y, int mo, int d, int h, int mi, int s, int ms) {
        struct tm tm = {};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        // timegm reads the fields as UTC, so eight hours come off: 09:08:07 in China is 01:08:07
        // UTC.
        clock.SetWallMs((static_cast<int64_t>(timegm(&tm)) - 8 * 3600) * 1000 + ms);
    }

    // Writes the bytes to a file in the program folder; its path.
    std::string Write(const std::string& name, const std::string& bytes) {
        // The name may include a subfolder, which must already exist. Binary mode keeps the bytes
        // as given.
        const std::string path = bin + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path;
    }
    // A missing file reads as an empty string.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    // Every entry below dir, as paths relative to it.
    static std::set<std::string> Tree(const std::string& dir, const std::string& rel = "") {
        std::set<std::string> out;
        DIR* d = opendir((dir + rel).c_str());
        if (!d)
            return out;
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n == "." || n == "..")
                continue;
            out.insert(rel + "/" + n);
            // Recurses without asking for the entry's type: opendir fails on a plain file and the
            // call returns an empty set. The paths start with a slash, as in "/log/a.log".
            for (const auto& sub : Tree(dir, rel + "/" + n))
                out.insert(sub);
        }
        closedir(d);
        return out;
    }

private:
    static void Remember(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        // Remembers whether the variable existed, so Restore can unset it again instead of leaving
        // it empty.
        had = v != nullptr;
        value = v ? v : "";
    }
    static void Restore(const char* name, const std::string& value, bool had) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }
};
