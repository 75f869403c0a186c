// The batch order page (8119) of the local orders window: every order a batch run sent, from the
// engine's batch table, refreshed in place when the batch dialog announces a record.
#pragma once
#include <map>
#include <string>

#include "terminal/localorder/LocalOrderRecords.h"
#include "terminal/localorderpanels/LocalOrderPage.h"
#include "terminal/util/CritSec.h"

class CLocalOrderService;

class CQueryOrderBatchPanel : public CLocalOrderPage {
public:
    enum { ID_QUERY = 1700 };
    static constexpr int kId = 8119;

    explicit CQueryOrderBatchPanel(wxWindow* parent);
    ~CQueryOrderBatchPanel() override;

    void ReloadAll();
    void ReloadFromBoxes() override { ReloadAll(); }
    // Adds the record's row or refreshes it in place; -1 when the list has no columns.
    int UpdateRow(const LocalBatchOrder& order);
    bool GetRowRecord(long row, LocalBatchOrder& out) const;

protected:
    void AppendOwnMenuItems(wxMenu& menu, bool onRow) override;
    bool RunOwnCommand(int id) override;
    CCritSec& CommandLock() override;
    std::string RowInstrument(long row) override;

private:
    void OnBatchOrderAdded(wxCommandEvent& event);

    CLocalOrderService* m_engine = nullptr;
    // Guards the key counter and the three maps.
    mutable CCritSec m_lock;
    int m_nextKey = 9999;
    std::map<int, long> m_idToKey;
    std::map<long, int> m_keyToId;
    std::map<int, LocalBatchOrder> m_records;
};
