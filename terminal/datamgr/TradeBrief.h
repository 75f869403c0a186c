#pragma once
// The short trade record handed to the service interface and on to plug-ins: its layout is in
// shared/, its constructor from a trade record in PlatformDataMgr_Trades.cpp.
#include "shared/PlatformRecords.h"
