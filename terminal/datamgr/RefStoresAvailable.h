#pragma once
// The account stores build once the reference stores and the combination-id helper are in the
// tree; until then their sources compile to nothing.
#if __has_include("terminal/datacenter/PlatformDataMgr_Rates.h") && \
    __has_include("terminal/datacenter/PlatformDataMgr_Instruments.h") && \
    __has_include("terminal/datacenter/PlatformDataMgr_Quots.h") && __has_include("terminal/config/PriceHelpers.h")
#define QM_DATAMGR_HAS_REFSTORES 1
#else
#define QM_DATAMGR_HAS_REFSTORES 0
#endif
