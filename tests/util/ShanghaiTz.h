// Runs a test under TZ=Asia/Shanghai and restores the zone afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

class ShanghaiTime : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (tz) m_oldTz = tz;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ means the system's default zone while an empty one means UTC, so the two are
        // restored differently.
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};
