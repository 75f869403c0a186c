// The program's one log folder: what earlier runs logged beside the program joins it at start.
#include "terminal/util/LogSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "tests/util/LogTestFixture.h"

namespace {

using LogFolderTest = LogTestFixture;

using Files = std::map<std::string, std::string>;  // path below the program folder -> content ("/" for a folder)

TEST_F(LogFolderTest, OldLogsJoinTheLogFolderAndNoLineIsLost) {
    const struct {
        const char* what;
        Files before, after;
        int moved;
    } cases[] = {
        {"nothing to gather: no log folder is made", {{"usercfg.xml", "u"}}, {{"usercfg.xml", "u"}}, 0},
        {"a folder named in another case becomes the log folder",
         {{"log_quillmarsh/log-20240304.log", "main"}},
         {{"log_Quillmarsh", "/"}, {"log_Quillmarsh/log-20240304.log", "main"}},
         1},
        {"a folder named in another case is merged, a file of the same name appended",
         {{"log_Quillmarsh/2024030509.log", "new\r\n"},
          {"log_QUILLMARSH/2024030509.log", "old\r\n"},
          {"log_QUILLMARSH/Strikegrid-20240304.log", "s"}},
         {{"log_Quillmarsh", "/"},
          {"log_Quillmarsh/2024030509.log", "new\r\nold\r\n"},
          {"log_Quillmarsh/Strikegrid-20240304.log", "s"}},
         2},
        {"daily folders and named files beside the program move in; other files stay",
         {{"QryQueue.log", ""},
          {"PositionInfoList.log", "p"},
          {"log/myxml-20240304.log", "m"},
          {"CondOrder/ConditionOrder-20240304.log", "c"},
          {"UserOper/UserOperate-20240304.log", "u"},
          {"usercfg.xml", "keep"}},
         {{"log_Quillmarsh", "/"},
          {"log_Quillmarsh/QryQueue.log", ""},
          {"log_Quillmarsh/PositionInfoList.log", "p"},
          {"log_Quillmarsh/log", "/"},
          {"log_Quillmarsh/log/myxml-20240304.log", "m"},
          {"log_Quillmarsh/CondOrder", "/"},
          {"log_Quillmarsh/CondOrder/ConditionOrder-20240304.log", "c"},
          {"log_Quillmarsh/UserOper", "/"},
          {"log_Quillmarsh/UserOper/UserOperate-20240304.log", "u"},
          {"usercfg.xml", "keep"}},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::system(("rm -rf '" + bin + "'/*").c_str()), 0);
        for (const auto& [path, content] : c.before) {
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) mkdir((bin + "/" + path.substr(0, slash)).c_str(), 0700);
            std::ofstream(bin + "/" + path, std::ios::binary) << content;
        }
        EXPECT_EQ(c.moved, qm_log::GatherOldLogs());
        Files now;
        for (const std::string& rel : Tree(bin)) {
            struct stat st;
            ASSERT_EQ(stat((bin + rel).c_str(), &st), 0);
            now[rel.substr(1)] = S_ISDIR(st.st_mode) ? "/" : Read(bin + rel);
        }
        EXPECT_EQ(c.after, now);
    }
}

}  // namespace
