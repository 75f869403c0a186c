/*
 * Shared plumbing between order forms, their saved settings, the move service and the lists that
 * show progress. ReadGroup turns one side's controls into GroupValues, and FillGroup turns those,
 * with the order's facts, into the service's order group and its legs. In the other direction,
 * TakeTextEntry and TakeOrderEntry consume entries of the shared store; AppendFillRow shows a
 * fill, while StoreOrder and FillOrderList keep and show orders. BuildOrderColumns must run before
 * FillOrderList, because its map decides which cells are written. Price types and actions are
 * indexes from 0 to 3, with -1 for no choice.
 */
#include "terminal/positionops/dialogs/PositionOpsSupport.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstring>

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/window.h>

#include "terminal/config/CfgMgr.h"
#include "terminal/config/FieldValueTool.h"
#include "terminal/config/ListCfgMgr.h"
#include "terminal/config/OrderCfgMgr.h"
#include "terminal/config/ShareDataStore.h"
#include "terminal/positionops/NumericControls.h"
#include "terminal/positionops/OrderRows.h"
#include "terminal/positionops/dialogs/ModifyOrderDlg.h"
#include "terminal/shell/AuxDialogs.h"
#include "terminal/trading/OrderHelpers.h"
#include "terminal/trading/BusinessData.h"
#include "terminal/trading/IPlatformSingleSvr.h"
#include "terminal/util/ValueToString.h"
#include "terminal/util/gui/ArrowSpin.h"
#include "terminal/util/gui/FontFaces.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/views/ListBehaviour.h"
#include "terminal/views/PositionServices.h"
#include "terminal/widgets/list/ExtListCtrl.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace posops {

namespace {

// Order lists here take their columns from the configuration of this list. AppendOrderRow reads
// its text colour under the same number, written out there as a literal, so the two have to change
// together.
const int kAllOrdersList = 8114;
// TakeOrderEntry accepts exactly this length, and OrderOf copies that many raw bytes into the
// struct. The assertion stops the build when a layout change would alter the size.
const size_t kOrderPackageSize = sizeof(BusinessRtnPackage<PlatformStru_OrderInfo>);
static_assert(sizeof(BusinessRtnPackage<PlatformStru_OrderInfo>) == 936, "order package is 936 bytes");

// Strips spaces only, at both ends; text made up of nothing but spaces becomes empty.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Zero is shown as "0.00", but negative amounts and positive ones up to 0.00001 become "-". For
// example, 12.5 gives "12.50" and -3 gives "-".
std::string Amount(double v) {
    if (v > 0.00001 || v == 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2lf", v);
        return buf;
    }
    return "-";
}

// The order record of a stored package.
PlatformStru_OrderInfo OrderOf(const std::vector<char>& package) {
    // The copy does not check the length, so the package must hold at least sizeof p bytes;
    // TakeOrderEntry guarantees this for what it returns. Copying into a local object also avoids
    // reading the struct through a char buffer of another type.
    BusinessRtnPackage<PlatformStru_OrderInfo> p;
    std::memcpy(static_cast<void*>(&p), package.data(), sizeof p);
    return p.Record;
}

} // namespace

// A fixed-size field may be filled to its last byte without a terminator, so the length is bounded
// by the field size.
std::string FieldText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Looks the text up by its GBK form. Getting the key itself back counts as having no translation,
// and then the original text is shown, as it is before the configuration is loaded.
wxString Label(const char* utf8) {
    const wxString shown = wxString::FromUTF8(utf8);
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg || !cfg->IsLoaded()) return shown;
    const std::string key = qm::WxToGbk(shown);
    const std::string text = cfg->GetText(key);
    return text == key ? shown : qm::LanguageTextToWx(text);
}

std::string Gbk(const char* utf8) { return qm::WxToGbk(wxString::FromUTF8(utf8)); }

// Reads a leading integer and stops at the first other character: " -12x" gives -12, while empty
// text or a lone sign gives 0.
int ReadInt(const wxString& text) {
    const std::string s = text.ToStdString();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Clamping after each digit keeps the next multiplication by ten well inside long long.
        // The sign is applied afterwards, so the result lies between -INT_MAX and INT_MAX.
        if (v > INT_MAX) v = INT_MAX;  // 20 digits stay a number
    }
    return static_cast<int>(negative ? -v : v);
}

double ReadDouble(const wxString& text) { return LeadingNumber(std::string(text.utf8_str())); }

// DBL_MAX of either sign, infinities and NaN all count as no price.
bool IsUnset(double price) { return !std::isfinite(price) || std::fabs(price) >= DBL_MAX; }

wxString PriceToText(double price) { return wxString::Format("%g", price); }

int GetCheckedIndex(const std::vector<wxRadioButton*>& group) {
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i] && group[i]->GetValue()) return static_cast<int>(i);
    return -1;
}

// Returns false and leaves the group alone for an index outside 0 to 3 or a missing button.
// SetValue sends no radio event, so callers must adjust dependent fields themselves, as
// RestoreGroupPrice does.
bool CheckIndex(const std::vector<wxRadioButton*>& group, int index) {
    if (index < 0 || index > 3 || index >= static_cast<int>(group.size()) || !group[index]) return false;
    group[index]->SetValue(true);
    return true;
}

// An empty account, or one the registry does not know, falls back to the current service, so the
// result may belong to a different account.
IPlatformSingleSvr* ServiceOfAccount(const char* account) {
    IPositionRegistry& registry = PositionRegistry();
    if (account && account[0])
        if (IPlatformSingleSvr* svr = registry.ByAccount(account)) return svr;
    return registry.Current();
}

// Gives 1 only for price type 0 on a service with order type 7 enabled, for an exchange other than
// CZCE, unless bSimulate is switched off. A missing order configuration counts as switched on.
int SimulateMarket(IPlatformSingleSvr* svr, int priceType, const std::string& instrument) {
    if (priceType != 0 || !svr || !svr->IsOrderTypeEnabled(7)) return 0;
    PlatformStru_InstrumentInfo info;
    // The lookup's result is not checked; if it fills nothing in, the zeroed exchange field reads
    // as empty and does not match CZCE.
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    svr->GetInstrumentInfo(instrument, info);
    if (strcasecmp(FieldText(info.ExchangeID, sizeof info.ExchangeID).c_str(), "CZCE") == 0) return 0;
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (cfg && cfg->GetOrderCfg() && !cfg->GetOrderCfg()->bSimulate.value) return 0;
    return 1;
}

// A result of 0 means the tick is unknown: no service, no instrument or a failed lookup. Callers
// must not divide by it unchecked.
double TickOf(IPlatformSingleSvr* svr, const std::string& instrument) {
    if (!svr || instrument.empty()) return 0;
    PlatformStru_InstrumentInfo info;
    std::memset(static_cast<void*>(&info), 0, sizeof info);
    return svr->GetInstrumentInfo(instrument, info) == 0 ? info.PriceTick : 0;
}

void BuildFillsColumns(wxExtListCtrl* list) {
    static const char* const kHeads[] = {"剩余数量", "成交数量", "成交价", "报单数", "委托价格", "成交编号", "报单编号"};
    list->InsertColumn(0, Label("状态"), wxLIST_FORMAT_LEFT, 50);
    // Each insertion at 0 pushes the earlier columns to the right, so the array appears reversed:
    // its last head ends up as column 0, its first as column 6, and the status column inserted
    // before the loop as column 7. AppendFillRow depends on these positions.
    for (const char* h : kHeads) list->InsertColumn(0, Label(h), wxLIST_FORMAT_LEFT, 67);
}

// Needs exactly nine fields and adds no row otherwise. Fields 0 and 1 are not shown; fields 2 to 8
// go to columns 0 to 6. Field 8 is the remaining volume, so "0" there makes the status a full fill
// and a non-zero value a partial one.
bool AppendFillRow(wxExtListCtrl* list, const std::vector<std::string>& fields) {
    if (!list || fields.size() != 9) return false;
    const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(fields[2].c_str()));
    for (int c = 1; c <= 6; ++c) list->SetItem(row, c, wxString::FromUTF8(fields[c + 2].c_str()));
    list->SetItem(row, 7, IsNonZeroText(fields[8]) ? Label("部分成交") : Label("全部成交"));
    return true;
}

void BuildOrderColumns(wxExtListCtrl* list, ColumnMap& map) {
    list->DeleteAllItems();
    list->DeleteAllColumns();
    map.clear();
    CfgMgr* cfg = CfgMgr::GetInstance();
    if (!cfg) return;
    const int n = cfg->GetListColumnCount(kAllOrdersList);
    for (int i = 0; i < n; ++i) {
        const ListColumnCfg* col = cfg->GetListColumn(kAllOrdersList, i);
        if (!col || col->id < 0 || col->id > 27 || !col->Visibility) continue;
        // The position counts accepted columns rather than configured ones, so hidden columns
        // leave no gap: with ids 0, 1, 2 and 1 hidden, the map becomes 0 to 0 and 2 to 1.
        const int at = static_cast<int>(map.size());
        list->InsertColumn(at, qm::LanguageTextToWx(cfg->GetColumnText(kAllOrdersList, col->id)), wxLIST_FORMAT_LEFT,
                           col->Width);
        map[col->id] = at;
    }
}

// Ids without a case, such as 11, 12 and 25 to 27, give an empty cell although BuildOrderColumns
// accepts them.
std::string OrderCellText(const PlatformStru_OrderInfo& o, int columnId, IPlatformSingleSvr* svr) {
    using namespace CFieldValueTool;
    switch (columnId) {
    case 0: return Trim(FieldText(o.OrderSysID, sizeof o.OrderSysID));
    case 1: return FieldText(o.InstrumentID, sizeof o.InstrumentID);
    case 2: return Direction2String(o.Direction);
    case 3: return OffsetFlag2String(o.CombOffsetFlag[0]);
    case 4: return OrderStatus2String(o.OrderStatus);
    case 5: return ValueToString<double>(o.LimitPrice, 2);
    case 6: return std::to_string(o.VolumeTotalOriginal);
    case 7: return std::to_string(o.VolumeTotal);
    case 8: return std::to_string(o.VolumeTraded);
    case 9: return FieldText(o.StatusMsg, sizeof o.StatusMsg);
    case 10: return FieldText(o.InsertTime, sizeof o.InsertTime);
    case 13: return Amount(o.freezeMargin);
    case 14: return Amount(o.freezeCommission);
    case 15: return HedgeFlag2String(o.CombHedgeFlag[0]);
    case 16: return svr ? svr->GetExchangeName(FieldText(o.ExchangeID, sizeof o.ExchangeID)) : std::string();
    case 17: return std::to_string(o.BrokerOrderSeq);
    case 18: return OrderPriceType2String(o.OrderPriceType);
    case 19: return TimeCondition2String(o.TimeCondition);
    case 20: return OrderType2String(o.OrderType);
    case 21: return YesNo2String(o.UserForceClose);
    case 22: return ForceCloseReason2String(o.ForceCloseReason);
    case 23: return OrderSubmitStatus2String(o.OrderSubmitStatus);
    case 24: return FieldText(o.UserProductInfo, sizeof o.UserProductInfo);
    }
    return std::string();
}

void FillOrderList(wxExtListCtrl* list, const OrderMap& orders, const ColumnMap& columns, IPlatformSingleSvr* svr) {
    list->DeleteAllItems();
    for (const auto& entry : orders) {
        AppendOrderRow(list, OrderOf(entry.second), columns, svr);
    }
}

// Reading consumes the entry, so a second call with the same id finds nothing unless it was stored
// again.
bool TakeTextEntry(int entryId, std::vector<std::string>& fields) {
    std::string name;
    if (!GetShareData(entryId, &name, nullptr, nullptr, 0, nullptr)) return false;
    RemoveShareData(entryId);
    SplitAtDelimiters(name, ", \t", fields);
    return true;
}

// The first read, without a buffer, only asks for the length; an entry of another size is refused
// and stays in the store. The entry's name carries the task id as decimal text and its value the
// group. Both outputs are set only on success, and the entry is removed only after the second read
// has succeeded.
bool TakeOrderEntry(int entryId, int& taskId, int& group, std::vector<char>& package) {
    int32_t length = 0;
    if (!GetShareData(entryId, nullptr, nullptr, &length, 0, nullptr) || length != (int32_t)kOrderPackageSize)
        return false;
    std::string name;
    int32_t value = 0;
    package.assign(kOrderPackageSize, 0);
    if (!GetShareData(entryId, &name, package.data(), &length, (int32_t)kOrderPackageSize, &value)) return false;
    RemoveShareData(entryId);
    taskId = static_cast<int>(std::strtol(name.c_str(), nullptr, 10));
    group = value;
    return true;
}

void StoreOrder(OrderMap& orders, std::vector<char>&& package) {
    // The key has to be read before the move below empties the package.
    const int requestId = OrderOf(package).RequestID;
    orders[requestId] = std::move(package);
}

void TradeInfoMessage(const wxString& text) {
    if (ITradeInfoPopup* popup = TradeInfoInstance()) popup->AddMessage(text, Label("提示"), true);
}

wxFont FormFont() { return MakeMappedFont(9, wxString::FromUTF8("宋体")); }

wxRadioButton* MakeRadio(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                         bool startsGroup, const char* name) {
    auto* r = new wxRadioButton(parent, id, text, pos, size, startsGroup ? wxRB_GROUP : 0, wxDefaultValidator, name);
    const wxSize best = r->GetBestSize();
    // Centres the button vertically in the given box and widens it if the label needs more room: a
    // height of 24 with a best height of 16 shifts it down by 4.
    r->SetSize(pos.x, pos.y + (size.y - best.y) / 2, std::max(size.x, best.x), best.y);
    return r;
}

void EnableId(wxWindow* parent, int id, bool enable) {
    if (wxWindow* w = parent ? parent->FindWindow(id) : nullptr) w->Enable(enable);
}

// Missing controls read as 0 for numbers and -1 for choices, so a form without some of the fields
// can still use the group helpers.
GroupValues ReadGroup(const GroupControls& g) {
    GroupValues v;
    v.priceType = GetCheckedIndex(g.types);
    v.specified = g.price ? ReadDouble(g.price->Text->GetValue()) : 0;
    v.offset = g.offset ? ReadInt(g.offset->GetValue()) : 0;
    v.action = g.action ? g.action->GetSelection() : -1;
    v.actionOffset = g.actionOffset ? ReadInt(g.actionOffset->GetValue()) : 0;
    return v;
}

namespace {
void AddLine(CModifyOrderDlg* dlg, const std::string& utf8) {
    if (dlg) dlg->AddChangeLine(Label(utf8.c_str()));
}
} // namespace

// Each difference is logged and then taken over into ref, so a second call without further edits
// logs nothing. Without a dialog the lines are dropped, but ref still moves on.
void LogGroupChanges(const GroupControls& g, GroupValues& ref, const char* prefixUtf8, CModifyOrderDlg* dlg) {
    const GroupValues now = ReadGroup(g);
    const std::string prefix = prefixUtf8;
    if (now.priceType != ref.priceType) {
        AddLine(dlg, prefix + "价格类型改变\n");
        ref.priceType = now.priceType;
    }
    if (now.specified != ref.specified) {
        AddLine(dlg, prefix + "指定价格改变\n");
        ref.specified = now.specified;
    }
    if (now.offset != ref.offset) {
        AddLine(dlg, prefix + "滑动价差改变\n");
        ref.offset = now.offset;
    }
    if (now.action != ref.action) {
        AddLine(dlg, prefix + "未成交处理方式改变\n");
        ref.action = now.action;
    }
    if (now.actionOffset != ref.actionOffset) {
        AddLine(dlg, prefix + "超时设置滑动价差改变\n");
        ref.actionOffset = now.actionOffset;
    }
}

void LogValueChange(int now, int& ref, const char* lineUtf8, CModifyOrderDlg* dlg) {
    if (now == ref) return;
    AddLine(dlg, lineUtf8);
    ref = now;
}

namespace {
// Enabled for 1 and 2, disabled for 0 and 3; other values leave the window as it is.
void EnableForRule(wxWindow* w, int value) {
    if (!w) return;
    if (value == 1 || value == 2) w->Enable(true);
    else if (value == 0 || value == 3) w->Enable(false);
}
} // namespace

// Puts the last given values back into the controls. An action of -1 leaves both the selection and
// the enabled state of its offset field unchanged.
void RevertGroup(const GroupControls& g, const GroupValues& ref) {
    CheckIndex(g.types, ref.priceType);
    if (g.price) g.price->Text->SetValue(PriceToText(ref.specified));
    if (g.offset) g.offset->SetValue(wxString::Format("%d", ref.offset));
    SelectIndex(g.action, ref.action);
    EnableForRule(g.actionOffset, ref.action);
    if (g.actionOffset) g.actionOffset->SetValue(wxString::Format("%d", ref.actionOffset));
}

// When locked is true, the whole group follows params. When it is false, only the type buttons and
// the price do; the others follow the choices made. With type 0 and action 1, the offset is
// disabled while the action and its offset are enabled, whatever params says.
void EnableGroup(const GroupControls& g, bool locked, bool params) {
    for (wxRadioButton* r : g.types)
        if (r) r->Enable(params);
    if (g.price) {
        g.price->Text->Enable(params);
        g.price->Spin->Enable(params);
    }
    if (locked) {
        if (g.offset) g.offset->Enable(params);
        if (g.action) g.action->Enable(params);
        if (g.actionOffset) g.actionOffset->Enable(params);
        return;
    }
    const int type = GetCheckedIndex(g.types);
    if (g.offset) g.offset->Enable(type == 1 || type == 2 ? true : (type == 0 || type == 3) ? false : params);
    const int action = g.action ? g.action->GetSelection() : -1;
    const bool known = action >= 0 && action <= 3;
    if (g.action) g.action->Enable(known ? true : params);
    if (g.actionOffset) g.actionOffset->Enable(known ? (action == 1 || action == 2) : params);
}

// The offset applies to types 1 and 2 only. Unlike EnableForRule, this also disables the field
// when no type is checked.
void FollowPriceType(const GroupControls& g) {
    const int type = GetCheckedIndex(g.types);
    if (g.offset) g.offset->Enable(type == 1 || type == 2);
}

void FollowAction(const GroupControls& g) {
    const int action = g.action ? g.action->GetSelection() : -1;
    if (g.actionOffset) g.actionOffset->Enable(action == 1 || action == 2);
}

GroupSnapshot TakeGroupSnapshot(const GroupControls& g) {
    GroupSnapshot s;
    s.priceType = GetCheckedIndex(g.types);
    // The offset text is kept only for types 1 and 2, the same condition under which
    // RestoreGroupPrice writes it back; for other types the field keeps its current text.
    if ((s.priceType == 1 || s.priceType == 2) && g.offset) s.offsetText = g.offset->GetValue();
    if (g.price) s.priceText = g.price->Text->GetValue();
    s.action = g.action ? g.action->GetSelection() : -1;
    if (g.actionOffset) s.actionOffsetText = g.actionOffset->GetValue();
    return s;
}

void RestoreGroupPrice(const GroupControls& g, const GroupSnapshot& s) {
    CheckIndex(g.types, s.priceType);
    EnableForRule(g.offset, s.priceType);
    if (g.offset && (s.priceType == 1 || s.priceType == 2)) g.offset->SetValue(s.offsetText);
    if (g.price) g.price->Text->SetValue(s.priceText);
}

void RestoreGroupAction(const GroupControls& g, const GroupSnapshot& s) {
    SelectIndex(g.action, s.action);
    EnableForRule(g.actionOffset, s.action);
    if (g.actionOffset) g.actionOffset->SetValue(s.actionOffsetText);
}

// Refusing an index outside the list keeps the present selection when a saved value no longer fits
// the combo box.
bool SelectIndex(wxComboBox* combo, int index) {
    if (!combo || index < 0 || index >= static_cast<int>(combo->GetCount())) return false;
    combo->SetSelection(index);
    return true;
}

// Sets values only, not enabled states; a caller that needs those to match must run EnableGroup or
// the Follow functions afterwards. The specified price is not among the settings loaded here or
// stored by SaveGroup.
void LoadGroup(const GroupControls& g, const CfgInt& type, const CfgInt& offset, const CfgInt& action,
               const CfgInt& actionOffset) {
    CheckIndex(g.types, type.value);
    if (g.offset) g.offset->SetValue(wxString::Format("%d", offset.value));
    SelectIndex(g.action, action.value);
    if (g.actionOffset) g.actionOffset->SetValue(wxString::Format("%d", actionOffset.value));
}

void StoreItem(CfgInt& item, int value) {
    item.value = value;
    item.modified = value != 0;
}

void SaveGroup(const GroupControls& g, CfgInt& type, CfgInt& offset, CfgInt& action, CfgInt& actionOffset) {
    const GroupValues v = ReadGroup(g);
    StoreItem(type, v.priceType);
    StoreItem(offset, v.offset);
    StoreItem(action, v.action);
    StoreItem(actionOffset, v.actionOffset);
}

void FillGroup(MovePositionOrderGroup& g, const GroupOrder& o, const GroupValues& v, int simulate) {
    // Has to come before the legs, which are built from this copy of the instrument.
    std::snprintf(g.InstrumentID, sizeof g.InstrumentID, "%s", o.instrument.c_str());
    g.PriceTick = o.tick;
    g.IsBuy = o.isBuy;
    g.HedgeIndex = o.hedgeIndex;
    g.IsClose = o.isClose;
    g.PriceType = v.priceType;
    g.SimulateMarket = simulate;
    g.SpecifiedPrice = v.specified;
    g.PriceOffset = v.offset;
    g.TotalVolume = o.volume;
    g.NotDealAction = v.action;
    g.NotDealPriceOffset = v.actionOffset;
    const int market = v.priceType == 0 ? 1 : 0;
    // A leg without volume records only its volume; no order is built for it.
    auto leg = [&](MovePositionLeg& l, int kind, int volume) {
        l.RemainVolume = volume;
        if (volume > 0) {
            CMovePositionServiceThread::BuildInputOrder(o.isBuy, kind, volume, o.hedgeIndex, market, simulate,
                                                        v.specified, g.InstrumentID, l.InputOrder);
            std::snprintf(InputOrderAccount(l.InputOrder), kInputOrderAccountSize, "%s", o.account.c_str());
        }
    };
    if (o.isClose) {
        // Closing splits the volume by kind: with 10 held, 4 of them from today, leg 0 gets 6 as
        // kind 2 and leg 1 gets 4 as kind 1. The max keeps leg 0 from going negative when
        // todayVolume exceeds the volume.
        leg(g.Legs[0], 2, std::max(0, o.volume - o.todayVolume));
        leg(g.Legs[1], 1, o.todayVolume);
    } else {
        // Opening puts the whole volume into leg 0 as kind 0; leg 1 stays as the caller passed it
        // in.
        leg(g.Legs[0], 0, o.volume);
    }
}

} // namespace posops

// Appends an empty row and then fills just the cells named in columns, so the map must come from
// BuildOrderColumns for this same list.
int AppendOrderRow(wxExtListCtrl* list, const PlatformStru_OrderInfo& order, const posops::ColumnMap& columns,
                   IPlatformSingleSvr* svr) {
    const long row = list->InsertItem(list->GetItemCount(), wxString());
    CfgMgr* cfg = CfgMgr::GetInstance();
    const ListAppearance* look = cfg ? cfg->GetListCfg(8114) : nullptr;
    const wxColour text = look ? ColourFromCfg(look->TextColor) : *wxBLACK;
    for (const auto& c : columns) {
        wxExtListItem item;
        item.SetId(row);
        item.SetColumn(c.second);
        item.SetText(qm::LanguageTextToWx(posops::OrderCellText(order, c.first, svr)));
        wxColour colour = text;
        // Column id 2 is the direction: '0' is shown red and '1' green, while another value keeps
        // the configured text colour.
        if (c.first == 2) {
            if (order.Direction == '0') colour = wxColour(255, 0, 0);
            else if (order.Direction == '1') colour = wxColour(0, 128, 0);
        }
        item.SetTextColour(colour);
        list->SetItem(item);
    }
    return 0;
}
