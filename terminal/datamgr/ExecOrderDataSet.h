#pragma once
// The exercise orders that the positions store keeps, in a record set by ExecOrderKey.

#include "terminal/datamgr/PlatformDataSet.h"
#include "terminal/trading/PlatformStru.h"

// The exercise-order record has no RecordID and UpdateSeq fields: the set keeps the IDs.
template <>
struct PlatformDataSetStamps<PlatformStru_ExecOrderField> {
    static const bool HasStamps = false;
    static void Set(PlatformStru_ExecOrderField&, int, int) {}
    static int RecordID(const PlatformStru_ExecOrderField&) { return 0; }
};

typedef CPlatformDataSet<ExecOrderKey, PlatformStru_ExecOrderField> ExecOrderDataSet;
