// What the move and swap dialogs share: their label texts, reading their fields, the price-type
// radio groups, the fills and order lists and the service's progress entries.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "terminal/config/CfgValue.h"
#include "terminal/positionops/MovePositionServiceThread.h"
#include "terminal/trading/PlatformStru.h"

class CCustomSpinCtrl;
class CModifyOrderDlg;
class CNumericTextCtrl;
class IPlatformSingleSvr;
class wxComboBox;
class wxExtListCtrl;
class wxRadioButton;
class wxWindow;

namespace posops {

// The characters the offset and price fields take, and the choices of the action after a time-out.
inline const char* const kSigned = "01234567890-";
inline const char* const kPrice = "01234567890.";
inline const char* const kActions[] = {"(无动作)", "按最新价浮动改单", "按买卖价浮动改单", "按市价改单", "撤单并撤销"};

// A Chinese label that is its own language key (UTF-8 literal): the table's text, or the label.
wxString Label(const char* utf8);
// A Chinese format that is its own key, with the arguments.
template <class... A>
wxString Fmt(const char* utf8, A... args) {
    return wxString::Format(Label(utf8), args...);
}
// A fixed-width text up to its terminator or its end.
std::string FieldText(const char* text, size_t size);
// The UTF-8 literal as GBK (keys, log texts).
std::string Gbk(const char* utf8);
// The leading integer of a field (optional sign, digits); 0 when there is none; clamped to int.
int ReadInt(const wxString& text);
// The leading number with a decimal point; 0 when there is none.
double ReadDouble(const wxString& text);
// A price without value (the largest double, or not finite).
bool IsUnset(double price);
// "%g".
wxString PriceToText(double price);

// The index of the first checked button, -1 when none.
int GetCheckedIndex(const std::vector<wxRadioButton*>& group);
// Checks the button at index 0 to 3; any other index leaves the group as it is. False then.
bool CheckIndex(const std::vector<wxRadioButton*>& group, int index);

// The service of the position's account, else the current one (null without any).
IPlatformSingleSvr* ServiceOfAccount(const char* account);
// 1 when a market price may go out as a limit at the limit price: type 0, the service enables
// order type 7, the contract's exchange is not CZCE and the order settings allow it.
int SimulateMarket(IPlatformSingleSvr* svr, int priceType, const std::string& instrument);
// The contract's tick, 0 when unknown.
double TickOf(IPlatformSingleSvr* svr, const std::string& instrument);

// The eight fixed columns of a fills list.
void BuildFillsColumns(wxExtListCtrl* list);
// A trade text of the service split into fields: appends its row (fields 2 to 8 and the state).
// Texts of fewer than 9 or more than 9 fields add nothing. False then.
bool AppendFillRow(wxExtListCtrl* list, const std::vector<std::string>& fields);

// Column id (0-27) -> list column.
typedef std::map<int, int> ColumnMap;
// Deletes the list's rows and columns and adds the visible columns of list 8114 with ids 0-27.
void BuildOrderColumns(wxExtListCtrl* list, ColumnMap& map);
// The cell text of an order for a column id of list 8114 (GBK; empty for columns without text).
std::string OrderCellText(const PlatformStru_OrderInfo& order, int columnId, IPlatformSingleSvr* svr);

// RequestID -> the latest 936-byte order package of that order.
typedef std::map<int, std::vector<char>> OrderMap;
// Empties the list and appends one row per package in ascending RequestID.
void FillOrderList(wxExtListCtrl* list, const OrderMap& orders, const ColumnMap& columns, IPlatformSingleSvr* svr);

// Takes and removes a text entry of the service, split at ", \t"; false when it is gone.
bool TakeTextEntry(int entryId, std::vector<std::string>& fields);
// Takes and removes an order entry of exactly 936 bytes (other entries stay until they expire):
// its task (the name as a number), its group (the value) and the package. False otherwise.
bool TakeOrderEntry(int entryId, int& taskId, int& group, std::vector<char>& package);
// Stores the package under its order's RequestID, replacing an earlier one.
void StoreOrder(OrderMap& orders, std::vector<char>&& package);

// A message of the dialogs for the trade-information pop-up, with title "提示"; dropped when no
// pop-up exists.
void TradeInfoMessage(const wxString& text);

// The forms' font: the dialogs' 9-point face ("宋体" mapped to an installed one).
wxFont FormFont();
// A radio button at the place the form gives; as wide as its text needs, so the toolkit draws it
// whole, and vertically centred on the given height.
wxRadioButton* MakeRadio(wxWindow* parent, int id, const wxString& text, const wxPoint& pos, const wxSize& size,
                         bool startsGroup, const char* name);

// Enables or disables the window with that id below the parent (ignored when it is missing).
void EnableId(wxWindow* parent, int id, bool enable);

// The parameter controls of one order group (a price rule and a not-dealt rule).
struct GroupControls {
    std::vector<wxRadioButton*> types;  // market, last, bid/ask, specified
    CNumericTextCtrl* offset = nullptr;
    CCustomSpinCtrl* price = nullptr;
    wxComboBox* action = nullptr;
    CNumericTextCtrl* actionOffset = nullptr;
};
// The values a running task was last given for a group.
struct GroupValues {
    int priceType = 0;
    double specified = 0;
    int offset = 0;
    int action = 0;
    int actionOffset = 0;
};
GroupValues ReadGroup(const GroupControls& g);
// Lists each value of the form that differs from the reference ("<prefix>价格类型改变" ...) and
// takes it as the new reference.
void LogGroupChanges(const GroupControls& g, GroupValues& ref, const char* prefixUtf8, CModifyOrderDlg* dlg);
// Lists and takes one integer value.
void LogValueChange(int now, int& ref, const char* lineUtf8, CModifyOrderDlg* dlg);
// Puts the reference values back into the form: type (0-3 only), price ("%g"), offset, action
// with its offset edit enabled for 1 and 2 and disabled for 0 and 3, and the action offset.
void RevertGroup(const GroupControls& g, const GroupValues& ref);
// Enabling of a group: locked, everything follows params; unlocked, the offset follows the price
// type and the action offset the action (other values: params).
void EnableGroup(const GroupControls& g, bool locked, bool params);
// Radio handler step: the offset edit is enabled for types 1 and 2.
void FollowPriceType(const GroupControls& g);
// Combo handler step: the action offset edit is enabled exactly for actions 1 and 2.
void FollowAction(const GroupControls& g);

// What the reset puts back of a group.
struct GroupSnapshot {
    int priceType = -1;
    wxString offsetText;  // only for types 1 and 2
    wxString priceText;
    int action = -1;
    wxString actionOffsetText;
};
GroupSnapshot TakeGroupSnapshot(const GroupControls& g);
// The type, the offset edit (enabled with its text for 1 and 2, disabled for 0 and 3) and the price.
void RestoreGroupPrice(const GroupControls& g, const GroupSnapshot& s);
// The action (offset edit enabled for 1 and 2, disabled for 0 and 3) and the action offset text.
void RestoreGroupAction(const GroupControls& g, const GroupSnapshot& s);

// Settings: the group's four items into the controls; a type outside 0-3 and an action outside the
// choice's list leave the control as it is.
void LoadGroup(const GroupControls& g, const CfgInt& type, const CfgInt& offset, const CfgInt& action,
               const CfgInt& actionOffset);
// A settings item from a control's value: set and marked when not 0.
void StoreItem(CfgInt& item, int value);
void SaveGroup(const GroupControls& g, CfgInt& type, CfgInt& offset, CfgInt& action, CfgInt& actionOffset);
// Selects the index when the choice has it; false otherwise.
bool SelectIndex(wxComboBox* combo, int index);

// The group record of a task from the form. A close group gets leg 0 (close) of the volume less
// today's and leg 1 (close today) of today's, each only when above 0; an open group leg 0 (open)
// of the whole volume.
struct GroupOrder {
    std::string account;  // the position's account; its service sends the legs
    std::string instrument;
    double tick = 0;
    int isBuy = 0;
    int hedgeIndex = 0;
    int isClose = 0;
    int volume = 0;
    int todayVolume = 0;
};
void FillGroup(MovePositionOrderGroup& g, const GroupOrder& order, const GroupValues& v, int simulate);

} // namespace posops

// One row at the end of the order list for the order; its cells through the column map. 0.
int AppendOrderRow(wxExtListCtrl* list, const PlatformStru_OrderInfo& order, const posops::ColumnMap& columns,
                   IPlatformSingleSvr* svr = nullptr);
