// A query queue over the fakes, a hand-moved clock and a temporary program folder for its logs.
#pragma once
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/win/Clock.h"
#include "platform/win/ModulePath.h"
#include "terminal/config/PlatformConfig.h"
#include "terminal/trading/QryQueue.h"
#include "tests/trading/QryFakes.h"

namespace qrytest {

// Runs a real queue with its own thread against state the tests control, so the order of setup and
// teardown matters. The log folder, clock and run mode are process-wide settings, put in place
// before the queue is built and taken away only after it is gone. Tests then drive the queue
// through the bridge and the clock, and read the outcome from the fake api or the daily log.
class QryQueueFixture : public ::testing::Test {
protected:
    qm::ManualClock clock;
    FakeBridge bridge;
    std::unique_ptr<CQryQueue> queue;
    std::string root;
    int32_t oldRunMode = 1;

    void SetUp() override {
        // A writable array, because mkdtemp replaces the XXXXXX in place.
        char tmpl[] = "/tmp/qm_qryqueue_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        qm::SetModuleFilePathOverride((root + "/Quillmarsh").c_str());
        qm::SetClock(&clock);
        oldRunMode = PlatformCfg::RunMode;
        PlatformCfg::RunMode = 1;
        queue = std::make_unique<CQryQueue>(bridge);
    }
    void TearDown() override {
        // Goes first: the queue uses the clock, bridge and folder until it is destroyed.
        queue.reset();
        PlatformCfg::RunMode = oldRunMode;
        qm::SetClock(nullptr);
        qm::SetModuleFilePathOverride(nullptr);
        std::system(("rm -rf '" + root + "'").c_str());
    }

    // The queue's daily log file(s) in the program's log folder, concatenated.
    std::string ReadDailyLog() {
        std::string all;
        const std::string dir = root + "/log_Quillmarsh/log";
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // Searching back from position 0 makes this a prefix test.
                if (name.rfind("QryQueue-", 0) != 0) continue;
                std::ifstream f(dir + "/" + name, std::ios::binary);
                all += std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
            closedir(d);
        }
        return all;
    }

    std::vector<std::string> SentNames() {
        std::vector<std::string> names;
        for (const auto& s : bridge.api.Sent()) names.push_back(s.name);
        return names;
    }
};

} // namespace qrytest
