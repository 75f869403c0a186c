// The exercise-order list: the keyed list for exercise orders and its cell texts.
#pragma once
#include <cstdint>

#include "terminal/trading/PlatformStru.h"
#include "terminal/widgets/list/DataListCtrl.h"

class wxExtListItem;

// Cell of field number columnId (0 to 37, the record's fields in order): true when it is to be
// (re)written. Some fields are written on new rows only, the others when they changed.
bool ExecOrderItemText(const PlatformStru_ExecOrderField* record, const PlatformStru_ExecOrderField* stored,
                       uint32_t textColour, int columnId, int columnIndex, int row, bool isNew, wxExtListItem* item);

class CExecOrderListCtrl : public CDataListCtrl<ExecOrderKey, PlatformStru_ExecOrderField> {
public:
    CExecOrderListCtrl(wxWindow* parent, const wxPoint& pos, const wxSize& size)
        : CDataListCtrl(parent, wxID_ANY, pos, size, &ExecOrderItemText)
    {
    }
};
