// The shipped configuration beside the tests, loaded once for every test of the binary.
#include <gtest/gtest.h>

#include "terminal/config/CfgMgr.h"

namespace {

class ConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override { CfgMgr::GetInstance()->Load(); }
};
::testing::Environment* const g_configEnv = ::testing::AddGlobalTestEnvironment(new ConfigEnvironment);

} // namespace
