// Platform records of orders, trades, positions, reference data, rates, funds and option
// requests, with their resets, builders from the CTP fields and their keys. Each is a
// binary format that crosses packages, plug-in messages and libraries by byte copy: sizes,
// offsets and no-value markers (UNSET_DOUBLE, UNSET_INT) are fixed and checked below.
// Where a record begins with the fields of a CTP structure they sit at their CTP offsets.
// Some fields carry a second name (an anonymous union) under which the account stores
// know them.
#pragma once

#include "terminal/trading/PlatformStru_Account.h"
#include "terminal/trading/PlatformStru_KeyText.h"
#include "terminal/trading/PlatformStru_Orders.h"
#include "terminal/trading/PlatformStru_Positions.h"
#include "terminal/trading/PlatformStru_RefData.h"
