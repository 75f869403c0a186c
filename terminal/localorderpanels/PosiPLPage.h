// The position stop-profit/stop-loss page (8134) of the local orders window: every PL detail of
// the engine with its two legs, edit (both legs local and not fired), cancel of the legs, delete
// all, and the over-band notice of a server leg.
#pragma once
#include <functional>

#include "terminal/localorderpanels/PLRecordPage.h"

class CLocalOrderService;
struct LocalOrderRef;
struct LocalPLDetail;

class CQueryOrderPosiPLPanel : public CPLRecordPage<LocalPLDetail> {
public:
    enum { ID_QUERY = 1900, ID_EDIT = 1901, ID_CANCEL = 1902, ID_CLEAR = 1903, ID_SHOWDELETED = 1904 };
    static constexpr int kId = 8134;

    explicit CQueryOrderPosiPLPanel(wxWindow* parent);
    ~CQueryOrderPosiPLPanel() override;

    // Caller holds the engine mutex. untouched: a server leg not yet touched at the front.
    static bool CanEditPLDetail(bool& untouched, CLocalOrderService* engine, const LocalPLDetail& detail);
    // The detail's legs rebuilt from its parameters and the quote, the detail stored (caller
    // holds the engine mutex).
    static void RebuildLegsAndStore(CLocalOrderService* engine, LocalPLDetail& detail);

    // Cancels the detail's legs: local ones deleted, untouched server ones cancelled at the
    // front (request id 0, or the service's next one); the detail's own status stays (the
    // engine follows the legs).
    static void CancelLegs(CLocalOrderService* engine, const LocalPLDetail& detail, bool nextRequestId = false);
    // The cells of a detail's legs: conditions text, take-profit and stop-loss states (caller
    // holds the engine mutex).
    static wxString LegsText(const LocalPLDetail& detail, const wxString& gainServer, const wxString& gainLocal,
                             const wxString& loseServer, const wxString& loseLocal);
    static wxString LegStateText(CLocalOrderService* engine, bool wanted, bool server, const LocalOrderRef& ref);

    void Edit();
    void Cancel();
    void ClearAll();

    // The edit dialog's modal run; tests replace it.
    static std::function<int(wxWindow* parent, LocalPLDetail& detail)>& EditDialogRunner();

protected:
    void AppendOwnMenuItems(wxMenu& menu, bool onRow) override;
    CCritSec& CommandLock() override;
    void FillOwnCells(long row, const LocalPLDetail& detail) override;
    void RunCommand(int id) override;

private:
    void OnServCondFail(wxCommandEvent& event);
};
