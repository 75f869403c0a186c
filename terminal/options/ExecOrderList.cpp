/*
 * Fills one cell of the exercise-order list from a record. The list control hands
 * ExecOrderItemText to its base class as the cell writer; the function looks the column up in a
 * table of field descriptions, decides whether the cell needs writing, and formats the bytes by
 * kind. Cells are found by byte offset, so the table and the record type must agree.
 */
#include "terminal/options/ExecOrderList.h"

#include <cstddef>
#include <cstring>
#include <string>

#include <wx/colour.h>

#include "terminal/config/FieldValueTool.h"
#include "terminal/util/gui/GbkText.h"
#include "terminal/widgets/list/ExtListItem.h"

namespace {

using Rec = PlatformStru_ExecOrderField;
// An integer field holding this value counts as unset and is shown as "-".
constexpr int32_t kUnsetInt = (int32_t)0xFEEEFEEE;

enum Kind { TEXT, NUMBER, CODE };

// One field of the record. newOnly marks a field written when its row is created and skipped on
// later updates; code turns a one-character flag into text and is set for CODE entries only.
struct FieldDef {
    size_t offset, size;
    Kind kind;
    bool newOnly;
    std::string (*code)(char);
};

// Offset and size come from the same member name, so an entry cannot pair one field's place with
// another's length.
#define QM_F(name, kind, newOnly, code) {offsetof(Rec, name), sizeof(Rec::name), kind, newOnly, code}
// The position in this table is the column id. The manager dialog's column table refers to these
// numbers, so an entry inserted or moved here would show other fields under its headings.
const FieldDef kFields[] = {
    QM_F(BrokerID, TEXT, true, nullptr),
    QM_F(InvestorID, TEXT, true, nullptr),
    QM_F(ExchangeID, TEXT, true, nullptr),
    QM_F(InstrumentID, TEXT, true, nullptr),
    QM_F(UserID, TEXT, true, nullptr),
    QM_F(Volume, NUMBER, true, nullptr),
    QM_F(RequestID, NUMBER, true, nullptr),
    QM_F(BusinessUnit, TEXT, true, nullptr),
    QM_F(OffsetFlag, CODE, true, &CFieldValueTool::OffsetFlag2String),
    QM_F(HedgeFlag, CODE, true, &CFieldValueTool::HedgeFlag2String),
    QM_F(ActionType, CODE, true, &CFieldValueTool::ExecActionType2String),
    QM_F(PosiDirection, CODE, true, &CFieldValueTool::PosiDirection2String),
    QM_F(ReservePositionFlag, CODE, true, &CFieldValueTool::ReservePositionFlag2String),
    QM_F(CloseFlag, CODE, true, &CFieldValueTool::CloseFlag2String),
    QM_F(ExecOrderRef, TEXT, true, nullptr),
    QM_F(ExecOrderLocalID, TEXT, false, nullptr),
    QM_F(ExecOrderSysID, TEXT, false, nullptr),
    QM_F(ParticipantID, TEXT, true, nullptr),
    QM_F(ClientID, TEXT, true, nullptr),
    QM_F(ExchangeInstID, TEXT, true, nullptr),
    QM_F(TraderID, TEXT, true, nullptr),
    QM_F(InstallID, NUMBER, true, nullptr),
    QM_F(StatusMsg, TEXT, false, nullptr),
    QM_F(OrderSubmitStatus, CODE, false, &CFieldValueTool::OrderSubmitStatus2String),
    QM_F(ExecResult, CODE, false, &CFieldValueTool::ExecResult2String),
    QM_F(NotifySequence, NUMBER, false, nullptr),
    QM_F(TradingDay, TEXT, true, nullptr),
    QM_F(SettlementID, NUMBER, false, nullptr),
    QM_F(InsertDate, TEXT, false, nullptr),
    QM_F(InsertTime, TEXT, false, nullptr),
    QM_F(CancelTime, TEXT, false, nullptr),
    QM_F(ClearingPartID, TEXT, false, nullptr),
    QM_F(SequenceNo, NUMBER, false, nullptr),
    QM_F(FrontID, NUMBER, false, nullptr),
    QM_F(SessionID, NUMBER, false, nullptr),
    QM_F(UserProductInfo, TEXT, false, nullptr),
    QM_F(ActiveUserID, TEXT, false, nullptr),
    QM_F(BrokerExecOrderSeq, NUMBER, false, nullptr),
};
#undef QM_F
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];
static_assert(kFieldCount == 38, "fields 0 to 37");

const char* At(const Rec* r, const FieldDef& f) { return reinterpret_cast<const char*>(r) + f.offset; }

} // namespace

// A false result means the cell is to be left as it is, although column, row and black colour may
// already have been put into item by then.
bool ExecOrderItemText(const PlatformStru_ExecOrderField* record, const PlatformStru_ExecOrderField* stored,
                       uint32_t, int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item)
{
    if (!record || !item) return false;
    if (columnId < 0 || columnId >= kFieldCount) return false;
    item->SetColumn(columnIndex);
    item->SetId(row);
    item->SetTextColour(*wxBLACK);
    const FieldDef& f = kFields[columnId];
    const char* value = At(record, f);
    if (!isNew) {
        if (f.newOnly || !stored) return false;
        // The whole field is compared, so a difference in the bytes behind a text's terminator
        // also counts as a change.
        if (std::memcmp(value, At(stored, f), f.size) == 0) return false;
    }
    switch (f.kind) {
    case TEXT:
        // strnlen stops at the field's end, so a text that fills its field without a terminator is
        // not read past it.
        item->SetText(qm::GbkToWx(std::string(value, strnlen(value, f.size))));
        break;
    case NUMBER: {
        int32_t v;
        std::memcpy(&v, value, sizeof v);
        item->SetText(v == kUnsetInt ? wxString("-") : wxString::Format("%d", v));
        // Sorting uses the number itself; an unset value is negative as an int32_t and so sorts
        // below zero.
        item->SetSortInt(v);
        break;
    }
    case CODE:
        item->SetText(qm::LanguageTextToWx(f.code(*value)));
        // Rows sort by the flag's character code, not by its translated text.
        item->SetSortInt(static_cast<unsigned char>(*value));
        break;
    }
    // Column 11 is PosiDirection: '2', long in CTP, is red and '3', short, is green. The field is
    // newOnly, so the colour is set once, with the new row.
    if (columnId == 11) {
        if (*value == '2') item->SetTextColour(wxColour(255, 0, 0));
        else if (*value == '3') item->SetTextColour(wxColour(0, 128, 0));
    }
    return true;
}
