// The positions module window (8128): the position, position-detail and combination-position
// lists, one shown at a time by its radio button, with re-query, move and swap buttons. It is
// the one subscriber of the position business data of every account and hands each package to
// the lists that need it.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/event.h>
#include <wx/panel.h>

class wxButton;
class wxRadioButton;
class CPositionInfoList;
class CPositionDetailInfoList;
class CComboPositionInfoList;

// The lists a package goes to, in order (0 positions, 1 details, 2 combinations), and the
// event it becomes; none when the package is to be ignored.
struct PositionPackageRoute {
    wxEventType event = wxEVT_NULL;
    std::vector<int> targets;
};
PositionPackageRoute RoutePositionPackage(int32_t subscriberId, const char* package, bool havePositions,
                                          bool haveDetails, bool haveCombs);

class PositionPanel : public wxPanel {
public:
    enum {
        ID_MOVE = 1000,
        ID_SWAP = 1001,
        ID_REQUERY = 1002,
        ID_RADIO_POSITION = 1003,
        ID_RADIO_DETAIL = 1004,
        ID_RADIO_COMB = 1005,
    };
    static constexpr int kModuleId = 8128;

    explicit PositionPanel(wxWindow* parent);
    ~PositionPanel() override;

    // The subscription callback of every business id (data-center thread).
    template <int BID>
    static int Callback(int32_t subscriberId, char* package)
    {
        return Dispatch(BID, subscriberId, package);
    }
    static int Dispatch(int bid, int32_t subscriberId, char* package);

    CPositionInfoList* GetPositionList() const { return m_positions; }
    CPositionDetailInfoList* GetDetailList() const { return m_details; }
    CComboPositionInfoList* GetCombList() const { return m_combs; }
    int GetCurrentList() const { return m_current; }
    wxRadioButton* GetRadio(int list) const { return m_radios[list]; }
    wxButton* GetRequeryButton() const { return m_requery; }
    wxButton* GetMoveButton() const { return m_move; }
    wxButton* GetSwapButton() const { return m_swap; }

    // Shows list 0, 1 or 2 as its radio button does.
    void SwitchTo(int list);
    // The count probe's answer for the given row counts of the lists that exist.
    static long CountProbe(const std::vector<long>& rowCounts);

private:
    void OnSize(wxSizeEvent& e);
    void OnRadio(wxCommandEvent& e);
    void OnRequery(wxCommandEvent& e);
    void OnSubscribe(wxCommandEvent& e);
    void OnRowCount(wxCommandEvent& e);
    void OnFocus(wxCommandEvent& e);
    void OnCfgChanged(wxCommandEvent& e);
    void OnMove(wxCommandEvent& e);
    void OnSwap(wxCommandEvent& e);
    void OnQueryMoveSwap(wxCommandEvent& e);
    void Subscribe(bool on);
    void SetRateMode();
    void Layout_();
    wxWindow* CurrentListWindow() const;

    CPositionInfoList* m_positions = nullptr;
    CPositionDetailInfoList* m_details = nullptr;
    CComboPositionInfoList* m_combs = nullptr;
    wxRadioButton* m_radios[3] = {nullptr, nullptr, nullptr};
    wxButton* m_requery = nullptr;
    wxButton* m_move = nullptr;
    wxButton* m_swap = nullptr;
    bool m_plugins = false;
    int m_current = 0;

    wxDECLARE_EVENT_TABLE();
};
