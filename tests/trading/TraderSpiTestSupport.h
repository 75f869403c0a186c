// Helpers of the trader-callback tests: reading packages back from the cache and the log file.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/trading/BusinessData.h"
#include "terminal/trading/TraderSpi.h"
#include "terminal/util/LogSupport.h"
#include "terminal/util/PackageCache.h"
#include "terminal/util/WriteLog.h"

namespace traderspitest {

struct Package {
    PackageHead head;
    std::vector<unsigned char> data;

    int32_t Int(int off) const
    {
        int32_t v;
        std::memcpy(&v, data.data() + off, sizeof v);
        return v;
    }
    template <class T>
    const T& As() const
    {
        return *reinterpret_cast<const T*>(data.data());
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(data.data()), data.size()); }
};

// Takes every package out of the cache.
inline std::vector<Package> Drain(CPackageCache* cache)
{
    std::vector<Package> out;
    while (!cache->IsEmpty()) {
        Package p;
        p.data.resize(4096);
        if (!cache->PeekPackage(&p.head, p.data.data(), static_cast<int32_t>(p.data.size()))) break;
        p.data.resize(static_cast<size_t>(p.head.DataLen));
        cache->DeleteCurPackage();
        out.push_back(std::move(p));
    }
    return out;
}

// A log file of its own for a callback object; removed at the start.
inline std::string UseLogFile(CTraderSpi& spi, const std::string& name)
{
    const std::string path = ::testing::TempDir() + "qm_traderspi_" + std::to_string(::getpid()) + "_" + name + ".log";
    ::unlink(path.c_str());
    if (spi.GetWriteLog()) spi.GetWriteLog()->SetLogFile(path.c_str());
    return path;
}

// A GBK text as the log file holds it.
inline std::string Utf8(const std::string& gbk) { return qm_log::Gb18030ToUtf8(gbk.data(), gbk.size()); }

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace traderspitest
