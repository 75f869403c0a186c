// What the two pages of profit-and-loss records (PL orders, position PL details) share: the
// show-deleted box and the query, edit, cancel and clear buttons, the engine's table of the
// record kind listed by QMID with the deleted ones (status 2) only when the box is on, the row
// key "0,<QMID>", the selection's id and a row's instrument.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "terminal/localorderpanels/LocalOrderPage.h"

class CLocalOrderService;
struct LocalPLDetail;
struct LocalPLOrder;

// The first selected row's id from its key; 0 (after the box without a selection) when none.
int SelectedRecordId(CLocalOrderPage* page, wxWindow* boxParent, long& row);

// A PL page's module id, column settings and control ids. The commands' ids run from query to
// lastCommand (buttons and menu items alike); the box's id is the last control.
struct PLPageSetup {
    int id, settingsPage;
    std::function<bool(int)> leftAligned;
    int query, edit, cancel, clear, lastCommand, showDeleted;
};

template <class Record>
class CPLRecordPage : public CLocalOrderPage {
public:
    void ReloadFromBoxes() override;
    // Adds the record's row: its data and column 1 the QMID, then the page's own cells; -1 when
    // the list has no columns.
    int FillRow(long row, const Record& record);

protected:
    // Creates the box and the buttons and listens to the engine; the page binds its own events
    // and loads the list.
    CPLRecordPage(wxWindow* parent, const PLPageSetup& setup);
    ~CPLRecordPage() override;

    virtual void FillOwnCells(long row, const Record& record) = 0;
    // A command of the buttons or the menu.
    virtual void RunCommand(int id) = 0;
    bool RunOwnCommand(int id) override;
    std::string RowInstrument(long row) override;
    int SelectedId(long& row) { return SelectedRecordId(this, this, row); }
    // The engine's table of the record kind (caller holds the engine mutex).
    const std::map<int, Record>& Table() const;

    CLocalOrderService* m_engine = nullptr;

private:
    const int m_firstCommand, m_lastCommand, m_showDeletedBox;
    long m_lastRow = -1;
};

template <>
const std::map<int, LocalPLOrder>& CPLRecordPage<LocalPLOrder>::Table() const;
template <>
const std::map<int, LocalPLDetail>& CPLRecordPage<LocalPLDetail>::Table() const;
