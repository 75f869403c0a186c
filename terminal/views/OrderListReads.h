// What the order lists read of an account's orders, by the list's filter letter: 'A' every order,
// 'O' the working orders and the stop orders waiting at the front, 'T' traded, 'C' cancelled.
// Source is an account service or the orders store itself: both answer the same calls.
#pragma once
#include <string>
#include <vector>

#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/PlatformStru_Orders.h"

namespace orderlist {

inline bool IsStopWaiting(const PlatformStru_OrderInfo& o)
{
    return IsUntouchedStopOrder(o.OrderStatus, o.ContingentCondition);
}

// The working orders, then the stop orders that wait at the front: both can be cancelled.
inline int AppendStopsWaiting(const std::vector<PlatformStru_OrderInfo>& normal, std::vector<PlatformStru_OrderInfo>& out)
{
    for (const PlatformStru_OrderInfo& o : normal)
        if (IsStopWaiting(o)) out.push_back(o);
    return (int)out.size();
}

template <class Source>
int GetAllByFilter(Source& s, char filter, std::vector<PlatformStru_OrderInfo>& out)
{
    out.clear();
    std::vector<PlatformStru_OrderInfo> normal;
    switch (filter) {
    case 'A': return s.GetNormalOrders(out);
    case 'O':
        s.GetWaitOrders(out);
        s.GetNormalOrders(normal);
        return AppendStopsWaiting(normal, out);
    case 'T': return s.GetTradedOrders(out);
    case 'C': return s.GetCanceledOrders(out);
    }
    return 0;
}

template <class Source>
int GetByInstrument(Source& s, char filter, const std::string& id, std::vector<PlatformStru_OrderInfo>& out)
{
    out.clear();
    std::vector<PlatformStru_OrderInfo> normal;
    switch (filter) {
    case 'A': return s.GetNormalOrdersByInstrument(id, out);
    case 'O':
        s.GetWaitOrdersByInstrument(id, out);
        s.GetNormalOrdersByInstrument(id, normal);
        return AppendStopsWaiting(normal, out);
    case 'T': return s.GetTradedOrdersByInstrument(id, out);
    case 'C': return s.GetCanceledOrdersByInstrument(id, out);
    }
    return 0;
}

template <class Source>
bool GetWaitOrStop(Source& s, const OrderKey& key, PlatformStru_OrderInfo& out)
{
    if (s.GetWaitOrder(key, out)) return true;
    PlatformStru_OrderInfo normal;
    if (!s.GetNormalOrder(key, normal) || !IsStopWaiting(normal)) return false;
    out = normal;
    return true;
}

// kind 0 the all-orders list with its filter, 1 the working-orders list.
template <class Source>
bool GetOneByFilter(Source& s, int kind, char filter, const OrderKey& key, PlatformStru_OrderInfo& out)
{
    if (kind == 1) return GetWaitOrStop(s, key, out);
    if (kind != 0) return false;
    switch (filter) {
    case 'A': return s.GetNormalOrder(key, out);
    case 'O': return GetWaitOrStop(s, key, out);
    case 'T': return s.GetTradedOrder(key, out);
    case 'C': return s.GetCanceledOrder(key, out);
    }
    return false;
}

} // namespace orderlist
