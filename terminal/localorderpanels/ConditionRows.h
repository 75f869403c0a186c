// The rows of the condition order page without a window: which local and server condition
// orders are listed, and the text of each of their cells by column id.
#pragma once
#include <map>
#include <set>
#include <string>

#include <wx/string.h>

#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/trading/PlatformStru_Orders.h"

namespace condrows {

// Condition orders held by the server: contingent conditions above '4'.
inline bool IsServerCondition(char contingent) { return contingent > '4'; }

bool ShowLocal(const LocalConditionOrder& order, bool showSent, bool showDeleted);
bool ShowServer(const PlatformStru_OrderInfo& order, bool showSent, bool showDeleted,
                const std::set<std::string>& plLegSysIds);
// OrderSysIDs of the details' server legs (take-profit and stop-loss).
std::set<std::string> ServerLegSysIds(const std::map<int, LocalPLDetail>& details);

// Cell texts by column id (empty for columns the row leaves empty).
wxString LocalCell(const LocalConditionOrder& order, int columnId);
wxString ServerCell(const PlatformStru_OrderInfo& order, int columnId);

// The cells of the order's own fields (columns 5 to 10: instrument, direction, offset, hedge,
// volume, price) of a server order or an input order; empty for other columns.
wxString OrderFieldCell(const PlatformStru_OrderInfo& order, int columnId);
wxString OrderFieldCell(const PlatformStru_InputOrder& order, int columnId);
wxString OrderFieldCell(const CThostFtdcParkedOrderField& order, int columnId);
// Batch page cells (columns 1 to 10).
wxString BatchCell(const LocalBatchOrder& order, int columnId);

// A creation time as local "%H:%M:%S"; empty for 0.
wxString TimeText(int32_t seconds);

// "<kind>,<id>".
std::string LocalKey(int qmid);
std::string ServerKey(const PlatformStru_OrderInfo& order);

} // namespace condrows
