#pragma once
// A keyed store of exercise orders: record IDs and update sequences from two shared counters
// (both incremented before use, so counters at 1 give the first record the ID 2).

#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/PlatformStru.h"

class ExecOrderDataSet : public CPlatformDataSet<ExecOrderKey, PlatformStru_ExecOrderField> {
public:
    using CPlatformDataSet::CPlatformDataSet;
    bool GetByKey(const ExecOrderKey& key, PlatformStru_ExecOrderField& out) const { return Get(key, out); }
};
