/*
 * Owns the two atomic counters shared process-wide, handing out their addresses for stamping
 * records.
 */
#include "terminal/datamgr/PlatformDataSet.h"

namespace {
std::atomic<int> g_RecordIDCounter{1};
std::atomic<int> g_UpdateSeqCounter{1};
}  // namespace

std::atomic<int>* PlatformRecordIDCounter() { return &g_RecordIDCounter; }
std::atomic<int>* PlatformUpdateSeqCounter() { return &g_UpdateSeqCounter; }
